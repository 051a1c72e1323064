/*
 * Checks that the fake ticketing server holds requests to the rules each route declares and to the
 * session made by a user login, and that its order answers match what the till reads. The route
 * checks walk server.routes(), build with fullCall one request per route that carries every
 * declared header with an accepted value, and then send copies of it in which a single header is
 * left out or percent-encoded. The other tests drive the fixture's ask, send, sell and commit
 * against the server. They then compare the answers with the fake's own state as read through
 * server.state(), show() and stalls().
 */
#include "DemoVenueClient.h"

#include "DemoProgramme.h"
#include "DemoResources.h"
#include "FakeMoney.h"
#include "ServerDates.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

using namespace DemoIds;

// Payment type ids passed to payment(). Committing with ReservationPayment gives TransactieStatus
// 2 and a ReservationId equal to the order id. Committing with Cash gives status 0 and
// ReservationId 0, as the commit tests below expect.
constexpr int Cash = 1;
constexpr int ReservationPayment = 7;

// A value of the declared kind that the route's check accepts, as the till would send it.
QByteArray sampleOf(const HeaderRule &rule)
{
    // The value depends only on the declared kind. A raw Text header travels as it is, so its
    // sample is "A B" with a literal space. Every other Text header travels percent-encoded, so
    // its sample is "A%20B". JsonArray is an empty array already percent-encoded, and Date is the
    // current time in the server's date format.
    switch (rule.value) {
    // The space matters for the raw case: encoding "A B" changes it, so the raw-header check
    // further down has an encoded variant to send.
    case HeaderValue::Text: return rule.raw ? "A B" : "A%20B";
    case HeaderValue::Integer: return "1";
    case HeaderValue::IntegerOrEmpty: return "1";
    case HeaderValue::IntegerList: return "1,2";
    case HeaderValue::Amount: return "1.50";
    case HeaderValue::Flag: return "True";
    case HeaderValue::Date: return serverDateText(QDateTime::currentDateTime()).toUtf8();
    case HeaderValue::JsonArray: return "%5B%5D";
    }
    // Reached only for a value outside the enumerators; it gives an empty header value.
    return {};
}

// Separates refusals by the header or body-type checks (400 starting "De header", 415 starting "De
// inhoud") from every other answer. A request can therefore fail for other reasons, such as an
// unknown order id or a path placeholder left unfilled, and still count as passing the rule
// checks.
bool refusedByRules(const HttpAnswer &answer)
{
    const QString message = messageOf(answer);
    return (answer.status == 400 && message.startsWith(QStringLiteral("De header")))
        || (answer.status == 415 && message.startsWith(QStringLiteral("De inhoud")));
}

class FakeStrictness : public DemoVenueClient
{
protected:
    // A request that holds every header the route declares, each with a value it accepts.
    TlsTestClient::Call fullCall(const RouteTable::Declared &route) const
    {
        // The fields are the route's method, its path pattern as declared, the headers withToken
        // gives for an empty list, and an empty body. Placeholders such as {id} are not filled in.
        TlsTestClient::Call call{route.method.toUtf8(), route.pathPattern, withToken({}), {}};
        for (const HeaderRule &rule : route.rules.headers)
            call.headers.append(HttpHeader(rule.name.toUtf8(), sampleOf(rule)));
        // A body is added only where the route declares a body type. JSON routes get "{}", and any
        // other type gets a form body with an empty encoded payments list.
        if (!route.rules.bodyType.isEmpty()) {
            call.headers.append(HttpHeader("Content-Type", route.rules.bodyType));
            call.body = route.rules.bodyType == "application/json" ? "{}" : "payments=%5B%5D";
        }
        return call;
    }
};

} // namespace

// checkedHeaders must pass 100 so that an empty route table, or rules that lost their headers,
// cannot make the loops pass without checking anything.
TEST_F(FakeStrictness, EveryRouteRefusesEachRequiredHeaderLeftOutAndEachRawHeaderSentEncoded)
{
    const QList<RouteTable::Declared> routes = server.routes();
    int checkedHeaders = 0;
    for (const RouteTable::Declared &route : routes) {
        // A route with no rules has no header to leave out or encode.
        if (route.rules.isEmpty())
            continue;
        SCOPED_TRACE(route.method.toStdString() + " " + route.pathPattern.toStdString());
        const TlsTestClient::Call full = fullCall(route);
        const HttpAnswer whole = send(full);
        // This is the baseline. If the full request were refused, each missing-header answer below
        // would prove nothing about that one header.
        EXPECT_FALSE(refusedByRules(whole)) << whole.body.toStdString();

        for (const HeaderRule &rule : route.rules.headers) {
            SCOPED_TRACE(rule.name.toStdString());
            ++checkedHeaders;
            // Each header is checked on a fresh copy of the accepted request, so exactly one
            // header differs from a request that passed.
            TlsTestClient::Call without = full;
            // Every header of that name is removed, compared byte for byte and so
            // case-sensitively.
            without.headers.removeIf([&](const HttpHeader &h) { return h.first == rule.name.toUtf8(); });
            const HttpAnswer missing = send(without);
            if (rule.required) {
                EXPECT_EQ(missing.status, 400);
                EXPECT_EQ(messageOf(missing), QStringLiteral("De header %1 ontbreekt.").arg(rule.name));
            } else {
                EXPECT_FALSE(refusedByRules(missing));
            }

            // Only raw headers must reach the server unencoded. Encoded headers are decoded, as
            // the test that reads headers back shows.
            if (!rule.raw)
                continue;
            const QByteArray value = sampleOf(rule);
            const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(value));
            // QUrl::toPercentEncoding keeps only letters, digits and "-._~". So "1" and "1.50"
            // come back unchanged and are skipped, while "A B" becomes "A%20B" and "1,2" becomes
            // "1%2C2".
            if (encoded == value)
                continue;  // nothing in it that encoding changes
            TlsTestClient::Call encodedCall = full;
            // The value is replaced in place, so header order and every other header stay as in
            // the accepted request.
            for (HttpHeader &h : encodedCall.headers) {
                if (h.first == rule.name.toUtf8())
                    h.second = encoded;
            }
            const HttpAnswer refused = send(encodedCall);
            EXPECT_EQ(refused.status, 400);
            EXPECT_EQ(messageOf(refused), QStringLiteral("De header %1 hoort niet URL-gecodeerd te zijn.").arg(rule.name));
        }
    }
    EXPECT_GT(checkedHeaders, 100);
}

TEST_F(FakeStrictness, TheHeadersTheTillMustSendAreDeclaredRequired)
{
    const QList<QPair<QString, QStringList>> expected = {
        {"CommitOrder", {"activeShowId", "accountName", "tilloraName", "eTicketCulture", "sourceIPAddress"}},
        {"Loginmember", {"m", "pw", "c", "Lan"}},
        {"LoginAccount", {"pw", "c", "Lan"}},
        {"AddOrderItem", {"SeatsIdCsv", "PromoCodes"}},
        {"ShowStatus", {"VisitorId"}},
        {"RegisterCardVisit", {"cardType", "showId"}},
        {"ValidateGiftCard", {"cardType", "orderId", "refPos", "voucherId"}},
        {"CancelGiftCardPurchase", {"cardType", "orderId"}},
        {"ChargeGiftCard", {"cardType", "cardIdentifier", "orderId", "moneyToCharge"}},
    };
    const QList<RouteTable::Declared> routes = server.routes();
    // The name is copied into its own capture because a C++17 lambda cannot capture a structured
    // binding directly.
    for (const auto &[resource, names] : expected) {
        const auto route = std::find_if(routes.begin(), routes.end(),
                                        [&resource = resource](const RouteTable::Declared &r) { return r.pathPattern == resource; });
        // ASSERT ends the whole test at the first missing route, because the lookup below would
        // dereference end().
        ASSERT_NE(route, routes.end()) << resource.toStdString();
        for (const QString &name : names) {
            const bool required = std::any_of(route->rules.headers.begin(), route->rules.headers.end(),
                                              [&](const HeaderRule &h) { return h.name == name && h.required; });
            EXPECT_TRUE(required) << resource.toStdString() << " " << name.toStdString();
        }
    }
}

// Each case names the header to read back and the value the server should have read. An encoded
// header is percent-decoded, so "50%25%20korting" reads as "50% korting". A lone % that is no
// valid escape is kept. A raw header such as cardIdentifier is never decoded.
TEST_F(FakeStrictness, HeadersAreReadTheWayTheyTravel)
{
    struct Case
    {
        const char *name;
        QByteArray resource;
        QList<HttpHeader> headers;
        QByteArray header;
        QString read;
    };
    const Case cases[] = {
        {"an encoded header decoded", "GetVisitorViaPasscode", {{"pascode", "50%25%20korting"}}, "pascode", "50% korting"},
        {"an encoded header sent with a lone %", "GetVisitorViaPasscode", {{"pascode", "50%"}}, "pascode", "50%"},
        {"a raw header keeps its %", "GetGiftCardInfo",
         {{"cardIdentifier", "AB%Z"}, {"cardType", "InterSolveGiftCard"}, {"paramStrings", ""}}, "cardIdentifier", "AB%Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = ask("GET", QString::fromLatin1(c.resource), c.headers);
        EXPECT_FALSE(refusedByRules(answer)) << answer.body.toStdString();
        // lastRequest() holds the request as the server parsed it, so this compares the header's
        // value after the server's own decoding.
        EXPECT_EQ(server.lastRequest().header(QString::fromLatin1(c.header)), c.read);
    }
}

TEST_F(FakeStrictness, AmountsAreReadOnlyInTheInvariantForm)
{
    const QList<HttpHeader> card = {{"cardType", "0"}, {"cardIdentifier", "X1"}, {"voucherId", ""},
                                    {"refPos", "1"}, {"orderId", "1"}, {"paramStrings", ""}};
    // Each bad amount is sent percent-encoded, so the comma or blank survives transport and
    // reaches the amount check only after decoding. "1,50" fails for its comma, "1.5.0" for its
    // second dot, and "EUR 1.50" for the letters.
    for (const QByteArray &amount : {QByteArray("1,50"), QByteArray("1.5.0"), QByteArray("EUR 1.50")}) {
        SCOPED_TRACE(amount.toStdString());
        QList<HttpHeader> headers = card;
        headers.append(HttpHeader("chargeAmount", QUrl::toPercentEncoding(QString::fromUtf8(amount))));
        const HttpAnswer answer = ask("GET", QStringLiteral("ValidateGiftCard"), headers);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(messageOf(answer), QStringLiteral("De header chargeAmount moet een bedrag met een punt (1.50) zijn."));
    }
    QList<HttpHeader> headers = card;
    headers.append(HttpHeader("chargeAmount", "1.50"));
    // The plain "1.50" has no characters that encoding changes, so it is sent as is.
    EXPECT_FALSE(refusedByRules(ask("GET", QStringLiteral("ValidateGiftCard"), headers)));
}

TEST_F(FakeStrictness, ABodyInAnotherContentTypeIsRefused)
{
    // All of the route's headers named required elsewhere in this file are present, so only the
    // text/plain content type is left to give the 415.
    const HttpAnswer answer = ask("POST", QStringLiteral("AddOrderItem"),
                                  {{"TilloraMode", "VerkopenNormaal"}, {"IsWaitingList", "False"}, {"VisitorId", "0"},
                                   {"SeatsIdCsv", ""}, {"PromoCodes", ""}},
                                  "{}", "text/plain");
    EXPECT_EQ(answer.status, 415);
}

TEST_F(FakeStrictness, AfterAUserLoginRequestsMustNameItsTillAndAccount)
{
    // Before any user login the till still sends its placeholders.
    EXPECT_EQ(ask("GET", QStringLiteral("Package"), {{"TilloraId", "18"}, {"AccountId", "1"}}).status, 200);

    // The till scrambles the password: five fillers at each end, each character XOR-ed with
    // the key.
    QByteArray scrambled = "xxxxx";
    // The key comes from the fake's state, so the scrambled password keeps matching whatever key
    // the server checks against.
    for (const char c : QByteArray("kassa"))
        scrambled += char(c ^ server.state().passwordScrambleKey);
    scrambled += "xxxxx";
    const HttpAnswer login = ask("GET", QStringLiteral("LoginAccount"),
                                 {{"TilloraId", "19"}, {"AccountId", "1"}, {"Username", "kassa"}, {"UserPW", scrambled},
                                  {"m", "DEMO"}, {"pw", "xxxxx"}, {"c", "nl-NL"}, {"Lan", "False"}});
    ASSERT_EQ(login.status, 200) << login.body.toStdString();

    struct Case
    {
        const char *name;
        QByteArray tillId;
        QByteArray accountId;
        int status;
    };
    const Case cases[] = {
        {"the logged-in till and user", "19", "2", 200},
        {"another till", "18", "2", 403},
        {"another user", "19", "1", 403},
        {"no till", "", "2", 403},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<HttpHeader> headers;
        // The "no till" case leaves the header out altogether rather than sending it empty.
        if (!c.tillId.isEmpty())
            headers.append(HttpHeader("TilloraId", c.tillId));
        headers.append(HttpHeader("AccountId", c.accountId));
        EXPECT_EQ(ask("GET", QStringLiteral("Package"), headers).status, c.status);
        // The visitor search and pass routes are under the same rule.
        headers.append(HttpHeader("searchstring", "Jansen"));
        headers.append(HttpHeader("getonlyActualData", "True"));
        EXPECT_EQ(ask("GET", QStringLiteral("GetVisitorsAndOpenOrders"), headers).status, c.status);
    }
}

// A request made in another login's name is refused by every resource of the logged-in
// session, before it reads anything else: the server would count it for the wrong till and user.
TEST_F(FakeStrictness, EveryResourceOfTheSessionRefusesARequestInAnotherLoginsName)
{
    QByteArray scrambled = "xxxxx";
    for (const char c : QByteArray("kassa"))
        scrambled += char(c ^ server.state().passwordScrambleKey);
    scrambled += "xxxxx";
    ASSERT_EQ(ask("GET", QStringLiteral("LoginAccount"),
                  {{"TilloraId", "19"}, {"AccountId", "1"}, {"Username", "kassa"}, {"UserPW", scrambled},
                   {"m", "DEMO"}, {"pw", "xxxxx"}, {"c", "nl-NL"}, {"Lan", "False"}})
                  .status,
              200);

    // Outside the session: the logins themselves and what other services than the ticketing
    // server answer (the barcode service, the cloud terminal, the card pictures, the setup host).
    const QStringList outside = {"Loginmember", "LoginAccount", "members", "ping", "api/barcode/{barcode}",
                                 "sync", "cards/{id}/picture"};
    struct Other
    {
        const char *name;
        QByteArray tillId;
        QByteArray accountId;
        QString message;
    };
    // Each entry differs from the login (till 19, account 2) in exactly one header. The expected
    // message therefore names that header alone.
    const Other others[] = {
        {"the previous user", "19", "3", QStringLiteral("AccountId hoort bij een andere gebruiker dan die van de login.")},
        {"the previous till", "20", "2", QStringLiteral("TilloraId hoort bij een andere kassa dan die van de login.")},
    };
    int checked = 0;
    for (const RouteTable::Declared &route : server.routes()) {
        if (outside.contains(route.pathPattern) || route.pathPattern.startsWith(QLatin1String("setup/")))
            continue;
        SCOPED_TRACE(route.method.toStdString() + " " + route.pathPattern.toStdString());
        ++checked;
        for (const Other &other : others) {
            SCOPED_TRACE(other.name);
            TlsTestClient::Call call = fullCall(route);
            // The other login's headers are appended after everything fullCall put in the request.
            call.headers.append(HttpHeader("TilloraId", other.tillId));
            call.headers.append(HttpHeader("AccountId", other.accountId));
            const HttpAnswer refused = send(call);
            EXPECT_EQ(refused.status, 403) << refused.body.toStdString();
            EXPECT_EQ(messageOf(refused), other.message);
        }
    }
    // More than 60 routes must be checked, so a shrinking route table or an exclusion list grown
    // too wide fails here.
    EXPECT_GT(checked, 60);
}

TEST_F(FakeStrictness, PlacesAreLockedWhileOpenThenSoldOrReserved)
{
    const FakeCapacity before = stalls();
    // Opening the order locks the places but does not count them as sold yet.
    const QJsonObject sold = sell(2, 1);
    ASSERT_FALSE(sold["hasError"].toBool()) << sold["message"].toString().toStdString();
    EXPECT_EQ(stalls().locked, before.locked + 2);
    EXPECT_EQ(stalls().sold, before.sold);
    // The server's price, not the one the till sent.
    EXPECT_EQ(sold["orderDetails"].toArray().first()["SalePrice"].toDouble(),
              show().ticketType(adult())->salePriceCents / 100.0);

    const int orderId = sold["orderDetails"].toArray().first()["OrderId"].toInt();
    // A reservation payment of 0 moves both places from locked to reserved, and sold stays the
    // same.
    const HttpAnswer reserved = commit(orderId, linesOf(sold), {payment(ReservationPayment, 0)});
    const QJsonObject answer = parsed(reserved);
    ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
    EXPECT_EQ(answer["TransactieStatus"].toInt(), 2);
    EXPECT_EQ(answer["ReservationId"].toInt(), orderId);
    EXPECT_EQ(stalls().locked, before.locked);
    EXPECT_EQ(stalls().reserved, before.reserved + 2);
    EXPECT_EQ(stalls().sold, before.sold);
}

TEST_F(FakeStrictness, CommitOrderRefusesWhatTheServerWouldNot)
{
    const QJsonObject sold = sell(1, 0);
    const int orderId = sold["orderDetails"].toArray().first()["OrderId"].toInt();
    const qint64 price = show().ticketType(adult())->salePriceCents;

    // The refused commits leave the order open, so the same orderId can still be paid in full
    // further down.
    const HttpAnswer empty = commit(orderId, {}, {payment(Cash, price)});
    EXPECT_TRUE(parsed(empty)["hasError"].toBool());
    EXPECT_EQ(messageOf(empty), QStringLiteral("Er zijn geen orderregels om af te ronden."));

    // Amounts are in cents, so this payment is one cent short of the single ticket's price.
    const HttpAnswer short_ = commit(orderId, linesOf(sold), {payment(Cash, price - 1)});
    EXPECT_TRUE(parsed(short_)["hasError"].toBool());
    EXPECT_TRUE(messageOf(short_).contains(QStringLiteral("dekken")));

    const QJsonObject paid = parsed(commit(orderId, linesOf(sold), {payment(Cash, price)}));
    EXPECT_FALSE(paid["hasError"].toBool()) << paid["message"].toString().toStdString();
    EXPECT_EQ(paid["TransactieStatus"].toInt(), 0);
    EXPECT_EQ(paid["ReservationId"].toInt(), 0);
}

TEST_F(FakeStrictness, ASoldOutShowReportsNoPlacesLeft)
{
    // Each group's sold count is set so that sold + locked + reserved equals its capacity, leaving
    // no place free anywhere.
    for (FakeCapacity &capacity : show().capacities)
        capacity.sold = capacity.capacity - capacity.locked - capacity.reserved;
    // A window of one minute either side of the start is meant to return this show alone, which
    // the size check asserts.
    const QByteArray from = serverDateText(show().start.addSecs(-60)).toUtf8();
    const QByteArray to = serverDateText(show().start.addSecs(60)).toUtf8();
    const QJsonObject answer =
        parsed(ask("GET", QStringLiteral("shows"), {{"FromDateTime", from}, {"ToDateTime", to}, {"SerieId", "0"}}));
    const QJsonArray rows = answer["shows"].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()["Id"].toInt(), showId);
    // "capacity" in the show row is the number of places left, so it reads 0 while Sold still
    // equals the full total.
    EXPECT_EQ(rows.first()["capacity"].toInt(), 0);
    EXPECT_EQ(rows.first()["Sold"].toInt(), show().totalSold());
}

TEST_F(FakeStrictness, OrderRowsCarryTheColumnsTheTillReadsAndNoneOfItsOwn)
{
    const QJsonObject row = sell(1, 0)["orderDetails"].toArray().first().toObject();
    for (const char *column : {"WalletTypeId", "MinutesBlockagePrinting", "IntersolveIssuedVoucherId",
                               "IntersolveVoucherLeadingDigits", "InterSolveChosenVoucherTitle", "PackageId", "Note",
                               "CancelExternalType", "VisitorZip", "VisitorHouseNumber", "VisitorPhone1"})
        EXPECT_TRUE(row.contains(QLatin1String(column))) << column;
    // None of these columns may appear in the server's rows.
    for (const char *local : {"IsChecked", "OrderDetailGroupingTitle", "IsRebook"})
        EXPECT_FALSE(row.contains(QLatin1String(local))) << local;
}

TEST_F(FakeStrictness, AScriptPutsAnyNotificationOverARoutesData)
{
    for (const int notification : {Notification::Warning, Notification::InformationPopUp, Notification::Confirmation}) {
        SCOPED_TRACE(notification);
        FakeScript script;
        script.notification = notification;
        script.message = QStringLiteral("Let op");
        // Only a confirmation carries a second message. The answer must echo an empty one for the
        // other two kinds.
        script.confirmationMessage = notification == Notification::Confirmation ? QStringLiteral("Doorgaan?") : QString();
        script.keepRouteData = true;
        server.script(QStringLiteral("GetOrderDetails"), script);

        const QJsonObject answer = parsed(ask("GET", QStringLiteral("GetOrderDetails"), {{"orderId", "9001"}}));
        EXPECT_EQ(answer["notification"].toInt(), notification);
        EXPECT_EQ(answer["message"].toString(), "Let op");
        EXPECT_EQ(answer["confirmationMessage"].toString(), script.confirmationMessage);
        // keepRouteData keeps the route's own order id and lines in the answer next to the
        // scripted notification and message.
        EXPECT_EQ(answer["orderId"].toInt(), DemoOrderId);
        EXPECT_FALSE(answer["orderDetails"].toArray().isEmpty());
    }
}
