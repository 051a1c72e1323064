/*
 * Works out what a reset would discard from a table's bill and words the confirmation question
 * from it. TableBillToDiscard returns nothing when there is nothing to ask about, and its result
 * feeds DiscardTableBillQuestion.
 */
#include "core/TableBillDiscard.h"

#include "core/Helpers.h"
#include "platform/MemTable.h"

std::optional<TTableBillToDiscard> TableBillToDiscard(const MemTable &orderLines, const MemTable &orderTables)
{
    if (DataSetIsEmpty(&orderTables) || DataSetIsEmpty(&orderLines))
        return std::nullopt;
    TTableBillToDiscard bill;
    const int name = orderTables.fieldIndex(QStringLiteral("TableName"));
    for (int row = 0; row < orderTables.recordCount(); ++row)
        bill.TableNames.append(orderTables.valueAt(row, name).toString().trimmed());

    const int bookedBackIn = orderLines.fieldIndex(QStringLiteral("BookedBackIn"));
    const int isRebook = orderLines.fieldIndex(QStringLiteral("IsRebook"));
    const int salePrice = orderLines.fieldIndex(QStringLiteral("SalePrice"));
    int discarded = 0;
    for (int row = 0; row < orderLines.recordCount(); ++row) {
        // Lines that were booked back or marked as a rebook are neither counted nor summed, so a
        // bill holding only such lines asks nothing.
        if (orderLines.valueAt(row, bookedBackIn).toInt() != 0 || orderLines.valueAt(row, isRebook).toBool())
            continue;
        ++discarded;
        bill.Amount += orderLines.valueAt(row, salePrice).value<Currency>();
    }
    if (discarded == 0)
        return std::nullopt;
    return bill;
}

QString DiscardTableBillQuestion(const TTableBillToDiscard &bill)
{
    QStringList names = bill.TableNames;
    // Names are already trimmed, so blank ones drop out here. The last remaining name follows
    // "en": for example A, B, C gives "A, B en C", and no names gives "de tafel".
    names.removeAll(QString());
    QString tables = names.isEmpty() ? QStringLiteral("de tafel") : names.takeLast();
    if (!names.isEmpty())
        tables = names.join(QStringLiteral(", ")) + QStringLiteral(" en ") + tables;
    return QStringLiteral("Alle regels van de rekening van %1 (%2) verwijderen?").arg(tables, bill.Amount.toDisplayText());
}
