#include "RawClientFixture.h"

#include "core/Utils.h"
#include "core/VersionCompare.h"
#include "core/updater.h"
#include "platform/ServerDateTime.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString programPath(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// tillora-fakeserver on a free port with the given options; stopped at the end of the test.
class FakeServerProgram
{
public:
    explicit FakeServerProgram(const QStringList &options = {})
    {
        const QString program = programPath("tillora-fakeserver");
        if (!QFileInfo(program).isExecutable()) {
            ADD_FAILURE() << "build the tillora-fakeserver target first: " << program.toStdString();
            return;
        }
        const QString portFile = m_scratch.filePath(QStringLiteral("port"));
        process.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--cert-dir"),
                                           testsupport::certDir(), QStringLiteral("--port-file"), portFile}
                                   + options);
        if (!process.waitForStarted(10000)) {
            ADD_FAILURE() << process.errorString().toStdString();
            return;
        }
        testsupport::waitUntil([&] {
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly))
                port = quint16(file.readAll().trimmed().toUInt());
            return port != 0 || process.state() == QProcess::NotRunning;
        });
    }
    ~FakeServerProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(10000);
        }
    }

    HttpAnswer exchange(const TlsTestClient::Call &call)
    {
        return m_client.exchange(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port)), call);
    }

    QProcess process;
    quint16 port = 0;

private:
    QTemporaryDir m_scratch;
    TlsTestClient m_client{testsupport::certDir()};
};

} // namespace

// The program the demo starts: asked for any free port, it tells which one through the port
// file, serves the demo venue there and stops cleanly on SIGTERM.
TEST(FakeServerProgram, ServesOnThePortItWritesAndStopsOnTerminate)
{
    FakeServerProgram server;
    ASSERT_NE(server.port, 0) << server.process.readAllStandardError().toStdString();

    const HttpAnswer answer = server.exchange({"GET", QStringLiteral("ping"), {}, {}});
    EXPECT_EQ(answer.status, 200) << answer.errorString.toStdString();
    EXPECT_TRUE(answer.body.contains("\"member\":\"DEMO\""));

    server.process.terminate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(server.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.process.exitCode(), 0);
    EXPECT_EQ(server.process.readAllStandardOutput().trimmed().toStdString(),
              QStringLiteral("Fake ticketing server listening on https://127.0.0.1:%1/").arg(server.port).toStdString());
}

// The demo member pays on the cloud terminal the program plays; for the serial PIN terminal
// road it has no cloud terminal key, so the till takes the serial terminal.
TEST(FakeServerProgram, TheMemberHasACloudTerminalKeyUnlessTheSerialTerminalIsAsked)
{
    const struct {
        QStringList options;
        QString key;
    } cases[] = {
        {{}, QStringLiteral("demo-terminal-key")},
        {{QStringLiteral("--serial-pin-terminal")}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        FakeServerProgram server(c.options);
        ASSERT_NE(server.port, 0) << server.process.readAllStandardError().toStdString();
        const HttpAnswer login = server.exchange(
            {"GET", QStringLiteral("Loginmember"),
             {{"m", "DEMO"}, {"pw", ScramblePassword(QStringLiteral("demo"), 5).toUtf8()}, {"c", "nl-NL"}, {"Lan", "True"}},
             {}});
        ASSERT_EQ(login.status, 200) << login.body.toStdString();
        const QJsonObject member = parsed(login).value(QStringLiteral("clientMemberEnt")).toObject();
        ASSERT_FALSE(member.isEmpty()) << login.body.toStdString();
        EXPECT_EQ(member.value(QStringLiteral("AdyenApiKey")).toString(), c.key);
    }
}

// The till checks for an update at every login; the demo's setup host announces the version
// that runs, so the check ends without an error and installs nothing.
TEST(FakeServerProgram, TheSetupHostAnnouncesTheRunningVersion)
{
    FakeServerProgram server;
    ASSERT_NE(server.port, 0) << server.process.readAllStandardError().toStdString();
    const HttpAnswer answer = server.exchange({"GET", QStringLiteral("setup/TL3/updater.txt"), {}, {}});
    ASSERT_EQ(answer.status, 200);
    const TUpdaterInfo info = ParseUpdaterText(answer.body);
    EXPECT_TRUE(ParseVersion(info.Version).has_value()) << info.Version.toStdString();
    EXPECT_FALSE(IsNewerVersion(info.Version, GetAppVersionPrefix())) << info.Version.toStdString();
    EXPECT_TRUE(parseServerDateTime(info.ReleaseText).isValid()) << info.ReleaseText.toStdString();
}
