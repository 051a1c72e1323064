/*
 * Tests TAdyenTerminalPayment and the print helpers against the FakeServer of TerminalFixture.
 * Each test first scripts the server (delays, status codes, dropped sockets) or queues terminal
 * outcomes. It then calls the client and waits with waitUntil for the asynchronous completion
 * before inspecting the requests the server recorded. A payment's service id is the attempt number
 * followed by the order id, so a repeated id is treated as a resend. Prints from all clients go
 * out one at a time, and ticket runs number their prints under a prefix of their own.
 */
#include "payments/AdyenTerminalPrint.h"
#include "support/TerminalFixture.h"
#include "payments/uAdyenTerminalPayment.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Counts how often the completion ran and keeps the last status. The lambda captures this, so the
// PaymentCall must outlive any completion the client may still deliver.
struct PaymentCall {
    int calls = 0;
    TTerminalOrderStatus status;
    auto callback()
    {
        return [this](const TTerminalOrderStatus &s) {
            ++calls;
            status = s;
        };
    }
};

struct PrintCall {
    int calls = 0;
    TAdyenResult result;
    auto callback()
    {
        return [this](const TAdyenResult &r) {
            ++calls;
            result = r;
        };
    }
};

// Walks SaleToPOIRequest, PrintRequest and PrintOutput. A missing key yields an empty QJsonObject,
// not a failure.
QJsonObject printOutput(const RecordedRequest &request)
{
    return request.jsonObject().value("SaleToPOIRequest").toObject().value("PrintRequest").toObject()
        .value("PrintOutput").toObject();
}

} // namespace

using AdyenTerminalClient = TerminalFixture;

// Each case sets the expected success, the reason given to the cashier and whether the outcome is
// unknown. Outcome stays unknown whenever no verdict came back, because the card may have been
// charged. A 401 or 403 is reported as a refused key with a known outcome.
TEST_F(AdyenTerminalClient, PaymentOutcomes)
{
    struct Case {
        const char *what;
        std::function<void(FakeServer &, TAdyenTerminalPayment &)> arrange;
        bool success;
        QString reason;
        bool unknown;  // no verdict of the terminal: the card may have been charged
    };
    // The terminal charges the card, then answers this way instead of with its response.
    auto chargedThen = [](int httpStatus, const QByteArray &body = {}) {
        // The queued payment is charged by the fake terminal, and its answer is replaced by the
        // given HTTP status and body.
        return [httpStatus, body](FakeServer &s, TAdyenTerminalPayment &) {
            FakeTerminalPayment charged;
            charged.answerHttpStatus = httpStatus;
            charged.answerBody = body;
            s.state().terminal.nextPayments << charged;
        };
    };
    const Case cases[] = {
        {"success", {}, true, "", false},
        {"refused with a reason",
         [](FakeServer &s, TAdyenTerminalPayment &) {
             s.state().terminal.nextPayments << refusedPayment("tid=9&refusalReason=Not%20enough%20balance");
         },
         false, "Not enough balance", false},
        {"event notification",
         [](FakeServer &s, TAdyenTerminalPayment &) {
             FakeTerminalPayment busy;
             busy.eventNotification = true;
             busy.eventDetails = "message=Terminal%20in%20use";
             s.state().terminal.nextPayments << busy;
         },
         false, "message=Terminal in use", false},
        {"an answer that is not JSON",
         [](FakeServer &s, TAdyenTerminalPayment &) {
             FakeScript script;
             script.body = QByteArray("<html>gateway</html>");
             s.script("sync", script);
         },
         false, AdyenErrorReason(), true},
        {"401", [](FakeServer &s, TAdyenTerminalPayment &) { s.script401("sync"); }, false, AdyenKeyRefusedReason(401),
         false},
        {"403", [](FakeServer &s, TAdyenTerminalPayment &) { s.scriptStatus("sync", 403, 2); }, false,
         AdyenKeyRefusedReason(403), false},
        {"charged, then 404", chargedThen(404), false, AdyenErrorReason(), true},
        {"charged, then 408", chargedThen(408), false, AdyenErrorReason(), true},
        {"charged, then 502", chargedThen(502), false, AdyenErrorReason(), true},
        {"charged, then JSON without a verdict", chargedThen(0, R"({"SaleToPOIResponse":{}})"), false,
         AdyenErrorReason(), true},
        {"a closed socket", [](FakeServer &s, TAdyenTerminalPayment &) { s.scriptDrop("sync"); }, false,
         AdyenErrorReason(), true},
        {"a hang past the time-out",
         [](FakeServer &s, TAdyenTerminalPayment &t) {
             // The scripted delay is far beyond the 300 ms client time-out, so the time-out
             // decides the case.
             s.scriptDelay("sync", 600000);
             t.SetTimeoutMs(300);
         },
         false, AdyenErrorReason(), true},
    };
    // Each case is a payment of an order of its own: the terminal takes a request under a service
    // id it has seen as a resend of that payment.
    int orderId = 4710;
    // Scripts and recordings are cleared per case, so one case's failure script or requests never
    // leak into the next.
    for (const Case &c : cases) {
        server->clearScripts();
        server->clearRecording();
        TAdyenTerminalPayment client(kApiKey, "Kassa Foyer", "V400m-346123456");
        if (c.arrange)
            c.arrange(*server, client);
        PaymentCall call;
        const QString order = QString::number(++orderId);
        // With attempt 1 and order 4711, the expected service id is "14711".
        client.SendOrder(order, 1, Currency::fromCents(1250), false, call.callback());
        // The completion must arrive through the event loop; a synchronous call would let callers
        // see the result before SendOrder returns.
        EXPECT_EQ(call.calls, 0) << c.what << ": the completion never runs inside the call";
        ASSERT_TRUE(waitUntil([&] { return call.calls > 0; })) << c.what;
        EXPECT_FALSE(client.PaymentInFlight()) << c.what;
        EXPECT_EQ(call.calls, 1) << c.what;
        EXPECT_EQ(call.status.Status == TTerminalOrderResultStatus::torSuccess, c.success) << c.what;
        EXPECT_EQ(call.status.Reason, c.reason) << c.what;
        EXPECT_EQ(call.status.OutcomeUnknown, c.unknown) << c.what;
        ASSERT_FALSE(server->requestsFor("sync").isEmpty()) << c.what;
        const RecordedRequest sent = server->requestsFor("sync").first();
        // The recorded request must carry the API key unchanged in the x-api-key header.
        EXPECT_EQ(sent.rawHeader("x-api-key"), kApiKey.toUtf8()) << c.what << ": the key goes as it is";
        EXPECT_EQ(sent.header("User-Agent"), "VX-Tillora") << c.what;
        EXPECT_EQ(sentServiceIds().first(), QStringLiteral("1") + order) << c.what;
        EXPECT_EQ(LastServiceId(), QStringLiteral("1") + order) << c.what;
    }
    // Removes the last case's scripts so no hang or failure is left on the shared server.
    server->clearScripts();
}

// A request under a service id the terminal has seen is a resend of that payment: charged
// nothing, and answered with the earlier payment's result.
TEST_F(AdyenTerminalClient, AResendUnderAServiceIdSeenIsChargedNothing)
{
    // The second SendOrder reuses order 4711 and attempt 1, so it carries service id "14711"
    // again. It is answered with the first payment's success, despite its different amount and the
    // refusal queued for it.
    TAdyenTerminalPayment client(kApiKey, "Kassa Foyer", "V400m-346123456");
    PaymentCall first;
    client.SendOrder("4711", 1, Currency::fromCents(1250), false, first.callback());
    ASSERT_TRUE(waitUntil([&] { return first.calls > 0; }));
    ASSERT_EQ(first.status.Status, TTerminalOrderResultStatus::torSuccess);
    FakeTerminalPayment refused;
    refused.result = QStringLiteral("Failure");
    terminal().nextPayments << refused;

    PaymentCall again;
    client.SendOrder("4711", 1, Currency::fromCents(4500), false, again.callback());
    ASSERT_TRUE(waitUntil([&] { return again.calls > 0; }));
    EXPECT_EQ(again.status.Status, TTerminalOrderResultStatus::torSuccess);
    EXPECT_EQ(terminal().chargedServiceIds, QStringList({"14711"}));
    EXPECT_EQ(terminal().nextPayments.size(), 1) << "the resend took no payment of its own";
    // Empties the queue of the refusal the resend never consumed.
    terminal().nextPayments.clear();
}

// The cashier aborts while the card is being read; the card was charged before the abort
// arrived, so the payment's own answer is success, and it is reported (once).
TEST_F(AdyenTerminalClient, AnAbortNeverLosesTheLateAnswer)
{
    // Holds the payment's answer, so the abort is sent while the payment is still open.
    server->scriptDelay("sync", 600000);
    TAdyenTerminalPayment client(kApiKey, "Kassa Foyer", "V400m-346123456");
    PaymentCall payment;
    client.SendOrder("4711", 2, Currency::fromCents(2000), true, payment.callback());
    ASSERT_TRUE(waitUntil([&] { return server->delayedAnswerCount() == 1; }));

    int aborts = 0;
    bool taken = false;
    // The abort goes under the payment's own service id, "24711" for attempt 2. It is accepted,
    // while the payment completion stays pending and PaymentInFlight stays true.
    client.CancelOrder([&](bool ok) {
        ++aborts;
        taken = ok;
    });
    ASSERT_TRUE(waitUntil([&] { return aborts == 1; }));
    EXPECT_TRUE(taken);
    EXPECT_EQ(terminal().abortedServiceIds, QStringList({"24711"}));
    EXPECT_EQ(payment.calls, 0);
    EXPECT_TRUE(client.PaymentInFlight());

    // Releasing the held answer delivers the late success exactly once, after the abort has
    // already completed.
    server->releaseDelayedAnswers();
    ASSERT_TRUE(waitUntil([&] { return payment.calls > 0; }));
    EXPECT_EQ(payment.calls, 1);
    EXPECT_EQ(payment.status.Status, TTerminalOrderResultStatus::torSuccess);
    EXPECT_EQ(terminal().chargedServiceIds, QStringList({"24711"}));

    // Request 0 is the payment and request 1 the abort; the abort body must name the SaleID and
    // the payment's ServiceID.
    const QByteArray abortBody = server->requestsFor("sync").at(1).body;
    EXPECT_TRUE(abortBody.contains(R"("SaleID":"Kassa Foyer","ServiceID":"24711"} } } })")) << abortBody.toStdString();
}

// Two clients with different devices share one print queue: the second request is sent only after
// the first answer arrives, so the server never sees more than one request in flight.
TEST_F(AdyenTerminalClient, PrintsOfAllClientsGoOutOneAfterTheOther)
{
    server->scriptDelay("sync", 600000);
    TAdyenTerminalPayment first(kApiKey, "Kassa Foyer", "V400m-1");
    TAdyenTerminalPayment second(kApiKey, "Bar \"boven\"", "V400m-2");
    QStringList done;
    // Each completion appends its id plus ResultOk as a digit, so a successful "doc-1" records
    // "doc-11".
    first.PrintOrder("doc-1", {}, R"({"Text":"Bon"})", [&](const TAdyenResult &r) { done << "doc-1" + QString::number(r.ResultOk); });
    second.PrintQRCode("qr-1", "T-1", [&](const TAdyenResult &r) { done << "qr-1" + QString::number(r.ResultOk); });
    ASSERT_TRUE(waitUntil([&] { return server->delayedAnswerCount() == 1; }));
    EXPECT_EQ(sentServiceIds(), QStringList({"doc-1"})) << "the second waits for the first's answer";

    server->releaseDelayedAnswers();
    ASSERT_TRUE(waitUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(done, QStringList({"doc-11", "qr-11"}));
    EXPECT_EQ(sentServiceIds(), QStringList({"doc-1", "qr-1"}));
    EXPECT_EQ(server->maxInFlight(), 1);
    // The quoted SaleID must survive JSON escaping and come back unchanged.
    EXPECT_EQ(server->requestsFor("sync").at(1).jsonObject().value("SaleToPOIRequest").toObject()
                  .value("MessageHeader").toObject().value("SaleID").toString(),
              "Bar \"boven\"");
}

// HTTP 500 and 401 are reported as "Adyen http statuscode: N" after one request. A print line that
// does not parse as a list of objects fails before anything is sent.
TEST_F(AdyenTerminalClient, PrintFailures)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
        QString line;
        QString message;
        bool sent;
    };
    const QString line = R"({"Text":"x"})";
    const Case cases[] = {
        {"500", [&] { server->script500("sync"); }, line, "Adyen http statuscode: 500", true},
        {"401", [&] { server->script401("sync"); }, line, "Adyen http statuscode: 401", true},
        {"a fragment that is not a list of objects", {}, R"({"Text":"x"}]}, {"a":)", "The print line is not a list of output texts.", false},
    };
    for (const Case &c : cases) {
        server->clearScripts();
        server->clearRecording();
        if (c.arrange)
            c.arrange();
        TAdyenTerminalPayment client(kApiKey, "Kassa", "V400m-1");
        PrintCall call;
        client.PrintOrder("s1", {}, c.line, call.callback());
        ASSERT_TRUE(waitUntil([&] { return call.calls > 0; })) << c.what;
        EXPECT_FALSE(call.result.ResultOk) << c.what;
        EXPECT_EQ(call.result.msg, c.message) << c.what;
        EXPECT_EQ(server->requestsFor("sync").size(), c.sent ? 1 : 0) << c.what;
    }

    // The endpoint is HTTPS or nothing is sent.
    server->clearRecording();
    // The fifth argument replaces the endpoint. A plain http URL makes both the print and the
    // payment fail without any request reaching the server.
    TAdyenTerminalPayment plain(kApiKey, "Kassa", "V400m-1", nullptr,
                                "http://127.0.0.1:" + QString::number(server->port()) + "/sync");
    PrintCall print;
    PaymentCall payment;
    plain.PrintOrder("s1", {}, line, print.callback());
    plain.SendOrder("1", 1, Currency::fromCents(100), false, payment.callback());
    ASSERT_TRUE(waitUntil([&] { return print.calls > 0 && payment.calls > 0; }));
    EXPECT_FALSE(print.result.ResultOk);
    EXPECT_EQ(payment.status.Reason, AdyenErrorReason());
    EXPECT_TRUE(server->requests().isEmpty());
}

// The ticket text is split on "{||}", and blank line endings are tolerated. A "{!T-1!}" marker is
// stripped to "T-1" in the text and also becomes the ticket's barcode. A ticket without a marker
// gets an empty barcode.
TEST_F(AdyenTerminalClient, TicketRunsKeepTheirOwnIdsAndBillsContinueTheCounter)
{
    PrintCall run;
    SendPrintTicketsToAdyen("Kassa Foyer", "V400m-1", kApiKey,
                            "{\"Text\":\"Rij 1 {!T-1!}\"}\r\n{||}{\"Text\":\"Rij 2 {!T-2!}\"}{||}{\"Text\":\"Rij 3\"}\n",
                            run.callback());
    // A bill asked for while the run prints does not touch the run's prefix or counter.
    PrintCall bill;
    SendPrintHorecaToAdyen("B", "Kassa Foyer", "V400m-1", bill.callback(), R"({"Text":"Bon"})", kApiKey);
    ASSERT_TRUE(waitUntil([&] { return run.calls > 0 && bill.calls > 0; }));
    EXPECT_TRUE(run.result.ResultOk) << run.result.msg.toStdString();
    EXPECT_TRUE(bill.result.ResultOk);

    QStringList runIds = sentServiceIds();
    // The bill's id has "B" right after the 7-character prefix, which tells it apart from the
    // run's "p"/"q" ids.
    const QString billId = *std::find_if(runIds.begin(), runIds.end(), [](const QString &id) { return id.mid(7, 1) == "B"; });
    runIds.removeAll(billId);
    ASSERT_EQ(runIds.size(), 6);
    const QString prefix = runIds.first().left(7);
    // Each ticket sends a document and then a barcode, so three tickets give six ids: p0, q1, p1,
    // q2, p2, q3.
    const QStringList expected = {prefix + "p0", prefix + "q1", prefix + "p1", prefix + "q2", prefix + "p2", prefix + "q3"};
    EXPECT_EQ(runIds, expected);
    EXPECT_NE(billId.left(7), prefix);

    QStringList texts, barcodes;
    for (const RecordedRequest &request : server->requestsFor("sync")) {
        const QJsonObject output = printOutput(request);
        const QJsonObject content = output.value("OutputContent").toObject();
        // Text prints carry DocumentQualifier "Document"; every other print is read as a barcode.
        if (output.value("DocumentQualifier") == "Document")
            texts << content.value("OutputText").toArray().first().toObject().value("Text").toString();
        else
            barcodes << content.value("OutputBarcode").toObject().value("BarcodeValue").toString();
    }
    EXPECT_EQ(texts.filter("Rij"), QStringList({"Rij 1 T-1", "Rij 2 T-2", "Rij 3"}));
    // Four texts: the three tickets plus the bill printed during the run.
    EXPECT_EQ(texts.size(), 4);
    EXPECT_EQ(barcodes, QStringList({"T-1", "T-2", ""}));

    // A bill after the run: a new prefix, then B, then the run's counter.
    server->clearRecording();
    PrintCall after;
    SendPrintHorecaToAdyen("B", "Kassa Foyer", "V400m-1", after.callback(), R"({"Text":"Bon"})", kApiKey);
    ASSERT_TRUE(waitUntil([&] { return after.calls > 0; }));
    const QString afterId = sentServiceIds().value(0);
    // After the run, which ended at q3, the next bill gets a fresh prefix and carries "B3".
    EXPECT_EQ(afterId.mid(7), "B3");
    EXPECT_NE(afterId.left(7), prefix);
}

TEST_F(AdyenTerminalClient, AFailedTicketIsReportedAndTheRestStillPrint)
{
    int received = 0;
    // The handler counts arriving requests and turns on the 500 script when the second one
    // arrives. One ticket's failure fails the whole run, yet all six prints are still sent.
    QObject::connect(server.get(), &FakeServer::requestReceived, server.get(), [&](const FakeRequest &) {
        if (++received == 2)
            server->script500("sync");  // the third print: the second ticket's document
    });
    PrintCall run;
    SendPrintTicketsToAdyen("Kassa", "V400m-1", kApiKey, R"({"Text":"1"}{||}{"Text":"2"}{||}{"Text":"3"})",
                            run.callback());
    ASSERT_TRUE(waitUntil([&] { return run.calls > 0; }));
    EXPECT_FALSE(run.result.ResultOk);
    EXPECT_EQ(run.result.msg, "Adyen http statuscode: 500");
    EXPECT_EQ(server->requestsFor("sync").size(), 6);

    PrintCall empty;
    // A ticket text of only whitespace has no tickets. It still completes asynchronously, with a
    // failure, and sends no request.
    SendPrintTicketsToAdyen("Kassa", "V400m-1", kApiKey, " \r\n", empty.callback());
    EXPECT_EQ(empty.calls, 0);
    ASSERT_TRUE(waitUntil([&] { return empty.calls > 0; }));
    EXPECT_FALSE(empty.result.ResultOk);
    EXPECT_EQ(server->requestsFor("sync").size(), 6);
}

TEST_F(AdyenTerminalClient, TheKeyAndCardDataStayOutOfTheLog)
{
    QTemporaryDir folder;
    // Logging goes to a temporary folder, so the test reads exactly this run's log file.
    Log::init(folder.path(), "terminal");
    // The refusal details carry a card holder name and card summary next to the result and reason.
    terminal().nextPayments << refusedPayment("cardHolderName=J%20Jansen&cardSummary=4242&result=Refused&refusalReason=Blocked%20card");
    TAdyenTerminalPayment client(kApiKey, "Kassa", "V400m-1");
    PaymentCall call;
    client.SendOrder("77", 1, Currency::fromCents(500), false, call.callback());
    ASSERT_TRUE(waitUntil([&] { return call.calls > 0; }));
    EXPECT_EQ(call.status.Reason, "Blocked card");
    Log::flush();
    QFile file(Log::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // Shut down only after the file has been read, since the log was flushed and the file opened
    // above.
    Log::shutdown();
    // The result and reason must be logged decoded, while the API key, holder name and card digits
    // must not appear.
    EXPECT_TRUE(log.contains("result=Refused&refusalReason=Blocked card")) << log.toStdString();
    for (const char *secret : {"AQE-test-key", "Jansen", "4242"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST(AdyenTerminalEndpoints, ComeFromTheIniWithTheProvidersHostsAsDefaults)
{
    QTemporaryDir folder;
    const AppConfig defaults = AppConfig::Load(folder.path());
    // With no ini file, the endpoints default to the public live and test terminal hosts.
    EXPECT_EQ(defaults.TerminalLiveEndpoint, "https://terminal-api-live.adyen.com/sync");
    EXPECT_EQ(defaults.TerminalTestEndpoint, "https://terminal-api-test.adyen.com/sync");
    {
        // The QSettings sits in its own block so its destructor writes the ini file before
        // AppConfig::Load reads it.
        QSettings ini(folder.filePath("tillora.ini"), QSettings::IniFormat);
        ini.setValue("Terminal/LiveEndpoint", "https://pay.example.test/sync");
        ini.setValue("Terminal/TestEndpoint", "https://pay-test.example.test/sync");
    }
    const AppConfig read = AppConfig::Load(folder.path());
    EXPECT_EQ(read.TerminalLiveEndpoint, "https://pay.example.test/sync");
    EXPECT_EQ(read.TerminalTestEndpoint, "https://pay-test.example.test/sync");
}

// The demo's lost payment: the first payment of an order whose cents end in the demo's digits
// is charged, its answer lost and its status left in progress; the next payment of that order,
// and payments of other amounts, are answered as usual.
TEST_F(AdyenTerminalClient, TheDemoLosesTheFirstAnswerOfAnAmountEndingInItsCents)
{
    // Only amounts whose cents end in "14" lose their answer, so 1215 is answered and the first
    // 1214 attempt is not.
    terminal().demoLostAnswerCents = QStringLiteral("14");
    const struct {
        const char *what;
        int attempt;
        int64_t cents;
        bool answered;
    } steps[] = {
        {"another amount", 1, 1215, true},
        {"the first of the order", 2, 1214, false},
        {"the next of the order", 3, 1214, true},
    };
    TAdyenTerminalPayment client(kApiKey, "Kassa Foyer", "V400m-346123456");
    for (const auto &step : steps) {
        PaymentCall call;
        client.SendOrder("4711", step.attempt, Currency::fromCents(step.cents), false, call.callback());
        ASSERT_TRUE(waitUntil([&] { return call.calls > 0; })) << step.what;
        EXPECT_EQ(call.status.Status == TTerminalOrderResultStatus::torSuccess, step.answered) << step.what;
        EXPECT_EQ(call.status.OutcomeUnknown, !step.answered) << step.what;
    }
    // All three attempts were charged, including the one whose answer was lost.
    EXPECT_EQ(terminal().chargedServiceIds, QStringList({"14711", "24711", "34711"}));

    TTerminalPaymentCheck check;
    bool checked = false;
    // 500 cents ends in "00", so order 4712 loses its answer. Once the payment is no longer in
    // flight, CheckLastPayment sees a status still in progress and reports the fate as Unknown.
    terminal().demoLostAnswerCents = QStringLiteral("00");
    client.SendOrder("4712", 1, Currency::fromCents(500), false, [](const TTerminalOrderStatus &) {});
    ASSERT_TRUE(waitUntil([&] { return !client.PaymentInFlight(); }));
    client.CheckLastPayment([&](const TTerminalPaymentCheck &c) {
        check = c;
        checked = true;
    });
    ASSERT_TRUE(waitUntil([&] { return checked; }));
    EXPECT_EQ(check.Fate, TTerminalPaymentFate::Unknown) << "its status stays in progress";
}
