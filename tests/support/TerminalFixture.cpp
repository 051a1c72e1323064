/*
 * Wires a fake server up as the cloud terminal and restores the till configuration afterwards; the
 * fixture keeps that wiring alive between SetUp and TearDown.
 */
#include "support/TerminalFixture.h"

#include "TerminalResources.h"
#include "support/TestSupport.h"

#include <QJsonObject>

TerminalOnFakeServer::TerminalOnFakeServer(FakeServer &server)
    : m_server(server)
    , m_saved(appConfig())
{
    registerTerminalResources(server);
    server.state().terminal.apiKey = kApiKey;
    AppConfig config = m_saved;
    // The till trusts the test CA, so the TLS fake server's certificate verifies.
    config.TrustedCertificateFile = testsupport::certDir() + QStringLiteral("/ca.pem");
    config.TerminalLiveEndpoint = endpoint();
    config.TerminalTestEndpoint = endpoint();
    setAppConfig(config);
}

TerminalOnFakeServer::~TerminalOnFakeServer()
{
    setAppConfig(m_saved);
}

QString TerminalOnFakeServer::endpoint() const
{
    return m_server.baseUrl().toString() + QStringLiteral("sync");
}

QStringList sentServiceIds(const FakeServer &server)
{
    QStringList ids;
    for (const RecordedRequest &request : server.requestsFor(QStringLiteral("sync")))
        ids << request.jsonObject().value("SaleToPOIRequest").toObject().value("MessageHeader").toObject()
                   .value("ServiceID").toString();
    return ids;
}

void TerminalFixture::SetUp()
{
    FakeServerFixture::SetUp();
    m_terminal = std::make_unique<TerminalOnFakeServer>(*server);
}

void TerminalFixture::TearDown()
{
    // The configuration is restored before the base TearDown runs, while the server that m_server
    // refers to still exists.
    m_terminal.reset();
    FakeServerFixture::TearDown();
}
