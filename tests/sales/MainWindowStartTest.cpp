// The start of work: which tabs a login sees, the hospitality till, logging out and in, and the
// refusal to close or log out during a transaction.

#include "MainWindowFixture.h"

#include "core/uTranslatorHelp.h"
#include "sales/NotificationBanner.h"
#include "sales/SaleScreenRules.h"
#include "sales/uFrameOrderItems.h"
#include "sales/uFrameProducts.h"
#include "sales/uFrameProgramList.h"
#include "sales/uFrameTicketTypes.h"
#include "ui/TLGrids.h"
#include "sales/uFormMainSaleLayout.h"
#include "ui/SelfUpdate.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using testsupport::waitUntil;

namespace salestest {
namespace {

using T = TLeftTab;

class MainWindowStartTest : public MainWindowFixture {};

TEST_F(MainWindowStartTest, CreationShowsTheLoginMaskAndOpensTheLoginDialog)
{
    useAllTestFrames();
    createWindow();
    EXPECT_TRUE(window->IsLoginMaskShown());
    EXPECT_EQ(loginDialogsOpened, 1);
    EXPECT_TRUE(window->fTilloraState.contains(TTilloraState::tlsLogin));
    // Nothing is visible on the left before a login decided what the user may see.
    EXPECT_TRUE(visibleTabs().isEmpty());
    EXPECT_EQ(window->TabControlMainRight->currentWidget(), window->TabItemRightStart);
}

TEST_F(MainWindowStartTest, TicketCounterShowsTheMembersTabsAndTheTitle)
{
    useAllTestFrames();
    createWindow();
    login(18, QStringLiteral("kassa"));

    EXPECT_FALSE(window->IsLoginMaskShown());
    EXPECT_EQ(visibleTabs(), (QList<T>{T::Matrix, T::List, T::Schedule, T::Roommap, T::Products, T::Collectors,
                                       T::Visitor, T::History}));
    // The member has the matrix in the sale screen: that is the first show tab.
    EXPECT_EQ(window->ActiveLeftTab(), T::Matrix);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Kassa: Kassa Foyer - Gebruiker: Kees Kassa"));
    EXPECT_TRUE(window->lblTitle->isVisible());
    EXPECT_FALSE(IsHorecaRetailMode);
    // The headers every later request carries.
    EXPECT_EQ(module->RESTClientMain->header(QStringLiteral("TilloraId")), QStringLiteral("18"));
    EXPECT_EQ(module->RESTClientMain->header(QStringLiteral("AccountId")), QStringLiteral("2"));
    // The reference tables and, after them, the day view of the active show tab.
    EXPECT_FALSE(server->requestsFor(QStringLiteral("PreLoad")).isEmpty());
    EXPECT_GE(journal.count(QStringLiteral("TframeOneDay.Load(matrix)")), 1);
}

struct TabCase {
    const char *name;
    std::vector<std::pair<const char *, bool>> options;
    const char *user;
    int till;
    int tillType;  // -1: as the demo venue has it
    QList<TLeftTab> visible;
};
void PrintTo(const TabCase &c, std::ostream *os) { *os << c.name; }

class MainWindowTabsTest : public MainWindowFixture, public ::testing::WithParamInterface<TabCase> {};

TEST_P(MainWindowTabsTest, MemberOptionsAndRightsDecideTheTabs)
{
    const TabCase &c = GetParam();
    for (const auto &[name, value] : c.options)
        memberOption(name, value);
    for (FakeTill &till : server->state().tills) {
        if (till.id == c.till && c.tillType >= 0)
            till.tilloraTypeId = c.tillType;
    }
    useAllTestFrames();
    createWindow();
    login(c.till, QString::fromLatin1(c.user));
    EXPECT_EQ(visibleTabs(), c.visible);
    // Whatever is visible, the active tab is one of them.
    ASSERT_TRUE(window->ActiveLeftTab().has_value());
    EXPECT_TRUE(c.visible.contains(*window->ActiveLeftTab()));
}

INSTANTIATE_TEST_SUITE_P(
    Logins, MainWindowTabsTest,
    ::testing::Values(
        TabCase{"NoScheduleNoRoommap", {{"HasScheduleView", false}, {"HasRoommap", false}}, "kassa", 18, -1,
                {T::Matrix, T::List, T::Products, T::Collectors, T::Visitor, T::History}},
        TabCase{"NoDayViewAtAll", {{"HasScheduleView", false}, {"HasMatrixInSaleScreen", false}}, "kassa", 18, -1,
                {T::List, T::Roommap, T::Products, T::Collectors, T::Visitor, T::History}},
        TabCase{"UserWithoutVisitorData", {}, "bar", 18, -1,
                {T::Matrix, T::List, T::Schedule, T::Roommap, T::Products, T::History}},
        TabCase{"TillWithShopTab", {}, "kassa", 19, 2,
                {T::Matrix, T::List, T::Schedule, T::Roommap, T::HorecaRetail, T::Products, T::Collectors,
                 T::Visitor, T::History}},
        TabCase{"HospitalityTillWithoutTheModule", {{"HasBarRegisterModule", false}}, "kassa", 20, -1,
                {T::Matrix, T::List, T::Schedule, T::Roommap, T::Products, T::Collectors, T::Visitor, T::History}}),
    [](const ::testing::TestParamInfo<TabCase> &info) { return testsupport::caseName(info.index, info.param.name); });

TEST_F(MainWindowStartTest, HospitalityTillShowsOnlyHistoryAndShopAndStartsInShopMode)
{
    server->state().tills[1].tilloraTypeId = 1;
    useAllTestFrames();
    createWindow();
    login(19, QStringLiteral("kassa"));

    EXPECT_EQ(visibleTabs(), (QList<T>{T::HorecaRetail, T::History}));
    EXPECT_EQ(window->ActiveLeftTab(), T::HorecaRetail);
    EXPECT_TRUE(IsHorecaRetailMode);
    EXPECT_TRUE(window->LayoutTicketTypeAndPayments->isHidden());
    EXPECT_GE(journal.count(QStringLiteral("TFrameHorecaRetailRight.Bind")), 1);
    // The hospitality till works on the sale screen, not on the welcome page.
    EXPECT_EQ(window->TabControlMainRight->currentWidget(), window->TabItemRightTickets);
}

TEST_F(MainWindowStartTest, HospitalityTillWithoutItsFrameNeverOpensAnEmptyTab)
{
    // The member has the bar module, but the hospitality frames are not part of the program.
    useAllTestFrames();
    factory.UnregisterFrame(TMainFrameKind::HorecaRetail);
    factory.UnregisterFrame(TMainFrameKind::HorecaRetailRight);
    createWindow();
    login(20, QStringLiteral("kassa"));

    EXPECT_EQ(visibleTabs(), (QList<T>{T::History}));
    EXPECT_EQ(window->ActiveLeftTab(), T::History);
    EXPECT_FALSE(IsHorecaRetailMode);
}

TEST_F(MainWindowStartTest, WithoutAnyFrameNoTabShowsAndTheProgrammeStillLoads)
{
    createWindow();
    login();
    EXPECT_TRUE(visibleTabs().isEmpty());
    EXPECT_FALSE(window->ActiveLeftTab().has_value());
    ASSERT_TRUE(waitUntil([&] { return shows->TableShows->isActive() && !shows->TableShows->isEmpty(); }));
    EXPECT_FALSE(server->requestsFor(QStringLiteral("shows")).isEmpty());
}

TEST_F(MainWindowStartTest, LogoutAndLoginRenewTheDayViewButKeepRoommapAndHospitalityFrames)
{
    useAllTestFrames();
    createWindow();
    login(19, QStringLiteral("kassa"));
    QPointer<QWidget> firstDayView = window->FrameOneDay.widget();
    QPointer<QWidget> roommap = window->FrameRoommap.widget();
    QPointer<QWidget> horeca = window->FrameHorecaRetail.widget();
    ASSERT_TRUE(firstDayView && roommap && horeca);

    window->btnMenuLogoutClick();
    EXPECT_TRUE(window->IsLoginMaskShown());
    EXPECT_EQ(loginDialogsOpened, 2);
    EXPECT_FALSE(firstDayView) << "a full reset frees the day view";
    login(19, QStringLiteral("kassa"));

    EXPECT_TRUE(window->FrameOneDay);
    EXPECT_EQ(journal.created[TMainFrameKind::OneDay], 2);
    EXPECT_EQ(journal.created[TMainFrameKind::Roommap], 1);
    EXPECT_EQ(journal.created[TMainFrameKind::HorecaRetail], 1);
    EXPECT_EQ(window->FrameRoommap.widget(), roommap.data());
    EXPECT_EQ(window->FrameHorecaRetail.widget(), horeca.data());
}

// Behind the login dialog no tab frame stands yet: each is built when a logged-on user's work
// first needs it, and then gets what the start of work gave the frames that stood.
TEST_F(MainWindowStartTest, TabFramesAreBuiltWhenTheWorkFirstNeedsThem)
{
    using K = TMainFrameKind;
    useAllTestFrames();
    createWindow();
    EXPECT_EQ(loginDialogsOpened, 1);
    for (const K kind : {K::OrderDetailActions, K::OrderItems, K::Products, K::TicketTypes, K::ProgramList, K::Visitor,
                         K::Collecting, K::OrderHistory, K::VisitorSummary, K::PromoCodes})
        EXPECT_EQ(journal.created[kind], 0) << MainFrameKindName(kind).toStdString();

    login();
    // The start of work needs the programme list, the cart and the ticket types.
    EXPECT_EQ(journal.created[K::ProgramList], 1);
    EXPECT_EQ(journal.created[K::OrderItems], 1);
    EXPECT_EQ(journal.created[K::TicketTypes], 1);
    // Nor the room map and the hospitality frames, whose tabs are not shown, nor the visitor
    // summary while no visitor is loaded: its panel keeps its place, empty.
    for (const K kind : {K::Products, K::Visitor, K::Collecting, K::OrderHistory, K::Roommap, K::HorecaRetail,
                         K::HorecaRetailRight, K::VisitorSummary})
        EXPECT_EQ(journal.created[kind], 0) << MainFrameKindName(kind).toStdString();
    EXPECT_TRUE(window->PanelVisitorSummary->isVisible());
    EXPECT_EQ(window->PanelVisitorSummary->width(), 50);
    // The tabs of frames still to be built show all the same.
    EXPECT_TRUE(window->IsLeftTabVisible(TLeftTab::Visitor));
    EXPECT_TRUE(window->IsLeftTabVisible(TLeftTab::Collectors));
    EXPECT_TRUE(window->IsLeftTabVisible(TLeftTab::Roommap));

    // The room map stands once its tab is opened, wired and loaded as the tab asks.
    window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(TLeftTab::Roommap));
    EXPECT_EQ(journal.created[K::Roommap], 1);
    EXPECT_EQ(journal.count(QStringLiteral("TFrameRoommap.InitSeatMap")), 1);
    EXPECT_EQ(journal.count(QStringLiteral("TFrameRoommap.LoadSeatmap")), 1);

    window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(TLeftTab::Visitor));
    EXPECT_EQ(journal.created[K::Visitor], 1);
    EXPECT_EQ(journal.count(QStringLiteral("TFrameVisitor.InitMember")), 1) << "the member's entry forms";
    EXPECT_GE(journal.count(QStringLiteral("TFrameVisitor.Bind")), 1);
    window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(TLeftTab::Collectors));
    EXPECT_EQ(journal.count(QStringLiteral("TframeCollecting.DoSecurityInits")), 1) << "the user's rights";
    EXPECT_EQ(journal.count(QStringLiteral("TframeCollecting.GetOrderDetailsForShow")), 1);
    // A loaded show sets the products tab's card buttons; a tab built later sets them itself.
    TMsg::Send(TShowIsLoaded{});
    EXPECT_EQ(journal.created[K::Products], 0);
    window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(TLeftTab::Products));
    EXPECT_GE(journal.count(QStringLiteral("TFrameProducts.Init")), 1);
    EXPECT_EQ(journal.count(QStringLiteral("TFrameProducts.Start")), 1);

    // The next login keeps the built frames and gives them the start of work again.
    window->btnMenuLogoutClick();
    login();
    EXPECT_EQ(journal.created[K::Visitor], 1);
    EXPECT_EQ(journal.count(QStringLiteral("TFrameVisitor.InitMember")), 2);
    EXPECT_EQ(journal.count(QStringLiteral("TframeCollecting.DoSecurityInits")), 2);
}

TEST_F(MainWindowStartTest, SaleScreenIsBuiltOnceRightAfterTheFirstFrameAndServesTheLoginAndTheSale)
{
    useAllTestFrames();
    window = new TfrmMain(nullptr, factory);
    // The login dialog comes first: behind the mask the sale screen's controls wait.
    EXPECT_EQ(loginDialogsOpened, 1);
    EXPECT_FALSE(window->SaleScreenIsBuilt());
    EXPECT_TRUE(window->findChildren<TSaleScreenControls *>().isEmpty());
    // The store the first frame is painted into was made, at the window's size, while the
    // window was built.
    ASSERT_NE(window->backingStore(), nullptr);
    EXPECT_EQ(window->backingStore()->size(), window->size());
    const QPaintDevice *warmedStore = window->backingStore()->paintDevice();
    ASSERT_TRUE(warmedStore && warmedStore->devType() == QInternal::Image);
    const uchar *warmedBits = static_cast<const QImage *>(warmedStore)->constBits();

    EXPECT_EQ(window->findChild<TSelfUpdate *>(), nullptr) << "the update check waits for the first frame";

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(static_cast<const QImage *>(window->backingStore()->paintDevice())->constBits(), warmedBits);
    ASSERT_TRUE(waitUntil([&] { return window->SaleScreenIsBuilt(); })) << "built once the first frame is out";
    EXPECT_NE(window->findChild<TSelfUpdate *>(), nullptr) << "the login's update check started after it";
    TSaleScreenControls *screen = window->SaleScreen();
    EXPECT_EQ(window->findChildren<TSaleScreenControls *>().size(), 1);
    // As the reset before the login left it: every line checked, the e-mail in Dutch.
    EXPECT_TRUE(screen->btnSelectAll->isChecked());
    EXPECT_EQ(screen->cbSendMail->text(), Translate(TLangRes::EMail) + EmailLanguageSuffix(0));
    EXPECT_TRUE(screen->PopupEMailLangSelection->isHidden());

    login();
    EXPECT_EQ(window->SaleScreen(), screen) << "the start of work uses the screen already built";
    EXPECT_FALSE(screen->btnPayment1->isHidden()) << "the hot payment buttons are bound";
    EXPECT_FALSE(screen->btnPayment1->text().isEmpty());
    loadEveningShow();
    EXPECT_FALSE(screen->lblCurrentShow->text().isEmpty()) << "the current show on the sale screen";

    // Logging out and in again keeps the one set of controls.
    window->btnMenuLogoutClick();
    login();
    EXPECT_EQ(window->SaleScreen(), screen);
    EXPECT_EQ(window->findChildren<TSaleScreenControls *>().size(), 1);
}

TEST_F(MainWindowStartTest, SaleScreenAskedForBeforeItsFirstFrameShowsWhatTheWindowSetMeanwhile)
{
    useAllTestFrames();
    window = new TfrmMain(nullptr, factory);
    ASSERT_FALSE(window->SaleScreenIsBuilt());
    // A language chosen while the screen waited (a reset chooses Dutch) shows once it is built.
    window->SetEmailLanguage(2);
    EXPECT_EQ(EmailCultureTemplate, EmailCultureForIndex(2));
    ASSERT_FALSE(window->SaleScreenIsBuilt());
    TSaleScreenControls *screen = window->SaleScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(window->SaleScreenIsBuilt());
    EXPECT_EQ(window->SaleScreen(), screen) << "built once";
    EXPECT_EQ(screen->cbSendMail->text(), Translate(TLangRes::EMail) + EmailLanguageSuffix(2));
    EXPECT_TRUE(screen->btnSelectAll->isChecked());
    EXPECT_EQ(screen->btnPaymentMore->isHidden(), !factory.HasDialog(TMainDialogKind::PaymentTypes));
    EXPECT_FALSE(screen->btnCommitOrder->isEnabled()) << "an empty order has nothing to commit";
    window->SetEmailLanguage(0);
}

TEST_F(MainWindowStartTest, FirstShowTabFollowsTheNewLoginNotTheTabsOfTheLastOne)
{
    // Till 19 sells tickets and has the shop tab beside them; till 20 is a pure bar.
    server->state().tills[1].tilloraTypeId = 2;
    useAllTestFrames();
    createWindow();
    login(20, QStringLiteral("kassa"));
    ASSERT_EQ(window->ActiveLeftTab(), T::HorecaRetail);
    ASSERT_TRUE(IsHorecaRetailMode);

    window->btnMenuLogoutClick();
    login(19, QStringLiteral("kassa"));
    EXPECT_TRUE(window->IsLeftTabVisible(T::HorecaRetail));
    // The member shows the matrix: that is where the ticket till starts, not in the shop.
    EXPECT_EQ(window->ActiveLeftTab(), T::Matrix);
    EXPECT_EQ(window->fLastProgramTab, T::Matrix);
    EXPECT_FALSE(IsHorecaRetailMode);
    EXPECT_FALSE(window->LayoutTicketTypeAndPayments->isHidden());
    EXPECT_EQ(window->TabControlMainRight->currentWidget(), window->TabItemRightStart);
}

TEST_F(MainWindowStartTest, RightHalfStartsTenPastTheLeftHalfAndIsTenNarrower)
{
    createWindow();
    for (const QSize size : {QSize(1448, 776), QSize(1001, 700)}) {
        window->resize(size);
        QApplication::processEvents();
        const int width = window->LayoutContainer->width();
        const QRect left = window->LayoutContentLeft->geometry();
        const QRect right = window->LayoutContentRight->geometry();
        EXPECT_EQ(left.x(), 0);
        EXPECT_EQ(left.width(), width / 2) << width;
        EXPECT_EQ(right.x(), left.width() + 10) << width;
        EXPECT_EQ(right.width(), left.width() - 10) << width;
        EXPECT_EQ(right.height(), left.height());
    }
}

TEST_F(MainWindowStartTest, PinMonitorStartsOnlyOnATillWithAPinTerminal)
{
    useAllTestFrames();
    createWindow();
    login(19, QStringLiteral("kassa"));
    EXPECT_FALSE(window->FrmPinMonitor);
    EXPECT_FALSE(window->btnMenuPINTerminal->isEnabled());

    window->btnMenuLogoutClick();
    login(18, QStringLiteral("kassa"));
    ASSERT_TRUE(window->FrmPinMonitor);
    EXPECT_EQ(window->FrmPinMonitor.widget()->windowTitle(), QStringLiteral("Pin monitor"));
    EXPECT_EQ(journal.count(QStringLiteral("TFrmPinMonitor.StartMonitor")), 1);
    EXPECT_TRUE(window->btnMenuPINTerminal->isEnabled());
}

TEST_F(MainWindowStartTest, LanModeWarnsAfterTheLogin)
{
    setting(QStringLiteral("UseLAN"), true);
    createWindow();
    login();
    const QList<TSimpleTextDialog *> dialogs = messageDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.front()->Caption(), QStringLiteral("Opgelet"));
    EXPECT_TRUE(dialogs.front()->Text().startsWith(QStringLiteral("Let op: U gebruikt nu een lokale server connectie.")));
}

// ---- an active transaction -----------------------------------------------------------------

class MainWindowTransactionTest : public MainWindowFixture {
protected:
    void setOrderStatus(int status)
    {
        const QByteArray row = QStringLiteral(R"({"Id": 5001, "IsPayed": false, "Status": %1})").arg(status).toUtf8();
        ASSERT_TRUE(module->TableOrder->fillFromJson(row, QString()));
        ASSERT_EQ(module->OrderStatus(), status);
    }
};

TEST_F(MainWindowTransactionTest, ClosingIsRefusedWhileATransactionIsActive)
{
    createWindow();
    login();
    setOrderStatus(3);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    const QList<TSimpleTextDialog *> dialogs = messageDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.front()->Text(), QStringLiteral("Er is nog een transactie actief. Je kunt nog niet afsluiten. "
                                                      "Wis eerst de transactie voordat je afsluit."));
    dialogs.front()->close();
    testsupport::processDeferredDeletes();

    setOrderStatus(0);
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTransactionTest, LogoutIsRefusedWhileATransactionIsActive)
{
    createWindow();
    login();
    setOrderStatus(3);
    window->btnMenuLogoutClick();
    EXPECT_FALSE(window->IsLoginMaskShown());
    EXPECT_EQ(loginDialogsOpened, 1);
    EXPECT_TRUE(module->UserIsLoggedOn);
    ASSERT_EQ(messageDialogs().size(), 1);
    EXPECT_EQ(messageDialogs().front()->Text(),
              QStringLiteral("Er is nog een transactie actief. Je kunt nog niet uitloggen. Wis eerst de transactie "
                             "voordat je uitlogt."));
}

TEST_F(MainWindowTransactionTest, LogoutAfterAWorkingSessionLeavesNothingOfThatLoginBehind)
{
    createWindow();
    login();
    // A session: a ticket sold on a show, a promo code typed, the capacity groups of the show
    // looked up, a product picked and the e-mail language chosen.
    TMsg::Send(firstTicketOfTheProgramme(server->state()));
    ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() == 3 && !window->IsBusyMaskShown(); }));
    std::optional<TServerResult> status;
    module->ShowLoadStatus(server->state().programme.shows.front().id, true,
                           [&](const TServerResult &r) { status = r; });
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
    std::optional<TServerResult> codes;
    module->FetchCollectionOfActionCodes(QStringLiteral("VOORJAAR"), [&](const TServerResult &r) { codes = r; });
    ASSERT_TRUE(waitUntil([&] { return codes.has_value(); }));
    ASSERT_FALSE(module->TableGetPromocode->isEmpty());
    module->GetCurrentCapacityGroupNames();
    ASSERT_FALSE(module->QryCapgroupNamesInLoadedShow->isEmpty());
    CurrentProductTitle = QStringLiteral("Koffie groot");
    window->SetEmailLanguage(1);
    const QString before = module->GetSessionInfoText();
    ASSERT_TRUE(before.contains(QStringLiteral("Kees Kassa")));

    window->btnRefreshClick();
    ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() != 3 && !window->IsBusyMaskShown(); }));
    window->btnMenuLogoutClick();
    ASSERT_TRUE(window->IsLoginMaskShown());

    QStringList left;
    for (const MemTable *table : module->findChildren<MemTable *>()) {
        if (table->isActive() && !table->isEmpty())
            left << (table->name().isEmpty() ? table->objectName() : table->name()) + u'('
                    + QString::number(table->recordCount()) + u')';
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
    const QString after = module->GetSessionInfoText();
    for (const QString &trace : {QStringLiteral("Theater De Demo"), QStringLiteral("Kees Kassa"),
                                 QStringLiteral("Koffie groot"), QStringLiteral("en-US"),
                                 server->state().programme.shows.front().title})
        EXPECT_FALSE(after.contains(trace)) << trace.toStdString() << " in " << after.toStdString();
}

// ---- remembered proportions ----------------------------------------------------------------

struct CartCase {
    const char *name;
    int released;
    int page;
    int stored;
};
void PrintTo(const CartCase &c, std::ostream *os) { *os << c.name; }

class CartWidthTest : public ::testing::TestWithParam<CartCase> {};

TEST_P(CartWidthTest, ReleasedSplitterKeepsTheCartUsable)
{
    const CartCase &c = GetParam();
    EXPECT_EQ(ClampCartWidth(c.released, c.page), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Widths, CartWidthTest,
                         ::testing::Values(CartCase{"TooNarrow", 150, 800, 200}, CartCase{"Fits", 400, 800, 400},
                                           CartCase{"LeavesTooLittle", 700, 800, 650},
                                           CartCase{"ExactlyEnoughLeft", 650, 800, 650}),
                         [](const ::testing::TestParamInfo<CartCase> &info) {
                             return testsupport::caseName(info.index, info.param.name);
                         });

// The remembered width on a narrow sale screen leaves the ticket types at least as much room
// as the cart; on a wide one it is taken as it is.
TEST(CartWidthApplied, NeverMoreThanHalfThePage)
{
    EXPECT_EQ(AppliedCartWidth(300, 690), 300);
    EXPECT_EQ(AppliedCartWidth(300, 390), 200);
    EXPECT_EQ(AppliedCartWidth(500, 800), 400);
    EXPECT_EQ(AppliedCartWidth(150, 800), 200);
}

TEST_F(MainWindowStartTest, SplitterReleaseStoresTheCartWidthInTheSettings)
{
    createWindow();
    login();
    window->ShowRightTicketsTab();
    window->resize(1400, 800);
    QApplication::processEvents();
    window->SplitterRight->setSizes({window->SplitterRight->width() - 120, 120});
    window->SplitterRightMouseUp();
    EXPECT_EQ(helper->TableSettings->asInteger(QStringLiteral("SplitterSummarySize")), 200);
    {
        TdmHelper reread(settingsFolder.path());
        EXPECT_EQ(reread.TableSettings->asInteger(QStringLiteral("SplitterSummarySize")), 200);
    }
    dmHelper = helper.get();  // the second module took the global over for its lifetime

    const bool maximized = helper->TableSettings->asBoolean(QStringLiteral("CapacityViewMaximized"));
    window->btnSwitchCapviewModeClick();
    EXPECT_EQ(helper->TableSettings->asBoolean(QStringLiteral("CapacityViewMaximized")), !maximized);
}

// The programme list, the cart and the ticket types, which every start of work needs, are
// built while the cashier reads the login dialog, before anyone logs in; the start of work
// uses those very frames, restarted for the member who logged in.
TEST_F(MainWindowStartTest, StartOfWorkFramesAreBuiltBehindTheLoginDialogAndServeTheLogin)
{
    registerEverySubsystem();
    setting(QStringLiteral("HasShownPrintWizard"), true);
    memberOption("HasMatrixInSaleScreen", false);
    memberOption("HasScheduleView", false);
    createWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitUntil([&] { return window->SaleScreenIsBuilt(); }));
    const QList<TFrameProgramListClassic *> lists = window->findChildren<TFrameProgramListClassic *>();
    const QList<TframeOrderItems *> carts = window->findChildren<TframeOrderItems *>();
    const QList<TFrameTicketTypes *> types = window->findChildren<TFrameTicketTypes *>();
    ASSERT_EQ(lists.size(), 1);
    ASSERT_EQ(carts.size(), 1);
    ASSERT_EQ(types.size(), 1);
    EXPECT_FALSE(module->UserIsLoggedOn);
    EXPECT_TRUE(window->IsLoginMaskShown());
    EXPECT_TRUE(visibleTabs().isEmpty()) << "nothing shows before a login";

    login();
    EXPECT_EQ(window->findChildren<TFrameProgramListClassic *>(), lists);
    EXPECT_EQ(window->findChildren<TframeOrderItems *>(), carts);
    EXPECT_EQ(window->findChildren<TFrameTicketTypes *>(), types);
    EXPECT_EQ(window->ActiveLeftTab(), T::List);
    // The member's programme, with the member's room-map column.
    TTLGrid *grid = lists.front()->GridShowList;
    ASSERT_TRUE(waitUntil([&] { return grid->RowCount() > 0; }));
    EXPECT_EQ(grid->RowCount(), dmShows->TableShows->recordCount());
    QStringList headers;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        headers << grid->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_TRUE(headers.contains(QStringLiteral("Zaalplan"))) << headers.join(u',').toStdString();
}

// The programme opens before the till's products are read from the login's answer; the
// cashier who opens the products tab and types a search finds them all the same, and the next
// login finds its own answer's products, not the last one's.
TEST_F(MainWindowStartTest, ProductsReadAtTheirFirstUseAreThereForTheSearchOfEachLogin)
{
    registerEverySubsystem();
    setting(QStringLiteral("HasShownPrintWizard"), true);
    createWindow();
    login();
    // The member's notices after the login are read and closed.
    auto closeNotices = [this] {
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
    };
    closeNotices();
    auto *products = module->findChild<MemTable *>(QStringLiteral("TableProducts"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(products);
    EXPECT_FALSE(products->isActive()) << "read before the work needed them";

    auto search = [this](const QString &text) {
        window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(TLeftTab::Products));
        QCoreApplication::processEvents();
        auto *frame = frameOf<TFrameProducts>(TMainFrameKind::Products);
        QStringList titles;
        if (!frame)
            return titles;
        frame->tbFilterProducts->clear();
        // Typed as the cashier types: into the focused filter, one key after the other.
        frame->tbFilterProducts->setFocus(Qt::OtherFocusReason);
        if (!waitUntil([frame] { return QApplication::focusWidget() == frame->tbFilterProducts; }))
            return titles;
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        for (int row = 0; row < frame->GridProducts->RowCount(); ++row)
            titles.append(frame->GridProducts->CellText(1, row));
        return titles;
    };
    EXPECT_EQ(search(QStringLiteral("koff")), QStringList{QStringLiteral("Koffie")});

    window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(TLeftTab::List));
    server->state().preloadContext.insert(QStringLiteral("tilloraProducts"),
        QJsonArray{QJsonObject{{"id", 900}, {"title", "Limonade"}, {"walletTypeId", 0}},
                   QJsonObject{{"id", 901}, {"title", "Koffie verkeerd"}, {"walletTypeId", 0}}});
    window->btnMenuLogoutClick();
    login();
    closeNotices();
    EXPECT_FALSE(products->isActive());
    EXPECT_EQ(search(QStringLiteral("koff")), QStringList{QStringLiteral("Koffie verkeerd")});
    EXPECT_EQ(search(QStringLiteral("lim")), QStringList{QStringLiteral("Limonade")});
}

} // namespace
} // namespace salestest
