#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

// The one clock of the application: every rule that depends on the time (business day, day
// closure, tile styles, update windows) asks it, so tests can set the time.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Replaces the clock until reset; an empty function restores the system clock.
    static void setNowProvider(std::function<QDateTime()> provider);
};

// Sets the clock to a fixed time for the lifetime of the object (tests).
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(const QDateTime &time);
    ~ScopedFixedClock();
    void set(const QDateTime &time);

private:
    QDateTime m_time;
};
