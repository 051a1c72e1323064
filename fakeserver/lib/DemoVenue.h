#pragma once

#include "FakeState.h"

// The small venue the demo and the tests run against. Tests rely on these values; change them
// together with the tests that name them.
FakeState demoVenue();
