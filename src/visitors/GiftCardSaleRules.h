#pragma once

// The rules of selling and topping up a card at the counter, free of widgets and tables:
// the number as it is looked up, which rows each card kind shows, the texts that follow the
// card's state, the amount check with its limits, and the order item the sale adds.

#include "core/VXClasses.h"
#include "core/uCommon.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The wallet used as a unit (strip) card or as a stored-value gift card.
bool IsWalletCardKind(TGiftCardKind kind);
// The external type the sale's order item carries: 10 cinema voucher, 1 unit card, 2 gift
// card, 50 museum card; 0 for the kinds not sold here.
int GiftCardExternalType(TGiftCardKind kind);
// The busy overlay's text while the card's server is asked.
QString GiftCardBusyText(TGiftCardKind kind);

// The number as it is looked up: without control characters (a scanner's line end), trimmed,
// and for the wallet kinds without a leading "VX" (upper case only, as the wallet prints it).
QString GiftCardLookupNumber(TGiftCardKind kind, const QString &typed);

// Which rows the dialog shows for a kind.
struct TGiftCardLayout {
    bool Status = false;          // "Huidige status:"
    bool ValidUntil = false;      // "Datum t/m geldig:"
    bool ValidUntilReadOnly = false;
    bool MaxReload = false;       // "Maximaal opwaardeerbedrag:"
    bool MinReload = false;       // "Minimaal opwaardeerbedrag:"
    bool Rechargeable = false;    // "Is herlaadbaar:"
    bool MaxActivation = false;   // "Maximaal activeringsbedrag:"
    bool MinActivation = false;   // "Minimaal activeringsbedrag:"
    bool Usable = false;          // "Is bruikbaar:"
    bool Activated = false;       // "Is geactiveerd:"
    bool Units = false;           // "Huidige aantal strippen:"
    bool Balance = false;         // "Huidige balans:"
    bool Change = false;          // "Wijzigen"
    bool ActivationSwitch = false;// "Activeren:"
    bool Products = false;        // the drop-down of the wallet type's products
    bool AmountEnabled = false;
    bool EditsEnabled = false;    // the date, the switch and "Wijzigen" (the right DeActivateWallet)
};
TGiftCardLayout GiftCardLayoutFor(TGiftCardKind kind, bool hasCard, bool canDeActivateWallet);

// The action button's text once a card was looked up; empty: the text stays as it is.
QString GiftCardActionText(TGiftCardKind kind, bool hasCard, bool needsActivation);

// The refusal of a wallet whose type is of the other use (a strip card in the gift card sale
// or the other way round); empty when the card fits the kind or its type is unknown.
QString GiftCardKindMismatchText(TGiftCardKind kind, bool typeKnown, int amountPerUnit);

// The amount box's text in the program's number format: "1234,50", two decimals, no symbol.
QString GiftCardAmountText(Currency amount);
// The amount box read in the program's number format; 0 when it holds no number.
Currency GiftCardAmountFromText(const QString &text);

struct TGiftCardAmountInput {
    TGiftCardKind Kind = TGiftCardKind::None;
    bool HasCard = false;
    QString Number;      // the card number as typed
    Currency Amount;
    bool NeedsActivation = false;
    bool IsRechargable = false;
    Currency MinActivation;
    Currency MaxActivation;
    Currency MinReload;
    Currency MaxReload;
};

struct TGiftCardAmountCheck {
    bool Ok = false;
    QString Error;                // for the red bar; empty: nothing to tell
    bool ResetToMinimum = false;  // the amount box goes back to the activation minimum
};

// Whether the amount may go onto the card (both limits inclusive).
TGiftCardAmountCheck CheckGiftCardAmount(const TGiftCardAmountInput &input);

// The smallest amount worth a sale; below it the action adds nothing.
inline constexpr Currency MinimumCardSaleAmount = Currency::fromCents(1);

// Milliseconds since 1899-12-30 00:00 of the wall clock: the reference the card's server
// pairs a cinema voucher or museum card sale with.
QString CardSaleReference(const QDateTime &now);

// What the sale adds to the order.
struct TGiftCardSaleItem {
    int ProductId = 0;
    QString Name;
    Currency Tax;
    QString ExternalRef1;   // the card number
    QString ExternalRef2;
    int ExternalType = 0;
    int ShowId = 0;
    QString ExtraInfo;
    Currency BookPrice;
    Currency SalePrice;
};
// The order item of a card sale; a blank name takes the product's title.
TOrderItem GiftCardOrderItem(const TGiftCardSaleItem &sale, const QString &productTitle);

// A card name with its amount: "Bioscoopbon (€ 25,00)".
QString CardNameWithAmount(const QString &cardName, Currency amount);
