#pragma once

#include <QList>

class MemTable;

// What a commit is judged by when its answer was lost: the order as the till knew it just
// before the commit went out, and the rows the commit carried. The server did the commit's
// work only when the order changed the way a commit changes it; an order that reads as before
// was not committed, whatever its status.
struct TCommitSnapshot {
    int OrderId = 0;
    int Status = -1;           // the order's status before; 3 is an open order
    bool IsPayed = false;
    QList<int> LineIds;        // the lines the commit carried
    QList<int> TakenLineIds;   // of those, the ones handed over (collected) before
    QList<int> PaymentRowIds;  // the till's payment rows the commit carried
};

// The snapshot of the order in `order` (TableOrder) and `lines` (TableOrderDetails) before a
// commit that carries `lineIds` and every row of `payments`; any table may be null or closed.
TCommitSnapshot TakeCommitSnapshot(const MemTable *order, const MemTable *lines, const MemTable *payments,
                                   int orderId, const QList<int> &lineIds);

// Whether the order the server now holds (`statusAfter`, `isPayedAfter`, its lines in
// `linesAfter`) shows the commit's work: an open order left open, a reservation still unpaid
// and no line newly handed over all say the commit did not happen.
bool CommitChangedOrder(const TCommitSnapshot &before, int statusAfter, bool isPayedAfter, const MemTable *linesAfter);

// Marks the rows a commit the server took carried (HandedToServer): the payment rows of
// `paymentRowIds` (field "Id") and the lines of `lineIds` ("OrderItemId"). Rows that are gone
// are skipped; the tables' current rows stay where they were.
void MarkHandedToServer(MemTable *payments, const QList<int> &paymentRowIds, MemTable *lines, const QList<int> &lineIds);
