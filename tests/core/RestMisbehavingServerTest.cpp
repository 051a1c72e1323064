/*
 * Drives a table-backed REST request against a scripted TLS server that misbehaves on demand, and
 * checks the result, the cashier's message, the log lines and the table's rows. SetUp starts the
 * server with a good two-row answer, points a fresh client at it trusting the test CA, and sorts
 * each REST log message into error lines, connection failures and server faults. A script passed
 * to scriptNext shapes one answer; the tests rely on the answers after it coming from goodAnswer
 * again. Each case loads good rows, then meets the bad answer, then loads good rows once more to
 * show the queue moved on.
 */
#include "core/AppConfig.h"
#include "core/RestLogLines.h"
#include "core/VeltrixRest.h"
#include "core/uTranslatorHelp.h"
#include "platform/RequestQueue.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"
#include "support/ScriptedTlsServer.h"
#include "support/TestSupport.h"

#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using testsupport::ScriptedTlsServer;
using testsupport::waitUntil;

namespace {

// The default good answer has two rows under context.genres, matching the table's RootElement;
// ThreeGenres lets a later good answer be told apart by its row count.
const QByteArray TwoGenres = R"({"notification":4,"context":{"genres":[{"id":1,"name":"Toneel"},{"id":2,"name":"Muziek"}]}})";
const QByteArray ThreeGenres =
    R"({"notification":4,"context":{"genres":[{"id":1,"name":"Toneel"},{"id":2,"name":"Muziek"},{"id":3,"name":"Dans"}]}})";

using Script = ScriptedTlsServer::Script;

// Ignores the request and sends one complete answer; everything is captured by value because the
// script runs after this call has returned.
Script answerWith(int status, QByteArray body, QByteArray type = "application/json", QList<QByteArray> headers = {})
{
    return [=](QTcpSocket *socket, const QByteArray &) { ScriptedTlsServer::answer(socket, status, body, type, headers); };
}

// Head and the first part of a body, then the connection goes: `reset` tears it down (RST),
// else it closes in order, with fewer bytes than announced.
Script breakOff(QByteArray head, QByteArray part, bool reset)
{
    // Writes and flushes at once, then ends the connection 50 ms later from the event loop, so the
    // head goes out before the close; the timer is parented to the socket and dies with it.
    return [=](QTcpSocket *socket, const QByteArray &) {
        socket->write(head + part);
        socket->flush();
        QTimer::singleShot(50, socket, [socket, reset] {
            if (reset)
                socket->abort();
            else
                socket->disconnectFromHost();
        });
    };
}

// Announces 500 bytes, sends one, then adds a space each second and never reaches 500, so only the
// request deadline can end it.
Script drip()
{
    return [](QTcpSocket *socket, const QByteArray &) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n{");
        // Parented to the socket, so the timer stops when the socket is destroyed.
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        timer->start(1000);
    };
}

// One row of the table-driven test: the bad answer's script, the root shape the table expects, the
// expected notification type, and a fragment the message must contain.
struct MisbehaviourCase {
    const char *name;
    Script script;
    JsonRootShape shape;
    TNotificationType type;
    const char *messagePart;
    // Short only where the deadline itself is under test: a loaded machine may take longer
    // than that for a plain TLS round trip.
    int deadlineMs = 10000;
};

class RestMisbehavingServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops subscriptions left by an earlier test, so its handlers cannot fill this test's
        // lists.
        TMsg::UnsubscribeAll();
        // Cases change RestMaxAnswerBytes through appConfig(); TearDown restores this copy.
        savedConfig = appConfig();
        server = std::make_unique<ScriptedTlsServer>();
        ASSERT_TRUE(server->start());
        server->goodAnswer = TwoGenres;
        client = std::make_unique<RestClient>();
        client->setBaseUrl(server->baseUrl().toString());
        // The client must trust the test CA before any request can pass the TLS handshake with the
        // scripted server.
        ASSERT_TRUE(client->setTrustedCertificateFile(testsupport::certDir() + QStringLiteral("/ca.pem")));
        // One log line can land in several lists: a server fault is also an error line, and
        // connection failures are collected whether or not IsError is set.
        TMsg::Subscribe<TRestLog>([this](const TRestLog &log) {
            if (log.IsError)
                errorLines << log.LogLine;
            if (log.IsConnectionFailure)
                connectionFailures << log.LogLine;
            // Whether a line counts as a server fault is decided from its text alone.
            if (log.IsError && RestLogLineIsServerFault(log.LogLine))
                serverFaults << log.LogLine;
        });
    }

    void TearDown() override
    {
        // Waits up to 5 s for the shared queue to be idle and empty, so no request still in flight
        // uses the client or server destroyed next.
        waitUntil([] { return !RequestQueue::shared().isBusy() && RequestQueue::shared().waitingCount() == 0; }, 5000);
        client.reset();
        server.reset();
        setAppConfig(savedConfig);
        TMsg::UnsubscribeAll();
    }

    // The table reads the genres resource, takes rows from context.genres and has Id, Name (at
    // most 100 characters) and a JSON Details field; the shape says whether that root must be an
    // object, a list or either. It uses the fixture's client, so SetUp must have run.
    std::unique_ptr<TVXRestFDMemTable> makeTable(JsonRootShape shape = JsonRootShape::Any)
    {
        auto table = std::make_unique<TVXRestFDMemTable>(QStringLiteral("TableGenres"));
        TRestTableDesign design;
        design.Resource = QStringLiteral("genres");
        design.RootElement = QStringLiteral("context.genres");
        design.RootShape = shape;
        design.Fields = {{QStringLiteral("Id"), FieldType::Integer},
                         {QStringLiteral("Name"), FieldType::String, 100},
                         {QStringLiteral("Details"), FieldType::Json}};
        table->Configure(design, client.get());
        return table;
    }

    // Spins the event loop until the callback fires; if it never does, the EXPECT fails and a
    // default result is returned so the caller's own checks report the rest.
    TServerResult run(TVXRestFDMemTable &table)
    {
        std::optional<TServerResult> result;
        table.RestRequestExecuteAsync([&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    AppConfig savedConfig;
    std::unique_ptr<ScriptedTlsServer> server;
    std::unique_ptr<RestClient> client;
    QStringList errorLines;
    QStringList connectionFailures;  // error lines the till logs but never reports
    QStringList serverFaults;        // error lines reported without the advice to restart
};

TEST_F(RestMisbehavingServerTest, ABrokenOrMisshapenAnswerIsAnErrorAndTheTableKeepsItsRows)
{
    // Announces 400 bytes, more than either break-off script sends, so the body always falls
    // short.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n";
    // A second server on another port; the redirect case points at it, and because it has its own
    // good answer a followed redirect would show up in its requests.
    ScriptedTlsServer elsewhere;
    ASSERT_TRUE(elsewhere.start());
    elsewhere.goodAnswer = ThreeGenres;
    const QByteArray redirect = "Location: " + elsewhere.baseUrl().toEncoded() + "genres";
    const QByteArray html = "<html><body><h1>Er ging iets mis</h1></body></html>";

    const MisbehaviourCase cases[] = {
        {"reset after the headers", breakOff(head, "", true), JsonRootShape::Any, TNotificationType::Error,
         "verbroken voordat het antwoord binnen was"},
        {"body shorter than announced", breakOff(head, TwoGenres.left(40), false), JsonRootShape::Any,
         TNotificationType::Error, "verbroken voordat het antwoord binnen was"},
        {"empty 200", answerWith(200, ""), JsonRootShape::Any, TNotificationType::Error, "leeg antwoord"},
        {"list where an object belongs", answerWith(200, TwoGenres), JsonRootShape::Object, TNotificationType::Error,
         "genres"},
        {"object where a list belongs", answerWith(200, R"({"context":{"genres":{"id":9,"name":"Los"}}})"),
         JsonRootShape::Array, TNotificationType::Error, "genres"},
        {"text in a record field", answerWith(200, R"({"context":{"genres":[{"id":9,"name":"Los","details":"tekst"}]}})"),
         JsonRootShape::Any, TNotificationType::Error, "'Details'"},
        {"record in a number field", answerWith(200, R"({"context":{"genres":[{"id":{"nr":9},"name":"Los"}]}})"),
         JsonRootShape::Any, TNotificationType::Error, "'Id'"},
        {"fraction in an integer field", answerWith(200, R"({"context":{"genres":[{"id":9.5,"name":"Los"}]}})"),
         JsonRootShape::Any, TNotificationType::Error, "'Id'"},
        {"integer field beyond its range", answerWith(200, R"({"context":{"genres":[{"id":4294967296,"name":"Los"}]}})"),
         JsonRootShape::Any, TNotificationType::Error, "'Id'"},
        {"bare value at the root", answerWith(200, R"({"context":{"genres":"geen"}})"), JsonRootShape::Any,
         TNotificationType::Error, "genres"},
        {"a drip past the deadline", drip(), JsonRootShape::Any, TNotificationType::Error, "niet binnen 0,3 seconden",
         300},
        {"announced length beyond the cap", answerWith(200, QByteArray(5000, ' ') + TwoGenres), JsonRootShape::Any,
         TNotificationType::Error, "groter dan"},
        {"unannounced length beyond the cap",
         [](QTcpSocket *socket, const QByteArray &) {
             // Without Content-Length and with Connection: close, the size is known only by
             // reading to the close; 5000 bytes exceed the 4096-byte cap.
             socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
             socket->write(QByteArray(5000, ' ') + TwoGenres);
             socket->disconnectFromHost();
         },
         JsonRootShape::Any, TNotificationType::Error, "groter dan"},
        {"HTML 401", answerWith(401, html, "text/html"), JsonRootShape::Any, TNotificationType::ErrorPopup, "HTTP 401"},
        {"HTML 404", answerWith(404, html, "text/html"), JsonRootShape::Any, TNotificationType::Error, "HTTP 404"},
        {"redirect to another port", answerWith(302, "", "text/plain", {redirect}), JsonRootShape::Any,
         TNotificationType::Error, "doorverwijzing"},
    };
    for (const MisbehaviourCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Set per case; both oversize cases send 5000 spaces before the JSON, so only the way the
        // size is learned differs.
        appConfig().RestMaxAnswerBytes = 4096;
        auto table = makeTable(c.shape);
        table->RestRequest().Deadline = 10000;
        // With the Object shape the root is one record, so the good answers must be single objects
        // and the table holds one row.
        const bool oneRecord = c.shape == JsonRootShape::Object;
        const int rowsBefore = oneRecord ? 1 : 2;
        server->goodAnswer = oneRecord ? R"({"context":{"genres":{"id":1,"name":"Toneel"}}})" : TwoGenres;
        ASSERT_FALSE(run(*table).HasError());
        ASSERT_EQ(table->recordCount(), rowsBefore);

        server->scriptNext(c.script);
        // Only the drip case lowers this, to 300 ms; it is put back at once so the following good
        // request is not cut short.
        table->RestRequest().Deadline = c.deadlineMs;
        const TServerResult result = run(*table);
        table->RestRequest().Deadline = 10000;
        EXPECT_EQ(result.NotificationType, c.type) << NotificationTypeName(result.NotificationType).toStdString();
        EXPECT_TRUE(result.Message.contains(QString::fromUtf8(c.messagePart))) << result.Message.toStdString();
        EXPECT_EQ(table->recordCount(), rowsBefore) << "the table keeps its rows";
        // asString reads the current record, still the first row from the good load.
        EXPECT_EQ(table->asString("Name"), "Toneel");

        // The queue moves on: the next request on the same table is read as usual.
        server->goodAnswer = oneRecord ? R"({"context":{"genres":{"id":3,"name":"Dans"}}})" : ThreeGenres;
        const TServerResult next = run(*table);
        EXPECT_FALSE(next.HasError()) << next.Message.toStdString();
        // Three rows (or the new single record) show the good answer after the failure really
        // replaced the table.
        EXPECT_EQ(table->recordCount(), oneRecord ? 1 : 3);
    }
    // Checked once after all cases, since the redirect case is the only one that names this
    // server.
    EXPECT_TRUE(elsewhere.requests.isEmpty()) << "a redirect to another origin is never followed";
}

// What the cashier and the operator get for each kind of answer: the server's envelope whatever
// its status, the Dutch text of the status when there is none, and for an answer the table
// cannot take an error naming the resource (or the field) while the table keeps its rows. Only
// a failure of the server or an answer it cannot read is mailed (an error line), and neither
// advises a restart; a refusal in the server's own words is neither.
TEST_F(RestMisbehavingServerTest, EveryStatusAndBodyGivesOneClearResultAndTheTableKeepsItsRows)
{
    // A JSON envelope carrying its own error text; below 500 the cases expect that text whatever
    // the status, from 500 up the status text replaces it.
    const QByteArray refusal =
        R"({"hasMessage":true,"confirmationMessage":"","hasError":true,"notification":2,"message":"Ongeldige invoer"})";
    // Notification 5 in the envelope makes the result a pop-up instead of a plain error.
    const QByteArray popup = R"({"hasMessage":true,"hasError":true,"notification":5,"message":"Kaart geblokkeerd"})";
    const QByteArray html = "<html><body><h1>Er ging iets mis</h1></body></html>";
    // Wraps row objects in the envelope and root the table reads, so only the row members vary.
    auto genres = [](const char *row) {
        return QByteArray(R"({"notification":4,"context":{"genres":[)") + row + "]}}";
    };
    const QString unreadable = QStringLiteral("Het antwoord van de server op genres kon niet worden gelezen.");
    // The field name is filled in per case with arg.
    const QString wrongKind =
        QStringLiteral("Het antwoord van de server op genres kon niet worden gelezen: het veld '%1' bevat een waarde "
                       "van de verkeerde soort.");
    // NoReport expects no error line at all; ServerFault expects exactly one, which must also be a
    // server fault.
    enum Report { NoReport, ServerFault };
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QByteArray type;
        TNotificationType result;
        QString message;
        Report report;
        int rowsAfter = 2;   // the two rows from before, unless the answer is taken
    };
    const Case cases[] = {
        {"200 refusal", 200, refusal, "application/json", TNotificationType::Error, "Ongeldige invoer", NoReport},
        {"400 refusal", 400, refusal, "application/json", TNotificationType::Error, "Ongeldige invoer", NoReport},
        {"403 refusal", 403, refusal, "application/json", TNotificationType::Error, "Ongeldige invoer", NoReport},
        {"404 refusal", 404, refusal, "application/json", TNotificationType::Error, "Ongeldige invoer", NoReport},
        {"409 refusal", 409, refusal, "application/json", TNotificationType::Error, "Ongeldige invoer", NoReport},
        {"418 refusal", 418, refusal, "application/json", TNotificationType::Error, "Ongeldige invoer", NoReport},
        {"422 refusal", 422, refusal, "application/json", TNotificationType::Error, "Ongeldige invoer", NoReport},
        {"400 pop-up", 400, popup, "application/json", TNotificationType::ErrorPopup, "Kaart geblokkeerd", NoReport},
        {"500 refusal", 500, refusal, "application/json", TNotificationType::Error, "Fout op de server (HTTP 500).",
         ServerFault},
        {"503 refusal", 503, refusal, "application/json", TNotificationType::Error, "Fout op de server (HTTP 503).",
         ServerFault},
        {"400 HTML", 400, html, "text/html", TNotificationType::Error, "De server weigert de aanvraag (HTTP 400).", NoReport},
        {"418 empty", 418, "", "text/plain", TNotificationType::Error, "De server weigert de aanvraag (HTTP 418).", NoReport},
        {"422 list", 422, "[1,2,3]", "application/json", TNotificationType::Error,
         "De server weigert de aanvraag (HTTP 422).", NoReport},
        {"500 HTML", 500, html, "text/html", TNotificationType::Error, "Fout op de server (HTTP 500).", ServerFault},
        {"500 empty", 500, "", "text/plain", TNotificationType::Error, "Fout op de server (HTTP 500).", ServerFault},
        {"200 HTML", 200, html, "text/html", TNotificationType::Error, unreadable, ServerFault},
        {"200 broken JSON", 200, R"({"context":{"genres":[{"name":"Toneel)", "application/json", TNotificationType::Error,
         unreadable, ServerFault},
        {"200 empty", 200, "", "application/json", TNotificationType::Error,
         "De server gaf een leeg antwoord op genres.", ServerFault},
        {"200 list", 200, "[1,2,3]", "application/json", TNotificationType::Error, unreadable, ServerFault},
        {"200 number", 200, "42", "application/json", TNotificationType::Error, unreadable, ServerFault},
        {"200 text", 200, R"("genres")", "application/json", TNotificationType::Error, unreadable, ServerFault},
        {"text in an integer field", 200, genres(R"({"id":"abc","name":"Los"})"), "application/json",
         TNotificationType::Error, wrongKind.arg("Id"), ServerFault},
        {"number text in an integer field", 200, genres(R"({"id":"9","name":"Los"})"), "application/json",
         TNotificationType::Error, wrongKind.arg("Id"), ServerFault},
        {"truth in an integer field", 200, genres(R"({"id":true,"name":"Los"})"), "application/json",
         TNotificationType::Error, wrongKind.arg("Id"), ServerFault},
        {"list in a text field", 200, genres(R"({"id":9,"name":["t1","t2"]})"), "application/json",
         TNotificationType::Error, wrongKind.arg("Name"), ServerFault},
        {"record in a text field", 200, genres(R"({"id":9,"name":{"nl":"Los"}})"), "application/json",
         TNotificationType::Error, wrongKind.arg("Name"), ServerFault},
        {"wrong member in a later row", 200, genres(R"({"id":9,"name":"Los"},{"id":10,"name":[]})"), "application/json",
         TNotificationType::Error, wrongKind.arg("Name"), ServerFault},
        // What the server legitimately sends is taken.
        {"number and null in text fields", 200, genres(R"({"id":9,"name":7},{"id":null,"name":null,"details":null})"),
         "application/json", TNotificationType::Information, "", NoReport, 2},
        {"one row", 200, genres(R"({"id":9,"name":"Los","details":{"a":[1]}})"), "application/json",
         TNotificationType::Information, "", NoReport, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto table = makeTable();
        server->goodAnswer = TwoGenres;
        ASSERT_FALSE(run(*table).HasError());
        ASSERT_EQ(table->recordCount(), 2);
        // Cleared after the good load, so only log lines from the bad answer are counted.
        errorLines.clear();
        serverFaults.clear();
        connectionFailures.clear();

        server->scriptNext(answerWith(c.status, c.body, c.type));
        const TServerResult result = run(*table);
        EXPECT_EQ(result.NotificationType, c.result) << NotificationTypeName(result.NotificationType).toStdString();
        EXPECT_EQ(result.Message, c.message);
        // An Information result means the answer replaced the rows, so the old first row is not
        // checked then.
        const bool taken = c.result == TNotificationType::Information;
        EXPECT_EQ(table->recordCount(), c.rowsAfter);
        if (!taken) {
            EXPECT_EQ(table->asString("Name"), "Toneel") << "the table keeps its rows";
        }
        // A refusal with a status is the server's answer, never a failure to get one.
        EXPECT_EQ(result.StatusCode, c.status);
        // Every case gets a status back, so none may be logged as a connection failure.
        EXPECT_TRUE(connectionFailures.isEmpty());
        EXPECT_EQ(errorLines.size(), c.report == NoReport ? 0 : 1) << errorLines.join(u'|').toStdString();
        // Equal lists mean each error line is a server fault and no other kind of error line
        // slipped in; with NoReport both are empty.
        EXPECT_EQ(serverFaults, errorLines) << "a fault of the server never asks for a restart";
        // The reader's own detail is for the log: the cashier's text has no English in it.
        for (const char *english : {"JSON", "offset", "holds", "object", "expected"})
            EXPECT_FALSE(result.Message.contains(QLatin1String(english))) << result.Message.toStdString();
    }
}

TEST_F(RestMisbehavingServerTest, AServerPageEchoingTheRequestIsLoggedWithoutSecretsOrForgedLines)
{
    // Secret header values that the server's page will echo back in its body.
    client->setHeader(QStringLiteral("pw"), QStringLiteral("Geheim-pw"));
    client->setHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer Geheim-token"));
    // An error page that shows what it received, and a body that tries to start a log line.
    server->scriptNext([](QTcpSocket *socket, const QByteArray &request) {
        // The body holds the raw request with its headers, then CR LF and a line shaped like a log
        // entry.
        ScriptedTlsServer::answer(socket, 500, "<pre>" + request + "</pre>\r\n2026-01-01 [ERROR] vervalst", "text/html");
    });
    auto table = makeTable();
    const TServerResult result = run(*table);
    EXPECT_TRUE(result.HasError());
    // A 500 came after the request arrived, so whether the work was done is unknown.
    EXPECT_TRUE(result.OutcomeUnknown) << "the server may have done the work before it failed";
    ASSERT_EQ(errorLines.size(), 1);
    const QString line = errorLines.first();
    EXPECT_FALSE(line.contains("Geheim")) << line.toStdString();
    // The body's CR LF must be escaped, which the next check shows as literal backslash sequences.
    EXPECT_EQ(line.count(u'\n'), 1) << "only the layer's own line break: " << line.toStdString();
    EXPECT_TRUE(line.contains("\\r\\n2026-01-01 [ERROR] vervalst"));
}

TEST_F(RestMisbehavingServerTest, TransportFailuresSayWhatHappened)
{
    // A server that does not speak TLS is not a certificate problem.
    ScriptedTlsServer plain(false);
    ASSERT_TRUE(plain.start());
    plain.goodAnswer = TwoGenres;
    client->setBaseUrl(plain.baseUrl().toString());
    auto table = makeTable();
    TServerResult result = run(*table);
    EXPECT_TRUE(result.HasError());
    EXPECT_FALSE(result.Message.contains("certificaat")) << result.Message.toStdString();
    EXPECT_TRUE(result.Message.contains("TLS")) << result.Message.toStdString();

    EXPECT_FALSE(result.OutcomeUnknown) << "the request never reached a server";
    // The cashier reads the connection text first; the network layer's English only in the log.
    EXPECT_TRUE(result.Message.startsWith(Translate(TLangRes::ServerConnectionError))) << result.Message.toStdString();
    EXPECT_FALSE(result.Message.contains(QStringLiteral("handshake"), Qt::CaseInsensitive)) << result.Message.toStdString();
    // The handshake failure is the only error line and counts as a connection failure.
    ASSERT_EQ(connectionFailures.size(), 1);
    EXPECT_EQ(connectionFailures, errorLines);

    // A server that takes the request and stays silent: the deadline ends it, well before
    // the read time-out, and the request did reach the server.
    client->setBaseUrl(server->baseUrl().toString());
    // Accepts the request and never answers.
    server->scriptNext([](QTcpSocket *, const QByteArray &) {});
    table->RestRequest().Deadline = 500;
    result = run(*table);
    // The deadline of 500 ms appears in seconds with a decimal comma.
    EXPECT_TRUE(result.Message.contains("niet binnen 0,5 seconden")) << result.Message.toStdString();
    EXPECT_TRUE(result.Message.startsWith(Translate(TLangRes::GenericConnectionError))) << result.Message.toStdString();
    EXPECT_TRUE(result.OutcomeUnknown);
    // The deadline adds a second connection failure, which is also an error line.
    EXPECT_EQ(connectionFailures.size(), 2);

    // A server failure stays an error to report.
    server->scriptNext([](QTcpSocket *socket, const QByteArray &) { ScriptedTlsServer::answer(socket, 500, "kapot", "text/plain"); });
    table->RestRequest().Deadline = 10000;
    result = run(*table);
    EXPECT_TRUE(result.HasError());
    EXPECT_EQ(connectionFailures.size(), 2);
    // Three error lines: the TLS failure, the deadline and this 500, of which only the first two
    // are connection failures.
    EXPECT_EQ(errorLines.size(), 3);
}

} // namespace
