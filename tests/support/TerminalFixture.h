#pragma once

#include "FakeServer.h"
#include "core/AppConfig.h"
#include "support/FakeServerFixture.h"

// Makes a fake server play the cloud terminal's "sync" endpoint and points the till's terminal
// endpoint (and its trust) at it; the configuration comes back when the object goes.
class TerminalOnFakeServer {
public:
    explicit TerminalOnFakeServer(FakeServer &server);
    ~TerminalOnFakeServer();
    QString endpoint() const;

    static inline const QString kApiKey = QStringLiteral("AQE-test-key-7f3a");

private:
    FakeServer &m_server;
    AppConfig m_saved;
};

// A payment the fake terminal refuses, with its additional response (URL-encoded pairs).
inline FakeTerminalPayment refusedPayment(const QString &additionalResponse)
{
    FakeTerminalPayment payment;
    payment.result = QStringLiteral("Failure");
    payment.additionalResponse = additionalResponse;
    return payment;
}

// ServiceIDs of the requests "sync" received, in arrival order.
QStringList sentServiceIds(const FakeServer &server);

// The fake server over TLS on loopback playing the cloud terminal.
class TerminalFixture : public testsupport::FakeServerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeTerminal &terminal() { return server->state().terminal; }
    QStringList sentServiceIds() const { return ::sentServiceIds(*server); }

    static inline const QString kApiKey = TerminalOnFakeServer::kApiKey;

private:
    std::unique_ptr<TerminalOnFakeServer> m_terminal;
};
