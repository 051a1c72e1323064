/*
 * Serves a show's capacity scheme and replaces it on request; each scheme row holds a rank, a
 * capacity group, a place count and an internet count. Both routes find the show from the showId
 * header and first give every row without an id a lasting one. SetCapacities checks the whole
 * posted array, then rebuilds the rows. Rows matched by id keep their taken places. The new scheme
 * is assigned only after every row passes; a refusal leaves the capacities unchanged apart from
 * that numbering.
 */
#include "CapacityResources.h"

#include "FakeServer.h"
#include "LoginResources.h"
#include "RequestReading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <optional>

namespace {

FakeShow *requestedShow(FakeState &state, const FakeRequest &request)
{
    const std::optional<int> id = integerHeader(request, QStringLiteral("showId"));
    return id ? state.programme.show(*id) : nullptr;
}

// Scheme rows seeded without an id get one that stays theirs.
void numberRows(FakeShow &show)
{
    // New ids count up from the larger of show id times 100 and the highest existing id. For show
    // 7 with rows 0, 705 and 0, the zero rows become 706 and 707. A second run changes nothing.
    int next = show.id * 100;
    for (const FakeCapacity &c : std::as_const(show.capacities))
        next = qMax(next, c.id);
    for (FakeCapacity &c : show.capacities) {
        if (c.id == 0)
            c.id = ++next;
    }
}

FakeResponse getCapacities(FakeState &state, const FakeRequest &request)
{
    FakeShow *show = requestedShow(state, request);
    if (!show)
        return refused(QStringLiteral("De voorstelling is niet gevonden."));
    // Numbering first gives every row an id the till can send back, which SetCapacities matches to
    // keep that row's taken places.
    numberRows(*show);
    QJsonArray rows;
    for (const FakeCapacity &c : std::as_const(show->capacities))
        rows.append(QJsonObject{{"capacityGroupId", c.capacityGroupId},
                                {"rankId", c.rankId},
                                {"count", c.capacity},
                                {"countInternet", c.countInternet},
                                {"id", c.id}});
    return FakeResponse::envelope(Notification::Information, {}, {{"capacities", rows}});
}

// The name of a capacity group as any show of the programme calls it.
QString groupName(const FakeState &state, int groupId)
{
    // The first non-empty name for the group in any show wins. A group that has no name anywhere
    // becomes "Groep" followed by its id.
    for (const FakeShow &show : state.programme.shows)
        for (const FakeCapacity &c : show.capacities)
            if (c.capacityGroupId == groupId && !c.capacityGroupName.isEmpty())
                return c.capacityGroupName;
    return QStringLiteral("Groep %1").arg(groupId);
}

struct SchemeRow
{
    int id = 0;
    int rankId = 0;
    int capacityGroupId = 0;
    int count = 0;
    int countInternet = 0;
};

// Each member must be a whole JSON number: the server reads the scheme strictly.
std::optional<int> wholeNumber(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Rejects fractions and magnitudes beyond a billion, so the cast to int cannot overflow: 3.0
    // passes, while 3.5 and 2e9 fail.
    if (number != double(qint64(number)) || number < -1e9 || number > 1e9)
        return std::nullopt;
    return int(number);
}

FakeResponse setCapacities(FakeState &state, const FakeRequest &request)
{
    FakeShow *show = requestedShow(state, request);
    if (!show)
        return refused(QStringLiteral("De voorstelling is niet gevonden."));
    const QJsonDocument document = request.json();
    if (!document.isArray())
        return refused(QStringLiteral("Het capaciteitenschema is onleesbaar."));
    numberRows(*show);

    QList<SchemeRow> rows;
    QSet<QPair<int, int>> combinations;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const std::optional<int> id = wholeNumber(object, "Id");
        const std::optional<int> rankId = wholeNumber(object, "RankId");
        const std::optional<int> groupId = wholeNumber(object, "CapacityGroupId");
        const std::optional<int> count = wholeNumber(object, "Count");
        const std::optional<int> internet = wholeNumber(object, "CountInternet");
        // A value that is no object reads as an empty object, so its members are missing and it is
        // refused either way.
        if (!value.isObject() || !id || !rankId || !groupId || !count || !internet)
            return refused(QStringLiteral("Het capaciteitenschema is onleesbaar."));
        if (!show->rank(*rankId))
            return refused(QStringLiteral("Kies een rang van deze voorstelling."));
        if (*groupId <= 0)
            return refused(QStringLiteral("Kies een capaciteitsgroep."));
        if (*count < 0 || *internet < 0 || *internet > *count)
            return refused(QStringLiteral("Het aantal internetplaatsen ligt tussen 0 en het aantal plaatsen."));
        // A repeated rank and group pair refuses the whole array.
        if (combinations.contains({*rankId, *groupId}))
            return refused(QStringLiteral("Elke combinatie van rang en capaciteitsgroep mag maar één keer voorkomen."));
        combinations.insert({*rankId, *groupId});
        rows.append({*id, *rankId, *groupId, *count, *internet});
    }

    // Places already taken stay taken: a row holding them may shrink to them, not below, and
    // may not go.
    QList<FakeCapacity> scheme;
    int next = show->id * 100;
    for (const FakeCapacity &c : std::as_const(show->capacities))
        next = qMax(next, c.id);
    for (const SchemeRow &row : std::as_const(rows)) {
        FakeCapacity capacity;
        bool known = false;
        // A posted id of 0 never matches. An id not in the show also makes a new row, with a fresh
        // id rather than the posted one.
        for (const FakeCapacity &c : std::as_const(show->capacities)) {
            if (row.id != 0 && c.id == row.id) {
                capacity = c;
                known = true;
            }
        }
        if (!known)
            capacity.id = ++next;
        if (!known || capacity.capacityGroupId != row.capacityGroupId)
            capacity.capacityGroupName = groupName(state, row.capacityGroupId);
        capacity.rankId = row.rankId;
        capacity.capacityGroupId = row.capacityGroupId;
        // A matched row carries over its sold, locked and reserved counts. For example, 5 sold and
        // 2 reserved refuse any count below 7.
        const int taken = capacity.sold + capacity.locked + capacity.reserved;
        if (row.count < taken)
            return refused(QStringLiteral("In %1 zijn al %2 plaatsen bezet.").arg(capacity.capacityGroupName).arg(taken));
        capacity.capacity = row.count;
        capacity.countInternet = row.countInternet;
        scheme.append(capacity);
    }
    // Every old row missing from the new scheme must hold no taken places; otherwise the whole
    // scheme is refused.
    for (const FakeCapacity &c : std::as_const(show->capacities)) {
        bool kept = false;
        for (const FakeCapacity &n : std::as_const(scheme))
            kept = kept || n.id == c.id;
        if (!kept && c.sold + c.locked + c.reserved > 0)
            return refused(QStringLiteral("In %1 zijn al plaatsen bezet; die regel kan niet weg.").arg(c.capacityGroupName));
    }
    show->capacities = scheme;
    return FakeResponse::envelope(Notification::Information);
}

} // namespace

void registerCapacityResources(FakeServer &server)
{
    using namespace routerules;
    // Both routes are for members only. SetCapacities additionally requires a JSON body.
    server.route(QStringLiteral("GET"), QStringLiteral("GetCapacities"), memberOnly(server, getCapacities),
                 {{integer("showId")}});
    server.route(QStringLiteral("POST"), QStringLiteral("SetCapacities"), memberOnly(server, setCapacities),
                 {{integer("showId")}, JsonBody});
}
