/*
 * Resolves the serial device names of the PIN settings into one comparable form and lists the
 * devices present. Normalisation turns a bare or linked name into the path of the device itself.
 * SerialDeviceListed compares the normalised setting with each normalised device.
 * ListSerialDevices asks a replaceable lister first, and asks the system only when no lister is
 * set.
 */
#include "payments/SerialDevices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

// A function-local static, so ListSerialDevices and SetSerialPortLister share one lister, created
// on first use.
TSerialPortLister &Lister()
{
    static TSerialPortLister lister;
    return lister;
}

} // namespace

QString NormaliseSerialDeviceName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A name without a leading slash is put under /dev/, even one with slashes inside:
    // "serial/by-id/x" becomes "/dev/serial/by-id/x".
    const QString path = trimmed.startsWith(QLatin1Char('/')) ? QDir::cleanPath(trimmed)
                                                              : QStringLiteral("/dev/") + trimmed;
    // canonicalFilePath follows links and is empty for a path that does not exist. A missing
    // device therefore keeps its unresolved path and still compares by name.
    const QString target = QFileInfo(path).canonicalFilePath();
    return target.isEmpty() ? path : target;
}

bool SerialDeviceListed(const QString &setting, const QStringList &devices)
{
    const QString wanted = NormaliseSerialDeviceName(setting);
    if (wanted.isEmpty())
        return false;
    for (const QString &device : devices)
        if (NormaliseSerialDeviceName(device).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList ListSerialDevices()
{
    // An empty std::function tests false, so the system list is used until a lister is set.
    if (Lister())
        return Lister()();
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices.append(info.systemLocation());
    // The demo's simulated terminal sits on a pseudo-terminal, which the system does not list
    // as a serial device; the demo asks for them explicitly.
    if (qEnvironmentVariableIntValue("TILLORA_LIST_PSEUDO_TERMINALS") == 1) {
        const QDir pts(QStringLiteral("/dev/pts"));
        // QDir::System is needed because pseudo-terminal entries are device nodes, not regular
        // files. ptmx is the multiplexer, not a terminal.
        for (const QString &entry : pts.entryList(QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            if (entry != QLatin1String("ptmx"))
                devices.append(pts.filePath(entry));
    }
    return devices;
}

void SetSerialPortLister(TSerialPortLister lister)
{
    Lister() = std::move(lister);
}
