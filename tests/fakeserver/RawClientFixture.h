#pragma once

#include "FakeServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrl>
#include <gtest/gtest.h>

// What a client got back from one exchange.
struct HttpAnswer
{
    bool finished = false;
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
};

// The answer's body as a JSON object (empty when it is none).
QJsonObject parsed(const HttpAnswer &answer);

// A real HTTPS client as the till has one: verification on, trusting the project's test
// authority and nothing else.
class TlsTestClient
{
public:
    struct Call
    {
        QByteArray method = "GET";
        QString resource;                 // relative to the base URL, may carry %-escapes and a query
        QList<HttpHeader> headers;
        QByteArray body;
    };

    explicit TlsTestClient(const QString &certDir);

    // Starts the exchange; the reply belongs to the client's network manager.
    QNetworkReply *start(const QUrl &baseUrl, const Call &call);
    // Starts it and spins the event loop until it is finished.
    HttpAnswer exchange(const QUrl &baseUrl, const Call &call);
    static HttpAnswer answerOf(QNetworkReply *reply);

private:
    QNetworkAccessManager m_network;
    QSslConfiguration m_tls;
};

// A started fake server with a plain Qt client for it, to test the server on its own (the
// application's REST client has its own fixture in tests/support). The client is declared
// last so it goes first.
class RawClientFixture : public ::testing::Test
{
protected:
    RawClientFixture();
    void SetUp() override;

    HttpAnswer get(const QString &resource, const QList<HttpHeader> &headers = {});
    HttpAnswer send(const TlsTestClient::Call &call);
    QNetworkReply *startGet(const QString &resource, const QList<HttpHeader> &headers = {});

    FakeServer server;
    TlsTestClient client;
};
