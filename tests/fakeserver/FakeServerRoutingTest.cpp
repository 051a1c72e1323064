/*
 * Drives a FakeServer through the fixture's `server` and its get/send helpers. Each test registers
 * handlers with route() for a method and a resource pattern, sends a request, then checks three
 * things: what the handler saw, what the client got back and what the server recorded. Together
 * the tests pin down path-parameter binding and percent-decoding, case-sensitive resource
 * matching, header recording, JSON bodies, error envelopes for unrouted or throwing requests, and
 * the request log with its requestReceived signal.
 */
#include "RawClientFixture.h"

#include "DemoResources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <stdexcept>

namespace {

// Keeps the request's header names that appear in `wanted`, in the order the request recorded them
// rather than the order of `wanted`. All other headers are dropped, so only the relative order of
// the sent ones is compared.
QList<QByteArray> headerNames(const FakeRequest &request, const QList<QByteArray> &wanted)
{
    QList<QByteArray> names;
    for (const HttpHeader &h : request.headers) {
        if (wanted.contains(h.first))
            names.append(h.first);
    }
    return names;
}

} // namespace

using FakeServerRouting = RawClientFixture;

TEST_F(FakeServerRouting, BindsPathParametersAndDecodesQuery)
{
    FakeRequest seen;
    // The handler copies the whole request into `seen` so the test can inspect it after the
    // exchange. It echoes the bound value under "code" so the answer itself shows what was bound.
    server.route(QStringLiteral("GET"), QStringLiteral("barcode/{barcode}"), [&seen](const FakeRequest &r) {
        seen = r;
        return FakeResponse::envelope(Notification::Information, {}, {{QStringLiteral("code"), r.pathParameter(QStringLiteral("barcode"))}});
    });

    // The encoded slash %2F must stay inside the one {barcode} value and arrive decoded as "AB/12
    // x". In the query, %20 must likewise become a space.
    const HttpAnswer answer = get(QStringLiteral("barcode/AB%2F12%20x?ShowId=5&name=a%20b"));

    ASSERT_EQ(answer.status, 200) << answer.errorString.toStdString();
    EXPECT_EQ(seen.method, QStringLiteral("GET"));
    EXPECT_EQ(seen.pathParameter(QStringLiteral("barcode")), QStringLiteral("AB/12 x"));
    EXPECT_EQ(seen.queryItem(QStringLiteral("ShowId")), QStringLiteral("5"));
    EXPECT_EQ(seen.queryItem(QStringLiteral("name")), QStringLiteral("a b"));
    EXPECT_EQ(parsed(answer).value(QStringLiteral("code")).toString(), QStringLiteral("AB/12 x"));
    // The recorded request keeps the same path bindings the handler saw, not just the raw path.
    EXPECT_EQ(server.lastRequest().pathParameter(QStringLiteral("barcode")), QStringLiteral("AB/12 x"));
}

// A resource name is matched in its own case, as the server does; slashes around it do not count.
TEST_F(FakeServerRouting, ResourceNamesMatchOnlyInTheirOwnCase)
{
    int calls = 0;
    server.route(QStringLiteral("GET"), QStringLiteral("Loginmember"), [&calls](const FakeRequest &) {
        ++calls;
        return FakeResponse::envelope();
    });
    struct Case
    {
        const char *spelling;
        int status;
    };
    // The first three spellings differ only by a leading or trailing slash and reach the handler.
    // The last three differ only in case and must get a 404 error envelope.
    const Case cases[] = {
        {"Loginmember", 200}, {"Loginmember/", 200}, {"/Loginmember", 200},
        {"loginmember", 404}, {"LOGINMEMBER", 404}, {"LoginMember/", 404},
    };
    for (const Case &c : cases) {
        const HttpAnswer answer = get(QString::fromUtf8(c.spelling));
        EXPECT_EQ(answer.status, c.status) << c.spelling;
        if (c.status == 404) {
            EXPECT_TRUE(parsed(answer).value(QStringLiteral("hasError")).toBool()) << c.spelling;
            EXPECT_TRUE(parsed(answer).value(QStringLiteral("message")).toString().startsWith(QStringLiteral("Onbekende resource")))
                << c.spelling;
        }
    }
    // Three is the number of 200 cases, so no 404 spelling ran the handler.
    EXPECT_EQ(calls, 3);
}

TEST_F(FakeServerRouting, RecordsHeadersInTheOrderSentAndLooksThemUpWithoutCase)
{
    server.route(QStringLiteral("GET"), QStringLiteral("shows"), [](const FakeRequest &) { return FakeResponse::envelope(); });
    // Names in mixed case, so the lookups below can show that header lookup ignores case while the
    // recorded names keep their spelling and order.
    const QList<HttpHeader> sent = {{"ShowId", "5"}, {"m", "DEMO"}, {"pw", "x1y2"}, {"TilloraId", "18"}, {"Lan", "False"}};

    ASSERT_EQ(get(QStringLiteral("shows"), sent).status, 200);

    const RecordedRequest recorded = server.lastRequest();
    EXPECT_EQ(headerNames(recorded, {"ShowId", "m", "pw", "TilloraId", "Lan"}),
              (QList<QByteArray>{"ShowId", "m", "pw", "TilloraId", "Lan"}));
    EXPECT_EQ(recorded.header(QStringLiteral("showid")), QStringLiteral("5"));
    EXPECT_EQ(recorded.header(QStringLiteral("TILLORAID")), QStringLiteral("18"));
    EXPECT_EQ(recorded.header(QStringLiteral("M")), QStringLiteral("DEMO"));
    EXPECT_TRUE(recorded.hasHeader(QStringLiteral("PW")));
    // An absent header gives false from hasHeader and an empty QString from header(). A caller
    // therefore needs hasHeader to tell absent from empty.
    EXPECT_FALSE(recorded.hasHeader(QStringLiteral("AccountId")));
    EXPECT_EQ(recorded.header(QStringLiteral("AccountId")), QString());
}

TEST_F(FakeServerRouting, HandsTheJsonBodyToTheHandler)
{
    int showId = 0;
    QJsonArray items;
    // The handler reads jsonObject() twice, once per field, and stores the values for the checks
    // after the exchange.
    server.route(QStringLiteral("POST"), QStringLiteral("AddOrderItem"), [&](const FakeRequest &r) {
        showId = r.jsonObject().value(QStringLiteral("showId")).toInt();
        items = r.jsonObject().value(QStringLiteral("items")).toArray();
        return FakeResponse::envelope();
    });
    // The amount is a JSON string, so it must reach the handler as the text "12.50" and not as a
    // number.
    const QByteArray body = R"({"showId":5,"items":[{"ticketTypeId":3,"amount":"12.50"}]})";

    const HttpAnswer answer = send({"POST", QStringLiteral("AddOrderItem"), {{"Content-Type", "application/json"}}, body});

    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(showId, 5);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0)[QStringLiteral("amount")].toString(), QStringLiteral("12.50"));
    // The recorded body is the exact bytes sent, not a re-serialised copy.
    EXPECT_EQ(server.lastRequest().body, body);
    EXPECT_EQ(server.lastRequest().method, QStringLiteral("POST"));
}

TEST_F(FakeServerRouting, AnswersWhatNoHandlerAnswersWithAnErrorEnvelope)
{
    server.route(QStringLiteral("GET"), QStringLiteral("ping"), [](const FakeRequest &) { return FakeResponse::envelope(); });
    server.route(QStringLiteral("GET"), QStringLiteral("crash"), [](const FakeRequest &) -> FakeResponse {
        throw std::runtime_error("kapot");
    });
    struct Case { QByteArray method; const char *resource; int status; int notification; const char *message; };
    // An unknown resource gives 404 with Notification::Error. A known resource with a method that
    // has no handler gives 405. A handler that throws gives 500 with Notification::Severe and the
    // exception's text after the message prefix.
    const Case cases[] = {
        {"GET", "nope/x", 404, Notification::Error, "Onbekende resource: nope/x"},
        {"DELETE", "ping", 405, Notification::Error, "Methode DELETE niet toegestaan voor ping"},
        {"GET", "crash", 500, Notification::Severe, "Fout in de fake server: kapot"},
    };
    for (const Case &c : cases) {
        const HttpAnswer answer = send({c.method, QString::fromUtf8(c.resource), {}, {}});
        EXPECT_EQ(answer.status, c.status) << c.resource;
        const QJsonObject envelope = parsed(answer);
        EXPECT_EQ(envelope.value(QStringLiteral("notification")).toInt(), c.notification) << c.resource;
        EXPECT_TRUE(envelope.value(QStringLiteral("hasError")).toBool()) << c.resource;
        EXPECT_EQ(envelope.value(QStringLiteral("message")).toString(), QString::fromUtf8(c.message));
    }
    // Pins the error envelope byte for byte, including member order. The 2 is whatever the first
    // case above expects as Notification::Error for this same request.
    EXPECT_EQ(get(QStringLiteral("nope/x")).body.toStdString(),
              R"({"hasMessage":true,"confirmationMessage":"","hasError":true,"notification":2,)"
              R"("message":"Onbekende resource: nope/x"})");
}

TEST_F(FakeServerRouting, RecordsEveryRequestAndSignalsIt)
{
    // The demo resources answer ping with 200. Their barcode route answers these two codes with
    // 404, yet both requests are still recorded under the route's pattern.
    registerDemoResources(server);
    // The spy must be connected before the requests are sent, or it would miss them.
    QSignalSpy received(&server, &FakeServer::requestReceived);

    EXPECT_EQ(get(QStringLiteral("ping")).status, 200);
    EXPECT_EQ(get(QStringLiteral("barcode/1")).status, 404);
    EXPECT_EQ(get(QStringLiteral("barcode/2")).status, 404);

    ASSERT_EQ(received.count(), 3);
    // The signal carries the FakeRequest as its first argument, in order of arrival: index 1 is
    // the second request.
    EXPECT_EQ(received.at(1).at(0).value<FakeRequest>().path, QStringLiteral("barcode/1"));
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().at(0).status, 200);
    EXPECT_EQ(server.requests().at(1).status, 404);
    // requestsFor selects by route pattern, not literal path, so both barcode requests are
    // returned in arrival order.
    const QList<RecordedRequest> barcodes = server.requestsFor(QStringLiteral("barcode/{barcode}"));
    ASSERT_EQ(barcodes.size(), 2);
    EXPECT_EQ(barcodes.at(1).path, QStringLiteral("barcode/2"));
    EXPECT_EQ(server.lastRequest().path, QStringLiteral("barcode/2"));

    // After clearRecording, lastRequest returns a request with an empty path instead of failing.
    server.clearRecording();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(server.lastRequest().path, QString());
}

TEST_F(FakeServerRouting, DemoPingAnswersWithTheVenue)
{
    registerDemoResources(server);
    const HttpAnswer answer = get(QStringLiteral("ping"));
    ASSERT_EQ(answer.status, 200);
    // The demo ping answer takes the member code from the server state, so editing the state would
    // change the answer.
    EXPECT_EQ(parsed(answer).value(QStringLiteral("member")).toString(), server.state().member.code);
    EXPECT_EQ(server.state().member.code, QStringLiteral("DEMO"));
}
