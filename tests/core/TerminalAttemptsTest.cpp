/*
 * Tests TTerminalAttempts, a per-order record of the last payment attempt, kept in a JSON file in
 * the settings folder. Each test writes through Note, builds a fresh instance over the same folder
 * to act as a restart, and reads with Last, which gives 0 for an order not on record. The test
 * fixes the clock and moves it to reach the age limit. The log is read back to check what is
 * reported about unreadable files.
 */
#include "core/TerminalAttempts.h"

#include "platform/Clock.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The fixed UTC instant the clock starts at; the age tests move the clock from it by whole days.
const QDateTime Start(QDate(2026, 12, 15), QTime(20, 15), Qt::UTC);

// The record of a till over a settings folder of its own, on a clock the test sets, with the
// log written to a file the test reads.
class TerminalAttemptsFile : public ::testing::Test {
protected:
    // Each test logs to its own temporary folder, so the log counts below see only this test's
    // lines.
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        ASSERT_TRUE(logFolder.isValid());
        Log::init(logFolder.path(), QStringLiteral("attempts-test"));
    }

    void TearDown() override { Log::shutdown(); }

    // A till started again over the same folder.
    TTerminalAttempts restarted() const { return TTerminalAttempts(settings.path()); }

    QString filePath() const { return QDir(settings.path()).filePath(TTerminalAttempts::FileName); }

    void writeFile(const QByteArray &text) const
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QString logText() const
    {
        Log::flush();
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir settings;
    QTemporaryDir logFolder;
    // Starts at Start; the tests call set on it to move the time the record sees.
    ScopedFixedClock clock{Start};
};

} // namespace

TEST_F(TerminalAttemptsFile, ATillStartedAgainContinuesEveryOrdersAttempts)
{
    struct Case {
        const char *name;
        std::function<void(TTerminalAttempts &)> note;
        QList<QPair<QString, int>> expected;  // order id -> last attempt after the restart
    };
    // A lower attempt noted later does not lower the record. Ids match exactly, so 471 and 47112
    // are not 4711.
    const QList<Case> cases = {
        {"one attempt", [](TTerminalAttempts &a) { a.Note("4711", 1); }, {{"4711", 1}, {"4712", 0}}},
        {"the highest attempt stays",
         [](TTerminalAttempts &a) {
             a.Note("4711", 3);
             a.Note("4711", 2);
         },
         {{"4711", 3}}},
        {"orders apart",
         [](TTerminalAttempts &a) {
             a.Note("4711", 1);
             a.Note("4712", 1);
             a.Note("4711", 2);
         },
         {{"4711", 2}, {"4712", 1}, {"471", 0}, {"47112", 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so earlier cases leave nothing behind.
        QFile::remove(filePath());
        {
            // Destroyed at the end of the block, before the restart reads the folder.
            TTerminalAttempts first(settings.path());
            c.note(first);
        }
        TTerminalAttempts again = restarted();
        for (const auto &[orderId, attempt] : c.expected)
            EXPECT_EQ(again.Last(orderId), attempt) << orderId.toStdString();
        // and it goes on being kept
        again.Note("4711", 9);
        // Notes made after a restart are written to the file as well.
        EXPECT_EQ(restarted().Last("4711"), 9);
    }
}

TEST_F(TerminalAttemptsFile, ARecordOfTheRunOnlyWritesNothing)
{
    // Built without a folder, this record lives only in memory.
    TTerminalAttempts run;
    run.Note("4711", 1);
    EXPECT_EQ(run.Last("4711"), 1);
    EXPECT_TRUE(run.FilePath().isEmpty());
    EXPECT_FALSE(QFile::exists(filePath()));
}

TEST_F(TerminalAttemptsFile, AnUnreadableFileGivesAnEmptyRecordThatIsLoggedAndKeptAgain)
{
    // The single log line expected for a file that cannot be used as a whole.
    const QString unreadable = QStringLiteral(
        "TerminalAttempts.json cannot be read (not a record of attempts); the terminal's attempts start empty");
    struct Case {
        const char *name;
        QByteArray text;
        int last4711;
        QString logged;
    };
    // The first four cases reject the whole file. In the last, 4712 has its attempt as text and
    // 4713 has a noted time that is not a date. Both are skipped and counted, while 4711 is kept.
    const QList<Case> cases = {
        {"cut off halfway", R"({"orders": [{"orderId": "4711", "attem)", 0, unreadable},
        {"empty", "", 0, unreadable},
        {"not an object", R"([{"orderId": "4711", "attempt": 2, "noted": "2026-12-15T20:00:00Z"}])", 0, unreadable},
        {"orders not a list", R"({"orders": {"4711": 2}})", 0, unreadable},
        {"one entry unreadable",
         R"({"orders": [{"orderId": "4712", "attempt": "2", "noted": "2026-12-15T20:00:00Z"},
                        {"orderId": "4713", "attempt": 1, "noted": "gisteren"},
                        {"orderId": "4711", "attempt": 2, "noted": "2026-12-15T20:00:00Z"}]})",
         2, QStringLiteral("TerminalAttempts.json: 2 unreadable entries are skipped")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        // The log file lasts through all the cases, so the count is taken first and must grow by
        // exactly one.
        const qsizetype loggedBefore = logText().count(c.logged);
        TTerminalAttempts read = restarted();
        EXPECT_EQ(read.Last("4711"), c.last4711);
        EXPECT_EQ(read.Last("4712"), 0);
        EXPECT_EQ(read.Last("4713"), 0);
        EXPECT_EQ(logText().count(c.logged), loggedBefore + 1) << logText().toStdString();
        // The till goes on, and the next attempt is kept in a file that reads back whole.
        read.Note("4714", 1);
        // Noting again rewrites the file so that it reads back whole, including the 4711 entry
        // kept from the partly broken file.
        EXPECT_EQ(restarted().Last("4714"), 1);
        EXPECT_EQ(restarted().Last("4711"), c.last4711);
    }
}

TEST_F(TerminalAttemptsFile, AMissingFileIsAnEmptyRecordWithoutComplaint)
{
    EXPECT_EQ(restarted().Last("4711"), 0);
    // A missing file is a normal first start and logs nothing about the file.
    EXPECT_FALSE(logText().contains("TerminalAttempts.json")) << logText().toStdString();
}

TEST_F(TerminalAttemptsFile, OrdersNotedLongAgoOrBeyondTheNewestAreDropped)
{
    struct Case {
        const char *name;
        int daysLater;     // when the second order is noted
        bool restartOnly;  // the first order is dropped as the record is read, not noted after
        int firstKept;
    };
    // An order noted KeptDays before another is kept, but one day more and it is dropped. The drop
    // happens either when a newer order is noted or, with restartOnly, when the record is only
    // read.
    const QList<Case> cases = {
        {"within the kept days", TTerminalAttempts::KeptDays, false, 2},
        {"past the kept days", TTerminalAttempts::KeptDays + 1, false, 0},
        {"read past the kept days", TTerminalAttempts::KeptDays + 1, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(filePath());
        clock.set(Start);
        restarted().Note("1001", 2);
        clock.set(Start.addDays(c.daysLater));
        if (!c.restartOnly)
            restarted().Note("1002", 1);
        EXPECT_EQ(restarted().Last("1001"), c.firstKept);
    }

    // Of a busy till only the newest orders are kept; the order being paid is always among them.
    QStringList entries;
    // KeptOrders + 1 entries, with order n noted n seconds after Start, so order 1 is the oldest.
    for (int order = 1; order <= TTerminalAttempts::KeptOrders + 1; ++order) {
        entries << QStringLiteral(R"({"orderId": "%1", "attempt": 1, "noted": "%2"})")
                       .arg(order)
                       .arg(Start.addSecs(order).toString(Qt::ISODate));
    }
    writeFile(QStringLiteral(R"({"orders": [%1]})").arg(entries.join(',')).toUtf8());
    clock.set(Start.addDays(1));
    TTerminalAttempts busy = restarted();
    busy.Note("2", 2);  // noted again: the newest now
    TTerminalAttempts read = restarted();
    // Order 2 already had a place, so noting it again drops only the oldest, order 1. Orders 3 up
    // to KeptOrders + 1 remain.
    EXPECT_EQ(read.Last("1"), 0);
    EXPECT_EQ(read.Last("2"), 2);
    EXPECT_EQ(read.Last("3"), 1) << "an order noted again takes no other's place";
    EXPECT_EQ(read.Last(QString::number(TTerminalAttempts::KeptOrders + 1)), 1);
}
