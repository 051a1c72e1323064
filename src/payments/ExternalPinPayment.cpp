#include "payments/ExternalPinPayment.h"

#include "core/uDataHelper.h"
#include "platform/Log.h"

namespace {
const QString kComplete = QStringLiteral("ExtenalIsComplete");
} // namespace

TExternalPinPayment::TExternalPinPayment(TAdyenTerminalPayment &terminal, MemTable &payments)
    : m_terminal(terminal)
    , m_payments(payments)
{
}

int TExternalPinPayment::PinPaymentRow(const MemTable &payments)
{
    if (!payments.isActive())
        return -1;
    for (int row = 0; row < payments.recordCount(); ++row) {
        if (payments.valueAt(row, QStringLiteral("IsForPinTerminal")).toBool()
            && !payments.valueAt(row, kComplete).toBool())
            return row;
    }
    return -1;
}

void TExternalPinPayment::Start(const QString &orderId, bool posHandleReceipt)
{
    if (InFlight())
        return;
    const int row = PinPaymentRow(m_payments);
    if (row < 0) {
        Log::warning(QStringLiteral("Payment not found."));
        SetState(TState::NothingToPay);
        return;
    }
    m_row = m_payments.bookmarkAt(row);
    m_orderId = orderId;
    m_amount = m_payments.valueAt(row, QStringLiteral("Amount")).value<Currency>();
    ++m_attempt;
    m_status = {};
    SetState(TState::Paying);
    m_terminal.SendOrder(orderId, m_attempt, m_amount, posHandleReceipt,
                         [this](const TTerminalOrderStatus &status) { Finished(status); });
}

void TExternalPinPayment::Abort()
{
    if (m_state != TState::Paying)
        return;
    SetState(TState::Aborting);
    m_terminal.CancelOrder([](bool taken) {
        if (!taken)
            Log::warning(QStringLiteral("The terminal did not take the abort; its answer to the payment decides."));
    });
}

void TExternalPinPayment::Finished(const TTerminalOrderStatus &status)
{
    m_status = status;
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
    SetState(TState::Failed);
}

void TExternalPinPayment::Checked(const TTerminalPaymentCheck &check)
{
    switch (check.Fate) {
    case TTerminalPaymentFate::Paid:
        Log::info(QStringLiteral("The terminal charged payment %1%2 whose answer was lost.")
                      .arg(m_attempt)
                      .arg(m_orderId));
        m_status = check.Payment;
        MarkPaid();
        return;
    case TTerminalPaymentFate::NotPaid:
        // The lost payment's own reason stays: the terminal did not charge it.
        SetState(TState::Failed);
        return;
    case TTerminalPaymentFate::Unknown:
        SetState(TState::Unknown);
        return;
    }
}

void TExternalPinPayment::MarkPaid()
{
    bool marked = false;
    DoWithBookmark(m_payments, [&] {
        marked = m_payments.gotoBookmark(m_row) && m_payments.edit() && m_payments.setValue(kComplete, true)
            && m_payments.post();
    });
    if (marked)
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
    if (OnChanged)
        OnChanged();
}
