#include "core/CardsModuleHook.h"

namespace {

std::function<void(bool)> &closeAllTablesHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

TCardLookup &lookupHook()
{
    static TCardLookup hook;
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

void SetCardsLookup(TCardLookup lookup)
{
    lookupHook() = std::move(lookup);
}

bool CardsLookupAvailable()
{
    return static_cast<bool>(lookupHook());
}

void CardsLookup(TGiftCardKind kind, const QString &code, TCardLookupDone done)
{
    if (const TCardLookup &hook = lookupHook()) {
        hook(kind, code, std::move(done));
        return;
    }
    TCardLookupAnswer answer;
    answer.Failed = true;
    answer.FailText = QStringLiteral("Kaarten kunnen in deze kassa niet worden opgezocht.");
    if (done)
        done(answer);
}
