/*
 * Runs the fake server's order book on a shared FakeState. Lines are added to open orders (status
 * 3), taking places from a show's capacity rows or stock from the bar. Orders are then committed
 * as sold, reserved or waiting-listed, collected, paid, booked back into negative orders, or
 * rebooked into new ones. Order lines live in state.programme.orderLines, order records in
 * state.orders.orders, and per-line extras in state.orders.lineStates, keyed by orderItemId and
 * created on first use by lineState. Appends and removals can move list and hash storage, so
 * functions hold ids or copies across them and look records up again. The operations that return a
 * QString give an empty one on success and a Dutch refusal text otherwise.
 */
#include "FakeOrders.h"

#include "FakeMoney.h"
#include "FakeState.h"

#include <QSet>

#include <algorithm>

// Searches only the records already in the list and returns a pointer into it, or null when
// absent. Unlike findOrder, it never creates a record for an order known only from its lines.
const FakeOrder *FakeOrders::order(int id) const
{
    for (const FakeOrder &o : orders) {
        if (o.id == id)
            return &o;
    }
    return nullptr;
}

namespace fakeorders {

namespace {

// Writable counterpart of programme.show, needed so capacity counts can be changed through the
// result.
FakeShow *mutableShow(FakeState &state, int showId)
{
    for (FakeShow &show : state.programme.shows) {
        if (show.id == showId)
            return &show;
    }
    return nullptr;
}

// A show keeps one capacity row per rank and capacity group. The result is null when the show or
// that pair is missing, and callers then skip the count change.
FakeCapacity *capacityOf(FakeState &state, int showId, int rankId, int capacityGroupId)
{
    FakeShow *show = mutableShow(state, showId);
    if (!show)
        return nullptr;
    for (FakeCapacity &capacity : show->capacities) {
        if (capacity.rankId == rankId && capacity.capacityGroupId == capacityGroupId)
            return &capacity;
    }
    return nullptr;
}

// The capacity group a line's place was taken from: that of its ticket type.
int groupOf(const FakeState &state, const FakeOrderLine &line)
{
    const FakeShow *show = state.programme.show(line.showId);
    const FakeTicketType *type = show ? show->ticketType(line.ticketTypeId) : nullptr;
    // 0 when the show or ticket type is gone, so capacityOf then looks for a row of group 0.
    return type ? type->capacityGroupId : 0;
}

// Undoes the count a line added to its capacity row. Because the holdsPlace flag is cleared, a
// second call for the same line changes nothing, and lines that never took a place are skipped.
void givePlaceBack(FakeState &state, const FakeOrderLine &line)
{
    FakeOrderLineState &s = lineState(state, line.orderItemId);
    if (!s.holdsPlace)
        return;
    if (FakeCapacity *capacity = capacityOf(state, line.showId, line.rankId, groupOf(state, line))) {
        int &count = capacity->countFor(line.orderStatus);
        // The count belonging to the line's current status drops by one, floored at 0.
        count = qMax(0, count - 1);
    }
    s.holdsPlace = false;
}

// Walks from the end so removeAt never shifts an index still to be visited. Each matched line
// first frees its place, then loses its state entry and then itself. Ids that match no line are
// ignored.
void removeLines(FakeState &state, const QSet<int> &orderItemIds)
{
    QList<FakeOrderLine> &lines = state.programme.orderLines;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!orderItemIds.contains(lines.at(i).orderItemId))
            continue;
        givePlaceBack(state, lines.at(i));
        state.orders.lineStates.remove(lines.at(i).orderItemId);
        lines.removeAt(i);
    }
}

int nextOrderItemId(FakeState &state)
{
    // Lines seeded by the demo programme keep their ids.
    for (const FakeOrderLine &line : std::as_const(state.programme.orderLines))
        state.orders.lastOrderItemId = qMax(state.orders.lastOrderItemId, line.orderItemId);
    // Example: with lastOrderItemId at 0 and seeded lines up to 120, the first call returns 121.
    // The scan runs on every call, so a new id is always above every line in the list.
    return ++state.orders.lastOrderItemId;
}

// Order records are scanned too, because an order can exist without lines, such as a freshly
// opened record or the book-back of an empty reservation.
int nextOrderId(FakeState &state)
{
    for (const FakeOrderLine &line : std::as_const(state.programme.orderLines))
        state.orders.lastOrderId = qMax(state.orders.lastOrderId, line.orderId);
    for (const FakeOrder &order : std::as_const(state.orders.orders))
        state.orders.lastOrderId = qMax(state.orders.lastOrderId, order.id);
    return ++state.orders.lastOrderId;
}

// A rebook gives back lines that still stand in one finished earlier order, each once.
QString rebookRefusalOf(FakeState &state, const Commit &commit)
{
    // seen catches an item listed twice in one request. earlierOrderId pins the first line's
    // order, so every later line must come from that same order. Checks run per line in request
    // order and the first failure wins; an empty rebook list passes.
    QSet<int> seen;
    int earlierOrderId = 0;
    for (const Commit::RebookLine &rebook : commit.rebookLines) {
        const FakeOrderLine *line = state.programme.orderLine(rebook.orderId, rebook.orderItemId);
        if (!line)
            return QStringLiteral("Orderregel %1 hoort niet bij bestelling %2.").arg(rebook.orderItemId).arg(rebook.orderId);
        if (rebook.orderId == commit.orderId)
            return QStringLiteral("Een bestelling kan niet naar zichzelf worden omgeboekt.");
        if (earlierOrderId != 0 && rebook.orderId != earlierOrderId)
            return QStringLiteral("Er kan maar uit één bestelling tegelijk worden omgeboekt.");
        earlierOrderId = rebook.orderId;
        const FakeOrder *earlier = findOrder(state, rebook.orderId);
        // Only status 0 counts as finished here, and a book-back order is refused as a source.
        // findOrder may create the record for a seeded order.
        if (!earlier || earlier->status != 0 || earlier->bookbackOfOrderId > 0)
            return QStringLiteral("Alleen regels van een afgeronde bestelling kunnen worden omgeboekt.");
        const FakeOrderLineState &s = lineState(state, rebook.orderItemId);
        // A line already given back (bookedBackIn), a rebook line itself, or a negative line
        // cannot be handed over again.
        if (seen.contains(rebook.orderItemId) || s.bookedBackIn > 0 || s.isRebook || line->count < 0)
            return QStringLiteral("Orderregel %1 is al teruggeboekt of omgeboekt.").arg(rebook.orderItemId);
        seen.insert(rebook.orderItemId);
    }
    return QString();
}

// The given-back lines free their places and point at the new order; the new order gets a
// rebook line of negative value for each, which holds no place of its own.
void takeOverRebookLines(FakeState &state, int orderId, const QList<Commit::RebookLine> &rebookLines, int status)
{
    // Callers run rebookRefusalOf first, so every named line and the new order exist and the
    // dereferences below hold.
    if (rebookLines.isEmpty())
        return;
    // All rebook lines come from one order, so the first one names it.
    const int earlierOrderId = rebookLines.first().orderId;
    findOrder(state, orderId)->rebookOfOrderId = earlierOrderId;
    const QDateTime now = QDateTime::currentDateTime();
    for (const Commit::RebookLine &rebook : rebookLines) {
        // Copied by value: appending the giving line below may move orderLines and leave a pointer
        // dangling.
        const FakeOrderLine original = *state.programme.orderLine(rebook.orderId, rebook.orderItemId);
        givePlaceBack(state, original);
        FakeOrderLineState &given = lineState(state, original.orderItemId);
        given.rebookedInOrderId = orderId;
        given.rebookOrderId = orderId;
        // Copied too: the lineState calls below insert into the state hash, which can invalidate
        // the reference held in given.
        const FakeOrderLineState givenState = given;

        // Example: an original of 1250 cents with count 1 yields a line of count 1 at -1250 in the
        // new order, lowering that order's total by 1250.
        FakeOrderLine giving = original;
        giving.orderId = orderId;
        giving.orderItemId = nextOrderItemId(state);
        // As the till builds it: the count stands, the price gives the value back.
        giving.salePriceCents = -original.salePriceCents;
        giving.orderStatus = status;
        giving.orderDateTime = now;
        state.programme.orderLines.append(giving);
        // Booked back in: the line that gives it back (a detail id, as the till looks it up).
        lineState(state, original.orderItemId).bookedBackIn = giving.orderItemId;
        // The original's state is fetched again above rather than through given, for the same
        // reason the copy was taken. holdsPlace is not set on the giving line here, so commitOrder
        // moves no capacity count for it.
        FakeOrderLineState &s = lineState(state, giving.orderItemId);
        s.isShopProduct = givenState.isShopProduct;
        s.seat = givenState.seat;
        s.seatRow = givenState.seatRow;
        s.seatSection = givenState.seatSection;
        s.extraInfo = givenState.extraInfo;
        s.isRebook = true;
    }
}

// The server prices a line by its ticket type or product, whatever the till sends. A product
// without a price of its own (a gift card of the value the cashier types, a discount) takes
// the amount the till sends: which products have a free price is the server's choice, and
// the fake's is "those priced 0".
int salePriceOf(const FakeTicketType &type, const AddItem &item)
{
    // Example: a product (prio 2) priced 0, with the till sending 2500, gets 2500. A type priced
    // 1000 gets 1000 whatever the till sends.
    const bool freePrice = type.prio == 2 && type.salePriceCents == 0;
    return freePrice ? item.salePriceCents : type.salePriceCents;
}

} // namespace

// Advances the order counter and returns the new id; no record is created for it.
int allocateOrderId(FakeState &state)
{
    return nextOrderId(state);
}

// Status 3 is the open order that lines can be added to and removed from.
bool isOpen(const FakeOrder &order)
{
    return order.status == 3;
}

// releaseHorecaTables clears the tables and sets the closed flag, so afterwards this is false.
bool isTableBooking(const FakeOrder &order)
{
    return !order.horecaTables.isEmpty() && !order.horecaBookingClosed;
}

// Non-positive ids never match. When no record exists but a seeded line carries the id, a record
// is appended with the status and creation time of the first such line. That append can move the
// order list, so a pointer from an earlier call may dangle; callers therefore look the order up
// again by id.
FakeOrder *findOrder(FakeState &state, int orderId)
{
    if (orderId <= 0)
        return nullptr;
    for (FakeOrder &order : state.orders.orders) {
        if (order.id == orderId)
            return &order;
    }
    for (const FakeOrderLine &line : std::as_const(state.programme.orderLines)) {
        if (line.orderId == orderId) {
            FakeOrder order;
            order.id = orderId;
            order.status = line.orderStatus;
            order.created = line.orderDateTime;
            state.orders.orders.append(order);
            return &state.orders.orders.last();
        }
    }
    return nullptr;
}

// Pointers into orderLines, valid only until lines are appended or removed.
QList<FakeOrderLine *> linesOf(FakeState &state, int orderId)
{
    QList<FakeOrderLine *> lines;
    for (FakeOrderLine &line : state.programme.orderLines) {
        if (line.orderId == orderId)
            lines.append(&line);
    }
    return lines;
}

// Creates a line's state on first use, with barcode "2" plus the id padded to 11 digits (42 gives
// "200000000042") and ticketId equal to the id. The returned reference lives in a hash, so a later
// inserting call may invalidate it. Functions that only read, such as shopStockLeft, still need a
// non-const FakeState for this reason.
FakeOrderLineState &lineState(FakeState &state, int orderItemId)
{
    auto it = state.orders.lineStates.find(orderItemId);
    if (it == state.orders.lineStates.end()) {
        FakeOrderLineState fresh;
        fresh.barcode = QStringLiteral("2%1").arg(orderItemId, 11, 10, QLatin1Char('0'));
        fresh.ticketId = orderItemId;
        it = state.orders.lineStates.insert(orderItemId, fresh);
    }
    return it.value();
}

// Free places of one capacity row: capacity minus sold, locked and reserved, floored at 0 (100 -
// 60 - 5 - 10 = 25). -1 stands for an unknown show or row, which callers treat as too few places.
int freePlaces(const FakeState &state, int showId, int rankId, int capacityGroupId)
{
    const FakeShow *show = state.programme.show(showId);
    if (!show)
        return -1;
    for (const FakeCapacity &c : show->capacities) {
        if (c.rankId == rankId && c.capacityGroupId == capacityGroupId)
            return qMax(0, c.capacity - c.sold - c.locked - c.reserved);
    }
    return -1;
}

// Stock minus the counts of every line of that ticket type, in any order and status, whose state
// shows no book-back. For example, stock 10 with three such lines of count 1 leaves 7. Unknown and
// unlimited products give 0, so callers test capacityIsUnlimited before comparing.
int shopStockLeft(FakeState &state, int ticketTypeId)
{
    const FakeShopProduct *product = state.horeca.product(ticketTypeId);
    if (!product || product->capacityIsUnlimited)
        return 0;
    int taken = 0;
    for (const FakeOrderLine &line : std::as_const(state.programme.orderLines)) {
        if (line.ticketTypeId == ticketTypeId && lineState(state, line.orderItemId).bookedBackIn == 0)
            taken += line.count;
    }
    return qMax(0, product->stock - taken);
}

namespace {

// Bar products and discount lines: booked on whatever show the till chose for its revenue,
// taken from the bar's stock rather than from a show's places.
QString addShopLines(FakeState &state, const AddItem &item, FakeOrder *order, int *orderId)
{
    const FakeShopProduct *product = state.horeca.product(item.ticketTypeId);
    const FakeShopDiscount *discount = state.horeca.discount(item.ticketTypeId);
    // A price change of a line already in the order. It needs an existing order and a line of the
    // same ticket type, and it sets both the sale and booking price to the sent amount. No stock
    // is checked.
    if (item.doUpdateExisting) {
        FakeOrderLine *line = order ? state.programme.orderLine(order->id, item.orgOrderDetailId) : nullptr;
        if (!line || line->ticketTypeId != item.ticketTypeId)
            return QStringLiteral("De orderregel %1 is niet gevonden.").arg(item.orgOrderDetailId);
        line->salePriceCents = item.salePriceCents;
        line->bookingPriceCents = item.salePriceCents;
        *orderId = order->id;
        return QString();
    }
    // Discount lines carry zero or a negative amount.
    if (discount && item.salePriceCents > 0)
        return QStringLiteral("Een korting kan geen positief bedrag hebben.");
    // The whole requested count must be in stock before any line is made, so a request is never
    // partly sold.
    if (product && !product->capacityIsUnlimited && shopStockLeft(state, product->ticketTypeId) < item.count)
        return QStringLiteral("Niet genoeg voorraad van %1.").arg(product->name);
    // No order yet: a new open record is made and tied to the session's till.
    if (!order) {
        FakeOrder fresh;
        fresh.id = nextOrderId(state);
        fresh.created = QDateTime::currentDateTime();
        fresh.tillId = state.session.tillId;
        state.orders.orders.append(fresh);
        order = &state.orders.orders.last();
    }
    // One line of count 1 per unit, so each unit can later be discarded, booked back or collected
    // on its own.
    for (int i = 0; i < item.count; ++i) {
        FakeOrderLine line;
        line.orderId = order->id;
        line.orderItemId = nextOrderItemId(state);
        line.orderDateTime = QDateTime::currentDateTime();
        line.showId = item.showId;
        line.ticketTypeId = item.ticketTypeId;
        // A missing product means a discount, since this path is reached only for shop ticket
        // types.
        line.ticketTypeName = item.ticketName.isEmpty() ? (product ? product->name : discount->name) : item.ticketName;
        line.count = 1;
        // The bar's price list holds the product's price; a discount's amount is worked out by
        // the till from the lines it discounts, so the fake takes it as sent (the server's
        // choice), and so it does for a product without a price of its own.
        line.salePriceCents = product && product->salePriceCents != 0 ? product->salePriceCents : item.salePriceCents;
        // The booking price follows the product, or the sent amount for a discount. The VAT rate
        // is 0 for a discount.
        line.bookingPriceCents = product ? product->bookingPriceCents : item.salePriceCents;
        line.vatCents = product ? product->taxCents : 0;
        line.isProduct = true;
        // Status 3 puts the line in the open order. holdsPlace is not set, so bar lines never
        // touch a show's capacity.
        line.orderStatus = 3;
        state.programme.orderLines.append(line);

        FakeOrderLineState &s = lineState(state, line.orderItemId);
        s.isShopProduct = item.isShopProduct;
        s.discountedDealId = item.discountedDealId;
        s.revenueType = item.revenueType;
        s.capacityIsUnlimited = item.capacityIsUnlimited;
        s.priceIsEditable = product != nullptr;
        s.extraInfo = item.extraInfo;
    }
    *orderId = order->id;
    return QString();
}

} // namespace

namespace {
// Declared ahead so addItem can call it; the body follows addItem.
QString addLines(FakeState &state, const AddItem &item, int *orderId);
}

// Adds lines through addLines, then records the request's personal promo codes on the order the
// lines went into, each once regardless of case. Codes are only noted here; they become used when
// the order is committed.
QString addItem(FakeState &state, const AddItem &item, int *orderId)
{
    const QString refusal = addLines(state, item, orderId);
    if (!refusal.isEmpty())
        return refusal;
    // Looked up by id again, since adding lines may have appended the order record.
    FakeOrder *order = findOrder(state, *orderId);
    for (const QString &code : item.personalPromoCodes) {
        if (order && !order->personalPromoCodes.contains(code, Qt::CaseInsensitive))
            order->personalPromoCodes.append(code);
    }
    return QString();
}

namespace {

QString addLines(FakeState &state, const AddItem &item, int *orderId)
{
    // Checks run in this order: count, promo codes, order, shop route, price update, show and
    // type, free places. Each refusal returns before any line is appended.
    if (item.count < 1)
        return QStringLiteral("Het aantal moet minstens 1 zijn.");
    // Every personal code must exist (compared without case) and be unused; the first bad one
    // refuses the request.
    for (const QString &code : item.personalPromoCodes) {
        const auto promo = std::find_if(state.promoCodes.cbegin(), state.promoCodes.cend(), [&code](const FakePromoCode &p) {
            return p.value.compare(code, Qt::CaseInsensitive) == 0;
        });
        if (promo == state.promoCodes.cend())
            return QStringLiteral("De promotiecode %1 bestaat niet.").arg(code);
        if (promo->used)
            return QStringLiteral("De promotiecode %1 is al verbruikt.").arg(promo->value);
    }
    FakeOrder *order = nullptr;
    // An order id of 0 or below means a new order, created only after all checks have passed.
    if (item.orderId > 0) {
        order = findOrder(state, item.orderId);
        if (!order)
            return QStringLiteral("De bestelling %1 is niet gevonden.").arg(item.orderId);
        // A table booking is a reservation until its first line: then the guests' bill runs.
        if (order->status == 2 && isTableBooking(*order) && linesOf(state, order->id).isEmpty())
            order->status = 3;
        // Any status other than 3 is refused at this point.
        if (!isOpen(*order))
            return QStringLiteral("De bestelling %1 is al afgerond; er kunnen geen regels meer bij.").arg(item.orderId);
    }

    // Bar products and discounts take their own path and skip the show, type and place checks
    // below.
    if (state.horeca.isShopTicketType(item.ticketTypeId))
        return addShopLines(state, item, order, orderId);

    // A price change of a line already in the order: no new line, no place.
    if (item.doUpdateExisting) {
        FakeOrderLine *line = order ? state.programme.orderLine(order->id, item.orgOrderDetailId) : nullptr;
        if (!line)
            return QStringLiteral("De orderregel %1 is niet gevonden.").arg(item.orgOrderDetailId);
        // Only lines made from a product type (prio 2) are marked editable when created.
        if (!lineState(state, line->orderItemId).priceIsEditable)
            return QStringLiteral("De prijs van deze orderregel kan niet worden gewijzigd.");
        line->salePriceCents = item.salePriceCents;
        *orderId = order->id;
        return QString();
    }

    const FakeShow *show = state.programme.show(item.showId);
    if (!show)
        return QStringLiteral("De voorstelling %1 is niet gevonden.").arg(item.showId);
    const FakeTicketType *type = show->ticketType(item.ticketTypeId);
    if (!type)
        return QStringLiteral("Deze kaartsoort hoort niet bij de voorstelling.");
    // prio 2 marks a product: it is priced by salePriceOf and never takes a place.
    const bool isProduct = type->prio == 2;
    // The type's own rank wins. A type without one takes the rank the till sent but then takes no
    // place: a type of rank 0 with rank 4 from the till gives a line of rank 4 that holds nothing.
    const int rankId = type->rankId > 0 ? type->rankId : item.rankId;
    const bool takesPlaces = !isProduct && !item.capacityIsUnlimited && type->rankId > 0;
    if (takesPlaces) {
        const int free = freePlaces(state, show->id, rankId, type->capacityGroupId);
        // The whole count must fit, so an order never holds part of a request. An unknown row
        // gives -1 and is reported as 0 free.
        if (free < item.count)
            return QStringLiteral("Er zijn niet genoeg plaatsen vrij (nog %1 beschikbaar).").arg(qMax(free, 0));
    }

    if (!order) {
        FakeOrder fresh;
        fresh.id = nextOrderId(state);
        fresh.created = QDateTime::currentDateTime();
        fresh.tillId = state.session.tillId;
        state.orders.orders.append(fresh);
        order = &state.orders.orders.last();
    }
    // A visitor sent with the line overwrites the order's visitor; 0 keeps the one it had.
    if (item.visitorId > 0)
        order->visitorId = item.visitorId;

    for (int i = 0; i < item.count; ++i) {
        FakeOrderLine line;
        line.orderId = order->id;
        line.orderItemId = nextOrderItemId(state);
        line.orderDateTime = QDateTime::currentDateTime();
        line.showId = show->id;
        line.rankId = rankId;
        line.ticketTypeId = type->id;
        line.ticketTypeName = type->name;
        line.count = 1;
        line.salePriceCents = salePriceOf(*type, item);
        line.bookingPriceCents = type->bookingPriceCents;
        line.vatCents = type->taxCents;
        line.isProduct = isProduct;
        line.orderStatus = 3;
        line.externalType = item.externalTypeId;
        line.externalRef1 = item.externalRef1;
        line.externalRef2 = item.externalRef2;
        state.programme.orderLines.append(line);

        FakeOrderLineState &s = lineState(state, line.orderItemId);
        s.isShopProduct = item.isShopProduct;
        s.discountedDealId = item.discountedDealId;
        s.revenueType = item.revenueType;
        s.capacityIsUnlimited = item.capacityIsUnlimited;
        s.priceIsEditable = isProduct;
        s.extraInfo = item.extraInfo;
        // The i-th chosen seat goes to the i-th line. When the till sent fewer seats than the
        // count, QList::value gives a default-constructed seat for the rest.
        const FakeSeatPlace place = show->seatPlace(item.seats.value(i));
        s.seat = place.seat;
        s.seatRow = place.row;
        s.seatSection = place.section;
        // holdsPlace marks exactly the lines that raised a count, so givePlaceBack and commitOrder
        // move only those. The count raised is the one for status 3.
        s.holdsPlace = takesPlaces;
        if (takesPlaces) {
            if (FakeCapacity *capacity = capacityOf(state, show->id, rankId, type->capacityGroupId))
                ++capacity->countFor(line.orderStatus);
        }
    }
    *orderId = order->id;
    return QString();
}

} // namespace

// Throws away an open order: all its lines go, freeing their places, and then its record. Finished
// orders are refused; they are undone through bookback.
QString discardOrder(FakeState &state, int orderId)
{
    FakeOrder *order = findOrder(state, orderId);
    if (!order)
        return QStringLiteral("De bestelling %1 is niet gevonden.").arg(orderId);
    if (!isOpen(*order))
        return QStringLiteral("De bestelling %1 is al afgerond en kan niet worden verwijderd.").arg(orderId);
    QSet<int> ids;
    for (const FakeOrderLine *line : linesOf(state, orderId))
        ids.insert(line->orderItemId);
    removeLines(state, ids);
    state.orders.orders.removeIf([orderId](const FakeOrder &o) { return o.id == orderId; });
    return QString();
}

QString discardOrderItems(FakeState &state, int orderId, const QList<int> &orderItemIds)
{
    FakeOrder *order = findOrder(state, orderId);
    if (!order)
        return QStringLiteral("De bestelling %1 is niet gevonden.").arg(orderId);
    if (!isOpen(*order))
        return QStringLiteral("De bestelling %1 is al afgerond; regels verwijderen kan niet meer.").arg(orderId);
    if (orderItemIds.isEmpty())
        return QStringLiteral("Er zijn geen orderregels opgegeven.");
    // Every id is checked before anything is removed, so a single foreign id removes nothing.
    for (int id : orderItemIds) {
        if (!state.programme.orderLine(orderId, id))
            return QStringLiteral("Orderregel %1 hoort niet bij deze bestelling.").arg(id);
    }
    removeLines(state, QSet<int>(orderItemIds.cbegin(), orderItemIds.cend()));
    // A table booking whose bill lost its last line is an empty booking again.
    order = findOrder(state, orderId);
    // Mirrors addLines, which turns an empty table booking from 2 to 3 on its first line.
    if (isTableBooking(*order) && linesOf(state, orderId).isEmpty())
        order->status = 2;
    return QString();
}

namespace {

// A wallet sold or topped up in a finished order carries its card number in the line's first
// external reference (external type 1 as unit card, 2 as gift card): the paid value lands on
// the card, and a new card is active from then on. A reservation loads nothing.
void loadSoldWallets(FakeState &state, const QList<FakeOrderLine *> &lines)
{
    for (const FakeOrderLine *line : lines) {
        if (line->externalType != 1 && line->externalType != 2)
            continue;
        // External type 1 looks the card up as kind 2 (unit card), type 2 as kind 3 (gift card).
        // An unknown card number is skipped.
        FakeCard *card = state.cards.find(line->externalType == 1 ? 2 : 3, line->externalRef1);
        if (!card)
            continue;
        // Example: a line of 2000 cents with count 1, on a card holding "5.00", leaves "25.00". An
        // unreadable balance counts as 0.
        const qint64 value = qint64(line->salePriceCents) * line->count;
        card->currentBalance = amountText(amountCents(card->currentBalance).value_or(0) + value);
        card->needsActivation = false;
    }
}

} // namespace

namespace {

void recordPayments(FakeState &state, int orderId, const QList<Commit::Payment> &payments)
{
    // One payment row per commit payment, in the order sent, with the amount kept as text (1250
    // becomes "12.50").
    for (const Commit::Payment &payment : payments) {
        FakeOrderPayment row;
        row.orderId = orderId;
        row.paymentTypeId = payment.paymentTypeId;
        row.amount = amountText(payment.amountCents);
        row.externalTypeId = payment.externalTypeId;
        row.externalRef1 = payment.externalRef1;
        row.externalRef2 = payment.externalRef2;
        state.orderPayments.append(row);
    }
}

void recordCommitter(FakeOrder &order, const Commit &commit)
{
    // Runs on every commit, so the finish time and names reflect the latest one.
    order.finished = QDateTime::currentDateTime();
    order.tilloraName = commit.tilloraName;
    order.accountName = commit.accountName;
    // Till and visitor are overwritten only by positive ids. The test flag, once set, stays set.
    if (commit.tillId > 0)
        order.tillId = commit.tillId;
    order.isTestOrder = order.isTestOrder || commit.isTestOrder;
    if (commit.visitorId > 0) {
        order.visitorId = commit.visitorId;
        order.visitorName = commit.visitorName;
    }
}

// A personal code already spent by another order stops this one.
QString spentPromoCodeRefusal(const FakeState &state, const FakeOrder &order)
{
    // Global codes never stop an order; a personal code stops it only once it is marked used.
    for (const FakePromoCode &promo : state.promoCodes) {
        if (!promo.isGlobalPromoCode && promo.used && order.personalPromoCodes.contains(promo.value, Qt::CaseInsensitive))
            return QStringLiteral("De promotiecode %1 is al verbruikt.").arg(promo.value);
    }
    return QString();
}

// A personal code becomes used with the order that carried it.
void spendPersonalPromoCodes(FakeState &state, const FakeOrder &order)
{
    // Global codes are never marked used.
    for (FakePromoCode &promo : state.promoCodes) {
        if (!promo.isGlobalPromoCode && order.personalPromoCodes.contains(promo.value, Qt::CaseInsensitive))
            promo.used = true;
    }
}

// The status the payments give an order: 7 reserves, 10 puts it on the waiting list.
int statusOfPayments(const QList<Commit::Payment> &payments, int *paidCents)
{
    int newStatus = 0;
    *paidCents = 0;
    // Type 7 outranks type 10 whatever the order: [10, 7] and [7, 10] both give 2. Every payment's
    // amount is summed, including those of reservation types.
    for (const Commit::Payment &payment : payments) {
        if (payment.paymentTypeId == 7)
            newStatus = 2;
        else if (payment.paymentTypeId == 10 && newStatus != 2)
            newStatus = 4;
        *paidCents += payment.amountCents;
    }
    return newStatus;
}

// An order taken up at the counter (collected, or a reservation paid) hands over lines of its
// own that still stand; it gives nothing of another order back.
QString takeUpRefusal(FakeState &state, const Commit &commit)
{
    // A taken-up order cannot also take over another order's lines.
    if (!commit.rebookLines.isEmpty())
        return QStringLiteral("Bij het afhalen van bestelling %1 kan niet worden omgeboekt.").arg(commit.orderId);
    // An empty item list passes these checks.
    for (int id : commit.orderItemIds) {
        const FakeOrderLine *line = state.programme.orderLine(commit.orderId, id);
        if (!line)
            return QStringLiteral("Orderregel %1 hoort niet bij deze bestelling.").arg(id);
        const FakeOrderLineState &s = lineState(state, id);
        if (s.bookedBackIn > 0 || s.isRebook || line->count < 0)
            return QStringLiteral("Orderregel %1 is teruggeboekt.").arg(id);
    }
    return QString();
}

// The lines of a paid order that the cashier hands over now: nothing is paid again.
QString collectPaidLines(FakeState &state, const Commit &commit, int *status)
{
    if (const QString refusal = takeUpRefusal(state, commit); !refusal.isEmpty())
        return refusal;
    for (int id : commit.orderItemIds) {
        // A line already handed over refuses the whole request before any line is marked.
        if (lineState(state, id).ticketTaken)
            return QStringLiteral("Orderregel %1 is al afgehaald.").arg(id);
    }
    // Any non-zero payment is refused.
    for (const Commit::Payment &payment : commit.payments) {
        if (payment.amountCents != 0)
            return QStringLiteral("De bestelling %1 is al betaald; afhalen kost niets meer.").arg(commit.orderId);
    }
    // Lines are marked as taken and status 0 is reported; the order record's own status is left as
    // it was.
    for (int id : commit.orderItemIds)
        lineState(state, id).ticketTaken = true;
    *status = 0;
    return QString();
}

// A reservation (or waiting-list entry) paid at the counter: its checked lines are sold and
// handed over; the lines the cashier left unchecked are given up and free their places.
QString payReservation(FakeState &state, const Commit &commit, int *status)
{
    if (const QString refusal = takeUpRefusal(state, commit); !refusal.isEmpty())
        return refusal;
    int paidCents = 0;
    // Payment types that reserve or wait-list are refused; the lines must be paid now.
    if (statusOfPayments(commit.payments, &paidCents) != 0)
        return QStringLiteral("De bestelling %1 is al een reservering; kies een betaalwijze om af te rekenen.")
            .arg(commit.orderId);
    qint64 dueCents = 0;
    for (int id : commit.orderItemIds) {
        const FakeOrderLine *line = state.programme.orderLine(commit.orderId, id);
        // The pointer holds because takeUpRefusal checked each id. Example: chosen lines of 1500
        // and 1000 against payments of 2000 are refused, quoting "20.00" and "25.00".
        dueCents += qint64(line->salePriceCents) * line->count;
    }
    if (paidCents < dueCents)
        return QStringLiteral("De betalingen (%1) dekken het bedrag van de bestelling (%2) niet.")
            .arg(amountText(paidCents), amountText(dueCents));

    // Standing positive lines the cashier did not check are given up; book-back and rebook lines
    // stay.
    const QSet<int> kept(commit.orderItemIds.cbegin(), commit.orderItemIds.cend());
    QSet<int> givenUp;
    for (const FakeOrderLine *line : linesOf(state, commit.orderId)) {
        const FakeOrderLineState &s = lineState(state, line->orderItemId);
        if (!kept.contains(line->orderItemId) && s.bookedBackIn == 0 && !s.isRebook && line->count > 0)
            givenUp.insert(line->orderItemId);
    }
    // Removing lines invalidates the pointers from the first linesOf, so the kept lines are
    // fetched again below.
    removeLines(state, givenUp);
    for (FakeOrderLine *line : linesOf(state, commit.orderId)) {
        if (!kept.contains(line->orderItemId))
            continue;
        FakeOrderLineState &s = lineState(state, line->orderItemId);
        // A kept line that holds a place moves its count from its current status to status 0.
        if (FakeCapacity *capacity = s.holdsPlace ? capacityOf(state, line->showId, line->rankId, groupOf(state, *line))
                                                  : nullptr) {
            int &before = capacity->countFor(line->orderStatus);
            before = qMax(0, before - 1);
            ++capacity->countFor(0);
        }
        line->orderStatus = 0;
        s.ticketTaken = true;
    }
    // The reservation becomes a finished, paid order, and the payments are recorded against it.
    FakeOrder *order = findOrder(state, commit.orderId);
    order->status = 0;
    order->isPayed = true;
    recordPayments(state, order->id, commit.payments);
    *status = 0;
    return QString();
}

} // namespace

// Commits an order in one of three ways. An open order becomes sold (0), reserved (2) or
// waiting-listed (4) according to its payments. A finished or reserved order is taken up through
// collectPaidLines or payReservation. A commit with order id 0, rebook lines and no items makes a
// new order holding only the rebook lines. status must be non-null; committedOrderId may be null.
QString commitOrder(FakeState &state, const Commit &commit, int *status, int *committedOrderId)
{
    const bool onlyRebook = commit.orderId == 0 && !commit.rebookLines.isEmpty() && commit.orderItemIds.isEmpty();
    FakeOrder *order = onlyRebook ? nullptr : findOrder(state, commit.orderId);
    if (!order && !onlyRebook)
        return QStringLiteral("De bestelling %1 is niet gevonden.").arg(commit.orderId);
    if (order) {
        // A personal code already marked used refuses the commit before any path is taken.
        if (const QString spent = spentPromoCodeRefusal(state, *order); !spent.isEmpty())
            return spent;
    }
    if (order && !isOpen(*order)) {
        QString refusal;
        // A book-back or rebook order is never taken up. Statuses 0 and 1 are collected, 2 and 4
        // are paid now, and anything else is refused.
        if (order->bookbackOfOrderId > 0 || order->rebookOfOrderId > 0)
            refusal = QStringLiteral("De bestelling %1 is al afgerond.").arg(commit.orderId);
        else if (order->status == 0 || order->status == 1)
            refusal = collectPaidLines(state, commit, status);
        else if (order->status == 2 || order->status == 4)
            refusal = payReservation(state, commit, status);
        else
            refusal = QStringLiteral("De bestelling %1 is al afgerond.").arg(commit.orderId);
        if (!refusal.isEmpty())
            return refusal;
        // Looked up again by id, since the helpers may have changed the lists.
        order = findOrder(state, commit.orderId);
        recordCommitter(*order, commit);
        spendPersonalPromoCodes(state, *order);
        if (committedOrderId)
            *committedOrderId = order->id;
        return QString();
    }
    // An open order needs lines of its own unless the commit brings rebook lines.
    if (order && linesOf(state, commit.orderId).isEmpty() && commit.rebookLines.isEmpty())
        return QStringLiteral("De bestelling %1 heeft geen regels.").arg(commit.orderId);
    // The item ids are only checked to belong to the order; every line of the open order is
    // committed below.
    for (int id : commit.orderItemIds) {
        if (!state.programme.orderLine(commit.orderId, id))
            return QStringLiteral("Orderregel %1 hoort niet bij deze bestelling.").arg(id);
    }
    const QString rebookRefusal = rebookRefusalOf(state, commit);
    if (!rebookRefusal.isEmpty())
        return rebookRefusal;

    // Looking orders up may add records to the order list: hold the id, not the record.
    int orderId = commit.orderId;

    int paidCents = 0;
    const int newStatus = statusOfPayments(commit.payments, &paidCents);
    // A finished order must be paid in full before anything changes; a reservation or a
    // waiting-list entry is paid later. The value of rebooked lines arrives as a payment of
    // its own, so only the order's own lines are due.
    if (newStatus == 0) {
        int dueCents = 0;
        // Due is counted before the rebook lines are appended. Example: own lines of 3000 plus a
        // rebook line worth 1250 need payments of 3000, such as 1750 in money and 1250 for the
        // rebooked value.
        for (const FakeOrderLine *line : onlyRebook ? QList<FakeOrderLine *>() : linesOf(state, orderId))
            dueCents += line->salePriceCents * line->count;
        if (paidCents < dueCents)
            return QStringLiteral("De betalingen (%1) dekken het bedrag van de bestelling (%2) niet.")
                .arg(amountText(paidCents), amountText(dueCents));
    }
    // A pure rebook gets its new order only now, after every refusal has been checked.
    if (onlyRebook) {
        FakeOrder fresh;
        fresh.id = nextOrderId(state);
        fresh.created = QDateTime::currentDateTime();
        fresh.tillId = state.session.tillId;
        state.orders.orders.append(fresh);
        orderId = fresh.id;
    }
    takeOverRebookLines(state, orderId, commit.rebookLines, newStatus);
    // Looked up by id because the appends above may have moved the order list.
    order = findOrder(state, orderId);

    const QList<FakeOrderLine *> lines = linesOf(state, orderId);
    int totalCents = 0;
    for (const FakeOrderLine *line : lines)
        totalCents += line->salePriceCents * line->count;

    order->status = newStatus;
    // Paid in full is judged against the total after the rebook lines. Continuing the example,
    // 3000 paid against 3000 - 1250 = 1750 counts as paid.
    order->isPayed = newStatus == 0 && paidCents >= totalCents;
    recordCommitter(*order, commit);
    // Each line that holds a place moves its count from its current status to the new one, for
    // example from 3 to 2 for a reservation. Rebook lines hold no place and only change status.
    for (FakeOrderLine *line : lines) {
        // The place the open order locked is now sold or reserved.
        FakeCapacity *capacity = lineState(state, line->orderItemId).holdsPlace
            ? capacityOf(state, line->showId, line->rankId, groupOf(state, *line))
            : nullptr;
        if (capacity) {
            int &before = capacity->countFor(line->orderStatus);
            before = qMax(0, before - 1);
            ++capacity->countFor(newStatus);
        }
        line->orderStatus = newStatus;
    }
    // Wallet cards are loaded only on a sale, never on a reservation or waiting-list entry.
    if (newStatus == 0)
        loadSoldWallets(state, lines);
    spendPersonalPromoCodes(state, *order);
    recordPayments(state, orderId, commit.payments);
    *status = newStatus;
    if (committedOrderId)
        *committedOrderId = orderId;
    return QString();
}

// Books lines of a committed order back into a new finished order of negated lines, freeing their
// places. When the original was paid (status 0 or 1), it also records a refund with the given
// payment type. Open orders and book-back orders are refused.
QString bookback(FakeState &state, int orderId, const QList<int> &orderItemIds, int paymentTypeId, int tillId,
                 int *bookbackOrderId)
{
    FakeOrder *order = findOrder(state, orderId);
    if (!order)
        return QStringLiteral("De bestelling %1 is niet gevonden.").arg(orderId);
    if (isOpen(*order))
        return QStringLiteral("Een bestelling die nog open staat kan niet worden teruggeboekt.");
    if (order->bookbackOfOrderId > 0)
        return QStringLiteral("Een terugboeking kan niet zelf worden teruggeboekt.");

    QList<int> ids = orderItemIds;
    if (ids.isEmpty()) {
        // Without chosen ids, only a reservation may be booked back, and then whole.
        if (order->status != 2)
            return QStringLiteral("Er zijn geen regels gekozen om terug te boeken.");
        // A whole reservation: every line that still stands.
        const QList<FakeOrderLine *> lines = linesOf(state, orderId);
        for (const FakeOrderLine *line : lines) {
            const FakeOrderLineState &s = lineState(state, line->orderItemId);
            if (s.bookedBackIn == 0 && !s.isRebook)
                ids.append(line->orderItemId);
        }
        // A reservation that never got a line (a table booking without orders) is given up
        // whole, once.
        if (ids.isEmpty() && (!lines.isEmpty() || order->bookedBackEmpty))
            return QStringLiteral("Deze reservering is al teruggeboekt.");
        // The flag lets an empty reservation be booked back exactly once, producing a book-back
        // order with no lines.
        if (ids.isEmpty())
            order->bookedBackEmpty = true;
    }
    // Every id is checked before anything changes, so a single bad id books back nothing.
    for (int id : ids) {
        const FakeOrderLine *line = state.programme.orderLine(orderId, id);
        if (!line)
            return QStringLiteral("Orderregel %1 hoort niet bij deze bestelling.").arg(id);
        if (lineState(state, id).bookedBackIn > 0 || line->count < 0)
            return QStringLiteral("Orderregel %1 is al teruggeboekt.").arg(id);
        // A rebook line gives a line of another order back; it cannot be given back itself.
        if (lineState(state, id).isRebook)
            return QStringLiteral("Orderregel %1 is een omboeking en kan niet worden teruggeboekt.").arg(id);
    }

    // Snapshot the originals first: appending lines may move the list's storage.
    QList<FakeOrderLine> originals;
    for (int id : ids)
        originals.append(*state.programme.orderLine(orderId, id));
    // Read now, because appending the book-back record below may move the order list and leave
    // order dangling.
    const int visitorId = order->visitorId;
    // Only what was paid is refunded: a reservation's lines were never paid.
    const bool paid = order->status == 0 || order->status == 1;

    FakeOrder back;
    back.id = nextOrderId(state);
    back.status = 0;
    back.isPayed = true;
    back.created = QDateTime::currentDateTime();
    back.finished = back.created;
    back.bookbackOfOrderId = orderId;
    back.visitorId = visitorId;
    back.tillId = tillId;
    if (const FakeTill *till = state.till(tillId))
        back.tilloraName = till->name;
    state.orders.orders.append(back);

    int refundCents = 0;
    for (const FakeOrderLine &original : std::as_const(originals)) {
        givePlaceBack(state, original);
        FakeOrderLine negative = original;
        negative.orderId = back.id;
        negative.orderItemId = nextOrderItemId(state);
        // Booked back in: the negative line (a detail id, as the till looks it up).
        lineState(state, original.orderItemId).bookedBackIn = negative.orderItemId;
        // Count and price are both negated: a line of count 1 at 1250 becomes count -1 at -1250.
        negative.count = -original.count;
        negative.salePriceCents = -original.salePriceCents;
        negative.orderStatus = 0;
        negative.orderDateTime = back.created;
        state.programme.orderLines.append(negative);
        lineState(state, negative.orderItemId).isShopProduct = lineState(state, original.orderItemId).isShopProduct;
        // The refund sums the originals: two lines of 1250 give 2500 and a payment row of
        // "-25.00".
        refundCents += original.salePriceCents * original.count;
    }
    // A reservation or waiting-list entry was never paid, and lines worth 0 refund nothing, so
    // neither gets a refund row.
    if (paid && refundCents != 0) {
        FakeOrderPayment refund;
        refund.orderId = back.id;
        refund.paymentTypeId = paymentTypeId;
        refund.amount = amountText(-refundCents);
        state.orderPayments.append(refund);
    }
    *bookbackOrderId = back.id;
    return QString();
}

// Changes the ticket flags of order lines. 0 clears ticketTaken and 4 sets it; 1, 2 and 5 set the
// scan status to "J", "N" and "E"; 3 issues a new barcode starting with "3" (42 gives
// "300000000042"). Every id is checked before any change.
QString ticketUpdate(FakeState &state, int orderId, const QList<int> &orderItemIds, int statusType)
{
    if (!findOrder(state, orderId))
        return QStringLiteral("De bestelling %1 is niet gevonden.").arg(orderId);
    if (statusType < 0 || statusType > 5)
        return QStringLiteral("Onbekende mutatie van de kaartstatus (%1).").arg(statusType);
    if (orderItemIds.isEmpty())
        return QStringLiteral("Er zijn geen orderregels opgegeven.");
    for (int id : orderItemIds) {
        if (!state.programme.orderLine(orderId, id))
            return QStringLiteral("Orderregel %1 hoort niet bij deze bestelling.").arg(id);
    }
    for (int id : orderItemIds) {
        FakeOrderLineState &s = lineState(state, id);
        switch (statusType) {
        case 0: s.ticketTaken = false; break;
        case 1: s.ticketScanStatus = QStringLiteral("J"); break;
        case 2: s.ticketScanStatus = QStringLiteral("N"); break;
        case 3: s.barcode = QStringLiteral("3%1").arg(id, 11, 10, QLatin1Char('0')); break;
        case 4: s.ticketTaken = true; break;
        case 5: s.ticketScanStatus = QStringLiteral("E"); break;
        }
    }
    return QString();
}

// Public entry to removeLines: the lines lose their places and state whatever their order's
// status.
void removeOrderLines(FakeState &state, const QSet<int> &orderItemIds)
{
    removeLines(state, orderItemIds);
}

// Ends a table booking. The tables move to closedHorecaTables only when there are some, so a
// second call keeps the list saved by the first. The closed flag makes isTableBooking false from
// then on.
QString releaseHorecaTables(FakeState &state, int orderId)
{
    FakeOrder *order = findOrder(state, orderId);
    if (!order)
        return QStringLiteral("De bestelling %1 is niet gevonden.").arg(orderId);
    if (!order->horecaTables.isEmpty()) {
        order->closedHorecaTables = order->horecaTables;
        order->horecaTables.clear();
    }
    order->horecaBookingClosed = true;
    return QString();
}

int orderIdFromDetail(FakeState &state, int orderItemId, bool reversed)
{
    for (const FakeOrderLine &line : std::as_const(state.programme.orderLines)) {
        if (line.orderItemId != orderItemId)
            continue;
        if (!reversed)
            return line.orderId;
        // Reversed: the other side of a book-back or rebook. A line that gives back names the
        // order it gives back from; a given-back line names the order it was given back in.
        if (const FakeOrder *order = findOrder(state, line.orderId)) {
            if (order->bookbackOfOrderId > 0)
                return order->bookbackOfOrderId;
            if (order->rebookOfOrderId > 0 && lineState(state, orderItemId).isRebook)
                return order->rebookOfOrderId;
        }
        const int givenBackIn = lineState(state, orderItemId).bookedBackIn;
        // The recursive call is unreversed, so it ends after one step.
        return givenBackIn > 0 ? orderIdFromDetail(state, givenBackIn, false) : 0;
    }
    return 0;
}

// For a rebook order, this gives the order it took lines from. With isBookedBackOrder, it gives
// the order this one books back, or 0. Otherwise it gives the newest order that books back or
// rebooks from this one: order 50, booked back in 60 and rebooked in 72, gives 72. Unknown orders
// give 0.
int orderIdFromRebookId(FakeState &state, int orderId, bool isBookedBackOrder)
{
    const FakeOrder *order = findOrder(state, orderId);
    if (!order)
        return 0;
    if (order->rebookOfOrderId > 0)
        return order->rebookOfOrderId;
    if (isBookedBackOrder)
        return order->bookbackOfOrderId;
    int latest = 0;
    for (const FakeOrder &other : std::as_const(state.orders.orders)) {
        if (other.bookbackOfOrderId == orderId || other.rebookOfOrderId == orderId)
            latest = qMax(latest, other.id);
    }
    return latest;
}

} // namespace fakeorders
