#include "ui/ControlLines.h"

#include <gtest/gtest.h>

// Controls wrap onto the next line exactly where the room runs out; a hidden one (width 0)
// takes no room and no spacing, one wider than the room stands alone.
TEST(ControlLinesTest, EachControlStandsOnTheFirstLineWithRoomAfterThoseBeforeIt)
{
    struct Case {
        const char *name;
        QList<int> widths;
        int room;
        QList<int> lines;
    };
    const int spacing = 6;
    for (const Case &c : {
             Case{"all on one line", {100, 100, 100}, 312, {0, 0, 0}},
             Case{"one pixel short", {100, 100, 100}, 311, {0, 0, 1}},
             Case{"two per line", {100, 100, 100, 100, 100}, 206, {0, 0, 1, 1, 2}},
             Case{"a wide one alone", {100, 500, 100}, 300, {0, 1, 2}},
             Case{"a wide first one", {500, 100}, 300, {0, 1}},
             Case{"hidden ones take no room", {100, 0, 100, 0}, 206, {0, 0, 0, 0}},
             Case{"a hidden one goes with the one before", {100, 150, 0, 100}, 206, {0, 1, 1, 2}},
             Case{"nothing shown", {0, 0}, 10, {0, 0}},
             Case{"no controls", {}, 100, {}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineOfEachControl(c.widths, spacing, c.room), c.lines);
    }
}
