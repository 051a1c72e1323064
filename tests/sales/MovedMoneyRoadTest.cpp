// The road back for money that moved, through the whole window: a payment after a book-back
// goes out under a new service id; a card's cancel names and gives back every charge of the order
// on the card, codes compared as the card service compares them, and is refused while the server
// holds one of them; no road is taken while a commit's outcome is unknown; a lost cancel answer
// is settled by the retry; and what the cashier reads and the log records says what happened.

#include "MovedMoneyFixture.h"

#include "DemoCollection.h"
#include "FakeMoney.h"
#include "core/Helpers.h"
#include "core/MovedMoneyBookBack.h"

#include <gtest/gtest.h>

using namespace salestest;
using testsupport::waitUntil;

namespace {

// A PIN payment whose answer was lost and whose status check found it paid, the commit then
// refused for good: the demo's cashier books the row back (refunded on the terminal itself), and
// the rest paid again by PIN goes out under a service id of its own. The terminal charges it
// (it does not take it for a resend of the refunded payment), and the server sells the order
// with the payment the terminal holds.
TEST_F(MovedMoneyBookBack, APaymentAfterABookBackGoesOutUnderANewServiceId)
{
    start(true, 18, user);
    sellTwoTickets();
    const int orderId = module->CurrentOrderId();
    FakeTerminalPayment lost;
    lost.loseAnswer = true;
    fakeTerminal().nextPayments << lost;
    splitPayAndTheCommitRefused();
    const QString firstId = QStringLiteral("1") + QString::number(orderId);
    ASSERT_EQ(fakeTerminal().chargedServiceIds, QStringList{firstId});
    ASSERT_EQ(fakeTerminal().statusServiceIds, QStringList{firstId});
    server->clearScripts();
    settleMessages();

    TfrmPaymentTypes *dialog = openPaymentDialog();
    ASSERT_TRUE(dialog);
    const int row = movedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(module->TableOrderPaymentTypes->valueAt(row, QStringLiteral("TerminalReference")).toString(), firstId);
    clickFirstCell(dialog, row);
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Yes));
    ASSERT_TRUE(waitUntil([&] { return movedRow() < 0; }));
    EXPECT_TRUE(logText().contains(QStringLiteral("Booked back before commit: PIN payment of order %1").arg(orderId)));

    // The rest again by PIN, and "OK + Betalen".
    QTest::mouseClick(typeButton(dialog, Pin), Qt::LeftButton);
    ASSERT_TRUE(dialog->btnCommitOrder->isEnabled()) << dialog->lblTotal->text().toStdString();
    QTest::mouseClick(dialog->btnCommitOrder, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        testsupport::processDeferredDeletes();
        return server->requestsFor("CommitOrder").size() == 2 && !window->IsBusyMaskShown()
            && !window->findChild<TFormPinExternal *>();
    }));
    const QString secondId = QStringLiteral("2") + QString::number(orderId);
    QStringList sent;
    for (const FakeTerminalRecord &payment : std::as_const(fakeTerminal().payments))
        sent << payment.serviceId;
    EXPECT_EQ(sent, QStringList({firstId, secondId}));
    EXPECT_EQ(fakeTerminal().chargedServiceIds, QStringList({firstId, secondId}));
    EXPECT_EQ(server->state().orders.order(orderId)->status, 0);
    const QList<FakeOrderPayment> payments = paymentsOf(orderId);
    ASSERT_EQ(payments.size(), 2);
    EXPECT_FALSE(module->OrderHoldsMovedMoney());
}

enum class Road { PinRow, GiftCardRow, StripLine };

const char *roadName(Road road)
{
    switch (road) {
    case Road::PinRow: return "PinRow";
    case Road::GiftCardRow: return "GiftCardRow";
    case Road::StripLine: return "StripLine";
    }
    return "";
}

// Strip tickets charged on the demo's unit card, as the scan dialog and the automatic charging
// leave the lines: each line carries the card's code as given and one unit taken, and the card
// service holds the charge for the order.
class StripCardRoads : public MovedMoneyBookBack {
protected:
    static inline const QString StripCode = QStringLiteral("U-0501-2208");
    static constexpr int UnitCents = 250;

    void SetUp() override
    {
        MovedMoneyBookBack::SetUp();
        cards = std::make_unique<TdmCards>();
        RegisterVisitorsFramesAndDialogs(factory);
        useAllTestFrames();
    }

    FakeCard &stripCard() { return *server->state().cards.find(2, StripCode); }

    // Charges one unit per line, with the code as the cashier typed it on each line.
    void chargeLines(const QStringList &codes)
    {
        MemTable &lines = *module->TableOrderDetails;
        ASSERT_EQ(lines.recordCount(), codes.size());
        for (int at = 0; at < codes.size(); ++at) {
            MemTable row;
            row.cloneCursor(lines);
            row.setRecNo(at + 1);
            ASSERT_TRUE(row.edit());
            row.setValue(QStringLiteral("ExternalRef1"), codes[at]);
            row.setValue(QStringLiteral("InternalCardOk"), true);
            row.setValue(QStringLiteral("InternalCardIsComplete"), true);
            row.setValue(QStringLiteral("InternalCardAmountPerUnit"), UnitCents);
            ASSERT_TRUE(row.post());
            FakeCardCharge charge;
            charge.kind = 2;
            charge.cardId = stripCard().id;
            charge.cardCode = stripCard().code;
            charge.orderId = module->CurrentOrderId();
            charge.amount = QStringLiteral("2.50");
            charge.takenCents = UnitCents;
            charge.automatic = true;
            server->state().cards.charges.append(charge);
            stripCard().currentBalance = amountText(amountCents(stripCard().currentBalance).value_or(0) - UnitCents);
        }
    }

    int lineId(int at) const { return module->TableOrderDetails->valueAt(at, QStringLiteral("OrderItemId")).toInt(); }
    bool lineFlag(int id, const QString &field) const
    {
        const int row = module->TableOrderDetails->findRow({QStringLiteral("OrderItemId")}, {id});
        return row >= 0 && module->TableOrderDetails->valueAt(row, field).toBool();
    }

    // Only this line checked, then the cart's "Verwijder de selectie".
    void deleteOnly(int id)
    {
        MemTable &lines = *module->TableOrderDetails;
        for (int at = 0; at < lines.recordCount(); ++at) {
            MemTable row;
            row.cloneCursor(lines);
            row.setRecNo(at + 1);
            row.edit();
            row.setValue(QStringLiteral("IsChecked"), row.value(QStringLiteral("OrderItemId")).toInt() == id);
            row.post();
        }
        QTest::mouseClick(window->SaleScreen()->btnDeleteOrderItems, Qt::LeftButton);
    }
};

// The card service cancels by order: every charge of the order on the card goes back at once.
// With one of them handed to the server by a commit it took, the book-back is refused and the
// cashier reads what is left (commit the line); nothing reaches the card service.
TEST_F(StripCardRoads, ABookBackIsRefusedWhileTheServerHoldsAChargeOfTheCard)
{
    start(false, 19, user);
    sellTwoTickets();
    chargeLines({StripCode, StripCode});
    const int handed = lineId(0);
    const int other = lineId(1);
    MemTable row;
    row.cloneCursor(*module->TableOrderDetails);
    ASSERT_TRUE(row.locate(QStringLiteral("OrderItemId"), handed) && row.edit());
    row.setValue(HandedToServerField, true);
    ASSERT_TRUE(row.post());
    const QString balance = stripCard().currentBalance;
    const int shown = int(boxes.Shown().size());

    deleteOnly(other);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && !messageDialogs().isEmpty(); }));
    EXPECT_EQ(boxes.Shown().size(), shown) << "no question: the road is closed";
    const QString told = messageDialogs().constFirst()->Text();
    EXPECT_TRUE(told.contains(QStringLiteral("Reken deze regel af"))) << told.toStdString();
    EXPECT_TRUE(server->requestsFor("CancelGiftCardPurchase").isEmpty());
    EXPECT_TRUE(server->requestsFor("DiscardOrderItems").isEmpty());
    EXPECT_EQ(stripCard().currentBalance, balance);
    EXPECT_EQ(server->state().cards.chargeCount(StripCode), 2);
    EXPECT_TRUE(lineFlag(other, QStringLiteral("InternalCardIsComplete")));
    EXPECT_FALSE(logText().contains(QStringLiteral("Booked back before commit")));
}

// A line typed in small letters is the same card to the card service: the book-back names both
// charges (5,00, not one line's 2,50), the cancel gives both back, both lines lose their charge,
// the log records both, and the order then closes clean.
TEST_F(StripCardRoads, ACodeInSmallLettersIsTheSameCard)
{
    start(false, 19, user);
    sellTwoTickets();
    const int orderId = module->CurrentOrderId();
    chargeLines({StripCode, StripCode.toLower()});
    const int first = lineId(0);
    const int second = lineId(1);
    ASSERT_EQ(stripCard().currentBalance, QStringLiteral("20.00"));
    const int shown = int(boxes.Shown().size());

    deleteOnly(first);
    ASSERT_EQ(boxes.Shown().size(), shown + 1);
    const QString question = boxes.Shown().last().Text;
    EXPECT_TRUE(question.contains(QStringLiteral("alle 2 afwaarderingen"))) << question.toStdString();
    EXPECT_TRUE(question.contains(Currency::fromCents(500).toDisplayText())) << question.toStdString();
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Yes));
    ASSERT_TRUE(waitUntil([&] { return !server->requestsFor("DiscardOrderItems").isEmpty() && !window->IsBusyMaskShown(); }));

    EXPECT_EQ(server->requestsFor("CancelGiftCardPurchase").size(), 1);
    EXPECT_EQ(stripCard().currentBalance, QStringLiteral("25.00"));
    EXPECT_EQ(server->state().cards.chargeCount(StripCode), 0);
    EXPECT_FALSE(lineFlag(second, QStringLiteral("InternalCardIsComplete")));
    EXPECT_FALSE(module->OrderHoldsMovedMoney());
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Booked back before commit: strip card charge of order %1, amount 5.00 (2 charges)")
                                 .arg(orderId)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("user ") + module->TableAccount->asString(QStringLiteral("name"))))
        << log.toStdString();

    closeMessages();
    QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() == 0; }));
    closeMessages();
    EXPECT_FALSE(window->TransactionIsActive());
    EXPECT_TRUE(window->close());
}

// The commit reached the server and was done, its answer lost, the reload not answered yet:
// every book-back road is refused with the same text as every other money step, and the reload
// is asked. Once it answers that the commit was done, the server holds the money, and there is
// nothing left to book back: the terminal, the card and the server keep what they hold.
class BookBackWhileCommitUnknown : public StripCardRoads, public ::testing::WithParamInterface<Road> {};

TEST_P(BookBackWhileCommitUnknown, IsRefusedUntilTheReloadSaysTheCommitWasDone)
{
    const Road road = GetParam();
    if (road == Road::GiftCardRow)
        addGiftCard(server->state(), GiftCard);
    start(road == Road::PinRow, road == Road::PinRow ? 18 : 19, user);
    const Currency total = sellTwoTickets();
    const int orderId = module->CurrentOrderId();
    server->scriptLostAnswer(QStringLiteral("CommitOrder"), LostAnswer::DropAfterProcessing);
    server->scriptDelay(QStringLiteral("GetOrderDetails"), 600000);
    switch (road) {
    case Road::PinRow:
        splitPayAndCommit();
        break;
    case Road::GiftCardRow:
        ASSERT_TRUE(payWithGiftCard(*module, GiftCard, total));
        window->CommitCurrentOrder();
        break;
    case Road::StripLine: {
        chargeLines({StripCode, StripCode});
        MemTable &rows = *module->TableOrderPaymentTypes;
        if (!rows.isActive())
            rows.open();
        rows.append();
        rows.setValue(QStringLiteral("PaymentTypeId"), Cash);
        rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(total));
        ASSERT_TRUE(rows.post());
        window->CommitCurrentOrder();
        break;
    }
    }
    ASSERT_TRUE(waitUntil([&] {
        testsupport::processDeferredDeletes();
        return server->requestsFor("CommitOrder").size() == 1 && module->OrderOutcomeIsUnknown()
            && server->delayedAnswerCount() > 0 && !window->findChild<TFormPinExternal *>();
    }));
    if (QPointer<TfrmGiftcardAutoCharge> charging = window->findChild<TfrmGiftcardAutoCharge *>()) {
        charging->close();
        testsupport::processDeferredDeletes();
    }
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    ASSERT_TRUE(module->OrderHoldsMovedMoney());
    settleMessages();
    const int shown = int(boxes.Shown().size());
    const qsizetype terminalCharges = fakeTerminal().chargedServiceIds.size();

    if (road == Road::StripLine) {
        deleteOnly(lineId(0));
    } else {
        TfrmPaymentTypes *dialog = openPaymentDialog();
        ASSERT_TRUE(dialog);
        ASSERT_GE(movedRow(), 0);
        clickFirstCell(dialog, movedRow());
    }
    testsupport::processDeferredDeletes();
    EXPECT_EQ(boxes.Shown().size(), shown) << "no question while the commit's outcome is unknown";
    QStringList told;
    for (TSimpleTextDialog *message : messageDialogs())
        told << message->Text();
    EXPECT_TRUE(told.contains(TdmMain::OrderOutcomeBlocksText().chopped(1))) << told.join('\n').toStdString();
    EXPECT_TRUE(server->requestsFor("CancelGiftCardPurchase").isEmpty());
    EXPECT_FALSE(logText().contains(QStringLiteral("Booked back before commit")));

    // The reload answers: the commit was done, and the server holds the money.
    server->clearScripts();
    server->releaseDelayedAnswers();
    ASSERT_TRUE(waitUntil([&] { return !module->OrderOutcomeIsUnknown() && !window->IsBusyMaskShown(); }));
    EXPECT_FALSE(module->OrderHoldsMovedMoney());
    EXPECT_EQ(server->state().orders.order(orderId)->status, 0);
    EXPECT_EQ(fakeTerminal().chargedServiceIds.size(), terminalCharges);
    EXPECT_TRUE(server->requestsFor("CancelGiftCardPurchase").isEmpty());
    if (road == Road::GiftCardRow) {
        EXPECT_EQ(server->state().cards.chargeCount(GiftCard), 1);
    }
    if (road == Road::StripLine) {
        EXPECT_EQ(server->state().cards.chargeCount(StripCode), 2);
    }
    EXPECT_FALSE(logText().contains(QStringLiteral("Booked back before commit")));
}

INSTANTIATE_TEST_SUITE_P(, BookBackWhileCommitUnknown, ::testing::Values(Road::PinRow, Road::GiftCardRow, Road::StripLine),
                         [](const ::testing::TestParamInfo<Road> &info) { return std::string(roadName(info.param)); });

// A gift card's cancel went through but its answer was lost: the till says the outcome is not
// known and keeps the row. The retry finds nothing left to cancel ("Betaling niet gevonden."),
// which settles it as booked back, with the log's record; the order then closes clean.
TEST_F(MovedMoneyBookBack, ALostCancelAnswerIsSettledByTheRetry)
{
    cardChargedAndTheCommitRefused();
    settleMessages();
    const int orderId = module->CurrentOrderId();
    TfrmPaymentTypes *dialog = openPaymentDialog();
    ASSERT_TRUE(dialog);
    server->scriptLostAnswer(QStringLiteral("CancelGiftCardPurchase"), LostAnswer::DropAfterProcessing);
    clickFirstCell(dialog, movedRow());
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Yes));
    ASSERT_TRUE(waitUntil([&] {
        return server->requestsFor("CancelGiftCardPurchase").size() == 1 && !dialog->IsBusyMaskShown();
    }));
    server->clearScripts();
    EXPECT_EQ(dialog->lblMessage->text(), CardBookBackUnknownText());
    EXPECT_EQ(server->state().cards.find(3, GiftCard)->currentBalance, QStringLiteral("200.00"));
    ASSERT_GE(movedRow(), 0);
    EXPECT_TRUE(module->OrderHoldsMovedMoney());
    EXPECT_FALSE(logText().contains(QStringLiteral("Booked back before commit")));

    const int shown = int(boxes.Shown().size());
    clickFirstCell(dialog, movedRow());
    ASSERT_EQ(boxes.Shown().size(), shown + 1);
    EXPECT_TRUE(boxes.Shown().last().Text.contains(QStringLiteral("niet bekend of het vorige terugboeken")))
        << boxes.Shown().last().Text.toStdString();
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Yes));
    ASSERT_TRUE(waitUntil([&] { return movedRow() < 0 && !dialog->IsBusyMaskShown(); }));
    EXPECT_EQ(dialog->lblMessage->text(), CardBookBackDoneText());
    EXPECT_EQ(server->requestsFor("CancelGiftCardPurchase").size(), 2);
    EXPECT_EQ(server->state().cards.find(3, GiftCard)->currentBalance, QStringLiteral("200.00"));
    EXPECT_EQ(server->state().cards.chargeCount(GiftCard), 0);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Booked back before commit: card payment of order %1").arg(orderId)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("nothing left to cancel"))) << log.toStdString();

    dialog->close();
    testsupport::processDeferredDeletes();
    QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() == 0; }));
    settleMessages();
    EXPECT_TRUE(window->close());
}

// The payment dialog's "Nee" to a PIN row of unknown outcome is written to the log as the PIN
// dialogs write it.
TEST_F(MovedMoneyBookBack, TheCashiersWordOnAnUnknownPinRowIsLogged)
{
    cloudChargesAndItsOutcomeIsLost();
    settleMessages();
    const int orderId = module->CurrentOrderId();
    TfrmPaymentTypes *dialog = openPaymentDialog();
    ASSERT_TRUE(dialog);
    const int row = movedRow();
    ASSERT_GE(row, 0);
    const Currency amount = module->TableOrderPaymentTypes->valueAt(row, QStringLiteral("Amount")).value<Currency>();
    clickFirstCell(dialog, row);
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::No));
    EXPECT_LT(movedRow(), 0);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("PIN payment of %1 for order %2 not charged on the cashier's word.")
                                 .arg(amount.toInvariantText())
                                 .arg(orderId)))
        << log.toStdString();
}

// The server dropped the order already (its hold ran out) and refuses the discard: the cashier
// reads one text, what the server holds ("bestaat niet meer"), and the next order loads as any.
TEST_F(MovedMoneyBookBack, ARefusedDiscardOfADroppedOrderIsToldOnce)
{
    start(false, 19, user);
    sellTwoTickets();
    const int orderId = module->CurrentOrderId();
    ASSERT_TRUE(fakeorders::discardOrder(server->state(), orderId).isEmpty());
    QStringList notes;
    const int listening =
        TMsg::Subscribe<TNotificationItem>([&notes](const TNotificationItem &n) { notes << n.msg; });
    QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return !server->requestsFor("DiscardOrder").isEmpty() && !window->IsBusyMaskShown()
            && !module->OrderOutcomeIsUnknown();
    }));
    const QString texts = (notes + popupTexts()).join(u'\n');
    EXPECT_EQ(texts.count(QStringLiteral("staat nog open")), 0) << texts.toStdString();
    EXPECT_EQ(notes.join(u'\n').count(QStringLiteral("bestaat niet meer")), 1) << texts.toStdString();
    EXPECT_EQ(module->CurrentOrderId(), 0);
    closeMessages();
    notes.clear();

    const int reservation = DemoCollectionIds::ReservationOrderId;
    TMsg::Send(TOrderIdMessage{reservation});
    ASSERT_TRUE(waitUntil([&] { return module->CurrentOrderId() == reservation && !window->IsBusyMaskShown(); }));
    TMsg::Unsubscribe<TNotificationItem>(listening);
    EXPECT_FALSE((notes + popupTexts()).join(u'\n').contains(QStringLiteral("bestaat niet meer")));
}

// A refused discard whose reload failed leaves the order's outcome unsettled; a later ⟳ that the
// server carries out settles it for good: the order is gone, and loading another order is not
// refused for a reload of the one discarded.
TEST_F(MovedMoneyBookBack, ADiscardTheServerCarriesOutClearsTheReloadARefusalLeft)
{
    start(false, 19, user);
    sellTwoTickets();
    const int orderId = module->CurrentOrderId();
    server->scriptStatus(QStringLiteral("DiscardOrder"), 200, Notification::Error, QStringLiteral("Bezet."));
    server->script500(QStringLiteral("GetOrderDetails"));
    QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return !server->requestsFor("GetOrderDetails").isEmpty() && !window->IsBusyMaskShown();
    }));
    ASSERT_TRUE(module->OrderOutcomeIsUnknown());
    ASSERT_EQ(module->CurrentOrderId(), orderId);
    server->clearScripts();
    closeMessages();

    QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() == 0; }));
    EXPECT_EQ(server->state().orders.order(orderId), nullptr);
    EXPECT_FALSE(module->OrderOutcomeIsUnknown());
    closeMessages();

    QStringList notes;
    const int listening =
        TMsg::Subscribe<TNotificationItem>([&notes](const TNotificationItem &n) { notes << n.msg; });
    const qsizetype reloads = server->requestsFor("GetOrderDetails").size();
    const int reservation = DemoCollectionIds::ReservationOrderId;
    TMsg::Send(TOrderIdMessage{reservation});
    ASSERT_TRUE(waitUntil([&] { return module->CurrentOrderId() == reservation && !window->IsBusyMaskShown(); }));
    TMsg::Unsubscribe<TNotificationItem>(listening);
    EXPECT_EQ(server->requestsFor("GetOrderDetails").size(), reloads + 1) << "only the order asked for is read";
    EXPECT_FALSE((notes + popupTexts()).join(u'\n').contains(QStringLiteral("bestaat niet meer")));
}


} // namespace
