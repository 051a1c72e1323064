/*
 * Serves a show's order lines, bulk drops of uncollected lines, a show's event description and
 * order-history rows, all read from and written to one shared FakeState. Each route handler takes
 * the show from the "showId" header and answers through FakeResponse::envelope. Registration
 * routes every handler through memberOnly. Both the detail list and the drops decide which lines
 * count through collectionLineIsListed, so a line booked back, of zero count or of a status-3
 * order is neither listed nor dropped. History rows are built from the order lines (and, for a
 * visitor, from the seeded orderHistory) and then sorted newest first.
 */
#include "CollectionResources.h"

#include "DemoCollection.h"
#include "FakeMoney.h"
#include "FakeServer.h"
#include "LoginResources.h"
#include "ServerDates.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

// The order's current status wins over the copy stored on the line; the line's own status is used
// only when the order is not found, for instance after dropLines removed it.
int orderStatusOf(const FakeState &state, const FakeOrderLine &line)
{
    const FakeOrder *order = state.orders.order(line.orderId);
    return order ? order->status : line.orderStatus;
}

// A visitorId of 0 or less never matches, so an order without a visitor yields no visitor fields
// even if some visitor record carries such an id.
const FakeVisitor *visitorOf(const FakeState &state, int visitorId)
{
    for (const FakeVisitor &visitor : state.visitors)
        if (visitor.id == visitorId && visitorId > 0)
            return &visitor;
    return nullptr;
}

} // namespace

// Each missing part (order, show, rank, visitor) turns its fields into empty strings, 0 or false
// instead of failing; a line with no stored state gets a default-constructed FakeOrderLineState
// from value().
QJsonObject collectionDetailRow(const FakeState &state, const FakeOrderLine &line)
{
    const FakeOrder *order = state.orders.order(line.orderId);
    const FakeShow *show = state.programme.show(line.showId);
    const FakeRank *rank = show ? show->rank(line.rankId) : nullptr;
    const FakeOrderLineState s = state.orders.lineStates.value(line.orderItemId);
    const int visitorId = order ? order->visitorId : 0;
    const FakeVisitor *visitor = visitorOf(state, visitorId);
    // The name stored on the order is preferred; the visitor's last name fills in only when that
    // is empty.
    QString visitorName = order ? order->visitorName : QString();
    if (visitorName.isEmpty() && visitor)
        visitorName = visitor->lastname;
    // Key names, including "VistorId" and the lower-case "orderStatus", are emitted exactly as
    // written; SalePrice divides cents by 100.0, so 1250 becomes 12.5.
    return QJsonObject{
        {"OrderId", line.orderId},
        {"OrderItemId", line.orderItemId},
        {"OrderDateTime", serverDateText(line.orderDateTime)},
        {"ShowId", line.showId},
        {"ShowTitle", show ? show->title : QString()},
        {"ShowDateTimeStart", show ? serverDateText(show->start) : QString()},
        {"RankName", rank ? rank->name : QString()},
        {"RankId", line.rankId},
        {"VistorId", visitorId},
        {"VisitorName", visitorName},
        {"VisitorEmail", visitor ? visitor->email : QString()},
        {"VisitorZip", visitor ? visitor->zipcode : QString()},
        {"VisitorHouseNumber", visitor ? visitor->housenumber : QString()},
        {"VisitorPhone1", visitor ? visitor->phonenumber1 : QString()},
        {"TicketTypeId", line.ticketTypeId},
        {"TicketTypeName", line.ticketTypeName},
        {"TicketScanStatus", s.ticketScanStatus},
        {"SalePrice", line.salePriceCents / 100.0},
        {"TicketId", s.ticketId},
        {"Barcode", s.barcode},
        {"TicketTaken", s.ticketTaken},
        {"IsProduct", line.isProduct},
        {"IsShopProduct", s.isShopProduct},
        {"Count", line.count},
        {"BookedBackIn", s.bookedBackIn},
        {"ExternalType", line.externalType},
        {"ExternalRef1", line.externalRef1},
        {"Note", order ? order->note : QString()},
        {"OrderIsPayed", order && order->isPayed},
        {"orderStatus", orderStatusOf(state, line)},
        {"Organisation", visitor ? visitor->organisation : QString()},
    };
}

namespace {

// A show's lines that the collection tab lists: tickets of orders that are no longer open and
// were not given back.
bool listed(const FakeState &state, const FakeOrderLine &line, int showId)
{
    // Products are excluded here even though collectionLineIsListed itself would accept them.
    return line.showId == showId && !line.isProduct && collectionLineIsListed(state, line);
}

FakeResponse orderDetailsForShow(FakeState &state, const FakeRequest &request)
{
    bool ok = false;
    // The header must parse as an integer and name a known show; otherwise the reply is a 404
    // envelope.
    const int showId = request.header(QStringLiteral("showId")).trimmed().toInt(&ok);
    if (!ok || !state.programme.show(showId))
        return FakeResponse::envelope(Notification::Error, QStringLiteral("Voorstelling niet gevonden."), {}, 404);
    QJsonArray rows;
    for (const FakeOrderLine &line : state.programme.orderLines)
        if (listed(state, line, showId))
            rows.append(collectionDetailRow(state, line));
    // A show without lines: the server answers one empty line rather than an empty list.
    if (rows.isEmpty())
        rows.append(QJsonObject{{"OrderId", 0}, {"OrderItemId", 0}, {"TicketTaken", false}, {"orderStatus", 0}});
    return FakeResponse::envelope(Notification::Information, {}, {{"orderDetails", rows}});
}

// Drops the listed, uncollected lines of a show that `accept` picks; an order left without
// lines goes too. Their places come free.
int dropLines(FakeState &state, int showId, const std::function<bool(const FakeOrderLine &)> &accept)
{
    // Ids are gathered first and removed afterwards, so orderLines is never changed while it is
    // being iterated.
    QSet<int> dropped;
    QSet<int> orders;
    for (const FakeOrderLine &line : state.programme.orderLines) {
        // Unlisted lines, tickets already taken and lines the predicate rejects are all left in
        // place.
        if (!listed(state, line, showId) || state.orders.lineStates.value(line.orderItemId).ticketTaken || !accept(line))
            continue;
        dropped.insert(line.orderItemId);
        orders.insert(line.orderId);
    }
    fakeorders::removeOrderLines(state, dropped);
    // Only orders that lost a line are checked, and one is removed only when linesOf finds nothing
    // left, so an order still holding a product or another show's line survives.
    for (int orderId : std::as_const(orders)) {
        if (fakeorders::linesOf(state, orderId).isEmpty())
            state.orders.orders.removeIf([orderId](const FakeOrder &o) { return o.id == orderId; });
    }
    // The count is of dropped lines, not of removed orders.
    return int(dropped.size());
}

int showIdOf(const FakeRequest &request)
{
    // A missing or non-numeric header gives 0, and callers then rely on programme.show to reject
    // it.
    return request.header(QStringLiteral("showId")).trimmed().toInt();
}

FakeResponse dropReservationsOrWaitingList(FakeState &state, const FakeRequest &request)
{
    const int showId = showIdOf(request);
    const QString kind = request.header(QStringLiteral("isReservation")).trimmed();
    // isReservation must be exactly "True" or "False" after trimming (case-sensitive); anything
    // else, or an unknown show, gives 400.
    if (!state.programme.show(showId) || (kind != QStringLiteral("True") && kind != QStringLiteral("False")))
        return FakeResponse::envelope(Notification::Error, QStringLiteral("Ongeldige aanvraag."), {}, 400);
    // "True" drops lines whose effective order status is 2, "False" those with status 4.
    const int status = kind == QStringLiteral("True") ? 2 : 4;
    const int count = dropLines(state, showId, [&state, status](const FakeOrderLine &line) {
        return orderStatusOf(state, line) == status;
    });
    return FakeResponse::envelope(Notification::Information, QStringLiteral("%1 regels vervallen.").arg(count));
}

FakeResponse dropCineville(FakeState &state, const FakeRequest &request)
{
    const int showId = showIdOf(request);
    if (!state.programme.show(showId))
        return FakeResponse::envelope(Notification::Error, QStringLiteral("Ongeldige aanvraag."), {}, 400);
    // The predicate looks only at externalType; dropLines still skips taken tickets and unlisted
    // lines.
    const int count = dropLines(state, showId, [](const FakeOrderLine &line) {
        return line.externalType == DemoCollectionIds::CinevilleExternalType;
    });
    return FakeResponse::envelope(Notification::Information, QStringLiteral("%1 regels vervallen.").arg(count));
}

QString genreName(const FakeState &state, int genreId)
{
    // Looks the genre up by id in the preloaded "genres" array; an unknown id or a missing array
    // gives an empty name.
    for (const QJsonValue &row : state.preloadContext.value(QStringLiteral("genres")).toArray()) {
        if (row.toObject().value(QStringLiteral("id")).toInt() == genreId)
            return row.toObject().value(QStringLiteral("name")).toString();
    }
    return QString();
}

QString dateOrEmpty(const QDateTime &value)
{
    // An invalid date, such as an unset presale start, becomes an empty string rather than a
    // formatted value.
    return value.isValid() ? serverDateText(value) : QString();
}

// The event of the show as the show itself has it: nothing is made up for a fact it lacks.
FakeResponse showEvent(FakeState &state, const FakeRequest &request)
{
    const FakeShow *show = state.programme.show(showIdOf(request));
    if (!show)
        return FakeResponse::envelope(Notification::Error, QStringLiteral("Voorstelling niet gevonden."), {}, 404);
    const FakeShowEvent &e = show->event;
    // Whole minutes from start to end, truncated: 95 minutes 30 seconds gives 95. A zero or
    // negative span leaves "duration" empty.
    const int minutes = int(show->start.secsTo(show->end) / 60);
    const QJsonObject event{
        {"id", QString::number(show->id)},
        {"title", show->title},
        {"subTitle", show->subTitle},
        {"genrename", genreName(state, show->genreId)},
        {"locationname", show->location},
        {"replaceBaseText", "False"},
        {"isFree", "False"},
        {"text", show->memo},
        {"performer", e.performer},
        {"duration", minutes > 0 ? QStringLiteral("%1 min.").arg(minutes) : QString()},
        {"countryOfOrigin", e.countryOfOrigin},
        {"director", e.director},
        {"lengthPreShow", QString::number(show->lengthPreShow)},
        {"pause", QString::number(show->lengthPause)},
        {"lengthAfterShow", QString::number(show->lengthAfterShow)},
        {"spokenLanguage", e.spokenLanguage},
        {"subtitleLanguage", e.subtitleLanguage},
        {"subGenres", e.subGenres},
        {"watchAdvice", e.watchAdvice},
        {"memo", QString()},
        {"tijdstart", serverDateText(show->start)},
        {"TijdDeurGesloten", serverDateText(show->start.addSecs(e.doorsClosedMinutesAfter * 60))},
        {"tijdDeurOpen", serverDateText(show->start.addSecs(-e.doorsOpenMinutesBefore * 60))},
        {"tijdEind", serverDateText(show->end)},
        {"datumVoorverkoop", dateOrEmpty(e.presaleStart)},
        {"datumOpvoering", serverDateText(show->start)},
    };
    return FakeResponse::envelope(Notification::Information, {}, {{"showEvent", event}});
}

} // namespace

bool collectionLineIsListed(const FakeState &state, const FakeOrderLine &line)
{
    // A line is listed only with a positive count, bookedBackIn equal to 0 and an effective order
    // status other than 3.
    if (line.count <= 0)
        return false;
    const FakeOrderLineState s = state.orders.lineStates.value(line.orderItemId);
    return s.bookedBackIn == 0 && orderStatusOf(state, line) != 3;
}

namespace {

FakeHistoryLine historyLineOf(const FakeState &state, const FakeOrderLine &line, const FakeOrder *order)
{
    const FakeShow *show = state.programme.show(line.showId);
    FakeHistoryLine h;
    h.id = line.orderItemId;
    h.orderId = line.orderId;
    h.status = orderStatusOf(state, line);
    h.orderDateTime = line.orderDateTime;
    h.title = show ? show->title : QString();
    h.showDate = show ? show->start : QDateTime();
    h.ticketTypeName = line.ticketTypeName;
    h.count = line.count;
    // The total is computed in 64 bits before formatting: 1250 cents times 3 gives 3750.
    h.totalPrice = amountText(qint64(line.salePriceCents) * line.count);
    h.visitorId = order ? order->visitorId : 0;
    h.showId = line.showId;
    h.accountNameSold = order ? order->accountName : QString();
    return h;
}

void newestFirst(QList<FakeHistoryLine> &lines)
{
    // stable_sort keeps lines with equal orderDateTime in their input order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const FakeHistoryLine &a, const FakeHistoryLine &b) { return a.orderDateTime > b.orderDateTime; });
}

} // namespace

QList<FakeHistoryLine> tillHistoryLines(const FakeState &state)
{
    QList<FakeHistoryLine> lines;
    for (const FakeOrderLine &line : state.programme.orderLines) {
        const FakeOrder *order = state.orders.order(line.orderId);
        // The till's own orders: one that another till's session opened is not among them.
        if (order && order->tillId != 0 && state.session.tillId != 0 && order->tillId != state.session.tillId)
            continue;
        lines.append(historyLineOf(state, line, order));
    }
    newestFirst(lines);
    return lines;
}

// Orders present in the seeded history are not rebuilt from orderLines, so an orderId never
// appears from both sources. The final sort mixes the two sources by date.
QList<FakeHistoryLine> visitorHistoryLines(const FakeState &state, int visitorId)
{
    QList<FakeHistoryLine> lines;
    QSet<int> seeded;
    for (const FakeHistoryLine &line : state.orderHistory) {
        if (line.visitorId == visitorId) {
            lines.append(line);
            seeded.insert(line.orderId);
        }
    }
    for (const FakeOrderLine &line : state.programme.orderLines) {
        const FakeOrder *order = state.orders.order(line.orderId);
        if (order && order->visitorId == visitorId && !seeded.contains(line.orderId))
            lines.append(historyLineOf(state, line, order));
    }
    newestFirst(lines);
    return lines;
}

void registerCollectionResources(FakeServer &server)
{
    const auto get = QStringLiteral("GET");
    using namespace routerules;
    const RouteRules byShow{{integer("showId")}};
    // All routes are GET. byShow requires an integer showId, and the reservation drop also
    // requires the isReservation flag.
    server.route(get, QStringLiteral("GetOrderDetailsForShow"), memberOnly(server, orderDetailsForShow), byShow);
    server.route(get, QStringLiteral("DeleteAllReservationsOrWaitingListFromShow"),
                 memberOnly(server, dropReservationsOrWaitingList), {{integer("showId"), flag("isReservation")}});
    server.route(get, QStringLiteral("DeleteAllNotTakenCinevilleTicketsFromShow"), memberOnly(server, dropCineville),
                 byShow);
    server.route(get, QStringLiteral("GetEvent"), memberOnly(server, showEvent), byShow);
}
