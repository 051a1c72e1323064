#pragma once

#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

// The network ticket printer: a loopback listener that keeps what each connection sent.
class LoopbackPrinter {
public:
    LoopbackPrinter()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                const int index = int(m_received.size());
                m_received.append(QByteArray());
                m_open.append(true);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, index] { m_received[index] += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket, index] {
                    m_received[index] += socket->readAll();
                    m_open[index] = false;
                    socket->deleteLater();
                });
            }
        });
    }
    QString port() const { return QString::number(m_server.serverPort()); }
    // Every connection that came has been closed by the till.
    bool allClosed() const { return !m_open.isEmpty() && !m_open.contains(true); }
    const QList<QByteArray> &received() const { return m_received; }

private:
    QTcpServer m_server;
    QList<QByteArray> m_received;
    QList<bool> m_open;
};

