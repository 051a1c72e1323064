#pragma once

#include "core/uCommon.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The cards module lives in a library above the main window's, so the main window cannot
// call it. The module installs its table reset here when it is created and removes it when
// it goes; the main window's reset calls CardsCloseAllTables, which does nothing while no
// cards module is built into the program.
void SetCardsCloseAllTables(std::function<void(bool HardReset)> closeAllTables);
void CardsCloseAllTables(bool HardReset);

// What a card look-up told: the card as the server knows it, and its card type among the
// member's loaded types. Failed with the text for the cashier when the server refused or said
// something of its own.
struct TCardLookupAnswer {
    bool Failed = false;
    QString FailText;
    int TypeId = 0;
    Currency CurrentBalance;
    bool NeedsActivation = false;
    bool CardIsUsable = false;
    QDateTime ValidUntil;
    bool IsRechargable = false;
    QString Message;            // the card's own remark
    bool TypeKnown = false;     // the card's type is one of the member's loaded card types
    int TypeAmountPerUnit = 0;  // of that type: above 0 for a unit card
};
using TCardLookupDone = std::function<void(const TCardLookupAnswer &answer)>;
using TCardLookup = std::function<void(TGiftCardKind kind, const QString &code, TCardLookupDone done)>;

// The payment dialog scans cards through the cards module the same way: the module installs
// its look-up while it lives. Without one the look-up is not available.
void SetCardsLookup(TCardLookup lookup);
bool CardsLookupAvailable();
void CardsLookup(TGiftCardKind kind, const QString &code, TCardLookupDone done);

// A card charge is cancelled through the cards module the same way ("CancelGiftCardPurchase"):
// the module installs its cancel while it lives. `done` receives the request's result; without
// a module the cancel is refused.
class TServerResult;
using TCardCancelDone = std::function<void(const TServerResult &result)>;
using TCardCancelCharge = std::function<void(TGiftCardKind kind, const QString &code, const QString &orderRef,
                                             TCardCancelDone done)>;
void SetCardsCancelCharge(TCardCancelCharge cancel);
void CardsCancelCharge(TGiftCardKind kind, const QString &code, const QString &orderRef, TCardCancelDone done);
