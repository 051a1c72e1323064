#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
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
    int bookedBackIn = 0;          // the book-back or rebook order that took the line back; 0 while it stands
    bool isShopProduct = false;
    bool holdsPlace = false;       // the line took a place of the show's capacity
    int ticketId = 0;
    QString barcode;
    int discountedDealId = 0;
    int revenueType = 0;
    bool capacityIsUnlimited = false;
    bool priceIsEditable = false;
    QString extraInfo;
    QString seat;                  // the room-map seat the line was sold on (FakeShow::seatPlace)
    QString seatRow;
    QString seatSection;
    // A rebook moves lines of a finished order into a new one. The given-back line names the
    // new order twice: per line ("Omgeboekt naar" of the line) and as the order's rebook link
    // ("Omgeboekt naar" of the order, read from its current line).
    int rebookedInOrderId = 0;     // OrderItemRebookOrderId
    int rebookOrderId = 0;         // RebookOrderId
    bool isRebook = false;         // a negative line of the new order that gives a line back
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
    int tillId = 0;                // the till whose session opened it; 0: not known
    int bookbackOfOrderId = 0;     // a book-back order: the order whose lines it took back
    int rebookOfOrderId = 0;       // a rebook order: the order whose lines it took over
    // A test order is kept with the others (the till can load it) but is no turnover.
    bool isTestOrder = false;
    // The personal promo codes its lines were added with; committing the order spends them.
    QStringList personalPromoCodes;
    bool bookedBackEmpty = false;  // a reservation without lines that was given up
    QList<FakeHorecaTable> horecaTables;
    // DeleteOrderFromHorecaTableOrders closes the table booking: the tables are free again,
    // yet the order still tells which ones it had (the done info's status reads "c").
    bool horecaBookingClosed = false;
    QList<FakeHorecaTable> closedHorecaTables;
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
    QString ticketName;            // the till's name of the line (a discount line names itself)
    QStringList personalPromoCodes; // the order's personal promo codes: refused once spent
};

struct Commit
{
    int orderId = 0;
    int visitorId = 0;
    QString visitorName;
    QString tilloraName;
    QString accountName;
    int tillId = 0;                // the till whose session commits it
    bool isTestOrder = false;
    QList<int> orderItemIds;       // the lines of this order the till sent
    // Lines of an earlier order that this order gives back (the till's rebook lines carry the
    // earlier line's own ids).
    struct RebookLine
    {
        int orderId = 0;
        int orderItemId = 0;
    };
    QList<RebookLine> rebookLines;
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
// A booking of bar tables: a reservation while it has no lines, an open bill after.
bool isTableBooking(const FakeOrder &order);
QList<FakeOrderLine *> linesOf(FakeState &state, int orderId);
FakeOrderLineState &lineState(FakeState &state, int orderItemId);

QString addItem(FakeState &state, const AddItem &item, int *orderId);
// A fresh order id, above every order and order line the state knows.
int allocateOrderId(FakeState &state);
// What is left of a bar product's stock: the stock less the lines of every order that still
// stand (booked-back lines gave theirs back). Unlimited products and unknown ids answer 0.
int shopStockLeft(FakeState &state, int ticketTypeId);
QString discardOrder(FakeState &state, int orderId);
QString discardOrderItems(FakeState &state, int orderId, const QList<int> &orderItemIds);
// The status the order got: 0 finished, 2 reservation (payment type 7), 4 waiting list (10).
// With rebook lines the given-back lines of the earlier order are booked back into this order
// (their places come free); an order id 0 then starts a new order that holds only those.
// A finished order takes a commit of lines not yet collected: they are collected, nothing is
// paid. A reservation or waiting-list entry takes a commit that pays its checked lines: they
// are sold and collected, its lines left unchecked are given up.
QString commitOrder(FakeState &state, const Commit &commit, int *status, int *committedOrderId = nullptr);
// An empty list books a whole reservation back (one without lines too: a table booking that
// got none). The book-back belongs to the till that made it: its refund is that till's turnover.
QString bookback(FakeState &state, int orderId, const QList<int> &orderItemIds, int paymentTypeId, int tillId,
                 int *bookbackOrderId);
QString ticketUpdate(FakeState &state, int orderId, const QList<int> &orderItemIds, int statusType);
QString releaseHorecaTables(FakeState &state, int orderId);
// Removes lines of any order; their places come free.
void removeOrderLines(FakeState &state, const QSet<int> &orderItemIds);

// 0 when unknown. Reversed: the book-back order that took the line back.
int orderIdFromDetail(FakeState &state, int orderItemId, bool reversed);
// A rebook order always answers the order it took lines over from. Otherwise: booked back,
// a book-back order's original; not booked back, the latest order that took lines of this one
// back (a book-back or a rebook).
int orderIdFromRebookId(FakeState &state, int orderId, bool isBookedBackOrder);

// Places still free for a rank and capacity group of a show; -1 when the show has none.
int freePlaces(const FakeState &state, int showId, int rankId, int capacityGroupId);

} // namespace fakeorders
