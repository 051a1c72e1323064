// The card sale and creation dialogs against the fake server: a gift card topped up and
// added to the order only after its save, the owner loaded once, refusals that add nothing,
// a card of an unknown type, and a new card created and looked up.

#include "VisitorsFixture.h"

#include "Envelope.h"
#include "core/VXClasses.h"
#include "core/VeltrixRest.h"
#include "platform/TMsg.h"
#include "visitors/uFormGiftCardBuy.h"
#include "visitors/uFormGiftCardCreate.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fixture records every order item and visitor message the dialogs publish, so tests can check
// what was added to the order and which visitor was loaded.
class GiftCardSaleTest : public visitorstest::VisitorsFixture {
protected:
    void SetUp() override
    {
        VisitorsFixture::SetUp();
        listen<TOrderItem>([this](const TOrderItem &item) { items.append(item); });
        listen<TVisitorMessage>([this](const TVisitorMessage &m) { visitorIds.append(m.VisitorId); });
    }

    // Logs in as "kassa" with the given roles, preloads, then waits until the wallet card types
    // have loaded without error.
    void loginWithTypes(const QStringList &roles = {})
    {
        login(QStringLiteral("kassa"), roles);
        preLoad();
        std::optional<bool> done;
        cards->GetGiftCardTypes(TGiftCardKind::VeltrixWalletAsWallet, [&](const TServerResult &r) { done = !r.HasError(); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.has_value(); }));
    }

    // Given a barcode, the dialog looks it up as it opens, as the owner test shows.
    TfrmGiftCardBuy *open(TGiftCardKind kind, const QString &barcode = {})
    {
        dialog = TFormBase::CreateModalSubForm<TfrmGiftCardBuy>(host->get());
        dialog->CustomShow(kind, 0, QStringLiteral("Cadeaubon opladen"), barcode);
        return dialog;
    }

    // Pressing Return in the number field starts the lookup.
    void lookUp(const QString &number)
    {
        dialog->tbCardNumber->setText(number);
        QTest::keyClick(dialog->tbCardNumber, Qt::Key_Return);
        waitIdle();
    }

    // The wait ends when the dialog has been deleted, or when neither the dialog nor the two card
    // tables are busy.
    void waitIdle()
    {
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !dialog || (!dialog->IsBusy() && !dialog->IsBusyMaskShown() && !cards->TableProductsOnWalletType->IsBusy()
                               && !cards->TableSaveCard->IsBusy());
        }));
    }

    FakeCard *fakeCard(const char *code) { return server->state().cards.find(3, QString::fromLatin1(code)); }

    // A QPointer, so a test can see the dialog deleted after a finished sale.
    QPointer<TfrmGiftCardBuy> dialog;
    QList<TOrderItem> items;
    QList<int> visitorIds;
};

TEST_F(GiftCardSaleTest, AGiftCardIsSavedBeforeItsTopUpIsAdded)
{
    loginWithTypes();
    open(TGiftCardKind::VeltrixWalletAsWallet);
    lookUp(QStringLiteral("VXW-0501-7731"));
    // The wallet's own prefix goes; the server finds the card without it.
    EXPECT_EQ(dialog->tbCardNumber->text(), "W-0501-7731");
    // The card was found: its layout shows, with the product applied and the owner, visitor 501,
    // loaded once.
    ASSERT_TRUE(dialog->LayoutCard->isVisibleTo(dialog));
    EXPECT_EQ(dialog->cbProducts->currentText(), "Cadeaubon");
    // The amount field starts at 25,00.
    EXPECT_EQ(dialog->tbAmount->text(), "25,00");
    EXPECT_TRUE(dialog->ProductApplied());
    EXPECT_EQ(visitorIds, (QList<int>{501}));

    dialog->tbAmount->setText(QStringLiteral("30,00"));
    // The action saves the card first, and the item arrives only after exactly one SaveCard.
    QTest::mouseClick(dialog->btnAction, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !items.isEmpty(); }));
    ASSERT_EQ(server->requestsFor(QStringLiteral("SaveCard")).size(), 1);
    const TOrderItem &item = items.first();
    EXPECT_EQ(item.TicketTypeId, 30301);
    EXPECT_EQ(item.ShowId, 303);
    // The order item takes the product's ticket type 30301 and show 303, at the 30 typed in.
    EXPECT_EQ(item.SalePrice, Currency::fromUnits(30));
    // The product's price is variable: the amount is its book price too.
    EXPECT_EQ(item.BookPrice, Currency::fromUnits(30));
    EXPECT_EQ(item.ExternalTypeId, 2);
    EXPECT_EQ(item.ExternalRef1, "W-0501-7731");
    EXPECT_EQ(item.Ticketname, "Anna de Vries");
    // The saved card now carries the product that was sold.
    EXPECT_EQ(fakeCard("W-0501-7731")->vxProductId, 30301);
    EXPECT_EQ(fakeCard("VXW-0501-7731")->maxReloadValue, "500.00");
    testsupport::processDeferredDeletes();
    // After the item is added, the dialog deletes itself.
    EXPECT_FALSE(dialog);
}

TEST_F(GiftCardSaleTest, TheOwnerAlreadyLoadedIsNotLoadedAgain)
{
    loginWithTypes();
    // The owner is already loaded, so opening and looking up the card publishes no visitor
    // message.
    loadVisitor(501);
    open(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("VXW-0501-7731"));
    waitIdle();
    ASSERT_TRUE(dialog->ProductApplied());
    EXPECT_TRUE(visitorIds.isEmpty());
}

TEST_F(GiftCardSaleTest, ARefusedSaveOrANothingAmountAddsNothing)
{
    loginWithTypes();
    open(TGiftCardKind::VeltrixWalletAsWallet);
    lookUp(QStringLiteral("VXW-0503-1190"));
    ASSERT_TRUE(dialog->ProductApplied());

    // Below a cent: nothing happens, nothing is said.
    dialog->tbAmount->setText(QStringLiteral("0"));
    // Zero is below a cent, so no save is sent.
    QTest::mouseClick(dialog->btnAction, Qt::LeftButton);
    waitIdle();
    EXPECT_TRUE(server->requestsFor(QStringLiteral("SaveCard")).isEmpty());
    EXPECT_TRUE(dialog->ErrorText().isEmpty());

    // The save answers 200 with an error notification: no item is added and the dialog stays open.
    server->scriptStatus(QStringLiteral("SaveCard"), 200, Notification::Error, QStringLiteral("Kaart geblokkeerd."));
    dialog->tbAmount->setText(QStringLiteral("20"));
    QTest::mouseClick(dialog->btnAction, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestsFor(QStringLiteral("SaveCard")).size() == 1; }));
    waitIdle();
    testsupport::processDeferredDeletes();
    EXPECT_TRUE(items.isEmpty());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());

    // Above the card's limit: refused with the limits, before any save.
    server->clearScripts();
    // 500,01 is above the card's 500,00 limit, so it is refused with the limits, and the save
    // count stays at the one from before.
    dialog->tbAmount->setText(QStringLiteral("500,01"));
    QTest::mouseClick(dialog->btnAction, Qt::LeftButton);
    waitIdle();
    EXPECT_EQ(dialog->ErrorText(), QStringLiteral("Het opwaarderingsbedrag is minimaal € 0,00 en maximaal € 500,00"));
    EXPECT_EQ(server->requestsFor(QStringLiteral("SaveCard")).size(), 1);
}

TEST_F(GiftCardSaleTest, ACardOfTheOtherUseOrOfAnUnknownTypeIsNotSold)
{
    loginWithTypes();
    open(TGiftCardKind::VeltrixWalletAsWallet);
    // A unit card looked up in the wallet dialog gives a single message and no card layout.
    lookUp(QStringLiteral("VXU-0501-2208"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first()->Text(),
              "Gebruikt u een strippenkaart? U kunt hier alleen Kadobon kaarten gebruiken.");
    EXPECT_FALSE(dialog->LayoutCard->isVisibleTo(dialog));

    // A copy of a known card, given type 99, which is not among the loaded types.
    FakeCard stranger = *fakeCard("VXW-0503-1190");
    stranger.id = QStringLiteral("W-9");
    stranger.code = QStringLiteral("VXW-VREEMD-1");
    stranger.typeId = 99;
    server->state().cards.cards.append(stranger);
    lookUp(QStringLiteral("VXW-VREEMD-1"));
    // No product is applied, the error mentions the card type, and a later action sends nothing.
    EXPECT_FALSE(dialog->ProductApplied());
    EXPECT_TRUE(dialog->ErrorText().contains("kaarttype"));
    dialog->tbAmount->setText(QStringLiteral("20"));
    QTest::mouseClick(dialog->btnAction, Qt::LeftButton);
    waitIdle();
    EXPECT_TRUE(server->requestsFor(QStringLiteral("SaveCard")).isEmpty());
    EXPECT_TRUE(items.isEmpty());
}

TEST_F(GiftCardSaleTest, AUnitCardIsSoldByItsProduct)
{
    // A strip card type that may be topped up, to at most 100 euro.
    for (FakeCardType &type : server->state().cards.walletTypes) {
        // Each type with a unit amount may be topped up, to at most 10000.
        if (type.amountPerUnit > 0) {
            type.additionalPaymentAllowed = true;
            type.maxRevalueAmount = 10000;
        }
    }
    loginWithTypes();
    open(TGiftCardKind::VeltrixWalletAsUnit);
    lookUp(QStringLiteral("VXU-0501-2208"));
    ASSERT_TRUE(dialog->ProductApplied());
    // The amount field is disabled because the product sets the price.
    EXPECT_FALSE(dialog->tbAmount->isEnabled());
    QTest::mouseClick(dialog->btnAction, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !items.isEmpty(); }));
    EXPECT_EQ(items.first().TicketTypeId, 30401);
    // ExtraInfo carries the unit amount of 250 and the code without its prefix.
    EXPECT_EQ(items.first().ExtraInfo, "[Unit card] [Unit=250] U-0501-2208");
    EXPECT_EQ(items.first().ExternalTypeId, 1);
}

TEST_F(GiftCardSaleTest, TheChangeButtonWritesOnlyForUsersWithTheRight)
{
    loginWithTypes();
    open(TGiftCardKind::VeltrixWalletAsWallet);
    lookUp(QStringLiteral("VXW-0503-1190"));
    // The user has no roles, so the button starts disabled.
    EXPECT_FALSE(dialog->btnChange->isEnabled());
    // Enabled or not, a click without the right writes nothing.
    dialog->btnChange->setEnabled(true);
    // Enabled by hand, the click still sends no save.
    QTest::mouseClick(dialog->btnChange, Qt::LeftButton);
    waitIdle();
    EXPECT_TRUE(server->requestsFor(QStringLiteral("SaveCard")).isEmpty());
}

TEST_F(GiftCardSaleTest, ANewCardIsCreatedAndLookedUp)
{
    loginWithTypes();
    open(TGiftCardKind::VeltrixWalletAsWallet);
    QTest::mouseClick(dialog->btnCreateCard, Qt::LeftButton);
    auto *create = dialog->findChild<TformGiftCardCreate *>();
    ASSERT_TRUE(create);
    // Only the gift card type: no units per card.
    ASSERT_EQ(create->cbCardTypes->count(), 1);
    // The code must be "0002{", then 32 uppercase hex digits, then "}".
    EXPECT_EQ(create->cbCardTypes->currentText(), "Cadeaukaart");
    const QString code = create->tbCode->text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0002\\{[0-9A-F]{32}\\}$")).match(code).hasMatch());
    ASSERT_TRUE(create->btnYes->isEnabled());
    QTest::mouseClick(create->btnYes, Qt::LeftButton);
    // After creation, the buy dialog takes the new code and looks it up.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->tbCardNumber->text() == code; }));
    waitIdle();
    EXPECT_TRUE(dialog->LayoutCard->isVisibleTo(dialog));
    EXPECT_EQ(dialog->btnAction->text(), "Opwaarderen");
    // The fake server stored the new card with type id 2.
    EXPECT_EQ(fakeCard(code.toLatin1().constData())->typeId, 2);
    testsupport::processDeferredDeletes();
    // The card types serve the other screens unfiltered again.
    EXPECT_EQ(cards->TableAvailableCardTypes->recordCount(), 2);
}

TEST_F(GiftCardSaleTest, WithoutCardTypesNoCardIsCreated)
{
    // Login without loading the card types: no code is made, Yes stays disabled and one message is
    // shown.
    login();
    auto *create = TFormBase::CreateModalSubForm<TformGiftCardCreate>(host->get());
    create->CustomShow(TGiftCardKind::VeltrixWalletAsWallet);
    EXPECT_TRUE(create->tbCode->text().isEmpty());
    EXPECT_FALSE(create->btnYes->isEnabled());
    ASSERT_EQ(testsupport::visibleChildren<TSimpleTextDialog>(create).size(), 1);
}

} // namespace
