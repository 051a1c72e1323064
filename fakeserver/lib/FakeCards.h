#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The cards the fake server knows: wallet card types, cards of every kind, the visits
// registered on partner cards and the charges made on them. Amounts are decimal texts
// ("12.50"), as the server writes them; kinds are the ordinals the till sends
// (0 BioscoopBon, 1 Cineville, 2 wallet as unit card, 3 wallet as gift card, 4 InterSolve
// coupon, 5 museum card, 7 BGL card).
//
// The cinema voucher and the wallets hold money: a charge lowers currentBalance, a cancel
// raises it again. A unit card's units are its balance counted in its type's amountPerUnit,
// so charging one unit's money takes one unit. The partner schemes' balances are theirs to
// keep and are never touched.

struct FakeCardType
{
    int id = 0;
    QString name;
    bool additionalPaymentAllowed = false;
    bool individualUseOnly = false;
    QDateTime defaultValidity;
    int amountPerUnit = 0;     // cents per unit; 0 for a gift card
    int maxRevalueAmount = 0;
    int maxDevalueAmount = 0;
    int sortOrder = 0;
};

struct FakeCardVoucher
{
    bool isValid = true;
    QString title;
    bool valueIsPercentage = false;
    QString voucherId;
    int voucherValue = 0;          // hundredths of a percent, or cents
};

struct FakeCard
{
    int kind = 3;
    QString id;                // the server's own key; empty never
    QString code;              // what is scanned or typed
    int typeId = 0;
    int vxProductId = 0;
    QString voucherId;
    int vxVisitorId = 0;
    qint64 refPos = 0;
    QString currentBalance = QStringLiteral("0.00");
    QString minActivationValue = QStringLiteral("0.00");
    QString maxActivationValue = QStringLiteral("0.00");
    QString minReloadValue = QStringLiteral("0.00");
    QString maxReloadValue = QStringLiteral("0.00");
    QString maxDevalueAmount = QStringLiteral("0.00");
    QString cardStatusDescription;
    QString message;
    bool cardIsUsable = true;
    bool isRechargable = false;
    bool needsActivation = false;
    QString name;
    QDateTime birthDay;
    QDateTime validUntil;
    qint64 tagDecimal = 0;
    QList<FakeCardVoucher> vouchers;
    // The card's picture: a path on this server ("cards/CV-1/picture", answered with the
    // bytes below) or a whole address; empty: none.
    QString photoThumb;
    QByteArray photo;
    // A partner scheme that takes the charge but cannot confirm it yet answers its validation
    // with a Warning carrying this text (the charge stands; the scheme settles it later).
    QString validationWarning;
};

struct FakeProductOnWalletType
{
    int walletTypeId = 0;
    int showId = 0;
    QString name;
    QString salesAmount;
    QString bookingAmount;
    int sortOrder = 0;
    int productId = 0;
    bool variablePriceAsBookPrice = false;
};

struct FakeCardVisit
{
    QString visitId;
    int kind = 0;
    QString cardCode;
    int showId = 0;
    bool cancelled = false;
};

struct FakeCardCharge
{
    int kind = 0;
    QString cardId;            // the charged card's FakeCard::id
    QString cardCode;
    int orderId = 0;
    QString voucherId;
    qint64 refPos = 0;
    QString amount;            // as the till sent it
    qint64 takenCents = 0;     // what left the card's balance; a cancel gives this back
    bool cancelled = false;
    bool automatic = false;    // made by "ChargeGiftCard" (the till's automatic charging)
};

// A test's instruction for the coming "ChargeGiftCard" requests, counted from the moment it is
// set (1 is the next request): refuse one card with a message, or charge one and then lose the
// answer (the connection closes), so the till must find out it cannot know what happened.
struct FakeChargeScript
{
    int refuseRequest = 0;
    QString refusal = QStringLiteral("Kaart geblokkeerd.");
    int dropAnswerOfRequest = 0;
    int requestsSeen = 0;
};

struct FakeCards
{
    QList<FakeCardType> walletTypes;
    QList<FakeCard> cards;
    QList<FakeProductOnWalletType> productsOnWalletType;
    QList<FakeCardVisit> visits;
    QList<FakeCardCharge> charges;
    FakeChargeScript chargeScript;
    int nextVisitId = 9001;
    int nextCardId = 7001;

    FakeCard *find(int kind, const QString &code);
    // How often the card was charged and not given back, so a double charge shows.
    int chargeCount(const QString &code) const;
    const FakeCardType *walletType(int id) const;
};
