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

std::optional<Currency> CardBalanceCap(Currency amount, Currency cardBalance)
{
    if (amount > cardBalance)
        return cardBalance;
    return std::nullopt;
}

bool PaymentNameIsPin(const QString &paymentName)
{
    return paymentName.toLower().startsWith(QStringLiteral("pin"));
}

bool PaymentIsForPinTerminal(bool isPin, Currency amount, bool externalIsComplete)
{
    return isPin && amount > Currency() && !externalIsComplete;
}

bool PaymentRowMayBeDiscarded(bool externalIsComplete)
{
    return !externalIsComplete;
}
