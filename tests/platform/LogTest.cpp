/*
 * Checks the logging layer end to end: the exact line layout from Log::formatLine, the file names
 * from LogFileSink::fileName, owner-only file modes, size-based rotation, whole lines under many
 * threads, and the fallback to standard error before init, after shutdown and when the folder
 * cannot be made. Written lines are read back with readLines and taken apart with parseLine, whose
 * pattern also enforces the field widths. StderrCapture redirects descriptor 2 so output meant for
 * the terminal can be inspected. Log keeps process-wide state, so the fixture ends every test with
 * Log::shutdown, and each test gets a fresh temporary folder.
 */
#include "platform/Log.h"
#include "platform/LogFileSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One written line, taken apart. The widths are part of the layout: the thread id field is
// exactly 8 characters for ids of up to 8 digits, the level field exactly 10.
const QRegularExpression LinePattern(QStringLiteral(
    R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}) \[TID ([0-9 ]{8})\]\[([A-Z ]{10})\] (.*) \[([^\]]*)\]$)"));

struct ParsedLine {
    QDateTime time;
    quint64 threadId = 0;
    QString level;
    QString message;
    QString tag;
};

// Returns nullopt for any line that breaks the layout, including the continuation lines of a
// multi-line message, which carry no time or level. Because the thread id group is exactly 8
// characters wide, a line with an id longer than 8 digits does not parse either.
std::optional<ParsedLine> parseLine(const QString &line)
{
    const QRegularExpressionMatch m = LinePattern.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    ParsedLine parsed;
    // The layout puts a colon, not a dot, before the milliseconds, so the format must match it.
    // The result has a local time spec, which lets it be compared with QDateTime::currentDateTime.
    parsed.time = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz"));
    parsed.threadId = m.captured(2).trimmed().toULongLong();
    parsed.level = m.captured(3).trimmed();
    parsed.message = m.captured(4);
    parsed.tag = m.captured(5);
    return parsed;
}

// A missing or unreadable file reads as no lines, so callers can ask for files that may not exist.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Drops only the final terminator, so "a\nb\n" gives {"a", "b"}, not a trailing empty element.
    // Empty lines inside the text are kept.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

mode_t permissionsOf(const QString &path)
{
    // The stat result is not checked. On failure the zeroed struct makes the function return 0,
    // which fails any comparison with 0600.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Masking with 07777 drops the file-type bits from st_mode, so a plain file with mode 0600
    // compares equal to 0600u.
    return info.st_mode & 07777;
}

// Points file descriptor 2 at a temporary file for as long as it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        m_file.open();
        // Flushing before the redirect keeps text already buffered in stdio from landing in the
        // capture file.
        std::fflush(stderr);
        // The original descriptor is saved with dup so restore can put it back once the capture is
        // over.
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    QString text()
    {
        // Restoring first flushes whatever stdio still holds into the capture file and stops later
        // writes from going there. Because restore runs at most once, text can be called again and
        // rereads the same content from the start.
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        // m_saved set to -1 marks the capture as already restored, so the destructor after a text
        // call does nothing.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Shutting down here leaves the next test with an uninitialised Log, even when an assertion
    // stopped this test partway.
    void TearDown() override { Log::shutdown(); }

    QTemporaryDir dir;
};

TEST(LogLineTest, FormatsTimeThreadLevelMessageAndTag)
{
    const QDateTime time(QDate(2026, 12, 12), QTime(18, 45, 22, 123));
    // The id is left-aligned and padded to 8 characters ("12345   "). The level name is padded to
    // 10 ("INFO      "). The message and the bracketed tag follow, separated by one space.
    EXPECT_EQ(Log::formatLine(time, 12345, LogLevel::Info, QStringLiteral("Request: shows"), QStringLiteral("Tillora")),
              QStringLiteral("2026-12-12 18:45:22:123 [TID 12345   ][INFO      ] Request: shows [Tillora]"));

    const QDateTime early(QDate(2027, 1, 2), QTime(3, 4, 5, 6));
    EXPECT_EQ(Log::formatLine(early, 7, LogLevel::Debug, QStringLiteral("a\nb"), QString()),
              QStringLiteral("2027-01-02 03:04:05:006 [TID 7       ][DEBUG     ] a\nb []"))
        << "line breaks stay as they are";
    // With 10 digits the id field simply grows, so parseLine's fixed 8-character pattern would not
    // match this line.
    EXPECT_EQ(Log::formatLine(early, 1234567890, LogLevel::Error, QStringLiteral("%1 {}"), QStringLiteral("Pin")),
              QStringLiteral("2027-01-02 03:04:05:006 [TID 1234567890][ERROR     ] %1 {} [Pin]"))
        << "a long id is not cut, placeholders in the message are left alone";
}

TEST(LogLineTest, LevelNames)
{
    const std::vector<std::pair<LogLevel, QString>> cases = {
        {LogLevel::Debug, QStringLiteral("DEBUG")},
        {LogLevel::Info, QStringLiteral("INFO")},
        {LogLevel::Warning, QStringLiteral("WARNING")},
        {LogLevel::Error, QStringLiteral("ERROR")},
    };
    for (const auto &[level, name] : cases)
        EXPECT_EQ(Log::levelName(level), name);
}

TEST(LogFileNameTest, ModuleTwoDigitNumberTag)
{
    // The number sits between the two names, zero-padded to two digits, so 7 becomes "07".
    const std::vector<std::pair<int, QString>> cases = {
        {0, QStringLiteral("Tillora.00.Kassa.log")},
        {7, QStringLiteral("Tillora.07.Kassa.log")},
        {42, QStringLiteral("Tillora.42.Kassa.log")},
        {99, QStringLiteral("Tillora.99.Kassa.log")},
    };
    for (const auto &[number, name] : cases)
        EXPECT_EQ(LogFileSink::fileName(QStringLiteral("Tillora"), number, QStringLiteral("Kassa")), name);
}

TEST_F(LogTest, WritesParsableLinesIntoTheNamedFile)
{
    const QDateTime before = QDateTime::currentDateTime();
    Log::init(dir.path(), QStringLiteral("Kassa"));
    // Init without a tag gives the file the tag "Tillora", which also appears at the end of every
    // line.
    const QString expectedPath = dir.filePath(QStringLiteral("Kassa.00.Tillora.log"));
    ASSERT_EQ(Log::filePath(), expectedPath);

    Log::info(QStringLiteral("Request: shows"));
    // A two-line message takes two file lines. Only the first carries time, thread and level, and
    // the tag follows the last part ("second [Pin]"). That is why four lines are expected for
    // three calls.
    Log::write(LogLevel::Warning, QStringLiteral("first\nsecond"), QStringLiteral("Pin"));
    Log::error(QStringLiteral("Server says no"));
    // Flushing makes all three messages reach the file before it is read.
    Log::flush();
    const QDateTime after = QDateTime::currentDateTime();

    const QStringList lines = readLines(expectedPath);
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    const auto first = parseLine(lines[0]);
    ASSERT_TRUE(first) << lines[0].toStdString();
    EXPECT_EQ(first->level, QStringLiteral("INFO"));
    EXPECT_EQ(first->message, QStringLiteral("Request: shows"));
    EXPECT_EQ(first->tag, QStringLiteral("Tillora"));
    // The id written is the kernel thread id from gettid, so it can be compared with the calling
    // thread directly.
    EXPECT_EQ(first->threadId, static_cast<quint64>(::gettid()));
    // Local wall-clock time, to the millisecond.
    EXPECT_GE(first->time, before);
    EXPECT_LE(first->time, after);

    EXPECT_TRUE(lines[1].contains(QLatin1String("][WARNING   ] first"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("second [Pin]"));
    const auto last = parseLine(lines[3]);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->level, QStringLiteral("ERROR"));
    EXPECT_EQ(last->tag, QStringLiteral("Tillora"));
}

TEST_F(LogTest, FilesAreReadableByTheOwnerOnly)
{
    // A file left from an earlier run, deliberately given mode 0644, shows that init tightens the
    // mode of a file it reopens.
    const QString existing = dir.filePath(QStringLiteral("Kassa.00.Old.log"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier run\n");
    old.close();
    ::chmod(QFile::encodeName(existing).constData(), 0644);

    Log::init(dir.path(), QStringLiteral("Kassa"), QStringLiteral("Old"));
    // The second init moves logging into a subfolder that does not exist yet. The line logged
    // after it must go to the new file, which leaves the old file holding only its earlier
    // content.
    Log::init(dir.filePath(QStringLiteral("new")), QStringLiteral("Kassa"), QStringLiteral("New"));
    Log::info(QStringLiteral("x"));
    Log::shutdown();

    EXPECT_EQ(permissionsOf(existing), 0600u);
    EXPECT_EQ(permissionsOf(dir.filePath(QStringLiteral("new/Kassa.00.New.log"))), 0600u);
    // Init appends to an existing file rather than truncating it, and writes no line of its own
    // into it.
    EXPECT_EQ(readLines(existing), QStringList{QStringLiteral("earlier run")}) << "an existing file is continued";
}

// The sink on its own, through a synchronous logger, with a tiny size limit.
TEST_F(LogTest, RotationShiftsFilesUpAndKeepsTheNewestN)
{
    constexpr int MaxFiles = 3;
    // Through a bare spdlog logger this sink writes just the message and a newline. The expected
    // contents below depend on that.
    constexpr int LineBytes = 8;  // "line NN\n"
    // 28 bytes: three 8-byte lines make 24 and fit, while a fourth would make 32, so every fourth
    // line starts a new file.
    constexpr int MaxBytes = 3 * LineBytes + 4;  // three lines fit, a fourth does not
    auto sink = std::make_shared<LogFileSink>(dir.path(), QStringLiteral("Kassa"), QStringLiteral("T"), MaxBytes, MaxFiles);
    spdlog::logger logger("rotation-test", sink);
    for (int i = 0; i < 20; ++i)
        logger.info(QStringLiteral("line %1").arg(i, 2, 10, QLatin1Char('0')).toStdString());

    // Sorted by name, so the list compares in file-number order. Anything past number MaxFiles - 1
    // must have been deleted.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("Kassa.00.T.log"), QStringLiteral("Kassa.01.T.log"),
                                  QStringLiteral("Kassa.02.T.log")}));

    // Lines 00..17 filled six files of three; 18 and 19 started the seventh.
    const std::map<int, QStringList> expected = {
        {0, {QStringLiteral("line 18"), QStringLiteral("line 19")}},
        {1, {QStringLiteral("line 15"), QStringLiteral("line 16"), QStringLiteral("line 17")}},
        {2, {QStringLiteral("line 12"), QStringLiteral("line 13"), QStringLiteral("line 14")}},
    };
    for (const auto &[number, lines] : expected) {
        // Number 00 is always the newest file. Each rotation shifts the others up by one, so
        // higher numbers hold older lines.
        EXPECT_EQ(readLines(sink->filePath(number)), lines) << "file " << number;
        // A file is rotated before a write would take it past the limit, so none grows beyond
        // MaxBytes here.
        EXPECT_LE(QFileInfo(sink->filePath(number)).size(), MaxBytes);
        EXPECT_EQ(permissionsOf(sink->filePath(number)), 0600u);
    }
}

TEST_F(LogTest, SingleFileWindowStartsOverInPlace)
{
    // A size limit of 10 bytes with a window of one file.
    auto sink = std::make_shared<LogFileSink>(dir.path(), QStringLiteral("Kassa"), QStringLiteral("T"), 10, 1);
    spdlog::logger logger("single-file-test", sink);
    // "first line" plus its newline is 11 bytes. It goes into the empty file anyway rather than
    // being dropped or split.
    logger.info("first line");   // longer than the limit: written whole all the same
    logger.info("second");

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Kassa.00.T.log")});
    // With nowhere to shift to, the single file is truncated and restarted, so only the second
    // line survives.
    EXPECT_EQ(readLines(sink->filePath(0)), QStringList{QStringLiteral("second")});
}

TEST_F(LogTest, RotationThroughLogKeepsEveryLineInOrder)
{
    // Each line is roughly 70 bytes with its header and tag, so about 14 fit in 1000 bytes. 300
    // lines then need about 22 files: well over 10, and far below the 100 kept, so nothing is
    // dropped.
    Log::init(dir.path(), QStringLiteral("Kassa"), QStringLiteral("Tillora"), 1000, 100);
    constexpr int Count = 300;
    for (int i = 0; i < Count; ++i)
        Log::info(QStringLiteral("line %1").arg(i));
    Log::flush();

    QStringList all;
    // Reading from the highest number down gives the oldest lines first. Numbers with no file add
    // nothing, because readLines returns an empty list for them.
    for (int number = 99; number >= 0; --number)
        all += readLines(dir.filePath(LogFileSink::fileName(QStringLiteral("Kassa"), number, QStringLiteral("Tillora"))));
    ASSERT_EQ(all.size(), Count);
    EXPECT_GT(QDir(dir.path()).entryList(QDir::Files).size(), 10);
    for (int i = 0; i < Count; ++i)
        EXPECT_TRUE(all[i].endsWith(QStringLiteral("] line %1 [Tillora]").arg(i))) << all[i].toStdString();
}

TEST_F(LogTest, LinesFromManyThreadsStayWholeAndInOrderPerThread)
{
    Log::init(dir.path(), QStringLiteral("Kassa"));
    constexpr int Threads = 8;
    constexpr int PerThread = 400;
    // Long enough that interleaved partial writes would show.
    const QString padding(200, QLatin1Char('x'));
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t, &padding] {
            for (int i = 0; i < PerThread; ++i)
                Log::info(QStringLiteral("writer %1 line %2 %3").arg(t).arg(i).arg(padding));
        });
    }
    for (auto &writer : writers)
        writer.join();
    // Shutdown writes out everything before the file is read.
    Log::shutdown();

    const QStringList lines = readLines(dir.filePath(QStringLiteral("Kassa.00.Tillora.log")));
    ASSERT_EQ(lines.size(), Threads * PerThread);
    std::map<int, int> nextLine;
    std::map<int, quint64> threadIds;
    const QRegularExpression messagePattern(QStringLiteral(R"(^writer (\d+) line (\d+) x{200}$)"));
    for (const QString &line : lines) {
        const auto parsed = parseLine(line);
        ASSERT_TRUE(parsed) << line.toStdString();
        const QRegularExpressionMatch m = messagePattern.match(parsed->message);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const int writer = m.captured(1).toInt();
        // nextLine starts each writer at 0, so every writer's lines must appear in the order that
        // writer sent them, whatever the interleaving between writers.
        EXPECT_EQ(m.captured(2).toInt(), nextLine[writer]++);
        if (threadIds.count(writer)) {
            EXPECT_EQ(threadIds[writer], parsed->threadId);
        }
        threadIds[writer] = parsed->threadId;
    }
    std::set<quint64> distinct;
    for (const auto &[writer, id] : threadIds)
        distinct.insert(id);
    // Eight different ids show that each writer's lines carry its own thread's id, not a shared
    // one.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(Threads));
}

TEST_F(LogTest, LinesGoToStderrBeforeInitAndAfterShutdown)
{
    // Starting from a shut-down Log guarantees the first message has no file to go to.
    Log::shutdown();
    StderrCapture capture;
    Log::warning(QStringLiteral("too early"));
    Log::flush();
    Log::init(dir.path(), QStringLiteral("Kassa"));
    Log::info(QStringLiteral("in the file"));
    Log::shutdown();
    // A second shutdown in a row must be harmless.
    Log::shutdown();
    Log::error(QStringLiteral("too late"));
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = capture.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    ASSERT_EQ(lines.size(), 2) << capture.text().toStdString();
    const auto early = parseLine(lines[0]);
    ASSERT_TRUE(early) << lines[0].toStdString();
    EXPECT_EQ(early->message, QStringLiteral("too early"));
    EXPECT_EQ(early->level, QStringLiteral("WARNING"));
    // After shutdown the default tag "Tillora" is still appended on standard error.
    EXPECT_TRUE(lines[1].contains(QLatin1String("][ERROR     ] too late [Tillora]"))) << lines[1].toStdString();
    // Only "in the file" went to the file; the two other messages went to standard error alone.
    EXPECT_EQ(readLines(dir.filePath(QStringLiteral("Kassa.00.Tillora.log"))).size(), 1);
}

TEST_F(LogTest, UnwritableFolderFallsBackToStderr)
{
    // A path through a regular file cannot become a folder, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    StderrCapture capture;
    // A folder under a regular file cannot be created even by a user whom permissions would not
    // stop.
    Log::init(dir.filePath(QStringLiteral("blocker/logs")), QStringLiteral("Kassa"), QStringLiteral("Pin"));
    Log::info(QStringLiteral("still somewhere"));
    Log::flush();
    const QString text = capture.text();

    // An empty file path means no file is open.
    EXPECT_TRUE(Log::filePath().isEmpty());
    // Log reports the failed folder as a warning on standard error, then keeps writing every line
    // there with the tag it was given.
    EXPECT_TRUE(text.contains(QLatin1String("][WARNING   ] The log folder"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("][INFO      ] still somewhere [Pin]"))) << text.toStdString();
}

} // namespace
