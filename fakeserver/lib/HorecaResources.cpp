/*
 * Serves the bar side of the fake server from the shared FakeState: the shop's products,
 * categories and discounts, a bill copy as printer text, the table overview and table bookings.
 * registerHorecaResources wraps each handler in memberOnly, so the member-token and session checks
 * run before it. saveBooking is the one writer: it checks the whole booking before it touches
 * state, then creates or changes a check and links it to an order whose horecaTables mirror the
 * check's tables. getHorecaTableTransactions reads that link back through checkIsRunning, which
 * counts a check as live only while its order exists and its booking is not closed.
 */
#include "HorecaResources.h"

#include "FakeMoney.h"
#include "FakeServer.h"
#include "LoginResources.h"
#include "RequestReading.h"
#include "ServerDates.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// Fractions are stored as whole ten-thousandths and sent as a JSON number: 1500 becomes 0.15, and
// 10000 becomes 1.
QJsonValue fractionJson(int tenThousandths)
{
    return QJsonValue(double(tenThousandths) / 10000.0);
}

// One row per category, in the state's list order; the till gets no ordering but the sortOrder
// field.
QJsonArray categoriesJson(const FakeState &state)
{
    QJsonArray rows;
    for (const FakeShopCategory &c : state.horeca.categories)
        rows.append(QJsonObject{{"id", c.id}, {"name", c.name}, {"sortOrder", c.sortOrder}});
    return rows;
}

// Each discount is sent in the shape of a product row, with fixed values for the fields a discount
// does not use: always available, unlimited, no prices or tax, category 0 and prio 5, where
// products get prio 2.
QJsonArray discountsJson(const FakeState &state)
{
    QJsonArray rows;
    for (const FakeShopDiscount &d : state.horeca.discounts) {
        rows.append(QJsonObject{{"available", true},
                                {"barcode", QString()},
                                {"bookingPrice", 0},
                                {"capacity", 0},
                                {"capacityIsUnlimited", true},
                                {"categoryId", 0},
                                {"discountIsOnTransaction", d.isOnTransaction},
                                {"discountPercentage", fractionJson(d.fractionTenThousandths)},
                                {"name", d.name},
                                {"prio", 5},
                                {"salePrice", 0},
                                {"sortOrder", d.sortOrder},
                                {"tax", 0},
                                {"ticketTypeId", d.ticketTypeId}});
    }
    return rows;
}

// Linear search by id; an unknown id, 0 included, gives an empty name rather than a refusal.
QString categoryName(const FakeState &state, int categoryId)
{
    for (const FakeShopCategory &c : state.horeca.categories) {
        if (c.id == categoryId)
            return c.name;
    }
    return QString();
}

// Dutch number text with two decimals and a decimal comma: 1250 cents gives "12,50".
QString euroText(qint64 cents)
{
    return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(double(cents) / 100.0, 'f', 2);
}

// ------------------------------------------------------------------------------ resources

FakeResponse getShopProducts(FakeState &state, const FakeRequest &)
{
    // Products, categories and discounts go out in one answer; the products carry their current
    // stock.
    return FakeResponse::envelope(Notification::Information, {},
                                  {{"shopCategories", categoriesJson(state)},
                                   {"shopDiscounts", discountsJson(state)},
                                   {"shopProduct", shopProductsJson(state)}});
}

// The bill copy of the lines the till names, as the bill printer's text.
FakeResponse getHorecaHardcopy(FakeState &state, const FakeRequest &request)
{
    // The order is named by a header and the lines by the body; both are checked before the order
    // is looked up.
    const std::optional<int> orderId = integerHeader(request, QStringLiteral("orderId"));
    if (!orderId)
        return refused(QStringLiteral("orderId is geen getal."));
    const QJsonDocument body = request.json();
    if (!body.isArray())
        return refused(QStringLiteral("De orderregels ontbreken of zijn geen JSON-lijst."));
    if (!fakeorders::findOrder(state, *orderId))
        return refused(QStringLiteral("De bestelling %1 is niet gevonden.").arg(*orderId));
    // Entries that are not objects or have no orderItemId count as id 0. The set drops duplicates,
    // so a line is printed once however often it is named.
    QSet<int> wanted;
    for (const QJsonValue &line : body.array())
        wanted.insert(line.toObject().value("orderItemId").toInt());

    QString text;
    qint64 total = 0;
    // Lines come in the order linesOf gives, not the body's order. Each shows its unit price while
    // the total multiplies by count: count 2 at 350 cents prints "2x <name>  3,50" and adds 700.
    for (const FakeOrderLine *line : fakeorders::linesOf(state, *orderId)) {
        if (!wanted.contains(line->orderItemId))
            continue;
        text += QStringLiteral("%1x %2  %3\n").arg(line->count).arg(line->ticketTypeName, euroText(line->salePriceCents));
        total += qint64(line->salePriceCents) * line->count;
    }
    // When no named line belongs to the order, ClientPrintLine is empty, with no header and no
    // total.
    if (!text.isEmpty()) {
        text = QStringLiteral("KOPIE BON\nBestelling %1\n").arg(*orderId) + text
               + QStringLiteral("Totaal  %1\n").arg(euroText(total));
    }
    return FakeResponse::envelope(Notification::Information, {}, {{"ClientPrintLine", text}});
}

// The pointer points into state.horeca.tables and stays usable only while that list is not
// changed; null for an unknown id.
const FakeHorecaTableDef *tableDef(const FakeState &state, int tableId)
{
    for (const FakeHorecaTableDef &t : state.horeca.tables) {
        if (t.id == tableId)
            return &t;
    }
    return nullptr;
}

// Sums count times unit price over the order's lines in qint64, so the sum does not overflow int.
qint64 orderTotalCents(FakeState &state, int orderId)
{
    qint64 total = 0;
    for (const FakeOrderLine *line : fakeorders::linesOf(state, orderId))
        total += qint64(line->salePriceCents) * line->count;
    return total;
}

// A check runs while its order stands and its table booking was not closed (after a commit
// or before a reservation's book-back the till releases the tables).
bool checkIsRunning(const FakeState &state, const FakeHorecaCheck &check)
{
    const FakeOrder *order = state.orders.order(check.orderId);
    return order && !order->horecaBookingClosed;
}

// The user the till sends in "AccountId" (set at the user's login).
QString accountNameOf(const FakeState &state, const FakeRequest &request)
{
    bool ok = false;
    // A header that is not a number leaves ok false, so no user matches and the name is empty;
    // otherwise the first user with that id wins.
    const int accountId = request.header(QStringLiteral("AccountId")).trimmed().toInt(&ok);
    for (const FakeUser &user : state.users) {
        if (ok && user.id == accountId)
            return user.fullName;
    }
    return QString();
}

// One row per table and running check; a free table has one row with check id 0.
FakeResponse getHorecaTableTransactions(FakeState &state, const FakeRequest &request)
{
    // Only the exact texts True and False pass; another case or any other value is refused here.
    const QString include = request.header(QStringLiteral("IncludeTablesAndArea"));
    if (include != QLatin1String("True") && include != QLatin1String("False"))
        return refused(QStringLiteral("IncludeTablesAndArea moet True of False zijn."));
    QJsonArray rows;
    QHash<int, QSet<int>> tablesInUseByArea;
    // Tables are walked in state order, and every running check that lists a table adds a row for
    // it, so a table in two checks gives two rows.
    for (const FakeHorecaTableDef &table : state.horeca.tables) {
        QJsonObject base{{"TableId", table.id},       {"TableName", table.name},
                         {"Blocked", table.blocked},  {"HorecaAreaId", table.areaId},
                         {"SeatCountMax", table.seatCountMax}, {"SortOrder", table.sortOrder}};
        // AreaName is left out when no area has the table's areaId.
        for (const FakeHorecaArea &area : state.horeca.areas) {
            if (area.id == table.areaId)
                base.insert("AreaName", area.name);
        }
        bool inUse = false;
        for (const FakeHorecaCheck &check : state.horeca.checks) {
            if (!checkIsRunning(state, check))
                continue;
            for (const FakeHorecaCheck::Table &t : check.tables) {
                if (t.tableId != table.id)
                    continue;
                inUse = true;
                // Each row starts from the table's base fields and adds the check's; TotalAmount
                // is summed again from the order's lines for every row.
                QJsonObject row = base;
                row.insert("SeatCount", t.seatCount);
                row.insert("TransactionId", check.orderId);
                row.insert("Memo", check.memo);
                row.insert("FirstName", check.firstName);
                row.insert("Infix", check.infix);
                row.insert("LastName", check.lastName);
                row.insert("EmailAddress", check.emailAddress);
                row.insert("Organisation", check.organisation);
                row.insert("Id", check.id);
                row.insert("visitorId", check.visitorId);
                row.insert("AccountName", check.accountName);
                row.insert("OrderTimeDateStamp", serverDateText(check.created));
                row.insert("TotalAmount", moneyJson(orderTotalCents(state, check.orderId)));
                rows.append(row);
            }
        }
        // tablesInUseByArea holds each table once however many checks list it, so TablesInUse
        // counts tables, not rows. A free table gets one row with Id, SeatCount and TransactionId
        // all 0.
        if (inUse)
            tablesInUseByArea[table.areaId].insert(table.id);
        else {
            base.insert("Id", 0);
            base.insert("SeatCount", 0);
            base.insert("TransactionId", 0);
            rows.append(base);
        }
    }
    QJsonObject answer{{"horecaTableTransactions", rows}};
    if (include == QLatin1String("True")) {
        QJsonArray areas;
        for (const FakeHorecaArea &area : state.horeca.areas) {
            // TablesTotal counts every table with this area id, blocked ones included.
            int total = 0;
            for (const FakeHorecaTableDef &t : state.horeca.tables)
                total += t.areaId == area.id ? 1 : 0;
            areas.append(QJsonObject{{"Id", area.id},
                                     {"Name", area.name},
                                     {"SortOrder", area.sortOrder},
                                     {"TablesInUse", int(tablesInUseByArea.value(area.id).size())},
                                     {"TablesTotal", total}});
        }
        answer.insert("horecaAreas", areas);
    }
    return FakeResponse::envelope(Notification::Information, {}, answer);
}

FakeResponse saveHorecaTable(FakeState &state, const FakeRequest &request)
{
    const QJsonDocument body = request.json();
    if (!body.isObject())
        return refused(QStringLiteral("De tafelgegevens ontbreken of zijn geen JSON-object."));
    int orderId = 0;
    // The booking is made in the name of the user the AccountId header gives; an unknown one
    // leaves the account name empty.
    const QString refusal = fakehoreca::saveBooking(state, body.object(), accountNameOf(state, request), &orderId);
    if (!refusal.isEmpty())
        return refused(refusal);
    int visitorId = 0;
    // Reads the visitorId back from the check now tied to the order, and std::as_const keeps the
    // loop from detaching the list. If several checks share the order, the last one's visitorId is
    // sent.
    for (const FakeHorecaCheck &c : std::as_const(state.horeca.checks)) {
        if (c.orderId == orderId)
            visitorId = c.visitorId;
    }
    return FakeResponse::envelope(Notification::Information, {}, {{"orderId", orderId}, {"visitorId", visitorId}});
}

} // namespace

QJsonArray shopProductsJson(FakeState &state)
{
    QJsonArray rows;
    for (const FakeShopProduct &p : state.horeca.products) {
        // An unlimited product reports capacity 0 and is always available; a limited one reports
        // what shopStockLeft gives and is available only while that is above 0.
        const int left = p.capacityIsUnlimited ? 0 : fakeorders::shopStockLeft(state, p.ticketTypeId);
        rows.append(QJsonObject{{"available", p.capacityIsUnlimited || left > 0},
                                {"barcode", p.barcode},
                                {"bookingPrice", moneyJson(p.bookingPriceCents)},
                                {"capacity", left},
                                {"capacityGroupId", 0},
                                {"capacityIsUnlimited", p.capacityIsUnlimited},
                                {"categoryId", p.categoryId},
                                {"discountIsOnTransaction", false},
                                {"discountPercentage", 0},
                                {"inProductShopOnly", false},
                                {"name", p.name},
                                {"prio", 2},
                                {"productColumn", p.productColumn},
                                {"productRow", p.productRow},
                                {"rankId", 0},
                                {"salePrice", moneyJson(p.salePriceCents)},
                                {"sortOrder", p.sortOrder},
                                {"tax", p.taxCents},
                                {"ticketTypeId", p.ticketTypeId},
                                {"categoryName", categoryName(state, p.categoryId)},
                                {"variablePriceAsBookPrice", p.variablePriceAsBookPrice},
                                {"horecaRetailViewType", p.viewType}});
    }
    return rows;
}

namespace fakehoreca {

// Books tables for a group of guests: a new check (Id 0) or a change of a running one. A check
// without an order gets a new open order, so the guests' bill can run on it.
QString saveBooking(FakeState &state, const QJsonObject &o, const QString &accountName, int *orderIdOut)
{
    // Id and TransactionId must be JSON numbers, not text. Every check up to the creation of the
    // check returns before state is touched, so a refusal changes nothing.
    const QJsonValue tableIds = o.value("TableIds");
    if (!tableIds.isArray() || !o.value("Id").isDouble() || !o.value("TransactionId").isDouble())
        return QStringLiteral("De tafelgegevens zijn onvolledig.");

    QList<FakeHorecaCheck::Table> tables;
    QSet<int> seen;
    // Each listed table must exist, be unblocked, get from 0 to its seatCountMax seats and appear
    // only once: with seatCountMax 4, a SeatCount of 5 is refused. A missing TableId reads as 0
    // and is refused as an unknown table unless a table has id 0.
    for (const QJsonValue &value : tableIds.toArray()) {
        const QJsonObject t = value.toObject();
        const FakeHorecaTableDef *def = tableDef(state, t.value("TableId").toInt());
        if (!def)
            return QStringLiteral("Tafel %1 bestaat niet.").arg(t.value("TableId").toInt());
        if (def->blocked)
            return QStringLiteral("%1 is geblokkeerd.").arg(def->name);
        const int seats = t.value("SeatCount").toInt();
        if (seats < 0 || seats > def->seatCountMax)
            return QStringLiteral("%1 heeft %2 plaatsen.").arg(def->name).arg(def->seatCountMax);
        if (seen.contains(def->id))
            return QStringLiteral("%1 staat twee keer in de boeking.").arg(def->name);
        seen.insert(def->id);
        tables.append({def->id, seats});
    }
    if (tables.isEmpty())
        return QStringLiteral("Kies minstens één tafel.");

    // An Id above 0 changes an existing check, which must still be running; an Id of 0 or below
    // makes a new one.
    const int checkId = o.value("Id").toInt();
    const int transactionId = o.value("TransactionId").toInt();
    FakeHorecaCheck *check = nullptr;
    if (checkId > 0) {
        for (FakeHorecaCheck &c : state.horeca.checks) {
            if (c.id == checkId && checkIsRunning(state, c))
                check = &c;
        }
        if (!check)
            return QStringLiteral("Rekening %1 is niet gevonden.").arg(checkId);
        // A change names the order of its own check; another order's check is not its to change.
        if (transactionId != check->orderId)
            return QStringLiteral("Rekening %1 hoort bij een andere bestelling.").arg(checkId);
    }
    // A TransactionId above 0 must name an existing order that is not finished (status 0). So a
    // new check can also join an existing open order; with 0 or below, a new order is made further
    // down.
    FakeOrder *order = transactionId > 0 ? fakeorders::findOrder(state, transactionId) : nullptr;
    if (transactionId > 0 && !order)
        return QStringLiteral("De bestelling %1 is niet gevonden.").arg(transactionId);
    if (order && order->status == 0)
        return QStringLiteral("De bestelling %1 is al afgerond.").arg(transactionId);

    // Check ids come from a counter in state, so an id is not handed out twice even after its
    // check stops running. The pointer is taken from the list's last element after the append.
    if (!check) {
        FakeHorecaCheck fresh;
        fresh.id = ++state.horeca.lastCheckId;
        fresh.created = QDateTime::currentDateTime();
        fresh.accountName = accountName;
        state.horeca.checks.append(fresh);
        check = &state.horeca.checks.last();
    }
    // Every field below is overwritten, so a change must send all of them again: an absent
    // VisitorId or Memo becomes 0 or empty.
    check->tables = tables;
    check->seatCount = o.value("SeatCount").toInt();
    check->visitorId = o.value("VisitorId").toInt();
    check->memo = o.value("Memo").toString();
    check->firstName = o.value("FirstName").toString();
    check->infix = o.value("Infix").toString();
    check->lastName = o.value("LastName").toString();
    check->organisation = o.value("Organisation").toString();

    // The new order has no lines and belongs to the till of the current session.
    if (!order) {
        FakeOrder fresh;
        fresh.id = fakeorders::allocateOrderId(state);
        fresh.created = QDateTime::currentDateTime();
        fresh.visitorId = check->visitorId;
        fresh.accountName = accountName;
        fresh.tillId = state.session.tillId;
        // A booking without lines is a reservation of the tables (its book-back gives them up).
        fresh.status = 2;
        state.orders.orders.append(fresh);
        order = &state.orders.orders.last();
    }
    // Linking reopens the booking and rebuilds the order's table list from the check, so the
    // order's tables match the check's latest booking. tableDef cannot give null here because
    // every id was checked above.
    check->orderId = order->id;
    order->horecaBookingClosed = false;
    order->horecaTables.clear();
    for (const FakeHorecaCheck::Table &t : check->tables) {
        const FakeHorecaTableDef *def = tableDef(state, t.tableId);
        order->horecaTables.append({def->id, def->name, t.seatCount, def->sortOrder});
    }
    *orderIdOut = order->id;
    return QString();
}

} // namespace fakehoreca

void registerHorecaResources(FakeServer &server)
{
    using namespace routerules;
    // memberOnly runs the member-token and session checks before each handler.
    server.route(QStringLiteral("GET"), QStringLiteral("GetShopProducts"), memberOnly(server, getShopProducts));
    // A GET with a JSON body: the bill's lines travel in it.
    server.route(QStringLiteral("GET"), QStringLiteral("GetHorecaHardcopy"), memberOnly(server, getHorecaHardcopy),
                 {{integer("orderId")}, JsonBody});
    // The route names IncludeTablesAndArea as a flag, and the handler still refuses any value
    // other than True or False.
    server.route(QStringLiteral("GET"), QStringLiteral("GetHorecaTableTransactions"),
                 memberOnly(server, getHorecaTableTransactions), {{flag("IncludeTablesAndArea")}});
    server.route(QStringLiteral("POST"), QStringLiteral("SaveHorecaTable"), memberOnly(server, saveHorecaTable),
                 {{}, JsonBody});
}
