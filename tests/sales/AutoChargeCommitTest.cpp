// A sale paid with a wallet gift card on the logged-in main window: the commit opens the
// automatic charging over the window, the card is charged once and the order committed once.
// When the charge's answer is lost, nothing is committed and the next commit asks the cashier
// instead of charging the card again.

#include "MainWindowFixture.h"

#include "sales/uFormMainSaleLayout.h"
#include "ui/uSimpleTextDialog.h"
#include "visitors/VisitorsRegistrations.h"
#include "visitors/uDmGiftcardAndWallets.h"
#include "visitors/uFormGiftCardAutoCharge.h"

#include <QLabel>
#include <QTest>

using namespace salestest;
using testsupport::waitUntil;

namespace {

const QString Card = QStringLiteral("VXW-AUTO-0001");

class AutoChargeCommit : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        cards = std::make_unique<TdmCards>();
        RegisterVisitorsFramesAndDialogs(factory);
        useAllTestFrames();
        addGiftCard(server->state(), Card);
        createWindow();
        window->resize(1448, 776);
        login(19);   // a till without a PIN terminal
    }

    void TearDown() override
    {
        OnAutoChargeDone = nullptr;
        MainWindowFixture::TearDown();
    }

    TicketTypesFrame *ticketTypes() const { return frameOf<TicketTypesFrame>(TMainFrameKind::TicketTypes); }

    // Two tickets of this evening's show, paid whole with the validated gift card.
    void sellAndPayWithTheCard()
    {
        loadEveningShow();
        ticketTypes()->Amount = 2;
        window->OrderAddItem(nullptr, true);
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() > 0; }));
        module->OrderCalcTotals();
        total = module->CurrentSumSelectedOrderDetails;

        ASSERT_TRUE(payWithGiftCard(*module, Card, total));
    }

    TfrmGiftcardAutoCharge *chargeDialog() const { return window->findChild<TfrmGiftcardAutoCharge *>(); }

    int commits() const { return int(server->requestsFor("CommitOrder").size()); }
    int charged() const { return server->state().cards.chargeCount(Card); }

    Currency total;
};

TEST_F(AutoChargeCommit, TheCardIsChargedOnceAndTheOrderCommittedOnce)
{
    sellAndPayWithTheCard();
    window->CommitCurrentOrder();
    ASSERT_TRUE(waitUntil([&] { return commits() == 1; }));
    EXPECT_EQ(charged(), 1);
    const QList<RecordedRequest> sent = server->requestsFor("ChargeGiftCard");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().header(QStringLiteral("moneyToCharge")), total.toInvariantText());
    EXPECT_EQ(sent.first().header(QStringLiteral("cardType")), QStringLiteral("3"));
    QPointer<TfrmGiftcardAutoCharge> dialog = chargeDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Automatisch afwaarderen cadeaubon"));
    EXPECT_TRUE(dialog->lblStatus->text().startsWith(QStringLiteral("Afwaardering kaart: ") + Card));
    EXPECT_EQ(server->state().cards.cards.last().currentBalance,
              (Currency::fromUnits(200) - total).toInvariantText());
}

TEST_F(AutoChargeCommit, ALostChargeAnswerCommitsNothingAndIsNotChargedAgainUnasked)
{
    sellAndPayWithTheCard();
    server->state().cards.chargeScript.dropAnswerOfRequest = 1;
    window->CommitCurrentOrder();
    QPointer<TfrmGiftcardAutoCharge> dialog;
    ASSERT_TRUE(waitUntil([&] {
        dialog = chargeDialog();
        return dialog && dialog->btnYes->isEnabled();
    }));
    const QList<TSimpleTextDialog *> told = testsupport::visibleChildren<TSimpleTextDialog>(dialog);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first()->Text().startsWith(QStringLiteral("Controleer de transactie")));
    EXPECT_EQ(charged(), 1);
    QTest::mouseClick(told.first()->btnYes, Qt::LeftButton);
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    testsupport::processDeferredDeletes();
    QCoreApplication::processEvents();
    EXPECT_EQ(commits(), 0);

    // The next commit asks; only the cashier's word lets the order go on.
    window->CommitCurrentOrder();
    ASSERT_TRUE(waitUntil([&] {
        dialog = chargeDialog();
        return dialog && dialog->pnlUnknown->isVisible();
    }));
    EXPECT_EQ(server->requestsFor("ChargeGiftCard").size(), 1);
    QTest::mouseClick(dialog->btnWasCharged, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return commits() == 1; }));
    EXPECT_EQ(charged(), 1);
    EXPECT_EQ(server->requestsFor("ChargeGiftCard").size(), 1);
}

} // namespace
