/*
 * Holds the pure rules of selling or reloading a gift card, a museum card or a wallet. They map
 * each card kind to its external type, busy text, visible fields and action text, and clean up a
 * typed card number. They also read and write amounts, check an amount against the card's limits
 * and build the order item of a sale. No function keeps state, so each can be called in any order.
 */
#include "visitors/GiftCardSaleRules.h"

#include "core/Helpers.h"
#include "platform/HttpHeaderCheck.h"

bool IsWalletCardKind(TGiftCardKind kind)
{
    return kind == TGiftCardKind::VeltrixWalletAsUnit || kind == TGiftCardKind::VeltrixWalletAsWallet;
}

// The codes are fixed per kind. Any other kind gets 0.
int GiftCardExternalType(TGiftCardKind kind)
{
    switch (kind) {
    case TGiftCardKind::BioscoopBon: return 10;
    case TGiftCardKind::VeltrixWalletAsUnit: return 1;
    case TGiftCardKind::VeltrixWalletAsWallet: return 2;
    case TGiftCardKind::InterSolveGiftCardMusea: return 50;
    default: return 0;
    }
}

QString GiftCardBusyText(TGiftCardKind kind)
{
    switch (kind) {
    case TGiftCardKind::BioscoopBon: return QStringLiteral("Contact maken met de Bioscoopbon server");
    case TGiftCardKind::VeltrixWalletAsUnit:
    case TGiftCardKind::VeltrixWalletAsWallet: return QStringLiteral("Contact maken met de VX Wallet server");
    case TGiftCardKind::InterSolveGiftCardMusea: return QStringLiteral("Contact maken met de Museumkaart server");
    default: return {};
    }
}

// The "VX" prefix is dropped only for wallet kinds and only in upper case. For example, "VX1234"
// becomes "1234", while "vx1234" stays as typed.
QString GiftCardLookupNumber(TGiftCardKind kind, const QString &typed)
{
    QString number = withoutControlCharacters(typed).trimmed();
    if (IsWalletCardKind(kind) && number.startsWith(QStringLiteral("VX"), Qt::CaseSensitive))
        number = number.mid(2);
    return number;
}

// Starts from a default layout, and each kind switches on its own fields. Kinds not listed keep
// the default layout.
TGiftCardLayout GiftCardLayoutFor(TGiftCardKind kind, bool hasCard, bool canDeActivateWallet)
{
    TGiftCardLayout l;
    switch (kind) {
    case TGiftCardKind::BioscoopBon:
        l.MaxActivation = l.MinActivation = l.Usable = l.ValidUntil = l.Balance = l.Activated = true;
        l.MaxReload = l.MinReload = l.Rechargeable = true;
        l.ValidUntilReadOnly = true;
        l.AmountEnabled = true;
        break;
    case TGiftCardKind::VeltrixWalletAsUnit:
    case TGiftCardKind::VeltrixWalletAsWallet: {
        const bool unit = kind == TGiftCardKind::VeltrixWalletAsUnit;
        l.Products = true;
        l.ValidUntil = l.MaxReload = l.Rechargeable = l.Activated = l.ActivationSwitch = true;
        l.Units = unit;
        // A unit card shows units and a gift wallet shows money, never both.
        l.Balance = !unit;
        // A unit card's amount is its product's price.
        l.AmountEnabled = !unit;
        // Without the right to deactivate a wallet, its edits are off and its end date is
        // read-only.
        l.EditsEnabled = canDeActivateWallet;
        l.ValidUntilReadOnly = !canDeActivateWallet;
        l.Change = hasCard;
        break;
    }
    case TGiftCardKind::InterSolveGiftCardMusea:
        l.Usable = l.Balance = l.Activated = true;
        break;
    default:
        break;
    }
    return l;
}

// A wallet without a card gets empty text.
QString GiftCardActionText(TGiftCardKind kind, bool hasCard, bool needsActivation)
{
    switch (kind) {
    case TGiftCardKind::BioscoopBon:
        return needsActivation ? QStringLiteral("Opslaan voor activatie + opwaarderen")
                               : QStringLiteral("Opslaan voor opwaarderen");
    case TGiftCardKind::VeltrixWalletAsUnit:
    case TGiftCardKind::VeltrixWalletAsWallet:
        return hasCard ? QStringLiteral("Opwaarderen") : QString();
    case TGiftCardKind::InterSolveGiftCardMusea:
        return needsActivation ? QStringLiteral("Opslaan voor verkoop") : QStringLiteral("Is al geactiveerd.");
    default:
        return {};
    }
}

// Gives nothing while the card's type is not known. A unit run with 0 per unit points to a gift
// card, and a wallet run with units points to a unit card. A negative amount per unit gives no
// text.
QString GiftCardKindMismatchText(TGiftCardKind kind, bool typeKnown, int amountPerUnit)
{
    if (!typeKnown)
        return {};
    if (kind == TGiftCardKind::VeltrixWalletAsUnit && amountPerUnit == 0)
        return QStringLiteral("Gebruikt u een Kadobon kaart? U kunt hier alleen strippenkaarten gebruiken.");
    if (kind == TGiftCardKind::VeltrixWalletAsWallet && amountPerUnit > 0)
        return QStringLiteral("Gebruikt u een strippenkaart? U kunt hier alleen Kadobon kaarten gebruiken.");
    return {};
}

// The invariant text with its decimal point turned into a comma.
QString GiftCardAmountText(Currency amount)
{
    QString text = amount.toInvariantText();
    text.replace(u'.', u',');
    return text;
}

// Text that cannot be read gives a zero amount.
Currency GiftCardAmountFromText(const QString &text)
{
    bool ok = false;
    const Currency amount = StrToCurrAsSingle(text.trimmed(), &ok);
    return ok ? amount : Currency();
}

// The checks run in a fixed order. There is no check without a card, then the museum barcode
// format, then the activation range or the reload range; both ranges include their ends. For
// example, with an activation minimum of 5 and maximum of 150, an amount of 200 fails and sets
// ResetToMinimum. The activation message writes its amounts as plain numbers, and the reload
// message writes them as money.
TGiftCardAmountCheck CheckGiftCardAmount(const TGiftCardAmountInput &input)
{
    TGiftCardAmountCheck check;
    if (!input.HasCard)
        return check;
    const bool museum = input.Kind == TGiftCardKind::InterSolveGiftCardMusea;
    if (museum) {
        const QString number = input.Number.trimmed();
        // A museum card's number must be exactly 19 digits after trimming. This check comes before
        // any amount check.
        if (number.size() != 19 || !IsAllDigits(number)) {
            check.Error = QStringLiteral("Het formaat van de Museum jaarkaart barcode is onjuist.");
            return check;
        }
    }
    if (input.NeedsActivation) {
        if (input.Amount >= input.MinActivation && input.Amount <= input.MaxActivation) {
            check.Ok = true;
            return check;
        }
        check.ResetToMinimum = true;
        check.Error = QStringLiteral("Het activatie bedrag is minimaal ") + GiftCardAmountText(input.MinActivation)
                      + QStringLiteral(" en maximaal ") + GiftCardAmountText(input.MaxActivation);
        return check;
    }
    if (!input.IsRechargable) {
        check.Error = museum ? QStringLiteral("Kan geen geactiveerde kaarten verkopen.")
                             : QStringLiteral("Deze kaart kan niet worden opgeladen");
        return check;
    }
    if (input.Amount >= input.MinReload && input.Amount <= input.MaxReload) {
        check.Ok = true;
        return check;
    }
    check.Error = QStringLiteral("Het opwaarderingsbedrag is minimaal ") + input.MinReload.toDisplayText()
                  + QStringLiteral(" en maximaal ") + input.MaxReload.toDisplayText();
    return check;
}

// Counts milliseconds since midnight of the fixed epoch on the wall clock. Both times share
// `now`'s time spec, so no zone is applied. For example, one day and one second after the epoch
// gives 86401000.
QString CardSaleReference(const QDateTime &now)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), now.timeSpec());
    // Wall-clock difference: the calendar days and the time of day, no zone arithmetic.
    const qint64 days = epoch.date().daysTo(now.date());
    const qint64 ms = days * 86400000LL + now.time().msecsSinceStartOfDay();
    return QString::number(ms);
}

TOrderItem GiftCardOrderItem(const TGiftCardSaleItem &sale, const QString &productTitle)
{
    TOrderItem item;
    // A name that is blank after trimming falls back to the product title, which then serves as
    // both ticket name and show title.
    const QString name = sale.Name.trimmed().isEmpty() ? productTitle : sale.Name;
    item.TicketTypeId = sale.ProductId;
    item.RankId = 0;
    item.Prio = 3;
    item.Count = 1;
    item.Ticketname = name;
    item.ShowTitle = name;
    item.SortOrder = 0;
    // The product price and the sale price are both the sale's price.
    item.ProductPrice = sale.SalePrice;
    item.SalePrice = sale.SalePrice;
    item.BookPrice = sale.BookPrice;
    item.BTW = sale.Tax;
    item.ShowId = sale.ShowId;
    item.ExtraInfo = sale.ExtraInfo;
    item.ExternalTypeId = sale.ExternalType;
    item.ExternalRef1 = sale.ExternalRef1;
    item.ExternalRef2 = sale.ExternalRef2;
    return item;
}

// The name followed by the amount in money form in parentheses, for example "Kadobon (€ 25,00)".
QString CardNameWithAmount(const QString &cardName, Currency amount)
{
    return cardName + QStringLiteral(" (") + amount.toDisplayText() + QStringLiteral(")");
}
