#pragma once

#include <QObject>
#include <QString>

class TSteppableTimer;

// The automatic OK of the card scan: five ticks of 500 ms after the last line was validated,
// then Finished. The dialog stops it whenever OK is disabled again, so a line that loses its
// validation during the countdown never gets confirmed by the clock.
class TAutoOkCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int StartCount = 5;
    static constexpr int TickMs = 500;

    explicit TAutoOkCountdown(QObject *parent = nullptr);

    void Start();
    void Stop();
    bool IsRunning() const;
    int Counter() const { return fCounter; }
    // "Stop auto Ok (" + counter + ")".
    QString ButtonText() const;
    TSteppableTimer *Timer() const { return fTimer; }

Q_SIGNALS:
    // The counter changed (and the button's text with it); also on Start.
    void Changed();
    void Stopped();
    void Finished();

private:
    void Tick();

    TSteppableTimer *fTimer = nullptr;
    int fCounter = StartCount;
};
