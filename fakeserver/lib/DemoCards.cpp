#include "DemoCards.h"

#include "DemoVisitors.h"

namespace {

FakeCard card(int kind, const char *id, const char *code, int typeId, const char *balance, const QDateTime &validUntil)
{
    FakeCard c;
    c.kind = kind;
    c.id = QString::fromLatin1(id);
    c.code = QString::fromLatin1(code);
    c.typeId = typeId;
    c.currentBalance = QString::fromLatin1(balance);
    c.validUntil = validUntil;
    return c;
}

} // namespace

FakeCard *FakeCards::find(int kind, const QString &code)
{
    // A wallet is one card, whether it is used as a gift card or as a unit card.
    auto sameFamily = [](int a, int b) { return a == b || ((a == 2 || a == 3) && (b == 2 || b == 3)); };
    for (FakeCard &c : cards) {
        if (sameFamily(c.kind, kind) && c.code.compare(code, Qt::CaseInsensitive) == 0)
            return &c;
    }
    // The till's scan dialogs drop the "VX" its own wallet cards carry in their printed
    // barcode; the demo's wallet codes keep it, so a scanned demo card is found either way.
    const bool wallet = kind == 2 || kind == 3;
    if (wallet && !code.startsWith(QStringLiteral("VX"), Qt::CaseInsensitive))
        return find(kind, QStringLiteral("VX") + code);
    return nullptr;
}

const FakeCardType *FakeCards::walletType(int id) const
{
    for (const FakeCardType &type : walletTypes) {
        if (type.id == id)
            return &type;
    }
    return nullptr;
}

FakeCards demoCards(const QDateTime &now)
{
    FakeCards cards;
    const QDateTime inAYear(now.date().addYears(1), QTime(23, 59, 59));
    const QDateTime lastMonth(now.date().addMonths(-1), QTime(23, 59, 59));

    FakeCardType unitCard;
    unitCard.id = 1;
    unitCard.name = QStringLiteral("Strippenkaart 10 voorstellingen");
    unitCard.additionalPaymentAllowed = false;
    unitCard.individualUseOnly = true;
    unitCard.defaultValidity = inAYear;
    unitCard.amountPerUnit = 250;
    unitCard.maxRevalueAmount = 0;
    unitCard.maxDevalueAmount = 25000;
    unitCard.sortOrder = 2;
    FakeCardType giftCard;
    giftCard.id = 2;
    giftCard.name = QStringLiteral("Cadeaukaart");
    giftCard.additionalPaymentAllowed = true;
    giftCard.defaultValidity = inAYear;
    giftCard.amountPerUnit = 0;
    giftCard.maxRevalueAmount = 50000;
    giftCard.maxDevalueAmount = 50000;
    giftCard.sortOrder = 1;
    cards.walletTypes = {giftCard, unitCard};

    // Wallets: the demo visitors' codes, an unused card that still needs activating, an
    // expired one.
    FakeCard anna = card(3, "W-1001", "VXW-0501-7731", 2, "12.50", inAYear);
    anna.vxVisitorId = 501;
    anna.name = QStringLiteral("Anna de Vries");
    anna.isRechargable = true;
    anna.maxReloadValue = QStringLiteral("500.00");
    anna.maxDevalueAmount = QStringLiteral("500.00");
    // A strip card holds whole strips of its type's 2,50: Anna's is a full card of 10.
    FakeCard strips = card(2, "W-1002", "VXU-0501-2208", 1, "25.00", inAYear);
    strips.vxVisitorId = 501;
    strips.name = QStringLiteral("Anna de Vries");
    strips.photoThumb = QStringLiteral("cards/W-1002/picture");
    strips.photo = demoVisitorPhoto();
    FakeCard fatima = card(3, "W-1003", "VXW-0503-1190", 2, "40.00", inAYear);
    fatima.vxVisitorId = 503;
    fatima.isRechargable = true;
    FakeCard fresh = card(3, "W-1004", "VXW-NIEUW-0001", 2, "0.00", inAYear);
    fresh.needsActivation = true;
    fresh.minActivationValue = QStringLiteral("10.00");
    fresh.maxActivationValue = QStringLiteral("250.00");
    FakeCard expired = card(3, "W-1005", "VXW-OUD-0001", 2, "5.00", lastMonth);
    expired.cardIsUsable = false;
    expired.cardStatusDescription = QStringLiteral("Verlopen");
    expired.message = QStringLiteral("Deze kaart is verlopen.");

    // Jan van den Berg's strip cards: one strip left, and none.
    FakeCard oneStrip = card(3, "W-1006", "VXU-0505-0001", 1, "2.50", inAYear);
    oneStrip.vxVisitorId = 505;
    FakeCard noStrips = card(3, "W-1007", "VXU-0505-0002", 1, "0.00", inAYear);
    noStrips.vxVisitorId = 505;

    // Partner cards.
    FakeCard bioscoopbon = card(0, "BB-1", "6064361234567890", 0, "25.00", inAYear);
    FakeCard cineville = card(1, "CV-1", "CV12345678", 0, "0.00", inAYear);
    cineville.name = QStringLiteral("Pieter Jansen");
    FakeCard coupon = card(4, "IS-1", "IS-COUPON-0001", 0, "0.00", inAYear);
    coupon.vouchers = {{true, QStringLiteral("Gratis programmaboekje"), false, QStringLiteral("V-100"), 350},
                       {true, QStringLiteral("10% korting"), true, QStringLiteral("V-101"), 1000}};
    // The museum and BGL schemes answer with the visit they pay for as the card's one voucher.
    const QList<FakeCardVoucher> museumVisit = {{true, QStringLiteral("Museumbezoek"), false, QStringLiteral("M-1"), 0}};
    FakeCard museum = card(5, "IS-2", "MUSEUM-0001", 0, "0.00", inAYear);
    museum.vouchers = museumVisit;
    // A card whose scheme takes the charge but confirms it only later.
    FakeCard museumLater = card(5, "IS-5", "MUSEUM-LATER-0001", 0, "0.00", inAYear);
    museumLater.vouchers = museumVisit;
    museumLater.validationWarning = QStringLiteral("De museumkaart wordt later bevestigd.");
    // Sold at the till with a museum-card product and activated by its first validation.
    FakeCard newMuseum = card(5, "IS-4", "MUSEUM-NIEUW-0001", 0, "0.00", inAYear);
    newMuseum.needsActivation = true;
    newMuseum.vouchers = museumVisit;
    FakeCard bgl = card(7, "IS-3", "BGL-0001", 0, "0.00", inAYear);
    bgl.vouchers = {{true, QStringLiteral("BGL-voorstelling"), false, QStringLiteral("B-1"), 0}};

    cards.cards = {anna, strips, fatima, fresh, expired, oneStrip, noStrips, bioscoopbon, cineville, coupon, museum, newMuseum, museumLater, bgl};

    cards.productsOnWalletType = {
        // The till's products "Cadeaubon" (any amount) and "Strippenkaart": the show each is sold
        // on and its one ticket type.
        {2, 303, QStringLiteral("Cadeaubon"), QStringLiteral("25.00"), QStringLiteral("0.00"), 1, 30301, true},
        {1, 304, QStringLiteral("Strippenkaart 10x"), QStringLiteral("25.00"), QStringLiteral("25.00"), 1, 30401, false},
    };
    return cards;
}
