/*
 * Runs TVXRestFDMemTable requests against a local fake server from FakeServerFixture and checks
 * both what reaches the wire and what comes back to the caller. makeTable configures each table on
 * the fixture's shared client with a resource, the root element context.genres and Id and Name
 * fields. run starts one asynchronous request and waits until its callback fires. SetUp subscribes
 * to TRestLog and TServerResult messages and appends them to events, so tests can assert the order
 * of log lines and broadcasts. Error log lines also go to errorLines. Cases cover header encoding
 * and refusal, redirects, result rules, queue order, cancelling, certificates, adapters filling
 * several tables and resends after a dropped connection.
 */
#include "core/VeltrixRest.h"
#include "platform/RequestQueue.h"
#include "platform/TMsg.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using testsupport::waitUntil;

namespace {

QJsonObject genresData(std::initializer_list<std::pair<int, const char *>> rows)
{
    QJsonArray genres;
    for (const auto &[id, name] : rows)
        genres.append(QJsonObject{{"id", id}, {"name", QString::fromUtf8(name)}});
    return QJsonObject{{"context", QJsonObject{{"genres", genres}}}};
}

class RestTableTest : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        // The default genres route answers two rows, so a table filled by a good request holds two
        // records.
        server->route("GET", "genres", [](const FakeRequest &) {
            return FakeResponse::envelope(4, {}, genresData({{1, "Toneel"}, {2, "Muziek"}}));
        });
        logSubscription = TMsg::Subscribe<TRestLog>([this](const TRestLog &log) {
            // Each log becomes "log:" or "error-log:" plus its line, in the order the messages
            // arrive.
            events << (log.IsError ? QStringLiteral("error-log:") : QStringLiteral("log:")) + log.LogLine;
            if (log.IsError)
                errorLines << log.LogLine;
        });
        resultSubscription = TMsg::SubscribeWithSender<TServerResult>([this](const QObject *sender, const TServerResult &) {
            // The sender's objectName is why makeTable names every table: the broadcast line tells
            // which table finished.
            events << QStringLiteral("broadcast:") + sender->objectName();
        });
    }

    std::unique_ptr<TVXRestFDMemTable> makeTable(const QString &name, const QString &resource = QStringLiteral("genres"))
    {
        // Handed out as a unique_ptr so a test can delete a table while its request is still open.
        auto table = std::make_unique<TVXRestFDMemTable>(name);
        table->setObjectName(name);
        TRestTableDesign design;
        design.Resource = resource;
        design.RootElement = QStringLiteral("context.genres");
        design.Fields = {{QStringLiteral("Id"), FieldType::Integer}, {QStringLiteral("Name"), FieldType::String, 100}};
        // Each table made here shares the fixture's client, so headers set on the client reach
        // every table's requests.
        table->Configure(design, client.get());
        return table;
    }

    // Runs one request and waits for its completion.
    TServerResult run(TVXRestFDMemTable &table, bool autoControls = false)
    {
        // If the wait times out the optional stays empty, and a default TServerResult is returned
        // so the test goes on after the failed EXPECT.
        std::optional<TServerResult> result;
        table.RestRequestExecuteAsync([&](const TServerResult &r) { result = r; }, autoControls);
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    QStringList events;
    QStringList errorLines;
    int logSubscription = 0;
    int resultSubscription = 0;
};

TEST_F(RestTableTest, GoodAnswerFillsTheTableAndLogsInOrder)
{
    auto table = makeTable("TableGenres");
    const TServerResult result = run(*table);
    EXPECT_EQ(result.StatusCode, 200);
    EXPECT_EQ(result.NotificationType, TNotificationType::Information);
    EXPECT_FALSE(result.HasError());
    EXPECT_FALSE(result.HasMessage());
    ASSERT_EQ(table->recordCount(), 2);
    table->first();
    EXPECT_EQ(table->asInteger("Id"), 1);
    EXPECT_EQ(table->asString("Name"), "Toneel");
    // The request is logged when made; the done line and the broadcast follow once the rows are in
    // the table.
    EXPECT_EQ(events, (QStringList{"log:Request: genres", "log:Request done: Request: genres", "broadcast:TableGenres"}));
}

TEST_F(RestTableTest, ClientWideHeadersAndParametersAreSent)
{
    client->setHeader("m", "DEMO");
    client->setHeader("TilloraId", "18");
    client->setHeader("Authorization", "Bearer abc");
    auto table = makeTable("TableGenres");
    table->RestRequestParams().Add("ShowId", TRestParamKind::HttpHeader, "12");
    run(*table);
    const RecordedRequest request = server->lastRequest();
    EXPECT_EQ(request.header("m"), "DEMO");
    EXPECT_EQ(request.header("TilloraId"), "18");
    EXPECT_EQ(request.header("Authorization"), "Bearer abc");
    EXPECT_EQ(request.header("ShowId"), "12");
    // User-Agent, Accept, Accept-Charset and Accept-Encoding are added by the client on top of the
    // headers set here.
    EXPECT_EQ(request.header("User-Agent"), "VX-Tillora");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Accept-Charset"), "utf-8, *;q=0.8");
    EXPECT_TRUE(request.header("Accept-Encoding").contains("gzip"));
    // The answer came compressed and was read all the same.
    EXPECT_TRUE(request.answerGzipped);
    // Both rows were read from the gzipped answer.
    EXPECT_EQ(table->recordCount(), 2);
}

TEST_F(RestTableTest, ParameterHeadersTravelUrlEncodedUnlessMarkedToGoAsTheyAre)
{
    // A client-wide header goes through the same encoding as a parameter: spaces become %20 and
    // the ampersand %26.
    client->setHeader("m", "Zaal & Co");
    client->setHeader("Authorization", "Bearer a+b/c");
    auto table = makeTable("TableGenres");
    TRestParams &params = table->RestRequestParams();
    params.Add("visitorName", TRestParamKind::HttpHeader, QStringLiteral("Caf\u00e9 +1 50%"));
    params.Add("orderPayments", TRestParamKind::HttpHeader, R"([{"amount":12.5}])");
    // DoNotEncode sends the value byte for byte, so a comma list or a time stamp reaches the
    // server unchanged.
    params.Add("SeatsIdCsv", TRestParamKind::HttpHeader, "101,102").DoNotEncode = true;
    params.Add("fromDateTime", TRestParamKind::HttpHeader, "2026-12-12T19:30:00.000Z").DoNotEncode = true;
    run(*table);
    const RecordedRequest request = server->lastRequest();
    EXPECT_EQ(request.rawHeader("m"), "Zaal%20%26%20Co");
    EXPECT_EQ(request.rawHeader("visitorName"), "Caf%C3%A9%20%2B1%2050%25");
    EXPECT_EQ(request.rawHeader("orderPayments"), "%5B%7B%22amount%22%3A12.5%7D%5D");
    EXPECT_EQ(request.rawHeader("SeatsIdCsv"), "101,102");
    EXPECT_EQ(request.rawHeader("fromDateTime"), "2026-12-12T19:30:00.000Z");
    // The protocol's own headers are never encoded.
    EXPECT_EQ(request.rawHeader("Authorization"), "Bearer a+b/c");
    EXPECT_EQ(request.rawHeader("Accept"), "application/json");
    // What the server decodes is what the till meant.
    EXPECT_EQ(request.header("visitorName"), QStringLiteral("Caf\u00e9 +1 50%"));

    // Encoding never excuses a line break or other control character: refused as before.
    // DEL alone goes, as %7F: a scrambled password letter becomes it.
    params.SetValue("visitorName", "Jan\r\nX-Evil: 1");
    // Clears what the server recorded so the isEmpty check below sees only the refused call.
    server->clearRecording();
    const TServerResult refused = run(*table);
    EXPECT_TRUE(refused.HasError());
    EXPECT_TRUE(server->requests().isEmpty());
    params.SetValue("visitorName", QStringLiteral("a\u007Fb"));
    EXPECT_FALSE(run(*table).HasError());
    EXPECT_EQ(server->lastRequest().rawHeader("visitorName"), "a%7Fb");
    // A DEL that an encoded header would carry as %7F is refused in a header sent as it is.
    params.SetValue("SeatsIdCsv", QStringLiteral("1\u007F"));
    EXPECT_TRUE(run(*table).HasError()) << "a header sent as it is keeps no DEL";
}

TEST_F(RestTableTest, ARedirectToAnotherHostIsNotFollowedWithTheLoginHeaders)
{
    client->setHeader("pw", "geheim");
    client->setHeader("Authorization", "Bearer abc");
    // The same server under another name is another origin.
    QUrl elsewhere = server->baseUrl();
    // Only the host name changes; the port and the server stay the same.
    elsewhere.setHost(QStringLiteral("localhost"));
    elsewhere.setPath(QStringLiteral("/genres"));
    server->route("GET", "moved", [elsewhere](const FakeRequest &) {
        // The moved route answers 302 with a Location pointing to genres on that other host.
        FakeResponse response = FakeResponse::raw(QByteArray(), "text/plain", 302);
        response.headers.append({"Location", elsewhere.toEncoded()});
        return response;
    });
    auto table = makeTable("TableGenres", "moved");
    const TServerResult result = run(*table);
    EXPECT_TRUE(result.HasError());
    // The genres route is never reached, so the redirect was not followed at all.
    EXPECT_EQ(server->requestsFor("genres").size(), 0) << "the login headers never reach another origin";
}

struct WireCase {
    const char *name;
    FakeScript script;
    // The StatusCode the result should carry.
    int status;
    // The NotificationType the result should carry.
    TNotificationType type;
    const char *message;  // nullptr: not checked
    bool filled;          // the table holds the new answer's rows
    bool errorLogged;
};

// Builds a one-off answer for a route: status, body, a broken body or a dropped connection.
FakeScript scripted(std::optional<int> status, std::optional<QByteArray> body, bool broken = false, bool drop = false)
{
    FakeScript s;
    s.status = status;
    s.body = body;
    s.brokenBody = broken;
    s.dropConnection = drop;
    // Qt quietly resends a request whose connection closed before any answer; a drop
    // therefore has to last to reach the caller.
    if (drop)
        s.times = -1;
    return s;
}

TEST_F(RestTableTest, ResultRulesOverTheWire)
{
    // One row with id 7, so a fill shows as one record with Id 7 rather than the route's earlier
    // two.
    const QByteArray freshRows = R"({"context":{"genres":[{"id":7,"name":"Nieuw"}]}})";
    // The status wins over the envelope. A 500 whose envelope says notification 4 is still an
    // Error and logged, and a 401 with notification 4 becomes an ErrorPopup. A 404 without an
    // envelope gets a message of its own.
    const WireCase cases[] = {
        {"200 without envelope fills", scripted(200, freshRows), 200, TNotificationType::Information, "", true, false},
        {"404 without envelope keeps rows", scripted(404, QByteArray("Not found")), 404, TNotificationType::Error,
         "De server kent deze aanvraag niet (HTTP 404).", false, false},
        {"401 with information number", scripted(401, QByteArray(R"({"notification":4,"message":"Onjuist wachtwoord"})")), 401,
         TNotificationType::ErrorPopup, "Onjuist wachtwoord", false, false},
        {"envelope error on 200 keeps rows", scripted(200, QByteArray(R"({"hasError":true,"notification":2,"message":"Uitverkocht"})")), 200,
         TNotificationType::Error, "Uitverkocht", false, false},
        {"envelope warning on 200 fills", scripted(200, QByteArray(R"({"notification":3,"message":"Let op","context":{"genres":[{"id":7,"name":"Nieuw"}]}})")),
         200, TNotificationType::Warning, "Let op", true, false},
        {"500 envelope is the client's error", scripted(500, QByteArray(R"({"notification":4,"message":"alles goed"})")), 500,
         TNotificationType::Error, nullptr, false, true},
        // The result rules read it as Information, but a body that cannot fill the table
        // must not pass for fresh data.
        {"broken body on 200", scripted(std::nullopt, std::nullopt, true), 200, TNotificationType::Error, nullptr, false, true},
        {"dropped connection", scripted(std::nullopt, std::nullopt, false, true), 0, TNotificationType::Error, nullptr, false, true},
    };
    for (const WireCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto table = makeTable("TableGenres");
        // Fills the table first so the cases that keep their rows can show that as two records.
        run(*table);  // earlier contents: the two genres of the route
        ASSERT_EQ(table->recordCount(), 2);
        // Only the error lines of the scripted call count towards errorLines.
        errorLines.clear();
        // Scripts are cleared before and after each case. Otherwise a dropped connection scripted
        // to repeat would also break the next case's first run.
        server->clearScripts();
        server->script("genres", c.script);
        const TServerResult result = run(*table);
        server->clearScripts();
        EXPECT_EQ(result.StatusCode, c.status);
        // On failure the type's name is printed rather than its number.
        EXPECT_EQ(result.NotificationType, c.type) << NotificationTypeName(result.NotificationType).toStdString();
        // A null message only requires some message text; the client words that text itself.
        if (c.message)
            EXPECT_EQ(result.Message, QString::fromUtf8(c.message));
        else
            EXPECT_FALSE(result.Message.isEmpty());
        if (c.filled) {
            ASSERT_EQ(table->recordCount(), 1);
            EXPECT_EQ(table->asInteger("Id"), 7);
        } else {
            EXPECT_EQ(table->recordCount(), 2);
        }
        EXPECT_EQ(!errorLines.isEmpty(), c.errorLogged);
    }
}

TEST_F(RestTableTest, ServerFailureLogsTheRedactedBody)
{
    // The body holds both a token and a message, so the log line can show the message while hiding
    // the token's value.
    server->script("genres", scripted(500, QByteArray(R"({"notification":4,"token":"geheim-token","message":"stuk"})")));
    auto table = makeTable("TableGenres");
    const TServerResult result = run(*table);
    EXPECT_TRUE(result.HasError());
    EXPECT_TRUE(result.Message.contains("500"));
    ASSERT_EQ(errorLines.size(), 1);
    const QString line = errorLines.first();
    // The error line starts with the request and the exception, followed by the body on a new
    // line.
    EXPECT_TRUE(line.startsWith("ERROR request: Request: genres, Exception: ")) << line.toStdString();
    EXPECT_TRUE(line.contains("\r\nRESPONSE: ")) << line.toStdString();
    EXPECT_TRUE(line.contains("stuk"));
    EXPECT_FALSE(line.contains("geheim-token")) << line.toStdString();
}

TEST_F(RestTableTest, RequestsNeverOverlapAndCompleteInOrder)
{
    auto a = makeTable("A");
    auto b = makeTable("B");
    auto c = makeTable("C");
    FakeScript slow;
    slow.delayMs = 30;
    // All three requests are answered 30 ms late, long enough for them to overlap if the queue let
    // them.
    slow.times = 3;
    server->script("genres", slow);
    QStringList finished;
    for (auto *table : {a.get(), b.get(), c.get()})
        table->RestRequestExecuteAsync([&finished, table](const TServerResult &r) {
            finished << table->objectName() + (r.HasError() ? "!" : "");
        });
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 3; }));
    EXPECT_EQ(finished, (QStringList{"A", "B", "C"}));
    // The server never saw two of these requests open at once.
    EXPECT_EQ(server->maxInFlight(), 1);
    EXPECT_EQ(server->requests().size(), 3);
    // All three calls log their request at once. Done lines and broadcasts follow one table at a
    // time, in call order.
    EXPECT_EQ(events, (QStringList{
        "log:Request: genres", "log:Request: genres", "log:Request: genres",
        "log:Request done: Request: genres", "broadcast:A",
        "log:Request done: Request: genres", "broadcast:B",
        "log:Request done: Request: genres", "broadcast:C"}));
}

TEST_F(RestTableTest, OverlappingCallsOnOneTableKeepTheirOwnParametersAndAnswers)
{
    // The echo route answers with a row whose id is the ShowId header, so each answer shows which
    // parameter value was sent.
    server->route("GET", "echo", [](const FakeRequest &request) {
        const int id = request.header("ShowId").toInt();
        return FakeResponse::envelope(4, {}, genresData({{id, "show"}}));
    });
    auto table = makeTable("TableEcho", "echo");
    QList<int> seen;
    for (int id : {11, 22}) {
        // The value changes before the first call has gone out. Seeing 11 then 22 shows each call
        // kept the value it had when made.
        table->RestRequestParams().SetValue("ShowId", QString::number(id));
        // The callback reads the table's first row right after its own answer has filled it.
        table->RestRequestExecuteAsync([&seen, &table](const TServerResult &) {
            table->first();
            seen << table->asInteger("Id");
        });
    }
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QList<int>{11, 22}));
}

// A call waits its turn behind a slow one while the login changes the client-wide headers: it
// goes out in the name of the login that made it, and the call made after the change in the
// new login's name.
TEST_F(RestTableTest, AQueuedCallKeepsTheLoginHeadersOfTheMomentItWasMade)
{
    client->setHeader("AccountId", "3");
    client->setHeader("TilloraId", "20");
    auto slow = makeTable("Slow");
    auto waiting = makeTable("Waiting");
    auto later = makeTable("Later");
    // Genres answers are held until releaseDelayedAnswers or 5000 ms, keeping the slow call open
    // and the next one queued.
    server->scriptDelay("genres", 5000);
    int finished = 0;
    auto done = [&finished](const TServerResult &) { ++finished; };
    slow->RestRequestExecuteAsync(done);
    waiting->RestRequestExecuteAsync(done);
    // Once the slow call reached the server, waiting is queued behind it with the headers of login
    // 3/20.
    ASSERT_TRUE(waitUntil([&] { return server->requests().size() == 1; }));
    client->setHeader("AccountId", "1");
    client->setHeader("TilloraId", "18");
    // Clears the delay so the later call is not held up too.
    server->clearScripts();
    later->RestRequestExecuteAsync(done);
    server->releaseDelayedAnswers();
    ASSERT_TRUE(waitUntil([&] { return finished == 3; }));

    const QList<RecordedRequest> requests = server->requests();
    ASSERT_EQ(requests.size(), 3);
    // The first two requests carry the old login, even though waiting went out after the change.
    for (int i : {0, 1}) {
        EXPECT_EQ(requests.at(i).header("AccountId"), "3") << i;
        EXPECT_EQ(requests.at(i).header("TilloraId"), "20") << i;
    }
    EXPECT_EQ(requests.at(2).header("AccountId"), "1");
    EXPECT_EQ(requests.at(2).header("TilloraId"), "18");
}

TEST_F(RestTableTest, ControlsAreDisabledOnlyWhenAskedAndAlwaysEnabledAgain)
{
    auto table = makeTable("TableGenres");
    bool disabledDuring = false;
    std::optional<TServerResult> result;
    table->RestRequestExecuteAsync([&](const TServerResult &r) { result = r; }, true);
    // Read right after the call, before the event loop has run, so it shows the state while the
    // request is pending.
    disabledDuring = table->controlsDisabled();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(disabledDuring);
    EXPECT_FALSE(table->controlsDisabled());

    // The fill fails on a body that is no JSON; the controls come back all the same.
    server->scriptBroken("genres");
    result.reset();
    table->RestRequestExecuteAsync([&](const TServerResult &r) { result = r; }, true);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(table->controlsDisabled());

    result.reset();
    table->RestRequestExecuteAsync([&](const TServerResult &r) { result = r; }, false);
    // With autoControls false the controls are not touched at all.
    EXPECT_FALSE(table->controlsDisabled());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
}

TEST_F(RestTableTest, CancelledRequestsCompleteWithMinusOneAndCritical)
{
    auto running = makeTable("Running");
    auto waiting = makeTable("Waiting");
    server->scriptDelay("genres", 5000);
    std::optional<TServerResult> first;
    std::optional<TServerResult> second;
    running->RestRequestExecuteAsync([&](const TServerResult &r) { first = r; });
    waiting->RestRequestExecuteAsync([&](const TServerResult &r) { second = r; });
    // One request is open at the server and the other sits in the queue.
    ASSERT_TRUE(waitUntil([&] { return server->inFlight() == 1; }));
    // The queued call is cancelled before the running one, so both the waiting and the in-flight
    // case are covered.
    waiting->Cancel();
    running->Cancel();
    ASSERT_TRUE(waitUntil([&] { return first.has_value() && second.has_value(); }));
    for (const auto &r : {*first, *second}) {
        // A cancelled call completes with StatusCode -1 and Critical, writes no error log and is
        // still broadcast.
        EXPECT_EQ(r.StatusCode, -1);
        EXPECT_EQ(r.NotificationType, TNotificationType::Critical);
    }
    EXPECT_TRUE(errorLines.isEmpty());
    EXPECT_EQ(events.filter("broadcast:").size(), 2);
    // The running table got no rows from its cancelled answer.
    EXPECT_EQ(running->recordCount(), 0);
}

TEST_F(RestTableTest, BlankSuffixIsLeftOutOfTheRequestLine)
{
    auto table = makeTable("TableGenres");
    // A suffix of only spaces counts as none, so neither the log nor the path gets a trailing
    // part.
    table->RestRequest().ResourceSuffix = "  ";
    run(*table);
    EXPECT_EQ(events.first(), "log:Request: genres");
    EXPECT_EQ(server->lastRequest().path, "genres");

    server->route("GET", "genres/{day}", [](const FakeRequest &) { return FakeResponse::envelope(); });
    table->RestRequest().ResourceSuffix = "2026-12-12";
    events.clear();
    run(*table);
    // A real suffix joins the resource with a slash in the request line.
    EXPECT_EQ(events.first(), "log:Request: genres/2026-12-12");
}

TEST_F(RestTableTest, UnsafeHeaderValuesAreRefusedAndNeverSent)
{
    // Carriage return with line feed, a bare line feed, a tab and a control character each get the
    // request refused.
    const char *values[] = {"abc\r\nX-Evil: 1", "abc\nx", "tab\there", "nul\x01"};
    for (const char *value : values) {
        SCOPED_TRACE(value);
        server->clearRecording();
        auto table = makeTable("TableGenres");
        table->RestRequestParams().SetValue("Note", QString::fromLatin1(value));
        const TServerResult result = run(*table);
        EXPECT_TRUE(result.HasError());
        EXPECT_EQ(result.NotificationType, TNotificationType::Error);
        // The message names the parameter, so the user sees which value was refused.
        EXPECT_TRUE(result.Message.contains("Note"));
        EXPECT_TRUE(server->requests().isEmpty());
    }
    // A client-wide header is checked the same way.
    EXPECT_FALSE(client->setHeader("pw", "x\r\ny"));
    auto table = makeTable("TableGenres");
    // A later request on that client still fails and sends nothing.
    EXPECT_TRUE(run(*table).HasError());
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(RestTableTest, UntrustedCertificateIsRefused)
{
    // Restarts the server with a certificate the client does not trust.
    restartWithRogueCertificate();
    server->route("GET", "genres", [](const FakeRequest &) { return FakeResponse::envelope(); });
    auto table = makeTable("TableGenres");
    const TServerResult result = run(*table);
    EXPECT_TRUE(result.HasError());
    EXPECT_TRUE(result.Message.contains("certificaat")) << result.Message.toStdString();
    EXPECT_TRUE(server->requests().isEmpty());
    // The refusal writes exactly one error log line.
    EXPECT_EQ(errorLines.size(), 1);

    // Without the test authority the proper server is refused as well.
    client->setTrustedCertificateFile({});
    EXPECT_TRUE(run(*table).HasError());
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(RestTableTest, OneAnswerFillsSeveralTables)
{
    server->route("GET", "preload", [](const FakeRequest &) {
        // The answer holds two root arrays, one per table.
        QJsonObject data{{"genres", QJsonArray{QJsonObject{{"id", 1}, {"name", "Toneel"}}}},
                         {"locations", QJsonArray{QJsonObject{{"id", 5}, {"name", "Grote zaal"}},
                                                  QJsonObject{{"id", 6}, {"name", "Kleine zaal"}}}}};
        return FakeResponse::envelope(4, {}, data);
    });
    auto main = makeTable("TableGenres", "preload");
    // The main table reads only the genres array; the adapters read locations from the same
    // answer.
    main->RestResponseDataSetAdapter().RootElement = "genres";
    MemTable locations("TableLocations");
    MemTable autoLocations("TableAutoLocations");
    TVXRESTResponseDataSetAdapter manual;
    manual.RootElement = "locations";
    manual.Dataset = &locations;
    // With AutoUpdate off the adapter fills only on UpdateDataSet; the automatic one is filled
    // before the callback runs.
    manual.AutoUpdate = false;
    manual.SetVXRestFDMemTable(main.get());
    TVXRESTResponseDataSetAdapter automatic;
    automatic.RootElement = "locations";
    automatic.Dataset = &autoLocations;
    automatic.SetVXRestFDMemTable(main.get());

    int autoRowsAtCompletion = -1;
    int manualRowsAtCompletion = -1;
    std::optional<TServerResult> result;
    main->RestRequestExecuteAsync([&](const TServerResult &r) {
        autoRowsAtCompletion = autoLocations.recordCount();
        manualRowsAtCompletion = locations.recordCount();
        manual.UpdateDataSet();
        result = r;
    });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(main->recordCount(), 1);
    // At the callback the automatic adapter already holds 2 rows and the manual one none, until
    // UpdateDataSet fills it.
    EXPECT_EQ(autoRowsAtCompletion, 2);
    EXPECT_EQ(manualRowsAtCompletion, 0);
    EXPECT_EQ(locations.recordCount(), 2);
}

// The tables of one answer that lie in one object read that object's outline once; an answer
// with new content is read anew.
TEST(RestResponseOutline, NestedObjectIsReadOnceAndForgottenWithTheContent)
{
    // Looks up the context member in the top outline, then asks for the outline of its byte range.
    // The pointer is returned so two lookups can be compared.
    const auto contextOf = [](const TRestResponse &response) {
        const jsonoutline::Member *context = response.Outline().find(u"context");
        return context ? &response.OutlineAt(context->begin, context->end) : nullptr;
    };
    TRestResponse response;
    response.SetContent(R"({"hasError":false,"context":{"genres":[{"id":1}],"locations":[{"id":5},{"id":6}]}})");
    const jsonoutline::Outline *first = contextOf(response);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->valid);
    ASSERT_NE(first->find(u"genres"), nullptr);
    ASSERT_NE(first->find(u"locations"), nullptr);
    // begin and end are byte offsets into Content; the range covers the locations array text
    // exactly.
    EXPECT_EQ(response.Content.mid(first->find(u"locations")->begin,
                                   first->find(u"locations")->end - first->find(u"locations")->begin),
              QByteArray(R"([{"id":5},{"id":6}])"));
    // The same pointer on a second lookup shows the nested outline was kept, not read again.
    EXPECT_EQ(contextOf(response), first);

    // New content drops the old outlines; the second lookup sees halls and no genres.
    response.SetContent(R"({"context":{"halls":[]}})");
    const jsonoutline::Outline *second = contextOf(response);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->find(u"genres"), nullptr);
    EXPECT_NE(second->find(u"halls"), nullptr);
}

TEST_F(RestTableTest, PlainRequestsBypassTheQueue)
{
    server->route("GET", "barcode/{code}", [](const FakeRequest &request) {
        return FakeResponse::json(QJsonObject{{"code", request.pathParameter("code")}});
    });
    auto table = makeTable("TableGenres");
    server->scriptDelay("genres", 5000);
    std::optional<TServerResult> queued;
    table->RestRequestExecuteAsync([&](const TServerResult &r) { queued = r; });
    // The queued genres call is held at the server, so anything behind it in the queue would have
    // to wait.
    ASSERT_TRUE(waitUntil([&] { return server->inFlight() == 1; }));

    std::optional<TPlainResponse> plain;
    // The plain request gets its headers here, not from the client, and does not wait for the held
    // call.
    RestPlainRequestAsync(*client, "GET", client->resourceUrl("barcode/VX123"), {{"m", "DEMO"}}, {},
                          [&](const TPlainResponse &r) { plain = r; });
    ASSERT_TRUE(waitUntil([&] { return plain.has_value(); }));
    // The plain answer arrived while the queued call was still open.
    EXPECT_FALSE(queued.has_value());
    EXPECT_EQ(plain->StatusCode, 200);
    EXPECT_TRUE(plain->Body.contains("VX123"));
    server->releaseDelayedAnswers();
    ASSERT_TRUE(waitUntil([&] { return queued.has_value(); }));
    // Plain requests write no request log.
    EXPECT_TRUE(events.filter("barcode").isEmpty());
}

TEST_F(RestTableTest, PlainRequestRefusesUnsafeHeaderAndReportsDeadServer)
{
    std::optional<TPlainResponse> plain;
    // A header with a line feed ends in StatusCode 0 with an error text, and nothing is sent.
    RestPlainRequestAsync(*client, "GET", client->resourceUrl("x"), {{"code", "a\nb"}}, {},
                          [&](const TPlainResponse &r) { plain = r; });
    ASSERT_TRUE(waitUntil([&] { return plain.has_value(); }));
    EXPECT_EQ(plain->StatusCode, 0);
    EXPECT_FALSE(plain->ErrorText.isEmpty());
    EXPECT_TRUE(server->requests().isEmpty());

    // With the server stopped, the failure comes back the same way: status 0 with an error text.
    server->stop();
    plain.reset();
    RestPlainRequestAsync(*client, "GET", client->resourceUrl("x"), {}, {}, [&](const TPlainResponse &r) { plain = r; });
    ASSERT_TRUE(waitUntil([&] { return plain.has_value(); }));
    EXPECT_EQ(plain->StatusCode, 0);
    EXPECT_FALSE(plain->ErrorText.isEmpty());
}

TEST_F(RestTableTest, DeletedTableNeverCompletesButFreesTheQueue)
{
    auto doomed = makeTable("Doomed");
    auto next = makeTable("Next");
    server->scriptDelay("genres", 5000);
    bool doomedFinished = false;
    std::optional<TServerResult> nextResult;
    doomed->RestRequestExecuteAsync([&](const TServerResult &) { doomedFinished = true; });
    next->RestRequestExecuteAsync([&](const TServerResult &r) { nextResult = r; });
    ASSERT_TRUE(waitUntil([&] { return server->inFlight() == 1; }));
    // Deletes the table while its request is open. Its callback does not run, and the next call
    // goes out.
    doomed.reset();
    ASSERT_TRUE(waitUntil([&] { return nextResult.has_value(); }));
    EXPECT_FALSE(doomedFinished);
    EXPECT_FALSE(nextResult->HasError());
}

} // namespace

namespace {

TEST_F(RestTableTest, ErrorEnvelopeNeverRefillsAutomaticAdapters)
{
    auto main = makeTable("TableGenres");
    MemTable second("TableSecond");
    TVXRESTResponseDataSetAdapter automatic;
    automatic.RootElement = "context.genres";
    automatic.Dataset = &second;
    automatic.SetVXRestFDMemTable(main.get());
    // A good answer fills the automatic adapter with the two genres.
    run(*main);
    ASSERT_EQ(second.recordCount(), 2);

    // Notification 2 on a 200 is an error envelope; its empty genres array would clear the adapter
    // if applied.
    server->script("genres", scripted(200, QByteArray(R"({"notification":2,"message":"Nee","context":{"genres":[]}})")));
    EXPECT_TRUE(run(*main).HasError());
    EXPECT_EQ(second.recordCount(), 2);
}

TEST_F(RestTableTest, EmptyHeaderParametersAreStillSent)
{
    auto table = makeTable("TableGenres");
    // An empty value still counts as a header to send.
    table->RestRequestParams().Add("ForcedKenmerkIds", TRestParamKind::HttpHeader, QString());
    run(*table);
    EXPECT_TRUE(server->lastRequest().hasHeader("ForcedKenmerkIds"));
    // The header arrives present but empty.
    EXPECT_EQ(server->lastRequest().header("ForcedKenmerkIds"), "");
}

} // namespace

namespace {

// Qt resends a request on its own when the connection drops before the answer. For a read
// that is harmless; a request that changes state must reach the server at most once.
TEST_F(RestTableTest, ARequestThatChangesStateIsNeverSentTwiceWhenTheConnectionDrops)
{
    server->route("POST", "genres", [](const FakeRequest &) {
        return FakeResponse::envelope(4, {}, genresData({{1, "Toneel"}}));
    });
    server->route("GET", "genres", [](const FakeRequest &) {
        return FakeResponse::envelope(4, {}, genresData({{1, "Toneel"}}));
    });
    struct DropCase {
        QByteArray method;
        bool sendOnce;          // a read that changes state on the server
        int expectedArrivals;   // 0: more than once is Qt's own resend of a read
    };
    // POST and a GET marked SendOnce reach the server once; a plain GET is resent and then
    // answered.
    for (const DropCase &c : {DropCase{"POST", false, 1}, DropCase{"GET", true, 1}, DropCase{"GET", false, 0}}) {
        SCOPED_TRACE(c.method.constData() + std::string(c.sendOnce ? " once" : ""));
        server->clearRecording();
        server->clearScripts();
        // The server handles the request, then drops the connection before answering.
        server->scriptLostAnswer(QStringLiteral("genres"), LostAnswer::DropAfterProcessing);
        if (!c.sendOnce && c.method == "GET") {
            server->clearScripts();
            // For a plain GET only the first attempt drops, so Qt's resend gets an answer.
            server->scriptDrop(QStringLiteral("genres"), 1);
        }
        auto table = makeTable("TableGenres");
        table->RestRequest().Method = c.method;
        table->RestRequest().SendOnce = c.sendOnce;
        // A body parameter is added to every case, so the GET and POST cases differ only in method
        // and the SendOnce flag.
        table->RestRequestParams().Add(QStringLiteral("body"), TRestParamKind::Body, QStringLiteral("{\"x\":1}"));
        const TServerResult result = run(*table);
        const int arrivals = int(server->requestsFor("genres").size());
        if (c.expectedArrivals == 1) {
            EXPECT_EQ(arrivals, 1) << "the server saw the request once";
            EXPECT_TRUE(result.HasError());
            // OutcomeUnknown marks that the server may have done the work even though no answer
            // arrived.
            EXPECT_TRUE(result.OutcomeUnknown) << "the server may have done the work";
            EXPECT_EQ(table->recordCount(), 0);
        } else {
            EXPECT_GE(arrivals, 2) << "a read is resent, and then answered";
            EXPECT_FALSE(result.HasError()) << result.Message.toStdString();
        }
    }
}

} // namespace
