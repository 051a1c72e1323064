// An order that holds money that moved is never thrown away. After a terminal's unknown
// outcome (cloud and serial), a PIN payment taken whose commit the server refused, or a gift
// card charged whose commit was refused, every road on the window that would drop the order
// or its payment rows is refused with the text that says what to do: the order, its lines
// and its payment rows stay, and nothing about the order reaches the server.

#include "MovedMoneyFixture.h"

#include "DemoCollection.h"
#include "sales/uFrameCollecting.h"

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

// The collectors' drops give up lines of the show on the server. The reservation paid at
// pickup whose commit the server refused is among what "Laat reserveringen vervallen" drops:
// refused with the guard's text before the question, and so is booking its lines back. The
// waiting list and the pass visits do not hold the till's order: they go ahead. Without money
// on the till the reservation drop goes ahead too.
class CollectorsDrop : public MovedMoneyGuard {
protected:
    // The manager (who may drop) at a till with the cloud terminal; the demo reservation of
    // tonight's show on the till for pickup, paid by PIN when `pay`, its commit refused.
    void reservationOnTheTill(bool pay)
    {
        memberOption("HasCinevilleCard", true);
        memberOption("AdyenApiKey", TerminalOnFakeServer::kApiKey);
        factory.RegisterFrame(TMainFrameKind::Collecting, [](QWidget *parent) -> TMainFrame * {
            return new TframeCollecting(parent);
        });
        createWindow();
        window->resize(1448, 776);
        login(18, QStringLiteral("manager"));
        for (const FakeOrderLine &line : server->state().programme.orderLines) {
            if (line.orderId == DemoCollectionIds::ReservationOrderId)
                showId = line.showId;
        }
        ASSERT_GT(showId, 0);
        TMsg::Send(TOrderIdMessage{DemoCollectionIds::ReservationOrderId});
        ASSERT_TRUE(waitUntil([&] {
            return module->CurrentOrderId() == DemoCollectionIds::ReservationOrderId && !window->IsBusyMaskShown();
        }));
        ASSERT_EQ(module->CurrentTilloraMode, TTilloraMode::AfhalenReservering);
        if (!pay)
            return;
        splitPayAndTheCommitRefused();
        ASSERT_EQ(fakeTerminal().chargedServiceIds.size(), 1);
        server->clearScripts();
        closeMessages();
        ASSERT_TRUE(module->OrderHoldsMovedMoney());
    }

    // The collection tab of the reservation's show, its lists loaded.
    TframeCollecting *collectors()
    {
        CurrentShowId = showId;
        auto *frame = frameOf<TframeCollecting>(TMainFrameKind::Collecting);
        if (!frame)
            return nullptr;
        frame->DoSecurityInits();
        const qsizetype loads = server->requestsFor("GetOrderDetailsForShow").size();
        frame->GetOrderDetailsForShow();
        EXPECT_TRUE(waitUntil([&] {
            return server->requestsFor("GetOrderDetailsForShow").size() > loads && !frame->TableCollecting->IsBusy();
        }));
        QCoreApplication::processEvents();
        return frame;
    }

    int reservationLinesOnTheServer() const
    {
        return int(fakeorders::linesOf(server->state(), DemoCollectionIds::ReservationOrderId).size());
    }

    int showId = 0;
};

TEST_F(CollectorsDrop, TheDropOfTheTillsPaidReservationIsRefusedAndTheOthersGoAhead)
{
    reservationOnTheTill(true);
    if (HasFatalFailure())
        return;
    TframeCollecting *frame = collectors();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->btnDropReservations->isEnabled());
    const QList<PaymentRowState> rows = paymentRows();
    const int serverLines = reservationLinesOnTheServer();
    ASSERT_GT(serverLines, 0);

    const struct {
        const char *name;
        std::function<void()> road;
    } refusedRoads[] = {
        {"LaatReserveringenVervallen", [&] { QTest::mouseClick(frame->btnDropReservations, Qt::LeftButton); }},
        {"Terugboeken",
         [&] {
             ASSERT_TRUE(window->SaleScreen()->btnBookBackOrderItems->isVisible());
             QTest::mouseClick(window->SaleScreen()->btnBookBackOrderItems, Qt::LeftButton);
         }},
    };
    for (const auto &road : refusedRoads) {
        SCOPED_TRACE(road.name);
        const qsizetype sent = server->requests().size();
        const int shown = int(boxes.Shown().size());
        road.road();
        testsupport::processDeferredDeletes();
        ASSERT_EQ(boxes.Shown().size(), shown + 1) << "one refusal, told once";
        EXPECT_EQ(boxes.Shown().last().Text, PinText);
        while (boxes.AnswerPending(TMessageBoxAnswer::Ok)) {
        }
        EXPECT_TRUE(messageDialogs().isEmpty()) << "no question follows";
        EXPECT_EQ(server->requests().size(), sent) << "nothing reaches the server";
        EXPECT_EQ(module->CurrentOrderId(), DemoCollectionIds::ReservationOrderId);
        EXPECT_EQ(paymentRows(), rows);
        EXPECT_EQ(reservationLinesOnTheServer(), serverLines);
    }

    // The waiting list and the pass visits of the show hold no line of the till's order.
    const struct {
        const char *name;
        TTLButton *TframeCollecting::*button;
        const char *resource;
        int goneOrder;
    } goAhead[] = {
        {"LaatWachtrijVervallen", &TframeCollecting::btnDropWaitingList, "DeleteAllReservationsOrWaitingListFromShow",
         DemoCollectionIds::WaitingListOrderId},
        {"LaatCinevillersVervallen", &TframeCollecting::btnDropCinevilleorders,
         "DeleteAllNotTakenCinevilleTicketsFromShow", DemoCollectionIds::CinevilleOrderId},
    };
    for (const auto &drop : goAhead) {
        SCOPED_TRACE(drop.name);
        collectors();
        const int shown = int(boxes.Shown().size());
        QTest::mouseClick(frame->*drop.button, Qt::LeftButton);
        ASSERT_EQ(messageDialogs().size(), 1) << "the drop's own question";
        QTest::mouseClick(messageDialogs().constLast()->btnYes, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return server->requestsFor(QString::fromLatin1(drop.resource)).size() == 1 && !frame->TableCollecting->IsBusy()
                && !window->IsBusyMaskShown();
        }));
        testsupport::processDeferredDeletes();
        EXPECT_EQ(boxes.Shown().size(), shown);
        // Every line of that order not collected is gone.
        for (const FakeOrderLine *line : fakeorders::linesOf(server->state(), drop.goneOrder)) {
            EXPECT_TRUE(server->state().orders.lineStates.value(line->orderItemId).ticketTaken);
        }
        EXPECT_EQ(module->CurrentOrderId(), DemoCollectionIds::ReservationOrderId);
        EXPECT_EQ(paymentRows(), rows);
        EXPECT_EQ(reservationLinesOnTheServer(), serverLines);
        server->clearRecording();
    }
}

TEST_F(CollectorsDrop, TheDropOfTheTillsReservationWithoutMoneyGoesAhead)
{
    reservationOnTheTill(false);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(module->OrderHoldsMovedMoney());
    TframeCollecting *frame = collectors();
    ASSERT_NE(frame, nullptr);
    const int shown = int(boxes.Shown().size());
    QTest::mouseClick(frame->btnDropReservations, Qt::LeftButton);
    ASSERT_EQ(messageDialogs().size(), 1) << "the drop's own question";
    QTest::mouseClick(messageDialogs().constLast()->btnYes, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return server->requestsFor("DeleteAllReservationsOrWaitingListFromShow").size() == 1
            && !frame->TableCollecting->IsBusy();
    }));
    EXPECT_EQ(server->requestsFor("DeleteAllReservationsOrWaitingListFromShow").constLast().header("isReservation"),
              QStringLiteral("True"));
    EXPECT_EQ(boxes.Shown().size(), shown);
    EXPECT_EQ(reservationLinesOnTheServer(), 0);
}

} // namespace
