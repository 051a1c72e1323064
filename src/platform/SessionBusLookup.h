#pragma once

#include <QString>
#include <QStringList>

// libdbus looks for the session bus in DBUS_SESSION_BUS_ADDRESS, then at $XDG_RUNTIME_DIR/bus,
// and last forks dbus-launch to find or start a bus for the X display. The accessibility bridge
// asks for the session bus while the first window is created, and the program waits for the
// answer. Where there is no bus and no dbus-launch (a till started without a desktop session),
// that fork can only fail, and it costs the first window about 20 ms: the wait itself, then
// the copying of every page the program writes while the child lives.
//
// When all three ways fail anyway, this names an address that libdbus refuses at once, before
// any fork or I/O; otherwise it changes nothing. Call first in main, before any thread starts.
// The address stays for the programs the till starts, which would find no bus either.
// `launchers`: where libdbus looks for dbus-launch besides the search path. True when it set
// the address.
bool SkipUnreachableSessionBus(const QStringList &launchers = {QStringLiteral("/usr/bin/dbus-launch")});

// The address set then: a transport libdbus does not know.
inline constexpr char UnreachableSessionBusAddress[] = "disabled:";
