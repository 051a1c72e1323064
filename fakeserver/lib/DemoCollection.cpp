/*
 * Puts four orders on today's grand-hall show into the fake state and derives the barcode-scanning
 * answers from them. addDemoCollectionOrders must run after the programme is in the state. It
 * writes each order, its order lines in the programme, and a line state keyed by order item id
 * (barcode, ticket id, taken flag). demoScanTickets then joins those three lists back by order and
 * show id. It also appends a fixed set of tickets, one per processing result, modelled on the paid
 * order.
 */
#include "DemoCollection.h"

#include "DemoProgramme.h"
#include "FakeState.h"

namespace {

using namespace DemoCollectionIds;

// Returns the first show today in the grand hall, as a pointer into state.programme.shows, or
// nullptr if there is none. The pointer holds only while that list stays unchanged.
const FakeShow *todaysEveningShow(const FakeState &state, const QDate &today)
{
    for (const FakeShow &show : state.programme.shows) {
        if (show.start.date() == today && show.locationId == DemoIds::GrandHall)
            return &show;
    }
    return nullptr;
}

// One ticket per line, as the server sells them: the till's sums count each line once.
struct DemoLine {
    int orderItemId;
    bool taken;
    int externalType;
};

// Appends one order, and for each DemoLine one order line priced as the show's first ticket type,
// plus that line's state. Status 0 marks the order paid and status 2 adds a pickup note. The
// created moment also serves as the finish moment.
void addOrder(FakeState &state, const FakeShow &show, int orderId, int status, const QString &visitor,
              const QDateTime &created, const QList<DemoLine> &lines)
{
    FakeOrder order;
    order.id = orderId;
    order.status = status;
    order.isPayed = status == 0;
    order.visitorName = visitor;
    order.created = created;
    order.finished = created;
    order.tilloraName = QStringLiteral("Kassa Foyer");
    order.accountName = QStringLiteral("Kees Kassa");
    order.note = status == 2 ? QStringLiteral("Haalt op bij de kassa") : QString();
    state.orders.orders.append(order);
    // Precondition: the show has at least one ticket type, because every line takes the first.
    const FakeTicketType &type = show.ticketTypes.at(0);
    for (const DemoLine &demo : lines) {
        FakeOrderLine line;
        line.orderId = orderId;
        line.orderItemId = demo.orderItemId;
        line.orderDateTime = created;
        line.showId = show.id;
        line.rankId = type.rankId;
        line.ticketTypeId = type.id;
        line.ticketTypeName = type.name;
        line.count = 1;
        line.salePriceCents = type.salePriceCents;
        line.bookingPriceCents = type.bookingPriceCents;
        line.vatCents = type.taxCents;
        line.orderStatus = status;
        line.externalType = demo.externalType;
        if (demo.externalType == CinevilleExternalType)
            line.externalRef1 = QStringLiteral("CV-%1").arg(demo.orderItemId);
        state.programme.orderLines.append(line);
        // operator[] creates the state for a new item id; a repeated item id would overwrite the
        // earlier line's state.
        FakeOrderLineState &s = state.orders.lineStates[demo.orderItemId];
        s.ticketTaken = demo.taken;
        s.ticketScanStatus = demo.taken ? QStringLiteral("S") : QStringLiteral("N");
        // Ticket ids are the item ids shifted by 700000, so item 980101 gets ticket 1680101 and
        // barcode TL1680101.
        s.ticketId = demo.orderItemId + 700000;
        s.barcode = QStringLiteral("TL%1").arg(s.ticketId);
    }
}

} // namespace

void addDemoCollectionOrders(FakeState &state, const QDate &today)
{
    const FakeShow *show = todaysEveningShow(state, today);
    if (!show)
        return;
    // Works on a copy, so the show handed to addOrder does not refer into the state that addOrder
    // appends to.
    const FakeShow copy = *show;
    addOrder(state, copy, PaidOrderId, 0, QStringLiteral("Jansen"), QDateTime(today.addDays(-2), QTime(11, 20)),
             {{980101, false, 0}, {980102, false, 0}, {980103, true, 0}});
    addOrder(state, copy, ReservationOrderId, 2, QStringLiteral("de Vries"), QDateTime(today.addDays(-1), QTime(15, 5)),
             {{980201, false, 0}, {980202, false, 0}});
    addOrder(state, copy, WaitingListOrderId, 4, QStringLiteral("Bakker"), QDateTime(today, QTime(9, 45)),
             {{980301, false, 0}, {980302, true, 0}});
    addOrder(state, copy, CinevilleOrderId, 0, QStringLiteral("Smit"), QDateTime(today, QTime(10, 30)),
             {{980401, false, CinevilleExternalType}});
}

QList<FakeScanTicket> demoScanTickets(const FakeState &state)
{
    QList<FakeScanTicket> tickets;
    for (const FakeOrderLine &line : state.programme.orderLines) {
        // value() gives a default state for an item id without one; its empty barcode makes the
        // check below skip that line.
        const FakeOrderLineState s = state.orders.lineStates.value(line.orderItemId);
        const FakeOrder *order = state.orders.order(line.orderId);
        const FakeShow *show = state.programme.show(line.showId);
        if (s.barcode.isEmpty() || !order || !show)
            continue;
        FakeScanTicket ticket;
        ticket.barcode = s.barcode;
        // Order status 2 answers 12, status 4 answers 15, and any other status answers 1; only
        // result 1 is scan-once. The reservation thus gets 12, the waiting-list order 15, and the
        // paid and Cineville orders 1.
        ticket.processingResult = order->status == 2 ? 12 : (order->status == 4 ? 15 : 1);
        ticket.scanOnce = ticket.processingResult == 1;
        ticket.orderId = line.orderId;
        ticket.ticketId = s.ticketId;
        ticket.showId = show->id;
        ticket.showTitle = show->title;
        ticket.doorsOpen = show->start.addSecs(-30 * 60);
        ticket.doorsClosed = show->end;
        ticket.location = show->location;
        ticket.buyerName = order->visitorName;
        ticket.ticketTypeName = line.ticketTypeName;
        ticket.section = QStringLiteral("Parterre");
        ticket.category = QStringLiteral("1e rang");
        ticket.row = QStringLiteral("4");
        ticket.seat = QString::number(line.orderItemId % 100);
        if (s.ticketTaken && ticket.scanOnce) {
            ticket.processingResult = 2;
            ticket.scanTime = show->start.addSecs(-20 * 60);
        }
        tickets.append(ticket);
    }
    // One ticket for every result the service gives, on the paid demo order.
    const FakeScanTicket *model = nullptr;
    for (const FakeScanTicket &ticket : tickets)
        if (ticket.orderId == DemoCollectionIds::PaidOrderId)
            model = &ticket;
    FakeScanTicket base = model ? *model : FakeScanTicket{};
    QList<FakeScanTicket> fixed;
    // Gives 27 tickets for results 0 through 26, each under barcode STATUS-<n>, none of them
    // scan-once. Card validity runs six months either side of the model's door opening.
    for (int result = 0; result <= 26; ++result) {
        FakeScanTicket ticket = base;
        ticket.barcode = QStringLiteral("STATUS-%1").arg(result);
        ticket.processingResult = result;
        ticket.scanOnce = false;
        ticket.cardTypeName = QStringLiteral("Jaarpas");
        ticket.cardValidFrom = base.doorsOpen.addMonths(-6);
        ticket.cardValidTo = base.doorsOpen.addMonths(6);
        if (result == 2)
            ticket.scanTime = base.doorsOpen.addSecs(10 * 60);
        // No order behind "no ticket found" and the other refusals without a ticket.
        if (result == 0 || result == 9 || result == 10 || result == 25 || result == 26)
            ticket.orderId = 0;
        fixed.append(ticket);
    }
    // The order-line tickets come first, then the fixed status tickets.
    return tickets + fixed;
}
