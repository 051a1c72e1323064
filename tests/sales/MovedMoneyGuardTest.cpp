// An order that holds money that moved is never thrown away. After a terminal's unknown
// outcome (cloud and serial), a PIN payment taken whose commit the server refused, or a gift
// card charged whose commit was refused, every road on the window that would drop the order
// or its payment rows is refused with the text that says what to do: the order, its lines
// and its payment rows stay, and nothing about the order reaches the server.

#include "MovedMoneyFixture.h"

#include <gtest/gtest.h>

using namespace salestest;
using testsupport::waitUntil;

namespace {

class MovedMoneyRoads : public MovedMoneyGuard, public ::testing::WithParamInterface<MovedBy> {};

TEST_P(MovedMoneyRoads, NoRoadThrowsTheOrderAwayAndNothingGoesToTheServer)
{
    const MovedBy by = GetParam();
    letMoneyMove(by);
    if (HasFatalFailure())
        return;
    closeMessages();
    const QString text = by == MovedBy::CardChargedCommitRefused ? CardText : PinText;

    const int orderId = module->CurrentOrderId();
    ASSERT_GT(orderId, 0);
    ASSERT_EQ(module->OrderStatus(), 3);
    const int lines = module->TableOrderDetails->recordCount();
    ASSERT_EQ(lines, 2);
    const QList<PaymentRowState> rows = paymentRows();
    ASSERT_TRUE(std::any_of(rows.begin(), rows.end(), [](const PaymentRowState &row) { return row.complete || row.unknown; }));
    const int serverLines = int(fakeorders::linesOf(server->state(), orderId).size());

    const struct {
        const char *name;
        std::function<void()> road;
        QStringList asks;   // what the road may ask of the server; "*": anything but an order step
        bool refused;       // false: the road drops nothing, so it goes on without a word
    } roads[] = {
        {"DeleteTheCheckedLines",
         [&] {
             ASSERT_TRUE(window->SaleScreen()->btnDeleteOrderItems->isEnabled());
             QTest::mouseClick(window->SaleScreen()->btnDeleteOrderItems, Qt::LeftButton);
         },
         {}, true},
        {"CancelTheOrder", [&] { QTest::mouseClick(window->btnRefresh, Qt::LeftButton); }, {}, true},
        {"LoadAnotherOrder", [&] { TMsg::Send(TOrderIdMessage{DemoIds::DemoOrderId}); }, {}, true},
        {"ScanAnotherOrder",
         [&] {
             const int shown = int(boxes.Shown().size());
             window->tbSearch->setText(QString::number(DemoIds::DemoOrderId));
             QTest::keyClick(window->tbSearch, Qt::Key_Return);
             ASSERT_TRUE(waitUntil([&] { return boxes.Shown().size() > shown && !window->IsBusyMaskShown(); }));
         },
         {QStringLiteral("GetPromoCode")}, true},
        {"LoadAVisitor",
         [&] {
             const int loads = int(server->requestsFor("GetVisitor").size());
             TMsg::Send(TVisitorMessage{DemoVisitorIds::VanDenBerg});
             ASSERT_TRUE(waitUntil([&] {
                 return server->requestsFor("GetVisitor").size() > loads && !window->IsBusyMaskShown();
             }));
         },
         {QStringLiteral("*")}, false},
        {"StartARebook", [&] { TMsg::Send(TAddRebook{}); }, {}, true},
        {"LogOutOrChangeUserOrTill",
         [&] {
             const int logins = loginDialogsOpened;
             window->btnMenuLogoutClick();
             EXPECT_EQ(loginDialogsOpened, logins);
         },
         {}, true},
        {"CloseTheWindow", [&] { EXPECT_FALSE(window->close()); }, {}, true},
        // Last: the server loses the order. A lost answer reloads it, finds nothing, and the
        // reset that follows would drop the payments with it.
        {"ResetAfterALostAnswer",
         [&] {
             ASSERT_TRUE(fakeorders::discardOrder(server->state(), orderId).isEmpty());
             server->scriptDrop(QStringLiteral("AddOrderItem"));
             const int loads = int(server->requestsFor("GetOrderDetails").size());
             TMsg::Send(firstTicketOfTheProgramme(server->state()));
             ASSERT_TRUE(waitUntil([&] {
                 return server->requestsFor("GetOrderDetails").size() > loads && !module->OrderOutcomeIsUnknown()
                     && !window->IsBusyMaskShown();
             }));
             server->clearScripts();
         },
         {QStringLiteral("AddOrderItem"), QStringLiteral("GetOrderDetails")}, true},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        const qsizetype sent = server->requests().size();
        const int shown = int(boxes.Shown().size());
        road.road();
        testsupport::processDeferredDeletes();
        closeMessages();

        if (road.refused) {
            ASSERT_EQ(boxes.Shown().size(), shown + 1) << "one refusal, told once";
            EXPECT_EQ(boxes.Shown().last().Text, text);
        } else {
            EXPECT_EQ(boxes.Shown().size(), shown);
        }
        while (boxes.AnswerPending(TMessageBoxAnswer::Ok)) {
        }
        EXPECT_EQ(module->CurrentOrderId(), orderId);
        EXPECT_EQ(module->OrderStatus(), 3);
        EXPECT_EQ(module->TableOrderDetails->recordCount(), lines);
        EXPECT_EQ(paymentRows(), rows);
        EXPECT_TRUE(window->TransactionIsActive());
        for (qsizetype i = sent; i < server->requests().size(); ++i) {
            const QString resource = resourceOf(server->requests().at(i));
            const bool allowed = road.asks.contains(resource)
                || (road.asks.contains(QStringLiteral("*")) && !OrderSteps.contains(resource));
            EXPECT_TRUE(allowed) << resource.toStdString() << " reached the server";
        }
        if (std::string(road.name) != "ResetAfterALostAnswer") {
            EXPECT_EQ(int(fakeorders::linesOf(server->state(), orderId).size()), serverLines);
        }
    }
    EXPECT_TRUE(server->requestsFor("DiscardOrder").isEmpty());
    EXPECT_TRUE(server->requestsFor("DiscardOrderItems").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, MovedMoneyRoads,
                         ::testing::Values(MovedBy::CloudUnknown, MovedBy::SerialUnknown, MovedBy::TakenPinCommitRefused,
                                           MovedBy::CardChargedCommitRefused),
                         [](const ::testing::TestParamInfo<MovedBy> &info) { return movedByName(info.param); });

// Completing the order is the way out: committed once, with the one charge, after which the
// till lets go of it as of any sale.
TEST_F(MovedMoneyGuard, ACommitThatGoesThroughLetsTheTillGoOfTheOrder)
{
    pinPaidAndTheCommitRefused();
    closeMessages();
    const int orderId = module->CurrentOrderId();
    const int shown = int(boxes.Shown().size());

    QTest::mouseClick(window->SaleScreen()->btnCommitOrder, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server->requestsFor("CommitOrder").size() == 2 && printer.allClosed(); }));
    ASSERT_TRUE(waitUntil([&] { return module->CurrentOrderId() == 0 && !window->IsBusyMaskShown(); }));
    EXPECT_EQ(boxes.Shown().size(), shown);
    EXPECT_EQ(fakeTerminal().chargedServiceIds.size(), 1);
    EXPECT_EQ(paymentsOf(orderId).size(), 2);
    EXPECT_FALSE(module->OrderHoldsMovedMoney());
    EXPECT_FALSE(window->TransactionIsActive());
    EXPECT_TRUE(window->close());
}

} // namespace
