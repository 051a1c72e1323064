#include "RawClientFixture.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// The program the demo starts: asked for any free port, it tells which one through the port
// file, serves the demo venue there and stops cleanly on SIGTERM.
TEST(FakeServerProgram, ServesOnThePortItWritesAndStopsOnTerminate)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tillora-fakeserver");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the tillora-fakeserver target first: " << program.toStdString();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString portFile = scratch.filePath(QStringLiteral("port"));

    QProcess process;
    process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--cert-dir"), testsupport::certDir(),
                            QStringLiteral("--port-file"), portFile});
    ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();

    quint16 port = 0;
    const bool announced = testsupport::waitUntil([&] {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            port = quint16(file.readAll().trimmed().toUInt());
        return port != 0 || process.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(announced && port != 0) << process.readAllStandardError().toStdString();

    TlsTestClient client(testsupport::certDir());
    const HttpAnswer answer = client.exchange(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port)),
                                              {"GET", QStringLiteral("ping"), {}, {}});
    EXPECT_EQ(answer.status, 200) << answer.errorString.toStdString();
    EXPECT_TRUE(answer.body.contains("\"member\":\"DEMO\""));

    process.terminate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput().trimmed().toStdString(),
              QStringLiteral("Fake ticketing server listening on https://127.0.0.1:%1/").arg(port).toStdString());
}
