/*
 * Tests the date-range rules and the TControlDateRange popup built on them.
 * DateRangeAfterFromChoice and DateRangeAfterToChoice keep the date just chosen and move the
 * other, so the range is neither reversed nor longer than maxDays. A maxDays of zero or below
 * means no limit. DateRangeText formats the pair for display. The popup fixture fixes the clock so
 * the default last-month range is known, opens the control inside a QFrame, and records each OK's
 * text and dates and each cancel.
 */
#include "ui/TLCalendar.h"
#include "ui/uDateRangePopup.h"
#include "platform/Clock.h"
#include "ui/TLComponents.h"
#include "support/TestSupport.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Short helper so the case table stays readable.
QDate d(int y, int m, int day) { return QDate(y, m, day); }

enum class Choice { From, To };
struct RangeCase {
    const char *name;
    Choice choice;
    QDate from;
    QDate to;
    int maxDays;
    TDateRange expected;
};
void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.name; }

class DateRangeRulesTest : public ::testing::TestWithParam<RangeCase> {};

// Choice decides which rule runs; both results are compared field by field.
TEST_P(DateRangeRulesTest, TheOtherDateFollowsTheChoice)
{
    const RangeCase &c = GetParam();
    const TDateRange range = c.choice == Choice::From ? DateRangeAfterFromChoice(c.from, c.to, c.maxDays)
                                                      : DateRangeAfterToChoice(c.from, c.to, c.maxDays);
    EXPECT_EQ(range.From, c.expected.From);
    EXPECT_EQ(range.To, c.expected.To);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, DateRangeRulesTest,
    ::testing::Values(
        RangeCase{"ToFarAfterFromPullsFrom", Choice::To, d(2025, 1, 1), d(2025, 3, 1), 31, {d(2025, 1, 29), d(2025, 3, 1)}},
        RangeCase{"FromFarBeforeToPullsTo", Choice::From, d(2025, 1, 1), d(2025, 3, 1), 31, {d(2025, 1, 1), d(2025, 2, 1)}},
        RangeCase{"ExactlyMaxIsKept", Choice::To, d(2025, 1, 1), d(2025, 2, 1), 31, {d(2025, 1, 1), d(2025, 2, 1)}},
        RangeCase{"NoLimit", Choice::To, d(2025, 1, 1), d(2025, 12, 31), -1, {d(2025, 1, 1), d(2025, 12, 31)}},
        RangeCase{"ZeroIsNoLimit", Choice::From, d(2025, 1, 1), d(2025, 12, 31), 0, {d(2025, 1, 1), d(2025, 12, 31)}},
        RangeCase{"FromAfterToMovesTo", Choice::From, d(2025, 5, 10), d(2025, 5, 1), -1, {d(2025, 5, 10), d(2025, 5, 10)}},
        RangeCase{"ToBeforeFromMovesFrom", Choice::To, d(2025, 5, 10), d(2025, 5, 1), 31, {d(2025, 5, 1), d(2025, 5, 1)}},
        RangeCase{"LeapYearCounted", Choice::To, d(2024, 1, 1), d(2024, 3, 1), 31, {d(2024, 1, 30), d(2024, 3, 1)}}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

TEST(DateRangeText, DutchShortDatesWithTheDoubleBlank)
{
    // Day and month without leading zeros, two-digit year, two blanks before the slash and one
    // after it.
    EXPECT_EQ(DateRangeText(d(2025, 1, 1), d(2025, 1, 29)), QStringLiteral("1-1-25  / 29-1-25"));
    EXPECT_EQ(DateRangeText(d(2025, 12, 31), d(2026, 2, 3)), QStringLiteral("31-12-25  / 3-2-26"));
}

class DateRangePopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup = new QFrame;
        // The range control starts without a parent; ShowInPopup places it inside the popup, so
        // deleting the popup in TearDown frees it too.
        range = new TControlDateRange;
    }
    void TearDown() override { delete popup; }

    // The fixed clock makes the default last month run from 15 February to 15 March.
    ScopedFixedClock clock{QDateTime(d(2025, 3, 15), QTime(10, 0))};
    QFrame *popup = nullptr;
    TControlDateRange *range = nullptr;
    QList<std::tuple<QString, QDate, QDate>> oks;
    int cancels = 0;

    void Open()
    {
        // No second widget is passed; the two callbacks record each OK's text and dates and count
        // each cancel.
        range->ShowInPopup(
            popup, nullptr, [this](const QString &text, QDate from, QDate to) { oks.append({text, from, to}); },
            [this] { ++cancels; });
    }
};

TEST_F(DateRangePopupTest, OpensOnTheLastMonthInsideThePopup)
{
    Open();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(range->parentWidget(), popup);
    EXPECT_GE(popup->width(), 428);
    EXPECT_GE(popup->height(), 297);
    EXPECT_EQ(range->FromDate(), d(2025, 2, 15));
    EXPECT_EQ(range->ToDate(), d(2025, 3, 15));
}

TEST_F(DateRangePopupTest, CalendarChoicesKeepTheRangeWithinTheMaximumAndOkReportsIt)
{
    range->MaxDaysDifference = 31;
    Open();
    // Setting a calendar's selected date counts as a choice, so the other date follows at once.
    // From 1 January pushes To to 1 February, then To 1 March pulls From to 29 January.
    range->CalendarFrom->setSelectedDate(d(2025, 1, 1));
    EXPECT_EQ(range->ToDate(), d(2025, 2, 1));
    range->CalendarTo->setSelectedDate(d(2025, 3, 1));
    EXPECT_EQ(range->FromDate(), d(2025, 1, 29));

    // OK closes the popup and reports the range once, in the same text format as DateRangeText.
    QTest::mouseClick(range->btnDateRangeOk, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    ASSERT_EQ(oks.size(), 1);
    EXPECT_EQ(std::get<0>(oks.first()), QStringLiteral("29-1-25  / 1-3-25"));
    EXPECT_EQ(std::get<1>(oks.first()), d(2025, 1, 29));
    EXPECT_EQ(std::get<2>(oks.first()), d(2025, 3, 1));
    EXPECT_EQ(cancels, 0);
}

TEST_F(DateRangePopupTest, ClickingADayIsAChoice)
{
    range->MaxDaysDifference = 31;
    Open();
    auto *to = qobject_cast<TStyledCalendarWithHolidayDays *>(range->CalendarTo);
    ASSERT_NE(to, nullptr);
    // Pages to April so the 30th has a cell; DayRect gives that cell in the day view's viewport,
    // where the click is sent.
    to->setCurrentPage(2025, 4);
    QWidget *days = to->DayView()->viewport();
    const QRect day = to->DayRect(d(2025, 4, 30));
    ASSERT_FALSE(day.isEmpty());
    QTest::mouseClick(days, Qt::LeftButton, {}, day.center());
    EXPECT_EQ(range->ToDate(), d(2025, 4, 30));
    // With the 31-day limit, To on 30 April pulls From back to 30 March.
    EXPECT_EQ(range->FromDate(), d(2025, 3, 30));
}

TEST_F(DateRangePopupTest, CancelClosesAndReportsOnlyTheCancel)
{
    // Without the default, opening keeps the range given by SetRange instead of resetting it to
    // the last month.
    range->UseDefaultLastMonth = false;
    range->SetRange(d(2024, 6, 1), d(2024, 6, 30));
    Open();
    EXPECT_EQ(range->FromDate(), d(2024, 6, 1)) << "without the default the range stays as set";
    QTest::mouseClick(range->btnDateRangeCancel, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(oks.isEmpty());
}

} // namespace
