#include "core/CardsModuleHook.h"

namespace {

std::function<void(bool)> &closeAllTablesHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

} // namespace

void SetCardsCloseAllTables(std::function<void(bool HardReset)> closeAllTables)
{
    closeAllTablesHook() = std::move(closeAllTables);
}

void CardsCloseAllTables(bool HardReset)
{
    if (const auto &hook = closeAllTablesHook())
        hook(HardReset);
}
