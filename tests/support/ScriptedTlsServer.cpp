/*
 * Runs a loopback HTTP server on a free port whose per-request behaviour a test controls. Each
 * accepted connection becomes either a TLS socket that presents the certificate and key from the
 * certificate directory, or a plain TCP socket. The connection's bytes collect in the socket's
 * "buffer" property until the head and the Content-Length body are complete. The request is then
 * recorded and passed once to the pending script, or answered with goodAnswer. The "handled"
 * property stops any later bytes on that connection from being answered again.
 */
#include "support/ScriptedTlsServer.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <cctype>

namespace testsupport {

ScriptedTlsServer::ScriptedTlsServer(bool tls, QObject *parent)
    : QTcpServer(parent), m_tls(tls)
{
}

bool ScriptedTlsServer::start()
{
    // Port 0 lets the system pick a free port; call this before baseUrl, which reads that port
    // back through serverPort.
    return listen(QHostAddress::LocalHost, 0);
}

QUrl ScriptedTlsServer::baseUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(serverPort()));
}

void ScriptedTlsServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *ssl = new QSslSocket(this);
        ssl->setSocketDescriptor(descriptor);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QFile cert(certDir() + QStringLiteral("/server.pem"));
        QFile key(certDir() + QStringLiteral("/server.key"));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        config.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
        config.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
        // No certificate is asked of the client.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(config);
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    // Each socket is also a child of the server, so sockets still open when the server goes are
    // freed with it.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void ScriptedTlsServer::readRequest(QTcpSocket *socket)
{
    if (socket->property("handled").toBool())
        return;
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    // An HTTP request line starts with an uppercase method name, and a TLS handshake's first byte
    // is not one, so a client speaking TLS to the plain server gets a 400.
    if (!m_tls && !buffer.isEmpty() && !std::isupper(static_cast<unsigned char>(buffer[0]))) {
        // What a plain HTTP server does with a TLS handshake: it is no request.
        socket->setProperty("handled", true);
        answer(socket, 400, "Bad Request", "text/plain");
        return;
    }
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    qsizetype length = 0;
    // Header names match in any case, and mid(15) skips "content-length:", so "Content-Length: 42"
    // gives 42.
    for (const QByteArray &line : buffer.left(headEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // With headEnd at 100 and a length of 42, the request is whole only once 146 bytes have
    // arrived.
    if (buffer.size() < headEnd + 4 + length)
        return;
    socket->setProperty("handled", true);
    requests.append(buffer);
    if (m_next) {
        // The script is taken out and cleared before it runs, so it serves one request only and
        // may call scriptNext for the next.
        Script script = std::move(m_next);
        m_next = nullptr;
        script(socket, buffer);
    } else {
        answer(socket, 200, goodAnswer);
    }
}

void ScriptedTlsServer::answer(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &contentType,
                               const QList<QByteArray> &extraHeaders)
{
    // The reason phrase is "Status" for any code; "Connection: close" matches the disconnect that
    // follows.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + contentType
                     + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
    for (const QByteArray &header : extraHeaders)
        out += header + "\r\n";
    out += "\r\n" + body;
    socket->write(out);
    socket->disconnectFromHost();
}

} // namespace testsupport
