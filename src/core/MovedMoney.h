#pragma once

#include <QString>

class MemTable;

// Money that moved: a payment row whose terminal or card took the money, or may have taken it
// (its outcome is unknown), and an order line whose strip card was charged or may have been.
// Until a commit hands such rows to the server they are the only record of that money: a row
// of this kind is never wiped, and an order that holds one is never thrown away. A commit the
// server took marks the rows it sent (HandedToServerField): from then on the server holds their
// record, and only those rows are let go. The way out without a commit is a book-back of the row
// (MovedMoneyBookBack.h), which removes it or clears the line's charge; any logged-in cashier
// takes it, and the texts below say where it is.

// The row's money is recorded by the server: a commit it took carried this payment row or line.
extern const QString HandedToServerField;

// What kind of money moved, the terminal's first, then a card payment's: its text leads, as each
// kind has its own road back.
enum class TMovedMoney { None, Terminal, Card, StripCard };

// The visible payment row.
bool PaymentRowHoldsMovedMoney(const MemTable &payments, int row);
// The order line: its strip card was charged, or may have been.
bool OrderLineHoldsMovedMoney(const MemTable &lines, int row);

// The money that moved in the payment rows and lines (every row counts, whatever filter a
// screen put on a table); either table may be null or closed.
// A PIN payment (a row without a card type) is the terminal's, any other payment row a card's,
// a line a strip card's.
TMovedMoney MovedMoneyIn(MemTable *payments, MemTable *lines);

// What the cashier is told when a step would throw such money away, and where the road back is.
QString MovedMoneyBlocksDropText(TMovedMoney kind);
