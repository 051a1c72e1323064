#pragma once

// The way out for money that moved before a commit: a payment row the terminal or a card took,
// or a line whose strip card was charged, whose order the server will not (or no longer can)
// commit. Only a user with the right to book back takes it:
//   - a PIN payment is refunded on the terminal itself: the till shows the amount and the
//     terminal's reference, the cashier confirms the refund, and the till records it in the log
//     (order, amount, reference, user, time) before the row goes;
//   - a card charge (gift card, wallet, strip card) is cancelled at the card service; only a
//     cancel that went through removes the row or clears the line's charge.
// A row of unknown outcome is first settled by the cashier's answer: not taken makes it an
// ordinary row, taken makes it one to book back.

#include "core/uCommon.h"
#include "platform/Currency.h"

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

// The cashier's texts.
QString BookBackNeedsRightText();
QString TerminalBookBackQuestion(const TMovedMoneyRow &row);
QString CardBookBackQuestion(const TMovedMoneyRow &row);
QString CardBookBackRefusedText(const QString &reason);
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

// Cancels the card charge at the card service. Done with true once the cancel went through and
// the payment row is removed, or the charge of every line of that card cleared (the service
// gives back all of the order's charges on the card); with false and the text to show when it
// was refused, or its answer was lost (the row stays).
using TBookBackDone = std::function<void(bool bookedBack, const QString &text)>;
void BookBackCardCharge(MemTable &table, const TMovedMoneyRow &row, const TBookBackContext &context,
                        TBookBackDone done);
