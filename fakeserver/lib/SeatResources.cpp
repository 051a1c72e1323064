/*
 * Answers the room map's seat resources from the fake state. Each handler reads its required
 * integer headers through integers, in the order it names them. It then passes the seat change to
 * a fakeseats function, whose non-empty text becomes a refused answer. On success it answers the
 * seats, plus the order's details when the order id is positive, inside the server's envelope.
 * registerSeatResources puts each handler behind memberOnly and declares the headers that
 * checkRequest enforces before the handler runs.
 */
#include "SeatResources.h"

#include "FakeServer.h"
#include "FakeState.h"
#include "LoginResources.h"
#include "OrderResources.h"
#include "RequestReading.h"
#include "ServerDates.h"

#include <QJsonObject>

namespace {

// Trims each part and drops blank ones, so "12, ,13," gives "12" and "13" and an empty header
// gives no ids; the parts are not checked to be numbers here.
QStringList idsOf(const QString &csv)
{
    QStringList ids;
    for (const QString &part : csv.split(u',')) {
        if (!part.trimmed().isEmpty())
            ids.append(part.trimmed());
    }
    return ids;
}

// Headers the resources cannot do without; the first one missing or not a number refuses.
std::optional<QList<int>> integers(const FakeRequest &request, const QStringList &names, QString *refusal)
{
    // Values come back in the order of names, so callers pick them by position: at(0) is the first
    // name given.
    QList<int> values;
    for (const QString &name : names) {
        const std::optional<int> value = integerHeader(request, name);
        if (!value) {
            *refusal = QStringLiteral("De parameter %1 ontbreekt of is geen getal.").arg(name);
            // Stops at the first missing or non-numeric header, so the refusal names only that
            // one.
            return std::nullopt;
        }
        values.append(*value);
    }
    return values;
}

FakeResponse seatsAnswer(FakeState &state, int showId, int rankId, int orderId)
{
    // The seats are always read with -1 where getSeats passes its sectionId.
    QJsonObject data{{"seats", seatsJson(fakeseats::seatsNow(state, showId, rankId, -1))}};
    // Only a positive order id adds "orderDetails"; unreserve and the lock handlers pass the
    // request's orderId here.
    if (orderId > 0)
        data.insert(QStringLiteral("orderDetails"), orderDetailsJson(state, orderId));
    return FakeResponse::envelope(Notification::Information, {}, data);
}

FakeResponse getSeats(FakeState &state, const FakeRequest &request)
{
    QString refusal;
    // Index 0, 1 and 2 are showId, rankId and sectionId, in that order.
    const auto values = integers(request, {"showId", "rankId", "sectionId"}, &refusal);
    if (!values)
        return refused(refusal);
    return FakeResponse::envelope(Notification::Information, {},
                                  {{"seats", seatsJson(fakeseats::seatsNow(state, values->at(0), values->at(1), values->at(2)))}});
}

FakeResponse lockSeats(FakeState &state, const FakeRequest &request)
{
    QString refusal;
    // Here orderId is index 1 and rankId index 2, so the call to seatsAnswer below swaps them back
    // into (show, rank, order).
    const auto values = integers(request, {"showId", "orderId", "rankId"}, &refusal);
    if (!values)
        return refused(refusal);
    // seatsIdCsv is declared raw, so the comma list arrives as the till wrote it. An empty text
    // from fakeseats::lockSeats means the lock went through.
    refusal = fakeseats::lockSeats(state, values->at(0), values->at(1), idsOf(request.header(QStringLiteral("seatsIdCsv"))));
    if (!refusal.isEmpty())
        return refused(refusal);
    return seatsAnswer(state, values->at(0), values->at(2), values->at(1));
}

FakeResponse unlockSeats(FakeState &state, const FakeRequest &request)
{
    QString refusal;
    const auto values = integers(request, {"showId", "orderId", "rankId"}, &refusal);
    if (!values)
        return refused(refusal);
    // Unlocking passes the rank rather than a list of seat ids.
    refusal = fakeseats::unlockSeats(state, values->at(0), values->at(1), values->at(2));
    if (!refusal.isEmpty())
        return refused(refusal);
    return seatsAnswer(state, values->at(0), values->at(2), values->at(1));
}

FakeResponse unreserve(FakeState &state, const FakeRequest &request)
{
    QString refusal;
    const auto values = integers(request, {"showId", "orderId"}, &refusal);
    if (!values)
        return refused(refusal);
    refusal = fakeseats::unreserve(state, values->at(0), values->at(1));
    if (!refusal.isEmpty())
        return refused(refusal);
    // UnReserve has no rank header, so -1 goes as the rank for the seat list.
    return seatsAnswer(state, values->at(0), -1, values->at(1));
}

FakeResponse blockSeats(FakeState &state, const FakeRequest &request)
{
    QString refusal;
    const auto values = integers(request, {"showId", "rankId", "capacityGroupId"}, &refusal);
    if (!values)
        return refused(refusal);
    // The blocking mode is passed on as plain text. The seats header is a raw comma list, split by
    // idsOf in the same way as seatsIdCsv.
    refusal = fakeseats::blockSeats(state, values->at(0), values->at(1), values->at(2),
                                    request.header(QStringLiteral("seatingblockingMode")),
                                    idsOf(request.header(QStringLiteral("seats"))));
    if (!refusal.isEmpty())
        return refused(refusal);
    // A successful block answers only a message, without the seat list.
    return FakeResponse::envelope(Notification::Information, QStringLiteral("Stoelen aangepast."));
}

} // namespace

QJsonArray seatsJson(const QList<FakeSeat> &seats)
{
    QJsonArray rows;
    // An empty list gives the single {"Id": 0} row, not an empty array.
    if (seats.isEmpty()) {
        rows.append(QJsonObject{{"Id", 0}});
        return rows;
    }
    for (const FakeSeat &seat : seats) {
        // dateTimeLocked is empty text for a seat with an invalid lock time, and otherwise the
        // server's "Z" date text.
        rows.append(QJsonObject{
            {"row", seat.row},
            {"column", seat.column},
            {"seatLabel", seat.seatLabel},
            {"rowLabel", seat.rowLabel},
            {"capacityGroupId", seat.capacityGroupId},
            {"orderId", seat.orderId},
            {"rankId", seat.rankId},
            {"basResult", seat.basResult},
            {"tilloraName", seat.tilloraName},
            {"dateTimeLocked", seat.dateTimeLocked.isValid() ? serverDateText(seat.dateTimeLocked) : QString()},
            {"Status", seat.status},
            {"organisation", seat.organisation},
            {"lastName", seat.lastName},
            {"sectionName", seat.sectionName},
            {"accountName", seat.accountName},
            {"paymentIds", seat.paymentIds},
            {"Id", seat.id},
        });
    }
    return rows;
}

void registerSeatResources(FakeServer &server)
{
    using namespace routerules;
    const auto get = QStringLiteral("GET");
    // Each route lists every header its request carries. checkRequest has refused a missing or
    // misshapen header before the handler's own integers check runs.
    server.route(get, QStringLiteral("GetSeats"), memberOnly(server, getSeats),
                 {{integer("showId"), integer("rankId"), integer("sectionId")}});
    server.route(get, QStringLiteral("LockSeats"), memberOnly(server, lockSeats),
                 {{integer("showId"), integer("orderId"), integer("rankId"), raw(integerList("seatsIdCsv"))}});
    server.route(get, QStringLiteral("UnlockSeats"), memberOnly(server, unlockSeats),
                 {{integer("showId"), integer("orderId"), integer("rankId")}});
    server.route(get, QStringLiteral("UnReserve"), memberOnly(server, unreserve), {{integer("showId"), integer("orderId")}});
    server.route(get, QStringLiteral("BlockadeSeatmapSeats"), memberOnly(server, blockSeats),
                 {{integer("showId"), integer("rankId"), integer("capacityGroupId"), text("seatingblockingMode"),
                   raw(integerList("seats"))}});
}
