#pragma once

// One payment on the PIN terminal of the serial link, run on a worker thread that owns its
// port for the whole transaction (request, handshake and answer on one open port, so no other
// program and no stale byte slips in between).
//
// Send step: the input is cleared, the request goes out and exactly one reply byte is awaited;
// ACK ends the step. A NAK or junk sends the same frame again, but only once the line has been
// quiet for a while and its input is cleared: never more than one request is on the line, and
// an ACK that comes after junk still counts as the terminal taking the request. Stopping only
// prevents the next resend: the reply to a frame already written is always read, so a frame
// the terminal accepted is always followed through.
// A lost ACK: when no reply byte comes in time, or the answer's STX comes where the ACK was
// due, the terminal may have taken the request. Nothing is sent again; its answer is awaited
// as after an ACK, and whatever it says is this transaction's answer. A terminal that stays
// silent ends in the answer's time-out, of unknown outcome.
// Read step: bytes before an STX are dropped; a frame is the STX and the 29 bytes after it
// (found by length: the LRC may equal ETX); a good LRC is answered with ACK, a bad one with
// NAK and read again, a limited number of times.

#include "payments/PinCtap.h"
#include "payments/PinOutcomeRules.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class QSerialPort;

// The link's sense of time: how long it has run, and a wait for the port's next bytes. Tests
// give one whose time moves only when they say so.
class TPinLinkClock {
public:
    virtual ~TPinLinkClock() = default;
    // Milliseconds on a steady clock.
    virtual qint64 NowMs() const = 0;
    // Waits for bytes on `port`, at most until `deadlineMs` (it may return earlier).
    virtual void WaitForBytes(QSerialPort &port, qint64 deadlineMs) = 0;
};

// The waits the terminal's protocol leaves open, and the clock they are measured on (the
// system's unless one is given); tests make them short or their clock manual.
struct TPinLinkTimeouts {
    int AckMs = 5000;           // the reply byte to a request
    int FirstByteMs = 180000;   // the answer's first byte, while the cardholder types
    int InterByteMs = 2000;     // between the bytes of one answer
    int MaxBadFrames = 5;       // NAK rounds before the answer counts as not arrived
    int QuietMs = 150;          // a line this long without a byte is quiet: a resend may follow
    std::shared_ptr<TPinLinkClock> Clock;
};

// Shared by the dialog and its worker; outlives both sides' use of it.
class TPinTransactionControl {
public:
    // The dialog is closing: no further request frame goes out.
    void StopResending() { m_stopResending = true; }
    // The program ends: stop waiting for the answer as well.
    void Abandon()
    {
        m_stopResending = true;
        m_abandoned = true;
    }
    bool ResendStopped() const { return m_stopResending; }
    bool Abandoned() const { return m_abandoned; }

private:
    std::atomic<bool> m_stopResending{false};
    std::atomic<bool> m_abandoned{false};
};

struct TPinTransactionOutcome {
    // OK: the terminal took the request, or may have (its ACK was lost), and its answer was
    // awaited.
    TTransactionResult SendResult = TTransactionResult::Other;
    TTransactionResponse Response;  // the answer, after an OK send
    int64_t RequestedCents = 0;
    bool StoppedBeforeAccepted = false;  // resending stopped before the terminal took it
    bool AckLost = false;                // no ACK came, but the answer was awaited all the same
    // A request frame went out that the terminal did not plainly refuse (NAK): a transaction may
    // have started on it.
    bool MayHaveReachedTerminal = false;

    TPinPaymentVerdict Verdict() const
    {
        TPinTerminalAnswer answer = TPinTerminalAnswer::None;
        if (SendResult == TTransactionResult::OK && Response._framed) {
            if (Response.IsValid())
                answer = TPinTerminalAnswer::Approved;
            else if (Response._result != TTransactionResult::Timeout)
                answer = TPinTerminalAnswer::Refused;
        }
        return PinPaymentVerdict(MayHaveReachedTerminal, answer, ResponseConfirmsPayment(Response, RequestedCents));
    }
    bool Paid() const { return Verdict() == TPinPaymentVerdict::Paid; }
    // The terminal may have charged the card without a clear verdict (no answer, a short or
    // unreadable one, another amount).
    bool OutcomeUnknown() const { return Verdict() == TPinPaymentVerdict::Unknown; }
    // The amount the terminal approved when it is not the amount asked (-1: none such).
    int64_t ApprovedOtherCents() const
    {
        const bool other = SendResult == TTransactionResult::OK && Response._framed && Response.IsValid()
            && Response._amountCents >= 0 && Response._amountCents != RequestedCents;
        return other ? Response._amountCents : -1;
    }
};

// Runs the whole transaction on the calling (worker) thread. An order id or amount not above
// zero sends nothing (AmountNotAllowed); a port that does not open gives Other.
TPinTransactionOutcome RunPinTransaction(const QString &portName, int64_t orderId, Currency amount,
                                         const TPinLinkTimeouts &timeouts, TPinTransactionControl &control);
