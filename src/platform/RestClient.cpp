#include "platform/RestClient.h"

#include "platform/HttpHeaderCheck.h"

#include <QBuffer>
#include <QIODevice>
#include <cstring>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QThreadPool>

namespace {

QSslConfiguration verifyingConfiguration()
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return ssl;
}

} // namespace

RestClient::RestClient(QObject *parent)
    : QObject(parent)
{
    // Replies are handled one by one; keep-alive connections still serve the queue.
    m_network.setAutoDeleteReplies(false);
}

const QSslConfiguration &RestClient::sslConfiguration() const
{
    std::lock_guard lock(m_sslLock);
    if (!m_ssl)
        m_ssl = verifyingConfiguration();
    return *m_ssl;
}

void RestClient::PrepareTlsInBackground()
{
    QThreadPool::globalInstance()->start([] { QSslConfiguration::defaultConfiguration(); });
}

bool RestClient::setTrustedCertificateFile(const QString &path)
{
    m_trustedFile = path;
    QSslConfiguration ssl = verifyingConfiguration();
    const QList<QSslCertificate> certificates = path.isEmpty()
        ? QList<QSslCertificate>()
        : QSslCertificate::fromPath(path, QSsl::Pem);
    ssl.addCaCertificates(certificates);
    std::lock_guard lock(m_sslLock);
    m_ssl = ssl;
    return path.isEmpty() || !certificates.isEmpty();
}

namespace {

// Client-wide headers travel URL-encoded unless they belong to the protocol.
bool isSafeClientHeader(const QString &name, const QString &value)
{
    return isSafeHeaderName(name) && (isProtocolHeader(name) ? isSafeHeaderValue(value) : isSafeEncodedHeaderValue(value));
}

} // namespace

bool RestClient::setHeader(const QString &name, const QString &value)
{
    for (auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return isSafeClientHeader(name, value);
        }
    }
    m_headers.append({name, value});
    return isSafeClientHeader(name, value);
}

void RestClient::removeHeader(const QString &name)
{
    m_headers.removeIf([&](const QPair<QString, QString> &h) {
        return h.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString RestClient::header(const QString &name) const
{
    for (const auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QUrl RestClient::resourceUrl(const QString &resource, const QString &suffix) const
{
    QString url = m_baseUrl;
    while (url.endsWith(u'/'))
        url.chop(1);
    QString path = resource;
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    if (!path.isEmpty())
        url += u'/' + path;
    const QString trimmedSuffix = suffix.trimmed();
    if (!trimmedSuffix.isEmpty())
        url += u'/' + trimmedSuffix;
    return QUrl(url);
}

bool RestClient::buildRequest(const QUrl &url, const QList<QPair<QString, QString>> &extraHeaders,
                              int timeoutMs, QNetworkRequest *request, QString *badHeader,
                              const QStringList &unencodedHeaders) const
{
    return buildRequest(url, m_headers, extraHeaders, timeoutMs, request, badHeader, unencodedHeaders);
}

bool RestClient::buildRequest(const QUrl &url, const QList<QPair<QString, QString>> &clientHeaders,
                              const QList<QPair<QString, QString>> &extraHeaders, int timeoutMs,
                              QNetworkRequest *request, QString *badHeader, const QStringList &unencodedHeaders) const
{
    QNetworkRequest r(url);
    r.setSslConfiguration(sslConfiguration());
    if (!m_peerVerifyName.isEmpty())
        r.setPeerVerifyName(m_peerVerifyName);
    r.setTransferTimeout(timeoutMs);
    // The login headers (pw, m, the bearer token) go with every request: a redirect is
    // followed only within the same server, never to another host or scheme.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    r.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    r.setRawHeader("Accept", m_accept.toUtf8());
    r.setRawHeader("Accept-Charset", m_acceptCharset.toUtf8());
    // Accept-Encoding is left to Qt, which then announces "gzip, deflate" and inflates the answer.
    if (!m_contentType.isEmpty())
        r.setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);

    auto apply = [&](const QList<QPair<QString, QString>> &list) {
        for (const auto &[name, value] : list) {
            const bool asItIs = isProtocolHeader(name) || unencodedHeaders.contains(name, Qt::CaseInsensitive);
            if (!isSafeHeaderName(name) || !(asItIs ? isSafeHeaderValue(value) : isSafeEncodedHeaderValue(value))) {
                if (badHeader)
                    *badHeader = name;
                return false;
            }
            // A declared parameter without a value is still sent, empty: Qt drops a header
            // whose value is a null byte array.
            QByteArray bytes = asItIs ? value.toUtf8() : encodeHeaderValue(value);
            if (bytes.isNull())
                bytes = QByteArray("");
            r.setRawHeader(name.toUtf8(), bytes);
        }
        return true;
    };
    if (!apply(clientHeaders) || !apply(extraHeaders))
        return false;
    *request = r;
    return true;
}

namespace {

// The body of a request that changes state. Qt resends a request on its own when the
// connection closes before an answer (meant for stale keep-alive connections), which would
// let the server do the work twice; before a resend it rewinds the body, and this body
// cannot be rewound, so the resend ends in ContentReSendError without anything sent again.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(const QByteArray &data) : m_data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }
    qint64 size() const override { return m_data.size(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = std::min(max, qint64(m_data.size()) - m_read);
        if (n <= 0)
            return m_read >= m_data.size() ? -1 : 0;
        memcpy(out, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

} // namespace

bool RestClient::isStateChanging(const QByteArray &method)
{
    const QByteArray m = method.toUpper();
    return m != "GET" && m != "HEAD" && m != "OPTIONS";
}

QNetworkReply *RestClient::send(const QByteArray &method, const QNetworkRequest &request, const QByteArray &body,
                                bool sendOnce)
{
    if (!sendOnce && method == "GET" && body.isEmpty())
        return m_network.get(request);
    if (!sendOnce && !isStateChanging(method))
        return m_network.sendCustomRequest(request, method, body);
    // A read goes through the same door when it must not be resent: Qt resends a request
    // without a body unasked, and only a body it cannot rewind stops that. An empty body is
    // announced as "Content-Length: 0", which a server reads as no body at all.
    QNetworkRequest once(request);
    // Without a length Qt would buffer the body, and a buffered body can be resent.
    once.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new OneShotBody(body);
    QNetworkReply *reply = m_network.sendCustomRequest(once, method, device);
    device->setParent(reply);
    return reply;
}
