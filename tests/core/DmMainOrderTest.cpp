// Building an order through the main data module against the fake server: adding with the
// local checks, deleting, check marks, totals, counter mode, reservation cost, price-change
// offer and the grouped view.

#include "DmMainOrderFixture.h"

#include "platform/OrderedJson.h"

using namespace ordertest;
using testsupport::waitUntil;

namespace {

// Builds an order line with the fields the server sends; the price is given as text and parsed
// into a double, so "0.1" and "-12.5" arrive as numbers. Count is 1, and the line is neither
// booked back, taken nor a product unless extra overrides a key.
QJsonObject line(int orderItemId, int showId, int ticketTypeId, const char *price, QJsonObject extra = {})
{
    QJsonObject o{{"OrderId", 7001},          {"OrderItemId", orderItemId}, {"ShowId", showId},
                  {"ShowTitle", "Voorstelling"}, {"TicketTypeId", ticketTypeId}, {"SalePrice", QJsonValue(QString::fromLatin1(price).toDouble())},
                  {"Count", 1},               {"BookedBackIn", 0},          {"TicketTaken", false},
                  {"IsProduct", false}};
    // Any key in extra replaces the default, e.g. {"BookedBackIn", 99} makes a booked-back line.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// An empty subclass, so these tests get their own suite name.
class DmMainOrder : public DmMainOrderFixture {};

// ------------------------------------------------------------------ adding

TEST_F(DmMainOrder, TheFirstAddCreatesTheOrderAndTheServerTakesThePlaces)
{
    const FakeShow &show = eveningShow();
    // Ticket type ids are built as show id * 100 plus an offset; offset 1 is used as the adult
    // ticket throughout these tests.
    const int adult = show.id * 100 + 1;
    // The show is already partly sold, so every later count is compared with this baseline.
    const int soldBefore = takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls);

    // Without an item the till builds one from the current rank and ticket type.
    std::optional<TServerResult> status;
    // Loads the show's ticket types and capacities into the till; locate then puts the cursor on
    // the adult type, which add uses when given no item.
    main->ShowLoadStatus(show.id, true, [&](const TServerResult &r) { status = r; });
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
    CurrentShowTitle = show.title;
    ASSERT_TRUE(main->TableTicketTypes->locate("TicketTypeId", adult));

    // The seat ids travel as the SeatsIdCsv header, as checked below.
    const Added first = add(2, std::nullopt, QStringLiteral("501,502"));
    ASSERT_TRUE(first.called);
    EXPECT_FALSE(first.result.HasError()) << first.result.Message.toStdString();
    EXPECT_TRUE(first.created);
    EXPECT_EQ(main->TableOrderDetails->recordCount(), 2);
    EXPECT_EQ(first.orderItemId, lineIds().first());
    const int orderId = main->CurrentOrderId();
    EXPECT_GT(orderId, 0);
    EXPECT_EQ(main->OrderStatus(), 3);
    EXPECT_TRUE(main->OrderIsBusyWithLockedStatus());
    EXPECT_FALSE(main->TableOrder->asBoolean("PinConfirmed"));
    // The server took two places, and the till's copy of the capacities shows the same count right
    // after the add.
    EXPECT_EQ(takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls), soldBefore + 2);
    EXPECT_EQ(takenInTill(DemoIds::RankFirst, DemoIds::GroupStalls), soldBefore + 2);

    // The body is the item, member by member and in order; the headers as the server reads them.
    const RecordedRequest request = server->requestsFor("AddOrderItem").last();
    // The till built its item from the cursor, so it must equal what itemOf builds for two adult
    // tickets.
    TOrderItem expected = itemOf(show, adult, 2);
    const OrderedJson sent = OrderedJson::parse(request.body.toStdString());
    EXPECT_EQ(sent, expected.ToJson()) << sent.dump();
    std::vector<std::string> members;
    for (const auto &member : sent.items())
        members.push_back(member.key());
    // ToJson output is compared member by member, in the order the server reads them.
    const std::vector<std::string> memberOrder = {
        "orderId", "count", "ticketTypeId", "rankId", "productPrice", "salePrice", "bookPrice", "bTW",
        "sortOrder", "ticketname", "prio", "showId", "showTitle", "extraInfo", "capacityIsUnlimited",
        "doUpdateExisting", "orgOrderDetailId", "externalTypeId", "externalRef1", "externalRef2",
        "discountedDealId", "discountedDealIdPercentage", "revenueType", "pasId", "isShopProduct"};
    EXPECT_EQ(members, memberOrder);
    // Whole amounts are written without decimals and others with them: 2 × 32.5 gives "65", the
    // unit price "32.5".
    EXPECT_EQ(sent["productPrice"].dump(), "65");
    EXPECT_EQ(sent["salePrice"].dump(), "32.5");
    EXPECT_EQ(request.header("TilloraMode"), "VerkopenNormaal");
    EXPECT_EQ(request.header("VisitorId"), "0");
    EXPECT_EQ(request.header("SeatsIdCsv"), "501,502");
    EXPECT_EQ(request.header("IsWaitingList"), "False");
    EXPECT_TRUE(request.hasHeader("PromoCodes"));

    // A product on the same order: no new order, no place taken.
    const Added second = add(1, itemOf(show, show.id * 100 + 20, 1));
    EXPECT_FALSE(second.created);
    EXPECT_EQ(main->CurrentOrderId(), orderId);
    EXPECT_EQ(OrderedJson::parse(server->requestsFor("AddOrderItem").last().body.toStdString())["orderId"], orderId);
    EXPECT_EQ(main->TableOrderDetails->recordCount(), 3);
    EXPECT_EQ(takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls), soldBefore + 2);
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::VerkopenNormaal);
    // The first message names the adult ticket; the last one carries the product's ticket type.
    ASSERT_EQ(addedMessages.size(), 2);
    EXPECT_EQ(addedMessages.first().Name, "Volwassene");
    EXPECT_EQ(addedMessages.last().TicketTypeId, show.id * 100 + 20);
}

TEST_F(DmMainOrder, AddingNoItemsSendsNothing)
{
    // A count of zero is refused inside the till, before any request.
    const Added added = add(0, itemOf(eveningShow(), eveningShow().id * 100 + 1, 0));
    EXPECT_TRUE(added.called);
    // A local refusal is a real error result, never a missing one.
    EXPECT_TRUE(added.hadResult);
    EXPECT_TRUE(added.result.HasError());
    EXPECT_EQ(added.orderItemId, 0);
    EXPECT_FALSE(added.created);
    EXPECT_TRUE(server->requestsFor("AddOrderItem").isEmpty());
}

TEST_F(DmMainOrder, TheMaximumIsCheckedBeforeAskingTheServer)
{
    // The order grows through the data module alone: no screen refreshes the totals, and the
    // maximum still holds, counted from the lines in the table.
    setMember({{"HasRoommap", true}});
    const FakeShow &show = eveningShow();
    const int product = show.id * 100 + 20;
    const QString text = QStringLiteral("U kunt maximaal 300 kaarten/producten per transactie aanslaan.");

    // Each unit becomes its own line, so a count of 298 gives 298 rows.
    ASSERT_FALSE(addTickets(show, product, 298).result.HasError());
    ASSERT_EQ(main->TableOrderDetails->recordCount(), 298);
    const int requestsBefore = server->requestsFor("AddOrderItem").size();

    // 298 + 3 = 301 is over 300, so nothing is sent.
    const Added refused = addTickets(show, product, 3);
    ASSERT_TRUE(refused.called);
    EXPECT_EQ(refused.result.NotificationType, TNotificationType::Error);
    EXPECT_EQ(refused.result.Message, text);
    // The notification text is the result message without its final full stop.
    EXPECT_TRUE(notified(QStringLiteral("U kunt maximaal 300 kaarten/producten per transactie aanslaan"),
                         TNotificationType::Error));
    EXPECT_EQ(server->requestsFor("AddOrderItem").size(), requestsBefore);

    // Up to the maximum exactly, then not one line more, one at a time or at once.
    EXPECT_FALSE(addTickets(show, product, 1).result.HasError());
    EXPECT_FALSE(addTickets(show, product, 1).result.HasError());
    EXPECT_EQ(main->TableOrderDetails->recordCount(), 300);
    EXPECT_EQ(server->requestsFor("AddOrderItem").size(), requestsBefore + 2);
    // At 300 lines, adding 1 or 2 is refused without a request.
    for (const int count : {1, 2}) {
        const Added over = addTickets(show, product, count);
        EXPECT_EQ(over.result.Message, text) << count;
    }
    EXPECT_EQ(server->requestsFor("AddOrderItem").size(), requestsBefore + 2);
    EXPECT_EQ(main->TableOrderDetails->recordCount(), 300);

    // Lines booked back or unchecked leave room: the maximum is of the selected lines.
    ASSERT_TRUE(main->SetIsCheckedFlag(main->TableOrderDetails->valueAt(0, QStringLiteral("OrderItemId")).toInt(), false));
    EXPECT_FALSE(addTickets(show, product, 1).result.HasError());
    EXPECT_EQ(server->requestsFor("AddOrderItem").size(), requestsBefore + 3);
}

TEST_F(DmMainOrder, TheDayClosureFollowsTheCurrentShow)
{
    const FakeShow &show = eveningShow();
    const TOrderItem item = itemOf(show, show.id * 100 + 1, 1);
    CurrentShowId = show.id;
    // Show at 20:00 on one day; with the clock at 05:00:00 the next morning an add still goes
    // through.
    CurrentShowStart = QDateTime(QDate(2026, 3, 10), QTime(20, 0));
    ScopedFixedClock clock(QDateTime(QDate(2026, 3, 11), QTime(5, 0, 0)));

    EXPECT_FALSE(add(1, item).result.HasError());

    // One second later the add is refused without a request.
    clock.set(QDateTime(QDate(2026, 3, 11), QTime(5, 0, 1)));
    const Added closed = add(1, item);
    EXPECT_EQ(closed.result.Message, "U kunt niet bestellen na");
    EXPECT_TRUE(notified("U kunt niet bestellen na", TNotificationType::Error));
    EXPECT_EQ(server->requestsFor("AddOrderItem").size(), 1);

    // This role lifts the refusal.
    setRoles({"Sale", "BookTicketsBeyondDayClosure"});
    EXPECT_FALSE(add(1, item).result.HasError());

    setRoles({"Sale"});
    // With the far-past start the add goes through on the Sale role alone, at the same clock;
    // three of the four adds reached the server.
    CurrentShowStart = Clock::now().addMonths(-2400);
    EXPECT_FALSE(add(1, item).result.HasError());
    EXPECT_EQ(server->requestsFor("AddOrderItem").size(), 3);
}

TEST_F(DmMainOrder, ARefusedAddKeepsTheCartTheServerHolds)
{
    const FakeShow &today = eveningShow();
    addTickets(today, today.id * 100 + 1, 2);
    const QList<int> before = lineIds();
    const int orderId = main->CurrentOrderId();

    // The show two days ahead is sold out.
    const FakeShow &soldOut = eveningShow(2);
    // The show two days ahead is sold out on the server, which refuses the add; the cart and the
    // order stay as they were.
    const Added refused = addTickets(soldOut, soldOut.id * 100 + 1, 1);
    EXPECT_TRUE(refused.result.HasError());
    EXPECT_TRUE(refused.result.Message.startsWith("Er zijn niet genoeg plaatsen vrij")) << refused.result.Message.toStdString();
    EXPECT_EQ(lineIds(), before);
    EXPECT_EQ(main->CurrentOrderId(), orderId);
    EXPECT_FALSE(refused.created);
    // The newest line in the cart is an earlier one, not what was asked for.
    EXPECT_EQ(refused.orderItemId, 0);
    // The refused add published no message.
    EXPECT_EQ(addedMessages.size(), 2);

    // The server answers the next AddOrderItem with a 500.
    server->script500("AddOrderItem");
    const Added failed = addTickets(today, today.id * 100 + 1, 1);
    EXPECT_TRUE(failed.result.HasError());
    EXPECT_EQ(failed.orderItemId, 0);
    EXPECT_EQ(lineIds(), before);
    // A 500 leaves open whether the line was added: the order is read back from the server.
    ASSERT_TRUE(waitUntil([&] { return !main->OrderOutcomeIsUnknown(); }));
    EXPECT_EQ(lineIds(), before);
    EXPECT_FALSE(main->TableOrderDetails->controlsDisabled());
    EXPECT_FALSE(main->TableCapacitiesAvailable->controlsDisabled());
}

TEST_F(DmMainOrder, ARefusedFirstAddOfARebookLeavesTheGivenBackOrderFinished)
{
    // A finished order, loaded again and given back into a new one.
    const FakeShow &today = eveningShow();
    addTickets(today, today.id * 100 + 1, 2);
    const int finishedId = main->CurrentOrderId();
    // Pays exactly two adult tickets so the commit succeeds.
    addPayment(1, Currency::fromCents(2 * today.ticketType(today.id * 100 + 1)->salePriceCents));
    std::optional<TServerResult> committed;
    main->OrderCommit(false, false, false, false, [&](const TServerResult &r) { committed = r; });
    ASSERT_TRUE(waitUntil([&] { return committed.has_value(); }));
    ASSERT_FALSE(committed->HasError()) << committed->Message.toStdString();
    std::optional<TServerResult> loaded;
    main->OrderLoad(finishedId, [&](const TServerResult &r) { loaded = r; });
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
    // Once committed and loaded again, the order has status 0.
    ASSERT_EQ(main->OrderStatus(), 0);
    // All lines are checked, prepared as a rebook, the till is reset and the lines return as
    // rebook lines of a new cart.
    main->OrderSelectAllItems(true);
    main->PrepareRebook();
    main->ResetTillora(false, true, true);
    main->AddRebookTableToOrderDetail();
    const QList<int> rebookLines = lineIds();
    ASSERT_EQ(rebookLines.size(), 2);

    // The show two days ahead is sold out: the rebook lines are all the cart holds.
    const FakeShow &soldOut = eveningShow(2);
    // Refused while the rebook lines are the whole cart: the finished order stays at status 0 on
    // the server and the till is not busy.
    const Added refused = addTickets(soldOut, soldOut.id * 100 + 1, 1);
    EXPECT_TRUE(refused.result.HasError());
    EXPECT_FALSE(refused.created);
    EXPECT_EQ(refused.orderItemId, 0);
    EXPECT_FALSE(main->OrderIsBusy());
    EXPECT_FALSE(main->OrderIsBusyWithLockedStatus());
    EXPECT_EQ(lineIds(), rebookLines);
    EXPECT_EQ(server->state().orders.order(finishedId)->status, 0);

    // The next add starts the new order instead of adding to the finished one.
    const Added first = addTickets(today, today.id * 100 + 1, 1);
    ASSERT_FALSE(first.result.HasError()) << first.result.Message.toStdString();
    // The request asks for a new order (order id 0) instead of adding to the finished one.
    EXPECT_EQ(OrderedJson::parse(server->requestsFor("AddOrderItem").last().body.toStdString())["orderId"], 0);
    EXPECT_TRUE(first.created);
    EXPECT_NE(main->CurrentOrderId(), finishedId);
    EXPECT_GT(main->CurrentOrderId(), 0);
    EXPECT_EQ(main->OrderStatus(), 3);
    EXPECT_EQ(first.orderItemId, lineIds().first());
    EXPECT_FALSE(rebookLines.contains(first.orderItemId));
}

TEST_F(DmMainOrder, EveryOrderResourceAsksForTheMembersToken)
{
    const std::pair<const char *, const char *> resources[] = {
        {"POST", "AddOrderItem"},         {"POST", "DiscardOrder"},           {"POST", "DiscardOrderItems"},
        {"POST", "CommitOrder"},          {"POST", "BookbackOrderItems"},     {"POST", "TicketUpdate"},
        {"GET", "GetOrderIdFromDetail"},  {"GET", "GetOrderIdFromRebookId"},  {"GET", "GetOrderDetails"},
        {"GET", "DeleteOrderFromHorecaTableOrders"}};
    // The demo's own stored orders stay; none may come or go without the token.
    const qsizetype ordersBefore = server->state().orders.orders.size();
    // Without the token every request below must get a 401.
    client->removeHeader(QStringLiteral("Authorization"));
    int answered = 0;
    for (const auto &[method, resource] : resources) {
        // Each resource gets the same order id parameter and an empty JSON array as body.
        RestPlainRequestAsync(*client, method, client->resourceUrl(QString::fromLatin1(resource)),
                              {{QStringLiteral("orderId"), QStringLiteral("9001")}}, "[]",
                              [&answered, resource = resource](const TPlainResponse &response) {
                                  EXPECT_EQ(response.StatusCode, 401) << resource;
                                  ++answered;
                              });
    }
    // Waits until every request has been answered.
    ASSERT_TRUE(waitUntil([&] { return answered == int(std::size(resources)); }));
    EXPECT_EQ(server->state().orders.orders.size(), ordersBefore);
}

// ------------------------------------------------------------------ deleting

TEST_F(DmMainOrder, DeletingLinesGivesTheirPlacesBackAndTheLastDeletesTheOrder)
{
    QList<TOrderItemIsDeletedMessage> itemsDeleted;
    int ordersDeleted = 0;
    TMsg::Subscribe<TOrderItemIsDeletedMessage>([&](const TOrderItemIsDeletedMessage &m) { itemsDeleted.append(m); });
    TMsg::Subscribe<TOrderIsDeletedMessage>([&](const TOrderIsDeletedMessage &) { ++ordersDeleted; });
    // Returns the completion's (orderDeleted, refused) pair, or (false, false) if it never came.
    auto deleteItems = [this](int id) {
        std::optional<std::pair<bool, bool>> reported;
        main->OrderDeleteItems(id, [&](bool orderDeleted, bool refused) { reported = {orderDeleted, refused}; });
        EXPECT_TRUE(waitUntil([&] { return reported.has_value(); }));
        return reported.value_or(std::pair{false, false});
    };

    const FakeShow &show = eveningShow();
    const int soldBefore = takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls);
    addTickets(show, show.id * 100 + 1, 3);
    const int orderId = main->CurrentOrderId();
    const int newest = lineIds().first();

    // Deleting one line by id keeps the order; the headers name the line, the order and the active
    // show.
    EXPECT_EQ(deleteItems(newest), (std::pair{false, false}));
    const RecordedRequest request = server->requestsFor("DiscardOrderItems").last();
    EXPECT_EQ(request.header("includedOrderDetailIds"), QString::number(newest));
    EXPECT_EQ(request.header("orderId"), QString::number(orderId));
    EXPECT_EQ(request.header("activeShowId"), QString::number(show.id));
    EXPECT_EQ(main->TableOrderDetails->recordCount(), 2);
    EXPECT_FALSE(lineIds().contains(newest));
    // Only that line's place comes back: 3 taken become 2 on the server and in the till.
    EXPECT_EQ(takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls), soldBefore + 2);
    EXPECT_EQ(takenInTill(DemoIds::RankFirst, DemoIds::GroupStalls), soldBefore + 2);
    ASSERT_EQ(itemsDeleted.size(), 1);
    EXPECT_EQ(itemsDeleted.first().Count, 1);

    // The checked lines are every line: the order goes as a whole.
    main->OrderSelectAllItems(true);
    EXPECT_EQ(deleteItems(0), (std::pair{true, false}));
    EXPECT_EQ(server->requestsFor("DiscardOrder").last().header("orderId"), QString::number(orderId));
    EXPECT_EQ(ordersDeleted, 1);
    EXPECT_EQ(server->state().orders.order(orderId), nullptr);
    // All places are back to the baseline.
    EXPECT_EQ(takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls), soldBefore);
    EXPECT_EQ(takenInTill(DemoIds::RankFirst, DemoIds::GroupStalls), soldBefore);
}

TEST_F(DmMainOrder, AnOrderWithATableBookingLosesItsLinesOneByOne)
{
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 1, 2);
    main->tblHorecaTablesInOrder->open();
    // Positional values of one table booking in the order.
    main->tblHorecaTablesInOrder->appendRecord({4, "Tafel 4", 2, 1});

    std::optional<std::pair<bool, bool>> reported;
    // With a table booking, deleting every line sends DiscardOrderItems and not DiscardOrder, and
    // the order is not reported deleted.
    main->OrderDeleteItems(0, [&](bool orderDeleted, bool refused) { reported = {orderDeleted, refused}; });
    ASSERT_TRUE(waitUntil([&] { return reported.has_value(); }));
    EXPECT_EQ(*reported, (std::pair{false, false}));
    EXPECT_TRUE(server->requestsFor("DiscardOrder").isEmpty());
    EXPECT_EQ(server->requestsFor("DiscardOrderItems").size(), 1);
    EXPECT_FALSE(main->HasOrderItems());
}

TEST_F(DmMainOrder, ARefusedDiscardOrderKeepsTheOrder)
{
    int ordersDeleted = 0;
    TMsg::Subscribe<TOrderIsDeletedMessage>([&](const TOrderIsDeletedMessage &) { ++ordersDeleted; });
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 1, 1);
    const int orderId = main->CurrentOrderId();

    // A 200 answer with status code 2 and a message counts as a refusal: no order-deleted message,
    // and the order stays on the server and in the till.
    server->scriptStatus("DiscardOrder", 200, 2, "De bestelling wordt op dit moment betaald.");
    std::optional<std::pair<bool, bool>> reported;
    main->OrderDeleteItems(0, [&](bool orderDeleted, bool refused) { reported = {orderDeleted, refused}; });
    ASSERT_TRUE(waitUntil([&] { return reported.has_value(); }));
    EXPECT_EQ(*reported, (std::pair{false, false}));
    EXPECT_EQ(ordersDeleted, 0);
    EXPECT_EQ(main->CurrentOrderId(), orderId);
    EXPECT_TRUE(main->HasOrderItems());
    EXPECT_NE(server->state().orders.order(orderId), nullptr);
}

TEST_F(DmMainOrder, ADiscountLineIsDeletedOnlyWithTheLineItDiscounts)
{
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 1, 1);
    const int ticket = lineIds().first();
    TOrderItem discount = itemOf(show, show.id * 100 + 21, 1);
    // Offset 21 is used as a discount that points at the ticket line's id.
    discount.DiscountedDealId = ticket;
    add(1, discount);
    const int discountLine = lineIds().first();
    addTickets(show, show.id * 100 + 1, 1);

    std::optional<std::pair<bool, bool>> reported;
    main->OrderDeleteItems(ticket, [&](bool orderDeleted, bool refused) { reported = {orderDeleted, refused}; });
    // The refusal is reported at once, without waiting, and no request is sent.
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(*reported, (std::pair{false, true}));
    EXPECT_TRUE(server->requestsFor("DiscardOrderItems").isEmpty());
    ASSERT_FALSE(notifications.isEmpty());
    EXPECT_EQ(notifications.last().NotificationType, TNotificationType::ErrorPopup);

    // With both the ticket and its discount checked, id 0 deletes the two lines and leaves the
    // other ticket.
    main->OrderSelectAllItems(false);
    main->SetIsCheckedFlag(ticket, true);
    main->SetIsCheckedFlag(discountLine, true);
    reported.reset();
    main->OrderDeleteItems(0, [&](bool orderDeleted, bool refused) { reported = {orderDeleted, refused}; });
    ASSERT_TRUE(waitUntil([&] { return reported.has_value(); }));
    EXPECT_EQ(*reported, (std::pair{false, false}));
    EXPECT_EQ(lineIds().size(), 1);
}

// ------------------------------------------------------------------ check marks and totals

TEST_F(DmMainOrder, SelectingACountChecksTheFirstLinesAndLeavesBookedBackLinesAlone)
{
    // Rows arrive in this order with ids 4, 3, 2, 1; id 3 is booked back.
    fillLines({line(4, 1, 10, "10"), line(3, 1, 10, "10", {{"BookedBackIn", 99}}), line(2, 1, 10, "10"),
               line(1, 1, 10, "10")});
    // The cursor is on id 1, the last row, to show that selecting does not move it.
    main->TableOrderDetails->locate("OrderItemId", 1);
    main->OrderSelectAllItems(false);
    auto marks = [this] {
        QList<bool> m;
        for (int row = 0; row < main->TableOrderDetails->recordCount(); ++row)
            m << main->TableOrderDetails->valueAt(row, "IsChecked").toBool();
        return m;
    };
    // The booked-back line kept its mark (checked, as every line arrives).
    EXPECT_EQ(marks(), (QList<bool>{false, true, false, false}));

    // Selecting a count of 2 gives the first two rows checked.
    main->OrderSelectAllItems(true, 2);
    EXPECT_EQ(marks(), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(main->TableOrderDetails->asInteger("OrderItemId"), 1);  // the cursor stays
    EXPECT_TRUE(main->SomeCartItemsAreUnchecked());

    main->OrderSelectAllItems(true);
    EXPECT_FALSE(main->SomeCartItemsAreUnchecked());
}

TEST_F(DmMainOrder, SettledLinesLoseTheirMarkAndMarksFireTheTotalsEvent)
{
    // Three settled lines (taken, negative count, booked back) and one plain line.
    fillLines({line(4, 1, 10, "10", {{"TicketTaken", true}}), line(3, 1, 10, "10", {{"Count", -1}}),
               line(2, 1, 10, "10", {{"BookedBackIn", 12}}), line(1, 1, 10, "10")});
    main->SetAllCheckedToFalse();
    EXPECT_EQ(main->GetSelectedOrderItems().size(), 1);
    EXPECT_EQ(main->GetSelectedOrderItems().first().OrderItemId, 1);

    int totalsChanged = 0;
    main->OnTotalsChanged = [&] { ++totalsChanged; };
    // Id 4 is found and checked, unknown id 77 returns false; these two calls raise the totals
    // event twice.
    EXPECT_TRUE(main->SetIsCheckedFlag(4, true));
    EXPECT_FALSE(main->SetIsCheckedFlag(77, true));
    EXPECT_EQ(totalsChanged, 2);
    EXPECT_EQ(main->GetSelectedOrderItems().size(), 2);
    main->TableOrderDetails->close();
    // On a closed table the call fails and raises no event.
    EXPECT_FALSE(main->SetIsCheckedFlag(4, true));
    EXPECT_EQ(totalsChanged, 2);
}

TEST_F(DmMainOrder, TotalsCountCheckedLinesExactlyAndLeaveOutBookedBackAndRebookLines)
{
    // Three lines of 0.10, a booked-back line of 25 and a rebook line of -12.50.
    fillLines({line(5, 1, 10, "0.1"), line(4, 1, 10, "0.1"), line(3, 1, 10, "0.1"),
               line(2, 1, 10, "25", {{"BookedBackIn", 9}}), line(1, 1, 10, "-12.5", {{"IsRebook", true}})});
    main->SetIsCheckedFlag(3, false);
    main->TableOrderPaymentTypes->open();
    // Two payment rows of 10 and 20 cents, summed to 30.
    for (const Currency amount : {Currency::fromCents(10), Currency::fromCents(20)}) {
        main->TableOrderPaymentTypes->append();
        main->TableOrderPaymentTypes->setValue("PaymentTypeId", 1);
        main->TableOrderPaymentTypes->setValue("Amount", QVariant::fromValue(amount));
        main->TableOrderPaymentTypes->post();
    }

    main->OrderCalcTotals();
    EXPECT_EQ(main->CurrentCountSelectedOrderDetails, 2);
    EXPECT_EQ(main->CurrentSumSelectedOrderDetails, Currency::fromCents(20));
    EXPECT_EQ(main->CurrentSumOrderPaymenTypes, Currency::fromCents(30));
}

// ------------------------------------------------------------------ counter mode

TEST_F(DmMainOrder, TheModeFollowsTheOrderTheCurrentLineAndTheVisitor)
{
    fillLines({line(3, 1, 10, "10", {{"TicketTaken", true}}), line(2, 1, 10, "10"),
               line(1, 1, 20, "5", {{"IsProduct", true}, {"IsShopProduct", true}})});
    main->AutomaticallyDetermineTilloraMode();
    // Without an order row the mode is the plain sale mode.
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::VerkopenNormaal);  // no order row yet

    // Status 2 with the cursor on the taken ticket gives TerugboekenReservering; the cursor stays
    // on that line.
    setOrderRow(7001, 2);
    main->TableOrderDetails->locate("OrderItemId", 3);
    main->AutomaticallyDetermineTilloraMode();
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::TerugboekenReservering);
    EXPECT_EQ(main->TableOrderDetails->asInteger("OrderItemId"), 3);
    // Two tickets, one shop product not taken, and one ticket already taken.
    EXPECT_EQ(OrderLineCounts.TicketsAll, 2);
    EXPECT_EQ(OrderLineCounts.ProductsAll, 1);
    EXPECT_EQ(OrderLineCounts.ShopProductsNotTaken, 1);
    EXPECT_EQ(main->CurrentCountTicketsAlreadyTaken, 1);
    main->TableOrderDetails->locate("OrderItemId", 2);
    main->AutomaticallyDetermineTilloraMode();
    // Moving the cursor to the untaken ticket changes the mode.
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::AfhalenReservering);

    // A paid order with status 0 gives Afhalen.
    setOrderRow(7001, 0, true);
    main->AutomaticallyDetermineTilloraMode();
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::Afhalen);

    setOrderRow(7001, 3);
    // Status 3 with a visitor loaded gives VerkopenOpNaam, and closing the visitor brings back
    // VerkopenNormaal.
    ASSERT_TRUE(main->TableVisitor->fillFromJson(rootJson("visitor", QJsonObject{{"Id", 501}, {"Lastname", "Jansen"}}),
                                                 "visitor"));
    main->AutomaticallyDetermineTilloraMode();
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::VerkopenOpNaam);
    main->CloseVisitor();
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::VerkopenNormaal);
}

// ------------------------------------------------------------------ payment type, reservation cost, price

TEST_F(DmMainOrder, TheReservationTypeDropsOpenPaymentsButKeepsMoneyTaken)
{
    int changed = 0;
    main->OnHotPaymentTypeChanged = [&] { ++changed; };
    EXPECT_EQ(main->HotPaymentTypeId(), NoHotPaymentTypeId);
    main->TableOrderPaymentTypes->open();
    // One payment row not completed (type 1) and one completed (type 2), 10 units each.
    for (bool complete : {false, true}) {
        main->TableOrderPaymentTypes->append();
        main->TableOrderPaymentTypes->setValue("PaymentTypeId", complete ? 2 : 1);
        main->TableOrderPaymentTypes->setValue("Amount", QVariant::fromValue(Currency::fromUnits(10)));
        main->TableOrderPaymentTypes->setValue("ExtenalIsComplete", complete);
        main->TableOrderPaymentTypes->post();
    }

    // Choosing the reservation type drops the open row, keeps the completed one and raises the
    // event once; choosing it again raises no event.
    main->SetHotPaymentTypeId(PaymentTypeReservation);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(main->TableOrderPaymentTypes->recordCount(), 1);
    EXPECT_TRUE(main->TableOrderPaymentTypes->asBoolean("ExtenalIsComplete"));
    main->SetHotPaymentTypeId(PaymentTypeReservation);
    EXPECT_EQ(changed, 1);

    // The money taken holds the till; once its row is gone the reset clears the type.
    EXPECT_FALSE(main->ResetTillora(false, false, false));
    EXPECT_EQ(main->HotPaymentTypeId(), PaymentTypeReservation);
    main->TableOrderPaymentTypes->emptyDataSet();
    EXPECT_TRUE(main->ResetTillora(false, false, false));
    EXPECT_EQ(main->HotPaymentTypeId(), NoHotPaymentTypeId);
}

TEST_F(DmMainOrder, TheReservationCostIsOfferedOnceForAReservationWithTickets)
{
    const FakeShow &show = eveningShow();
    const int cost = show.id * 100 + 21;
    // The member has reservations and names offset 21 as the automatic reservation product.
    setMember({{"HasReservations", true}, {"AutomaticReservationProductId", cost}});
    std::optional<TServerResult> status;
    // Loads the show so the till knows the cost product's type and price.
    main->ShowLoadStatus(show.id, true, [&](const TServerResult &r) { status = r; });
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
    CurrentShowTitle = show.title;
    fillLines({line(1, show.id, show.id * 100 + 1, "32.5")});

    // Nothing is offered before the payment type is reservation; the test reads the empty optional
    // as false.
    EXPECT_FALSE(main->AddAutomaticProductCostForReservationIfNecessary());  // not a reservation yet
    main->SetHotPaymentTypeId(PaymentTypeReservation);
    // The cost item is built from the product: one unit at 2.50, with the current show's title and
    // rank.
    const std::optional<TOrderItem> item = main->AddAutomaticProductCostForReservationIfNecessary();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->TicketTypeId, cost);
    EXPECT_EQ(item->Count, 1);
    EXPECT_EQ(item->SalePrice, Currency::fromCents(250));
    EXPECT_EQ(item->ProductPrice, Currency::fromCents(250));
    EXPECT_EQ(item->Ticketname, "Programmaboekje");
    EXPECT_EQ(item->ShowTitle, show.title);
    EXPECT_EQ(item->RankId, DemoIds::RankFirst);
    // A second call offers nothing.
    EXPECT_FALSE(main->AddAutomaticProductCostForReservationIfNecessary());

    // A reset forgets the offer; only tickets make a reservation cost anything.
    main->ResetTillora(false, false, false);
    main->SetHotPaymentTypeId(PaymentTypeReservation);
    fillLines({line(2, show.id, show.id * 100 + 20, "3.5", {{"IsProduct", true}})});
    EXPECT_FALSE(main->AddAutomaticProductCostForReservationIfNecessary());
    fillLines({line(3, show.id, show.id * 100 + 1, "32.5")});
    EXPECT_TRUE(main->AddAutomaticProductCostForReservationIfNecessary());
}

TEST_F(DmMainOrder, AnEditableProductIsOfferedForAPriceChange)
{
    QList<TRequestPriceChangeOptionMessage> offers;
    TMsg::Subscribe<TRequestPriceChangeOptionMessage>([&](const TRequestPriceChangeOptionMessage &m) { offers.append(m); });
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 20, 1);
    // Without the member option no offer is made.
    EXPECT_TRUE(offers.isEmpty());  // the member has no variable prices

    setMember({{"HasVariableProductPricing", true}});
    setRoles({"Sale", "CanEditProductPrices"});
    addTickets(show, show.id * 100 + 1, 1);
    // A ticket gets no offer, a product does, and the offer points at the line just added.
    EXPECT_TRUE(offers.isEmpty());  // a ticket's price is not edited here
    addTickets(show, show.id * 100 + 20, 1);
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers.first().OrderItem.OrgOrderDetailId, lineIds().first());
    EXPECT_EQ(offers.first().OrderItem.TicketTypeId, show.id * 100 + 20);
}

// ------------------------------------------------------------------ grouped view, filters, report text

TEST_F(DmMainOrder, TheGroupedViewKeepsShowsTogetherNewestShowFirstAndRebookLinesLast)
{
    fillLines({line(1, 100, 10, "10"), line(2, 200, 20, "10"), line(3, 100, 10, "10"),
               line(4, 0, 30, "2", {{"IsProduct", true}}), line(5, 200, 20, "-10", {{"IsRebook", true}, {"DefaultSortOrder", -1}}),
               line(6, 200, 20, "10", {{"DefaultSortOrder", 0}})});
    ASSERT_TRUE(main->OpenOrderDetailsGrouped());
    QList<int> order;
    for (int row = 0; row < main->vqOrderDetailsGrouped->recordCount(); ++row)
        order << main->vqOrderDetailsGrouped->valueAt(row, "OrderItemId").toInt();
    EXPECT_EQ(order, (QList<int>{6, 2, 4, 3, 1, 5}));
    // The grouped view types the price as currency and adds a grouping title and a ShowID column.
    EXPECT_EQ(main->vqOrderDetailsGrouped->fieldDef(main->vqOrderDetailsGrouped->fieldIndex("SalePrice")).type,
              FieldType::Currency);
    EXPECT_TRUE(main->vqOrderDetailsGrouped->hasField("OrderDetailGroupingTitle"));
    EXPECT_TRUE(main->vqOrderDetailsGrouped->hasField("ShowID"));
}

TEST_F(DmMainOrder, EveryGroupedLineCarriesItsOwnValuesEvenWhenIdsRepeat)
{
    // Lines the server has not numbered yet, or numbered twice, stay apart: each keeps its own
    // show, price and barcode where the grouped view puts it.
    fillLines({line(4, 100, 10, "10", {{"Barcode", "A"}, {"ShowTitle", "Hamlet"}}),
               line(4, 200, 20, "12.5", {{"Barcode", "B"}, {"ShowTitle", "Carmen"}}),
               line(0, 200, 20, "7", {{"Barcode", "C"}, {"ShowTitle", "Carmen"}}),
               line(0, 100, 10, "3", {{"Barcode", "D"}, {"ShowTitle", "Hamlet"}})});
    ASSERT_TRUE(main->OpenOrderDetailsGrouped());
    MemTable &view = *main->vqOrderDetailsGrouped;
    QStringList shown;
    for (int row = 0; row < view.recordCount(); ++row) {
        shown << QStringLiteral("%1 %2 %3 %4")
                     .arg(view.valueAt(row, "OrderItemId").toInt())
                     .arg(view.valueAt(row, "ShowTitle").toString(), view.valueAt(row, "Barcode").toString(),
                          view.valueAt(row, "SalePrice").value<Currency>().toPlainText());
    }
    // Both shows reach id 4: their lines then go by id, the table's order between equals.
    EXPECT_EQ(shown, (QStringList{"4 Hamlet A 10", "4 Carmen B 12.5", "0 Carmen C 7", "0 Hamlet D 3"}));
    // After opening, recNo reports 1.
    EXPECT_EQ(view.recNo(), 1);
}

TEST_F(DmMainOrder, WithoutAVisitorThePaymentListHidesTheTypesThatNeedOne)
{
    QJsonArray types;
    // Eight types in the current till; type 14 below is not.
    for (int id : {1, 2, 4, 7, 10, 0, -10, 11})
        types.append(QJsonObject{{"id", id}, {"name", QString::number(id)}, {"isInCurrentKassa", true}});
    types.append(QJsonObject{{"id", 14}, {"name", "14"}, {"isInCurrentKassa", false}});
    ASSERT_TRUE(main->TablePaymentTypes->fillFromJson(rootJson("context", QJsonObject{{"paymentTypes", types}}),
                                                      "context.paymentTypes"));
    main->TablePaymentTypes->setFiltered(true);
    auto shown = [this] {
        QList<int> ids;
        for (int row = 0; row < main->TablePaymentTypes->recordCount(); ++row)
            ids << main->TablePaymentTypes->valueAt(row, "id").toInt();
        return ids;
    };
    // Without a visitor only 1, 2 and 11 show, and 14 never shows.
    EXPECT_EQ(shown(), (QList<int>{1, 2, 11}));
    // The list follows the visitor as it comes and goes.
    ASSERT_TRUE(main->TableVisitor->fillFromJson(rootJson("visitor", QJsonObject{{"Id", 501}}), "visitor"));
    // With a visitor every type of the current till shows, in the order given.
    EXPECT_EQ(shown(), (QList<int>{1, 2, 4, 7, 10, 0, -10, 11}));
    main->CloseVisitor();
    EXPECT_EQ(shown(), (QList<int>{1, 2, 11}));
}

TEST_F(DmMainOrder, TheReportTextNamesTheCurrentOrder)
{
    // With no order row the text names order id 0.
    EXPECT_TRUE(main->GetSessionInfoText().contains("Current order Id: 0;"));
    setOrderRow(4242, 3);
    EXPECT_TRUE(main->GetSessionInfoText().contains("Current order Id: 4242;"));
    // After a reset the order is not busy and its status reads -1.
    main->ResetTillora(false, false, false);
    EXPECT_FALSE(main->OrderIsBusy());
    EXPECT_EQ(main->OrderStatus(), -1);
}

} // namespace
