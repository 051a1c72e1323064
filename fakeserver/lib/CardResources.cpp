/*
 * Answers the till's card resources from the demo cards in the server state: card types, card
 * lookups, saving cards, products per wallet type, visits and charges with their cancelling, and
 * card pictures. A card kind arrives as either its ordinal or its name, and kindOf turns both into
 * an index into kindNames. The lookups, charges and visits all find a card through
 * state.cards.find by kind and code. A visit or charge is stored as a record in state.cards.
 * Cancelling one marks that record cancelled rather than removing it, and a cancelled charge gives
 * its money back to the card's balance.
 */
#include "CardResources.h"

#include "FakeMoney.h"
#include "FakeServer.h"
#include "RequestReading.h"
#include "LoginResources.h"
#include "ServerDates.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace {

// The position of each name is the kind's ordinal, 0 to 7, and kindOf maps both ways through this
// list, so reordering it would change what every ordinal the till sends means.
const QStringList &kindNames()
{
    static const QStringList names = {"BioscoopBon", "Cineville", "VeltrixWalletAsUnit", "VeltrixWalletAsWallet",
                                      "InterSolveCoupon", "InterSolveGiftCardMusea", "None", "InterSolveBGL"};
    return names;
}

// The till sends the ordinal to some resources and the name to others.
std::optional<int> kindOf(const FakeRequest &request, bool byName)
{
    const QString text = request.header(QStringLiteral("cardType")).trimmed();
    // A name must match an entry exactly and case-sensitively; anything else yields no kind.
    if (byName) {
        const int index = kindNames().indexOf(text);
        return index >= 0 ? std::optional<int>(index) : std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // Only an ordinal inside the list is accepted: "3" gives 3, while "8" or "-1" give no kind,
    // and so does non-numeric text.
    return ok && value >= 0 && value < kindNames().size() ? std::optional<int>(value) : std::nullopt;
}

QJsonObject cardTypeJson(const FakeCardType &type)
{
    return QJsonObject{{"id", type.id},
                       {"name", type.name},
                       {"additionalPaymentAllowed", type.additionalPaymentAllowed},
                       {"individualUseOnly", type.individualUseOnly},
                       {"defaultValidity", serverDateText(type.defaultValidity)},
                       {"amountPerUnit", type.amountPerUnit},
                       {"maxRevalueAmount", type.maxRevalueAmount},
                       {"maxDevalueAmount", type.maxDevalueAmount},
                       {"sortOrder", type.sortOrder}};
}

// A picture on this server is named by the address the till reached it at.
QString photoAddress(const FakeCard &card, const FakeRequest &request)
{
    // An empty picture or one already holding a full address is passed on unchanged.
    if (card.photoThumb.isEmpty() || card.photoThumb.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
        return card.photoThumb;
    return QStringLiteral("https://") + QString::fromLatin1(request.rawHeader("Host")) + u'/' + card.photoThumb;
}

QJsonObject cardJson(const FakeCard &card, const FakeRequest &request)
{
    QJsonArray vouchers;
    for (const FakeCardVoucher &voucher : card.vouchers) {
        vouchers.append(QJsonObject{{"isValid", voucher.isValid},
                                    {"title", voucher.title},
                                    {"valueIsPercentage", voucher.valueIsPercentage},
                                    {"voucherId", voucher.voucherId},
                                    {"voucherValue", voucher.voucherValue}});
    }
    // The answer never carries the card's code ("code" is always empty), and the unit figures are
    // always 0; hasVouchers follows from whether the card has any vouchers.
    return QJsonObject{{"id", card.id},
                       {"typeId", card.typeId},
                       {"vxProductId", card.vxProductId},
                       {"voucherId", card.voucherId},
                       {"vxVisitorId", card.vxVisitorId},
                       {"refPos", card.refPos},
                       {"currentBalance", amountJson(card.currentBalance)},
                       {"minActivationValue", amountJson(card.minActivationValue)},
                       {"maxActivationValue", amountJson(card.maxActivationValue)},
                       {"minReloadValue", amountJson(card.minReloadValue)},
                       {"maxReloadValue", amountJson(card.maxReloadValue)},
                       {"maxDevalueAmount", amountJson(card.maxDevalueAmount)},
                       {"cardStatusDescription", card.cardStatusDescription},
                       {"message", card.message},
                       {"cardIsUsable", card.cardIsUsable},
                       {"isRechargable", card.isRechargable},
                       {"needsActivation", card.needsActivation},
                       {"name", card.name},
                       {"photoThumb", photoAddress(card, request)},
                       {"birthDay", serverDateText(card.birthDay)},
                       {"code", QString()},
                       {"validUntil", serverDateText(card.validUntil)},
                       {"tagDecimal", card.tagDecimal},
                       {"hasVouchers", !card.vouchers.isEmpty()},
                       {"giftCardVouchers", vouchers},
                       {"TotalUnitsLeft", 0},
                       {"AmountPerUnit", 0}};
}

FakeResponse getAvailableCardTypes(const FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    // This resource takes the kind only as its ordinal.
    const std::optional<int> kind = kindOf(request, false);
    if (!kind)
        return refused(QStringLiteral("Onbekende kaartsoort."));
    QJsonArray types;
    // Gift cards and unit cards are both wallet types; the till tells them apart by
    // amountPerUnit.
    if (*kind == 2 || *kind == 3) {
        for (const FakeCardType &type : state.cards.walletTypes)
            types.append(cardTypeJson(type));
    }
    return FakeResponse::envelope(Notification::Information, {}, {{"cardTypes", types}});
}

FakeResponse getGiftCardInfo(FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    // The card dialogs send the kind's name; the wallet balances of a visitor its ordinal.
    std::optional<int> kind = kindOf(request, true);
    if (!kind)
        kind = kindOf(request, false);
    if (!kind)
        return refused(QStringLiteral("Onbekende kaartsoort."));
    const QString code = request.header(QStringLiteral("cardIdentifier")).trimmed();
    // An empty code is treated as not found without searching.
    const FakeCard *card = code.isEmpty() ? nullptr : state.cards.find(*kind, code);
    if (!card)
        return refused(QStringLiteral("Kaart niet gevonden."));
    return FakeResponse::envelope(Notification::Information, {}, {{"giftCard", cardJson(*card, request)}});
}

// What a sale writes onto a card besides its owner and state: the type, the product that put
// value on it and the limits that came with that product.
void applySavedCard(FakeCard &card, const QJsonObject &body)
{
    // The limits come as decimal numbers and are rounded to cents, so 12.5 becomes 1250; a missing
    // member reads as 0.
    auto cents = [&body](const char *name) { return amountText(qRound64(body.value(name).toDouble() * 100)); };
    // The type only changes when a positive id is sent, while the product id is always
    // overwritten, with 0 when absent.
    if (const int typeId = body.value("typeId").toInt(); typeId > 0)
        card.typeId = typeId;
    card.vxProductId = body.value("vxProductId").toInt();
    card.maxReloadValue = cents("maxReloadValue");
    card.maxActivationValue = cents("maxActivationValue");
    card.minReloadValue = cents("minReloadValue");
    card.minActivationValue = cents("minActivationValue");
}

// "SaveCard" with an empty "Id" creates a card; otherwise it changes the card with that Id.
FakeResponse saveCard(FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    // Saving takes the kind only by its name.
    const std::optional<int> kind = kindOf(request, true);
    if (!kind)
        return refused(QStringLiteral("Onbekende kaartsoort."));
    const QJsonObject body = request.jsonObject();
    if (body.isEmpty())
        return refused(QStringLiteral("Geen kaartgegevens ontvangen."));
    const QString code = body.value("code").toString().trimmed();
    if (code.isEmpty())
        return refused(QStringLiteral("Geen kaartnummer ontvangen."));

    FakeCard *card = nullptr;
    const QString id = body.value("Id").toString();
    // Creating refuses a code that the same kind already has, and needs a known wallet type.
    if (id.isEmpty()) {
        if (state.cards.find(*kind, code))
            return refused(QStringLiteral("Er bestaat al een kaart met dit nummer."));
        const int typeId = body.value("typeId").toInt();
        if (!state.cards.walletType(typeId))
            return refused(QStringLiteral("Onbekend kaarttype."));
        FakeCard created;
        created.kind = *kind;
        // Ids are "W-" followed by a running number from state.cards.nextCardId, which is advanced
        // on each creation.
        created.id = QStringLiteral("W-%1").arg(state.cards.nextCardId++);
        created.code = code;
        created.typeId = typeId;
        // A new card starts unactivated; validateGiftCard clears this on its first charge.
        created.needsActivation = true;
        created.birthDay = parseServerDate(body.value("birthDay").toString());
        created.validUntil = parseServerDate(body.value("validUntil").toString());
        state.cards.cards.append(created);
        // The pointer into the card list is used only for the answer below, before anything else
        // is added to the list.
        card = &state.cards.cards.last();
    } else {
        // The loop does not stop at the first match, so if ids were repeated the last card with
        // that id would be changed.
        for (FakeCard &candidate : state.cards.cards) {
            if (candidate.id == id)
                card = &candidate;
        }
        if (!card)
            return refused(QStringLiteral("Kaart niet gevonden."));
        // The till sends a wallet's number without the "VX" its printed barcode carries.
        if (card->code.compare(QStringLiteral("VX") + code, Qt::CaseInsensitive) != 0)
            card->code = code;
        applySavedCard(*card, body);
        card->name = body.value("Name").toString();
        card->vxVisitorId = body.value("vxVisitorId").toInt();
        card->needsActivation = body.value("needsActivation").toBool();
        card->isRechargable = body.value("isRechargable").toBool();
        // An invalid or missing date leaves the stored expiry as it was, unlike the other fields
        // here, which are always overwritten.
        const QDateTime validUntil = parseServerDate(body.value("validUntil").toString());
        if (validUntil.isValid())
            card->validUntil = validUntil;
    }
    return FakeResponse::envelope(Notification::Information, QStringLiteral("Kaart opgeslagen."),
                                  {{"giftCard", cardJson(*card, request)}, {"result", QStringLiteral("OK")}});
}

FakeResponse getProductsOnWalletType(const FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    const std::optional<qint64> walletTypeId = largeIntegerHeader(request, QStringLiteral("walletTypeId"));
    // The header must read as a whole number, and an unknown type just gives an empty list.
    if (!walletTypeId)
        return refused(QStringLiteral("Ongeldig kaarttype."));
    QJsonArray products;
    for (const FakeProductOnWalletType &product : state.cards.productsOnWalletType) {
        if (product.walletTypeId != *walletTypeId)
            continue;
        products.append(QJsonObject{{"showId", product.showId},
                                    {"name", product.name},
                                    {"salesAmount", amountJson(product.salesAmount)},
                                    {"bookingAmount", amountJson(product.bookingAmount)},
                                    {"sortOrder", product.sortOrder},
                                    {"productId", product.productId},
                                    {"variablePriceAsBookPrice", product.variablePriceAsBookPrice}});
    }
    return FakeResponse::envelope(Notification::Information, {}, {{"productOnCardTypes", products}});
}

// The card of a visit request: its kind by ordinal and its code.
FakeCard *visitCard(FakeState &state, const FakeRequest &request, QString *refusal)
{
    // Visits and charges name the kind by its ordinal only.
    const std::optional<int> kind = kindOf(request, false);
    if (!kind) {
        *refusal = QStringLiteral("Onbekende kaartsoort.");
        return nullptr;
    }
    FakeCard *card = state.cards.find(*kind, request.header(QStringLiteral("cardIdentifier")).trimmed());
    if (!card)
        *refusal = QStringLiteral("Kaart niet gevonden.");
    else if (!card->cardIsUsable)
        *refusal = card->message.isEmpty() ? QStringLiteral("Deze kaart is niet bruikbaar.") : card->message;
    // The caller must pass an empty refusal; a card is returned only when no refusal text was set
    // on the way.
    return *refusal == QString() ? card : nullptr;
}

FakeResponse registerCardVisit(FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    QString refusal;
    FakeCard *card = visitCard(state, request, &refusal);
    if (!card)
        return refused(refusal);
    const std::optional<qint64> showId = largeIntegerHeader(request, QStringLiteral("showId"));
    // The show must be positive; it is stored narrowed to int.
    if (!showId || *showId <= 0)
        return refused(QStringLiteral("Ongeldige voorstelling."));
    FakeCardVisit visit;
    // Visit ids are "V" followed by state.cards.nextVisitId, advanced on each visit.
    visit.visitId = QStringLiteral("V%1").arg(state.cards.nextVisitId++);
    visit.kind = card->kind;
    visit.cardCode = card->code;
    visit.showId = int(*showId);
    state.cards.visits.append(visit);
    return FakeResponse::envelope(Notification::Information, {}, {{"VisitId", visit.visitId}});
}

FakeResponse cardPicture(FakeState &state, const FakeRequest &request)
{
    // This handler is registered without memberOnly and checks no token; an unknown id or a card
    // without a photo gets a 404 error envelope.
    const QString id = request.pathParameter(QStringLiteral("id"));
    for (const FakeCard &card : state.cards.cards) {
        if (card.id == id && !card.photo.isEmpty())
            return FakeResponse::raw(card.photo, "image/jpeg");
    }
    return FakeResponse::envelope(Notification::Error, QStringLiteral("Geen afbeelding."), {}, 404);
}

FakeResponse cancelVisitCard(FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    const QString visitId = request.header(QStringLiteral("visitId"));
    // A missing header gives an empty optional, which never equals the stored kind or show, so
    // such a request is refused below once a visit matches.
    const std::optional<int> kind = integerHeader(request, QStringLiteral("cardType"));
    const std::optional<int> showId = integerHeader(request, QStringLiteral("showId"));
    for (FakeCardVisit &visit : state.cards.visits) {
        // A visit already cancelled is skipped, so cancelling it a second time ends in "not
        // found".
        if (visit.visitId == visitId && !visit.cancelled
            && visit.cardCode.compare(request.header(QStringLiteral("cardIdentifier")).trimmed(), Qt::CaseInsensitive) == 0) {
            // The visit is undone only for the card kind and show it was registered with.
            if (kind != visit.kind)
                return refused(QStringLiteral("De aanmelding %1 hoort bij een ander soort kaart.").arg(visitId));
            if (showId != visit.showId)
                return refused(QStringLiteral("De aanmelding %1 hoort bij een andere voorstelling.").arg(visitId));
            visit.cancelled = true;
            return FakeResponse::envelope(Notification::Information);
        }
    }
    return refused(QStringLiteral("Aanmelding niet gevonden."));
}

// The kinds whose balance is money the till spends: the cinema voucher and both uses of a
// wallet. The partner schemes value their cards themselves.
bool holdsMoney(int kind)
{
    return kind == 0 || kind == 2 || kind == 3;
}

// "Name=Value" pairs separated by ";"; true when the named one says True.
bool paramStringFlag(const QString &paramStrings, const QString &name)
{
    // For "Foo=1;NeedsActivation=True" and the name "NeedsActivation" this returns true; a pair
    // without '=' or with an empty name is skipped, and the first pair with the name decides.
    for (const QString &pair : paramStrings.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals > 0 && pair.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return pair.mid(equals + 1).trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

FakeResponse validationStatus(int code, const QString &description)
{
    // The status code and description travel inside an information envelope, so the HTTP answer
    // itself is not an error.
    return FakeResponse::envelope(Notification::Information, {},
                                  {{"status", QJsonObject{{"code", code}, {"description", description}}}});
}

// Charges a card for the order. A card still to be activated is used only when the till says
// it activates it ("NeedsActivation=True", after the cashier agreed); the charge activates it.
// A money card pays at most its balance: more answers status 402, which the till turns into
// a refusal; the refusals that museum cards must see too come as an error envelope, because
// the till never reads a museum card's status as one.
FakeResponse validateGiftCard(FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    QString refusal;
    FakeCard *card = visitCard(state, request, &refusal);
    if (!card)
        return refused(refusal);
    const QString chargeText = request.header(QStringLiteral("chargeAmount"));
    const std::optional<qint64> amount = amountCents(chargeText);
    // Zero is accepted as an amount; only unreadable or negative amounts are refused.
    if (!amount || *amount < 0)
        return refused(QStringLiteral("Ongeldig bedrag."));
    const bool activates = paramStringFlag(request.header(QStringLiteral("paramStrings")),
                                           QStringLiteral("NeedsActivation"));
    // Without the flag, an unactivated card is refused before anything is taken.
    if (card->needsActivation && !activates)
        return refused(QStringLiteral("Deze kaart is niet geactiveerd."));

    // For a card that holds no money nothing is taken, and the charge is still recorded with 0
    // cents so that it can later be cancelled.
    const qint64 taken = holdsMoney(card->kind) ? *amount : 0;
    const qint64 balance = amountCents(card->currentBalance).value_or(0);
    // With a balance of 1000 cents, a charge of 1500 answers status 402 and leaves the card
    // untouched.
    if (taken > balance)
        return validationStatus(402, QStringLiteral("Onvoldoende saldo."));

    FakeCardCharge charge;
    charge.kind = card->kind;
    charge.cardId = card->id;
    charge.cardCode = card->code;
    // A missing order id or reference is stored as 0, which cancelGiftCardPurchase never matches.
    charge.orderId = int(largeIntegerHeader(request, QStringLiteral("orderId")).value_or(0));
    charge.voucherId = request.header(QStringLiteral("voucherId"));
    charge.refPos = largeIntegerHeader(request, QStringLiteral("refPos")).value_or(0);
    charge.amount = chargeText;
    charge.takenCents = taken;
    state.cards.charges.append(charge);
    card->currentBalance = amountText(balance - taken);
    card->needsActivation = false;
    // A card carrying a validation warning is charged all the same, but the answer becomes a
    // warning envelope with status 202.
    if (!card->validationWarning.isEmpty())
        return FakeResponse::envelope(Notification::Warning, card->validationWarning,
                                      {{"status", QJsonObject{{"code", 202}, {"description", card->validationWarning}}}});
    return validationStatus(200, QStringLiteral("OK"));
}

// The header "orderId" names the charges to cancel: the till's scan dialog puts a charge's
// reference (refPos) in it, an order id names all charges of that order on the card. Each
// charge gives its money back once; with nothing left to cancel the answer is a refusal.
FakeResponse cancelGiftCardPurchase(FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    const std::optional<int> kind = kindOf(request, false);
    if (!kind)
        return refused(QStringLiteral("Onbekende kaartsoort."));
    FakeCard *card = state.cards.find(*kind, request.header(QStringLiteral("cardIdentifier")).trimmed());
    if (!card)
        return refused(QStringLiteral("Kaart niet gevonden."));
    const QString reference = request.header(QStringLiteral("orderId")).trimmed();
    qint64 givenBack = 0;
    bool found = false;
    for (FakeCardCharge &charge : state.cards.charges) {
        // With a reference "17", every uncancelled charge of this card whose refPos or orderId is
        // 17 is cancelled, and their taken amounts are added together.
        const bool named = (charge.refPos != 0 && QString::number(charge.refPos) == reference)
                           || (charge.orderId > 0 && QString::number(charge.orderId) == reference);
        if (charge.cancelled || charge.cardId != card->id || !named)
            continue;
        charge.cancelled = true;
        givenBack += charge.takenCents;
        found = true;
    }
    if (!found)
        return refused(QStringLiteral("Betaling niet gevonden."));
    // The money is returned to the balance in one step, after all named charges are marked
    // cancelled.
    card->currentBalance = amountText(amountCents(card->currentBalance).value_or(0) + givenBack);
    return FakeResponse::envelope(Notification::Information);
}

} // namespace

void registerCardResources(FakeServer &server)
{
    using namespace routerules;
    // Every card resource except the picture goes through memberOnly.
    auto route = [&server](const char *method, const char *resource,
                           FakeResponse (*handler)(FakeState &, const FakeRequest &), RouteRules rules) {
        server.route(QString::fromLatin1(method), QString::fromLatin1(resource), memberOnly(server, handler),
                     std::move(rules));
    };
    // The card's code travels as it is; the kind as its name for the card's own records and
    // as its ordinal for the visits and charges made with it.
    const HeaderRule code = raw(text("cardIdentifier"));
    // This handler takes the state as const, so a captureless lambda with the non-const signature
    // adapts it to the function pointer that route expects.
    route("GET", "GetAvailableCardTypes", [](FakeState &s, const FakeRequest &r) { return getAvailableCardTypes(s, r); },
          {{integer("cardType")}});
    // The kind is sent raw here because getGiftCardInfo reads it either as a name or as an
    // ordinal.
    route("GET", "GetGiftCardInfo", getGiftCardInfo, {{code, raw(text("cardType")), text("paramStrings")}});
    route("POST", "SaveCard", saveCard, {{text("cardType")}, JsonBody});
    route("GET", "GetProductsOnWalletType",
          [](FakeState &s, const FakeRequest &r) { return getProductsOnWalletType(s, r); }, {{integer("walletTypeId")}});
    route("GET", "RegisterCardVisit", registerCardVisit, {{integer("cardType"), code, integer("showId")}});
    route("GET", "ValidateGiftCard", validateGiftCard,
          {{integer("cardType"), code, text("voucherId"), amount("chargeAmount"), text("refPos"), text("orderId"),
            raw(text("paramStrings"))}});
    route("GET", "CancelVisitCard", cancelVisitCard, {{integer("cardType"), code, integer("showId"), text("visitId")}});
    route("GET", "CancelGiftCardPurchase", cancelGiftCardPurchase, {{integer("cardType"), code, text("orderId")}});
    // A card's picture lies where the card service publishes it, outside the till's session.
    server.route(QStringLiteral("GET"), QStringLiteral("cards/{id}/picture"),
                 [&server](const FakeRequest &r) { return cardPicture(server.state(), r); }, {});
}
