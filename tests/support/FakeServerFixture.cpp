/*
 * Starts a fake server for each test and a REST client that trusts only the test authority's
 * certificate, then tears both down again. SetUp and TearDown both clear every message-bus
 * subscription. TearDown waits for the shared request queue to go idle, then drops the client
 * before stopping the server.
 */
#include "support/FakeServerFixture.h"

#include "platform/RequestQueue.h"
#include "platform/TMsg.h"
#include "support/TestSupport.h"

namespace testsupport {

void FakeServerFixture::SetUp()
{
    // Subscriptions left over from an earlier test would otherwise receive this test's messages.
    TMsg::UnsubscribeAll();
    server = std::make_unique<FakeServer>();
    ASSERT_TRUE(server->start(certDir())) << server->errorString().toStdString();
    client = std::make_unique<RestClient>();
    client->setBaseUrl(server->baseUrl().toString());
    ASSERT_TRUE(client->setTrustedCertificateFile(certDir() + QStringLiteral("/ca.pem")));
}

void FakeServerFixture::TearDown()
{
    // Let queued work of this test finish before the next one starts.
    waitUntil([] { return !RequestQueue::shared().isBusy() && RequestQueue::shared().waitingCount() == 0; }, 5000);
    client.reset();
    if (server)
        server->stop();
    server.reset();
    TMsg::UnsubscribeAll();
}

void FakeServerFixture::restartWithRogueCertificate()
{
    server->stop();
    server = std::make_unique<FakeServer>();
    ASSERT_TRUE(server->start(certDir(), true)) << server->errorString().toStdString();
    // The client is pointed at the replacement server's address, read again from that server.
    client->setBaseUrl(server->baseUrl().toString());
}

} // namespace testsupport
