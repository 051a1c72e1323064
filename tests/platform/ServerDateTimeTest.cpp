#include "platform/MemTable.h"
#include "platform/ServerDateTime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct ReadCase {
    const char *text;
    QDateTime expected;     // invalid when the text must be refused
};

// The case as the test's name shows it.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ServerDateTimeRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ServerDateTimeRead, ReadsTheWallClock)
{
    const QDateTime read = parseServerDateTime(QString::fromLatin1(GetParam().text));
    EXPECT_EQ(read, GetParam().expected) << GetParam().text;
    if (read.isValid()) {
        EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
        // Same wall clock, never shifted by the local offset.
        EXPECT_EQ(read.time(), GetParam().expected.time());
    }
}

const QDateTime evening(QDate(2026, 12, 12), QTime(20, 0));

INSTANTIATE_TEST_SUITE_P(Texts, ServerDateTimeRead, ::testing::Values(
    ReadCase{"2026-12-12T20:00:00", evening},
    ReadCase{"2026-12-12T20:00:00.000Z", evening},
    ReadCase{"2026-12-12T20:00:00Z", evening},
    ReadCase{"2026-12-12 20:00", evening},
    ReadCase{" 2026-12-12 20:00:00 ", evening},
    ReadCase{"2026-12-12", QDateTime(QDate(2026, 12, 12), QTime(0, 0))},
    ReadCase{"2026-03-29T02:30:15.1234567Z", QDateTime(QDate(2026, 3, 29), QTime(2, 30, 15, 123))},
    ReadCase{"2024-02-29T23:59:59.9", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 900))},
    ReadCase{"", QDateTime()},
    ReadCase{"2026-02-30T10:00:00", QDateTime()},
    ReadCase{"2026-12-12T24:00:00", QDateTime()},
    ReadCase{"2026-12-12T20", QDateTime()},
    ReadCase{"2026-12-12T20:00:00+01:00", QDateTime()},
    ReadCase{"12-12-2026 20:00", QDateTime()},
    ReadCase{"2026-12-12T20:00:00.Z", QDateTime()},
    ReadCase{"2026-12-12T20:00:00ZZ", QDateTime()}));

TEST(ServerDateTime, WritesTheWallClockWithZAndReadsItBack)
{
    const QDateTime local(QDate(2026, 7, 1), QTime(9, 5, 3, 7));
    EXPECT_EQ(formatServerDateTime(local), "2026-07-01T09:05:03.007Z");
    EXPECT_EQ(parseServerDateTime(formatServerDateTime(local)), local);
    // A UTC value is written as its own wall clock too: nothing is converted.
    EXPECT_EQ(formatServerDateTime(QDateTime(QDate(2026, 7, 1), QTime(9, 5), Qt::UTC)), "2026-07-01T09:05:00.000Z");
    EXPECT_EQ(formatServerDateTime(QDateTime()), "");
}

// In Europe/Amsterdam the clocks go from 02:00 to 03:00 on the last Sunday of March; the
// server still writes times of that hour, and they are read and written as written. The hour
// that comes twice in October reads as written too. (Times of their own, so no value read
// earlier under another zone stands in for them.)
TEST(ServerDateTime, TheHourTheClocksSkipIsReadAndWrittenUnchanged)
{
    testsupport::ScopedTimeZone amsterdam("Europe/Amsterdam");
    const QDate spring(2027, 3, 28);
    if (QDateTime(spring, QTime(2, 30)).isValid())
        GTEST_SKIP() << "no time zone data for Europe/Amsterdam on this machine (scripts/bootstrap installs tzdata)";

    const char *texts[] = {
        "2027-03-28T01:59:59.999Z", "2027-03-28T02:00:00.000Z", "2027-03-28T02:17:41.250Z",
        "2027-03-28T02:59:59.999Z", "2027-03-28T03:00:00.000Z", "2027-10-31T02:30:00.000Z",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const QDateTime read = parseServerDateTime(QString::fromLatin1(text));
        ASSERT_TRUE(read.isValid());
        EXPECT_EQ(formatServerDateTime(read), QString::fromLatin1(text));
        EXPECT_EQ(read, serverWallClock(read.date(), read.time()));
    }

    // Against the local clock a skipped time stands inside the change: after the last minute
    // before it and before the first hour after it (the day's business still adds up).
    const QDateTime skipped = parseServerDateTime(QStringLiteral("2027-03-28T02:17:41Z"));
    EXPECT_EQ(skipped.time(), QTime(2, 17, 41));
    EXPECT_LT(QDateTime(spring, QTime(1, 59)), skipped);
    EXPECT_LT(skipped, QDateTime(spring, QTime(4, 0)));
    EXPECT_EQ(skipped.addDays(1).time(), QTime(2, 17, 41));

    // A table holds it as read, from an answer and from a value set, and gives it back.
    MemTable table(QStringLiteral("shows"));
    table.addField(QStringLiteral("Start"), FieldType::DateTime);
    ASSERT_TRUE(table.fillFromJson(QByteArray(R"([{"Start":"2027-03-28T02:17:41.000Z"},{"Start":null}])"), QString()));
    EXPECT_EQ(formatServerDateTime(table.asDateTime(QStringLiteral("Start"))), "2027-03-28T02:17:41.000Z");
    table.next();
    ASSERT_TRUE(table.edit());
    ASSERT_TRUE(table.setValue(QStringLiteral("Start"), skipped.addSecs(60)));
    ASSERT_TRUE(table.post());
    EXPECT_EQ(formatServerDateTime(table.asDateTime(QStringLiteral("Start"))), "2027-03-28T02:18:41.000Z");
    MemTable copy(QStringLiteral("copy"));
    copy.copyFrom(table);
    copy.first();
    EXPECT_EQ(formatServerDateTime(copy.asDateTime(QStringLiteral("Start"))), "2027-03-28T02:17:41.000Z");
}

} // namespace
