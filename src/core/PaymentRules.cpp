/*
 * Table-free payment rules: which rows draw on a card, how far a card's balance lets a payment go,
 * and when a payment goes to the PIN terminal. The two text functions give the cashier's messages
 * for the capped and the refused card.
 */
#include "core/PaymentRules.h"

QString CardBalanceCapText()
{
    return QStringLiteral("Het saldo op de kaart is lager dan het te betalen bedrag. Vul aan met andere betaalwijze.");
}

bool PaymentPaysWithCard(int paymentTypeId, bool isWalletType, int cardCinemaPaymentTypeId,
                         const QString &cardReference)
{
    if (cardReference.isEmpty())
        return false;
    const bool isCardCinema = cardCinemaPaymentTypeId != 0 && paymentTypeId == cardCinemaPaymentTypeId;
    return isWalletType || isCardCinema;
}

QString CardWithoutBalanceText()
{
    return QStringLiteral("Er staat geen saldo op de kaart. Kies een andere betaalwijze.");
}

TCardBalanceVerdict CardBalanceCap(Currency amount, Currency cardBalance)
{
    using Kind = TCardBalanceVerdict::Kind;
    // Fits is tested first, so 15 on a balance of 20 stands. 30 on 20 is capped to 20, and 30 on a
    // balance of 0 or less is refused with nothing.
    if (amount <= cardBalance)
        return {Kind::Fits, amount};
    if (cardBalance <= Currency())
        return {Kind::Refused, Currency()};
    return {Kind::Capped, cardBalance};
}

bool PaymentNameIsPin(const QString &paymentName)
{
    return paymentName.toLower().startsWith(QStringLiteral("pin"));
}

bool HotPaymentIsPin(int paymentTypeId, bool tillHasPinTerminal)
{
    return paymentTypeId == PinPaymentTypeId && tillHasPinTerminal;
}

bool PaymentIsForPinTerminal(bool isPin, Currency amount, bool externalIsComplete)
{
    return isPin && amount > Currency() && !externalIsComplete;
}

