// The demo's orders on today's evening show taken up at the counter through the main data
// module: the paid order 9801 collected, the reservation 9802 paid, an empty table booking
// given up.

#include "DmMainOrderFixture.h"

#include "DemoCollection.h"
#include "FakeMoney.h"

#include <algorithm>

using namespace ordertest;
using testsupport::waitUntil;

namespace {

using namespace DemoCollectionIds;

// load and commit wrap the asynchronous main module calls. They pass a callback that stores the
// result, wait until it arrives, and return a default TServerResult if the wait times out; the
// failed EXPECT already marks the test.
class DmMainCollectionRoads : public DmMainOrderFixture {
protected:
    TServerResult load(int orderId)
    {
        std::optional<TServerResult> result;
        main->OrderLoad(orderId, [&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    TServerResult commit()
    {
        std::optional<TServerResult> result;
        main->OrderCommit(false, false, false, false, [&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    // Collects the OrderItemIds of checked lines and sorts them, so comparisons don't depend on
    // the table's row order.
    QList<int> checkedIds() const
    {
        QList<int> ids;
        const MemTable &lines = *main->TableOrderDetails;
        for (int row = 0; row < lines.recordCount(); ++row) {
            if (lines.valueAt(row, "IsChecked").toBool())
                ids.append(lines.valueAt(row, "OrderItemId").toInt());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    bool takenOnServer(int orderItemId) const
    {
        return server->state().orders.lineStates.value(orderItemId).ticketTaken;
    }
};

TEST_F(DmMainCollectionRoads, ThePaidDemoOrderIsCollectedForTheTicketsNotYetCollected)
{
    // Loading the paid order chooses collection mode and preselects only the two lines still to be
    // collected.
    const TServerResult loaded = load(PaidOrderId);
    ASSERT_FALSE(loaded.HasError()) << loaded.Message.toStdString();
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::Afhalen);
    EXPECT_EQ(checkedIds(), (QList<int>{980101, 980102}));

    const TServerResult collected = commit();
    ASSERT_FALSE(collected.HasError()) << collected.Message.toStdString();
    // The commit is sent in the mode the load chose, and the server marks both lines as taken.
    EXPECT_EQ(server->requestsFor("CommitOrder").last().header("tilloraMode"), "Afhalen");
    EXPECT_EQ(main->ReqCommitOrder->asInteger("TransactieStatus"), 0);
    EXPECT_TRUE(takenOnServer(980101));
    EXPECT_TRUE(takenOnServer(980102));

    ASSERT_FALSE(load(PaidOrderId).HasError());
    // Once everything is collected, loading the same order again switches the till to Afgehaald.
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::Afgehaald);
}

TEST_F(DmMainCollectionRoads, TheDemoReservationIsOfferedAtItsTicketsPriceAndPaid)
{
    const TServerResult loaded = load(ReservationOrderId);
    ASSERT_FALSE(loaded.HasError()) << loaded.Message.toStdString();
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::AfhalenReservering);
    // The selection count and sum are only current after OrderCalcTotals. With two tickets at the
    // first ticket type's price, the sum is 2 × that price in cents.
    main->OrderCalcTotals();
    const qint64 price = eveningShow().ticketTypes.at(0).salePriceCents;
    EXPECT_EQ(main->CurrentCountSelectedOrderDetails, 2);
    EXPECT_EQ(main->CurrentSumSelectedOrderDetails, Currency::fromCents(2 * price));

    // Paying exactly the selected sum turns the reservation into a paid order with status 0 on the
    // server.
    addPayment(1, main->CurrentSumSelectedOrderDetails);
    const TServerResult paid = commit();
    ASSERT_FALSE(paid.HasError()) << paid.Message.toStdString();
    EXPECT_EQ(server->requestsFor("CommitOrder").last().header("tilloraMode"), "AfhalenReservering");
    const FakeOrder *order = server->state().orders.order(ReservationOrderId);
    EXPECT_EQ(order->status, 0);
    EXPECT_TRUE(order->isPayed);

    ASSERT_FALSE(load(ReservationOrderId).HasError());
    EXPECT_EQ(main->CurrentTilloraMode, TTilloraMode::Afgehaald);
}

TEST_F(DmMainCollectionRoads, AnEmptyTableBookingIsGivenUpWholeAndItsTablesFreed)
{
    // The demo bar's booking without lines (Stichting Loge).
    int booking = 0;
    // Scans the fake server's checks by organisation. The last match wins, and booking stays 0
    // when none matches, which the assert below catches.
    for (const FakeHorecaCheck &check : server->state().horeca.checks) {
        if (check.organisation == QStringLiteral("Stichting Loge"))
            booking = check.orderId;
    }
    ASSERT_GT(booking, 0);
    ASSERT_FALSE(load(booking).HasError());
    EXPECT_EQ(main->CurrentOrderId(), booking);

    QList<TBookbackMessage> bookbacks;
    TMsg::Subscribe<TBookbackMessage>([&](const TBookbackMessage &m) { bookbacks.append(m); });
    std::optional<TServerResult> released;
    // Releasing a booking with no lines still sends one book-back, with an empty array as its
    // body.
    main->OrderBookbackReservation([&](const TServerResult &r) { released = r; });
    ASSERT_TRUE(waitUntil([&] { return released.has_value(); }));
    EXPECT_FALSE(released->HasError()) << released->Message.toStdString();
    EXPECT_EQ(server->requestsFor("BookbackOrderItems").size(), 1);
    EXPECT_EQ(server->requestsFor("BookbackOrderItems").last().body, "[]");
    // The server closes the table booking as part of the release.
    EXPECT_TRUE(server->state().orders.order(booking)->horecaBookingClosed);
    // Exactly one book-back message is announced for the release.
    ASSERT_EQ(bookbacks.size(), 1);
    // Notifications are shown without their full stop.
    EXPECT_TRUE(std::any_of(notifications.cbegin(), notifications.cend(),
                            [](const TNotificationItem &n) { return n.msg == QStringLiteral("Tafel vrijgegeven"); }));
}

} // namespace
