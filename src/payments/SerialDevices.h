#pragma once

// The serial devices of this computer as the PIN settings name them. A setting may say
// "ttyUSB0", "/dev/ttyUSB0" or a stable link such as "/dev/serial/by-id/usb-...-port0"; all
// three name the same device once normalised.

#include <QString>
#include <QStringList>

#include <functional>

// "/dev/<name>" for a bare name, links followed to the device they point at; empty stays empty.
QString NormaliseSerialDeviceName(const QString &name);

// True when `setting` names one of `devices` (compared normalised, without regard to case).
bool SerialDeviceListed(const QString &setting, const QStringList &devices);

// The serial devices present now. The system's list (QSerialPortInfo) unless replaced; a
// pseudo-terminal is never in the system's list, so tests put their own lister in place (and
// the demo sets TILLORA_LIST_PSEUDO_TERMINALS=1 to have them listed).
using TSerialPortLister = std::function<QStringList()>;
QStringList ListSerialDevices();
// An empty lister restores the system's.
void SetSerialPortLister(TSerialPortLister lister);
