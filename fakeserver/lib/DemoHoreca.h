#pragma once

#include "FakeHoreca.h"

// The demo's bar: seven categories of drinks and food, products with and without a limited
// stock (some only in the matrix, some only in the grid, one outside the five columns),
// barcodes, transaction and product discounts, and three areas with tables.
FakeHoreca demoHoreca();
