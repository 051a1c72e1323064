#pragma once

// The reset button discards the open order's lines. On the counter that is the cashier's own
// transaction; an order attached to a table is that table's bill, holding rounds served
// earlier (often by someone else), so the till asks first. What the question names is worked
// out here, without widgets.

#include "platform/Currency.h"

#include <QStringList>

#include <optional>

class MemTable;

struct TTableBillToDiscard {
    QStringList TableNames; // in the order's own order of its tables
    Currency Amount;        // the lines the discard takes: not booked back, not a rebook line
};

// The bill the discard would empty: the order's tables and the amount of its lines. Nothing
// when no table is attached or no line would go (then the reset asks nothing).
std::optional<TTableBillToDiscard> TableBillToDiscard(const MemTable &orderLines, const MemTable &orderTables);

// "Alle regels van de rekening van Tafel 1 (€ 14,00) verwijderen?"; several tables are named
// as "Tafel 1 en Tafel 2", "Tafel 1, Tafel 2 en Tafel 3".
QString DiscardTableBillQuestion(const TTableBillToDiscard &bill);
