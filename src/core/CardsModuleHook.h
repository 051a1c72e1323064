#pragma once

#include <functional>

// The cards module lives in a library above the main window's, so the main window cannot
// call it. The module installs its table reset here when it is created and removes it when
// it goes; the main window's reset calls CardsCloseAllTables, which does nothing while no
// cards module is built into the program.
void SetCardsCloseAllTables(std::function<void(bool HardReset)> closeAllTables);
void CardsCloseAllTables(bool HardReset);
