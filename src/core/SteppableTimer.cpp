/*
 * Wraps a QTimer with a virtual clock. In normal mode start and stop drive the QTimer, whose
 * timeout is passed on as this object's own signal. In manual mode start only sets the active flag
 * and clears the elapsed time, and Advance moves the elapsed counters of the given timers forward,
 * emitting timeout for whichever is due soonest. The manual flag is one process-wide value, read
 * at each start.
 */
#include "core/SteppableTimer.h"

#include <QList>
#include <QPointer>

namespace {
bool g_manualMode = false;
}

TSteppableTimer::TSteppableTimer(int intervalMs, QObject *parent)
    : QObject(parent)
    , m_intervalMs(intervalMs)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TSteppableTimer::timeout);
}

void TSteppableTimer::start()
{
    m_active = true;
    m_elapsedMs = 0;
    // Stopping the real timer here keeps a timer that was already running before manual mode from
    // also firing on the wall clock.
    if (g_manualMode)
        m_timer.stop();
    else
        m_timer.start();
}

void TSteppableTimer::stop()
{
    m_active = false;
    m_elapsedMs = 0;
    m_timer.stop();
}

void TSteppableTimer::setInterval(int intervalMs)
{
    m_intervalMs = intervalMs;
    m_timer.setInterval(intervalMs);
}

void TSteppableTimer::SetManualMode(bool on)
{
    g_manualMode = on;
}

bool TSteppableTimer::ManualMode()
{
    return g_manualMode;
}

void TSteppableTimer::Advance(std::initializer_list<TSteppableTimer *> timers, int ms)
{
    // Handlers may close and delete the owner of a timer, so every step re-checks them.
    QList<QPointer<TSteppableTimer>> list;
    for (TSteppableTimer *t : timers)
        list.append(t);

    int remaining = ms;
    for (;;) {
        TSteppableTimer *next = nullptr;
        int due = 0;
        for (const QPointer<TSteppableTimer> &t : list) {
            if (!t || !t->m_active)
                continue;
            // An interval of 0 or less counts as 1 ms, so each pass moves time forward. For
            // example, interval 500 with 200 elapsed leaves 300.
            const int left = qMax(1, t->m_intervalMs) - t->m_elapsedMs;
            // With equal time left, the timer listed first fires first.
            if (!next || left < due) {
                next = t;
                due = left;
            }
        }
        // When nothing is active, or the soonest timer is due after the time left, the leftover is
        // added and the step ends. For example, 2000 ms with a 1500 ms timer fires once and leaves
        // it at 500 elapsed.
        if (!next || due > remaining) {
            for (const QPointer<TSteppableTimer> &t : list) {
                if (t && t->m_active)
                    t->m_elapsedMs += remaining;
            }
            return;
        }
        remaining -= due;
        for (const QPointer<TSteppableTimer> &t : list) {
            if (t && t->m_active)
                t->m_elapsedMs += due;
        }
        // The counter is reset before the signal, so a handler that stops or restarts this timer
        // leaves its own state in force.
        next->m_elapsedMs = 0;
        Q_EMIT next->timeout();
    }
}
