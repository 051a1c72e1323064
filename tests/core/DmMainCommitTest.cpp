// Finishing and reading orders through the main data module against the fake server: a whole
// sale from the first line to a book-back, reservations, ticket status, loading and the
// commit log.

#include "DmMainOrderFixture.h"

#include "platform/Log.h"
#include "platform/OrderedJson.h"
#include "platform/ServerDateTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace ordertest;
using testsupport::waitUntil;

namespace {

class DmMainCommit : public DmMainOrderFixture {
protected:
    // print is passed as OrderCommit's first flag and mail as its third; the other two stay false.
    TServerResult commit(bool print = true, bool mail = false)
    {
        std::optional<TServerResult> result;
        main->OrderCommit(print, false, mail, false, [&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    TServerResult load(int orderId)
    {
        std::optional<TServerResult> result;
        main->OrderLoad(orderId, [&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    // Books back through till 18 with payment type 1, the values the request headers carry. The
    // fallback -2 marks a timeout and stays distinct from -1 (refused by the till) and 0 (refused
    // by the server), both seen below.
    std::pair<TServerResult, int> bookback(bool removeOrder = false)
    {
        std::optional<std::pair<TServerResult, int>> reported;
        main->OrderBookback(18, 1, [&](const TServerResult &r, int id) { reported = {r, id}; }, removeOrder);
        EXPECT_TRUE(waitUntil([&] { return reported.has_value(); }));
        return reported.value_or(std::pair{TServerResult(), -2});
    }

    // Unchecks every line, then checks only the given ids.
    void checkOnly(const QList<int> &ids)
    {
        main->OrderSelectAllItems(false);
        for (int id : ids)
            main->SetIsCheckedFlag(id, true);
    }

    // Returns -1 when the line is not in the details table, so a missing line never reads as a
    // real 0 or 1.
    int lineValue(int orderItemId, const char *field) const
    {
        const int row = main->TableOrderDetails->findRow({"OrderItemId"}, {orderItemId});
        return row < 0 ? -1 : main->TableOrderDetails->valueAt(row, field).toInt();
    }
};

// ------------------------------------------------------------------ a whole sale

TEST_F(DmMainCommit, AWholeSaleFromFirstLineToBookBack)
{
    QList<TBookbackMessage> bookbacks;
    int committed = 0;
    int loaded = 0;
    TMsg::Subscribe<TBookbackMessage>([&](const TBookbackMessage &m) { bookbacks.append(m); });
    TMsg::Subscribe<TOrderIsCommitedMessage>([&](const TOrderIsCommitedMessage &) { ++committed; });
    TMsg::Subscribe<TOrderIsLoaded>([&](const TOrderIsLoaded &) { ++loaded; });

    const FakeShow &show = eveningShow();
    // Ticket type ids are the show id × 100 plus an offset: +1 is the adult ticket at 32.50 and
    // +20 the drink at 3.50, as the payment sum below shows.
    const int base = show.id * 100;
    // The seats already taken before this test. soldMatches expects this plus the adults sold;
    // drinks take no seat, so adding two leaves the count at 3.
    const int start = takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls);
    auto soldMatches = [&](int expected) {
        EXPECT_EQ(takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls), start + expected);
    };

    // Three adults and two drinks, then one adult less.
    addTickets(show, base + 1, 3);
    soldMatches(3);
    // The till's own count follows the server's right after adding.
    EXPECT_EQ(takenInTill(DemoIds::RankFirst, DemoIds::GroupStalls), start + 3);
    addTickets(show, base + 20, 2);
    soldMatches(3);
    std::optional<bool> deleted;
    // The last line is an adult, so deleting it returns one seat on the server (count drops to 2).
    // Four lines remain: two drinks and two adults.
    main->OrderDeleteItems(lineIds().last(), [&](bool orderDeleted, bool) { deleted = orderDeleted; });
    ASSERT_TRUE(waitUntil([&] { return deleted.has_value(); }));
    soldMatches(2);
    const int orderId = main->CurrentOrderId();
    const QList<int> kept = lineIds();
    ASSERT_EQ(kept.size(), 4);

    // Commit with two payment rows: 2 x 32.50 + 2 x 3.50 = 72.00.
    addPayment(1, Currency::fromUnits(50));
    // 50.00 in cash plus 22.00 by PIN reference pays the 72.00. The amounts reach the
    // orderPayments header as plain JSON numbers.
    addPayment(2, Currency::fromCents(2200), QStringLiteral("PIN-REF-1"));
    const TServerResult result = commit();
    EXPECT_FALSE(result.HasError()) << result.Message.toStdString();
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(main->ReqCommitOrder->asInteger("OrderId"), orderId);
    EXPECT_EQ(server->state().orders.order(orderId)->status, 0);
    EXPECT_TRUE(server->state().orders.order(orderId)->isPayed);
    soldMatches(2);

    // The header values reflect the till's setup: mode, order, till and account names, no visitor,
    // and the evening show as the active show.
    const RecordedRequest request = server->requestsFor("CommitOrder").last();
    EXPECT_EQ(request.header("tilloraMode"), "VerkopenNormaal");
    EXPECT_EQ(request.header("orderId"), QString::number(orderId));
    EXPECT_EQ(request.header("VisitorId"), "0");
    EXPECT_EQ(request.header("tilloraName"), "Kassa Foyer");
    EXPECT_EQ(request.header("accountName"), "Mila Manager");
    EXPECT_EQ(request.header("needHardcopy"), "False");  // no ticket printer set up
    EXPECT_EQ(request.header("ticketManagerType"), "NoPrinter");
    EXPECT_EQ(request.header("needAddressHardCopy"), "False");
    EXPECT_EQ(request.header("sendMail"), "False");
    EXPECT_EQ(request.header("isTestOrder"), "False");
    EXPECT_EQ(request.header("activeShowId"), QString::number(show.id));
    EXPECT_TRUE(request.hasHeader("sourceIPAddress"));
    EXPECT_EQ(request.header("eTicketCulture"), "nl-NL");
    EXPECT_EQ(request.header("orderPayments").toStdString(),
              R"([{"externalTypeId":0,"paymentTypeId":1,"amount":50,"externalRef2":"","externalRef1":""},)"
              R"({"externalTypeId":0,"paymentTypeId":2,"amount":22,"externalRef2":"","externalRef1":"PIN-REF-1"}])");
    // The lines as the till holds them, member by member, in the till's order.
    const OrderedJson lines = OrderedJson::parse(request.body.toStdString());
    ASSERT_TRUE(lines.is_array());
    ASSERT_EQ(lines.size(), 4u);
    OrderedJson expected = OrderedJson::array();
    // The body is exactly GetSelectedOrderItems as JSON, so the member order of ToJson is part of
    // the request format.
    for (const TOrderDetail &detail : main->GetSelectedOrderItems())
        expected.push_back(detail.ToJson());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines[0]["orderItemId"], kept.first());
    EXPECT_EQ(lines[0]["salePrice"].dump(), "3.5");
    EXPECT_EQ(lines[3]["salePrice"].dump(), "32.5");
    EXPECT_EQ(lines[3]["orderStatus"], 3);
    EXPECT_EQ(lines[3]["showDateTimeStart"], formatServerDateTime(show.start).toStdString());

    // The till resets after a commit; the order is then loaded again.
    main->ResetTillora(false, false, false);
    EXPECT_FALSE(load(orderId).HasError());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(main->CurrentOrderId(), orderId);
    EXPECT_EQ(main->OrderStatus(), 0);
    EXPECT_TRUE(main->OrderIsPayed());
    EXPECT_EQ(lineIds(), kept);
    // Both payment rows come back, the first being the cash row.
    EXPECT_EQ(main->TableOrderPaymenttypesDone->recordCount(), 2);
    EXPECT_EQ(main->TableOrderPaymenttypesDone->asString("Name"), "Contant");
    EXPECT_EQ(main->TableOrderDoneInfo->asString("AccountName"), "Mila Manager");
    EXPECT_FALSE(main->VisitorIsLoaded());
    // A paid order reloads in collection mode with no visitor attached.
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::Afhalen);

    // Book one adult back.
    const int adult = kept.last();
    checkOnly({adult});
    // The selection is captured before the book-back, so the request body can be compared with the
    // line as it stood.
    main->OrderCalcTotals();
    OrderedJson selected = OrderedJson::array();
    for (const TOrderDetail &detail : main->GetSelectedOrderItems())
        selected.push_back(detail.ToJson());
    ASSERT_EQ(selected.size(), 1u);
    // The book-back creates a new order whose id is higher than the original's.
    const auto [backResult, backOrderId] = bookback();
    EXPECT_FALSE(backResult.HasError()) << backResult.Message.toStdString();
    EXPECT_GT(backOrderId, orderId);
    soldMatches(1);
    const RecordedRequest back = server->requestsFor("BookbackOrderItems").last();
    EXPECT_EQ(back.header("tilloraMode"), "Afhalen");
    EXPECT_EQ(back.header("paymentTypeId"), "1");
    EXPECT_EQ(back.header("bookbackTilloraId"), "18");
    // The body holds only the checked adult, which is sent with order status 0.
    EXPECT_EQ(OrderedJson::parse(back.body.toStdString()), selected);
    EXPECT_EQ(selected[0]["orderItemId"], adult);
    EXPECT_EQ(selected[0]["orderStatus"], 0);
    // Booked back in the book-back order's line: the panel's "Teruggeboekt in" looks that
    // line up.
    const int bookedBackIn = lineValue(adult, "BookedBackIn");
    // BookedBackIn holds the id of the negative line in the book-back order, which was created
    // later and so has the higher id.
    EXPECT_GT(bookedBackIn, adult);
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::IsTeruggeboektAndNietAfgehaald);
    EXPECT_EQ(main->CurrentOrderId(), orderId);
    ASSERT_EQ(bookbacks.size(), 1);
    // A partial book-back announces without ForceReload; the whole reservation below sets it.
    EXPECT_FALSE(bookbacks.first().ForceReload);

    // The booked-back line can be found from either side.
    std::optional<int> found;
    // The flag picks the side: false gives the order holding the given line, true the order on the
    // other side of the book-back. The negative line gives the book-back order with false and the
    // original with true; the adult line gives the reverse.
    main->GetOrderIdFromOrderDetailId(bookedBackIn, false, [&](int id) { found = id; });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    EXPECT_EQ(*found, backOrderId);
    found.reset();
    main->GetOrderIdFromOrderDetailId(bookedBackIn, true, [&](int id) { found = id; });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    EXPECT_EQ(*found, orderId) << "the negative line names the order it gives back from";
    found.reset();
    main->GetOrderIdFromOrderDetailId(adult, true, [&](int id) { found = id; });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    EXPECT_EQ(*found, backOrderId);
    found.reset();
    main->GetOrderIdFromOrderDetailId(adult, false, [&](int id) { found = id; });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    EXPECT_EQ(*found, orderId);
    found.reset();
    // With true, the book-back order id leads back to the original order, and the request says so
    // in isBookedBackOrder.
    main->GetOrderIdFromRebookOrderId(backOrderId, true, [&](int id) { found = id; });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    EXPECT_EQ(*found, orderId);
    EXPECT_EQ(server->requestsFor("GetOrderIdFromRebookId").last().header("isBookedBackOrder"), "True");
}

TEST_F(DmMainCommit, ALineIsNeverBookedBackTwice)
{
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 1, 2);
    const int orderId = main->CurrentOrderId();
    // Two adults paid in full at that ticket type's price in cents.
    addPayment(1, Currency::fromCents(2 * show.ticketType(show.id * 100 + 1)->salePriceCents));
    commit();
    load(orderId);
    const int first = lineIds().first();
    checkOnly({first});
    main->OrderCalcTotals();
    bookback();
    // The seat count after the first book-back, which the refused attempt below must leave
    // unchanged.
    const int soldAfter = takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls);

    // Checked again together with another line: the till refuses by itself.
    checkOnly({first, lineIds().last()});
    const auto [local, localId] = bookback();
    // A local refusal returns -1 and a Critical result with no message. The reason goes out as an
    // error popup, and the server saw only the first book-back.
    EXPECT_EQ(localId, -1);
    EXPECT_EQ(local.NotificationType, TNotificationType::Critical);
    EXPECT_TRUE(local.Message.isEmpty());
    EXPECT_TRUE(notified("Het aantal geselecteerde items klopt niet met het totaal. Maak een nieuwe selectie",
                         TNotificationType::ErrorPopup));
    EXPECT_EQ(server->requestsFor("BookbackOrderItems").size(), 1);

    // A till that still shows the line as standing is refused by the server, and keeps the
    // order it asked to remove.
    main->TableOrderDetails->locate("OrderItemId", first);
    main->TableOrderDetails->edit();
    // Clearing BookedBackIn makes the till treat the line as standing, so this time the request
    // reaches the server.
    main->TableOrderDetails->setValue("BookedBackIn", 0);
    main->TableOrderDetails->post();
    checkOnly({first});
    const TTilloraMode modeBefore = main->CurrentTilloraMode;
    // removeOrder is asked for, but the server's refusal (id 0) keeps the order, the mode and the
    // seat count as they were.
    const auto [refused, refusedId] = bookback(true);
    EXPECT_TRUE(refused.HasError());
    EXPECT_TRUE(refused.Message.contains("al teruggeboekt")) << refused.Message.toStdString();
    EXPECT_EQ(refusedId, 0);
    EXPECT_EQ(main->CurrentOrderId(), orderId);
    EXPECT_EQ(main->CurrentTilloraMode, modeBefore);
    EXPECT_EQ(takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls), soldAfter);
}

// ------------------------------------------------------------------ reservations

TEST_F(DmMainCommit, AReservationIsBookedBackWholeAndReloaded)
{
    // The member must allow reservations before a commit can become one.
    setMember({{"HasReservations", true}});
    QList<TBookbackMessage> bookbacks;
    TMsg::Subscribe<TBookbackMessage>([&](const TBookbackMessage &m) { bookbacks.append(m); });
    const FakeShow &show = eveningShow();
    const int start = takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls);
    addTickets(show, show.id * 100 + 1, 2);
    const int orderId = main->CurrentOrderId();

    // No payment rows at all: an empty array.
    main->SetHotPaymentTypeId(PaymentTypeReservation);
    addPayment(PaymentTypeReservation, Currency());
    commit();
    // The server stores the reservation with status 2, and the commit response reports the order
    // id as ReservationId.
    EXPECT_EQ(server->state().orders.order(orderId)->status, 2);
    EXPECT_EQ(main->ReqCommitOrder->asInteger("ReservationId"), orderId);

    load(orderId);
    EXPECT_TRUE(main->OrderIsReservation());
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::AfhalenReservering);
    // Every line is unchecked and the body is empty, yet all seats return to the start count, so a
    // reservation is booked back whole regardless of the selection.
    main->OrderSelectAllItems(false);
    main->OrderCalcTotals();
    const auto [result, backId] = bookback(true);
    EXPECT_FALSE(result.HasError()) << result.Message.toStdString();
    EXPECT_GT(backId, 0);
    EXPECT_EQ(server->requestsFor("BookbackOrderItems").last().body, "[]");
    EXPECT_EQ(takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls), start);
    EXPECT_FALSE(main->OrderIsBusy());  // removing was asked
    ASSERT_EQ(bookbacks.size(), 1);
    // The whole-reservation book-back asks listeners to reload.
    EXPECT_TRUE(bookbacks.first().ForceReload);
}

TEST_F(DmMainCommit, CommitWithoutPaymentRowsSendsAnEmptyArray)
{
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 9, 1);  // a complimentary ticket
    // No print and a mail: the ticket manager becomes ETicket, with sendMail True and needHardcopy
    // False.
    commit(false, true);
    const RecordedRequest request = server->requestsFor("CommitOrder").last();
    EXPECT_EQ(request.header("orderPayments"), "[]");
    EXPECT_EQ(request.header("ticketManagerType"), "ETicket");
    EXPECT_EQ(request.header("sendMail"), "True");
    EXPECT_EQ(request.header("needHardcopy"), "False");
}

TEST_F(DmMainCommit, TableReleaseComesBeforeTheBookBackAndOnlyASuccessIsAnnounced)
{
    setMember({{"HasReservations", true}});
    const FakeShow &show = eveningShow();
    // Reserves one adult, then puts table 3 on the order directly in the fake server's state. The
    // till is reset and reloaded so it shows that one table, and all lines are unchecked.
    auto reserveWithTable = [&] {
        addTickets(show, show.id * 100 + 1, 1);
        const int id = main->CurrentOrderId();
        addPayment(PaymentTypeReservation, Currency());
        commit();
        fakeorders::findOrder(server->state(), id)->horecaTables = {{3, "Tafel 3", 4, 1}};
        main->ResetTillora(false, false, false);
        load(id);
        EXPECT_EQ(main->tblHorecaTablesInOrder->recordCount(), 1);
        main->OrderSelectAllItems(false);
        return id;
    };
    // Wraps OrderBookbackReservation with the same wait-for-callback pattern as the fixture
    // helpers.
    auto release = [this] {
        std::optional<TServerResult> result;
        main->OrderBookbackReservation([&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    };

    const int refusedOrder = reserveWithTable();
    // The table release is refused with an error envelope. The book-back must not be sent at all,
    // so the release runs first and guards it.
    server->scriptStatus("DeleteOrderFromHorecaTableOrders", 200, 2, "De tafel is niet vrij te geven.");
    const TServerResult refused = release();
    EXPECT_TRUE(refused.HasError());
    EXPECT_TRUE(server->requestsFor("BookbackOrderItems").isEmpty());
    EXPECT_FALSE(notified("Tafel vrijgegeven", TNotificationType::Information));
    // The scripted message ends in a full stop, while the notification is matched without it.
    EXPECT_TRUE(notified("De tafel is niet vrij te geven", TNotificationType::Error));
    EXPECT_EQ(main->CurrentOrderId(), refusedOrder);

    // Without the script the retry succeeds: the release names the same order id, then the
    // book-back follows with till 18 and payment type 1.
    const TServerResult released = release();
    EXPECT_FALSE(released.HasError()) << released.Message.toStdString();
    EXPECT_EQ(server->requestsFor("DeleteOrderFromHorecaTableOrders").last().header("OrderId"),
              QString::number(refusedOrder));
    const RecordedRequest back = server->requestsFor("BookbackOrderItems").last();
    EXPECT_EQ(back.header("paymentTypeId"), "1");
    EXPECT_EQ(back.header("bookbackTilloraId"), "18");
    EXPECT_TRUE(notified("Tafel vrijgegeven", TNotificationType::Information));
    // The server's order has no tables left, and removing the order leaves the till idle.
    EXPECT_TRUE(server->state().orders.order(refusedOrder)->horecaTables.isEmpty());
    EXPECT_FALSE(main->OrderIsBusy());
}

// ------------------------------------------------------------------ ticket status, loading, nothing to do

TEST_F(DmMainCommit, TicketStatusChangesOnlyWhatIsCheckedAndReportsRefusals)
{
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 1, 2);
    // Returns the callback's flag, or false if it never came.
    auto update = [this](TTicketSetStatusType type) {
        std::optional<bool> done;
        main->UpdateTicketStatus(type, [&](bool d) { done = d; });
        EXPECT_TRUE(waitUntil([&] { return done.has_value(); }));
        return done.value_or(false);
    };

    main->OrderSelectAllItems(false);
    // With nothing checked the update fails without sending any request.
    EXPECT_FALSE(update(TTicketSetStatusType::SetIsTakenStatus));
    EXPECT_TRUE(server->requestsFor("TicketUpdate").isEmpty());

    const int taken = lineIds().first();
    checkOnly({taken});
    EXPECT_TRUE(update(TTicketSetStatusType::SetIsTakenStatus));
    const RecordedRequest request = server->requestsFor("TicketUpdate").last();
    // The status type travels as its ordinal: SetIsTakenStatus is 4. Only the checked line's id is
    // included, and only that line turns taken.
    EXPECT_EQ(request.header("ticketSetStatusType"), "4");
    EXPECT_EQ(request.header("includedOrderDetailIds"), QString::number(taken));
    EXPECT_EQ(lineValue(taken, "TicketTaken"), 1);
    EXPECT_EQ(lineValue(lineIds().last(), "TicketTaken"), 0);

    // A refused update returns false and leaves the line's TicketTaken at 1.
    server->scriptStatus("TicketUpdate", 200, 2, "Deze kaart is al gescand.");
    checkOnly({taken});
    EXPECT_FALSE(update(TTicketSetStatusType::ClearTakenStatus));
    EXPECT_EQ(lineValue(taken, "TicketTaken"), 1);
}

TEST_F(DmMainCommit, LoadingAnUnknownOrderFindsNothing)
{
    int loaded = 0;
    TMsg::Subscribe<TOrderIsLoaded>([&](const TOrderIsLoaded &) { ++loaded; });
    // An unknown id is not an error. The till shows "Niets gevonden", still announces one load,
    // and keeps no order open.
    const TServerResult result = load(999999);
    EXPECT_FALSE(result.HasError());
    EXPECT_TRUE(notified("Niets gevonden", TNotificationType::Information));
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(main->OrderIsBusy());
    EXPECT_FALSE(main->HasOrderItems());
    EXPECT_EQ(server->requestsFor("GetOrderDetails").last().header("orderId"), "999999");
}

TEST_F(DmMainCommit, ARefusedLoadWritesNoOrderRow)
{
    // A refusal that still carries the other order's data: none of it may land in the till.
    const QJsonObject otherOrder{
        {"hasMessage", true}, {"confirmationMessage", ""}, {"hasError", true}, {"notification", 2},
        {"message", "U mag deze bestelling niet inzien."}, {"note", "van een ander"}, {"orderId", 424242},
        {"OrderIsPayed", false}, {"orderStatus", 3},
        {"orderDetails", QJsonArray{QJsonObject{{"OrderId", 424242}, {"OrderItemId", 9901}, {"SalePrice", 10}}}},
        {"paymentDetails", QJsonArray{}}, {"orderInfo", QJsonArray{}}};
    // Scripts a GetOrderDetails answer that sets hasError but still carries another order's row,
    // line and note.
    auto scriptRefusal = [this, &otherOrder] {
        FakeScript refusal;
        refusal.body = QJsonDocument(otherOrder).toJson(QJsonDocument::Compact);
        server->script("GetOrderDetails", refusal);
    };

    scriptRefusal();
    // With no order on the till, the refusal opens none.
    EXPECT_TRUE(load(424242).HasError());
    EXPECT_FALSE(main->OrderIsBusy());
    EXPECT_FALSE(main->HasOrderItems());

    // With a finished order on the till, that order stays whole: row, lines and payments made.
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 1, 1);
    const int orderId = main->CurrentOrderId();
    addPayment(1, Currency::fromCents(3250));
    commit();
    ASSERT_FALSE(load(orderId).HasError());
    const QList<int> lines = lineIds();
    ASSERT_EQ(main->TableOrderPaymenttypesDone->recordCount(), 1);
    ASSERT_EQ(main->TableOrderDoneInfo->recordCount(), 1);

    // The refusal again, now over a loaded paid order. The id, paid flag, note, lines, payments
    // and info must all stay as they were.
    scriptRefusal();
    EXPECT_TRUE(load(424242).HasError());
    EXPECT_EQ(main->CurrentOrderId(), orderId);
    EXPECT_TRUE(main->OrderIsPayed());
    EXPECT_NE(main->TableOrder->asString("Note"), "van een ander");
    EXPECT_EQ(lineIds(), lines);
    EXPECT_EQ(main->TableOrderPaymenttypesDone->recordCount(), 1);
    EXPECT_EQ(main->TableOrderDoneInfo->recordCount(), 1);
}

TEST_F(DmMainCommit, AFailedReloadKeepsTheOpenOrderWithItsLines)
{
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 1, 2);
    const int orderId = main->CurrentOrderId();
    const QList<int> lines = lineIds();
    ASSERT_EQ(lines.size(), 2);

    // Three ways a reload can fail: HTTP 500, a status-2 envelope, and a body that doesn't parse.
    const std::pair<const char *, std::function<void()>> failures[] = {
        {"HTTP 500", [this] { server->script500("GetOrderDetails"); }},
        {"error envelope", [this] { server->scriptStatus("GetOrderDetails", 200, 2, "Even niet."); }},
        {"broken body", [this] { server->scriptBroken("GetOrderDetails"); }},
    };
    int loaded = 0;
    TMsg::Subscribe<TOrderIsLoaded>([&](const TOrderIsLoaded &) { ++loaded; });
    for (const auto &[name, scriptFailure] : failures) {
        SCOPED_TRACE(name);
        scriptFailure();
        const int loadedBefore = loaded;
        EXPECT_TRUE(load(orderId).HasError());
        // Each failed load still announces TOrderIsLoaded exactly once.
        EXPECT_EQ(loaded, loadedBefore + 1);
        // The order the server still holds open stays open here, with its lines.
        EXPECT_EQ(main->CurrentOrderId(), orderId);
        EXPECT_TRUE(main->OrderIsBusyWithLockedStatus());
        EXPECT_EQ(lineIds(), lines);
        // The tables are left usable, with controls enabled again after the failure.
        EXPECT_FALSE(main->TableOrderDetails->controlsDisabled());
        EXPECT_FALSE(main->TableOrderPaymenttypesDone->controlsDisabled());
    }

    // After the failures the same open order still commits in full: every line is checked and
    // paid, and the server sets status 0.
    main->OrderSelectAllItems(true);
    addPayment(1, Currency::fromCents(2 * show.ticketType(show.id * 100 + 1)->salePriceCents));
    EXPECT_FALSE(commit().HasError());
    EXPECT_EQ(server->requestsFor("CommitOrder").last().header("orderId"), QString::number(orderId));
    EXPECT_EQ(server->state().orders.order(orderId)->status, 0);
}

TEST_F(DmMainCommit, NothingToCommitOrBookBackSendsNothing)
{
    // An empty till: the commit returns Critical with no message and status 0, the book-back
    // returns -1, and no request is sent at all.
    const TServerResult result = commit();
    EXPECT_EQ(result.NotificationType, TNotificationType::Critical);
    EXPECT_TRUE(result.Message.isEmpty());
    EXPECT_EQ(result.StatusCode, 0);
    EXPECT_EQ(bookback().second, -1);
    EXPECT_TRUE(server->requests().isEmpty());
}

// ------------------------------------------------------------------ the commit log

TEST_F(DmMainCommit, TheCommitLogShowsIdsAndAmountsButNoCardsOrVisitorData)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Logs to the temporary folder. flush writes pending lines out before the path is read, and
    // shutdown closes the file before it is opened here.
    Log::init(folder.path(), QStringLiteral("OrderLog"));

    const FakeShow &show = eveningShow();
    // A visitor with id 501, a surname and an email, so the log can be checked for leaking them.
    ASSERT_TRUE(main->TableVisitor->fillFromJson(
        rootJson("visitor", QJsonObject{{"Id", 501}, {"Lastname", "Geheimhouder"}, {"Email", "g@example.nl"}}), "visitor"));
    addTickets(show, show.id * 100 + 1, 1);
    // A card-number-like reference on payment type 3, which must not appear in the log.
    addPayment(3, Currency::fromCents(3250), QStringLiteral("6064361234567890"));
    commit();
    Log::flush();
    const QString path = Log::filePath();
    Log::shutdown();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("Commit params: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("orderId:" + QString::number(main->CurrentOrderId())));
    EXPECT_TRUE(text.contains("VisitorId:501"));
    // The log line lists the line count, the line ids in brackets and the total: one adult at
    // 32.50.
    EXPECT_TRUE(text.contains("1 lines [" + QString::number(lineIds().first()) + "], total 32.50"));
    EXPECT_TRUE(text.contains("type 3, amount 32.50"));
    EXPECT_TRUE(text.contains("Commit response: HTTP 200, OrderId " + QString::number(main->CurrentOrderId())));
    EXPECT_FALSE(text.contains("6064361234567890"));
    EXPECT_FALSE(text.contains("Geheimhouder"));
    EXPECT_FALSE(text.contains("g@example.nl"));
    // The visitor's name went to the server all the same.
    EXPECT_EQ(server->requestsFor("CommitOrder").last().header("visitorName"), "Geheimhouder");
}

} // namespace
