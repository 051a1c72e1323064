#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The network ticket printer: a loopback listener on a thread of its own (the till's send
// blocks its caller until the printer has taken the job) that keeps what each connection sent.
// It behaves as the printer of the test asks: it reads everything and closes when the till has
// finished, or it misbehaves as a broken printer does. A printer that stopped reading may be
// told to carry on (resume), as a stuck printer does once its paper jam is cleared: it then
// reads whatever still reaches it until the connection ends.
class LoopbackPrinter {
public:
    enum class Conduct {
        ReadsAll,      // reads until the till closes its side, then closes
        ReadsNothing,  // accepts the connection and never reads
        ClosesAfter,   // reads `limit` bytes, then closes with the rest unread
        StallsAfter,   // reads `limit` bytes, then reads no more and keeps the connection
    };

    // `receiveBuffer` (bytes, 0: the system's) is the printer's own socket buffer: a small one
    // leaves most of a job in the till's buffer while the printer reads nothing.
    explicit LoopbackPrinter(Conduct conduct = Conduct::ReadsAll, qsizetype limit = 0, int receiveBuffer = 0)
        : m_conduct(conduct), m_limit(limit)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) {
            EXPECT_EQ(::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer)), 0);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length), 0);
        EXPECT_EQ(::listen(m_listener, 8), 0);
        EXPECT_EQ(::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
        m_port = ntohs(address.sin_port);
        EXPECT_EQ(::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK), 0);
        m_thread = std::thread([this] { run(); });
    }

    ~LoopbackPrinter()
    {
        const char stop = 's';
        (void)!::write(m_wake[1], &stop, 1);
        m_thread.join();
        for (const Connection &connection : m_connections) {
            if (connection.fd >= 0)
                ::close(connection.fd);
        }
        ::close(m_listener);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

    LoopbackPrinter(const LoopbackPrinter &) = delete;
    LoopbackPrinter &operator=(const LoopbackPrinter &) = delete;

    QString port() const { return QString::number(m_port); }
    // Every connection that came has been closed (by the till, or by a printer that closes).
    bool allClosed() const
    {
        std::lock_guard lock(m_mutex);
        return !m_open.isEmpty() && !m_open.contains(true);
    }
    QList<QByteArray> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Whether each connection ended with a reset from the till rather than a clean close.
    QList<bool> resets() const
    {
        std::lock_guard lock(m_mutex);
        return m_reset;
    }
    // A printer that stopped reading (or never read) reads on, without a limit, until the
    // connection ends.
    void resume()
    {
        const char carryOn = 'r';
        (void)!::write(m_wake[1], &carryOn, 1);
    }

private:
    struct Connection {
        int fd = -1;
        int index = 0;
        bool reading = true;
    };

    void run()
    {
        for (;;) {
            std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            std::vector<Connection *> reading;
            for (Connection &connection : m_connections) {
                if (connection.fd >= 0 && connection.reading) {
                    watched.push_back({connection.fd, POLLIN, 0});
                    reading.push_back(&connection);
                }
            }
            if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0)
                continue;
            if (watched[0].revents && wakeSaysStop())
                return;
            for (std::size_t i = 0; i < reading.size(); ++i) {
                if (watched[i + 2].revents)
                    readFrom(*reading[i]);
            }
            if (watched[1].revents)
                accept();
        }
    }

    // Reads the wake-up bytes: a stop ends the thread; a resume sets every connection reading.
    bool wakeSaysStop()
    {
        char commands[16];
        ssize_t got = 0;
        bool stop = false;
        while ((got = ::read(m_wake[0], commands, sizeof(commands))) > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                if (commands[i] == 's')
                    stop = true;
                else if (commands[i] == 'r')
                    resumeAll();
            }
        }
        return stop;
    }

    void resumeAll()
    {
        std::lock_guard lock(m_mutex);
        m_resumed = true;
        for (Connection &connection : m_connections) {
            if (connection.fd >= 0)
                connection.reading = true;
        }
    }

    void accept()
    {
        for (;;) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            std::lock_guard lock(m_mutex);
            m_connections.push_back({fd, int(m_received.size()), m_resumed || m_conduct != Conduct::ReadsNothing});
            m_received.append(QByteArray());
            m_open.append(true);
            m_reset.append(false);
            Connection &added = m_connections.back();
            if (m_conduct == Conduct::ClosesAfter && m_limit == 0)
                closeAt(added);
            else if (m_conduct == Conduct::StallsAfter && m_limit == 0)
                added.reading = false;
        }
    }

    void readFrom(Connection &connection)
    {
        char buffer[65536];
        qsizetype wanted = qsizetype(sizeof(buffer));
        std::lock_guard lock(m_mutex);
        const bool limited = !m_resumed && (m_conduct == Conduct::ClosesAfter || m_conduct == Conduct::StallsAfter);
        if (limited)
            wanted = std::min(wanted, m_limit - m_received[connection.index].size());
        const ssize_t got = ::recv(connection.fd, buffer, size_t(wanted), 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0) {
            m_reset[connection.index] = got < 0 && errno == ECONNRESET;
            closeAt(connection);
            return;
        }
        m_received[connection.index].append(buffer, got);
        if (limited && m_received[connection.index].size() >= m_limit) {
            if (m_conduct == Conduct::ClosesAfter)
                closeAt(connection);
            else
                connection.reading = false;
        }
    }

    void closeAt(Connection &connection)
    {
        ::close(connection.fd);
        connection.fd = -1;
        m_open[connection.index] = false;
    }

    const Conduct m_conduct;
    const qsizetype m_limit;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Connection> m_connections;  // the printer's thread only, and the destructor
    QList<QByteArray> m_received;
    QList<bool> m_open;
    QList<bool> m_reset;
    bool m_resumed = false;
};
