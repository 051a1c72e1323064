/*
 * Tests dutchDateTimeText, which writes a QDateTime in Dutch from a Qt-style format string. Short
 * month names come out without a trailing full stop, quoted text is kept as Qt keeps it, and an
 * invalid date gives empty text. Common formats take a direct path, and the second test holds that
 * path to the general one, reached by adding a quoted literal to the same format.
 */
#include "platform/DutchDates.h"

#include <gtest/gtest.h>

namespace {

// One formatting case: a name that also becomes the test's name, the date-time, the format, and
// the text expected.
struct DutchDateCase {
    const char *name;
    QDateTime value;
    const char *format;
    const char *expected;
};

void PrintTo(const DutchDateCase &c, std::ostream *os) { *os << c.name; }

class DutchDateTextTest : public ::testing::TestWithParam<DutchDateCase> {};

TEST_P(DutchDateTextTest, ShortMonthsWithoutAFullStopAndTheRestAsQtWritesIt)
{
    const DutchDateCase &c = GetParam();
    EXPECT_EQ(dutchDateTimeText(c.value, QString::fromLatin1(c.format)), QString::fromUtf8(c.expected));
}

// Fixed dates so the expected weekday and month abbreviations, za and dec, ma and mrt, never
// change.
const QDateTime December(QDate(2026, 12, 12), QTime(20, 5));
const QDateTime March(QDate(2027, 3, 1), QTime(9, 30));

// Inside quotes, a doubled quote writes one quote, so "'|'''x'" gives |'x. A quote left open runs
// as literal text to the end of the format. MMMM keeps Qt's full month name.
INSTANTIATE_TEST_SUITE_P(
    Formats, DutchDateTextTest,
    ::testing::Values(DutchDateCase{"GroupTime", December, "ddd d-MMM H:mm", "za 12-dec 20:05"},
                      DutchDateCase{"CardDate", March, "ddd d MMM HH:mm", "ma 1 mrt 09:30"},
                      DutchDateCase{"FullMonthUntouched", March, "d MMMM yyyy", "1 maart 2027"},
                      DutchDateCase{"NumericMonth", December, "dd-MM-yy", "12-12-26"},
                      DutchDateCase{"QuotedTextKept", December, "'MMM' d MMM", "MMM 12 dec"},
                      DutchDateCase{"QuoteRightAfterAName", December, "d MMM'.' ddd'|'''x'", "12 dec. za|'x"},
                      DutchDateCase{"QuotesAroundAName", March, "''MMM'' 'om' H:mm", "'mrt' om 9:30"},
                      DutchDateCase{"UnclosedQuote", March, "d MMM 'tot laat", "1 mrt tot laat"},
                      DutchDateCase{"Invalid", QDateTime(), "d MMM", ""}),
    [](const ::testing::TestParamInfo<DutchDateCase> &info) { return std::string(info.param.name); });

// The common formats are written without Qt's formatter; a quoted literal sends the same
// format the general way, which makes it the oracle for every field and width.
TEST(DutchDateText, WrittenDirectlyAsTheGeneralWayWritesIt)
{
    // The formats mix numeric and named months, weekday abbreviations, every width of each field,
    // and several separators.
    const char *const formats[] = {"ddd d-MM H:mm", "ddd d-MMM H:mm", "dd-MM-yyyy HH:mm:ss", "d-M-yy H:m:s",
                                   "yyyy-MM-dd", "HH:mm", "d MMM yyyy", "ddd dd MMM", "d/M (H.mm uur)"};
    const QDateTime values[] = {
        QDateTime(QDate(2026, 12, 12), QTime(20, 5)),   QDateTime(QDate(2027, 3, 1), QTime(9, 3, 7)),
        QDateTime(QDate(2000, 1, 9), QTime(0, 0)),      QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
        QDateTime(QDate(2031, 10, 19), QTime(12, 30)),  QDateTime(QDate(1999, 6, 6), QTime(1, 10, 10)),
    };
    for (const char *format : formats) {
        for (const QDateTime &value : values) {
            const QString direct = dutchDateTimeText(value, QString::fromLatin1(format));
            // The appended literal adds only a '|', so when both paths agree the texts differ by
            // exactly that character.
            const QString general = dutchDateTimeText(value, QString::fromLatin1(format) + QStringLiteral("'|'"));
            EXPECT_EQ(direct + u'|', general) << format << " " << value.toString(Qt::ISODate).toStdString();
        }
    }
    // One fixed expectation, so that agreement alone cannot hide a mistake the two paths share.
    EXPECT_EQ(dutchDateTimeText(QDateTime(QDate(2026, 12, 12), QTime(20, 5)), QStringLiteral("ddd d-MM H:mm")),
              QStringLiteral("za 12-12 20:05"));
}

} // namespace
