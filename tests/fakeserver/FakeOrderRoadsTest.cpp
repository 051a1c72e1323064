// The roads an order takes after its sale, request by request against the demo venue: a paid
// order collected, a reservation paid at the counter, a refund counted at the till that made
// it, seats blocked into a capacity group, personal promo codes spent, an empty table booking
// given up, a visitor's history, card payments that must have been charged, card visits undone.

#include "DemoVenueClient.h"

#include "DemoCollection.h"
#include "FakeSeats.h"
#include "ServerDates.h"
#include "platform/Currency.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace DemoCollectionIds;

// Payment type and till ids as the requests send them.
constexpr int Cash = 1;
constexpr int ReservationPayment = 7;
constexpr int FoyerTill = 18;
constexpr int SecondTill = 19;

class FakeOrderRoads : public DemoVenueClient
{
protected:
    // Builds commit lines that carry only the item and order ids, with no count or price; that is
    // enough to name lines for a collection or a book-back.
    static QJsonArray demoLines(int orderId, const QList<int> &orderItemIds)
    {
        QJsonArray lines;
        for (int id : orderItemIds)
            lines.append(QJsonObject{{"orderItemId", id}, {"orderId", orderId}});
        return lines;
    }

    // Price in cents of the show's first ticket type. finishedSale prices by the adult type
    // instead.
    qint64 demoTicketPrice() { return show().ticketTypes.at(0).salePriceCents; }
    // Reads the stored state of one line straight from the server state, not through a request.
    bool taken(int orderItemId) { return server.state().orders.lineStates.value(orderItemId).ticketTaken; }

    // Checks hasError and the exact message, but not the status.
    static void expectRefused(const HttpAnswer &answer, const QString &message)
    {
        EXPECT_TRUE(parsed(answer)["hasError"].toBool()) << answer.body.toStdString();
        EXPECT_EQ(messageOf(answer), message);
    }
    // Passes only a 200 answer without hasError; the message is printed when it fails.
    static void expectAccepted(const HttpAnswer &answer)
    {
        EXPECT_EQ(answer.status, 200);
        EXPECT_FALSE(parsed(answer)["hasError"].toBool()) << messageOf(answer).toStdString();
    }

    // Sells one ticket with the given header changes, then commits the first returned order with
    // one cash payment of the adult price. The commit must succeed, and the order id is returned.
    int finishedSale(const QList<HttpHeader> &changed = {})
    {
        const QJsonObject sold = sell(1, 0, changed);
        const int orderId = sold["orderDetails"].toArray().first()["OrderId"].toInt();
        expectAccepted(commit(orderId, linesOf(sold), {payment(Cash, show().ticketType(adult())->salePriceCents)}));
        return orderId;
    }

    // What OrderedPaymentTypes answers for cash at a till today.
    Currency cashTurnover(int tillId)
    {
        // The window runs from midnight today to midnight tomorrow, so every sale made during the
        // test falls inside it.
        const QDate today = QDate::currentDate();
        const QJsonObject answer =
            parsed(ask("GET", QStringLiteral("OrderedPaymentTypes"),
                       {{"fromDateTime", serverDateText(QDateTime(today, QTime(0, 0))).toUtf8()},
                        {"toDateTime", serverDateText(QDateTime(today.addDays(1), QTime(0, 0))).toUtf8()},
                        {"tilloraIdPayments", QByteArray::number(tillId)}}));
        for (const QJsonValue &row : answer["orderPayments"].toArray()) {
            // The first cash row wins. An amount that does not parse becomes Currency::max(),
            // which no expected sum equals. A till with no cash row gives a default Currency.
            if (row["paymentTypeId"].toInt() == Cash)
                return Currency::fromJson(row["amount"]).value_or(Currency::max());
        }
        return Currency();
    }

    HttpAnswer bookBack(int orderId, const QJsonArray &lines, int tillId)
    {
        // The refund always goes as payment type 1, and the till header decides whose turnover it
        // lands in. An empty line list is sent as [], which the tests use to book back a whole
        // reservation.
        return ask("POST", QStringLiteral("BookbackOrderItems"),
                   {{"tilloraMode", "Afgehaald"}, {"orderId", QByteArray::number(orderId)}, {"paymentTypeId", "1"},
                    {"bookbackTilloraId", QByteArray::number(tillId)}},
                   lines.isEmpty() ? QByteArray("[]") : QJsonDocument(lines).toJson(QJsonDocument::Compact));
    }
};

TEST_F(FakeOrderRoads, APaidOrderHandsOverTheLinesNotYetCollectedOnceAndWithoutPayment)
{
    // These headers turn a commit into a collection with printed tickets.
    const QList<HttpHeader> collect = {{"tilloraMode", "Afhalen"}, {"needHardcopy", "True"}, {"ticketManagerType", "Bon"}};
    struct Refusal
    {
        const char *name;
        QList<int> lines;
        QJsonArray payments;
        QString message;
    };
    // The first refusal names a good line before an already collected one. Checking 980101 after
    // each refusal shows that a refused collection takes none of its lines.
    const Refusal refusals[] = {
        {"a line collected before", {980101, 980103}, {}, "Orderregel 980103 is al afgehaald."},
        {"a payment on a paid order", {980101}, {payment(Cash, demoTicketPrice())},
         "De bestelling 9801 is al betaald; afhalen kost niets meer."},
        {"a line of another order", {980201}, {}, "Orderregel 980201 hoort niet bij deze bestelling."},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        expectRefused(commit(PaidOrderId, demoLines(PaidOrderId, r.lines), r.payments, collect), r.message);
        EXPECT_FALSE(taken(980101));
    }

    // Two lines are collected with no payment, since the order is already paid.
    const HttpAnswer collected = commit(PaidOrderId, demoLines(PaidOrderId, {980101, 980102}), {}, collect);
    expectAccepted(collected);
    EXPECT_EQ(parsed(collected)["TransactieStatus"].toInt(), 0);
    // The tickets handed over now are printed, not the one collected before.
    EXPECT_EQ(parsed(collected)["ClientPrintLineA"].toString().count(QStringLiteral("<p>")), 2);
    EXPECT_TRUE(taken(980101));
    EXPECT_TRUE(taken(980102));
    EXPECT_EQ(server.state().orders.order(PaidOrderId)->status, 0);

    // A line collected a moment ago is now refused, just like the seeded one.
    expectRefused(commit(PaidOrderId, demoLines(PaidOrderId, {980102}), {}, collect),
                  QStringLiteral("Orderregel 980102 is al afgehaald."));
}

TEST_F(FakeOrderRoads, AReservationIsPaidForTheLinesCollectedAndGivesUpTheOthers)
{
    const QList<HttpHeader> collect = {{"tilloraMode", "AfhalenReservering"}};
    const qint64 price = demoTicketPrice();
    struct Refusal
    {
        const char *name;
        QJsonArray payments;
        QString message;
    };
    // The coverage message states both sums. With a price of 3250 cents, the payment is
    // amountText(3250) against amountText(6500) for the two lines.
    const Refusal refusals[] = {
        {"one ticket's price for two", {payment(Cash, price)},
         QStringLiteral("De betalingen (%1) dekken het bedrag van de bestelling (%2) niet.")
             .arg(amountText(price), amountText(2 * price))},
        {"reserved again", {payment(ReservationPayment, 0)},
         "De bestelling 9802 is al een reservering; kies een betaalwijze om af te rekenen."},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        expectRefused(commit(ReservationOrderId, demoLines(ReservationOrderId, {980201, 980202}), r.payments, collect),
                      r.message);
        // The order keeps status 2 after each refusal; after the paid collection below it reads 0.
        EXPECT_EQ(server.state().orders.order(ReservationOrderId)->status, 2);
    }

    // Only 980201 is collected and paid for one ticket. Its sibling 980202 is given up, and its
    // line must vanish from the programme.
    expectAccepted(commit(ReservationOrderId, demoLines(ReservationOrderId, {980201}), {payment(Cash, price)}, collect));
    const FakeOrder *order = server.state().orders.order(ReservationOrderId);
    EXPECT_EQ(order->status, 0);
    EXPECT_TRUE(order->isPayed);
    EXPECT_TRUE(taken(980201));
    EXPECT_EQ(server.state().programme.orderLine(ReservationOrderId, 980202), nullptr);
    expectRefused(commit(ReservationOrderId, demoLines(ReservationOrderId, {980201}), {}, collect),
                  QStringLiteral("Orderregel 980201 is al afgehaald."));
}

TEST_F(FakeOrderRoads, ATillsTurnoverCountsTheRefundsItMadeAndNoTestOrder)
{
    const Currency foyerBefore = cashTurnover(FoyerTill);
    const Currency secondBefore = cashTurnover(SecondTill);
    const Currency price = Currency::fromCents(show().ticketType(adult())->salePriceCents);

    // Two real sales and a test order are made. The foyer turnover must grow by exactly two
    // prices, so the test order is not counted.
    const int orderId = finishedSale();
    finishedSale({});
    const QJsonObject test = sell(1, 0);
    expectAccepted(commit(test["orderDetails"].toArray().first()["OrderId"].toInt(), linesOf(test),
                          {payment(Cash, show().ticketType(adult())->salePriceCents)}, {{"isTestOrder", "True"}}));
    EXPECT_EQ(cashTurnover(FoyerTill), foyerBefore + price + price);

    // The first line of the first sale is the one booked back.
    const int line = parsed(ask("GET", QStringLiteral("GetOrderDetails"), {{"orderId", QByteArray::number(orderId)}}))
                         ["orderDetails"].toArray().first()["OrderItemId"].toInt();
    expectRefused(bookBack(orderId, demoLines(orderId, {line}), 77),
                  QStringLiteral("Kassa 77 is niet bekend; de terugboeking hoort bij een kassa."));
    // The refund is made at the second till. That till's cash drops by one price, while the foyer,
    // where the sale was made, keeps both sales.
    expectAccepted(bookBack(orderId, demoLines(orderId, {line}), SecondTill));
    EXPECT_EQ(cashTurnover(SecondTill), secondBefore - price);
    EXPECT_EQ(cashTurnover(FoyerTill), foyerBefore + price + price);
}

TEST_F(FakeOrderRoads, BookingBackAReservationRefundsNothing)
{
    const Currency before = cashTurnover(FoyerTill);
    // A reservation was never paid, so booking it back whole leaves the cash turnover as it was.
    expectAccepted(bookBack(ReservationOrderId, {}, FoyerTill));
    EXPECT_EQ(cashTurnover(FoyerTill), before);
}

TEST_F(FakeOrderRoads, BlockingMovesSeatsIntoTheGroupAndASaleTakesOnlyAFreeSeatOfItsRank)
{
    FakeSeatPlan *plan = fakeseats::planOf(server.state(), showId);
    ASSERT_NE(plan, nullptr);
    // freeSeat searches only this snapshot, taken before any blocking, so it is called before
    // block runs.
    const QList<FakeSeat> now = fakeseats::seatsNow(server.state(), showId, -1, -1);
    // Returns the id of the skip-th free seat of a rank, counting from 0: skip-- == 0 holds on the
    // first match for 0 and on the second for 1. For RankFirst only stalls seats count, and for
    // other ranks any group does. It gives 0 when nothing matches, which the assertion catches.
    auto freeSeat = [&](int rankId, int skip) {
        for (const FakeSeat &seat : now) {
            const bool inStalls = rankId != DemoIds::RankFirst || seat.capacityGroupId == DemoIds::GroupStalls;
            if (seat.status == QLatin1String("0") && seat.rankId == rankId && inStalls && skip-- == 0)
                return seat.id;
        }
        return qint64(0);
    };
    const qint64 blocked = freeSeat(DemoIds::RankFirst, 0);
    const qint64 sellable = freeSeat(DemoIds::RankFirst, 1);
    const qint64 otherRank = freeSeat(DemoIds::RankSecond, 0);
    ASSERT_TRUE(blocked && sellable && otherRank);
    const int stallsBefore = stalls().capacity;
    const int wheelchairBefore = show().capacity(DemoIds::RankFirst, DemoIds::GroupWheelchair)->capacity;
    // Always acts on the one blocked seat in RankFirst. Mode 0 moves it into the group and mode 1
    // gives it back, as the counts below show.
    auto block = [&](int groupId, const char *mode) {
        return ask("GET", QStringLiteral("BlockadeSeatmapSeats"),
                   {{"showId", QByteArray::number(showId)}, {"rankId", QByteArray::number(DemoIds::RankFirst)},
                    {"capacityGroupId", QByteArray::number(groupId)}, {"seatingblockingMode", mode},
                    {"seats", QByteArray::number(blocked)}});
    };

    // The balcony group has no places in this rank, so the block is refused. The counts after the
    // next block show it moved nothing.
    expectRefused(block(DemoIds::GroupBalcony, "0"),
                  QStringLiteral("Capaciteitsgroep %1 heeft geen plaatsen in deze rang.").arg(DemoIds::GroupBalcony));
    expectAccepted(block(DemoIds::GroupWheelchair, "0"));
    // One seat moved: the stalls lose a place and the wheelchair group gains one.
    EXPECT_EQ(stalls().capacity, stallsBefore - 1);
    EXPECT_EQ(show().capacity(DemoIds::RankFirst, DemoIds::GroupWheelchair)->capacity, wheelchairBefore + 1);

    struct Case
    {
        const char *name;
        qint64 seat;
        QString refusal;
    };
    const Case cases[] = {
        {"a blocked seat", blocked, QStringLiteral("Stoel %1 is geblokkeerd.").arg(blocked)},
        {"a seat of another rank", otherRank,
         QStringLiteral("Stoel %1 hoort niet bij de rang van deze kaartsoort.").arg(otherRank)},
        {"a free seat of the ticket's rank", sellable, QString()},
    };
    // Each sale asks for one seat. An empty refusal means the sale must pass with an empty
    // message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject answer = sell(1, 0, {{"SeatsIdCsv", QByteArray::number(c.seat)}});
        EXPECT_EQ(answer["hasError"].toBool(), !c.refusal.isEmpty());
        EXPECT_EQ(answer["message"].toString(), c.refusal);
    }

    // Given back, the seat returns into the group chosen for it.
    expectAccepted(block(DemoIds::GroupStalls, "1"));
    // Given back into the stalls, both counts return to where they started.
    EXPECT_EQ(stalls().capacity, stallsBefore);
    EXPECT_EQ(show().capacity(DemoIds::RankFirst, DemoIds::GroupWheelchair)->capacity, wheelchairBefore);
}

TEST_F(FakeOrderRoads, APersonalPromoCodeIsSpentByTheOrderThatCarriedIt)
{
    // Builds the PromoCodes header: a percent-encoded JSON array with one code and its global
    // flag.
    auto promo = [](const char *code, bool global) {
        return QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(QJsonArray{QJsonObject{
            {"Value", QString::fromUtf8(code)}, {"IsGlobalPromoCode", global}}}).toJson(QJsonDocument::Compact)));
    };
    const QJsonObject spent = sell(1, 0, {{"PromoCodes", promo("GEBRUIKT-0502", false)}});
    EXPECT_TRUE(spent["hasError"].toBool());
    EXPECT_EQ(spent["message"].toString(), QStringLiteral("De promotiecode GEBRUIKT-0502 is al verbruikt."));

    // Two orders carry the same personal code; the first one committed spends it.
    const QJsonObject first = sell(1, 0, {{"PromoCodes", promo("VRIEND-0501", false)}});
    // The second order with the same personal code is committed only after the first has spent it.
    const QJsonObject second = sell(1, 0, {{"PromoCodes", promo("VRIEND-0501", false)}});
    const QJsonObject global = sell(1, 0, {{"PromoCodes", promo("VOORJAAR", true)}});
    const qint64 price = show().ticketType(adult())->salePriceCents;
    auto commitSold = [&](const QJsonObject &sold) {
        return commit(sold["orderDetails"].toArray().first()["OrderId"].toInt(), linesOf(sold), {payment(Cash, price)});
    };
    expectAccepted(commitSold(first));
    auto used = [&](const char *code) {
        return parsed(ask("GET", QStringLiteral("GetPromoCode"), {{"code", code}}))["promoCodeModel"].toObject()["used"].toBool();
    };
    EXPECT_TRUE(used("VRIEND-0501"));
    // The code is checked again at commit, so the second order is refused even though it carried
    // the code before it was spent.
    expectRefused(commitSold(second), QStringLiteral("De promotiecode VRIEND-0501 is al verbruikt."));
    const QJsonObject third = sell(1, 0, {{"PromoCodes", promo("VRIEND-0501", false)}});
    // A new sale with the spent code is refused at sale time already.
    EXPECT_EQ(third["message"].toString(), QStringLiteral("De promotiecode VRIEND-0501 is al verbruikt."));
    expectAccepted(commitSold(global));
    // The global code stays unused after its order is committed.
    EXPECT_FALSE(used("VOORJAAR"));
}

TEST_F(FakeOrderRoads, ANewTableBookingIsAReservationUntilItsFirstLine)
{
    // Books one table for two seats with no visitor, and returns the order id the server opens for
    // the booking.
    auto book = [&](int tableId) {
        const QJsonObject booking{{"Id", 0}, {"TableIds", QJsonArray{QJsonObject{{"TableId", tableId}, {"SeatCount", 2}}}},
                                  {"TransactionId", 0}, {"VisitorId", 0}, {"SeatCount", 2}};
        return parsed(ask("POST", QStringLiteral("SaveHorecaTable"), {}, QJsonDocument(booking).toJson()))["orderId"].toInt();
    };
    auto statusOf = [&](int orderId) {
        return parsed(ask("GET", QStringLiteral("GetOrderDetails"), {{"orderId", QByteArray::number(orderId)}}))["orderStatus"]
            .toInt();
    };
    // Only unblocked tables are booked, and two are needed, one per booking.
    QList<int> freeTables;
    for (const FakeHorecaTableDef &table : server.state().horeca.tables) {
        if (!table.blocked)
            freeTables.append(table.id);
    }
    ASSERT_GE(freeTables.size(), 2);
    const int empty = book(freeTables.at(0));
    ASSERT_GT(empty, 0);
    // A booking without lines holds status 2, the status the reservation order keeps above.
    EXPECT_EQ(statusOf(empty), 2);

    // Given up: its tables are released, then the reservation is booked back whole, once.
    expectAccepted(ask("GET", QStringLiteral("DeleteOrderFromHorecaTableOrders"), {{"OrderId", QByteArray::number(empty)}}));
    expectAccepted(bookBack(empty, {}, FoyerTill));
    // A second book-back of the same reservation is refused, so it is booked back only once.
    expectRefused(bookBack(empty, {}, FoyerTill), QStringLiteral("Deze reservering is al teruggeboekt."));

    // A bill starts on the booking with its first product.
    const int withBill = book(freeTables.at(1));
    const FakeShopProduct &product = server.state().horeca.products.first();
    // The first horeca product is added as a shop product, priced from its own cents and sent in
    // the reservation-collection mode. After it, the order's status reads 3.
    const QJsonObject item{{"orderId", withBill}, {"count", 1}, {"ticketTypeId", product.ticketTypeId},
                           {"salePrice", moneyJson(product.salePriceCents)}, {"showId", showId}, {"isShopProduct", true}};
    expectAccepted(ask("POST", QStringLiteral("AddOrderItem"),
                       {{"TilloraMode", "AfhalenReservering"}, {"IsWaitingList", "False"}, {"VisitorId", "0"},
                        {"SeatsIdCsv", ""}, {"PromoCodes", ""}},
                       QJsonDocument(item).toJson(QJsonDocument::Compact)));
    EXPECT_EQ(statusOf(withBill), 3);
}

TEST_F(FakeOrderRoads, AVisitorsHistoryHoldsTheOrdersPlacedForThemSince)
{
    // The history is asked for the first stored visitor, over a window from five years back to
    // tomorrow.
    const QByteArray visitor = QByteArray::number(server.state().visitors.first().id);
    auto historyOrderIds = [&] {
        const QDateTime now = QDateTime::currentDateTime();
        QList<int> ids;
        for (const QJsonValue &row :
             parsed(ask("GET", QStringLiteral("GetOrderHistory"),
                        {{"searchstring", ""}, {"visitorId", visitor},
                         {"fromDateTime", serverDateText(now.addYears(-5)).toUtf8()},
                         {"toDateTime", serverDateText(now.addDays(1)).toUtf8()}}))["orderHistory"]
                 .toArray())
            ids.append(row["orderId"].toInt());
        return ids;
    };
    const QList<int> before = historyOrderIds();
    const int orderId = finishedSale({{"VisitorId", visitor}});
    const QList<int> after = historyOrderIds();
    EXPECT_FALSE(before.contains(orderId));
    EXPECT_TRUE(after.contains(orderId));
    // Every non-zero order listed before must still be listed after; entries with id 0 are left
    // out of this check.
    for (int seeded : before) {
        if (seeded != 0) {
            EXPECT_TRUE(after.contains(seeded)) << seeded;
        }
    }
}

TEST_F(FakeOrderRoads, ACardPaymentStandsOnlyOnACharge)
{
    const QJsonObject sold = sell(1, 0);
    const int orderId = sold["orderDetails"].toArray().first()["OrderId"].toInt();
    const qint64 price = show().ticketType(adult())->salePriceCents;
    // Fatima's gift card holds 40,00.
    const QJsonArray byCard{QJsonObject{{"paymentTypeId", 5}, {"amount", moneyJson(price)}, {"externalTypeId", 2},
                                        {"externalRef1", "VXW-0503-1190"}, {"externalRef2", ""}}};
    // The gift card payment is refused while nothing has been charged for it. The same commit is
    // accepted once ChargeGiftCard has taken the price for this order.
    expectRefused(commit(orderId, linesOf(sold), byCard),
                  QStringLiteral("De betaling met kaart VXW-0503-1190 (%1) is niet van de kaart afgeschreven.")
                      .arg(amountText(price)));
    expectAccepted(ask("GET", QStringLiteral("ChargeGiftCard"),
                       {{"cardType", "3"}, {"cardIdentifier", "VXW-0503-1190"}, {"orderId", QByteArray::number(orderId)},
                        {"moneyToCharge", amountText(price).toUtf8()}}));
    expectAccepted(commit(orderId, linesOf(sold), byCard));
}

TEST_F(FakeOrderRoads, AVisitIsUndoneOnlyForItsCardKindAndShow)
{
    const QByteArray show = QByteArray::number(showId);
    // A visit is registered with card kind 1 for this show; its id is what the undo names.
    const QString visitId = parsed(ask("GET", QStringLiteral("RegisterCardVisit"),
                                       {{"cardType", "1"}, {"cardIdentifier", "CV12345678"}, {"showId", show}}))["VisitId"]
                                .toString();
    ASSERT_FALSE(visitId.isEmpty());
    struct Case
    {
        const char *name;
        QByteArray cardType;
        QByteArray showId;
        QString refusal;
    };
    // Order matters: the accepted undo must come before the last case, which then finds the visit
    // gone.
    const Case cases[] = {
        {"another card kind", "0", show, QStringLiteral("De aanmelding %1 hoort bij een ander soort kaart.").arg(visitId)},
        {"another show", "1", QByteArray::number(showId + 1),
         QStringLiteral("De aanmelding %1 hoort bij een andere voorstelling.").arg(visitId)},
        {"its own kind and show", "1", show, QString()},
        {"undone before", "1", show, QStringLiteral("Aanmelding niet gevonden.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = ask("GET", QStringLiteral("CancelVisitCard"),
                                      {{"cardType", c.cardType}, {"cardIdentifier", "CV12345678"}, {"showId", c.showId},
                                       {"visitId", visitId.toUtf8()}});
        if (c.refusal.isEmpty())
            expectAccepted(answer);
        else
            expectRefused(answer, c.refusal);
    }
}

TEST_F(FakeOrderRoads, TheEventIsToldFromTheShowsOwnData)
{
    // The show is changed in the server state directly, and GetEvent must answer from these
    // fields; the empty watch advice must come back empty.
    show().event.performer = QStringLiteral("Gezelschap Proef");
    show().event.watchAdvice = QString();
    show().memo = QStringLiteral("Met nagesprek.");
    show().genreId = 2;
    const QJsonObject event =
        parsed(ask("GET", QStringLiteral("GetEvent"), {{"showId", QByteArray::number(showId)}}))["showEvent"].toObject();
    EXPECT_EQ(event["performer"].toString(), QStringLiteral("Gezelschap Proef"));
    EXPECT_EQ(event["watchAdvice"].toString(), QString());
    EXPECT_EQ(event["text"].toString(), QStringLiteral("Met nagesprek."));
    // Genre 2 is answered by its name.
    EXPECT_EQ(event["genrename"].toString(), QStringLiteral("Muziek"));
    EXPECT_EQ(event["tijdstart"].toString(), serverDateText(show().start));
}

TEST_F(FakeOrderRoads, TheServerReadsTheTokenAsSentAndDatesInItsOneForm)
{
    const QByteArray token = server.state().member.bearerToken.toUtf8();
    struct Case
    {
        const char *name;
        QByteArray authorization;
        QByteArray from;
        int status;
    };
    // Dates must have milliseconds and a trailing Z. For 2020-06-10T03:00:00.000Z, left(19) plus Z
    // gives 2020-06-10T03:00:00Z, and left(23) gives 2020-06-10T03:00:00.000; both are refused
    // with 400. Only fromDateTime varies, and toDateTime stays well formed.
    const QByteArray day = serverDateText(QDateTime::currentDateTime()).toUtf8();
    const Case cases[] = {
        {"the token as it is", "Bearer " + token, day, 200},
        {"the token URL-encoded", "Bearer%20" + token, day, 401},
        {"a date without milliseconds", "Bearer " + token, day.left(19) + "Z", 400},
        {"a date without Z", "Bearer " + token, day.left(23), 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = send({"GET", QStringLiteral("GetOrderHistory"),
                                        {{"Authorization", c.authorization}, {"searchstring", ""}, {"visitorId", "0"},
                                         {"fromDateTime", c.from}, {"toDateTime", day}},
                                        {}});
        EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
        // Every answer, accepted or refused, carries hasError.
        EXPECT_EQ(parsed(answer).contains("hasError"), true);
    }
}

TEST_F(FakeOrderRoads, TheMemberLoginCarriesEveryLoginHeader)
{
    // Each of the four login headers is left out in turn. The answer must be 400 and name the
    // header left out.
    const QList<HttpHeader> all = {{"m", "DEMO"}, {"pw", "xxxxxcjbixxxxx"}, {"c", "nl-NL"}, {"Lan", "False"}};
    for (const HttpHeader &left : all) {
        SCOPED_TRACE(left.first.toStdString());
        QList<HttpHeader> headers = all;
        // removeOne drops the first equal header, the only one here since all names differ.
        headers.removeOne(left);
        const HttpAnswer answer = send({"GET", QStringLiteral("Loginmember"), headers, {}});
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(messageOf(answer), QStringLiteral("De header %1 ontbreekt.").arg(QString::fromUtf8(left.first)));
    }
}

} // namespace
