#include "platform/DutchDates.h"

#include <gtest/gtest.h>

namespace {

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

const QDateTime December(QDate(2026, 12, 12), QTime(20, 5));
const QDateTime March(QDate(2027, 3, 1), QTime(9, 30));

INSTANTIATE_TEST_SUITE_P(
    Formats, DutchDateTextTest,
    ::testing::Values(DutchDateCase{"GroupTime", December, "ddd d-MMM H:mm", "za 12-dec 20:05"},
                      DutchDateCase{"CardDate", March, "ddd d MMM HH:mm", "ma 1 mrt 09:30"},
                      DutchDateCase{"FullMonthUntouched", March, "d MMMM yyyy", "1 maart 2027"},
                      DutchDateCase{"NumericMonth", December, "dd-MM-yy", "12-12-26"},
                      DutchDateCase{"QuotedTextKept", December, "'MMM' d MMM", "MMM 12 dec"},
                      DutchDateCase{"Invalid", QDateTime(), "d MMM", ""}),
    [](const ::testing::TestParamInfo<DutchDateCase> &info) { return std::string(info.param.name); });

} // namespace
