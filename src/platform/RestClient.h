#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <mutex>
#include <optional>

class QNetworkReply;

// The one HTTPS client of the application: base URL, client-wide headers, user agent, TLS set-up.
// Requests are built here so every caller sends the same headers with the same checks.
// TLS verification is never switched off: a LAN or test server is trusted through an
// explicitly configured certificate file.
class RestClient : public QObject {
    Q_OBJECT
public:
    explicit RestClient(QObject *parent = nullptr);

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &url) { m_baseUrl = url; }

    // When the base URL holds a resolved address, the certificate is still checked against
    // the host name given here.
    QString peerVerifyName() const { return m_peerVerifyName; }
    void setPeerVerifyName(const QString &host) { m_peerVerifyName = host; }

    // Certificates in this PEM file are trusted besides the system's authorities.
    bool setTrustedCertificateFile(const QString &path);
    QString trustedCertificateFile() const { return m_trustedFile; }
    // Made on first use (from any thread): the TLS library loads with the first request or
    // certificate, not with the client, so it stays out of the till's start.
    const QSslConfiguration &sslConfiguration() const;
    // Loads the TLS library on a worker thread while the program builds its screens, so the
    // first request (the update check at the login) finds it ready.
    static void PrepareTlsInBackground();

    // Client-wide headers, sent with every request in the order they were first set.
    // Returns false when the value holds control characters; such a value is stored but any
    // request carrying it is refused.
    bool setHeader(const QString &name, const QString &value);
    void removeHeader(const QString &name);
    QString header(const QString &name) const;
    const QList<QPair<QString, QString>> &headers() const { return m_headers; }

    QString contentType() const { return m_contentType; }
    void setContentType(const QString &type) { m_contentType = type; }
    QString userAgent() const { return m_userAgent; }
    void setUserAgent(const QString &agent) { m_userAgent = agent; }
    QString accept() const { return m_accept; }
    void setAccept(const QString &accept) { m_accept = accept; }
    QString acceptCharset() const { return m_acceptCharset; }

    // Base URL + "/" + resource (and "/" + suffix when given).
    QUrl resourceUrl(const QString &resource, const QString &suffix = {}) const;

    // A request with the client-wide headers, the extra headers after them, the TLS set-up and
    // the time-out. Returns false (and the offending header's name) when a header is unsafe.
    // Header values go URL-encoded except the protocol's own headers and those named in
    // `unencodedHeaders`; every value is checked for control characters before encoding.
    bool buildRequest(const QUrl &url, const QList<QPair<QString, QString>> &extraHeaders,
                      int timeoutMs, QNetworkRequest *request, QString *badHeader,
                      const QStringList &unencodedHeaders = {}) const;
    // The same with the client-wide headers as they stood when the call was made: a request
    // that waits its turn goes out in the name of the login that made it, never in that of a
    // login that came meanwhile.
    bool buildRequest(const QUrl &url, const QList<QPair<QString, QString>> &clientHeaders,
                      const QList<QPair<QString, QString>> &extraHeaders, int timeoutMs, QNetworkRequest *request,
                      QString *badHeader, const QStringList &unencodedHeaders = {}) const;

    // A request that changes state (any method but GET, HEAD and OPTIONS, and a read marked
    // `sendOnce` because the server changes something when it reads it) goes on the wire at
    // most once: when its connection drops before the answer, it fails instead of being resent.
    QNetworkReply *send(const QByteArray &method, const QNetworkRequest &request, const QByteArray &body,
                        bool sendOnce = false);

    QNetworkAccessManager *network() { return &m_network; }
    static bool isStateChanging(const QByteArray &method);

private:
    QNetworkAccessManager m_network;
    QString m_baseUrl = QStringLiteral("https://localhost:443");
    QString m_peerVerifyName;
    QString m_trustedFile;
    mutable std::mutex m_sslLock;
    mutable std::optional<QSslConfiguration> m_ssl;
    QList<QPair<QString, QString>> m_headers;
    QString m_contentType = QStringLiteral("application/json");
    QString m_userAgent = QStringLiteral("VX-Tillora");
    QString m_accept = QStringLiteral("application/json");
    QString m_acceptCharset = QStringLiteral("utf-8, *;q=0.8");
};
