/*
 * Tests the transport around the routes: gzip chosen by the client's Accept-Encoding or forced by
 * a script, the in-flight count and its high-water mark, and TLS start, trust and restart. The
 * first two tests use the fixture's server and client. The TLS tests build their own FakeServer
 * and TlsTestClient from the test certificate directory, so they can start, stop or misconfigure
 * the server themselves.
 */
#include "RawClientFixture.h"

#include "Gzip.h"
#include "support/TestSupport.h"

#include <optional>

using FakeServerTransport = RawClientFixture;

namespace {

const QJsonObject showsData{{QStringLiteral("context"),
                             QJsonObject{{QStringLiteral("genres"), QJsonArray{QStringLiteral("Toneel"), QStringLiteral("Cabaret")}}}}};

} // namespace

TEST_F(FakeServerTransport, CompressesWhenTheClientAcceptsGzipOrAScriptSaysSo)
{
    server.route(QStringLiteral("GET"), QStringLiteral("shows"), [](const FakeRequest &) {
        return FakeResponse::envelope(Notification::Information, {}, showsData);
    });
    // The expected uncompressed bytes, built the same way the route builds its answer so they can
    // be compared byte for byte.
    const QByteArray plain = FakeResponse::envelope(Notification::Information, {}, showsData).body;

    struct Case
    {
        const char *name;
        std::optional<QByteArray> acceptEncoding;  // absent: Qt's client offers gzip itself and decodes it
        std::optional<bool> scriptGzip;
        bool gzipOnTheWire;
        bool clientSeesRawGzip;                    // an application that sets Accept-Encoding decodes on its own
    };
    // Without a header, Qt's client asks for gzip and decodes it. With an explicit gzip header,
    // the body arrives still compressed and the test decompresses it. With identity, nothing is
    // compressed. A script's gzip setting overrides the client, either way.
    const Case cases[] = {
        {"client default", std::nullopt, std::nullopt, true, false},
        {"gzip asked explicitly", QByteArray("gzip, deflate"), std::nullopt, true, true},
        {"identity only", QByteArray("identity"), std::nullopt, false, false},
        {"script switches it off", std::nullopt, false, false, false},
        {"script forces it on", QByteArray("identity"), true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A script is added only when the case sets gzip; like a plain script, it covers just this
        // case's request.
        if (c.scriptGzip) {
            FakeScript script;
            script.gzip = c.scriptGzip;
            server.script(QStringLiteral("shows"), script);
        }
        QList<HttpHeader> headers;
        if (c.acceptEncoding)
            headers.append({"Accept-Encoding", *c.acceptEncoding});

        const HttpAnswer answer = get(QStringLiteral("shows"), headers);

        ASSERT_EQ(answer.status, 200);
        // The server records per request whether it compressed the answer, which shows what went
        // over the wire whatever the client decoded.
        EXPECT_EQ(server.lastRequest().answerGzipped, c.gzipOnTheWire);
        if (c.clientSeesRawGzip)
            EXPECT_EQ(gzip::decompress(answer.body), plain);
        else
            EXPECT_EQ(answer.body, plain);
    }
}

TEST_F(FakeServerTransport, CountsRequestsInFlightTogetherWithTheirDelay)
{
    server.route(QStringLiteral("GET"), QStringLiteral("shows"), [](const FakeRequest &) { return FakeResponse::envelope(); });

    // One after the other: never more than one at a time, delayed or not.
    server.scriptDelay(QStringLiteral("shows"), 600000);
    QNetworkReply *first = startGet(QStringLiteral("shows"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return server.inFlight() == 1; }));
    server.releaseDelayedAnswers();
    ASSERT_TRUE(testsupport::waitUntil([first] { return first->isFinished(); }));
    EXPECT_EQ(get(QStringLiteral("shows")).status, 200);
    // maxInFlight is a high-water mark, so it stays at 1 after requests that never overlapped.
    EXPECT_EQ(server.maxInFlight(), 1);
    EXPECT_EQ(server.inFlight(), 0);

    // Two started together, both held back: both in flight at once.
    server.resetMaxInFlight();
    FakeScript held;
    held.delayMs = 600000;
    // A count of 2 holds both requests below, so both are in flight at once.
    held.times = 2;
    server.script(QStringLiteral("shows"), held);
    QNetworkReply *a = startGet(QStringLiteral("shows"));
    QNetworkReply *b = startGet(QStringLiteral("shows"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return server.inFlight() == 2; }));
    EXPECT_EQ(server.maxInFlight(), 2);

    server.releaseDelayedAnswers();
    ASSERT_TRUE(testsupport::waitUntil([a, b] { return a->isFinished() && b->isFinished(); }));
    EXPECT_EQ(TlsTestClient::answerOf(a).status, 200);
    EXPECT_EQ(TlsTestClient::answerOf(b).status, 200);
    EXPECT_EQ(server.inFlight(), 0);
    // Releasing brings inFlight to zero but leaves the high-water mark at 2 until
    // resetMaxInFlight.
    EXPECT_EQ(server.maxInFlight(), 2);
    server.resetMaxInFlight();
    EXPECT_EQ(server.maxInFlight(), 0);
}

TEST(FakeServerTls, ClientRefusesACertificateFromAnUntrustedAuthority)
{
    FakeServer server;
    // The rogue certificate is not signed by the authority the client trusts, so the handshake
    // must fail before any HTTP request is recorded.
    ASSERT_TRUE(server.start(testsupport::certDir(), /*rogueCertificate=*/true)) << server.errorString().toStdString();
    server.route(QStringLiteral("GET"), QStringLiteral("ping"), [](const FakeRequest &) { return FakeResponse::envelope(); });
    TlsTestClient client(testsupport::certDir());

    const HttpAnswer answer = client.exchange(server.baseUrl(), {"GET", QStringLiteral("ping"), {}, {}});

    // The reply did finish, with a handshake error, rather than hanging.
    EXPECT_TRUE(answer.finished);
    EXPECT_EQ(answer.error, QNetworkReply::SslHandshakeFailedError) << answer.errorString.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(FakeServerTls, TrustedCertificateIsAcceptedForTheLoopbackAddressAndRestarts)
{
    FakeServer server;
    server.route(QStringLiteral("GET"), QStringLiteral("ping"), [](const FakeRequest &) { return FakeResponse::envelope(); });
    TlsTestClient client(testsupport::certDir());

    ASSERT_TRUE(server.start(testsupport::certDir()));
    // The base URL uses the loopback address and the port chosen at start, so the certificate must
    // be valid for 127.0.0.1.
    EXPECT_EQ(server.baseUrl(), QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.port())));
    EXPECT_EQ(client.exchange(server.baseUrl(), {"GET", QStringLiteral("ping"), {}, {}}).status, 200);

    server.stop();
    EXPECT_FALSE(server.isListening());
    // Start works again after stop, and the same client can reach the new listener.
    ASSERT_TRUE(server.start(testsupport::certDir()));
    EXPECT_EQ(client.exchange(server.baseUrl(), {"GET", QStringLiteral("ping"), {}, {}}).status, 200);
}

TEST(FakeServerTls, StartFailsWithAReasonWhenCertificatesAreMissing)
{
    FakeServer server;
    // Starting without certificates returns false, does not listen and leaves a reason in
    // errorString.
    EXPECT_FALSE(server.start(QStringLiteral("/nonexistent-cert-dir")));
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(server.errorString().isEmpty());
}
