/*
 * Keeps three replaceable callbacks (table reset, card look-up, charge cancel) in function-local
 * statics. The Set functions replace them, and the call functions forward to them or answer on
 * their own when none is set.
 */
#include "core/CardsModuleHook.h"

#include "core/ServerResult.h"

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

TCardCancelCharge &cancelHook()
{
    static TCardCancelCharge hook;
    return hook;
}

} // namespace

void SetCardsCloseAllTables(std::function<void(bool HardReset)> closeAllTables)
{
    closeAllTablesHook() = std::move(closeAllTables);
}

void CardsCloseAllTables(bool HardReset)
{
    // An empty hook is skipped, so the reset does nothing without a cards module.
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
    // Without a look-up, done is still called at once, with a failed answer the cashier can read.
    TCardLookupAnswer answer;
    answer.Failed = true;
    answer.FailText = QStringLiteral("Kaarten kunnen in deze kassa niet worden opgezocht.");
    if (done)
        done(answer);
}

void SetCardsCancelCharge(TCardCancelCharge cancel)
{
    cancelHook() = std::move(cancel);
}

void CardsCancelCharge(TGiftCardKind kind, const QString &code, const QString &orderRef, TCardCancelDone done)
{
    if (const TCardCancelCharge &hook = cancelHook()) {
        hook(kind, code, orderRef, std::move(done));
        return;
    }
    // As with the look-up, a missing hook answers at once with an error result.
    if (done)
        done(TServerResult::MakeError(QStringLiteral("Kaartbetalingen kunnen in deze kassa niet worden teruggeboekt.")));
}
