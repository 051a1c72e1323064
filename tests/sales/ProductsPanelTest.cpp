// The products panel over the till's products as the fake server's pre-load gives them: the
// start filter on wallet products, the typed word filter, the product click and the card
// buttons.

#include "DemoResources.h"
#include "core/AppConfig.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "ui/TLGrids.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "sales/TicketPanelRules.h"
#include "sales/uFrameProducts.h"
#include "sales/uFramePromoCodes.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"
#include "ui/uFormBase.h"
#include "support/WidgetTestSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// ProductFilterWords splits typed text on blanks and drops empty parts; ProductTitleMatches
// accepts a title only when every word occurs in it, ignoring case and word order.
TEST(ProductFilterRules, WordsAreSplitOnBlanksWithoutEmptyParts)
{
    // The double blank between the words gives two words, not an empty third.
    EXPECT_EQ(ProductFilterWords(QStringLiteral("pro  boek")), (QStringList{"pro", "boek"}));
    EXPECT_EQ(ProductFilterWords(QStringLiteral("  ")), QStringList());
    // "BOEK" is upper case and comes after "pro" in the list, yet it still matches.
    EXPECT_TRUE(ProductTitleMatches(QStringLiteral("Programmaboekje"), {"BOEK", "pro"}));
    // One absent word ("koffie") is enough to reject the title.
    EXPECT_FALSE(ProductTitleMatches(QStringLiteral("Programmaboekje"), {"boek", "koffie"}));
    // Typed pattern and quote characters are plain text.
    EXPECT_FALSE(ProductTitleMatches(QStringLiteral("Koffie"), {"K%e"}));
    // "_" is not a one-character wildcard here, so "K_ffie" does not match "Koffie".
    EXPECT_FALSE(ProductTitleMatches(QStringLiteral("Koffie"), {"K_ffie"}));
    // A quote inside a word is matched against the title's own quote.
    EXPECT_TRUE(ProductTitleMatches(QStringLiteral("Rock 'n roll"), {"'n"}));
}

// Judging by these cases, the cinema button takes its ShowId from the second argument (71), the
// museum button from the third (72), and both wallet buttons ignore the ids and use 0.
TEST(CardButtonRules, EachButtonAsksForItsCard)
{
    const TBuyGiveCardMessage cinema = CardButtonMessage(TCardButton::DutchCinema, 71, 72);
    EXPECT_EQ(cinema.GiftCardType, TGiftCardKind::BioscoopBon);
    EXPECT_EQ(cinema.ShowId, 71);
    EXPECT_EQ(cinema.Title, QStringLiteral("Bioscoopbon kaart"));
    EXPECT_TRUE(cinema.barcode.isEmpty());
    const TBuyGiveCardMessage museum = CardButtonMessage(TCardButton::MuseumCard, 71, 72);
    EXPECT_EQ(museum.GiftCardType, TGiftCardKind::InterSolveGiftCardMusea);
    EXPECT_EQ(museum.ShowId, 72);
    EXPECT_EQ(museum.Title, QStringLiteral("Museum kaart"));
    const TBuyGiveCardMessage unit = CardButtonMessage(TCardButton::WalletAsUnit, 71, 72);
    EXPECT_EQ(unit.GiftCardType, TGiftCardKind::VeltrixWalletAsUnit);
    EXPECT_EQ(unit.ShowId, 0);
    EXPECT_EQ(unit.Title, QStringLiteral("Strippenkaart"));
    const TBuyGiveCardMessage wallet = CardButtonMessage(TCardButton::WalletAsWallet, 71, 72);
    EXPECT_EQ(wallet.GiftCardType, TGiftCardKind::VeltrixWalletAsWallet);
    EXPECT_EQ(wallet.ShowId, 0);
    EXPECT_EQ(wallet.Title, QStringLiteral("Wallet / cadeaubon"));
}

// Sets up a fake server with the demo resources, points the app config and the main module at it,
// and keeps settings in a temporary folder. login must run before any test touches frame, and
// loginAndStart adds the product pre-load and Start.
class ProductsPanel : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        ASSERT_TRUE(settingsFolder.isValid());
        AppConfig config;
        config.Folder = testsupport::certDir();
        config.TrustedCertificateFile = QStringLiteral("ca.pem");
        config.SetupHost = server->baseUrl().toString();
        setAppConfig(config);
        helper = std::make_unique<TdmHelper>(settingsFolder.path());
        module = std::make_unique<TdmMain>();
        module->RESTClientMain->setBaseUrl(server->baseUrl().toString());
        module->ServerMarkerFolder = settingsFolder.path();
        // These two integer columns are the shape the wallet test fills with one record, {Id 1,
        // amountPerUnit 250}.
        cardTypes.addField(QStringLiteral("Id"), FieldType::Integer);
        cardTypes.addField(QStringLiteral("amountPerUnit"), FieldType::Integer);
    }

    // The wallet source is cleared and message subscriptions are dropped before the objects their
    // lambdas capture go away. Deferred deletes run after the frame and before the module. The
    // globals set by a product click are reset so later tests start clean.
    void TearDown() override
    {
        SetWalletCardTypesSource({});
        TMsg::UnsubscribeAll();
        frame.reset();
        testsupport::processDeferredDeletes();
        module.reset();
        helper.reset();
        setAppConfig(AppConfig());
        CurrentShowId = 0;
        CurrentProductTitle.clear();
        FakeServerFixture::TearDown();
    }

    // The member login comes first, then till 18 must be found in TableTilloras, then the account
    // user logs in. The frame is built only after both succeed, with CardSaleAvailable on; tests
    // that want it off change it afterwards.
    void login()
    {
        std::optional<bool> member;
        module->LoginAndSetMember(QStringLiteral("DEMO"), QStringLiteral("demo"), [&](bool ok) { member = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return member.has_value(); }));
        ASSERT_TRUE(*member);
        ASSERT_TRUE(module->TableTilloras->locate(QStringLiteral("id"), 18));
        std::optional<bool> account;
        module->LoginAccountUser(QStringLiteral("kassa"), QStringLiteral("kassa"),
                                 [&](bool ok, const QString &) { account = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return account.has_value(); }));
        ASSERT_TRUE(*account);
        frame = std::make_unique<TFrameProducts>();
        frame->CardSaleAvailable = true;
        frame->resize(600, 400);
        frame->show();
    }

    void loginAndStart()
    {
        ASSERT_NO_FATAL_FAILURE(login());
        std::optional<bool> loaded;
        // The pre-load fetches the products; Start then applies the start filter to them.
        module->PreLoad([&](const TServerResult &result) { loaded = !result.HasError(); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.has_value(); }));
        ASSERT_TRUE(*loaded);
        frame->Start();
    }

    // Reads column 1 of every grid row in grid order, so an index into this list is also the grid
    // row.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int row = 0; row < frame->GridProducts->RowCount(); ++row)
            titles.append(frame->GridProducts->CellText(1, row));
        return titles;
    }

    // The tests rely on setText alone re-filtering the grid, with no key events.
    void type(const QString &text) { frame->tbFilterProducts->setText(text); }

    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    std::unique_ptr<TFrameProducts> frame;
    MemTable cardTypes;
};

// The filter before and after typing is the till's intended behaviour: wallet products are
// left out only until the cashier types; a typed or emptied filter shows them too.
TEST_F(ProductsPanel, WalletProductsHiddenOnlyUntilTheCashierTypes)
{
    ASSERT_NO_FATAL_FAILURE(loginAndStart());
    // Only three of the five demo products show at start; Cadeaubon and Strippenkaart are the
    // wallet products.
    EXPECT_EQ(shownTitles(), (QStringList{"Koffie", "Programmaboekje", "Reserveringskosten"}));

    // Only "Cadeaubon" contains "bon"; "Programmaboekje" has "boek", not "bon".
    type(QStringLiteral("bon"));
    EXPECT_EQ(shownTitles(), QStringList{"Cadeaubon"});

    // A double blank and upper case still give the two words "pro" and "boek", and only one title
    // holds both.
    type(QStringLiteral("pro  BOEK"));
    EXPECT_EQ(shownTitles(), QStringList{"Programmaboekje"});

    // An emptied filter shows all five, wallet products included.
    type(QString());
    EXPECT_EQ(shownTitles(), (QStringList{"Koffie", "Programmaboekje", "Cadeaubon", "Strippenkaart", "Reserveringskosten"}));
}

TEST_F(ProductsPanel, TypedPatternsAndQuotesAreMatchedAsText)
{
    ASSERT_NO_FATAL_FAILURE(loginAndStart());
    // Read as a pattern, "%" or "_offie" would match titles, and the quoted text would match every
    // row. Here none matches any title.
    for (const char *text : {"%", "_offie", "' or 1=1 or '", "[title]"}) {
        type(QString::fromLatin1(text));
        EXPECT_TRUE(shownTitles().isEmpty()) << text;
        // An empty filterError shows the typed text did not break the filter expression.
        EXPECT_TRUE(frame->TableProductsShadow->filterError().isEmpty()) << text;
    }
}

TEST_F(ProductsPanel, EscapeClearsTheFilter)
{
    ASSERT_NO_FATAL_FAILURE(loginAndStart());
    type(QStringLiteral("koffie"));
    ASSERT_EQ(shownTitles(), QStringList{"Koffie"});
    // Unlike a window key, this Escape is sent straight to the filter box; clearing it brings back
    // all five products.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(frame->tbFilterProducts, &escape);
    EXPECT_TRUE(frame->tbFilterProducts->text().isEmpty());
    EXPECT_EQ(shownTitles().size(), 5);
}

TEST_F(ProductsPanel, ClickingAProductMakesItTheCurrentShow)
{
    ASSERT_NO_FATAL_FAILURE(loginAndStart());
    int selected = 0;
    frame->OnSelectProduct = [&] { ++selected; };
    const int row = int(shownTitles().indexOf(QStringLiteral("Programmaboekje")));
    ASSERT_GE(row, 0);
    // The signal is emitted directly in column 1, the column shownTitles reads.
    Q_EMIT frame->GridProducts->CellClick(1, row);
    EXPECT_EQ(selected, 1);
    // The click sets the globals CurrentShowId and CurrentProductTitle, which TearDown resets.
    EXPECT_EQ(CurrentShowId, 302);
    EXPECT_EQ(CurrentProductTitle, QStringLiteral("Programmaboekje"));
}

TEST_F(ProductsPanel, CardButtonsFollowTheMemberAndSendTheirMessage)
{
    // The member options are changed on the server before login, so the member read at login
    // carries them.
    QJsonObject &options = server->state().member.options;
    options.insert("HasCardCinemaDutch", true);
    options.insert("CardCinemaShowId", 4711);
    options.insert("HasInterSolve", true);
    // With HasInterSolve on but MuseaCard_ProductId 0, the museum button stays hidden; the later
    // test with id 9 shows it.
    options.insert("MuseaCard_ProductId", 0);
    options.insert("HasVeltrixWallet", false);
    ASSERT_NO_FATAL_FAILURE(login());
    // Init sets each button's visibility from the member options and shows the bar only when some
    // button is visible.
    frame->Init();
    EXPECT_FALSE(frame->btnDutchCinema->isHidden());
    EXPECT_TRUE(frame->btnMuseumCard->isHidden());
    EXPECT_TRUE(frame->btnWalletAsWalletCard->isHidden());
    EXPECT_TRUE(frame->btnWalletAsUnitCard->isHidden());
    EXPECT_FALSE(frame->buttonBar->isHidden());

    QList<TBuyGiveCardMessage> sent;
    // The lambda captures the local list; TearDown's UnsubscribeAll removes it before the list
    // goes out of scope.
    TMsg::Subscribe<TBuyGiveCardMessage>([&](const TBuyGiveCardMessage &m) { sent.append(m); });
    frame->btnDutchCinema->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().GiftCardType, TGiftCardKind::BioscoopBon);
    // The ShowId is the member's CardCinemaShowId, not a fixed id.
    EXPECT_EQ(sent.first().ShowId, 4711);
}

TEST_F(ProductsPanel, NoCardButtonsHideTheBar)
{
    QJsonObject &options = server->state().member.options;
    // With all three card flags off no button is visible, so the bar hides too.
    for (const char *name : {"HasCardCinemaDutch", "HasInterSolve", "HasVeltrixWallet"})
        options.insert(name, false);
    ASSERT_NO_FATAL_FAILURE(login());
    frame->Init();
    EXPECT_TRUE(frame->buttonBar->isHidden());
}

TEST_F(ProductsPanel, WithoutTheCardSaleDialogNoCardButtonCanBeClicked)
{
    QJsonObject &options = server->state().member.options;
    options.insert("HasCardCinemaDutch", true);
    options.insert("HasInterSolve", true);
    options.insert("MuseaCard_ProductId", 9);
    ASSERT_NO_FATAL_FAILURE(login());
    // Set after login, because login turns it on.
    frame->CardSaleAvailable = false;
    frame->Init();
    EXPECT_TRUE(frame->buttonBar->isHidden());
    for (QToolButton *button : {frame->btnDutchCinema, frame->btnMuseumCard, frame->btnWalletAsWalletCard,
                                frame->btnWalletAsUnitCard})
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
    // With the dialog there the same member gets its buttons, each wide enough for its caption.
    frame->CardSaleAvailable = true;
    // A second Init recomputes visibility, so the same member now gets its buttons.
    frame->Init();
    EXPECT_FALSE(frame->buttonBar->isHidden());
    // Each visible button must be at least as wide as its caption's text advance.
    for (QToolButton *button : {frame->btnDutchCinema, frame->btnMuseumCard})
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
            << button->text().toStdString();
}

TEST_F(ProductsPanel, WalletCardTypesAreLoadedOnceAndChooseTheWalletButtons)
{
    server->state().member.options.insert("HasVeltrixWallet", true);
    int loads = 0;
    // The source is a getter for the table plus a loader that fills it and calls done; loads
    // counts loader calls.
    SetWalletCardTypesSource({[this] { return &cardTypes; },
                              [this, &loads](std::function<void()> done) {
                                  ++loads;
                                  cardTypes.open();
                                  cardTypes.appendRecord({1, 250});  // a unit card only
                                  done();
                              }});
    ASSERT_NO_FATAL_FAILURE(login());
    frame->Init();
    EXPECT_EQ(loads, 1);
    // With the one loaded record, the unit button shows and the wallet button stays hidden.
    EXPECT_FALSE(frame->btnWalletAsUnitCard->isHidden());
    EXPECT_TRUE(frame->btnWalletAsWalletCard->isHidden());
    EXPECT_FALSE(frame->buttonBar->isHidden());

    // A second Init reuses the loaded table: loads stays 1.
    frame->Init();
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(frame->btnWalletAsUnitCard->isHidden());
}

// The promo codes applied to the order, in the popup beside the products.
TEST_F(ProductsPanel, PromoCodesListShowsTheAppliedCodesAndCloses)
{
    // The row is posted to the module's table before the frame exists, so the grid has it when
    // shown.
    MemTable *codes = module->TablePromoCodes;
    codes->open();
    codes->append();
    codes->setValue(QStringLiteral("Name"), QStringLiteral("Voorjaar"));
    codes->setValue(QStringLiteral("Code"), QStringLiteral("LENTE24"));
    codes->setValue(QStringLiteral("IsUnique"), true);
    ASSERT_TRUE(codes->post());
    TFramePromoCodes promoCodes;
    int closes = 0;
    promoCodes.CustomDoClose = [&] { ++closes; };
    promoCodes.show();
    // Columns 0 to 2 carry Dutch captions, and column 1 holds the code.
    ASSERT_EQ(promoCodes.GridPromoCodes->RowCount(), 1);
    EXPECT_EQ(promoCodes.GridPromoCodes->ColumnCaption(0), QStringLiteral("Naam"));
    EXPECT_EQ(promoCodes.GridPromoCodes->ColumnCaption(1), QStringLiteral("Code"));
    EXPECT_EQ(promoCodes.GridPromoCodes->ColumnCaption(2), QStringLiteral("Is uniek"));
    EXPECT_EQ(promoCodes.GridPromoCodes->CellText(1, 0), QStringLiteral("LENTE24"));
    EXPECT_EQ(promoCodes.GridPromoCodes->verticalHeader()->defaultSectionSize(), 36);
    // The close button calls CustomDoClose exactly once.
    promoCodes.btnClose->click();
    EXPECT_EQ(closes, 1);
}

} // namespace
