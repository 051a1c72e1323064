// Money that moved on an order the server will not commit has a way out: in the payment dialog
// any cashier books the row back (a PIN payment refunded on the terminal itself, a card charge
// cancelled at the card service), after which the order is cancelled and the window closes as
// for any open order. The guard lets go of exactly the rows a commit the
// server took carried, and a lost commit is judged by what it changed on the server.

#include "MovedMoneyFixture.h"

#include "DemoCollection.h"
#include "core/Helpers.h"
#include "core/MovedMoneyBookBack.h"
#include <gtest/gtest.h>

using namespace salestest;
using testsupport::waitUntil;

namespace {

enum class ServerSide { KeepsRefusing, DroppedTheOrder };

struct BookBackCase {
    MovedBy by;
    ServerSide server;
};

class MovedMoneyBookBackRoad : public MovedMoneyBookBack, public ::testing::WithParamInterface<BookBackCase> {};

// Every money state has a road to a clean close that the demo's cashier (no right to book back)
// finds from the guard's text: booked back, then cancelled and closed, with the money nowhere
// twice and the log holding the book-back.
TEST_P(MovedMoneyBookBackRoad, TheRowIsBookedBackAndTheTillClosesClean)
{
    const BookBackCase param = GetParam();
    user = QStringLiteral("kassa");
    letMoneyMove(param.by);
    if (HasFatalFailure())
        return;
    settleMessages();
    const int orderId = module->CurrentOrderId();
    ASSERT_GT(orderId, 0);
    const bool card = param.by == MovedBy::CardChargedCommitRefused;
    if (param.server == ServerSide::DroppedTheOrder) {
        ASSERT_TRUE(fakeorders::discardOrder(server->state(), orderId).isEmpty());
    }
    const bool unknown = param.by == MovedBy::CloudUnknown || param.by == MovedBy::SerialUnknown;
    const qsizetype terminalCharges = fakeTerminal().chargedServiceIds.size();
    const QString balanceBefore = card ? server->state().cards.find(3, GiftCard)->currentBalance : QString();

    ASSERT_FALSE(module->IsInRole(TRolls::Terugboeken));
    // The guard holds until the row is booked back, and says where the road is.
    const int before = int(boxes.Shown().size());
    EXPECT_FALSE(window->close());
    ASSERT_GT(boxes.Shown().size(), before);
    EXPECT_EQ(boxes.Shown()[before].Text, card ? CardText : PinText);
    while (boxes.AnswerPending(TMessageBoxAnswer::Ok)) {
    }

    TfrmPaymentTypes *dialog = openPaymentDialog();
    ASSERT_TRUE(dialog);
    const int row = movedRow();
    ASSERT_GE(row, 0);
    const Currency amount = module->TableOrderPaymentTypes->valueAt(row, QStringLiteral("Amount")).value<Currency>();
    const QString reference = module->TableOrderPaymentTypes->valueAt(row, QStringLiteral("TerminalReference")).toString();
    const int shown = int(boxes.Shown().size());
    clickFirstCell(dialog, row);
    if (unknown) {
        // Whether the terminal took it is asked first; taken, the book-back is asked next.
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_TRUE(boxes.Shown().last().Text.startsWith(QStringLiteral("Is er op de pinterminal betaald?")));
        ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Yes));
    }
    ASSERT_EQ(boxes.Shown().size(), shown + (unknown ? 2 : 1));
    const QString question = boxes.Shown().last().Text;
    if (card) {
        EXPECT_TRUE(question.contains(GiftCard)) << question.toStdString();
    } else {
        EXPECT_FALSE(reference.isEmpty());
        EXPECT_TRUE(question.contains(QStringLiteral("terminalreferentie: ") + reference)) << question.toStdString();
    }
    EXPECT_TRUE(question.contains(module->TableOrderPaymentTypes->valueAt(row, QStringLiteral("Amount"))
                                      .value<Currency>()
                                      .toDisplayText()))
        << question.toStdString();
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Yes));
    ASSERT_TRUE(waitUntil([&] { return movedRow() < 0 && !dialog->IsBusyMaskShown(); }));
    EXPECT_FALSE(module->OrderHoldsMovedMoney());

    // The money is back where it came from, once, and the log holds what was booked back.
    EXPECT_EQ(fakeTerminal().chargedServiceIds.size(), terminalCharges);
    if (card) {
        EXPECT_EQ(server->requestsFor("CancelGiftCardPurchase").size(), 1);
        EXPECT_NE(server->state().cards.find(3, GiftCard)->currentBalance, balanceBefore);
        EXPECT_EQ(server->state().cards.find(3, GiftCard)->currentBalance, QStringLiteral("200.00"));
    }
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Booked back before commit: ")
                             + (card ? QStringLiteral("card payment") : QStringLiteral("PIN payment"))
                             + QStringLiteral(" of order ") + QString::number(orderId)
                             + QStringLiteral(", amount ") + amount.toInvariantText()))
        << log.toStdString();
    const QString userName = module->TableAccount->asString(QStringLiteral("name"));
    EXPECT_FALSE(userName.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("user ") + userName)) << log.toStdString();

    // The order goes as any open order, and the window closes.
    dialog->close();
    testsupport::processDeferredDeletes();
    QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() == 0; }));
    settleMessages();
    EXPECT_FALSE(window->TransactionIsActive());
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(paymentsOf(orderId).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    , MovedMoneyBookBackRoad,
    ::testing::Values(BookBackCase{MovedBy::TakenPinCommitRefused, ServerSide::KeepsRefusing},
                      BookBackCase{MovedBy::TakenPinCommitRefused, ServerSide::DroppedTheOrder},
                      BookBackCase{MovedBy::CardChargedCommitRefused, ServerSide::KeepsRefusing},
                      BookBackCase{MovedBy::CardChargedCommitRefused, ServerSide::DroppedTheOrder},
                      BookBackCase{MovedBy::CloudUnknown, ServerSide::KeepsRefusing},
                      BookBackCase{MovedBy::SerialUnknown, ServerSide::DroppedTheOrder}),
    [](const ::testing::TestParamInfo<BookBackCase> &info) {
        return std::string(movedByName(info.param.by))
             + (info.param.server == ServerSide::DroppedTheOrder ? "OrderDropped" : "CommitRefused");
    });

// A card service that refuses the cancel keeps the row, and says so.
TEST_F(MovedMoneyBookBack, ACancelTheCardServiceRefusesKeepsTheRow)
{
    cardChargedAndTheCommitRefused();
    settleMessages();
    TfrmPaymentTypes *dialog = openPaymentDialog();
    ASSERT_TRUE(dialog);
    server->scriptStatus(QStringLiteral("CancelGiftCardPurchase"), 200, Notification::Error,
                         QStringLiteral("Kaart geblokkeerd."));
    clickFirstCell(dialog, movedRow());
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Yes));
    ASSERT_TRUE(waitUntil([&] {
        return server->requestsFor("CancelGiftCardPurchase").size() == 1 && !dialog->IsBusyMaskShown();
    }));
    server->clearScripts();
    EXPECT_GE(movedRow(), 0);
    EXPECT_TRUE(module->OrderHoldsMovedMoney());
    EXPECT_TRUE(dialog->lblMessage->text().startsWith(QStringLiteral("Het terugboeken op de kaart is niet gelukt")))
        << dialog->lblMessage->text().toStdString();
    EXPECT_TRUE(dialog->lblMessage->text().endsWith(QStringLiteral("De betaling blijft staan.")));
    EXPECT_EQ(server->state().cards.chargeCount(GiftCard), 1);
}

// A reservation made in this login and paid at pickup by PIN, its commit refused: the guard
// holds, as the server took no row of this order.
TEST_F(MovedMoneyBookBack, AReservationPaidAtPickupInTheLoginThatMadeItIsGuarded)
{
    start(true);
    const int reservation = DemoCollectionIds::ReservationOrderId;
    module->LastCommitedOrderId = reservation;  // as the commit that made it leaves it
    TMsg::Send(TOrderIdMessage{reservation});
    ASSERT_TRUE(waitUntil([&] { return module->CurrentOrderId() == reservation && !window->IsBusyMaskShown(); }));
    ASSERT_EQ(module->OrderStatus(), 2);
    MemTable &rows = *module->TableOrderPaymentTypes;
    if (!rows.isActive())
        rows.open();
    rows.append();
    module->OrderCalcTotals();
    rows.setValue(QStringLiteral("PaymentTypeId"), Pin);
    rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(module->CurrentSumSelectedOrderDetails));
    rows.setValue(QStringLiteral("ExtenalIsComplete"), true);
    ASSERT_TRUE(rows.post());
    server->scriptStatus(QStringLiteral("CommitOrder"), 200, Notification::Error, QStringLiteral("Geweigerd."));
    window->CommitCurrentOrder();
    ASSERT_TRUE(waitUntil([&] { return server->requestsFor("CommitOrder").size() == 1 && !window->IsBusyMaskShown(); }));
    server->clearScripts();
    closeMessages();

    EXPECT_EQ(module->OrderMovedMoney(), TMovedMoney::Terminal);
    const int shown = int(boxes.Shown().size());
    QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
    testsupport::processDeferredDeletes();
    ASSERT_EQ(boxes.Shown().size(), shown + 1);
    EXPECT_EQ(boxes.Shown().last().Text, PinText);
    EXPECT_EQ(module->CurrentOrderId(), reservation);
    EXPECT_GE(movedRow(), 0);
    EXPECT_TRUE(server->requestsFor("DiscardOrder").isEmpty());
}

// A pickup commit whose answer is lost is judged by what changed on the server: nothing changed
// is "niet verwerkt" and the rows stay; the reservation paid is "wel verwerkt", told once.
class LostPickupCommit : public MovedMoneyBookBack, public ::testing::WithParamInterface<bool> {};

TEST_P(LostPickupCommit, IsJudgedByWhatChangedOnTheServer)
{
    const bool processed = GetParam();
    start(false, 19);
    const int reservation = DemoCollectionIds::ReservationOrderId;
    TMsg::Send(TOrderIdMessage{reservation});
    ASSERT_TRUE(waitUntil([&] { return module->CurrentOrderId() == reservation && !window->IsBusyMaskShown(); }));
    ASSERT_EQ(module->OrderStatus(), 2);
    module->OrderCalcTotals();
    MemTable &rows = *module->TableOrderPaymentTypes;
    if (!rows.isActive())
        rows.open();
    rows.append();
    rows.setValue(QStringLiteral("PaymentTypeId"), Cash);
    rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(module->CurrentSumSelectedOrderDetails));
    ASSERT_TRUE(rows.post());

    if (processed)
        server->scriptLostAnswer(QStringLiteral("CommitOrder"), LostAnswer::DropAfterProcessing);
    else
        server->scriptDrop(QStringLiteral("CommitOrder"));
    window->CommitCurrentOrder();
    ASSERT_TRUE(waitUntil([&] {
        return !server->requestsFor("GetOrderDetails").isEmpty() && !module->OrderOutcomeIsUnknown()
            && !window->IsBusyMaskShown();
    }));
    server->clearScripts();

    const QString popups = popupTexts().join(u'\n');
    EXPECT_EQ(server->state().orders.order(reservation)->status, processed ? 0 : 2);
    EXPECT_EQ(module->OrderStatus(), processed ? 0 : 2);
    EXPECT_EQ(popups.count(QStringLiteral("De betaling is wel verwerkt")), processed ? 1 : 0) << popups.toStdString();
    EXPECT_EQ(popups.count(QStringLiteral("De betaling is niet verwerkt")), processed ? 0 : 1) << popups.toStdString();
    // Not done: the row stays for the next commit; done: the server holds it.
    EXPECT_EQ(DataSetIsEmpty(module->TableOrderPaymentTypes), processed);
    EXPECT_EQ(paymentsOf(reservation).size(), processed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(, LostPickupCommit, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &info) {
    return info.param ? "AfterTheServersWork" : "BeforeTheServersWork";
});

} // namespace
