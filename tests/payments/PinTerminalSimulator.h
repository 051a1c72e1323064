#pragma once

// A PIN terminal on a pseudo-terminal: the till opens the slave side by its path as it would
// open /dev/ttyUSB0, and a small thread on the master side plays the terminal by a script.

#include "payments/PinCtap.h"
#include "payments/PinSerialLink.h"
#include "support/TestSupport.h"

#include <QSerialPort>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Waits short enough for a test against the simulator, long enough for a loaded machine.
inline TPinLinkTimeouts ShortPinTimeouts()
{
    TPinLinkTimeouts t;
    t.AckMs = 300;
    t.FirstByteMs = 600;
    t.InterByteMs = 200;
    t.MaxBadFrames = 3;
    return t;
}

// The terminal's 30-byte answer.
inline QByteArray PinAnswer(int64_t cents, char resultDigit, bool goodLrc = true)
{
    QByteArray frame(1, PinCtap::STX);
    frame.append("0110" "00000000");
    frame.append(QByteArray::number(qlonglong(cents)).rightJustified(12, '0'));
    frame.append("MC");
    frame.append(resultDigit);
    frame.append(PinCtap::ETX);
    const quint8 lrc = CalcLrc(frame, 1, 28);
    frame.append(char(goodLrc ? lrc : lrc ^ 0x21));
    return frame;
}

class PinTerminalSimulator {
public:
    struct Script {
        // The reply to each request frame in turn (the last one repeats); empty: silence.
        QList<QByteArray> RequestReplies{QByteArray(1, PinCtap::ACK)};
        // Sent after the ACK, then one further answer after each NAK (the last one repeats);
        // empty: the terminal never answers.
        QList<QByteArray> Answers;
        // Bytes sent before the first answer (a shifted stream).
        QByteArray BeforeAnswer;
        // The terminal takes the request, but its ACK never reaches the till.
        bool DropAck = false;
        // The first answer waits for releaseAnswer(), as a cardholder still typing.
        bool HoldAnswer = false;
    };

    PinTerminalSimulator()
    {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        EXPECT_EQ(openpty(&m_master, &m_slave, name, &raw, nullptr), 0);
        m_path = QString::fromLocal8Bit(name);
        m_thread = std::thread([this] { Run(); });
    }
    ~PinTerminalSimulator()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_master);
        ::close(m_slave);
    }

    QString path() const { return m_path; }
    void setScript(Script script)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
        m_taken = false;
    }
    QList<QByteArray> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Waits until the terminal has read `count` request frames in all: a transaction the till
    // ends on its own time-out (a silent terminal, a manual clock) may end before the terminal
    // has read the till's last bytes. False when fewer came.
    bool waitForRequests(qsizetype count)
    {
        return testsupport::waitUntil([&] { return requests().size() >= count; }, 5000);
    }
    // The handshake bytes the till sent after answers (ACK / NAK).
    QByteArray handshakes() const
    {
        std::lock_guard lock(m_mutex);
        return m_handshakes;
    }
    // Puts bytes on the line now, as a terminal that babbles between payments would.
    void send(const QByteArray &bytes) { write(bytes); }
    // Sends the held first answer (Script::HoldAnswer) once the terminal has taken the request
    // of this script: a cardholder answers a payment the terminal shows, never one still on the
    // line. False when no request was taken.
    bool releaseAnswer()
    {
        if (!testsupport::waitUntil([this] {
                std::lock_guard lock(m_mutex);
                return m_taken;
            }, 5000))
            return false;
        std::lock_guard lock(m_mutex);
        SendAnswer();
        return true;
    }

private:
    void write(const QByteArray &bytes)
    {
        if (!bytes.isEmpty())
            (void)::write(m_master, bytes.constData(), size_t(bytes.size()));
    }

    void Run()
    {
        QByteArray pending;
        while (!m_stop) {
            pollfd fd{m_master, POLLIN, 0};
            if (::poll(&fd, 1, 10) <= 0 || !(fd.revents & POLLIN))
                continue;
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pending.append(buffer, int(n));
            std::lock_guard lock(m_mutex);
            while (!pending.isEmpty()) {
                if (pending.at(0) == PinCtap::STX) {
                    if (pending.size() < PinCtap::RequestLength)
                        break;
                    OnRequest(pending.left(PinCtap::RequestLength));
                    pending.remove(0, PinCtap::RequestLength);
                } else {
                    OnHandshake(pending.at(0));
                    pending.remove(0, 1);
                }
            }
        }
    }

    void OnRequest(const QByteArray &frame)
    {
        m_requests.append(frame);
        const QList<QByteArray> &replies = m_script.RequestReplies;
        if (replies.isEmpty())
            return;
        const QByteArray reply = replies.at(qMin(int(m_requests.size()) - 1, int(replies.size()) - 1));
        const bool takes = reply.endsWith(PinCtap::ACK);
        write(takes && m_script.DropAck ? reply.chopped(1) : reply);
        // A reply that ends in ACK (also after junk) starts the transaction.
        if (takes) {
            m_taken = true;
            m_answersSent = 0;
            write(m_script.BeforeAnswer);
            if (!m_script.HoldAnswer)
                SendAnswer();
        }
    }

    void OnHandshake(char byte)
    {
        m_handshakes.append(byte);
        if (byte == PinCtap::NAK)
            SendAnswer();
    }

    void SendAnswer()
    {
        const QList<QByteArray> &answers = m_script.Answers;
        if (answers.isEmpty())
            return;
        write(answers.at(qMin(m_answersSent, int(answers.size()) - 1)));
        ++m_answersSent;
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    Script m_script;
    QList<QByteArray> m_requests;
    QByteArray m_handshakes;
    int m_answersSent = 0;
    bool m_taken = false;  // a request of the current script was taken
};

// The link's clock for tests: its time moves only when the test expires the wait the link is
// in, so a time-out is reached at once and never early.
class ManualPinLinkClock : public TPinLinkClock {
public:
    qint64 NowMs() const override { return m_now; }
    void WaitForBytes(QSerialPort &port, qint64 deadlineMs) override
    {
        m_deadline = deadlineMs;
        port.waitForReadyRead(5);
    }
    // Waits until the link waits for a moment past now, then moves the clock to that moment;
    // false when the link starts no such wait.
    bool ExpireNextWait()
    {
        if (!testsupport::waitUntil([this] { return m_deadline > m_now; }))
            return false;
        m_now = m_deadline.load();
        return true;
    }

private:
    std::atomic<qint64> m_now{0};
    std::atomic<qint64> m_deadline{0};
};
