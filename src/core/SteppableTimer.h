#pragma once

#include <QObject>
#include <QTimer>

#include <initializer_list>

// A repeating timer that tests can drive by hand. Normally it is a plain QTimer. In manual
// mode (switched on process-wide by tests) starting it only marks it active; time passes
// only through Advance, which fires the timers in the order their intervals run out, as the
// event loop would, so a test of "after 2000 ms" never waits on the wall clock.
class TSteppableTimer : public QObject {
    Q_OBJECT
public:
    explicit TSteppableTimer(int intervalMs, QObject *parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_active; }
    int interval() const { return m_intervalMs; }
    void setInterval(int intervalMs);

    // Manual mode applies to timers started after the switch.
    static void SetManualMode(bool on);
    static bool ManualMode();

    // Lets `ms` of virtual time pass for these timers together (manual mode). A handler that
    // starts or stops one of them during the step is honoured from that moment on.
    static void Advance(std::initializer_list<TSteppableTimer *> timers, int ms);

Q_SIGNALS:
    void timeout();

private:
    QTimer m_timer;
    int m_intervalMs = 0;
    bool m_active = false;
    int m_elapsedMs = 0;  // virtual time since the last start or firing (manual mode)
};
