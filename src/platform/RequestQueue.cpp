/*
 * Runs queued jobs one at a time, in the order they were queued. Each job receives a release
 * callback, and the next waiting job starts only after that callback is called. Tickets name the
 * jobs, so one still waiting can be taken off the queue.
 */
#include "platform/RequestQueue.h"

#include <memory>

RequestQueue &RequestQueue::shared()
{
    static RequestQueue queue;
    return queue;
}

quint64 RequestQueue::enqueue(Job job)
{
    const quint64 ticket = m_nextTicket++;
    m_waiting.push_back({ticket, std::move(job)});
    startNext();
    return ticket;
}

bool RequestQueue::removeWaiting(quint64 ticket)
{
    // Only a job that has not started can be removed; a running job's ticket is no longer in
    // m_waiting.
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->ticket == ticket) {
            m_waiting.erase(it);
            return true;
        }
    }
    return false;
}

void RequestQueue::startNext()
{
    // A job may release synchronously (a request refused before sending); the loop keeps
    // that from recursing once per waiting job.
    if (m_starting)
        return;
    m_starting = true;
    while (m_running == 0 && !m_waiting.empty()) {
        Entry entry = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running = entry.ticket;
        // The flag is shared by every copy of the callback, so calling release a second time does
        // nothing.
        auto released = std::make_shared<bool>(false);
        const quint64 ticket = entry.ticket;
        entry.job([this, released, ticket] {
            if (*released)
                return;
            *released = true;
            // m_running is cleared only while it still names this job.
            if (m_running == ticket)
                m_running = 0;
            startNext();
        });
    }
    m_starting = false;
}
