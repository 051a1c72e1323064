/*
 * Exercises LoadFromUrl against a fake HTTPS server that serves one picture for any
 * pictures/{name} path. Each test passes a recorder callback, waits until it fires, then checks
 * success, the bytes, the thread it ran on and how often it ran. The callback never runs inside
 * LoadFromUrl itself. This holds whether the download succeeds, fails on a 500, meets an untrusted
 * certificate, uses a scheme other than https, or breaks a time or size limit.
 */
#include "core/uDmHelper.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Records what the callback saw. Loops reset it with outcome = {} before each download, so one
// case's result cannot satisfy the next.
struct DownloadOutcome {
    bool called = false;
    bool ok = false;
    QByteArray bytes;
    bool onMainThread = false;
    int calls = 0;
};

class LoadFromUrlTest : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        server->route("GET", "pictures/{name}", [this](const FakeRequest &) {
            return FakeResponse::raw(picture, "image/png");
        });
    }

    // The callback captures this, so it must not outlive the fixture. onMainThread compares the
    // calling thread with the application's own thread.
    TLoadFromUrlResult recorder()
    {
        return [this](bool ok, const QByteArray &bytes) {
            outcome.called = true;
            outcome.ok = ok;
            outcome.bytes = bytes;
            outcome.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ++outcome.calls;
        };
    }

    QString address(const QString &path) const { return server->baseUrl().toString() + path; }

    bool finished() { return testsupport::waitUntil([this] { return outcome.called; }); }

    // Eight header bytes plus 2000 filler bytes make 2008 in all. A 1000-byte cap is therefore
    // exceeded, and a cap of picture.size() is met exactly.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2000, 'x');
    DownloadOutcome outcome;
};

TEST_F(LoadFromUrlTest, DeliversTheBytesOnTheMainThread)
{
    LoadFromUrl(address("pictures/visitor.png"), recorder(), client->sslConfiguration());
    // Checked straight after the call, because the result must arrive later through the event
    // loop.
    EXPECT_FALSE(outcome.called);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.bytes, picture);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(server->lastRequest().method, "GET");
}

TEST_F(LoadFromUrlTest, ServerErrorFailsOnTheMainThreadOnce)
{
    server->script500("pictures/{name}");
    LoadFromUrl(address("pictures/visitor.png"), recorder(), client->sslConfiguration());
    ASSERT_TRUE(finished());
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.onMainThread);
    // Lets any queued second callback run before calls is counted, so a count of one proves the
    // failure is reported once.
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(LoadFromUrlTest, UntrustedCertificateFails)
{
    restartWithRogueCertificate();
    LoadFromUrl(address("pictures/visitor.png"), recorder(), client->sslConfiguration());
    ASSERT_TRUE(finished());
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.bytes.isEmpty());
    EXPECT_TRUE(outcome.onMainThread);
}

TEST_F(LoadFromUrlTest, OtherSchemesFailWithoutARequestAndNeverInsideTheCall)
{
    // Plain http too: an address from a server's answer never takes the till off TLS.
    const QString plain = address("pictures/visitor.png").replace(QStringLiteral("https://"), QStringLiteral("http://"));
    for (const QString &url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x.png"),
                               QStringLiteral("not an address"), QStringLiteral("http://127.0.0.1/x.png"), plain}) {
        outcome = {};
        LoadFromUrl(url, recorder());
        EXPECT_FALSE(outcome.called) << url.toStdString();
        ASSERT_TRUE(finished()) << url.toStdString();
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.onMainThread);
    }
    // None of the five addresses reached the server, including the plain-http form of the server's
    // own address.
    EXPECT_TRUE(server->requests().isEmpty());
}

// A server that answers too slowly, or sends more than a picture may hold, is broken off: the
// caller hears a failure and gets no bytes.
TEST_F(LoadFromUrlTest, ASlowOrOversizedDownloadIsBrokenOff)
{
    struct Case {
        const char *name;
        int delayMs;
        TLoadFromUrlLimits limits;
    };
    // In the first case the first limit, 200, is far below the 5000 ms delay. In the second, the
    // 1000-byte cap is below the 2008-byte picture.
    const QList<Case> cases = {
        {"slow", 5000, {200, 5 * 1024 * 1024}},
        {"announced too large", 0, {30000, 1000}},
    };
    for (const Case &c : cases) {
        outcome = {};
        if (c.delayMs > 0)
            server->scriptDelay("pictures/{name}", c.delayMs);
        LoadFromUrl(address("pictures/visitor.png"), recorder(), client->sslConfiguration(), c.limits);
        ASSERT_TRUE(finished()) << c.name;
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_TRUE(outcome.bytes.isEmpty()) << c.name;
        EXPECT_EQ(outcome.calls, 1) << c.name;
    }
    // Exactly at the cap it still arrives.
    outcome = {};
    LoadFromUrl(address("pictures/visitor.png"), recorder(), client->sslConfiguration(),
                {30000, qint64(picture.size())});
    ASSERT_TRUE(finished());
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.bytes, picture);
}

} // namespace
