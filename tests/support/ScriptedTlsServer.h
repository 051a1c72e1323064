#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <functional>

class QSslSocket;
class QTcpSocket;

namespace testsupport {

// A server on loopback whose answers a test writes byte by byte: it presents the fake
// server's certificate (or speaks plain TCP), reads each request whole and hands the socket
// to the test's script, so a test can break an answer anywhere (reset after the headers,
// a body shorter than announced, a drip). Requests without a script get `goodAnswer`.
class ScriptedTlsServer : public QTcpServer {
public:
    // What one request does to its connection; the socket is the script's until it closes.
    using Script = std::function<void(QTcpSocket *socket, const QByteArray &request)>;

    explicit ScriptedTlsServer(bool tls = true, QObject *parent = nullptr);
    bool start();
    QUrl baseUrl() const;

    // The next request is answered by this script; later ones by goodAnswer again.
    void scriptNext(Script script) { m_next = std::move(script); }
    QByteArray goodAnswer;
    QList<QByteArray> requests;   // every request as it arrived (head and body)

    // Writes a whole HTTP/1.1 answer and closes the connection after it.
    static void answer(QTcpSocket *socket, int status, const QByteArray &body,
                       const QByteArray &contentType = "application/json", const QList<QByteArray> &extraHeaders = {});

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QTcpSocket *socket);
    bool m_tls;
    Script m_next;
};

} // namespace testsupport
