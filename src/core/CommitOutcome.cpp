/*
 * Judges from the state before and after whether the server did a commit whose answer was lost,
 * and marks the rows such a commit carried. TakeCommitSnapshot records the state before,
 * CommitChangedOrder compares the server's later state with it, and MarkHandedToServer flags the
 * carried rows. Line and payment tables are read through cloned cursors.
 */
#include "core/CommitOutcome.h"

#include "core/MovedMoney.h"
#include "platform/MemTable.h"

namespace {

bool isOpen(const MemTable *table)
{
    return table && table->isActive();
}

bool lineTaken(const MemTable &lines, int orderItemId)
{
    // A line with no row for its id reads as not taken.
    const int row = lines.findRow({QStringLiteral("OrderItemId")}, {orderItemId});
    return row >= 0 && lines.valueAt(row, QStringLiteral("TicketTaken")).toBool();
}

void markRows(MemTable *table, const QString &idField, const QList<int> &ids)
{
    // A closed table, an empty id list or a table without the HandedToServer field is left alone.
    if (!isOpen(table) || ids.isEmpty() || !table->hasField(HandedToServerField))
        return;
    // Through a cursor of its own: the grid bound to the table keeps its current row.
    MemTable all;
    all.cloneCursor(*table);
    for (int id : ids) {
        if (!all.locate(idField, id) || !all.edit())
            continue;
        all.setValue(HandedToServerField, true);
        // A row that cannot be posted is cancelled so the clone keeps no pending edit; that id
        // just stays unmarked.
        if (!all.post())
            all.cancel();
    }
}

} // namespace

TCommitSnapshot TakeCommitSnapshot(const MemTable *order, const MemTable *lines, const MemTable *payments,
                                   int orderId, const QList<int> &lineIds)
{
    TCommitSnapshot snapshot;
    snapshot.OrderId = orderId;
    snapshot.LineIds = lineIds;
    // A closed or empty order table leaves Status at -1, which a real later status does not match,
    // so CommitChangedOrder then reports a change.
    if (isOpen(order) && order->recordCount() > 0) {
        snapshot.Status = order->value(QStringLiteral("Status")).toInt();
        snapshot.IsPayed = order->value(QStringLiteral("IsPayed")).toBool();
    }
    if (isOpen(lines)) {
        MemTable all;
        all.cloneCursor(const_cast<MemTable &>(*lines));
        for (int id : lineIds) {
            if (lineTaken(all, id))
                snapshot.TakenLineIds.append(id);
        }
    }
    if (isOpen(payments)) {
        MemTable all;
        all.cloneCursor(const_cast<MemTable &>(*payments));
        for (int row = 0; row < all.recordCount(); ++row)
            snapshot.PaymentRowIds.append(all.valueAt(row, QStringLiteral("Id")).toInt());
    }
    return snapshot;
}

bool CommitChangedOrder(const TCommitSnapshot &before, int statusAfter, bool isPayedAfter, const MemTable *linesAfter)
{
    if (statusAfter != before.Status)
        return true;
    if (isPayedAfter && !before.IsPayed)
        return true;
    // A paid order's commit hands its lines over (collection): a line newly taken is its work.
    if (isOpen(linesAfter)) {
        MemTable all;
        all.cloneCursor(const_cast<MemTable &>(*linesAfter));
        for (int id : before.LineIds) {
            if (!before.TakenLineIds.contains(id) && lineTaken(all, id))
                return true;
        }
    }
    return false;
}

void MarkHandedToServer(MemTable *payments, const QList<int> &paymentRowIds, MemTable *lines, const QList<int> &lineIds)
{
    markRows(payments, QStringLiteral("Id"), paymentRowIds);
    markRows(lines, QStringLiteral("OrderItemId"), lineIds);
}
