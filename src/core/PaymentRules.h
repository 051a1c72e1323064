#pragma once

#include "platform/Currency.h"

#include <QString>

#include <optional>

// The rules that guard the payment rows of an order, free of tables so they can be checked
// case by case.

// The text the cashier gets when a card payment was lowered to the card's balance.
QString CardBalanceCapText();

// A payment takes money from a card when its type pays with a wallet, or is the member's
// card-cinema type, and the row names the card. A card-cinema type of 0 means the member has
// none: it never matches.
bool PaymentPaysWithCard(int paymentTypeId, bool isWalletType, int cardCinemaPaymentTypeId,
                         const QString &cardReference);

// The text the cashier gets when a card without credit was asked to pay.
QString CardWithoutBalanceText();

// What a card payment may take. A payment within the balance stands; one asking for more is
// lowered to the balance; a card with nothing on it (zero or below) pays nothing, so it can
// never turn a payment into money paid out.
struct TCardBalanceVerdict {
    enum class Kind { Fits, Capped, Refused };
    Kind Verdict = Kind::Fits;
    Currency Amount;   // what the row may take (Capped: the balance)
};
TCardBalanceVerdict CardBalanceCap(Currency amount, Currency cardBalance);

// A payment type whose name begins with "pin" (in any case) is paid on the PIN terminal.
bool PaymentNameIsPin(const QString &paymentName);
// The payment type the hot PIN button pays with, whatever the venue calls it.
constexpr int PinPaymentTypeId = 2;
// A hot-button payment of the PIN type on a till with a PIN terminal is paid on the terminal,
// also when its name does not begin with "pin" ("Betaalautomaat").
bool HotPaymentIsPin(int paymentTypeId, bool tillHasPinTerminal);
// Still to be paid on the terminal: a PIN payment of more than nothing that is not done yet.
bool PaymentIsForPinTerminal(bool isPin, Currency amount, bool externalIsComplete);

