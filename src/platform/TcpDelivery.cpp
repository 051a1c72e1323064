#include "platform/TcpDelivery.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often the acknowledgements are looked at while the peer reads what it was sent: they
// wake nothing up, and a slow reader that makes progress must not count as stalled.
constexpr int ProgressSliceMs = 20;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    // Ends the connection with a reset: the bytes this side still holds for the peer are
    // dropped instead of being sent on, and the peer learns at once that the job was broken
    // off. A plain close would let the kernel go on delivering them after the caller gave up.
    void reset()
    {
        if (m_fd < 0)
            return;
        const linger abort{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int pendingSocketError(int fd)
{
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

// Bytes this side still holds for the peer: not sent yet, or sent and not acknowledged.
int unacknowledged(int fd)
{
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0)
        return -1;
    return queued;
}

class StallClock {
public:
    explicit StallClock(int limitMs) : m_limit(std::max(limitMs, 0)) { m_since.start(); }
    void progress() { m_since.restart(); }
    int remaining() const { return int(std::max<qint64>(0, m_limit - m_since.elapsed())); }
    bool expired() const { return remaining() == 0; }

private:
    int m_limit;
    QElapsedTimer m_since;
};

Descriptor connectTo(const QString &host, quint16 port, int timeoutMs, QString *error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const int lookup = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (lookup != 0) {
        *error = QStringLiteral("address not found: %1").arg(QString::fromLocal8Bit(::gai_strerror(lookup)));
        return Descriptor();
    }
    *error = QStringLiteral("not reached");
    Descriptor connected;
    for (addrinfo *address = found; address && connected.get() < 0; address = address->ai_next) {
        Descriptor candidate(::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                      address->ai_protocol));
        if (candidate.get() < 0) {
            *error = QStringLiteral("not reached: %1").arg(systemText(errno));
            continue;
        }
        int result = ::connect(candidate.get(), address->ai_addr, address->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd waiting{candidate.get(), POLLOUT, 0};
            do {
                result = ::poll(&waiting, 1, timeoutMs);
            } while (result < 0 && errno == EINTR);
            if (result == 0) {
                *error = QStringLiteral("not reached within %1 ms").arg(timeoutMs);
                continue;
            }
            const int refused = pendingSocketError(candidate.get());
            result = refused == 0 ? 0 : -1;
            errno = refused;
        }
        if (result != 0) {
            *error = QStringLiteral("not reached: %1").arg(systemText(errno));
            continue;
        }
        connected = std::move(candidate);
    }
    ::freeaddrinfo(found);
    return connected;
}

// Reads what the peer says (printers may answer with status bytes) and forgets it.
// 1: something came, 0: the peer closed its side, -1: nothing yet, -2: the connection broke
// (errno says why).
int readAnswer(int fd)
{
    char scrap[4096];
    const ssize_t got = ::recv(fd, scrap, sizeof(scrap), MSG_DONTWAIT);
    if (got > 0)
        return 1;
    if (got == 0)
        return 0;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -1 : -2;
}

QString brokenText(int error, qint64 sent, qint64 total)
{
    if (error == ECONNRESET || error == EPIPE)
        return QStringLiteral("the printer closed the connection before it took every byte (%1 of %2 sent)")
            .arg(sent)
            .arg(total);
    return QStringLiteral("%1 (%2 of %3 sent)").arg(systemText(error)).arg(sent).arg(total);
}

TTcpDeliveryResult deliver(int fd, const QByteArray &bytes, int stallTimeoutMs)
{
    TTcpDeliveryResult result;
    const qint64 total = bytes.size();
    StallClock stall(stallTimeoutMs);
    bool peerClosed = false;

    while (result.Sent < total) {
        pollfd waiting{fd, short(POLLOUT | (peerClosed ? 0 : POLLIN)), 0};
        const int ready = ::poll(&waiting, 1, stall.remaining());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            result.Message = QStringLiteral("the printer took no data for %1 ms (%2 of %3 sent)")
                                 .arg(stallTimeoutMs)
                                 .arg(result.Sent)
                                 .arg(total);
            return result;
        }
        if (waiting.revents & POLLIN) {
            const int answer = readAnswer(fd);
            if (answer == -2) {
                result.Message = brokenText(errno, result.Sent, total);
                return result;
            }
            // A peer that closes its side may still read; whether it does, the sends tell.
            peerClosed = answer == 0;
            if (answer == 1)
                stall.progress();
        }
        if (waiting.revents & (POLLOUT | POLLERR | POLLHUP)) {
            const ssize_t written = ::send(fd, bytes.constData() + result.Sent, size_t(total - result.Sent),
                                           MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0) {
                result.Sent += written;
                stall.progress();
            } else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                result.Message = brokenText(errno, result.Sent, total);
                return result;
            }
        }
    }

    // Everything is on its way: this side says it is done, and the peer's clean close with
    // nothing left unacknowledged proves it read every byte (a peer that closes with unread
    // bytes resets the connection instead).
    if (::shutdown(fd, SHUT_WR) != 0) {
        result.Message = brokenText(errno, result.Sent, total);
        return result;
    }
    int lastQueued = unacknowledged(fd);
    for (;;) {
        const int queued = unacknowledged(fd);
        if (queued >= 0 && queued < lastQueued) {
            lastQueued = queued;
            stall.progress();
        }
        if (peerClosed && queued == 0) {
            const int error = pendingSocketError(fd);
            if (error != 0) {
                result.Message = brokenText(error, result.Sent, total);
                return result;
            }
            result.Ok = true;
            return result;
        }
        if (stall.expired()) {
            result.Message = peerClosed
                ? QStringLiteral("the printer closed the connection with %1 bytes unacknowledged").arg(queued)
                : QStringLiteral("the printer did not take the last %1 bytes and close within %2 ms (%3 sent)")
                      .arg(std::max(queued, 0))
                      .arg(stallTimeoutMs)
                      .arg(result.Sent);
            return result;
        }
        const int slice = std::min(ProgressSliceMs, stall.remaining());
        if (peerClosed) {
            // Only the acknowledgements are awaited now, and they wake nothing up.
            ::poll(nullptr, 0, slice);
            continue;
        }
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, slice);
        if (ready <= 0)
            continue;
        const int answer = readAnswer(fd);
        if (answer == -2) {
            result.Message = brokenText(errno, result.Sent, total);
            return result;
        }
        if (answer == 1)
            stall.progress();
        peerClosed = answer == 0;
        if (answer == -1 && (waiting.revents & (POLLERR | POLLHUP))) {
            const int error = pendingSocketError(fd);
            result.Message = brokenText(error != 0 ? error : ECONNRESET, result.Sent, total);
            return result;
        }
    }
}

} // namespace

TTcpDeliveryResult DeliverOverTcp(const QString &host, quint16 port, const QByteArray &bytes, int stallTimeoutMs)
{
    TTcpDeliveryResult failed;
    Descriptor socket = connectTo(host, port, stallTimeoutMs, &failed.Message);
    if (socket.get() < 0)
        return failed;
    const TTcpDeliveryResult result = deliver(socket.get(), bytes, stallTimeoutMs);
    // A job given up is broken off, never left to finish on its own: a printer that carries
    // on after the till reported the failure would print what the cashier prints again.
    if (!result.Ok)
        socket.reset();
    return result;
}
