/*
 * Tests the programme list's display and input rules without a frame or server: row height and
 * title text from the subtitle, the row colour from capacity, start time and style, and the column
 * shift when grouped. It also covers reading show ids from cells and package text, when a series
 * discount is offered, the order id header, and the picked period with its button text. Each check
 * calls a ProgramListRules function with fixed inputs, and the clock is a fixed date, so no result
 * depends on today's date.
 */
#include "sales/ProgramListRules.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace PL = ProgramListRules;

namespace {

// One row-text case: the title and subtitle given, and the height and title text expected.
struct RowTextCase {
    const char *name;
    QString title;
    QString subTitle;
    int height;
    QString titleText;
};

// Google Test prints a failing case by its name through this overload instead of dumping the
// fields.
void PrintTo(const RowTextCase &c, std::ostream *os) { *os << c.name; }

class ProgramListRowText : public ::testing::TestWithParam<RowTextCase> {};

TEST_P(ProgramListRowText, HeightAndTitleFollowTheSubtitle)
{
    const RowTextCase &c = GetParam();
    EXPECT_EQ(PL::RowHeight(c.subTitle), c.height);
    EXPECT_EQ(PL::TitleText(c.title, c.subTitle), c.titleText);
}

// Each case is named from its index and its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramListRowText,
    ::testing::Values(RowTextCase{"subtitle", "T", "S", 50, "T - S"},
                      RowTextCase{"empty_subtitle", "T", "", 36, "T"},
                      RowTextCase{"blank_subtitle", "T", "   ", 36, "T"},
                      RowTextCase{"subtitle_kept_as_sent", "Romeo", " Zuid ", 50, "Romeo -  Zuid "}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

TEST(ProgramListRules, SoldOutWinsOverPastAndFollowsTheStyle)
{
    // A fixed moment, so past and future do not depend on when the test runs.
    const QDateTime now(QDate(2025, 3, 1), QTime(20, 0));
    const QDateTime past = now.addSecs(-3600);
    const QDateTime future = now.addSecs(3600);
    // The first argument is the remaining capacity. At 0 the show is sold out and red in the light
    // style, orange in the dark style, even though it has already started.
    EXPECT_EQ(PL::RowColour(0, past, now, false), QColor(0xFF, 0, 0));
    EXPECT_EQ(PL::RowColour(0, past, now, true), QColor(0xFF, 0xA5, 0));
    // A negative capacity also counts as sold out, even for a show still to come.
    EXPECT_EQ(PL::RowColour(-2, future, now, false), QColor(0xFF, 0, 0));
    // A started show with seats left is grey in both styles.
    EXPECT_EQ(PL::RowColour(5, past, now, true), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(PL::RowColour(5, future, now, false), std::nullopt);
    EXPECT_EQ(PL::RowColour(1, now, now, false), std::nullopt) << "a show starting now has not started before now";
}

TEST(ProgramListRules, GroupingUpToTheTitleMovesTheIconColumnsLeft)
{
    // -1 means no grouping, and the columns stay where they are.
    EXPECT_EQ(PL::RoommapColumnWhenGrouped(-1), PL::RoommapColumn);
    EXPECT_EQ(PL::TitleColumnWhenGrouped(-1), PL::TitleColumn);
    // Grouping by the date, the start time or the title takes a column out to the left of the
    // icons, so both indexes move one place left.
    for (int column : {PL::DateColumn, PL::StartColumn, PL::TitleColumn}) {
        EXPECT_EQ(PL::RoommapColumnWhenGrouped(column), PL::RoommapColumn - 1) << column;
        EXPECT_EQ(PL::TitleColumnWhenGrouped(column), PL::TitleColumn - 1) << column;
    }
    // A grouped column to the right of the room map column leaves that column where it is.
    EXPECT_EQ(PL::RoommapColumnWhenGrouped(PL::RoommapColumn + 2), PL::RoommapColumn);
}

TEST(ProgramListRules, OnlyIntegerCellsAndPackageIdsAreShowIds)
{
    EXPECT_EQ(PL::ShowIdOfCell("1004"), 1004);
    EXPECT_EQ(PL::ShowIdOfCell(""), std::nullopt);
    // Cell text that is not a whole integer, such as a group header, gives no show id.
    EXPECT_EQ(PL::ShowIdOfCell("Datum: za 1-3-2025"), std::nullopt);

    // Spaces around the ids are dropped and the ids are joined by commas alone. Empty text gives
    // an empty list, not a failure.
    EXPECT_EQ(PL::PackageShowIds("12, 15,18"), QStringLiteral("12,15,18"));
    EXPECT_EQ(PL::PackageShowIds(""), QString());
    // Any entry that is not an integer makes the whole text invalid, with no partial list.
    EXPECT_EQ(PL::PackageShowIds("12,1.5"), std::nullopt);
    EXPECT_EQ(PL::PackageShowIds("12) or (1=1"), std::nullopt);
}

TEST(ProgramListRules, SeriesDiscountAndOrderHeader)
{
    // The discount is offered once the count reaches the minimum: 1 of 2 is not enough, 2 or 3 of
    // 2 are.
    EXPECT_FALSE(PL::SerialDiscountOffered(1, 2));
    EXPECT_TRUE(PL::SerialDiscountOffered(2, 2));
    EXPECT_TRUE(PL::SerialDiscountOffered(3, 2));
    // No order gives "0", otherwise the id is written in decimal.
    EXPECT_EQ(PL::OrderIdHeader(std::nullopt), QStringLiteral("0"));
    EXPECT_EQ(PL::OrderIdHeader(9001), QStringLiteral("9001"));
}

TEST(ProgramListRules, PickedRangeLoadsThePickedBusinessDays)
{
    const PL::TPickedPeriod period = PL::PickedPeriod(QDate(2025, 3, 1), QDate(2025, 3, 3));
    // Picking 1 to 3 March loads from 1 March 03:00 up to 4 March 03:00, so shows after midnight
    // on the last day are included.
    EXPECT_EQ(period.From, QDateTime(QDate(2025, 3, 1), QTime(3, 0)));
    EXPECT_EQ(period.To, QDateTime(QDate(2025, 3, 4), QTime(3, 0)));
    // The dates may come in either order and give the same period.
    const PL::TPickedPeriod reversed = PL::PickedPeriod(QDate(2025, 3, 3), QDate(2025, 3, 1));
    EXPECT_EQ(reversed.From, period.From);
    EXPECT_EQ(reversed.To, period.To);
    // The text is d-M-yy for both dates, with two spaces before the slash.
    EXPECT_EQ(PL::PickedRangeText(QDate(2025, 3, 1), QDate(2025, 12, 13)), QStringLiteral("1-3-25  / 13-12-25"));
}

} // namespace
