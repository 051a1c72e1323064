#pragma once

// One payment on the PIN terminal of the serial link, run on a worker thread that owns its
// port for the whole transaction (request, handshake and answer on one open port, so no other
// program and no stale byte slips in between).
//
// Send step: the input is cleared, the request goes out and exactly one reply byte is awaited;
// ACK ends the step, anything else (NAK or junk) sends the same frame again, but only once the
// line has been quiet for a while and its input is cleared: never more than one request is on
// the line, and an ACK that comes after junk still counts as the terminal taking the request.
// Stopping only prevents the next resend: the reply to a frame already written is always read,
// so a frame the terminal accepted is always followed through.
// Read step: bytes before an STX are dropped; a frame is the STX and the 29 bytes after it
// (found by length: the LRC may equal ETX); a good LRC is answered with ACK, a bad one with
// NAK and read again, a limited number of times.

#include "payments/PinCtap.h"

#include <QString>

#include <atomic>
#include <cstdint>

// The waits the terminal's protocol leaves open; tests make them short.
struct TPinLinkTimeouts {
    int AckMs = 5000;           // the reply byte to a request
    int FirstByteMs = 180000;   // the answer's first byte, while the cardholder types
    int InterByteMs = 2000;     // between the bytes of one answer
    int MaxBadFrames = 5;       // NAK rounds before the answer counts as not arrived
    int QuietMs = 150;          // a line this long without a byte is quiet: a resend may follow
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
    TTransactionResult SendResult = TTransactionResult::Other;  // OK: the terminal took the request
    TTransactionResponse Response;                               // the answer, after an OK send
    int64_t RequestedCents = 0;
    bool StoppedBeforeAccepted = false;  // resending stopped before the terminal took it

    bool Paid() const
    {
        return SendResult == TTransactionResult::OK && ResponseConfirmsPayment(Response, RequestedCents);
    }
    // The terminal took the request but its answer neither confirms the payment nor clearly
    // refuses it (no answer, a short or unreadable one, another amount): the card may have been
    // charged.
    bool OutcomeUnknown() const
    {
        if (SendResult != TTransactionResult::OK || Paid())
            return false;
        const bool refused = Response._framed && Response._result != TTransactionResult::OK
            && Response._result != TTransactionResult::Timeout;
        return !refused;
    }
};

// Runs the whole transaction on the calling (worker) thread. An order id or amount not above
// zero sends nothing (AmountNotAllowed); a port that does not open gives Other.
TPinTransactionOutcome RunPinTransaction(const QString &portName, int64_t orderId, Currency amount,
                                         const TPinLinkTimeouts &timeouts, TPinTransactionControl &control);
