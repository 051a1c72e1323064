#include "payments/PinSerialLink.h"

#include "platform/Log.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSerialPort>

namespace {

// Waits are sliced so that an abandoned transaction lets go of its port quickly.
constexpr int kSliceMs = 50;

class TSystemPinLinkClock : public TPinLinkClock {
public:
    TSystemPinLinkClock() { m_started.start(); }
    qint64 NowMs() const override { return m_started.elapsed(); }
    void WaitForBytes(QSerialPort &port, qint64 deadlineMs) override
    {
        port.waitForReadyRead(int(qBound(qint64(1), deadlineMs - NowMs(), qint64(kSliceMs))));
    }

private:
    QElapsedTimer m_started;
};

// What the link waits with: the port, the clock, the limits and the control flags.
struct TLink {
    QSerialPort &Port;
    TPinLinkClock &Clock;
    const TPinLinkTimeouts &Timeouts;
    const TPinTransactionControl &Control;
};

enum class TByte { Read, TimedOut, Failed };

TByte ReadByte(TLink &link, char *byte, int timeoutMs)
{
    const qint64 deadline = link.Clock.NowMs() + timeoutMs;
    for (;;) {
        if (link.Port.bytesAvailable() > 0)
            return link.Port.getChar(byte) ? TByte::Read : TByte::Failed;
        if (link.Control.Abandoned())
            return TByte::Failed;
        if (link.Port.error() != QSerialPort::NoError && link.Port.error() != QSerialPort::TimeoutError) {
            Log::info(QStringLiteral("Pin aborted"));
            return TByte::Failed;
        }
        if (link.Clock.NowMs() >= deadline)
            return TByte::TimedOut;
        link.Port.clearError();
        link.Clock.WaitForBytes(link.Port, deadline);
    }
}

// Writes are bounded by the operating system's time, not the protocol's.
bool WriteAll(QSerialPort &port, const QByteArray &bytes, int timeoutMs)
{
    if (port.write(bytes) != bytes.size())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (port.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !port.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return port.bytesToWrite() == 0;
    }
    return true;
}

void ClearInput(QSerialPort &port)
{
    port.clear(QSerialPort::Input);
    port.readAll();
}

enum class TLine { Quiet, AckSeen, AnswerStarted, Failed };

// After a reply that is not an ACK: reads on until no byte has come for QuietMs, then clears
// the input, so the resend meets a silent line and no leftover byte passes for its reply. An
// ACK among the bytes means the terminal did take the request after all; an STX, that its
// answer is coming (the ACK was garbled). A line that never goes quiet within AckMs fails.
TLine WaitForQuietLine(TLink &link)
{
    const qint64 deadline = link.Clock.NowMs() + link.Timeouts.AckMs;
    for (;;) {
        char byte = 0;
        switch (ReadByte(link, &byte, link.Timeouts.QuietMs)) {
        case TByte::TimedOut:
            ClearInput(link.Port);
            return TLine::Quiet;
        case TByte::Failed:
            return TLine::Failed;
        case TByte::Read:
            if (byte == PinCtap::ACK)
                return TLine::AckSeen;
            if (byte == PinCtap::STX)
                return TLine::AnswerStarted;
            if (link.Clock.NowMs() >= deadline)
                return TLine::Failed;
            break;
        }
    }
}

enum class TSent {
    Accepted,       // ACK
    AnswerStarted,  // the answer's STX came where the ACK was due: the ACK was lost
    AckLost,        // no reply byte in time: the terminal may have taken the request
    Failed,         // the port failed
    Stopped         // resending stopped before the terminal took the request
};

TSent SendRequest(TLink &link, const QByteArray &frame, bool *mayHaveReached)
{
    // A byte left over from an earlier payment must never read as this one's ACK.
    link.Port.clear(QSerialPort::AllDirections);
    link.Port.readAll();
    // A reply that was not a plain NAK may have been a garbled ACK: the terminal may be in the
    // transaction whatever it answers to the resends.
    bool garbled = false;
    for (;;) {
        if (link.Control.ResendStopped())
            return TSent::Stopped;
        if (!WriteAll(link.Port, frame, link.Timeouts.AckMs)) {
            // Part of a frame may have gone out; the terminal takes none without its checksum.
            return TSent::Failed;
        }
        *mayHaveReached = true;
        char reply = 0;
        switch (ReadByte(link, &reply, link.Timeouts.AckMs)) {
        case TByte::TimedOut:
            return TSent::AckLost;
        case TByte::Failed:
            return TSent::Failed;
        case TByte::Read:
            break;
        }
        if (reply == PinCtap::ACK)
            return TSent::Accepted;
        if (reply == PinCtap::STX)
            return TSent::AnswerStarted;
        Log::warning(QStringLiteral("PIN terminal replied 0x%1 instead of ACK; the request goes again once the line is quiet.")
                         .arg(int(quint8(reply)), 2, 16, QLatin1Char('0')));
        garbled = garbled || reply != PinCtap::NAK;
        switch (WaitForQuietLine(link)) {
        case TLine::Quiet:
            *mayHaveReached = garbled;
            break;
        case TLine::AckSeen:
            return TSent::Accepted;
        case TLine::AnswerStarted:
            return TSent::AnswerStarted;
        case TLine::Failed:
            return TSent::Failed;
        }
    }
}

// `stxRead`: the answer's STX was already read (it came where the ACK was due).
TTransactionResponse ReadResponse(TLink &link, bool stxRead)
{
    int badFrames = 0;
    for (;;) {
        // Up to the next STX: whatever came before it is not part of an answer.
        const qint64 answerDeadline = link.Clock.NowMs() + link.Timeouts.FirstByteMs;
        char byte = stxRead ? PinCtap::STX : 0;
        stxRead = false;
        while (byte != PinCtap::STX) {
            const qint64 left = answerDeadline - link.Clock.NowMs();
            if (left <= 0 || ReadByte(link, &byte, int(left)) != TByte::Read)
                return TTransactionResponse(TTransactionResult::Timeout);
        }

        QByteArray frame(1, PinCtap::STX);
        while (frame.size() < PinCtap::ResponseLength) {
            if (ReadByte(link, &byte, link.Timeouts.InterByteMs) != TByte::Read)
                return TTransactionResponse(TTransactionResult::Timeout);
            frame.append(byte);
        }
        const bool good = quint8(frame.at(29)) == CalcLrc(frame, 1, 28);
        if (!good) {
            // The rest of a shifted frame would only shift the next one too.
            ClearInput(link.Port);
        }
        if (!WriteAll(link.Port, QByteArray(1, good ? PinCtap::ACK : PinCtap::NAK), link.Timeouts.AckMs))
            return TTransactionResponse(TTransactionResult::Timeout);
        if (good)
            return ParseTransactionResponse(frame);
        if (++badFrames >= link.Timeouts.MaxBadFrames) {
            Log::warning(QStringLiteral("PIN terminal answer failed its checksum %1 times.").arg(badFrames));
            return TTransactionResponse(TTransactionResult::Timeout);
        }
    }
}

} // namespace

TPinTransactionOutcome RunPinTransaction(const QString &portName, int64_t orderId, Currency amount,
                                         const TPinLinkTimeouts &timeouts, TPinTransactionControl &control)
{
    TPinTransactionOutcome outcome;
    outcome.RequestedCents = RequestCents(amount);
    if (orderId <= 0 || outcome.RequestedCents <= 0) {
        outcome.SendResult = TTransactionResult::AmountNotAllowed;
        return outcome;
    }
    QSerialPort port;
    port.setPortName(portName.trimmed());
    if (portName.trimmed().isEmpty() || !port.open(QIODevice::ReadWrite)) {
        Log::warning(QStringLiteral("PIN port %1 does not open: %2").arg(portName, port.errorString()));
        outcome.SendResult = TTransactionResult::Other;
        return outcome;
    }
    const bool configured = port.setBaudRate(QSerialPort::Baud9600) && port.setDataBits(QSerialPort::Data7)
        && port.setParity(QSerialPort::EvenParity) && port.setStopBits(QSerialPort::OneStop)
        && port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        // A USB adapter or pseudo-terminal may refuse a line setting it has no use for; the
        // frames still pass, so the refusal is noted and the port used.
        Log::warning(QStringLiteral("PIN port %1 does not take 9600 7E1: %2").arg(portName, port.errorString()));
        port.clearError();
    }

    static TSystemPinLinkClock systemClock;
    TLink link{port, timeouts.Clock ? *timeouts.Clock : systemClock, timeouts, control};
    const TSent sent = SendRequest(link, BuildTransactionRequest(orderId, amount), &outcome.MayHaveReachedTerminal);
    switch (sent) {
    case TSent::Accepted:
        outcome.SendResult = TTransactionResult::OK;
        outcome.Response = ReadResponse(link, false);
        break;
    case TSent::AnswerStarted:
    case TSent::AckLost:
        Log::warning(QStringLiteral("PIN terminal: no ACK for the request; it may have taken it, so nothing is sent "
                                    "again and its answer is awaited."));
        outcome.AckLost = true;
        outcome.SendResult = TTransactionResult::OK;
        outcome.Response = ReadResponse(link, sent == TSent::AnswerStarted);
        break;
    case TSent::Failed:
        outcome.SendResult = TTransactionResult::Timeout;
        break;
    case TSent::Stopped:
        outcome.SendResult = TTransactionResult::Other;
        outcome.StoppedBeforeAccepted = true;
        break;
    }
    port.close();
    return outcome;
}
