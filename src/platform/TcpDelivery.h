#pragma once

// One transmission over TCP that counts as delivered only when the peer took every byte.
//
// Bytes that sit in this computer's socket buffer, or in the peer's, have not reached the
// device: a printer that accepts the connection but reads nothing leaves them there. So the
// sender writes everything, closes its own direction and waits for the peer to close the
// connection in turn, cleanly, with every byte acknowledged. A peer that closes while bytes
// are still unread resets the connection; a peer that reads nothing, or stops reading, never
// closes. Both are failures, the second after the stall time-out.
//
// The stall time-out counts from the last progress (a byte accepted, acknowledged or
// answered), so a slow device that keeps reading is never cut off, and a stuck one is given
// up after that long whatever the size of the job. A transmission that fails is broken off
// with a reset (not a plain close): what this side still held for the peer is dropped, so a
// stalled printer that carries on later gets no more of the job than it had when the sender
// gave up. Blocking; runs on the calling thread.

#include <QByteArray>
#include <QString>

struct TTcpDeliveryResult {
    bool Ok = false;
    qint64 Sent = 0;       // bytes this side handed to the connection
    QString Message;       // why it failed, for the log
    // Some bytes left this side before it failed: the peer may have acted on part of them.
    bool PartlySent() const { return !Ok && Sent > 0; }
};

TTcpDeliveryResult DeliverOverTcp(const QString &host, quint16 port, const QByteArray &bytes, int stallTimeoutMs);
