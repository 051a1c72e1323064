/*
 * Looks for a session bus in the address variable, the runtime folder's bus socket, dbus-launch on
 * the search path and the given launcher paths, and sets the refused address only when none of
 * them is found.
 */
#include "platform/SessionBusLookup.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

constexpr char AddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

bool SessionBusCanBeFound(const QStringList &launchers)
{
    if (qEnvironmentVariableIsSet(AddressVariable))
        return true;
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeFolder.isEmpty() && QFileInfo::exists(runtimeFolder + QStringLiteral("/bus")))
        return true;
    if (!QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        return true;
    // A launcher path counts only when it is an executable regular file; a missing path or a
    // folder is skipped.
    for (const QString &launcher : launchers) {
        const QFileInfo file(launcher);
        if (file.isFile() && file.isExecutable())
            return true;
    }
    return false;
}

} // namespace

bool SkipUnreachableSessionBus(const QStringList &launchers)
{
    if (SessionBusCanBeFound(launchers))
        return false;
    qputenv(AddressVariable, UnreachableSessionBusAddress);
    return true;
}
