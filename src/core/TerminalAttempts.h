#pragma once

// The cloud terminal's payment attempts of each order, kept for the run of the program. A
// payment's service id is the attempt number followed by the order id, and the terminal takes a
// request under an id it has seen as a resend of that payment: it charges nothing and answers
// with the earlier payment's result. So an id once sent for an order is never sent again for
// another payment of it, not after a new dialog, and not after the row that spent it was booked
// back and removed.

#include <QHash>
#include <QString>

class TTerminalAttempts {
public:
    // The last attempt sent for the order; 0 when none.
    int Last(const QString &orderId) const { return m_last.value(orderId, 0); }
    // Notes an attempt sent; a lower one than the last changes nothing.
    void Note(const QString &orderId, int attempt)
    {
        if (attempt > Last(orderId))
            m_last.insert(orderId, attempt);
    }

private:
    QHash<QString, int> m_last;
};
