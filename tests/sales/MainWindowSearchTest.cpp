// The main window's search box against the fake server: promo codes applied once, refused or
// used codes told and not applied, a text that is no code going on to the visitor search
// (also when the code look-up failed), order numbers loaded, and one search at a time.

#include "MainWindowFixture.h"
#include "core/Helpers.h"

#include "DemoCollection.h"
#include "Envelope.h"
#include "sales/uFrameOrderItems.h"
#include "sales/NotificationBanner.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace salestest;

class MainWindowSearchTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The stub records the text the window would hand to the visitor search and opens nothing,
        // so `searches` lists every hand-off in order and stays empty when a text was handled as a
        // code, pass or order.
        factory.RegisterDialog(TMainDialogKind::SearchVisitorsAndOpenOrders, [this](const TDialogRequest &request) {
            searches.append(request.Args.value(QStringLiteral("SearchText")).toString());
            return nullptr;
        });
        // Notes are kept by their text only; tests check whether a text is present, so the same
        // note twice changes nothing.
        listen<TNotificationItem>([this](const TNotificationItem &n) { notes.append(n.msg); });
    }

    template <class T>
    void listen(std::function<void(const T &)> listener)
    {
        // Each subscription id is captured in an unsubscribe closure, because a listener left
        // subscribed would still hold the `this` of a finished test.
        const int id = TMsg::Subscribe<T>(std::move(listener));
        unsubscribe.append([id] { TMsg::Unsubscribe<T>(id); });
    }

    void TearDown() override
    {
        // Listeners go before the base TearDown destroys the window, so nothing sent during that
        // teardown reaches these lists.
        for (const auto &u : unsubscribe)
            u();
        MainWindowFixture::TearDown();
    }

    void search(const QString &text)
    {
        window->tbSearch->setText(text);
        QTest::keyClick(window->tbSearch, Qt::Key_Return);
        // Return starts the search; the wait ends only when both the search flag and the busy mask
        // are down, so the fake server's asynchronous answers have been handled before the test
        // reads any result.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !window->fMainSearchingBusy && !window->IsBusyMaskShown(); }));
    }

    static QString categoryCall(int ticketTypeId)
    {
        // For ticket type 12 this gives "TFrameTicketTypes.SetCategoryOfTicketTypeId(12)", the
        // entry the test frame writes to the journal.
        return QStringLiteral("TFrameTicketTypes.SetCategoryOfTicketTypeId(%1)").arg(ticketTypeId);
    }

    int appliedCodes() const
    {
        // An inactive table counts as no applied code, so the count is 0 before the first code
        // lookup.
        return module->TablePromoCodes->isActive() ? module->TablePromoCodes->recordCount() : 0;
    }

    QStringList searches;
    QStringList notes;
    QList<std::function<void()>> unsubscribe;
};

TEST_F(MainWindowSearchTest, APromoCodeIsAppliedOnceAndTheSearchBoxCleared)
{
    useAllTestFrames();
    createWindow();
    login();
    search(QStringLiteral("VOORJAAR"));
    EXPECT_EQ(appliedCodes(), 1);
    EXPECT_TRUE(window->tbSearch->text().isEmpty());
    EXPECT_TRUE(window->btnPeekActionCodes->isVisibleTo(window));
    EXPECT_TRUE(notes.contains("Actiecode: Voorjaarsactie"));

    // The same code in lower case is refused as already entered: the match ignores case, yet the
    // box is still cleared and nothing goes to the visitor search.
    search(QStringLiteral("voorjaar"));
    EXPECT_EQ(appliedCodes(), 1);
    EXPECT_TRUE(notes.contains("Actiecode al ingevuld"));
    EXPECT_TRUE(window->tbSearch->text().isEmpty());
    EXPECT_TRUE(searches.isEmpty());
}

TEST_F(MainWindowSearchTest, AnAppliedCodeOpensTheCategoryOfItsFirstTicketType)
{
    useAllTestFrames();
    createWindow();
    login();
    const QString spring = "VOORJAAR";
    int firstTypeId = 0;
    for (const FakePromoCode &code : server->state().promoCodes) {
        if (code.value == spring)
            firstTypeId = code.ticketTypeIds.mid(1).section(QLatin1Char(','), 0, 0).toInt();
    }
    // Without the code on the fake server the id would stay 0 and the later journal counts would
    // prove nothing.
    ASSERT_GT(firstTypeId, 0);
    search(spring);
    // The category opens after the code lookup answers, so the test waits for exactly one entry
    // rather than checking at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return journal.count(categoryCall(firstTypeId)) == 1; }));
    // A code that is not applied opens no category.
    search(QStringLiteral("voorjaar"));
    EXPECT_EQ(journal.count(categoryCall(firstTypeId)), 1);
}

TEST_F(MainWindowSearchTest, APassBarcodeLoadsItsHolderAndAnUnknownOneKeepsTheVisitor)
{
    // With promo codes switched off the text is never looked up as a code, so the pass lookup is
    // the only request it causes.
    memberOption("HasPromoCode", false);
    useAllTestFrames();
    createWindow();
    login();
    search(QStringLiteral("PAS0501001"));
    ASSERT_EQ(server->requestsFor(QStringLiteral("GetVisitorViaPasscode")).size(), 1);
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetVisitorViaPasscode")).last().header(QStringLiteral("pascode")),
              "PAS0501001");
    EXPECT_EQ(module->LoadedVisitorId(), 501);
    EXPECT_TRUE(searches.isEmpty());

    // A barcode with a pass prefix that no pass carries: the server names no visitor, the
    // loaded one stays and no visitor search opens.
    search(QStringLiteral("PAS0999999"));
    // The unknown pass is still asked for, a second request, but the answer names no visitor, so
    // visitor 501 stays loaded.
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetVisitorViaPasscode")).size(), 2);
    EXPECT_EQ(module->LoadedVisitorId(), 501);
    EXPECT_TRUE(searches.isEmpty());
}

TEST_F(MainWindowSearchTest, ExpiredAndUsedCodesAreToldAndNotApplied)
{
    useAllTestFrames();
    createWindow();
    login();
    search(QStringLiteral("ZOMER"));
    search(QStringLiteral("GEBRUIKT-0502"));
    EXPECT_EQ(appliedCodes(), 0);
    EXPECT_TRUE(notes.contains("Actiecode niet (meer) geldig"));
    EXPECT_TRUE(notes.contains("Actiecode verbruikt"));
    // The success note starts with "Actiecode:", so an empty filter shows neither code was
    // reported as applied.
    EXPECT_FALSE(notes.filter("Actiecode:").size());
    EXPECT_TRUE(searches.isEmpty());
}

TEST_F(MainWindowSearchTest, ANameIsNoCodeEvenWhenTheLookUpFailed)
{
    useAllTestFrames();
    createWindow();
    login();
    search(QStringLiteral("VOORJAAR"));
    ASSERT_EQ(appliedCodes(), 1);

    search(QStringLiteral("Jansen"));
    // The fake server drops the next GetPromoCode request, so the lookup for the following text
    // fails.
    server->scriptDrop(QStringLiteral("GetPromoCode"));
    // The trailing "\r\n" is a scanner's line end; it is stripped both before the header is sent
    // and before the visitor search gets the text.
    search(QStringLiteral("Pietersen\r\n"));
    // Neither name became a code, not even the earlier code once more.
    EXPECT_EQ(appliedCodes(), 1);
    EXPECT_EQ(searches, (QStringList{"Jansen", "Pietersen"}));
    // What travelled as a header lost the scanner's line end.
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetPromoCode")).last().header(QStringLiteral("code")), "Pietersen");
}

TEST_F(MainWindowSearchTest, OrderNumbersAndCardCodesWithoutPromoCodes)
{
    memberOption("HasPromoCode", false);
    useAllTestFrames();
    createWindow();
    login();
    // The order id 7001 is taken from this text and requested; no promo-code request is made
    // because the option is off.
    search(QStringLiteral("vx7001$TID"));
    ASSERT_FALSE(server->requestsFor(QStringLiteral("GetOrderDetails")).isEmpty());
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetOrderDetails")).last().header(QStringLiteral("orderId")), "7001");
    EXPECT_TRUE(server->requestsFor(QStringLiteral("GetPromoCode")).isEmpty());

    // The number of order loads so far, so the texts below can be shown to add none.
    const qsizetype loads = server->requestsFor(QStringLiteral("GetOrderDetails")).size();
    // Eighteen and nineteen digits after 60643 and a "VX" without digits load no order and go on
    // to the visitor search, in this order.
    search(QStringLiteral("606431234567890123"));
    search(QStringLiteral("6064312345678901234"));
    search(QStringLiteral("VXabc"));
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetOrderDetails")).size(), loads);
    EXPECT_EQ(searches.mid(searches.size() - 3),
              (QStringList{"606431234567890123", "6064312345678901234", "VXabc"}));
}

// A number the server does not know leaves no order on the till: the finished order or the
// reservation loaded before goes with its lines and payments, and neither the header nor the
// order panel names it any more; the number goes on to the search dialog.
TEST_F(MainWindowSearchTest, AnUnknownOrderNumberLeavesNoOrderLoaded)
{
    memberOption("HasPromoCode", false);
    registerEverySubsystem();
    // Registered again after registerEverySubsystem, so the recording stub is the dialog in place
    // for this test.
    factory.RegisterDialog(TMainDialogKind::SearchVisitorsAndOpenOrders, [this](const TDialogRequest &request) {
        searches.append(request.Args.value(QStringLiteral("SearchText")).toString());
        return nullptr;
    });
    createWindow();
    login();
    auto *panel = window->findChild<TframeOrderItems *>();
    ASSERT_NE(panel, nullptr);

    const struct {
        const char *name;
        int orderId;
    } cases[] = {
        {"PaidOrder", DemoCollectionIds::PaidOrderId},
        {"Reservation", DemoCollectionIds::ReservationOrderId},
    };
    for (const auto &c : cases) {
        // The trace names the case, paid order or reservation, in any failure inside the loop.
        SCOPED_TRACE(c.name);
        const QString number = QString::number(c.orderId);
        search(number);
        ASSERT_EQ(module->CurrentOrderId(), c.orderId);
        ASSERT_TRUE(module->HasOrderItems());
        ASSERT_TRUE(window->lblLastOrder->isVisible());
        // The header shows the loaded number in parentheses, e.g. "(5001)" for order 5001.
        ASSERT_EQ(window->lblLastOrder->text(), QStringLiteral("(%1)").arg(number));
        ASSERT_TRUE(panel->edOrderNr->isVisible());
        ASSERT_EQ(panel->edOrderNr->text(), number);

        // Cleared so only what the unknown number caused is checked below.
        notes.clear();
        searches.clear();
        search(QStringLiteral("987654"));
        // Streaming the joined notes shows every note received when "Niets gevonden" is missing.
        EXPECT_FALSE(notes.filter(QStringLiteral("Niets gevonden")).isEmpty()) << notes.join(u'|').toStdString();
        EXPECT_EQ(searches, QStringList{QStringLiteral("987654")});
        EXPECT_EQ(module->CurrentOrderId(), 0);
        EXPECT_TRUE(DataSetIsEmpty(module->TableOrder));
        EXPECT_FALSE(module->HasOrderItems());
        EXPECT_TRUE(DataSetIsEmpty(module->TableOrderPaymenttypesDone));
        EXPECT_TRUE(DataSetIsEmpty(module->TableOrderDoneInfo));
        EXPECT_FALSE(window->lblLastOrder->isVisible());
        EXPECT_FALSE(panel->edOrderNr->isVisible());
        EXPECT_TRUE(panel->fOrderItemList.isEmpty());
        // Clearing the unknown number's order also returns the till to normal selling.
        EXPECT_EQ(module->CurrentTilloraMode, TTilloraMode::VerkopenNormaal);
    }
}

TEST_F(MainWindowSearchTest, AUserWithoutVisitorDataGetsNoSearch)
{
    memberOption("HasPromoCode", false);
    useAllTestFrames();
    createWindow();
    // User "bar" on till 18 has no visitor data, so neither a name nor a number may reach the
    // visitor search or an order lookup.
    login(18, QStringLiteral("bar"));
    search(QStringLiteral("Jansen"));
    search(QStringLiteral("4711"));
    EXPECT_TRUE(searches.isEmpty());
    EXPECT_TRUE(server->requestsFor(QStringLiteral("GetOrderDetails")).isEmpty());
}

} // namespace
