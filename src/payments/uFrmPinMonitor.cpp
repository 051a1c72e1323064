/*
 * A separate window checks every three seconds, once StartMonitor has started its timer, whether
 * the configured PIN serial port is still among the listed serial devices, and shows its warning
 * while the port is not listed. An empty port setting hides the window, and StopMonitor stops the
 * polling and hides it.
 */
#include "payments/uFrmPinMonitor.h"

#include "core/SteppableTimer.h"
#include "core/uDmHelper.h"
#include "payments/SerialDevices.h"
#include "platform/MemTable.h"
#include "ui/TLComponents.h"

#include <QLabel>
#include <QVBoxLayout>

TFrmPinMonitor::TFrmPinMonitor(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmPinMonitor"));
    setWindowTitle(QStringLiteral("Pin monitor"));
    auto *column = new QVBoxLayout(this);
    lblError = new QLabel(
        QStringLiteral("De ingestelde COM poort voor het Pin apparaat is niet meer beschikbaar.  Controleer de kabels."),
        this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    lblError->setAlignment(Qt::AlignCenter);
    column->addWidget(lblError, 1);
    btnYes = new TTLButton(QStringLiteral("OK"), TTLButtonType::btNormalButton, this);
    column->addWidget(btnYes, 0, Qt::AlignHCenter);
    // Only hides: the next tick shows it again while the device is still missing.
    connect(btnYes, &QAbstractButton::clicked, this, &QWidget::hide);
    resize(420, 180);
    TimerPoll = new TSteppableTimer(3000, this);
    connect(TimerPoll, &TSteppableTimer::timeout, this, &TFrmPinMonitor::TimerPollTimer);
    // Starts hidden; only a poll tick can show it.
    hide();
}

void TFrmPinMonitor::StartMonitor()
{
    TimerPoll->start();
}

void TFrmPinMonitor::StopMonitor()
{
    TimerPoll->stop();
    hide();
}

void TFrmPinMonitor::TimerPollTimer()
{
    const QString port = dmHelper && dmHelper->TableSettings
        ? dmHelper->TableSettings->asString(QStringLiteral("PIN_COM_Port")).trimmed()
        : QString();
    if (port.isEmpty()) {
        hide();
        return;
    }
    // Visibility is recomputed on every tick, so the window disappears by itself once the device
    // is listed again.
    setVisible(!SerialDeviceListed(port, ListSerialDevices()));
}
