/*
 * Drives the fake server over real TLS. TlsTestClient turns a Call into a QNetworkRequest with raw
 * headers and a custom method. It either hands back the running reply or waits for it and copies
 * it into an HttpAnswer. RawClientFixture starts the server with the test certificates in SetUp
 * and sends get, send and startGet to the server's base URL.
 */
#include "RawClientFixture.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSslCertificate>

TlsTestClient::TlsTestClient(const QString &certDir)
    : m_tls(QSslConfiguration::defaultConfiguration())
{
    // Only ca.pem from the certificate folder is trusted, and the peer is verified, so a server
    // certificate not signed by it fails the exchange.
    m_tls.setCaCertificates(QSslCertificate::fromPath(certDir + QStringLiteral("/ca.pem")));
    m_tls.setProtocol(QSsl::TlsV1_2OrLater);
    m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

QNetworkReply *TlsTestClient::start(const QUrl &baseUrl, const Call &call)
{
    // Resolving against the base URL lets the resource carry extra path segments and a query.
    QNetworkRequest request(baseUrl.resolved(QUrl(call.resource)));
    request.setSslConfiguration(m_tls);
    for (const HttpHeader &header : call.headers)
        request.setRawHeader(header.first, header.second);
    return m_network.sendCustomRequest(request, call.method, call.body);
}

HttpAnswer TlsTestClient::exchange(const QUrl &baseUrl, const Call &call)
{
    QNetworkReply *reply = start(baseUrl, call);
    testsupport::waitUntil([reply] { return reply->isFinished(); });
    return answerOf(reply);
}

HttpAnswer TlsTestClient::answerOf(QNetworkReply *reply)
{
    HttpAnswer answer;
    answer.finished = reply->isFinished();
    // The status is 0 when the reply has no HTTP status code, for example when the TLS handshake
    // failed.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.error = reply->error();
    answer.errorString = reply->errorString();
    return answer;
}

RawClientFixture::RawClientFixture()
    : client(testsupport::certDir())
{
}

void RawClientFixture::SetUp()
{
    ASSERT_TRUE(server.start(testsupport::certDir())) << server.errorString().toStdString();
}

HttpAnswer RawClientFixture::get(const QString &resource, const QList<HttpHeader> &headers)
{
    return client.exchange(server.baseUrl(), {"GET", resource, headers, {}});
}

HttpAnswer RawClientFixture::send(const TlsTestClient::Call &call)
{
    return client.exchange(server.baseUrl(), call);
}

QNetworkReply *RawClientFixture::startGet(const QString &resource, const QList<HttpHeader> &headers)
{
    return client.start(server.baseUrl(), {"GET", resource, headers, {}});
}

QJsonObject parsed(const HttpAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body).object();
}
