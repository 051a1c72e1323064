/*
 * Tests TStyledCalendarWithHolidayDays and TCalendarModelHelper: the weekend days of a month, the
 * colour each day takes from weekends and events, how that colour is blended behind the day, and
 * picking a range by dragging over the day grid. Highlight tests set options through the helper or
 * setProperty and read HighlightOf for each date. Drag tests send presses, moves and releases to
 * the day view's viewport at the centres DayRect gives, then read the event list, its range and
 * the RangePicked signal. The fixture shows a month that begins on a Sunday.
 */
#include "ui/TLCalendar.h"
#include "support/TestSupport.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Days = QList<int>;

// --- Weekend days of a month ----------------------------------------------------------------

struct WeekendCase {
    // Printed as the case's name through PrintTo, and turned into the test name by caseName.
    const char *description;
    int year;
    int month;
    // Day numbers of the month in ascending order.
    Days days;
};

// GoogleTest calls this to print a parameter, so a failing case shows its description instead of
// raw bytes.
void PrintTo(const WeekendCase &c, std::ostream *os) { *os << c.description; }

class WeekendDaysTest : public ::testing::TestWithParam<WeekendCase> {};

TEST_P(WeekendDaysTest, AreTheSaturdaysAndSundaysOfTheMonth)
{
    EXPECT_EQ(TStyledCalendarWithHolidayDays::WeekendDaysOfMonth(GetParam().year, GetParam().month), GetParam().days);
}

INSTANTIATE_TEST_SUITE_P(
    Months, WeekendDaysTest,
    ::testing::Values(
        WeekendCase{"begins on a Sunday", 2024, 9, {1, 7, 8, 14, 15, 21, 22, 28, 29}},
        WeekendCase{"begins on a Saturday with 30 days", 2024, 6, {1, 2, 8, 9, 15, 16, 22, 23, 29, 30}},
        WeekendCase{"begins on a Friday with 31 days", 2024, 3, {2, 3, 9, 10, 16, 17, 23, 24, 30, 31}},
        WeekendCase{"begins on a Monday", 2024, 4, {6, 7, 13, 14, 20, 21, 27, 28}},
        WeekendCase{"February of 28 days from a Monday", 2021, 2, {6, 7, 13, 14, 20, 21, 27, 28}}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST(WeekendDaysOfMonthTest, AgreeWithTheWeekdayOfEveryDayForTenYears)
{
    // Builds the expected list independently by walking every day of the month. In Qt's numbering,
    // dayOfWeek 6 and 7 are Saturday and Sunday.
    for (int year = 2020; year < 2030; ++year)
        for (int month = 1; month <= 12; ++month) {
            Days expected;
            for (QDate d(year, month, 1); d.month() == month; d = d.addDays(1))
                if (d.dayOfWeek() >= 6)
                    expected.append(d.day());
            EXPECT_EQ(TStyledCalendarWithHolidayDays::WeekendDaysOfMonth(year, month), expected) << year << "-" << month;
        }
}

// --- Highlights --------------------------------------------------------------------------------

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calendar.resize(420, 300);
        // The selected date decides the month shown. The grid also shows days of the months either
        // side.
        calendar.setSelectedDate(QDate(2024, 9, 18));   // September 2024 begins on a Sunday
        calendar.show();
    }

    // DayRect is in the coordinates of the day view's viewport, where the events are sent.
    QPoint centreOf(QDate date) { return calendar.DayRect(date).center(); }

    // A mouse move with the left button held, as a finger or mouse drags over the days.
    void dragTo(QDate date)
    {
        QWidget *viewport = calendar.DayView()->viewport();
        const QPoint pos = centreOf(date);
        // The event's own button is NoButton while the held buttons include the left one, which is
        // the drag the calendar watches for.
        QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }

    TStyledCalendarWithHolidayDays calendar;
};

TEST_F(CalendarTest, NothingIsHighlightedUntilAskedFor)
{
    // Events are set, but showing them is off, so no day gets a colour.
    TCalendarModelHelper::SetEvents(&calendar, {QDate(2024, 9, 10)});
    for (int day = 1; day <= 30; ++day)
        EXPECT_FALSE(calendar.HighlightOf(QDate(2024, 9, day)).has_value()) << day;
}

TEST_F(CalendarTest, WeekendsOfTheShownMonthGetTheWeekendColour)
{
    TCalendarModelHelper::SetShowWeekends(&calendar, true);
    const Days weekend = TStyledCalendarWithHolidayDays::WeekendDaysOfMonth(2024, 9);
    for (int day = 1; day <= 30; ++day) {
        const auto highlight = calendar.HighlightOf(QDate(2024, 9, day));
        if (weekend.contains(day))
            EXPECT_EQ(highlight, TStyledCalendarWithHolidayDays::DefaultWeekendsColor()) << day;
        else
            EXPECT_FALSE(highlight.has_value()) << day;
    }
    // The days of the neighbouring months that the grid shows are not this month's weekends.
    EXPECT_FALSE(calendar.HighlightOf(QDate(2024, 8, 31)).has_value());
    // Days of August and October in the grid are not counted as this month's weekends.
    EXPECT_FALSE(calendar.HighlightOf(QDate(2024, 10, 5)).has_value());

    // A colour set as a property replaces the default weekend colour.
    calendar.setProperty("WeekendsColor", QColor(Qt::blue));
    EXPECT_EQ(calendar.HighlightOf(QDate(2024, 9, 1)), QColor(Qt::blue));
}

TEST_F(CalendarTest, EventDaysGetTheEventColourAboveAWeekend)
{
    TCalendarModelHelper::SetShowWeekends(&calendar, true);
    TCalendarModelHelper::SetShowEvents(&calendar, true);
    // Set the way other code may: a plain list of date-times.
    calendar.setProperty("Events", QVariantList{QDateTime(QDate(2024, 9, 10), QTime(12, 0)), QDate(2024, 9, 14),
                                                QDate(2024, 10, 3)});
    EXPECT_EQ(calendar.HighlightOf(QDate(2024, 9, 10)), TStyledCalendarWithHolidayDays::DefaultEventsColor());
    EXPECT_EQ(calendar.HighlightOf(QDate(2024, 9, 14)), TStyledCalendarWithHolidayDays::DefaultEventsColor());
    EXPECT_EQ(calendar.HighlightOf(QDate(2024, 10, 3)), TStyledCalendarWithHolidayDays::DefaultEventsColor())
        << "a shown day of the next month";
    EXPECT_FALSE(calendar.HighlightOf(QDate(2024, 9, 11)).has_value());

    calendar.setProperty("EventsColor", QStringLiteral("no colour"));
    // A value that is not a colour is ignored, and the default event colour is used.
    EXPECT_EQ(calendar.HighlightOf(QDate(2024, 9, 10)), TStyledCalendarWithHolidayDays::DefaultEventsColor());
    calendar.setProperty("EventsColor", QColor(Qt::red));
    EXPECT_EQ(calendar.HighlightOf(QDate(2024, 9, 10)), QColor(Qt::red));
}

TEST_F(CalendarTest, TheHighlightIsDrawnBehindTheDay)
{
    const QDate weekday(2024, 9, 10), saturday(2024, 9, 14);
    const auto pixelBesideText = [&](const QImage &image, QDate date) {
        const QRect rect = calendar.DayRect(date);
        // Six pixels in from the cell's left edge at mid height, beside the day number rather than
        // on it.
        const QPoint inViewport(rect.left() + 6, rect.center().y());
        return image.pixelColor(calendar.DayView()->viewport()->mapTo(&calendar, inViewport));
    };
    // Grabbed before weekends are shown, as the plain look to compare against.
    const QImage plain = calendar.grab().toImage();
    const QColor plainSaturday = pixelBesideText(plain, saturday);

    TCalendarModelHelper::SetShowWeekends(&calendar, true);
    const QImage highlighted = calendar.grab().toImage();
    // A weekday cell in the highlighted image gives the background the tint is laid over.
    const QColor base = pixelBesideText(highlighted, weekday);
    const QColor shown = pixelBesideText(highlighted, saturday);

    const QColor tint = TStyledCalendarWithHolidayDays::DefaultWeekendsColor();
    const double alpha = tint.alphaF();
    // Plain alpha blending. For example, with alpha 0.5, over 200 and under 100 give 150. The
    // checks allow 3 for rounding.
    const auto blend = [&](int over, int under) { return int(over * alpha + under * (1 - alpha)); };
    EXPECT_NE(shown, plainSaturday);
    EXPECT_NEAR(shown.red(), blend(tint.red(), base.red()), 3);
    EXPECT_NEAR(shown.green(), blend(tint.green(), base.green()), 3);
    EXPECT_NEAR(shown.blue(), blend(tint.blue(), base.blue()), 3);
}

// --- Picking a range by dragging ----------------------------------------------------------------

TEST_F(CalendarTest, DayPositionsMatchWhatTheCalendarItselfSelects)
{
    for (QDate date : {QDate(2024, 9, 1), QDate(2024, 9, 18), QDate(2024, 9, 30), QDate(2024, 9, 7)}) {
        // For the first, a middle, the last and a Saturday date, DayRect, DateAt and a real click
        // must all agree.
        ASSERT_FALSE(calendar.DayRect(date).isEmpty()) << date.toString().toStdString();
        EXPECT_EQ(calendar.DateAt(centreOf(date)), date);
        QTest::mouseClick(calendar.DayView()->viewport(), Qt::LeftButton, {}, centreOf(date));
        EXPECT_EQ(calendar.selectedDate(), date);
    }
    // Removing the week-number column moves every cell, and positions must still match what a
    // click selects.
    calendar.setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QTest::mouseClick(calendar.DayView()->viewport(), Qt::LeftButton, {}, centreOf(QDate(2024, 9, 12)));
    EXPECT_EQ(calendar.selectedDate(), QDate(2024, 9, 12));
    EXPECT_EQ(calendar.DateAt(centreOf(QDate(2024, 9, 12))), QDate(2024, 9, 12));
}

TEST_F(CalendarTest, DraggingFromTheTenthBackToTheSeventhPicksFourDaysCountingDown)
{
    QSignalSpy picked(&calendar, &TStyledCalendarWithHolidayDays::RangePicked);
    QWidget *viewport = calendar.DayView()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(QDate(2024, 9, 10)));
    // The press alone makes the pressed day the only event.
    EXPECT_EQ(TCalendarModelHelper::GetEvents(&calendar), (QList<QDate>{QDate(2024, 9, 10)}));

    // The drag passes through the eighth only, yet the ninth is filled in as well: the list runs
    // from the start day toward the current one, counting down.
    dragTo(QDate(2024, 9, 8));
    dragTo(QDate(2024, 9, 7));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(QDate(2024, 9, 7)));

    EXPECT_EQ(TCalendarModelHelper::GetEvents(&calendar),
              (QList<QDate>{QDate(2024, 9, 10), QDate(2024, 9, 9), QDate(2024, 9, 8), QDate(2024, 9, 7)}));
    QDate first, last;
    ASSERT_TRUE(TCalendarModelHelper::GetEventsRange(&calendar, first, last));
    // The range is given earliest first, whatever the direction of the drag.
    EXPECT_EQ(first, QDate(2024, 9, 7));
    EXPECT_EQ(last, QDate(2024, 9, 10));
    ASSERT_FALSE(picked.isEmpty());
    // RangePicked carries the earliest day, then the latest.
    EXPECT_EQ(picked.last()[0].toDate(), QDate(2024, 9, 7));
    EXPECT_EQ(picked.last()[1].toDate(), QDate(2024, 9, 10));
    // The start is where the press was and the current date is where the drag ended.
    EXPECT_EQ(calendar.StartDateSelected(), QDate(2024, 9, 10));
    EXPECT_EQ(calendar.CurrentDateSelected(), QDate(2024, 9, 7));

    // Shown as events once the host switches them on.
    TCalendarModelHelper::SetShowEvents(&calendar, true);
    EXPECT_TRUE(calendar.HighlightOf(QDate(2024, 9, 8)).has_value());
    EXPECT_FALSE(calendar.HighlightOf(QDate(2024, 9, 11)).has_value());
}

TEST_F(CalendarTest, ADragForwardIntoTheNextMonthsShownDaysPicksEveryDayBetween)
{
    QWidget *viewport = calendar.DayView()->viewport();
    // The grid's trailing rows show October's first days, so the drag crosses the month's end
    // inside the same view.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(QDate(2024, 9, 29)));
    dragTo(QDate(2024, 10, 2));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(QDate(2024, 10, 2)));
    EXPECT_EQ(TCalendarModelHelper::GetEvents(&calendar),
              (QList<QDate>{QDate(2024, 9, 29), QDate(2024, 9, 30), QDate(2024, 10, 1), QDate(2024, 10, 2)}));
}

TEST_F(CalendarTest, MovingWithoutTheButtonHeldPicksNothing)
{
    QWidget *viewport = calendar.DayView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(QDate(2024, 9, 10)));
    const QPoint pos = centreOf(QDate(2024, 9, 12));
    // No button held: a plain hover, which must leave the single clicked day as the only event.
    QMouseEvent hover(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &hover);
    EXPECT_EQ(TCalendarModelHelper::GetEvents(&calendar), (QList<QDate>{QDate(2024, 9, 10)}));
}

TEST(CalendarModelHelperTest, AnEmptyOrMissingEventListHasNoRange)
{
    // A plain QCalendarWidget with no event list set has no range, and the helper returns its own
    // default colours for it.
    QCalendarWidget plain;
    QDate first, last;
    EXPECT_FALSE(TCalendarModelHelper::GetEventsRange(&plain, first, last));
    TCalendarModelHelper::SetEvents(&plain, {});
    EXPECT_FALSE(TCalendarModelHelper::GetEventsRange(&plain, first, last));
    EXPECT_FALSE(TCalendarModelHelper::GetShowEvents(&plain));
    TCalendarModelHelper::SetShowEvents(&plain, true);
    EXPECT_TRUE(TCalendarModelHelper::GetShowEvents(&plain));
    EXPECT_EQ(TCalendarModelHelper::GetWeekendsColor(&plain), QColor::fromRgba(0x7FFEB1AF));
    EXPECT_EQ(TCalendarModelHelper::GetEventsColor(&plain), QColor::fromRgba(0x7F32CD32));
}

} // namespace
