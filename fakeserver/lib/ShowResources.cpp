/*
 * Answers the programme's show resources: the show list for a period, a show's status, its ticket
 * types, and the change of an order line's ticket type. The show list is written straight into the
 * answer's bytes with JsonRowWriter, and its date texts are kept per start in a thread-local
 * cache. Status and ticket types are built as QJsonObjects, filtered by the promo characteristics
 * the till sends. updateTicketType checks the request, the line, its order and the new type in
 * turn. It then moves the line's place between capacity counts as placeMoveOf decides, rewrites
 * the line, and answers the order's details.
 */
#include "ShowResources.h"

#include "FakeMoney.h"
#include "FakeServer.h"
#include "JsonRowWriter.h"
#include "LoginResources.h"
#include "OrderResources.h"
#include "RequestReading.h"
#include "ServerDates.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <optional>

namespace {

// "12.50": the till's amounts travel with two decimals and a dot.
std::optional<int> centsHeader(const FakeRequest &request, const QString &name)
{
    // Exactly two decimals after a dot; "12.5", "12" and "1,50" all fail. For example, "-3.05"
    // gives 3 * 100 + 5 = 305, which the sign turns into -305.
    static const QRegularExpression amount(QStringLiteral("^(-?)(\\d+)\\.(\\d\\d)$"));
    const QRegularExpressionMatch match = amount.match(request.header(name));
    if (!match.hasMatch())
        return std::nullopt;
    const int cents = match.captured(2).toInt() * 100 + match.captured(3).toInt();
    return match.captured(1).isEmpty() ? cents : -cents;
}

QJsonObject ticketTypeJson(const FakeTicketType &type, bool withPasId)
{
    QJsonObject json{
        {"Name", type.name},
        {"SalePrice", moneyJson(type.salePriceCents)},
        {"TicketTypeCategoryIds", type.categoryIds},
        {"TicketTypeId", type.id},
        {"RankId", type.rankId},
        {"CapacityGroupId", type.capacityGroupId},
        {"BookingPrice", moneyJson(type.bookingPriceCents)},
        {"Tax", moneyJson(type.taxCents)},
        {"Prio", type.prio},
        {"SortOrder", type.sortOrder},
        {"IntersolveVoucherLeadingDigits", type.intersolveVoucherLeadingDigits},
        {"IntersolveIssuedVoucherId", type.intersolveIssuedVoucherId},
    };
    // PasId goes only into ShowStatus's list; TicketTypes answers without it.
    if (withPasId)
        json.insert("PasId", type.pasId);
    return json;
}

// "ForcedKenmerkIds": the characteristics of the promo codes the till applied, "7,8" (sent
// as plain text, empty without codes). Parts that are no id unlock nothing.
QSet<int> forcedKenmerkIds(const FakeRequest &request)
{
    QSet<int> ids;
    // Empty parts are skipped, and so are parts that are not positive numbers: "7,x,-2, 8" gives
    // {7, 8}.
    const QStringList parts = request.header(QStringLiteral("ForcedKenmerkIds")).split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id > 0)
            ids.insert(id);
    }
    return ids;
}

QJsonArray ticketTypesJson(const FakeShow &show, const QSet<int> &kenmerkIds, bool withPasId)
{
    QJsonArray rows;
    for (const FakeTicketType &type : show.ticketTypes) {
        // Which types are listed is decided by FakeTicketType::isOfferedWith for the given
        // characteristics.
        if (type.isOfferedWith(kenmerkIds))
            rows.append(ticketTypeJson(type, withPasId));
    }
    return rows;
}

QJsonObject showStatusJson(const FakeShow &show, const QSet<int> &kenmerkIds)
{
    QJsonArray ranks;
    for (const FakeRank &rank : show.ranks)
        ranks.append(QJsonObject{{"Id", rank.id}, {"Name", rank.name}, {"SortOrder", rank.sortOrder}});
    QJsonArray sections;
    for (const FakeSection &section : show.sections)
        sections.append(QJsonObject{{"Id", section.id}, {"Name", section.name}, {"SortOrder", section.sortOrder}});
    QJsonArray categories;
    for (const FakeTicketCategory &category : show.ticketCategories)
        categories.append(QJsonObject{{"Id", category.id}, {"Name", category.name}, {"SortOrder", category.sortOrder}});
    QJsonArray capacities;
    for (const FakeCapacity &capacity : show.capacities) {
        // A capacity whose rank is not in the show is written with an empty rank name and a rank
        // sort order of 0.
        const FakeRank *rank = show.rank(capacity.rankId);
        capacities.append(QJsonObject{
            {"capacityGroupId", capacity.capacityGroupId},
            {"rankname", rank ? rank->name : QString()},
            {"rankId", capacity.rankId},
            {"capacityGroupname", capacity.capacityGroupName},
            {"capacity", capacity.capacity},
            {"locked", capacity.locked},
            {"reserved", capacity.reserved},
            {"sold", capacity.sold},
            {"rankSortorder", rank ? rank->sortOrder : 0},
        });
    }
    const QJsonObject scanStatus{{"scanCount", show.scanCount},
                                 {"scanCountForeignTickets", show.scanCountForeignTickets},
                                 {"scanCountPeopleExit", show.scanCountPeopleExit}};
    // The ticket types here carry PasId, unlike the TicketTypes resource.
    return QJsonObject{{"ticketTypes", ticketTypesJson(show, kenmerkIds, true)},
                       {"ranks", ranks},
                       {"sections", sections},
                       {"capacitiesAvailable", capacities},
                       {"ticketCategories", categories},
                       {"scanStatus", scanStatus}};
}

// The dates of a show as "shows" lists them: doors and sale are reckoned from the start in
// real seconds, and each reckoning on a local time asks the C library for the zone. A
// programme of thousands of shows is asked for again and again with the same starts, so the
// texts are kept per start (a real server has them in its database).
struct ShowDateTexts
{
    QString start, doorClosed, doorOpen, startSale;
};

ShowDateTexts reckonedDateTexts(const QDateTime &start)
{
    if (!start.isValid())
        return {};
    // Doors close 15 minutes after the start, open 45 minutes before it, and sale starts 60 days
    // earlier. A start of 20:00 gives 20:15, 19:15, and 20:00 sixty days before. An invalid start
    // gives all four texts empty.
    return {serverDateText(start), serverDateText(start.addSecs(15 * 60)), serverDateText(start.addSecs(-45 * 60)),
            serverDateText(start.addDays(-60))};
}

ShowDateTexts showDateTexts(const QDateTime &start)
{
    // An empty start (the placeholder row) has no wall clock to key on.
    if (!start.isValid() || start.timeSpec() != Qt::LocalTime)
        return reckonedDateTexts(start);
    // Only valid local-time starts reach the cache; starts in UTC or with an offset are reckoned
    // every time.
    struct Kept
    {
        QDateTime start;
        ShowDateTexts texts;
    };
    // Once the cache holds 65536 starts it is emptied whole, not trimmed, which bounds its memory.
    // thread_local gives each thread its own cache, so no lock is taken.
    constexpr qsizetype MaxKept = 65536;
    thread_local QHash<qint64, Kept> kept;
    // The wall clock as key, read without the zone; the kept start must equal this one, which
    // for two local times of the same daylight status compares without the zone too.
    const qint64 key = start.date().toJulianDay() * 86400000LL + start.time().msecsSinceStartOfDay();
    // Two starts with the same wall clock but different instants, such as the hour repeated when
    // the clocks go back, share a key. The equality test makes the second one be reckoned again.
    if (const auto it = kept.constFind(key); it != kept.constEnd() && it->start == start)
        return it->texts;
    if (kept.size() >= MaxKept)
        kept.clear();
    const ShowDateTexts texts = reckonedDateTexts(start);
    // insert replaces an entry under the same key, so the latest start with that wall clock is the
    // one kept.
    kept.insert(key, Kept{start, texts});
    return texts;
}

// A show row, its members in the order the answer lists them (QJsonObject's, by name).
void writeShow(JsonRowWriter &json, const FakeShow &show)
{
    using namespace Qt::StringLiterals;
    // The end time is formatted for every row; only the dates reckoned from the start come from
    // the cache.
    const ShowDateTexts dates = showDateTexts(show.start);
    json.beginObject();
    // Capitals sort before lower case, which is why "capacity", "location" and "scanCount" follow
    // "Title". A new member must go in its sorted place.
    json.member("DateTimeDoorClosed"_L1, dates.doorClosed);
    json.member("DateTimeDoorOpen"_L1, dates.doorOpen);
    json.member("DateTimeEnd"_L1, serverDateText(show.end));
    json.member("DateTimeStart"_L1, dates.start);
    json.member("DateTimeStartSale"_L1, dates.startSale);
    json.member("GenreId"_L1, show.genreId);
    json.member("HasMemoFile"_L1, show.hasMemoFile);
    json.member("Id"_L1, show.id);
    json.member("LengthAfterShow"_L1, show.lengthAfterShow);
    json.member("LengthPause"_L1, show.lengthPause);
    json.member("LengthPreShow"_L1, show.lengthPreShow);
    json.member("LocationId"_L1, show.locationId);
    json.member("Memo"_L1, show.memo);
    json.member("Reserved"_L1, show.totalReserved());
    json.member("RoommapId"_L1, show.roommapId);
    json.member("Sold"_L1, show.totalSold());
    json.member("SubTitle"_L1, show.subTitle);
    json.member("TimeSlotId"_L1, show.timeSlotId);
    json.member("Title"_L1, show.title);
    // "capacity" carries the show's free places, not its total size.
    json.member("capacity"_L1, show.freePlaces());
    json.member("location"_L1, show.location);
    json.member("scanCount"_L1, show.scanCount);
    json.endObject();
}

// A show row takes about this much text.
constexpr qsizetype showRowBytes = 640;

// The shows that start in the period (of the serie, when one is asked); the one row with Id 0
// when none does.
void appendShows(QByteArray &out, const FakeState &state, const QDateTime &from, const QDateTime &to, int serieId)
{
    QList<const FakeShow *> listed;
    for (const FakeShow &show : state.programme.shows) {
        // Both bounds are inclusive, so a show starting exactly at FromDateTime or ToDateTime is
        // listed.
        if (show.start < from || show.start > to)
            continue;
        // A serie id of 0 or below lists every serie.
        if (serieId > 0 && show.serieId != serieId)
            continue;
        listed.append(&show);
    }
    // When nothing matched, a default-constructed show is written as the single row. It is a
    // local, alive until the writer below has finished.
    const FakeShow none;
    if (listed.isEmpty())
        listed.append(&none);
    // Reserves about 640 bytes per row, plus two for the array brackets, so a long programme
    // seldom makes the buffer grow.
    out.reserve(out.size() + showRowBytes * listed.size() + 2);
    JsonRowWriter json(out);
    json.beginArray();
    for (const FakeShow *show : listed)
        writeShow(json, *show);
    json.endArray();
}

FakeResponse shows(const FakeState &state, const FakeRequest &request)
{
    // Both dates are declared raw. parseServerDate drops the trailing "Z" and reads the text as
    // local time.
    const QDateTime from = parseServerDate(request.header(QStringLiteral("FromDateTime")));
    const QDateTime to = parseServerDate(request.header(QStringLiteral("ToDateTime")));
    if (!from.isValid() || !to.isValid())
        return refused(QStringLiteral("De periode van de voorstellingen is ongeldig."));
    // A missing or non-numeric SerieId becomes 0, which lists all series.
    const int serieId = integerHeader(request, QStringLiteral("SerieId")).value_or(0);
    WrittenMember rows;
    rows.name = QStringLiteral("shows");
    // The rows reach the answer through this write callback, not as a QJsonArray built beforehand.
    rows.write = [&](QByteArray &out) { appendShows(out, state, from, to, serieId); };
    return FakeResponse::envelope({}, {rows});
}

const FakeShow *requestedShow(const FakeState &state, const FakeRequest &request)
{
    const std::optional<int> id = integerHeader(request, QStringLiteral("ShowId"));
    // A missing ShowId and an unknown one both give null, and both are answered as not found.
    return id ? state.programme.show(*id) : nullptr;
}

FakeResponse showStatus(const FakeState &state, const FakeRequest &request)
{
    const FakeShow *show = requestedShow(state, request);
    if (!show)
        return refused(QStringLiteral("De voorstelling is niet gevonden."));
    // The status is filtered by the same ForcedKenmerkIds as TicketTypes.
    return FakeResponse::envelope(Notification::Information, {}, showStatusJson(*show, forcedKenmerkIds(request)));
}

FakeResponse ticketTypes(const FakeState &state, const FakeRequest &request)
{
    const FakeShow *show = requestedShow(state, request);
    if (!show)
        return refused(QStringLiteral("De voorstelling is niet gevonden."));
    return FakeResponse::envelope(Notification::Information, {},
                                  {{"ticketTypes", ticketTypesJson(*show, forcedKenmerkIds(request), false)}});
}

// Where a line's place goes when its ticket type changes. A line keeps to the way it was
// sold: one that held a place moves it to the new type's rank and capacity group (or gives it
// back when the new type takes none), a product that becomes a ticket takes one, and a line
// sold without a place (unlimited capacity) stays without.
struct PlaceMove
{
    FakeCapacity *from = nullptr;  // the place the line holds now
    FakeCapacity *to = nullptr;    // the place it holds after the change
    bool takesPlace = false;
};

PlaceMove placeMoveOf(FakeShow &show, const FakeOrderLine &line, const FakeOrderLineState &lineState,
                      const FakeTicketType &type)
{
    // The current place is the capacity of the line's rank and the capacity group of its current
    // type. If that type is no longer in the show, group 0 is used.
    PlaceMove move;
    if (lineState.holdsPlace) {
        const FakeTicketType *current = show.ticketType(line.ticketTypeId);
        move.from = show.capacity(line.rankId, current ? current->capacityGroupId : 0);
    }
    // A type with prio 2, or without a rank, takes no place.
    const bool typeTakesPlaces = type.prio != 2 && type.rankId > 0;
    // A line holding a place takes one again, and so does a product becoming a placed type. A line
    // with unlimited capacity never does. For example, a product line changed to a type with rank
    // 3 and a prio other than 2 takes a place in rank 3.
    move.takesPlace = typeTakesPlaces && !lineState.capacityIsUnlimited && (lineState.holdsPlace || line.isProduct);
    if (move.takesPlace)
        move.to = show.capacity(type.rankId, type.capacityGroupId);
    return move;
}

FakeResponse updateTicketType(FakeState &state, const FakeRequest &request)
{
    const std::optional<int> orderId = integerHeader(request, QStringLiteral("orderId"));
    const std::optional<int> orderItemId = integerHeader(request, QStringLiteral("orderItemId"));
    const std::optional<int> ticketTypeId = integerHeader(request, QStringLiteral("ticketTypeId"));
    const std::optional<int> salePrice = centsHeader(request, QStringLiteral("salePrice"));
    const std::optional<int> bookingPrice = centsHeader(request, QStringLiteral("bookingPrice"));
    const std::optional<int> externalType = integerHeader(request, QStringLiteral("externalType"));
    const QString isTicket = request.header(QStringLiteral("isTicket"));
    // The missing-id check runs before the amount and flag checks, so a request with both problems
    // gets the "onvolledig" refusal.
    if (!orderId || !orderItemId || !ticketTypeId || !externalType)
        return refused(QStringLiteral("De wijziging van de kaartsoort is onvolledig."));
    if (!salePrice || !bookingPrice)
        return refused(QStringLiteral("Het bedrag van de kaartsoort is ongeldig."));
    if (isTicket != QLatin1String("True") && isTicket != QLatin1String("False"))
        return refused(QStringLiteral("Onbekend soort orderregel."));

    FakeOrderLine *line = state.programme.orderLine(*orderId, *orderItemId);
    if (!line)
        return refused(QStringLiteral("De orderregel is niet gevonden."));
    FakeOrderLineState &lineState = fakeorders::lineState(state, line->orderItemId);
    // A line that has been booked back, or that has a negative count, cannot change type.
    if (lineState.bookedBackIn > 0 || line->count < 0)
        return refused(QStringLiteral("Orderregel %1 is teruggeboekt; de kaartsoort kan niet meer worden gewijzigd.")
                           .arg(line->orderItemId));
    const FakeOrder *order = fakeorders::findOrder(state, *orderId);
    if (!order || !fakeorders::isOpen(*order))
        return refused(QStringLiteral("De bestelling %1 is al afgerond; de kaartsoort kan niet meer worden gewijzigd.")
                           .arg(*orderId));
    FakeShow *show = state.programme.show(line->showId);
    const FakeTicketType *type = show ? show->ticketType(*ticketTypeId) : nullptr;
    if (!type)
        return refused(QStringLiteral("Deze kaartsoort hoort niet bij de voorstelling van de orderregel."));

    const PlaceMove move = placeMoveOf(*show, *line, lineState, *type);
    // A type that should take a place but has no capacity for its rank and group is refused before
    // any count changes.
    if (move.takesPlace && !move.to)
        return refused(QStringLiteral("Deze kaartsoort heeft geen plaatsen in de voorstelling."));
    // A free place is needed only when the capacity changes; staying in the same one moves
    // nothing.
    if (move.to && move.to != move.from
        && fakeorders::freePlaces(state, show->id, type->rankId, type->capacityGroupId) < 1)
        return refused(QStringLiteral("Er is geen plaats meer vrij in %1.").arg(move.to->capacityGroupName));

    if (move.to != move.from) {
        if (move.from) {
            // countFor picks the counter for the line's order status; the old count is never taken
            // below 0.
            int &count = move.from->countFor(line->orderStatus);
            count = qMax(0, count - 1);
        }
        if (move.to)
            ++move.to->countFor(line->orderStatus);
    }
    // Set even when the capacity stays the same, so a line whose new type takes no place stops
    // holding one.
    lineState.holdsPlace = move.takesPlace;

    line->ticketTypeId = type->id;
    line->ticketTypeName = type->name;
    // A new type without a rank leaves the line's rank as it was.
    if (type->rankId > 0)
        line->rankId = type->rankId;
    // The prices come from the request, not from the type; only the tax is taken from the type.
    line->salePriceCents = *salePrice;
    line->bookingPriceCents = *bookingPrice;
    line->vatCents = type->taxCents;
    // isTicket was checked above to be "True" or "False"; "False" marks a product.
    line->isProduct = isTicket == QLatin1String("False");
    line->externalType = *externalType;
    // Both external references are overwritten with the request's values on every change.
    line->externalRef1 = request.header(QStringLiteral("externalRef1"));
    line->externalRef2 = request.header(QStringLiteral("externalRef2"));

    return FakeResponse::envelope(Notification::Information, {}, {{"orderDetails", orderDetailsJson(state, *orderId)}});
}

} // namespace

// Writes the same row text as the show list and parses it back, so the object has exactly the
// list's members and values.
QJsonObject showJson(const FakeShow &show)
{
    QByteArray text;
    {
        JsonRowWriter json(text);
        writeShow(json, show);
    }
    return QJsonDocument::fromJson(text).object();
}

void registerShowResources(FakeServer &server)
{
    using namespace routerules;
    const auto get = QStringLiteral("GET");
    server.route(get, QStringLiteral("shows"), memberOnly(server, shows),
                 {{raw(date("FromDateTime")), raw(date("ToDateTime")), integer("SerieId")}});
    // ShowStatus and TicketTypes share one rule set; both handlers read ShowId and
    // ForcedKenmerkIds.
    const RouteRules showStatusRules{{integer("ShowId"), integer("VisitorId"), raw(integerList("ForcedKenmerkIds"))}};
    server.route(get, QStringLiteral("ShowStatus"), memberOnly(server, showStatus), showStatusRules);
    server.route(get, QStringLiteral("TicketTypes"), memberOnly(server, ticketTypes), showStatusRules);
    // The amounts and the flag are declared, so checkRequest refuses malformed values first. The
    // handler still checks them itself and refuses anything that gets through.
    server.route(get, QStringLiteral("OrderItemUpdateTicketType"), memberOnly(server, updateTicketType),
                 {{integer("orderId"), integer("orderItemId"), integer("ticketTypeId"), amount("salePrice"),
                   amount("bookingPrice"), integer("externalType"), text("externalRef1"), text("externalRef2"),
                   flag("isTicket"), raw(integerList("ForcedKenmerkIds"))}});
}
