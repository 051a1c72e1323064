#pragma once

// The order's payment row that a PIN terminal pays, and what a terminal's outcome writes on it.
//
// A terminal that may have charged the card while the till never learned it (an accepted
// request and then silence, an answer that cannot be read or names another amount, a lost
// answer whose status cannot be had) leaves the row "of unknown outcome" (ExternalChargeUnknown).
// Such a row is never sent to a terminal again before the cashier has said what the terminal
// did: paid (the row is complete, with the amount the terminal answered when it approved
// another amount than asked, else the amount asked) or not paid (a new transaction may go
// out). Until then the row counts as money taken: it is not wiped, changed or dropped for a
// reservation.

#include "platform/Currency.h"
#include "platform/MemTable.h"

#include <QString>

#include <optional>

// The row the terminal pays next: the first one for the PIN terminal that is not complete;
// -1 when there is none.
int PinPaymentRow(const MemTable &payments);

bool PinRowOutcomeUnknown(const MemTable &payments, int row);
// The last cloud-terminal attempt noted on the row (0: none). A payment after an unknown
// outcome takes a later attempt, so its service id is new even in a new dialog.
int PinRowAttempt(const MemTable &payments, int row);

enum class TPinRowOutcome {
    Paid,     // complete; no longer of unknown outcome
    Unknown,  // may have been charged: the cashier is asked before the next transaction
    NotPaid   // the cashier says the terminal did not charge it: a new transaction may go out
};

// The amount the terminal approved for a row of unknown outcome when it was not the amount
// asked; nothing otherwise.
std::optional<Currency> PinRowTerminalAmount(const MemTable &payments, int row);

// Writes the outcome on `row` (and the attempt, when above 0); false when the row is gone or
// could not be saved. The table's current row stays where it was. Unknown keeps
// `terminalAmount` (an approval of another amount) for the cashier's answer; Paid makes that
// amount the row's amount, so the order shows what is still due or to be paid back.
bool RecordPinRowOutcome(MemTable &payments, const Bookmark &row, TPinRowOutcome outcome, int attempt = 0,
                         std::optional<Currency> terminalAmount = std::nullopt);

// Notes on the row the reference under which the terminal knows the payment sent for it (the
// order number the serial terminal was given, the cloud terminal's service id): a refund on the
// terminal itself is found by it. False when the row is gone.
bool RecordPinRowReference(MemTable &payments, const Bookmark &row, const QString &reference);
// The order number as the serial terminal receives it: its last six digits.
QString SerialTerminalReference(int64_t orderId);

// The cashier's question about a payment of unknown outcome, and its two answers.
QString PinOutcomeQuestionText();
// What the terminal said of the row, shown with the question: the amount it approved beside
// the amount asked, and what "Ja, betaald" books; empty when it approved no other amount.
QString PinOutcomeQuestionDetail(const MemTable &payments, int row);
QString PinOutcomePaidText();
QString PinOutcomePayAgainText();
