#include "platform/ServerDateTime.h"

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

} // namespace
