/*
 * Answers three member routes against the shared FakeState: a text search over order lines and
 * visitors, the save of a pass, and a pass's PDF. The search matches an order line by its order
 * number, by the order's visitor name or by the linked visitor's fields, so visitorMatches serves
 * both result lists. The save and the PDF both find a pass by its id alone through findPass, which
 * walks every visitor's passes. registerVisitorSearchResources binds the three handlers to their
 * routes, together with the header and body rules given to the router.
 */
#include "VisitorSearchResources.h"

#include "CollectionResources.h"
#include "FakePdf.h"
#include "FakeServer.h"
#include "LoginResources.h"
#include "RequestReading.h"
#include "ServerDates.h"
#include "VisitorResources.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <optional>

namespace {

bool contains(const QString &haystack, const QString &needle)
{
    // An empty field never counts as a match. Otherwise this is a case-insensitive substring test,
    // so "jans" finds "Jansen".
    return !haystack.isEmpty() && haystack.contains(needle, Qt::CaseInsensitive);
}

bool visitorMatches(const FakeVisitor &v, const QString &text)
{
    const QString fullName = QStringList{v.firstname, v.infix, v.lastname}.join(QLatin1Char(' '));
    // The id is compared as text as well, so searching "12" also finds visitors 112 and 120.
    for (const QString &field : {fullName, v.lastname, v.email, v.organisation, v.zipcode, v.city, v.phonenumber1,
                                 v.phoneMobile, QString::number(v.id)}) {
        if (contains(field, text))
            return true;
    }
    return false;
}

bool lineMatches(const FakeState &state, const FakeOrderLine &line, const QString &text)
{
    // The order number must match the whole text: "12" finds order 12 this way but not order 112,
    // which can still match through its names below.
    if (QString::number(line.orderId) == text)
        return true;
    const FakeOrder *order = state.orders.order(line.orderId);
    // A line whose order is unknown has no visitor, so it can match only by its order number.
    const FakeVisitor *visitor = order ? findVisitor(state, order->visitorId) : nullptr;
    if (order && contains(order->visitorName, text))
        return true;
    return visitor && visitorMatches(*visitor, text);
}

// Tickets and products of finished orders that are still to be collected, and the visitors,
// that match the text; "getonlyActualData" True keeps the shows of today and later.
FakeResponse visitorsAndOpenOrders(const FakeState &state, const FakeRequest &request)
{
    const QString text = request.header(QStringLiteral("searchstring")).trimmed();
    // Only the exact text "True" (after trimming) turns the filter on; "true" or "1" leave it off.
    const bool onlyActual = request.header(QStringLiteral("getonlyActualData")).trimmed() == QStringLiteral("True");
    // Local midnight at the start of today: a show at 09:00 today passes the filter, and a show
    // yesterday evening is skipped.
    const QDateTime startOfToday(QDate::currentDate(), QTime(0, 0));
    QJsonArray orders;
    QJsonArray visitors;
    // An empty or all-blank search text finds nothing, so both lists hold only the empty rows
    // added below.
    if (!text.isEmpty()) {
        for (const FakeOrderLine &line : state.programme.orderLines) {
            // Lines not listed for collection are skipped, and so are lines whose ticket is
            // already taken.
            if (!collectionLineIsListed(state, line) || state.orders.lineStates.value(line.orderItemId).ticketTaken)
                continue;
            const FakeShow *show = state.programme.show(line.showId);
            // A line whose show is unknown is kept even when the filter is on.
            if (onlyActual && show && show->start < startOfToday)
                continue;
            if (lineMatches(state, line, text))
                orders.append(collectionDetailRow(state, line));
        }
        for (const FakeVisitor &visitor : state.visitors) {
            if (visitorMatches(visitor, text))
                visitors.append(visitorJson(visitor));
        }
    }
    // Nothing found: the server answers one empty row in each list.
    if (orders.isEmpty())
        orders.append(QJsonObject{{"OrderId", 0}});
    if (visitors.isEmpty())
        visitors.append(QJsonObject{{"id", 0}});
    return FakeResponse::envelope(Notification::Information, {}, {{"openOrders", orders}, {"visitors", visitors}});
}

FakeVisitorPass *findPass(FakeState &state, int passId)
{
    // Returns the first pass with this id across all visitors. The pointer leads into the state
    // itself, so writes through it change the stored pass.
    for (FakeVisitor &visitor : state.visitors) {
        for (FakeVisitorPass &pass : visitor.passes) {
            if (pass.id == passId)
                return &pass;
        }
    }
    return nullptr;
}

FakeResponse updatePass(FakeState &state, const FakeRequest &request)
{
    const QJsonObject body = request.jsonObject();
    // The body must have exactly these seven keys. One extra or missing key refuses the save
    // before any field is changed.
    static const QStringList members = {"Id", "Barcode", "PasStatus", "NoExpirationDate", "Notes", "ValidFrom", "ValidTo"};
    if (body.keys().size() != members.size() || !std::all_of(members.begin(), members.end(), [&](const QString &m) {
            return body.contains(m);
        }))
        return refused(QStringLiteral("Ongeldige pasgegevens."));
    // A missing or non-numeric Id reads as 0, so it is found only if some pass has id 0.
    FakeVisitorPass *pass = findPass(state, body.value("Id").toInt());
    if (!pass)
        return refused(QStringLiteral("De pas is niet gevonden."));
    const QString barcode = body.value("Barcode").toString().trimmed();
    // This check comes before any write, so a refused save leaves the pass as it was.
    if (barcode.isEmpty())
        return refused(QStringLiteral("Een pas heeft een barcode nodig."));
    // From here on every field is overwritten; status and dates are taken as given, without
    // further checks.
    pass->barcode = barcode;
    pass->pasStatus = body.value("PasStatus").toInt();
    pass->noExpirationDate = body.value("NoExpirationDate").toBool();
    pass->notes = body.value("Notes").toString();
    pass->validFrom = parseServerDate(body.value("ValidFrom").toString());
    pass->validTo = parseServerDate(body.value("ValidTo").toString());
    return FakeResponse::envelope(Notification::Information);
}

FakeResponse passTemplate(FakeState &state, const FakeRequest &request)
{
    const std::optional<int> passId = integerHeader(request, QStringLiteral("passId"));
    const std::optional<int> number = integerHeader(request, QStringLiteral("passTemplate"));
    // Without a pass id, or with one that no pass has, the answer is 404 before the template
    // number is looked at.
    const FakeVisitorPass *pass = passId ? findPass(state, *passId) : nullptr;
    if (!pass)
        return FakeResponse::envelope(Notification::Error, QStringLiteral("De pas is niet gevonden."), {}, 404);
    // Index 0 is empty so that template numbers 1 to 3 index the list directly: 2 gives
    // "Tijdelijke pas".
    static const QStringList titles = {QString(), QStringLiteral("Pas"), QStringLiteral("Tijdelijke pas"),
                                       QStringLiteral("Machtigingsformulier")};
    if (!number || *number < 1 || *number > 3)
        return FakeResponse::envelope(Notification::Error, QStringLiteral("Onbekend sjabloon."), {}, 400);
    // For template 2 the title reads "Tijdelijke pas - " followed by the pass title, with the
    // barcode and pass number as its two lines.
    const QByteArray pdf = fakePdfDocument(titles.at(*number) + QStringLiteral(" - ") + pass->title,
                                           {QStringLiteral("Barcode: ") + pass->barcode,
                                            QStringLiteral("Pasnummer: %1").arg(pass->id)});
    return FakeResponse::raw(pdf, "application/pdf");
}

} // namespace

void registerVisitorSearchResources(FakeServer &server)
{
    using namespace routerules;
    server.route(QStringLiteral("GET"), QStringLiteral("GetVisitorsAndOpenOrders"),
                 memberOnly(server, visitorsAndOpenOrders), {{text("searchstring"), flag("getonlyActualData")}});
    server.route(QStringLiteral("POST"), QStringLiteral("UpdatePass"), memberOnly(server, updatePass),
                 {{}, JsonBody});
    server.route(QStringLiteral("GET"), QStringLiteral("GetPassTemplate"), memberOnly(server, passTemplate),
                 {{integer("passId"), integer("passTemplate")}});
}
