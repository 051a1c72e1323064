/*
 * Helpers for the gift card steps: the name and ordinal text of a card kind, the whole units a
 * balance pays for, and card codes. They also give a header value check with its message, the
 * table filter text for each kind's order lines, and the JSON and copy forms of card lookups. Each
 * function works only on its arguments.
 */
#include "visitors/CardRules.h"

#include "core/VXClasses.h"
#include "platform/HttpHeaderCheck.h"

#include <QStringList>

#include <cmath>

QString GiftCardKindName(TGiftCardKind kind)
{
    switch (kind) {
    case TGiftCardKind::BioscoopBon:
        return QStringLiteral("BioscoopBon");
    case TGiftCardKind::Cineville:
        return QStringLiteral("Cineville");
    case TGiftCardKind::VeltrixWalletAsUnit:
        return QStringLiteral("VeltrixWalletAsUnit");
    case TGiftCardKind::VeltrixWalletAsWallet:
        return QStringLiteral("VeltrixWalletAsWallet");
    case TGiftCardKind::InterSolveCoupon:
        return QStringLiteral("InterSolveCoupon");
    case TGiftCardKind::InterSolveGiftCardMusea:
        return QStringLiteral("InterSolveGiftCardMusea");
    case TGiftCardKind::None:
        return QStringLiteral("None");
    case TGiftCardKind::InterSolveBGL:
        return QStringLiteral("InterSolveBGL");
    }
    // Reached only for a value outside the named enumerators, which then reads as None.
    return QStringLiteral("None");
}

QString GiftCardKindOrdinalText(TGiftCardKind kind)
{
    return QString::number(static_cast<int>(kind));
}

int CardUnitsLeft(Currency balance, int amountPerUnit)
{
    if (amountPerUnit < 1)
        return 0;
    // Ten-thousandths to cents, halves to the even cent, as the server's own rounding does.
    const int64_t raw = balance.raw();
    const int64_t sign = raw < 0 ? -1 : 1;
    // Example: raw 12350 is 123 cents with rest 50, and 123 is odd, so it becomes 124; raw 12250
    // stays 122; raw -12351 gives -123 with rest 51, so -124.
    int64_t cents = raw / 100;
    const int64_t rest = (raw % 100) * sign;
    if (rest > 50 || (rest == 50 && cents % 2 != 0))
        cents += sign;
    // Truncating division: a unit that is not fully paid is not there.
    return static_cast<int>(cents / amountPerUnit);
}

QString CardCodeFromTypeId(int typeId, const QString &guidText)
{
    QString guid = guidText;
    guid.remove(u'-');
    // Example: type 7 with "ab-cd" gives "0007abcd"; a type id of more than four digits is not
    // cut.
    return QString::number(typeId).rightJustified(4, u'0') + guid;
}

QString CardHeaderValueRefusal(const QString &value, const QString &what)
{
    // An empty result means the value may be sent; otherwise the returned text, starting with
    // `what`, is the refusal to show.
    if (isSafeHeaderValue(value))
        return {};
    return what + QStringLiteral(" bevat een regeleinde of een ander ongeldig teken en is niet verzonden. "
                                 "Scan of typ de code opnieuw.");
}

QString JoinTicketTypeIds(const QList<int> &ids)
{
    QStringList parts;
    for (const int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

QString CardOrderLineFilter(TGiftCardKind kind, const TCardTicketTypeIds &ids)
{
    // These are the conditions that LineMatchesCardKind tests on values, written as filter text,
    // so the two must change together.
    const QString common = QStringLiteral("(IsChecked = 1) and (IsProduct = 0) and (CancelExternalType = false) and "
                                          "(BookedBackIn = 0) and (Count > 0)");
    QString condition;
    switch (kind) {
    case TGiftCardKind::Cineville:
        condition = QStringLiteral("(TicketTypeId = ") + QString::number(ids.Cineville) + u')';
        break;
    case TGiftCardKind::VeltrixWalletAsUnit:
        condition = QStringLiteral("(WalletTypeId > 0)");
        break;
    case TGiftCardKind::InterSolveCoupon:
        condition = QStringLiteral("(IntersolveIssuedVoucherId is not null) and (IntersolveIssuedVoucherId <> '')");
        break;
    case TGiftCardKind::InterSolveGiftCardMusea:
        // "in ()" would not parse; an id of 0 matches no line.
        condition = QStringLiteral("(TicketTypeId in (")
                    + (ids.Musea.isEmpty() ? QStringLiteral("0") : JoinTicketTypeIds(ids.Musea)) + QStringLiteral("))");
        break;
    case TGiftCardKind::InterSolveBGL:
        // Only the BglA id is listed, matching the single-id test of LineMatchesCardKind.
        condition = QStringLiteral("(TicketTypeId in (") + QString::number(ids.BglA) + QStringLiteral("))");
        break;
    case TGiftCardKind::BioscoopBon:
    case TGiftCardKind::VeltrixWalletAsWallet:
    case TGiftCardKind::None:
        break;
    }
    // Kinds with no condition of their own get only the common part, with no trailing "and".
    if (condition.isEmpty())
        return common;
    return common + QStringLiteral(" and ") + condition;
}

namespace {

OrderedJson tagJson(double tag)
{
    // A whole tag number is written as an integer, as the server wrote it.
    if (std::isfinite(tag) && std::trunc(tag) == tag && std::fabs(tag) < 9.0e15)
        return OrderedJson(static_cast<std::int64_t>(tag));
    return OrderedJson(std::isfinite(tag) ? tag : 0.0);
}

} // namespace

OrderedJson GiftCardInfoToJson(const TGiftCardInfo &card)
{
    OrderedJson json = OrderedJson::object();
    json["Id"] = toStd(card.Id);
    json["typeId"] = card.typeId;
    json["vxProductId"] = card.vxProductId;
    json["voucherId"] = toStd(card.voucherId);
    json["vxVisitorId"] = card.vxVisitorId;
    json["refPos"] = static_cast<std::int64_t>(card.refPos);
    json["minActivationValue"] = CurrencyToJson(card.minActivationValue);
    json["maxActivationValue"] = CurrencyToJson(card.maxActivationValue);
    json["minReloadValue"] = CurrencyToJson(card.minReloadValue);
    json["maxReloadValue"] = CurrencyToJson(card.maxReloadValue);
    json["maxDevalueAmount"] = CurrencyToJson(card.maxDevalueAmount);
    json["cardStatusDescription"] = toStd(card.cardStatusDescription);
    json["message"] = toStd(card.message);
    json["isRechargable"] = card.isRechargable;
    json["needsActivation"] = card.needsActivation;
    json["Name"] = toStd(card.Name);
    json["code"] = toStd(card.code);
    json["tagDecimal"] = tagJson(card.tagDecimal);
    json["hasVouchers"] = card.hasVouchers;
    json["currentBalance"] = CurrencyToJson(card.currentBalance);
    json["birthDay"] = DateTimeToJson(card.birthDay);
    json["validUntil"] = DateTimeToJson(card.validUntil);
    return json;
}

TGiftCardInfo NewGiftCardInfo(const QString &code, int typeId, const QDateTime &validUntil, const QDateTime &now)
{
    TGiftCardInfo card;
    card.typeId = typeId;
    // now is passed in rather than read here, so the result depends only on the arguments; fields
    // not set keep the defaults of TGiftCardInfo.
    card.voucherId = QStringLiteral("0");
    card.needsActivation = true;
    card.code = code.trimmed();
    card.birthDay = now;
    card.validUntil = validUntil;
    return card;
}

QString CardOwnerFullName(const QString &firstname, const QString &infix, const QString &lastname)
{
    // The infix goes last, after the last name: "A", " de ", "B" give "A B de". The first and last
    // names are not trimmed.
    QString name = firstname + u' ' + lastname;
    const QString trimmedInfix = infix.trimmed();
    if (!trimmedInfix.isEmpty())
        name += u' ' + trimmedInfix;
    return name;
}

TServerResult CardLookupResultCopy(const TServerResult &result)
{
    // Only the four message fields are carried over; every other field of the copy keeps its
    // default.
    TServerResult copy;
    copy.Message = result.Message;
    copy.ConfirmationMessage = result.ConfirmationMessage;
    copy.Notification = result.Notification;
    copy.NotificationType = result.NotificationType;
    return copy;
}
