#pragma once

// The rules of the cards module that need no server and no table: the names and numbers
// the server reads for a card kind, the units left on a unit card, new card codes, the order
// line filter of each card kind, the card body of "SaveCard", and what may go into a header.

#include "core/RestRedaction.h"
#include "core/ServerResult.h"
#include "core/uCommon.h"
#include "platform/Currency.h"
#include "platform/OrderedJson.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The kind as "GetGiftCardInfo" and "SaveCard" read it: its name ("VeltrixWalletAsWallet").
QString GiftCardKindName(TGiftCardKind kind);
// The kind as the visit resources and "GetAvailableCardTypes" read it: its ordinal, as text.
QString GiftCardKindOrdinalText(TGiftCardKind kind);

// The units a unit card still holds: the balance in whole cents (halves to the even cent)
// integer-divided by the money per unit in cents; 0 when a unit is worth less than a cent.
int CardUnitsLeft(Currency balance, int amountPerUnit);

// A new card code: the card type id left-padded with "0" to four digits (longer ids stay as
// they are), then the GUID text ("{...}", upper-case hexadecimal) without its hyphens.
QString CardCodeFromTypeId(int typeId, const QString &guidText);


// Scanners and keyboards can put a line break or another control character into a code;
// such a value must never go into a request header. Empty when the value is safe, else the
// Dutch text that tells the cashier what to do. `what` names the value ("De kaartcode").
QString CardHeaderValueRefusal(const QString &value, const QString &what);

// The member's ticket types that the order line filters pick out.
struct TCardTicketTypeIds {
    int Cineville = 0;
    QList<int> Musea;  // A, B, C
    int BglA = 0;
};

// The filter over the order lines (`TableOrderDetails`) that selects the lines a card of the
// kind pays or registers. Ids are written as integers, so a member without an id gives a
// valid filter that selects no line. Kinds without a condition of their own (BioscoopBon,
// VeltrixWalletAsWallet, None) give the common part alone.
QString CardOrderLineFilter(TGiftCardKind kind, const TCardTicketTypeIds &ids);
// The museum ids joined by ",".
QString JoinTicketTypeIds(const QList<int> &ids);

// One card as "SaveCard" sends it (body "giftCardInfo").
struct TGiftCardInfo {
    QString Id;
    int typeId = 0;
    int vxProductId = 0;
    QString voucherId;
    int vxVisitorId = 0;
    qint64 refPos = 0;
    Currency minActivationValue;
    Currency maxActivationValue;
    Currency minReloadValue;
    Currency maxReloadValue;
    Currency maxDevalueAmount;
    QString cardStatusDescription;
    QString message;
    bool isRechargable = false;
    bool needsActivation = false;
    QString Name;
    QString code;
    double tagDecimal = 0;  // the card's tag number, not money
    bool hasVouchers = false;
    Currency currentBalance;
    QDateTime birthDay;
    QDateTime validUntil;
};

// The members in the order the server reads them; dates as the server's wall-clock text.
OrderedJson GiftCardInfoToJson(const TGiftCardInfo &card);
// A card that does not exist yet: the fixed values of a creation, the given type, code and
// end date; `now` is its birthday.
TGiftCardInfo NewGiftCardInfo(const QString &code, int typeId, const QDateTime &validUntil, const QDateTime &now);

// The card owner's name: first name, a blank, last name, then a blank and the trimmed infix
// when there is one ("Anna Vries de").
QString CardOwnerFullName(const QString &firstname, const QString &infix, const QString &lastname);

// What a card look-up hands on: the server's texts and severity, not the HTTP status.
TServerResult CardLookupResultCopy(const TServerResult &result);
