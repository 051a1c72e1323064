/*
 * Runs the tillora-demo-setup executable once for each terminal setup. Each run gets a fresh
 * temporary folder for the settings and the ini file, and the test then reads back what was
 * written. The settings table is read through TdmHelper opened on the settings folder, and the ini
 * through QSettings. The test checks the server address, the terminal fields, the update host and
 * the ini's permissions.
 */
#include "core/uDmHelper.h"
#include "platform/MemTable.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// tillora-demo-setup points the till at the demo's fake server, and at the terminal the demo
// pays on: the venue's cloud terminal by default, the serial PIN terminal the demo started
// when it names one (then no cloud terminal is chosen, or the till would ask for it first).
TEST(DemoSetupProgram, PointsTheTillAtTheFakeServerAndTheDemosPinTerminal)
{
    // The program is expected beside the test binary, so its target must be built before this test
    // runs.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tillora-demo-setup");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the tillora-demo-setup target first: " << program.toStdString();
    // road labels the case in SCOPED_TRACE. cloudTerminal and serialPort are the values
    // ExternalPinUID and PIN_COM_Port must hold afterwards; an empty QString means that field must
    // be empty.
    const struct {
        const char *road;
        QStringList options;
        QString cloudTerminal;
        QString serialPort;
    } cases[] = {
        {"cloud terminal", {}, QStringLiteral("V400m-346123456"), QString()},
        {"serial terminal", {QStringLiteral("--pin-port"), QStringLiteral("/dev/pts/77")}, QString(),
         QStringLiteral("/dev/pts/77")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.road);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString settingsFolder = folder.filePath(QStringLiteral("Veltrix"));
        ASSERT_TRUE(QDir().mkpath(settingsFolder));
        QProcess process;
        process.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("8443"), QStringLiteral("--ca"),
                                           QDir(testsupport::certDir()).filePath(QStringLiteral("ca.pem")),
                                           QStringLiteral("--settings-folder"), settingsFolder,
                                           QStringLiteral("--ini-folder"), folder.path()}
                                   + c.options);
        // waitForFinished returns false after 30 seconds, failing the case rather than hanging.
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

        // A new helper on the same folder reads the settings back from disk, not from the
        // program's memory.
        const TdmHelper helper(settingsFolder);
        const MemTable &settings = *helper.TableSettings;
        EXPECT_TRUE(settings.asBoolean(QStringLiteral("UseLAN")));
        EXPECT_EQ(settings.asString(QStringLiteral("LAN_SERVER_SELECTED")), QStringLiteral("127.0.0.1:8443"));
        EXPECT_EQ(settings.asString(QStringLiteral("ExternalPinUID")), c.cloudTerminal);
        EXPECT_EQ(settings.asString(QStringLiteral("PIN_COM_Port")), c.serialPort);

        const QSettings ini(QDir(folder.path()).filePath(QStringLiteral("tillora.ini")), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("Update/SetupHost")).toString(), QStringLiteral("https://127.0.0.1:8443"));
        // After masking with the group and other read bits nothing may remain: neither group nor
        // others can read the ini.
        EXPECT_EQ(QFileInfo(ini.fileName()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}
