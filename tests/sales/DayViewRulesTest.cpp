/*
 * Checks the day view's rules as plain functions, with no widget or server involved: tile style
 * names, capacity and break texts, the business-day range, the schedule's timeline start and tick
 * scale, the matrix and schedule layouts, and the toolbar's line split. Every check uses the fixed
 * instant Now, so none of them depends on the real clock. The layout tests fill three in-memory
 * tables (shows, time slots and halls) and pass them to the layout builders. The expected
 * rectangles follow from a tile size of 141 by 92 pixels and from the schedule's scale of 50
 * pixels per tick.
 */
#include "sales/DayViewRules.h"

#include "platform/MemTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace DV = DayViewRules;

namespace {

const QDate Today(2026, 3, 14);
// Now is passed to TileStyleName explicitly, so a show starting at 20:00 counts as starting
// exactly now.
const QDateTime Now(Today, QTime(20, 0));

// Builds a moment relative to Today, so the cases can cross midnight with a day offset of -1 or 1.
QDateTime at(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(Today.addDays(dayOffset), QTime(hour, minute));
}

struct StyleCase {
    const char *name;
    QDateTime start;
    QDateTime end;
    int free;
    int reserved;
    const char *style;
};

// Makes gtest print a failing parameter by its name instead of dumping its raw bytes.
void PrintTo(const StyleCase &c, std::ostream *os) { *os << c.name; }

class DayViewTileStyle : public ::testing::TestWithParam<StyleCase> {};

// Past wins over sold out, sold out over a later day, a later day over not yet started, and
// not yet started over running.
TEST_P(DayViewTileStyle, LaterRulesWin)
{
    const StyleCase &c = GetParam();
    // A negative free count, as in sold_out_running with -2, is still expected to count as sold
    // out.
    EXPECT_EQ(DV::TileStyleName(c.start, c.end, c.free, c.reserved, Now), QString::fromLatin1(c.style));
}

// starts_now expects OK and not Busy, so a show whose start equals Now has not begun yet.
INSTANTIATE_TEST_SUITE_P(
    Cases, DayViewTileStyle,
    ::testing::Values(
        StyleCase{"running", at(0, 19, 30), at(0, 22), 10, 0, "BusySpeedbuttonstyle"},
        StyleCase{"starts_now", at(0, 20), at(0, 22), 10, 0, "OKspeedbuttonstyle"},
        StyleCase{"later_today", at(0, 21), at(0, 23), 10, 0, "OKspeedbuttonstyle"},
        StyleCase{"tomorrow", at(1, 14), at(1, 16), 10, 0, "FutureSpeedbuttonstyle"},
        StyleCase{"sold_out_tomorrow_with_reservations", at(1, 14), at(1, 16), 0, 3,
                  "SoldOutWithReservationsSpeedbuttonstyle"},
        StyleCase{"sold_out_running", at(0, 19), at(0, 22), -2, 0, "SoldOutNoReservationsSpeedbuttonstyle"},
        StyleCase{"sold_out_but_ended", at(0, 14), at(0, 16), 0, 5, "PastSpeedbuttonstyle"},
        StyleCase{"ended", at(-1, 20), at(-1, 22), 10, 0, "PastSpeedbuttonstyle"}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

TEST(DayViewRules, TileTexts)
{
    struct Case {
        int pre, pause, after;
        QString text;
    } cases[] = {{10, 0, 5, "V:10 N:5"}, {0, 0, 0, ""}, {15, 20, 10, "V:15 P:20 N:10"}, {0, 15, 0, "P:15 "}};
    for (const Case &c : cases)
        EXPECT_EQ(DV::BreaksText(c.pre, c.pause, c.after), c.text) << c.pre << "/" << c.pause << "/" << c.after;
    EXPECT_EQ(DV::CountsText(12, 200, 3, 150), "V:12 K:200 R:3 S:150");
    EXPECT_EQ(DV::CountsHint(12, 200, 3, 150), "Vrij:12 Verkocht:200 Gereserveerd:3 Gescand:150");
    EXPECT_EQ(DV::TimeText(at(0, 9, 5), at(0, 23, 45)), "09:05 - 23:45");
}

// The picked date decides the business day whatever the hour of the clock; "Vandaag" before
// 03:00 is still the previous day.
TEST(DayViewRules, BusinessDayFollowsThePickedDate)
{
    QDateTime start, end;
    DV::BusinessDayRange(Today, &start, &end);
    EXPECT_EQ(start, at(0, 3));
    EXPECT_EQ(end, at(1, 3));
    // 01:30 falls before the 03:00 boundary, so it belongs to the previous calendar date.
    EXPECT_EQ(DV::BusinessDateOf(at(0, 1, 30)), Today.addDays(-1));
    EXPECT_EQ(DV::BusinessDateOf(at(0, 3)), Today);
    EXPECT_EQ(DV::BusinessDateOf(at(0, 23, 59)), Today);
}

struct TimelineCase {
    QTime earliest;
    QTime start;
};

TEST(DayViewRules, TimelineStartsAQuarterBeforeTheFirstShow)
{
    // Each earliest start is paired with the start the timeline is expected to use. For example,
    // 20:10 gives 19:45 and 20:40 gives 20:30.
    const TimelineCase cases[] = {{QTime(20, 0), QTime(19, 45)},  {QTime(20, 10), QTime(19, 45)},
                                  {QTime(20, 20), QTime(20, 0)},  {QTime(20, 40), QTime(20, 30)},
                                  {QTime(20, 55), QTime(20, 45)}, {QTime(20, 25), QTime(20, 15)}};
    for (const TimelineCase &c : cases)
        EXPECT_EQ(DV::TimelineStart(QDateTime(Today, c.earliest)), QDateTime(Today, c.start)) << c.earliest.toString().toStdString();
    // Across midnight backwards.
    EXPECT_EQ(DV::TimelineStart(at(0, 0, 5)), at(-1, 23, 45));
}

TEST(DayViewRules, MinutesPerTickIsKeptBetween15And60)
{
    // The cases fit 50 pixels per tick: 90 minutes at 30 minutes per tick is 90 × 50 / 30 = 150.
    EXPECT_EQ(DV::MinutesToPixels(90, 30), 150);
    EXPECT_EQ(DV::MinutesToPixels(60, 30), 100);
    EXPECT_EQ(DV::MinutesToPixels(90, 15), 300);
    // Saved values below 15 become 15 and values above 60 become 60, so 0 is read as 15 and 90
    // minutes at a 0 setting gives 300 pixels.
    for (const auto &[saved, used] : {std::pair{0, 15}, {-5, 15}, {14, 15}, {15, 15}, {45, 45}, {60, 60}, {600, 60}})
        EXPECT_EQ(DV::ClampMinPerTick(saved), used) << saved;
    // A broken setting never divides by zero.
    EXPECT_EQ(DV::MinutesToPixels(90, 0), 300);
}

// ---- Layouts over tables -------------------------------------------------------------------

struct ShowRow {
    int id;
    QDateTime start;
    QDateTime end;
    int slot;
    int hall;
    const char *location;
    // free is written into the table's "capacity" field by add(), and that field supplies the V
    // count.
    int free, sold, reserved, scanned;
};

class DayViewLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        shows.addField("Id", FieldType::Integer);
        shows.addField("DateTimeStart", FieldType::DateTime);
        shows.addField("DateTimeEnd", FieldType::DateTime);
        shows.addField("TimeSlotId", FieldType::Integer);
        shows.addField("LocationId", FieldType::Integer);
        shows.addField("location", FieldType::String, 250);
        shows.addField("capacity", FieldType::Integer);
        shows.addField("Sold", FieldType::Integer);
        shows.addField("Reserved", FieldType::Integer);
        shows.addField("scanCount", FieldType::Integer);
        shows.open();
        timeSlots.addField("Id", FieldType::Integer);
        timeSlots.addField("Name", FieldType::String, 100);
        timeSlots.open();
        for (const auto &[id, name] : {std::pair{1, "Middag"}, {2, "Avond"}, {3, "Nacht"}})
            timeSlots.appendRecord({id, QString::fromUtf8(name)});
        halls.addField("id", FieldType::Integer);
        halls.addField("Name", FieldType::String, 100);
        halls.open();
        for (const auto &[id, name] : {std::pair{1, "Grote Zaal"}, {2, "Kleine Zaal"}, {3, "Foyer"}})
            halls.appendRecord({id, QString::fromUtf8(name)});
    }

    // Appends the values in the field order set up in SetUp; changing either one means changing
    // the other.
    void add(const ShowRow &r)
    {
        shows.appendRecord({r.id, r.start, r.end, r.slot, r.hall, QString::fromUtf8(r.location), r.free, r.sold,
                            r.reserved, r.scanned});
    }

    MemTable shows;
    MemTable timeSlots;
    MemTable halls;
};

TEST_F(DayViewLayout, MatrixGivesColumnsAndRowsOnlyToWhatTheDayUses)
{
    add({1, at(0, 14), at(0, 15), 1, 2, "Kleine Zaal", 10, 100, 2, 50});
    add({2, at(0, 20), at(0, 22), 2, 1, "Grote Zaal", 5, 400, 1, 0});
    add({3, at(0, 20), at(0, 21), 2, 2, "Kleine Zaal", 0, 120, 3, 7});
    // A slot the slots table does not know lands in the first column.
    add({4, at(0, 23), at(1, 0, 30), 9, 3, "Foyer", 40, 20, 0, 0});

    // Show 4 has slot 9, which the slots table lacks, so its tile lands in column 0 at y = 2 × 92
    // = 184.
    const DV::TMatrixLayout layout = DV::BuildMatrixLayout(shows, timeSlots, halls);
    ASSERT_EQ(layout.Columns.size(), 2);  // "Nacht" has no show: no column
    EXPECT_EQ(layout.Columns[0].Name, "Middag");
    EXPECT_EQ(layout.Columns[0].SumsText, "V:10 K:100 R:2 S:50");
    EXPECT_EQ(layout.Columns[1].Name, "Avond");
    // The Avond sums come from shows 2 and 3: V is 5 + 0, K is 400 + 120, R is 1 + 3 and S is 0 +
    // 7.
    EXPECT_EQ(layout.Columns[1].SumsText, "V:5 K:520 R:4 S:7");
    ASSERT_EQ(layout.Rows.size(), 3);
    EXPECT_EQ(layout.Rows[0].Name, "Grote Zaal");
    EXPECT_EQ(layout.Rows[2].Name, "Foyer");
    EXPECT_EQ(layout.ContentWidth(), 2 * 141);
    EXPECT_EQ(layout.ContentHeight(), 3 * 92);

    ASSERT_EQ(layout.Tiles.size(), 4);
    // Show 1 is in slot 1 (column 0) and hall 2 (row 1), which gives x = 0 and y = 92.
    EXPECT_EQ(layout.Tiles[0].Rect(), QRect(0, 92, 141, 92));
    EXPECT_EQ(layout.Tiles[1].Rect(), QRect(141, 0, 141, 92));
    EXPECT_EQ(layout.Tiles[2].Rect(), QRect(141, 92, 141, 92));
    EXPECT_EQ(layout.Tiles[3].Rect(), QRect(0, 184, 141, 92));
}

TEST_F(DayViewLayout, ScheduleKeepsEveryTileOnTheCanvas)
{
    add({1, at(0, 20, 10), at(0, 21, 40), 2, 1, "Grote Zaal", 1, 0, 0, 0});
    add({2, at(0, 21, 10), at(0, 22, 10), 2, 2, "Kleine Zaal", 1, 0, 0, 0});
    // Runs past midnight with its end written on its start's date.
    add({3, at(0, 23), at(0, 0, 30), 3, 3, "Foyer", 1, 0, 0, 0});
    // A hall the halls table lacks still gets a row, named by the show.
    add({4, at(0, 22), at(0, 22), 2, 7, "Tuin", 1, 0, 0, 0});

    const DV::TScheduleLayout layout = DV::BuildScheduleLayout(shows, halls, 30);
    // The earliest show starts at 20:10, so the timeline starts at 19:45.
    EXPECT_EQ(layout.Start, at(0, 19, 45));
    ASSERT_EQ(layout.Rows.size(), 4);
    // Each row's label sits 92 pixels below the previous one, starting at 80, and each tile's y is
    // its row's LabelTop minus 65.
    EXPECT_EQ(layout.Rows[0].LabelTop, 80);
    EXPECT_EQ(layout.Rows[1].LabelTop, 172);
    EXPECT_EQ(layout.Rows[3].Name, "Tuin");
    EXPECT_EQ(layout.Rows[3].LabelTop, 80 + 3 * 92);

    ASSERT_EQ(layout.Tiles.size(), 4);
    // 25 minutes after the line's start at 30 min/tick; 90 minutes long.
    EXPECT_EQ(layout.Tiles[0].Rect, QRect(41, 15, 150, 92));
    // An hour later than the first: 60 minutes further right.
    EXPECT_EQ(layout.Tiles[1].Rect.x(), 141);
    // Show 3's end is earlier than its start on the same date, yet it still gets 90 minutes, or
    // 150 pixels at 30 minutes per tick.
    EXPECT_EQ(layout.Tiles[2].Rect.width(), 150);
    // A show with zero length still gets a visible tile of the minimum width.
    EXPECT_EQ(layout.Tiles[3].Rect.width(), DV::MinimumTileWidth);
    EXPECT_EQ(layout.Tiles[3].Rect.y(), 80 + 3 * 92 - 65);
    // No tile may stick out of the canvas whose size the layout reports.
    for (const DV::TScheduleTile &tile : layout.Tiles) {
        EXPECT_GE(tile.Rect.top(), 0);
        EXPECT_GT(tile.Rect.width(), 0);
        EXPECT_LE(tile.Rect.right(), layout.ContentWidth);
        EXPECT_LE(tile.Rect.bottom(), layout.ContentHeight);
    }
}

// Day buttons 380, refresh 66, slider 198: the slider gives way first, then the refresh; the
// day buttons never leave the line. Edges exactly at what each needs.
TEST(DayViewRules, DayToolbarGivesWaySliderFirst)
{
    struct Case {
        int width;
        int sliderNeeds;
        bool refreshDown;
        bool sliderDown;
    };
    // All three parts need 380 + 66 + 198 = 644. One pixel less sends the slider down, and below
    // 380 + 66 = 446 the refresh follows it. With sliderNeeds at 0 the slider stays up at every
    // width.
    for (const Case &c : {Case{644, 198, false, false}, Case{643, 198, false, true}, Case{446, 198, false, true},
                          Case{445, 198, true, true}, Case{300, 198, true, true}, Case{446, 0, false, false},
                          Case{445, 0, true, false}}) {
        SCOPED_TRACE(c.width);
        const DV::TDayToolbarLines lines = DV::DayToolbarLines(c.width, 380, 66, c.sliderNeeds);
        EXPECT_EQ(lines.RefreshOnSecondLine, c.refreshDown);
        EXPECT_EQ(lines.SliderOnSecondLine, c.sliderDown);
    }
}

} // namespace
