#pragma once

// The cloud terminal's payment attempts of each order. A payment's service id is the attempt
// number followed by the order id, and the terminal takes a request under an id it has seen as a
// resend of that payment: it charges nothing and answers with the earlier payment's result. So an
// id once sent for an order is never sent again for another payment of it: not after a new
// dialog, not after the row that spent it was booked back and removed, and not after the till
// was restarted halfway through the order (a crash, a power cut) and the order loaded again.
//
// Opened over the settings folder the record is kept in a file there, written whole on every
// attempt noted (once per payment sent, so the cost is small next to the payment) and read once
// at start. Order ids are the server's and never come back, so orders noted long ago are
// dropped to keep the file small. Without a folder the record lives for the run only.

#include <QDateTime>
#include <QList>
#include <QString>

class TTerminalAttempts {
public:
    // The file's name in the settings folder.
    static const QString FileName;
    // Orders whose last attempt was noted longer ago than this are dropped,
    static constexpr int KeptDays = 30;
    // and of the rest only the ones noted last are kept.
    static constexpr int KeptOrders = 500;

    // A record for the run of the program only.
    TTerminalAttempts() = default;
    // Reads the record kept in the folder (a file missing or unreadable gives an empty record,
    // logged) and keeps every attempt noted from now on there.
    explicit TTerminalAttempts(const QString &settingsFolder);

    // The last attempt sent for the order; 0 when none.
    int Last(const QString &orderId) const;
    // Notes an attempt sent; a lower one than the last changes nothing.
    void Note(const QString &orderId, int attempt);

    // The file the record is kept in; empty for a record of the run only.
    QString FilePath() const { return m_path; }

private:
    struct TNoted {
        QString OrderId;
        int Attempt = 0;
        QDateTime At;  // UTC
    };

    void Read();
    void Prune();
    void Write() const;
    qsizetype IndexOf(const QString &orderId) const;

    QList<TNoted> m_noted;  // the order noted longest ago first
    QString m_path;
};
