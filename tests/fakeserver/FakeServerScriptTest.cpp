/*
 * Tests the script queue that can take over a route's next answers. Scripts can set statuses and
 * envelopes, broken or raw bodies, repeat counts and method filters, delays held until released,
 * dropped connections, and lost answers after the work was done. The fixture routes "shows" and
 * "orders/{id}" for GET and POST to one handler. That handler counts its runs and tags its answer
 * "from":"route", so fromRoute and routeCalls tell whether a script answered or let the request
 * through. In these tests a plain script covers one matching request, `times` changes that, and
 * clearScripts drops whatever is still queued.
 */
#include "RawClientFixture.h"

#include "support/TestSupport.h"

#include <QJsonDocument>
#include <functional>

// A server whose "shows" resource counts how often it ran, so a test sees whether a script
// replaced the route or let it through.
class FakeServerScripts : public RawClientFixture
{
protected:
    void SetUp() override
    {
        RawClientFixture::SetUp();
        // One lambda serves all four routes, so routeCalls counts runs across both paths and both
        // methods.
        const auto answer = [this](const FakeRequest &) {
            ++routeCalls;
            return FakeResponse::envelope(Notification::Information, {}, {{QStringLiteral("from"), QStringLiteral("route")}});
        };
        server.route(QStringLiteral("GET"), QStringLiteral("shows"), answer);
        server.route(QStringLiteral("POST"), QStringLiteral("shows"), answer);
        server.route(QStringLiteral("GET"), QStringLiteral("orders/{id}"), answer);
        server.route(QStringLiteral("POST"), QStringLiteral("orders/{id}"), answer);
    }

    // Both conditions are needed: a scripted 200 envelope has status 200 but no "from" member.
    static bool fromRoute(const HttpAnswer &answer)
    {
        return answer.status == 200 && parsed(answer).value(QStringLiteral("from")).toString() == QStringLiteral("route");
    }

    int routeCalls = 0;
};

TEST_F(FakeServerScripts, ReplaceTheNextAnswerThenLeaveTheRouteAgain)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeServer &)> arrange;
        int status;
        int notification;
        const char *message;
        bool hasError;
    };
    // hasError follows the notification, not the status. Warning gives false even at 409, and
    // ErrorPopup gives true even at 200. A script with only a status gets an Error envelope with
    // an empty message.
    const Case cases[] = {
        {"status and envelope", [](FakeServer &s) { s.scriptStatus(QStringLiteral("shows"), 409, Notification::Warning, QStringLiteral("Voorstelling is vol")); },
         409, Notification::Warning, "Voorstelling is vol", false},
        {"status alone", [](FakeServer &s) {
             // Only the status is set, so every envelope field comes from FakeScript's defaults.
             FakeScript statusOnly;
             statusOnly.status = 404;
             s.script(QStringLiteral("shows"), statusOnly);
         },
         404, Notification::Error, "", true},
        {"200 with an error envelope", [](FakeServer &s) { s.scriptStatus(QStringLiteral("shows"), 200, Notification::ErrorPopup, QStringLiteral("Geen rechten")); },
         200, Notification::ErrorPopup, "Geen rechten", true},
        {"401", [](FakeServer &s) { s.script401(QStringLiteral("shows"), QStringLiteral("Onjuiste inloggegevens")); },
         401, Notification::ErrorPopup, "Onjuiste inloggegevens", true},
        {"500", [](FakeServer &s) { s.script500(QStringLiteral("shows")); },
         500, Notification::Error, "Interne serverfout", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(server);

        // The first get takes the scripted answer; the second, at the end of the loop, must reach
        // the route again.
        const HttpAnswer scripted = get(QStringLiteral("shows"));
        EXPECT_EQ(scripted.status, c.status);
        const QJsonObject envelope = parsed(scripted);
        EXPECT_EQ(envelope.value(QStringLiteral("notification")).toInt(), c.notification);
        EXPECT_EQ(envelope.value(QStringLiteral("message")).toString(), QString::fromUtf8(c.message));
        EXPECT_EQ(envelope.value(QStringLiteral("hasError")).toBool(), c.hasError);
        // The recorded status is the scripted one, not the route's.
        EXPECT_EQ(server.lastRequest().status, c.status);

        EXPECT_TRUE(fromRoute(get(QStringLiteral("shows"))));
    }
    // Only the follow-up gets ran the route, one per case, so no scripted answer ran the handler.
    EXPECT_EQ(routeCalls, int(std::size(cases)));
}

TEST_F(FakeServerScripts, BrokenBodyIsATruncatedEnvelopeWithStatus200)
{
    // The broken body begins like an envelope but does not parse. It comes with status 200 and no
    // network error, so only JSON parsing can catch it.
    server.scriptBroken(QStringLiteral("shows"));
    const HttpAnswer broken = get(QStringLiteral("shows"));

    EXPECT_EQ(broken.status, 200);
    EXPECT_EQ(broken.error, QNetworkReply::NoError);
    ASSERT_FALSE(broken.body.isEmpty());
    EXPECT_TRUE(broken.body.startsWith(R"({"hasMessage":)"));
    QJsonParseError error{};
    QJsonDocument::fromJson(broken.body, &error);
    EXPECT_NE(error.error, QJsonParseError::NoError);
    EXPECT_EQ(routeCalls, 0);

    // A broken body combines with a chosen status instead of forcing 200.
    FakeScript brokenFailure;
    brokenFailure.status = 500;
    brokenFailure.brokenBody = true;
    server.script(QStringLiteral("shows"), brokenFailure);
    EXPECT_EQ(get(QStringLiteral("shows")).status, 500);
}

TEST_F(FakeServerScripts, RawBodyIsSentAsGiven)
{
    // With only a body set, the status stays 200 and the bytes are sent unchanged, with no
    // envelope around them.
    FakeScript script;
    script.body = QByteArray("not json at all");
    server.script(QStringLiteral("shows"), script);

    const HttpAnswer answer = get(QStringLiteral("shows"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "not json at all");
}

TEST_F(FakeServerScripts, CountTimesAndStayUntilClearedWithMinusOne)
{
    FakeScript twice;
    twice.status = 503;
    // A count of 2 covers two matching requests; the third falls through to the route.
    twice.times = 2;
    server.script(QStringLiteral("shows"), twice);
    EXPECT_EQ(get(QStringLiteral("shows")).status, 503);
    EXPECT_EQ(get(QStringLiteral("shows")).status, 503);
    EXPECT_TRUE(fromRoute(get(QStringLiteral("shows"))));

    FakeScript always;
    always.status = 502;
    // A count of -1 keeps the script in force until clearScripts removes it.
    always.times = -1;
    server.script(QStringLiteral("shows"), always);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(get(QStringLiteral("shows")).status, 502);
    server.clearScripts();
    EXPECT_TRUE(fromRoute(get(QStringLiteral("shows"))));
}

TEST_F(FakeServerScripts, QueuedScriptsApplyInTheOrderAdded)
{
    // Two scripts for one path queue up and are used first-added first.
    server.scriptStatus(QStringLiteral("shows"), 400, Notification::Error, QStringLiteral("eerste"));
    server.scriptStatus(QStringLiteral("shows"), 400, Notification::Error, QStringLiteral("tweede"));

    EXPECT_EQ(parsed(get(QStringLiteral("shows"))).value(QStringLiteral("message")).toString(), QStringLiteral("eerste"));
    EXPECT_EQ(parsed(get(QStringLiteral("shows"))).value(QStringLiteral("message")).toString(), QStringLiteral("tweede"));
    EXPECT_TRUE(fromRoute(get(QStringLiteral("shows"))));
}

TEST_F(FakeServerScripts, FitTheirMethodAndPathPattern)
{
    FakeScript postOnly;
    // The method is given in lower case, yet the POST below still matches it, so the method filter
    // ignores case.
    postOnly.method = QStringLiteral("post");
    postOnly.status = 422;
    server.script(QStringLiteral("orders/{id}"), postOnly);

    // A GET to orders/1 neither matches the POST-only script nor uses it up, which the 422 on
    // orders/2 confirms.
    EXPECT_TRUE(fromRoute(get(QStringLiteral("orders/1"))));
    EXPECT_TRUE(fromRoute(get(QStringLiteral("shows"))));
    EXPECT_EQ(send({"POST", QStringLiteral("orders/2"), {}, "{}"}).status, 422);
    // The script covered one POST; orders/3 goes to the route.
    EXPECT_TRUE(fromRoute(send({"POST", QStringLiteral("orders/3"), {}, "{}"})));
}

TEST_F(FakeServerScripts, ScriptForAPathWithoutRouteStillAnswers)
{
    // "ShowStatus" has no route, yet the script answers once. The next request gets the
    // unknown-resource 404.
    server.scriptStatus(QStringLiteral("ShowStatus"), 200, Notification::Information, QStringLiteral("gescript"));
    EXPECT_EQ(get(QStringLiteral("ShowStatus")).status, 200);
    EXPECT_EQ(get(QStringLiteral("ShowStatus")).status, 404);
}

TEST_F(FakeServerScripts, DelayedAnswerArrivesByTimerAndStillRunsTheRoute)
{
    // A 30 ms delay is short enough for the timer to release it. The route still supplies the
    // answer, and both counters fall back to zero once it is sent.
    server.scriptDelay(QStringLiteral("shows"), 30);
    QNetworkReply *reply = startGet(QStringLiteral("shows"));

    ASSERT_TRUE(testsupport::waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_TRUE(fromRoute(TlsTestClient::answerOf(reply)));
    EXPECT_EQ(routeCalls, 1);
    EXPECT_EQ(server.delayedAnswerCount(), 0);
    EXPECT_EQ(server.inFlight(), 0);
}

TEST_F(FakeServerScripts, OthersAreServedWhileAnAnswerIsDelayed)
{
    FakeScript slow;
    slow.delayMs = 600000;  // released by the test, never by the clock
    slow.status = 200;
    slow.message = QStringLiteral("eindelijk");
    server.script(QStringLiteral("orders/{id}"), slow);

    QNetworkReply *delayed = startGet(QStringLiteral("orders/1"));
    // Waits until the server holds the answer, so the requests below are known to arrive while it
    // is held.
    ASSERT_TRUE(testsupport::waitUntil([this] { return server.delayedAnswerCount() == 1; }));

    EXPECT_TRUE(fromRoute(get(QStringLiteral("shows"))));
    EXPECT_TRUE(fromRoute(get(QStringLiteral("orders/2"))));
    EXPECT_FALSE(delayed->isFinished());
    // Only the held request is still in flight; the two answered ones have left the count.
    EXPECT_EQ(server.inFlight(), 1);

    server.releaseDelayedAnswers();
    ASSERT_TRUE(testsupport::waitUntil([delayed] { return delayed->isFinished(); }));
    const HttpAnswer answer = TlsTestClient::answerOf(delayed);
    EXPECT_EQ(answer.status, 200);
    // The delayed answer is the script's envelope with its message, not the route's.
    EXPECT_EQ(parsed(answer).value(QStringLiteral("message")).toString(), QStringLiteral("eindelijk"));
    EXPECT_EQ(server.inFlight(), 0);
}

TEST_F(FakeServerScripts, ClientGivingUpOnADelayedAnswerEndsItsFlight)
{
    server.scriptDelay(QStringLiteral("shows"), 600000);
    QNetworkReply *reply = startGet(QStringLiteral("shows"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return server.inFlight() == 1; }));

    // Aborting from the client side must remove the request from both the in-flight count and the
    // held answers.
    reply->abort();

    EXPECT_TRUE(testsupport::waitUntil([this] { return server.inFlight() == 0 && server.delayedAnswerCount() == 0; }));
    // The aborted script no longer holds back requests.
    EXPECT_TRUE(fromRoute(get(QStringLiteral("shows"))));
}

TEST_F(FakeServerScripts, DroppedConnectionReachesTheClientAsAnError)
{
    server.scriptDrop(QStringLiteral("shows"));
    const HttpAnswer answer = get(QStringLiteral("shows"));

    EXPECT_NE(answer.error, QNetworkReply::NoError);
    EXPECT_EQ(answer.status, 0);
    // The loop checks every recorded request, because the client may resend a dropped one. Each
    // copy must be marked dropped with status 0.
    ASSERT_FALSE(server.requests().isEmpty());
    for (const RecordedRequest &r : server.requests()) {
        EXPECT_TRUE(r.dropped);
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_EQ(routeCalls, 0);
    EXPECT_EQ(server.inFlight(), 0);

    server.clearScripts();
    EXPECT_TRUE(fromRoute(get(QStringLiteral("shows"))));
}

// Why scriptDrop lasts until cleared: a single drop is healed by Qt's own resend.
TEST_F(FakeServerScripts, SingleDropIsHealedByTheClientsResend)
{
    // A count of 1 drops only the first arrival. The client's resend then reaches the route,
    // giving two recorded requests.
    server.scriptDrop(QStringLiteral("shows"), 1);
    EXPECT_TRUE(fromRoute(send({"POST", QStringLiteral("shows"), {}, "{}"})));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().at(0).dropped);
    EXPECT_FALSE(server.requests().at(1).dropped);
}

TEST_F(FakeServerScripts, DropAfterADelay)
{
    FakeScript lateDrop;
    lateDrop.delayMs = 600000;
    lateDrop.dropConnection = true;
    // A count of -1 means each resend is also held and then dropped.
    lateDrop.times = -1;
    server.script(QStringLiteral("shows"), lateDrop);

    QNetworkReply *reply = startGet(QStringLiteral("shows"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return server.delayedAnswerCount() == 1; }));
    EXPECT_FALSE(reply->isFinished());

    // The client's resends are held back too; each release lets the next one fail.
    ASSERT_TRUE(testsupport::waitUntil([this, reply] {
        // Releasing inside the poll frees each resend as it arrives, until the client stops
        // resending and fails.
        server.releaseDelayedAnswers();
        return reply->isFinished();
    }));
    EXPECT_EQ(reply->error(), QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(server.inFlight(), 0);
    EXPECT_EQ(routeCalls, 0);
}

// A lost answer stands for work the server did: the route runs, then the answer goes missing.
TEST_F(FakeServerScripts, ALostAnswerFollowsTheWork)
{
    struct Case
    {
        const char *name;
        LostAnswer kind;
        int status;          // what the client gets; 0: nothing
    };
    const Case cases[] = {
        {"drop after processing", LostAnswer::DropAfterProcessing, 0},
        {"500 after processing", LostAnswer::ServerErrorAfterProcessing, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both counters are reset per case so the comparisons below see only this case's requests.
        routeCalls = 0;
        server.clearRecording();
        server.scriptLostAnswer(QStringLiteral("shows"), c.kind);
        // A GET is resent by the client after a drop; each arrival does the work again.
        const HttpAnswer answer = send({"POST", QStringLiteral("shows"), {}, "{}"});
        EXPECT_EQ(answer.status, c.status);
        // Each arrival, including resends, runs the route once, so route runs equal recorded
        // requests.
        EXPECT_EQ(routeCalls, int(server.requests().size()));
        EXPECT_GE(routeCalls, 1);
        // Only the drop case marks the first request dropped; the 500 case answers normally.
        EXPECT_EQ(server.requests().first().dropped, c.status == 0);
        server.clearScripts();
    }

    // A late answer: done at arrival, answered when the test says so.
    routeCalls = 0;
    // With LateAnswer the route runs on arrival and the answer is held for 600000 ms, which in
    // practice means until released.
    server.scriptLostAnswer(QStringLiteral("shows"), LostAnswer::LateAnswer, 600000);
    QNetworkReply *reply = startGet(QStringLiteral("shows"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return server.delayedAnswerCount() == 1; }));
    EXPECT_EQ(routeCalls, 1);
    EXPECT_FALSE(reply->isFinished());
    server.releaseDelayedAnswers();
    ASSERT_TRUE(testsupport::waitUntil([reply] { return reply->isFinished(); }));
    // Releasing sends the held answer without running the route a second time.
    EXPECT_EQ(routeCalls, 1);
}
