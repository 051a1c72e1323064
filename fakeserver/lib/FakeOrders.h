#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The orders the fake server keeps: open transactions built line by line, finished orders,
// reservations and book-backs. The lines themselves stay in FakeProgramme::orderLines (the
// ticket-type change of a line works on them); what the order resources need beyond that is
// kept here, keyed by the line's OrderItemId. Places are taken from and given back to the
// show's capacities as lines come and go.

struct FakeState;
struct FakeOrderLine;

struct FakeHorecaTable
{
    int id = 0;
    QString tableName;
    int seatCount = 0;
    int sortOrder = 0;
};

// What an order line holds beyond the programme's record of it.
struct FakeOrderLineState
{
    bool ticketTaken = false;
    QString ticketScanStatus = QStringLiteral("N");
    int bookedBackIn = 0;          // the book-back order that took the line back; 0 while it stands
    bool isShopProduct = false;
    bool holdsPlace = false;       // the line took a place of the show's capacity
    int ticketId = 0;
    QString barcode;
    int discountedDealId = 0;
    int revenueType = 0;
    bool capacityIsUnlimited = false;
    bool priceIsEditable = false;
    QString extraInfo;
    QString seat;                  // the room-map seat id the line was sold on
    int defaultSortOrder = 0;
};

struct FakeOrder
{
    int id = 0;
    int status = 3;                // 3 open, 0 finished, 2 reservation, 4 waiting list
    bool isPayed = false;
    QString note;
    int visitorId = 0;
    QString visitorName;
    QDateTime created;             // wall clock
    QDateTime finished;
    QString tilloraName;
    QString accountName;
    int bookbackOfOrderId = 0;     // a book-back order: the order whose lines it took back
    QList<FakeHorecaTable> horecaTables;
};

struct FakeOrders
{
    QList<FakeOrder> orders;
    QHash<int, FakeOrderLineState> lineStates;
    int lastOrderId = 20000;
    int lastOrderItemId = 50000;

    const FakeOrder *order(int id) const;
};

// ---- what the order resources do, as operations on the state. Each returns an empty text on
// success and the server's Dutch refusal otherwise; a refusal changes nothing.
namespace fakeorders {

// One item of "AddOrderItem", as read from its body and headers.
struct AddItem
{
    int orderId = 0;
    int count = 0;
    int ticketTypeId = 0;
    int rankId = 0;
    int salePriceCents = 0;
    int showId = 0;
    QString extraInfo;
    bool capacityIsUnlimited = false;
    bool doUpdateExisting = false;
    int orgOrderDetailId = 0;
    int externalTypeId = 0;
    QString externalRef1;
    QString externalRef2;
    int discountedDealId = 0;
    int revenueType = 0;
    bool isShopProduct = false;
    int visitorId = 0;
    QStringList seats;
};

struct Commit
{
    int orderId = 0;
    int visitorId = 0;
    QString visitorName;
    QString tilloraName;
    QString accountName;
    QList<int> orderItemIds;       // the lines the till sent
    struct Payment
    {
        int paymentTypeId = 0;
        int amountCents = 0;
        int externalTypeId = 0;
        QString externalRef1;
        QString externalRef2;
    };
    QList<Payment> payments;
};

// The order, or null. An order that exists only as programme lines (the demo order) gets its
// record here, as an open transaction.
FakeOrder *findOrder(FakeState &state, int orderId);
// Only an open transaction takes changes to its lines.
bool isOpen(const FakeOrder &order);
QList<FakeOrderLine *> linesOf(FakeState &state, int orderId);
FakeOrderLineState &lineState(FakeState &state, int orderItemId);

QString addItem(FakeState &state, const AddItem &item, int *orderId);
QString discardOrder(FakeState &state, int orderId);
QString discardOrderItems(FakeState &state, int orderId, const QList<int> &orderItemIds);
// The status the order got: 0 finished, 2 reservation (payment type 7), 4 waiting list (10).
QString commitOrder(FakeState &state, const Commit &commit, int *status);
// An empty list books a whole reservation back.
QString bookback(FakeState &state, int orderId, const QList<int> &orderItemIds, int paymentTypeId,
                 int *bookbackOrderId);
QString ticketUpdate(FakeState &state, int orderId, const QList<int> &orderItemIds, int statusType);
QString releaseHorecaTables(FakeState &state, int orderId);

// 0 when unknown. Reversed: the book-back order that took the line back.
int orderIdFromDetail(FakeState &state, int orderItemId, bool reversed);
// For a book-back order its original; for an original its latest book-back order.
int orderIdFromRebookId(FakeState &state, int orderId, bool isBookedBackOrder);

// Places still free for a rank and capacity group of a show; -1 when the show has none.
int freePlaces(const FakeState &state, int showId, int rankId, int capacityGroupId);

} // namespace fakeorders
