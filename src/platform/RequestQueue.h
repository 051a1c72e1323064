#pragma once

#include <QObject>
#include <deque>
#include <functional>

// Runs jobs strictly one at a time, first come first served. The memory tables' server
// requests pass through one queue, so their HTTP exchanges never overlap and two requests on
// one table can never share a response.
class RequestQueue : public QObject {
    Q_OBJECT
public:
    // A job starts its work and calls `release` exactly once when the next job may start.
    using Job = std::function<void(std::function<void()> release)>;

    static RequestQueue &shared();

    // Returns a ticket that can take a job out again before it started.
    quint64 enqueue(Job job);
    bool removeWaiting(quint64 ticket);

    bool isBusy() const { return m_running != 0; }
    int waitingCount() const { return int(m_waiting.size()); }

private:
    void startNext();

    struct Entry {
        quint64 ticket;
        Job job;
    };
    std::deque<Entry> m_waiting;
    quint64 m_running = 0;
    quint64 m_nextTicket = 1;
    bool m_starting = false;
};
