#pragma once

// The PIN payment row of an order taken through the cloud terminal: what the payment dialog
// ("Pin transactie") does, without widgets. One object per dialog; its attempts count the
// payment requests of the order (attempt n of order 4711 has service id n4711), on from the last
// one the order's record (TTerminalAttempts) or the row knows, so an id is never sent twice.
//
// A payment on its way is never dropped: Abort() asks the terminal to stop it, and whatever
// the terminal then answers decides. A success, also one that arrives after an abort, marks
// the row complete (ExtenalIsComplete) exactly once, so the commit never charges it again.
//
// A payment without the terminal's verdict (no connection, a time-out, an HTTP error, an
// unreadable answer) may have charged the card, so no new payment follows blindly: the
// terminal is asked what became of it first. Paid there counts as paid here, a refusal there
// allows a plain retry; a status that does not repeat the payment's own result (NotFound
// included) leaves the row of unknown outcome: the next Start() sends nothing and asks the
// cashier first (Resolve): paid records the row once; not paid sends a new payment with a later
// attempt, so a new service id.

#include "core/TerminalAttempts.h"
#include "payments/PinPaymentRow.h"
#include "payments/uAdyenTerminalPayment.h"
#include "platform/MemTable.h"

#include <functional>

class TExternalPinPayment {
public:
    enum class TState {
        Idle,          // nothing started yet
        NothingToPay,  // no PIN row left to pay: the order may go on
        Paying,        // the payment is on the terminal
        Aborting,      // the cashier asked to stop it; its answer is still awaited
        Checking,      // the payment's answer was lost; its status is asked of the terminal
        Succeeded,     // paid: the row is complete
        Failed,        // not paid; Start() tries again
        Unknown,       // the payment's fate could not be learned: the row is of unknown outcome
        Asking         // the row is of unknown outcome: nothing is sent before Resolve()
    };

    // `terminal`, `payments` (the order's payment rows) and `attempts` (when given) must outlive
    // this object.
    TExternalPinPayment(TAdyenTerminalPayment &terminal, MemTable &payments, TTerminalAttempts *attempts = nullptr);

    // Pays the first row that is for the PIN terminal and not complete yet.
    void Start(const QString &orderId, bool posHandleReceipt);
    // The cashier's word on a row of unknown outcome (state Asking): paid marks it complete;
    // not paid sends a new payment.
    void Resolve(bool paid);
    // Sends the terminal's abort for the payment on its way (once); nothing otherwise.
    void Abort();

    TState State() const { return m_state; }
    bool InFlight() const
    {
        return m_state == TState::Paying || m_state == TState::Aborting || m_state == TState::Checking;
    }
    int Attempt() const { return m_attempt; }
    Currency Amount() const { return m_amount; }
    // The terminal's verdict on the last attempt.
    const TTerminalOrderStatus &Status() const { return m_status; }
    // What the terminal said of the row, for the cashier's question (PinOutcomeQuestionDetail).
    QString QuestionDetail() const { return PinOutcomeQuestionDetail(m_payments, m_payments.rowOfBookmark(m_row)); }

    // Runs after every change of state.
    std::function<void()> OnChanged;

private:
    void Send();
    void Finished(const TTerminalOrderStatus &status);
    void Checked(const TTerminalPaymentCheck &check);
    void MarkPaid();
    void SetState(TState state);

    TAdyenTerminalPayment &m_terminal;
    MemTable &m_payments;
    TTerminalAttempts *m_attempts = nullptr;
    TState m_state = TState::Idle;
    int m_attempt = 0;
    Currency m_amount;
    Bookmark m_row;
    QString m_orderId;
    bool m_posHandleReceipt = false;
    TTerminalOrderStatus m_status;
};
