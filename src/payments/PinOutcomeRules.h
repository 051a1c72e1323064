#pragma once

// What one payment request on a PIN terminal (the serial one or the cloud one) comes to.
//
// Only the terminal's own result for that transaction decides: an approval of the amount asked
// is paid, a refusal is not paid (a plain retry may follow). Once the request may have reached
// the terminal, every other answer (none, a time-out, a lost connection, an HTTP error, an
// unreadable body, a status lookup that does not know the payment, an approval of another
// amount) leaves the outcome unknown: the card may have been charged, so the cashier says what
// the terminal did before money moves again.

enum class TPinTerminalAnswer {
    None,      // no result of the terminal for this transaction
    Approved,  // the terminal approved it
    Refused    // the terminal refused it
};

enum class TPinPaymentVerdict {
    NotSent,  // the request cannot have reached the terminal
    Paid,
    Refused,
    Unknown
};

// `amountAsAsked` counts only for an approval: one of another amount is unknown.
TPinPaymentVerdict PinPaymentVerdict(bool mayHaveReachedTerminal, TPinTerminalAnswer answer,
                                     bool amountAsAsked = true);
