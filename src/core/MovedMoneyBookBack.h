#pragma once

// The way out for money that moved before a commit: a payment row the terminal or a card took,
// or a line whose strip card was charged, whose order the server will not (or no longer can)
// commit. Handing back money of a sale the server never took is no refund of a sale: any
// logged-in cashier takes this road, and the log line is its record (user, order, amount,
// reference, time):
//   - a PIN payment is refunded on the terminal itself: the till shows the amount and the
//     terminal's reference, the cashier confirms the refund, and the till records it in the log
//     before the row goes;
//   - a card charge (gift card, wallet, strip card) is cancelled at the card service, which
//     cancels by order: every charge of the order on that card goes back at once. So the road
//     names every such charge, refuses while one of them was handed to the server (the server
//     holds it), and only a cancel that went through removes the rows or clears the lines'
//     charges. A cancel whose answer was lost leaves them "book-back of unknown outcome"; the
//     next try settles it, and the service's "nothing left to cancel" then means the first one
//     went through.
// A row of unknown outcome is first settled by the cashier's answer: not taken makes it an
// ordinary row, taken makes it one to book back.
// While the order's last step has an unknown outcome (a commit may have handed the rows to the
// server) no road is taken: the caller asks TdmMain::RefuseWhileOrderOutcomeUnknown first.

#include "core/uCommon.h"
#include "platform/Currency.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class MemTable;

enum class TBookBackRoad { Terminal, CardPayment, CardLine };

// One row whose money moved, as the cashier is asked about it.
struct TMovedMoneyRow {
    TBookBackRoad Road = TBookBackRoad::Terminal;
    qint64 Id = 0;               // the payment row's Id, or the line's OrderItemId
    bool OutcomeUnknown = false; // the terminal or the card may have taken it, or not
    Currency Amount;             // what was taken
    QString Reference;           // the terminal's reference, or the card's code
    TGiftCardKind CardKind = TGiftCardKind::None;
};

// The payment row or line at `row` when its money moved and no commit handed it over.
std::optional<TMovedMoneyRow> MovedMoneyPaymentRow(const MemTable &payments, int row);
std::optional<TMovedMoneyRow> MovedMoneyOrderLine(const MemTable &lines, int row);

// The charges one cancel at the card service gives back: every charge of the order on the card of
// `row` (codes compared as the service compares them, without regard to case), in the payment
// rows and the lines; either table may be null or closed.
struct TCardCancelScope {
    QList<qint64> PaymentRowIds;
    QList<qint64> LineIds;
    Currency Amount;              // together
    int Count = 0;
    bool HeldByServer = false;    // a charge on the card that a commit the server took carried
    bool BookBackUnknown = false; // an earlier cancel of these charges lost its answer
};
TCardCancelScope CardCancelScopeOf(const TMovedMoneyRow &row, MemTable *payments, MemTable *lines);

// A payment row or line whose card cancel lost its answer: its charge may be back on the card, so
// no commit hands it to the server before the next try settled it. Either table may be null.
bool BookBackOutcomeUnknownIn(MemTable *payments, MemTable *lines);
QString BookBackUnknownBlocksCommitText();

// The cashier's texts.
QString TerminalBookBackQuestion(const TMovedMoneyRow &row);
QString CardBookBackQuestion(const TMovedMoneyRow &row, const TCardCancelScope &scope);
QString CardBookBackRefusedText(const QString &reason);
QString CardBookBackHeldByServerText(const TMovedMoneyRow &row);
QString CardBookBackUnknownText();
QString CardBookBackDoneText();
// A card charge of unknown outcome: "Ja" means the card was charged.
QString ChargeUnknownQuestion(const QString &code, const QString &amountText);

// Who booked back and for which order, for the log's record.
struct TBookBackContext {
    int OrderId = 0;
    QString User;
};

// The cashier confirmed the terminal refunded the row: the log records it, the row goes.
// False when the row is gone.
bool BookBackTerminalRow(MemTable &payments, const TMovedMoneyRow &row, const TBookBackContext &context);

// The cashier's answer to a row of unknown outcome: taken makes it complete (to book back),
// not taken an ordinary row again. False when the row is gone.
bool SettleUnknownRow(MemTable &table, const TMovedMoneyRow &row, bool taken);

// The cashier's word on a PIN payment of unknown outcome, in the log: the same line from the PIN
// dialogs and the payment dialog; `then` says what follows, when anything does.
void LogPinOutcomeOnCashiersWord(Currency amount, qint64 orderId, bool paid, const QString &then = {});

// Cancels the card charges of `row`'s card at the card service (every charge of the scope).
// Done with true once the cancel went through: the payment rows of the scope are removed and
// the charges of its lines cleared, after the log recorded it. Done with false and the text to
// show when it was refused, when the server holds one of the charges (nothing is sent), or when
// its answer was lost (the rows stay, marked; the next try settles it).
using TBookBackDone = std::function<void(bool bookedBack, const QString &text)>;
void BookBackCardCharge(MemTable *payments, MemTable *lines, const TMovedMoneyRow &row,
                        const TBookBackContext &context, TBookBackDone done);
