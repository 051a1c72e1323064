#include "payments/PinSerialLink.h"

#include "platform/Log.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace {

// Waits are sliced so that an abandoned transaction lets go of its port quickly.
constexpr int kSliceMs = 50;

enum class TByte { Read, TimedOut, Failed };

TByte ReadByte(QSerialPort &port, char *byte, int timeoutMs, const TPinTransactionControl &control)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (port.bytesAvailable() > 0)
            return port.getChar(byte) ? TByte::Read : TByte::Failed;
        if (control.Abandoned())
            return TByte::Failed;
        if (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError) {
            Log::info(QStringLiteral("Pin aborted"));
            return TByte::Failed;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return TByte::TimedOut;
        port.clearError();
        port.waitForReadyRead(int(qMin<qint64>(left, kSliceMs)));
    }
}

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

enum class TLine { Quiet, AckSeen, Failed };

// After a reply that is not an ACK: reads on until no byte has come for QuietMs, then clears
// the input, so the resend meets a silent line and no leftover byte passes for its reply. An
// ACK among the bytes means the terminal did take the request after all. A line that never
// goes quiet within AckMs fails the step.
TLine WaitForQuietLine(QSerialPort &port, const TPinLinkTimeouts &timeouts, const TPinTransactionControl &control)
{
    QDeadlineTimer deadline(timeouts.AckMs);
    for (;;) {
        char byte = 0;
        switch (ReadByte(port, &byte, timeouts.QuietMs, control)) {
        case TByte::TimedOut:
            port.clear(QSerialPort::Input);
            port.readAll();
            return TLine::Quiet;
        case TByte::Failed:
            return TLine::Failed;
        case TByte::Read:
            if (byte == PinCtap::ACK)
                return TLine::AckSeen;
            if (deadline.hasExpired())
                return TLine::Failed;
            break;
        }
    }
}

TTransactionResult SendRequest(QSerialPort &port, const QByteArray &frame, const TPinLinkTimeouts &timeouts,
                               TPinTransactionControl &control, bool *stopped)
{
    // A byte left over from an earlier payment must never read as this one's ACK.
    port.clear(QSerialPort::AllDirections);
    port.readAll();
    for (;;) {
        if (control.ResendStopped()) {
            *stopped = true;
            return TTransactionResult::Other;
        }
        if (!WriteAll(port, frame, timeouts.AckMs))
            return TTransactionResult::Timeout;
        char reply = 0;
        if (ReadByte(port, &reply, timeouts.AckMs, control) != TByte::Read)
            return TTransactionResult::Timeout;
        if (reply == PinCtap::ACK)
            return TTransactionResult::OK;
        Log::warning(QStringLiteral("PIN terminal replied 0x%1 instead of ACK; the request goes again once the line is quiet.")
                         .arg(int(quint8(reply)), 2, 16, QLatin1Char('0')));
        switch (WaitForQuietLine(port, timeouts, control)) {
        case TLine::Quiet:
            break;
        case TLine::AckSeen:
            return TTransactionResult::OK;
        case TLine::Failed:
            return TTransactionResult::Timeout;
        }
    }
}

TTransactionResponse ReadResponse(QSerialPort &port, const TPinLinkTimeouts &timeouts, TPinTransactionControl &control)
{
    int badFrames = 0;
    for (;;) {
        // Up to the next STX: whatever came before it is not part of an answer.
        QDeadlineTimer answerDeadline(timeouts.FirstByteMs);
        char byte = 0;
        do {
            const qint64 left = answerDeadline.remainingTime();
            if (left <= 0 || ReadByte(port, &byte, int(left), control) != TByte::Read)
                return TTransactionResponse(TTransactionResult::Timeout);
        } while (byte != PinCtap::STX);

        QByteArray frame(1, PinCtap::STX);
        while (frame.size() < PinCtap::ResponseLength) {
            if (ReadByte(port, &byte, timeouts.InterByteMs, control) != TByte::Read)
                return TTransactionResponse(TTransactionResult::Timeout);
            frame.append(byte);
        }
        const bool good = quint8(frame.at(29)) == CalcLrc(frame, 1, 28);
        if (!good) {
            // The rest of a shifted frame would only shift the next one too.
            port.clear(QSerialPort::Input);
            port.readAll();
        }
        if (!WriteAll(port, QByteArray(1, good ? PinCtap::ACK : PinCtap::NAK), timeouts.AckMs))
            return TTransactionResponse(TTransactionResult::Timeout);
        if (good)
            return ParseTransactionResponse(frame);
        if (++badFrames >= timeouts.MaxBadFrames) {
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

    outcome.SendResult = SendRequest(port, BuildTransactionRequest(orderId, amount), timeouts, control,
                                     &outcome.StoppedBeforeAccepted);
    if (outcome.SendResult == TTransactionResult::OK)
        outcome.Response = ReadResponse(port, timeouts, control);
    port.close();
    return outcome;
}
