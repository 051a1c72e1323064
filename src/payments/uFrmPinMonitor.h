#pragma once

// Watches, while started, whether the PIN terminal's serial device is still there, and shows
// itself when it is gone (a pulled cable); it hides again when the device returns. With no
// device configured it never shows.

#include "ui/MainWindowFrames.h"

#include <QWidget>

class QLabel;
class TSteppableTimer;
class TTLButton;

class TFrmPinMonitor : public QWidget, public IPinMonitor {
    Q_OBJECT
public:
    explicit TFrmPinMonitor(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    void StartMonitor() override;
    void StopMonitor() override;

    void TimerPollTimer();

    QLabel *lblError = nullptr;
    TTLButton *btnYes = nullptr;
    TSteppableTimer *TimerPoll = nullptr;
};
