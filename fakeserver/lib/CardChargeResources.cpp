#include "CardChargeResources.h"

#include "FakeMoney.h"
#include "FakeOrders.h"
#include "FakeServer.h"
#include "LoginResources.h"
#include "RequestReading.h"

#include <QJsonObject>

namespace {

// The answer's members as the server names them; the till reads them without regard to case.
FakeResponse chargeAnswer(qint64 chargedCents, qint64 previousCents, qint64 currentCents)
{
    return FakeResponse::envelope(Notification::Information, {},
                                  {{"chargeAmount", moneyJson(chargedCents)},
                                   {"prevBalance", moneyJson(previousCents)},
                                   {"currentBalance", moneyJson(currentCents)}});
}

// Takes the amount off the card's balance for the order. The card kinds that hold money only:
// the cinema voucher (0) and a wallet, used as a unit card (2) or as a gift card (3). A
// refusal leaves the balance as it was.
FakeResponse chargeGiftCard(FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    FakeChargeScript &script = state.cards.chargeScript;
    const int number = ++script.requestsSeen;
    if (number == script.refuseRequest)
        return refused(script.refusal);

    const std::optional<int> kind = integerHeader(request, QStringLiteral("cardType"));
    if (!kind || (*kind != 0 && *kind != 2 && *kind != 3))
        return refused(QStringLiteral("Deze kaartsoort kan niet worden afgewaardeerd."));
    FakeCard *card = state.cards.find(*kind, request.header(QStringLiteral("cardIdentifier")).trimmed());
    if (!card)
        return refused(QStringLiteral("Kaart niet gevonden."));
    if (!card->cardIsUsable)
        return refused(card->message.isEmpty() ? QStringLiteral("Deze kaart is niet bruikbaar.") : card->message);
    const std::optional<qint64> orderId = largeIntegerHeader(request, QStringLiteral("orderId"));
    const FakeOrder *order = orderId ? fakeorders::findOrder(state, int(*orderId)) : nullptr;
    if (!order || !fakeorders::isOpen(*order))
        return refused(QStringLiteral("Bestelling niet gevonden of al afgerond."));
    const QString sentAmount = request.header(QStringLiteral("moneyToCharge"));
    const std::optional<qint64> amount = amountCents(sentAmount);
    if (!amount || *amount <= 0)
        return refused(QStringLiteral("Ongeldig bedrag."));
    const qint64 balance = amountCents(card->currentBalance).value_or(0);
    if (*amount > balance)
        return refused(QStringLiteral("Onvoldoende saldo."));

    FakeCardCharge charge;
    charge.kind = *kind;
    charge.cardId = card->id;
    charge.cardCode = card->code;
    charge.orderId = order->id;
    charge.amount = sentAmount;
    charge.takenCents = *amount;
    charge.automatic = true;
    state.cards.charges.append(charge);
    card->currentBalance = amountText(balance - *amount);

    FakeResponse answer = chargeAnswer(*amount, balance, balance - *amount);
    answer.dropConnection = number == script.dropAnswerOfRequest;
    return answer;
}

} // namespace

int FakeCards::chargeCount(const QString &code) const
{
    QStringList ids;
    for (const FakeCard &card : cards) {
        if (card.code.compare(code, Qt::CaseInsensitive) == 0
            || card.code.compare(QStringLiteral("VX") + code, Qt::CaseInsensitive) == 0)
            ids << card.id;
    }
    int count = 0;
    for (const FakeCardCharge &charge : charges) {
        if (!charge.cancelled && ids.contains(charge.cardId))
            ++count;
    }
    return count;
}

void registerCardChargeResources(FakeServer &server)
{
    using namespace routerules;
    // The code and the amount travel as they are, the kind as its ordinal.
    server.route(QStringLiteral("GET"), QStringLiteral("ChargeGiftCard"), memberOnly(server, chargeGiftCard),
                 {{integer("cardType"), raw(text("cardIdentifier")), integer("orderId"), raw(amount("moneyToCharge"))}});
}
