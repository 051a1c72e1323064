#pragma once

#include <QObject>

#include <functional>

// The order status of a transaction in progress at the till ("Lckd"): the program must not
// close, log out or restart while an order has it.
constexpr int OrderStatusInTransaction = 3;
inline bool OrderStatusBlocksRestart(int orderStatus)
{
    return orderStatus == OrderStatusInTransaction;
}

// Holds the restart after a self-update back while the till is busy. The check finishes in the
// background, possibly while the cashier is in the middle of a payment; restarting then would
// lose the order. The gate asks its predicate; when the till is busy it keeps the restart until
// its owner reports that the till became idle (an order committed, deleted, booked back or the
// screens reset) and the predicate agrees.
class TUpdateRestartGate : public QObject {
    Q_OBJECT
public:
    using TTillIsBusy = std::function<bool()>;

    // An empty predicate means the till is never busy.
    explicit TUpdateRestartGate(TTillIsBusy tillIsBusy, QObject *parent = nullptr);

    // Runs `restart` at once when the till is idle, otherwise keeps it (replacing one kept
    // earlier) for TillBecameIdle. The restart runs at most once.
    void RequestRestart(std::function<void()> restart);
    bool IsRestartPending() const { return static_cast<bool>(m_pending); }
    void CancelRestart() { m_pending = {}; }

public Q_SLOTS:
    // Connect the till's "order ended" signals here; a kept restart runs when the predicate
    // now says idle, and keeps waiting otherwise.
    void TillBecameIdle();

private:
    bool TillIsBusy() const { return m_tillIsBusy && m_tillIsBusy(); }

    TTillIsBusy m_tillIsBusy;
    std::function<void()> m_pending;
};
