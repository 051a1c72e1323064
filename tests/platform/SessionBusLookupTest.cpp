/*
 * Checks SkipUnreachableSessionBus against the ways a session bus can be found. With no address,
 * no bus in the runtime folder and no runnable dbus-launch on PATH or in the given launcher list,
 * it returns true and sets the address to UnreachableSessionBusAddress. If any one way exists, it
 * returns false and leaves the address as it was. The fixture records DBUS_SESSION_BUS_ADDRESS,
 * XDG_RUNTIME_DIR and PATH when it is built, points the last two into a temporary folder in SetUp,
 * and restores all three in TearDown.
 */
#include "platform/SessionBusLookup.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

constexpr char AddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

// Every case starts on a machine without any way to a session bus: no address, a runtime
// folder without a bus, a search path without dbus-launch. Puts the environment back after.
class SessionBusLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Both folders must exist before noWayToABus points XDG_RUNTIME_DIR and PATH at them, so
        // each variable names a real but empty place.
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("runtime")));
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("bin")));
        noWayToABus();
    }

    void noWayToABus()
    {
        qunsetenv(AddressVariable);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path("runtime")));
        qputenv("PATH", QFile::encodeName(path("bin")));
        // Each case in the loop of AnyWayToABusLeavesTheEnvironmentAlone calls this again, so the
        // file one case made is gone before the next case. Removing a file that is not there does
        // nothing.
        for (const char *file : {"runtime/bus", "bin/dbus-launch", "dbus-launch"})
            QFile::remove(path(QString::fromLatin1(file)));
    }

    void TearDown() override
    {
        // m_saved is filled when the fixture is built, before SetUp changes anything. An empty
        // optional means the variable was unset, so it is unset again rather than set to an empty
        // value.
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // Only the file's presence and owner-execute bit matter here; the script just exits 1. The
    // result is false when the file cannot be written or, for an executable, when its permissions
    // cannot be set.
    static bool makeFile(const QString &file, bool executable)
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write("#!/bin/sh\nexit 1\n");
        out.close();
        return !executable
            || out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Names a folder that is never created, so this launcher list offers no file at all.
    QStringList noLaunchers() const { return {path("nowhere/dbus-launch")}; }

private:
    static std::optional<QByteArray> saved(const char *name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }

    QTemporaryDir m_folder;
    const std::pair<const char *, std::optional<QByteArray>> m_saved[3] = {
        {AddressVariable, saved(AddressVariable)},
        {"XDG_RUNTIME_DIR", saved("XDG_RUNTIME_DIR")},
        {"PATH", saved("PATH")},
    };
};

TEST_F(SessionBusLookupTest, WithNoWayToABusTheAddressFailsAtOnce)
{
    EXPECT_TRUE(SkipUnreachableSessionBus(noLaunchers()));
    // The function both reports the failed search and leaves this address behind for later
    // connection attempts.
    EXPECT_EQ(qgetenv(AddressVariable), QByteArray(UnreachableSessionBusAddress));

    // libdbus refuses the address itself: no bus, as the failed search would have left it.
    const QDBusConnection connection = QDBusConnection::connectToBus(
        QString::fromLatin1(UnreachableSessionBusAddress), QStringLiteral("unreachable-session-bus"));
    EXPECT_FALSE(connection.isConnected());
    EXPECT_TRUE(connection.lastError().isValid());
    // Qt keeps a named connection until it is disconnected by name, so this frees the name for any
    // later test.
    QDBusConnection::disconnectFromBus(QStringLiteral("unreachable-session-bus"));
}

TEST_F(SessionBusLookupTest, AnyWayToABusLeavesTheEnvironmentAlone)
{
    struct Case {
        const char *way;
        std::function<bool()> arrange;
        QByteArray addressAfter;  // empty: still unset
    };
    // Used only as an environment value; nothing connects to it.
    const QByteArray given = QByteArrayLiteral("unix:path=/run/user/1000/bus");
    const Case cases[] = {
        {"an address in the environment",
         [&given] { return qputenv(AddressVariable, given); }, given},
        {"the user's bus in the runtime folder",
         [this] { return makeFile(path("runtime/bus"), false); }, {}},
        {"dbus-launch on the search path",
         [this] { return makeFile(path("bin/dbus-launch"), true); }, {}},
        {"dbus-launch where libdbus looks for it",
         [this] { return makeFile(path("dbus-launch"), true); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        noWayToABus();
        // Each arrange step reports whether it worked: qputenv's result, or makeFile's.
        ASSERT_TRUE(c.arrange());
        // Lists path("dbus-launch") so the fourth case is found through the list, and a missing
        // entry beside it that must not hide the present one.
        const QStringList launchers = {path("dbus-launch"), path("nowhere/dbus-launch")};
        EXPECT_FALSE(SkipUnreachableSessionBus(launchers));
        // qgetenv gives an empty array both when unset and when set empty, so this line is what
        // tells the two apart.
        EXPECT_EQ(qEnvironmentVariableIsSet(AddressVariable), !c.addressAfter.isEmpty());
        EXPECT_EQ(qgetenv(AddressVariable), c.addressAfter);
    }
}

TEST_F(SessionBusLookupTest, ALauncherThatCannotRunIsNoWayToABus)
{
    // Both launchers exist but lack the execute bit, on PATH and in the list alike.
    ASSERT_TRUE(makeFile(path("bin/dbus-launch"), false));
    ASSERT_TRUE(makeFile(path("dbus-launch"), false));
    EXPECT_TRUE(SkipUnreachableSessionBus({path("dbus-launch")}));
}

} // namespace
