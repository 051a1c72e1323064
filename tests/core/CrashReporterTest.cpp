#include "core/CrashReporter.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <sys/resource.h>

using testsupport::waitUntil;

namespace {

const char *const ChildModeVariable = "TILLORA_CRASH_CHILD";
const char *const ChildFolderVariable = "TILLORA_CRASH_DIR";
const QString SessionText = QStringLiteral("\r\nMember name: Theater De Demo;\r\nAccount name: Kees Kassa;\r\n"
                                           "\r\nCurrent show title: Hamlet;");

[[noreturn]] void throwReceiptError()
{
    throw std::runtime_error("kapotte bon");
}

// An exception that leaves a noexcept function goes straight to std::terminate, as one that
// escapes the event loop does.
[[noreturn]] void throwFromNoexcept() noexcept
{
    throwReceiptError();
}

// Runs only inside the child process that the tests below start: installs the reporter and
// dies the requested way.
TEST(CrashReporterChild, DiesAsRequested)
{
    const QByteArray mode = qgetenv(ChildModeVariable);
    if (mode.isEmpty())
        GTEST_SKIP() << "only runs in the child process of the crash tests";
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    CrashReporter::install(qEnvironmentVariable(ChildFolderVariable), QStringLiteral("tillora-test"));
    CrashReporter::setSessionInfo(QStringLiteral("an older session text"));
    CrashReporter::setSessionInfo(SessionText);
    if (mode == "segv") {
        // Read through a volatile so the compiler cannot see (and warn about) the bad address.
        volatile std::uintptr_t badAddress = 16;
        *reinterpret_cast<volatile int *>(badAddress) = 1;
    }
    else if (mode == "abort")
        std::abort();
    else if (mode == "exception")
        throwFromNoexcept();
    FAIL() << "unknown mode " << mode.constData();
}

struct CrashCase {
    const char *mode;
    int signal;
    const char *reason;
};

void PrintTo(const CrashCase &c, std::ostream *os)
{
    *os << c.mode;
}

class CrashReporterTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReporterTest, WritesTheReportBesideTheLogAndStillDies)
{
    const CrashCase &c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildModeVariable), QString::fromLatin1(c.mode));
    environment.insert(QString::fromLatin1(ChildFolderVariable), folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child runs one test of this binary: a run cut into shards must not cut it away.
    for (const char *sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        environment.remove(QString::fromLatin1(sharding));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrashReporterChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));

    // The reporter hands the crash on: the process dies of the signal, as without it.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitCode(), c.signal);

    const QStringList reports = QDir(folder.path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1) << "exactly one report, also when an exception ends in abort";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tillora-test-crash-\\d{8}-\\d{6}\\.txt$")).match(reports.first()).hasMatch())
        << reports.first().toStdString();

    QFile file(QDir(folder.path()).filePath(reports.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(report.contains(QStringLiteral("Reason: ") + QString::fromLatin1(c.reason))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Backtrace:\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("Logged on User:") + SessionText)) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("an older session text")));
    // The time in the name is the local wall clock of the crash.
    const QString stamp = reports.first().mid(QStringLiteral("tillora-test-crash-").size(), 15);
    const QDateTime named = QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd-HHmmss"));
    ASSERT_TRUE(named.isValid());
    EXPECT_LE(std::abs(named.secsTo(QDateTime::currentDateTime())), 120);
}

INSTANTIATE_TEST_SUITE_P(Modes, CrashReporterTest,
    ::testing::Values(CrashCase{"segv", SIGSEGV, "SIGSEGV"}, CrashCase{"abort", SIGABRT, "SIGABRT"},
                      CrashCase{"exception", SIGABRT, "Unhandled exception: kapotte bon"}),
    [](const ::testing::TestParamInfo<CrashCase> &info) { return std::string(info.param.mode); });

} // namespace
