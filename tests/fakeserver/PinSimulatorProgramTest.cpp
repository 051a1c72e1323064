#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The demo's PIN terminal program: asked for its usage it prints it and starts nothing: no
// pseudo-terminal, and no path file named after the option.
TEST(PinSimulatorProgram, HelpPrintsTheUsageAndStartsNothing)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tillora-pin-simulator");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the tillora-pin-simulator target first: " << program.toStdString();
    const struct {
        const char *option;
        int exitCode;
        bool usageOnOutput;
    } cases[] = {
        {"--help", 0, true},
        {"-h", 0, true},
        {"--port", 2, false},   // an unknown option is refused, with the usage on the error output
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.start(program, {QString::fromLatin1(c.option)});
        // A program that started its terminal would run until stopped: the wait fails then.
        ASSERT_TRUE(process.waitForFinished(10000)) << "the simulator started instead of printing its usage";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE((c.usageOnOutput ? out : err).startsWith("Usage: tillora-pin-simulator")) << out.toStdString() << err.toStdString();
        EXPECT_FALSE(out.contains("tillora-pin-simulator: PIN terminal on")) << out.toStdString();
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}
