/*
 * Counts down on the steppable timer. Start resets the counter to StartCount and emits Changed.
 * Each tick lowers the counter and emits Changed, and the tick that reaches zero stops the timer
 * and emits Finished.
 */
#include "visitors/AutoOkCountdown.h"

#include "core/SteppableTimer.h"

TAutoOkCountdown::TAutoOkCountdown(QObject *parent)
    : QObject(parent)
{
    fTimer = new TSteppableTimer(TickMs, this);
    connect(fTimer, &TSteppableTimer::timeout, this, &TAutoOkCountdown::Tick);
}

void TAutoOkCountdown::Start()
{
    fCounter = StartCount;
    fTimer->start();
    Q_EMIT Changed();
}

void TAutoOkCountdown::Stop()
{
    // A countdown that is not running, including one that has already finished, emits no Stopped.
    if (!fTimer->isActive())
        return;
    fTimer->stop();
    Q_EMIT Stopped();
}

bool TAutoOkCountdown::IsRunning() const
{
    return fTimer->isActive();
}

QString TAutoOkCountdown::ButtonText() const
{
    return QStringLiteral("Stop auto Ok (") + QString::number(fCounter) + u')';
}

void TAutoOkCountdown::Tick()
{
    --fCounter;
    Q_EMIT Changed();
    if (fCounter > 0)
        return;
    fTimer->stop();
    Q_EMIT Finished();
}
