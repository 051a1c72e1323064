#include "sales/CollectingRules.h"

#include <gtest/gtest.h>

namespace {

using CollectingRules::TDrop;

// Each drop takes the lines not collected yet of its own kind of order: a reservation (2), a
// waiting-list order (4), or a line on a card or pass; a collected line stays whatever it is.
TEST(CollectingRules, EachDropTakesOnlyTheLinesNotCollectedOfItsKind)
{
    const struct {
        const char *name;
        bool taken;
        int status;
        int externalType;
        bool reservations, waitingList, passes;
    } cases[] = {
        {"reservation", false, 2, 0, true, false, false},
        {"reservation on a pass", false, 2, 1, true, false, true},
        {"waiting list", false, 4, 0, false, true, false},
        {"paid order", false, 0, 0, false, false, false},
        {"open transaction", false, 3, 0, false, false, false},
        {"paid with a Cineville pass", false, 0, 51, false, false, true},
        {"collected reservation", true, 2, 0, false, false, false},
        {"collected pass visit", true, 0, 1, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CollectingRules::DropTakesLine(TDrop::Reservations, c.taken, c.status, c.externalType), c.reservations);
        EXPECT_EQ(CollectingRules::DropTakesLine(TDrop::WaitingList, c.taken, c.status, c.externalType), c.waitingList);
        EXPECT_EQ(CollectingRules::DropTakesLine(TDrop::Cineville, c.taken, c.status, c.externalType), c.passes);
    }
}

} // namespace
