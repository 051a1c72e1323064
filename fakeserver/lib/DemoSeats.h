#pragma once

#include "FakeSeats.h"

struct FakeShow;

// The grand hall's seats for one show: the stalls (sections 1 and 2, left and right of the
// aisle, 20 rows of 24 seats each side; rows 1-12 first rank, 13-20 second rank, a few
// wheelchair places) and the balcony (section 3, 16 rows of 49 seats, second rank), with "G"
// places along the edges, in the aisle and between stalls and balcony: 1,744 seats in a grid
// of 1,887 places. A share of the seats is sold, scanned, blocked or locked by another till,
// the same for the same show every time.
FakeSeatPlan demoHallSeats(const FakeShow &show);
