/*
 * Runs one order's PIN payment on the cloud terminal as a state machine over the order's payment
 * table. Start picks the row, carries the attempt counter forward, and either sends or waits in
 * Asking. Send raises the attempt, notes the service id on the row and hands the payment to the
 * terminal. The terminal's callback Finished marks the row paid, fails, or asks the terminal
 * through CheckLastPayment, whose answer Checked settles. Every change goes through SetState so
 * OnChanged runs, and the row is held by bookmark rather than by row number.
 */
#include "payments/ExternalPinPayment.h"

#include "platform/Log.h"

#include <algorithm>

TExternalPinPayment::TExternalPinPayment(TAdyenTerminalPayment &terminal, MemTable &payments,
                                         TTerminalAttempts *attempts)
    : m_terminal(terminal)
    , m_payments(payments)
    , m_attempts(attempts)
{
}

void TExternalPinPayment::Start(const QString &orderId, bool posHandleReceipt)
{
    // A repeated Start does nothing while a payment is on its way or the cashier's answer is
    // awaited.
    if (InFlight() || m_state == TState::Asking)
        return;
    const int row = PinPaymentRow(m_payments);
    if (row < 0) {
        Log::warning(QStringLiteral("Payment not found."));
        SetState(TState::NothingToPay);
        return;
    }
    m_row = m_payments.bookmarkAt(row);
    m_orderId = orderId;
    m_posHandleReceipt = posHandleReceipt;
    m_amount = m_payments.valueAt(row, QStringLiteral("Amount")).value<Currency>();
    // Attempts already spent on this order, in an earlier dialog or on a row booked back since,
    // keep their service ids.
    m_attempt = std::max(m_attempt, PinRowAttempt(m_payments, row));
    // Takes the highest of the object's, the row's and the record's counts. Example: row at 2 and
    // record at 3 make the next Send use attempt 4.
    if (m_attempts)
        m_attempt = std::max(m_attempt, m_attempts->Last(m_orderId));
    // Clears the previous verdict, so Status only reflects this round.
    m_status = {};
    // Nothing is sent for a row of unknown outcome until Resolve settles it.
    if (PinRowOutcomeUnknown(m_payments, row)) {
        Log::warning(QStringLiteral("Terminal payment %1%2 has an unknown outcome: the cashier is asked before "
                                    "anything is sent.")
                         .arg(m_attempt)
                         .arg(m_orderId));
        SetState(TState::Asking);
        return;
    }
    Send();
}

void TExternalPinPayment::Resolve(bool paid)
{
    if (m_state != TState::Asking)
        return;
    if (paid) {
        Log::warning(QStringLiteral("Terminal payment %1%2 of %3 recorded as paid on the cashier's word.")
                         .arg(m_attempt)
                         .arg(m_orderId, m_amount.toInvariantText()));
        MarkPaid();
        return;
    }
    Log::warning(QStringLiteral("Terminal payment %1%2 not charged on the cashier's word: a new payment.")
                     .arg(m_attempt)
                     .arg(m_orderId));
    // The row is marked not paid, with the current attempt, before a new payment is sent. If that
    // mark fails, the state stops at Unknown and nothing is sent.
    if (!RecordPinRowOutcome(m_payments, m_row, TPinRowOutcome::NotPaid, m_attempt)) {
        Log::error(QStringLiteral("Terminal payment of order %1: its payment row could not be marked.").arg(m_orderId));
        SetState(TState::Unknown);
        return;
    }
    Send();
}

void TExternalPinPayment::Send()
{
    // Raised before sending so each payment gets a new service id, and noted in the shared record
    // before the terminal is called.
    ++m_attempt;
    if (m_attempts)
        m_attempts->Note(m_orderId, m_attempt);
    // A failed note is only logged; the payment is still sent.
    if (!RecordPinRowReference(m_payments, m_row, AdyenServiceId(m_attempt, m_orderId)))
        Log::warning(QStringLiteral("Terminal payment %1%2: its reference could not be noted.").arg(m_attempt).arg(m_orderId));
    SetState(TState::Paying);
    // The callback captures this, so the object must outlive the terminal's answer.
    m_terminal.SendOrder(m_orderId, m_attempt, m_amount, m_posHandleReceipt,
                         [this](const TTerminalOrderStatus &status) { Finished(status); });
}

void TExternalPinPayment::Abort()
{
    // Only a Paying payment can be aborted; a second call finds Aborting and does nothing.
    if (m_state != TState::Paying)
        return;
    SetState(TState::Aborting);
    // The state stays Aborting until the payment's own answer reaches Finished.
    m_terminal.CancelOrder([](bool taken) {
        if (!taken)
            Log::warning(QStringLiteral("The terminal did not take the abort; its answer to the payment decides."));
    });
}

void TExternalPinPayment::Finished(const TTerminalOrderStatus &status)
{
    m_status = status;
    // A success counts even after an abort was asked.
    if (status.Status == TTerminalOrderResultStatus::torSuccess) {
        MarkPaid();
        return;
    }
    Log::error(status.Reason + QStringLiteral(". ") + AdyenLoggableResponse(status.AdditionalResponse));
    if (status.OutcomeUnknown) {
        SetState(TState::Checking);
        m_terminal.CheckLastPayment([this](const TTerminalPaymentCheck &check) { Checked(check); });
        return;
    }
    // A definite refusal: a later Start sends a new attempt.
    SetState(TState::Failed);
}

void TExternalPinPayment::Checked(const TTerminalPaymentCheck &check)
{
    switch (check.Fate) {
    case TTerminalPaymentFate::Paid:
        Log::info(QStringLiteral("The terminal charged payment %1%2 whose answer was lost.")
                      .arg(m_attempt)
                      .arg(m_orderId));
        // The checked payment replaces the lost verdict as Status.
        m_status = check.Payment;
        MarkPaid();
        return;
    case TTerminalPaymentFate::NotPaid:
        // The terminal refused the payment: its reason, when it gave one, is what the cashier
        // reads; a plain retry may follow.
        if (!check.Payment.Reason.isEmpty())
            m_status.Reason = check.Payment.Reason;
        SetState(TState::Failed);
        return;
    case TTerminalPaymentFate::Unknown:
        // Marked with the attempt, so the next Start finds an unknown outcome and goes to Asking.
        if (!RecordPinRowOutcome(m_payments, m_row, TPinRowOutcome::Unknown, m_attempt))
            Log::error(QStringLiteral("Terminal payment %1%2 has an unknown outcome, but its payment row could not be "
                                      "marked.")
                           .arg(m_attempt)
                           .arg(m_orderId));
        SetState(TState::Unknown);
        return;
    }
}

void TExternalPinPayment::MarkPaid()
{
    // The row is marked without an attempt, and the state becomes Succeeded even when marking
    // fails.
    if (RecordPinRowOutcome(m_payments, m_row, TPinRowOutcome::Paid))
        Log::info(QStringLiteral("Aansturen PIN gelukt."));
    else
        Log::error(QStringLiteral("Terminal payment %1%2 of %3 succeeded, but its payment row could not be marked.")
                       .arg(m_attempt)
                       .arg(m_orderId, m_amount.toInvariantText()));
    SetState(TState::Succeeded);
}

void TExternalPinPayment::SetState(TState state)
{
    m_state = state;
    // OnChanged is optional and is called only when set.
    if (OnChanged)
        OnChanged();
}
