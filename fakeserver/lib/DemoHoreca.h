#pragma once

#include "FakeHoreca.h"

// The demo's bar: seven categories of drinks and food, products with and without a limited
// stock (some only in the matrix, some only in the grid, one outside the five columns),
// barcodes, transaction and product discounts, and three areas with tables.
FakeHoreca demoHoreca();

struct FakeState;
// Running checks of the demo bar, opened by two users: a party with products on two tables,
// a second party at one of them, a named guest on the terrace and an empty booking.
void seedDemoHorecaChecks(FakeState &state);
