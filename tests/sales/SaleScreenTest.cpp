// The sale screen on the logged-in main window against the fake server: the hot payment
// buttons, the ticket count after an add, the capacity area's height and the counter mode on
// the screen.

#include "MainWindowFixture.h"

#include "DemoLoginData.h"
#include "Envelope.h"
#include "core/Helpers.h"
#include "core/ShowFilter.h"
#include "ui/TLGrids.h"
#include "core/OrderRules.h"
#include "sales/NotificationBanner.h"
#include "sales/SaleScreenRules.h"
#include "sales/uFormMainSaleLayout.h"
#include "support/LoggedInTillFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>
#include <array>
#include <optional>

using namespace salestest;
using testsupport::waitUntil;

namespace {

class SaleScreenTest : public MainWindowFixture {
protected:
    void TearDown() override
    {
        CurrentShowTitle.clear();
        CurrentShowLocation.clear();
        CurrentShowStart = QDateTime();
        OrderLineCounts = TOrderLineCounts();
        EmailCultureTemplate = QStringLiteral("nl-NL");
        MainWindowFixture::TearDown();
    }

    void start()
    {
        useAllTestFrames();
        createWindow();
        window->resize(1600, 1000);
        login();
    }

    TSaleScreenControls &sale() const { return *window->SaleScreen(); }
    TicketTypesFrame *ticketTypes() const { return frameOf<TicketTypesFrame>(TMainFrameKind::TicketTypes); }
    int tag(TTLButton *button) const { return button->property("Tag").toInt(); }

    void loadVisitor()
    {
        window->VisitorLoad(DemoHistoryVisitorId);
        ASSERT_TRUE(waitUntil([&] { return module->VisitorIsLoaded() && !window->IsBusyMaskShown(); }));
    }

    // A member with reservations, a visitor loaded, "Reserveren" chosen, then a pass in the cart.
    void reservationChosenWithAPassInTheCart()
    {
        memberOption("HasReservations", true);
        start();
        loadVisitor();
        sale().btnPayment1->click();
        ASSERT_EQ(module->HotPaymentTypeId(), PaymentTypeReservation);
        putPassInCart();
    }

    // The pass product (310) as an add's answer puts it in the cart.
    void putPassInCart()
    {
        const QJsonObject line{{"OrderId", 7001}, {"OrderItemId", 1}, {"ShowId", 0}, {"TicketTypeId", 310},
                               {"SalePrice", 25}, {"Count", 1}, {"BookedBackIn", 0}, {"TicketTaken", false},
                               {"IsProduct", true}};
        const QByteArray json = QJsonDocument(QJsonObject{{"orderDetails", QJsonArray{line}}}).toJson();
        ASSERT_TRUE(module->TableOrderDetails->fillFromJson(json, QStringLiteral("orderDetails")));
    }

    void loadEveningShow()
    {
        MainWindowFixture::loadEveningShow();
        ASSERT_FALSE(DataSetIsEmpty(module->TableCapacitiesView));
    }

    // Stands in for the dialogs of later work; remembers which were opened and with what.
    void registerDialog(TMainDialogKind kind)
    {
        factory.RegisterDialog(kind, [this, kind](const TDialogRequest &request) -> QWidget * {
            openedDialogs.append(kind);
            lastDialogArgs = request.Args;
            return nullptr;
        });
    }

    QList<TMainDialogKind> openedDialogs;
    QVariantHash lastDialogArgs;

    // Logs out when someone is logged in, then logs the user in on the till.
    void relogin(const QString &user)
    {
        if (window->lblTitle->isVisible())
            window->btnMenuLogoutClick();
        login(18, user);
    }

    void waitWhileBusy() { ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); })); }

    // Tickets of the evening show, committed without printing: a finished order that the
    // till can load, collect and book back. The screens are reset afterwards, as a commit does.
    int sellAndCommit(int tickets)
    {
        loadEveningShow();
        ticketTypes()->Amount = tickets;
        window->OrderAddItem(nullptr, true);
        waitWhileBusy();
        const int orderId = module->CurrentOrderId();
        EXPECT_GT(orderId, 0);
        module->OrderSelectAllItems(true);
        module->OrderCalcTotals();
        testsupport::addPaymentRow(*module, 1, module->CurrentSumSelectedOrderDetails);
        std::optional<TServerResult> committed;
        module->OrderCommit(false, false, false, false, [&](const TServerResult &r) { committed = r; });
        EXPECT_TRUE(waitUntil([&] { return committed.has_value(); }));
        EXPECT_FALSE(committed && committed->HasError());
        window->ResetScreens(false, false, false);
        return orderId;
    }

    // Each line's id with its check mark.
    QList<QPair<int, bool>> checkMarks() const
    {
        QList<QPair<int, bool>> marks;
        MemTable *lines = module->TableOrderDetails;
        for (int row = 0; lines->isActive() && row < lines->recordCount(); ++row)
            marks.append({lines->valueAt(row, QStringLiteral("OrderItemId")).toInt(),
                          lines->valueAt(row, QStringLiteral("IsChecked")).toBool()});
        return marks;
    }

    QList<TBookbackMessage> bookbacks;

    void removeRole(const QString &role)
    {
        for (FakeUser &user : server->state().users)
            user.roles.removeAll(role);
    }
};

// ---------------------------------------------------------------- hot payment buttons

TEST_F(SaleScreenTest, ButtonsOfUnregisteredFlowsStayHiddenAndAppearWithTheirDialogs)
{
    // The second type (tag 2) is the member's cinema card: it is paid in the payment dialog.
    memberOption("CardCinemaPaymentTypeId", 2);
    start();
    auto showAfgehaald = [&] {
        module->CurrentTilloraMode = TTilloraMode::Afgehaald;
        OrderLineCounts = TOrderLineCounts();
        OrderLineCounts.TicketsTaken = 2;
        window->ShowOrderState(false);
    };
    auto showNormalSale = [&] {
        module->CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
        OrderLineCounts = TOrderLineCounts();
        window->ShowOrderState(false);
        window->BindHotPaymentButtons();
    };

    showAfgehaald();
    EXPECT_TRUE(sale().btnBookBackOrderItems->isHidden());
    showNormalSale();
    // The commit is the main window's own chain: its button needs no registered dialog, and
    // pressing it without an order opens nothing.
    EXPECT_FALSE(sale().btnCommitOrder->isHidden());
    EXPECT_TRUE(sale().btnPaymentMore->isHidden());
    EXPECT_FALSE(sale().btnPayment1->isHidden());
    EXPECT_TRUE(sale().btnPayment2->isHidden());
    window->CommitCurrentOrder();
    EXPECT_TRUE(openedDialogs.isEmpty());

    registerDialog(TMainDialogKind::BookBackOrderItems);
    registerDialog(TMainDialogKind::PaymentTypes);
    showAfgehaald();
    EXPECT_FALSE(sale().btnBookBackOrderItems->isHidden());
    window->btnBookBackOrderItemsClick();
    showNormalSale();
    EXPECT_FALSE(sale().btnCommitOrder->isHidden());
    EXPECT_FALSE(sale().btnPaymentMore->isHidden());
    ASSERT_FALSE(sale().btnPayment2->isHidden());
    window->CommitCurrentOrder();
    sale().btnPayment2->click();
    EXPECT_EQ(openedDialogs, (QList<TMainDialogKind>{TMainDialogKind::BookBackOrderItems, TMainDialogKind::PaymentTypes}));
    EXPECT_EQ(lastDialogArgs.value(QStringLiteral("PaymentTypeId")).toInt(), 2);
    EXPECT_EQ(module->HotPaymentTypeId(), 2);

    // A plain type is chosen on the spot, without a dialog.
    sale().btnPayment1->click();
    EXPECT_EQ(openedDialogs.size(), 2);
    EXPECT_EQ(module->HotPaymentTypeId(), 1);
}

TEST_F(SaleScreenTest, WithoutAVisitorTheButtonsAreTheFirstTwoTypesAndTheFirstIsChosen)
{
    memberOption("HasReservations", true);
    start();
    EXPECT_EQ(sale().btnPayment1->text(), QStringLiteral("Contant"));
    EXPECT_EQ(tag(sale().btnPayment2), 2);
    EXPECT_FALSE(sale().btnPayment1->isHidden());
    EXPECT_TRUE(sale().btnPayment1->isChecked());
    EXPECT_EQ(module->HotPaymentTypeId(), 1);
    EXPECT_TRUE(sale().btnCommitOrder->text().startsWith(QStringLiteral("Betaal ")));
}

TEST_F(SaleScreenTest, AVisitorWithReservationsPutsReserverenFirstButTheSaleStaysPaid)
{
    memberOption("HasReservations", true);
    // The reservation type first in the till's list: a sale still does not start as one.
    QJsonObject &context = server->state().preloadContext;
    QJsonArray types = context.value("paymentTypes").toArray();
    for (int i = 0; i < types.size(); ++i) {
        if (types.at(i).toObject().value("id").toInt() == PaymentTypeReservation) {
            const QJsonValue reservation = types.takeAt(i);
            types.prepend(reservation);
            break;
        }
    }
    context.insert("paymentTypes", types);
    start();
    loadVisitor();

    EXPECT_EQ(sale().btnPayment1->text(), QStringLiteral("Reserveren"));
    EXPECT_EQ(tag(sale().btnPayment1), PaymentTypeReservation);
    EXPECT_EQ(sale().btnPayment2->text(), QStringLiteral("Contant"));
    EXPECT_EQ(module->HotPaymentTypeId(), 1);
    EXPECT_TRUE(sale().btnPayment2->isChecked());
    EXPECT_FALSE(sale().btnCommitOrder->text().startsWith(QStringLiteral("Reserveren")));

    // Choosing the reservation makes the commit a reservation.
    sale().btnPayment1->click();
    EXPECT_EQ(module->HotPaymentTypeId(), PaymentTypeReservation);
    EXPECT_TRUE(sale().btnCommitOrder->text().startsWith(QStringLiteral("Reserveren")));
}

TEST_F(SaleScreenTest, WithoutTheRightOrTheOptionThereIsNoReservationButton)
{
    memberOption("HasReservations", true);
    removeRole(QStringLiteral("Reserveren"));
    start();
    loadVisitor();
    EXPECT_EQ(sale().btnPayment1->text(), QStringLiteral("Contant"));
    EXPECT_NE(tag(sale().btnPayment2), PaymentTypeReservation);
}

TEST_F(SaleScreenTest, APassInTheCartMovesThePaymentFromTheReservationToTheSecondButton)
{
    ASSERT_NO_FATAL_FAILURE(reservationChosenWithAPassInTheCart());
    window->PreferSecondPaymentButtonForPass();

    EXPECT_TRUE(sale().btnPayment2->isChecked());
    EXPECT_EQ(module->HotPaymentTypeId(), tag(sale().btnPayment2));
    EXPECT_NE(module->HotPaymentTypeId(), PaymentTypeReservation);
}

// Loading a visitor while a pass is in the cart and "Reserveren" is chosen: a pass cannot be
// reserved, so the load ends on the second button.
TEST_F(SaleScreenTest, AVisitorLoadedWithAPassInTheCartNeverStaysOnReserveren)
{
    ASSERT_NO_FATAL_FAILURE(reservationChosenWithAPassInTheCart());

    window->VisitorLoad(DemoHistoryVisitorId);
    waitWhileBusy();
    EXPECT_TRUE(sale().btnPayment2->isChecked());
    EXPECT_NE(module->HotPaymentTypeId(), PaymentTypeReservation);
    EXPECT_FALSE(sale().btnCommitOrder->text().startsWith(QStringLiteral("Reserveren")));
}

// The header names the order on the till: a loaded order's number, not the last one sold. An
// order number the server does not know loads nothing: "Niets gevonden.", no order row when no
// sale is open, and an open sale stays as it is.
TEST_F(SaleScreenTest, TheHeaderNamesTheLoadedOrderAndAnUnknownNumberLoadsNothing)
{
    start();
    const int first = sellAndCommit(1);
    const int second = sellAndCommit(1);
    ASSERT_NE(first, second);
    window->LoadOrderItems(first);
    waitWhileBusy();
    ASSERT_EQ(module->CurrentOrderId(), first);
    EXPECT_EQ(window->lblLastOrder->text(), QStringLiteral("(%1)").arg(first));

    const int unknown = 987654;
    window->ResetScreens(false, false, false);
    window->LoadOrderItems(unknown);
    waitWhileBusy();
    EXPECT_EQ(window->LayoutNotifyContainer->Text(), QStringLiteral("Niets gevonden."));
    EXPECT_TRUE(DataSetIsEmpty(module->TableOrder)) << "no order row";
    EXPECT_EQ(module->CurrentOrderId(), 0);

    loadEveningShow();
    window->OrderAddItem(nullptr, true);
    waitWhileBusy();
    const int open = module->CurrentOrderId();
    ASSERT_GT(open, 0);
    const int lines = module->TableOrderDetails->recordCount();
    window->LoadOrderItems(unknown);
    waitWhileBusy();
    for (TSimpleTextDialog *dialog : messageDialogs())
        dialog->close();
    EXPECT_EQ(module->CurrentOrderId(), open) << "the open sale is never dropped";
    EXPECT_EQ(module->TableOrderDetails->recordCount(), lines);
    EXPECT_EQ(window->lblLastOrder->text(), QStringLiteral("(%1)").arg(open));
}

TEST_F(SaleScreenTest, TheRoomMapButtonMakesItsShowFullyCurrent)
{
    start();
    bool loaded = false;
    dmShows->ShowsLoad(TShowFilter(), [&] { loaded = true; });
    ASSERT_TRUE(waitUntil([&] { return loaded && !window->IsBusyMaskShown(); }));
    ASSERT_FALSE(DataSetIsEmpty(dmShows->TableShows));
    MemTable *shows = dmShows->TableShows;
    const int last = shows->recordCount() - 1;
    // The order panel's room-map button names the show by id and location only.
    CurrentShowId = shows->valueAt(last, QStringLiteral("Id")).toInt();
    CurrentShowTitle = QStringLiteral("een andere voorstelling");
    CurrentShowStart = QDateTime();
    TMsg::Send(TShowRoommapMessage{});
    EXPECT_EQ(CurrentShowTitle, shows->valueAt(last, QStringLiteral("Title")).toString());
    EXPECT_EQ(CurrentShowStart, shows->valueAt(last, QStringLiteral("DateTimeStart")).toDateTime());
    EXPECT_TRUE(CurrentShowStart.isValid());
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
}

// ---------------------------------------------------------------- adding and the count box

TEST_F(SaleScreenTest, AnErrorAnswerKeepsTheTypedCountAndAnyOtherAnswerResetsItToOne)
{
    start();
    loadEveningShow();
    ticketTypes()->Amount = 3;
    server->scriptStatus(QStringLiteral("AddOrderItem"), 200, Notification::Error, QStringLiteral("Niet genoeg plaatsen."));
    window->OrderAddItem(nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    EXPECT_EQ(ticketTypes()->Amount, 3);
    EXPECT_EQ(module->CurrentOrderId(), 0);

    server->clearScripts();
    window->OrderAddItem(nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    EXPECT_EQ(ticketTypes()->Amount, 1);
    EXPECT_GT(module->CurrentOrderId(), 0);
    EXPECT_EQ(module->TableOrderDetails->recordCount(), 3);
    // The lines are checked: the commit shows their count and sum.
    EXPECT_FALSE(sale().lblCount->isHidden());
    EXPECT_EQ(sale().lblCount->text(), QStringLiteral("3"));
    EXPECT_TRUE(sale().btnCommitOrder->isEnabled());
}

TEST_F(SaleScreenTest, TheSeriesListFollowsEveryAddAndDeleteOfTheTicketButtons)
{
    start();
    loadEveningShow();
    const QString reload = QStringLiteral("%1.GetAvailableSerialsAndTotals").arg(MainFrameKindName(TMainFrameKind::ProgramList));
    window->OrderAddItem(nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    EXPECT_EQ(journal.count(reload), 1);
    ASSERT_GT(module->CurrentOrderId(), 0);

    // A line's own update (the ticket type changed) leaves the list alone.
    TOrderItem item;
    item.OrderId = module->CurrentOrderId();
    item.ShowId = CurrentShowId;
    item.TicketTypeId = module->TableTicketTypes->asInteger(QStringLiteral("Id"));
    item.Count = 1;
    window->OrderAddItem(&item, false);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    EXPECT_EQ(journal.count(reload), 1);

    window->DoDeleteOrderItems(0, true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    EXPECT_EQ(journal.count(reload), 2);
}

TEST_F(SaleScreenTest, ACountBelowOneIsRefusedWithoutAskingAndKeepsTheCount)
{
    start();
    loadEveningShow();
    ticketTypes()->Amount = 0;
    server->clearRecording();
    window->OrderAddItem(nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    EXPECT_EQ(ticketTypes()->Amount, 0);
    EXPECT_EQ(module->CurrentOrderId(), 0);
    EXPECT_TRUE(server->requestsFor(QStringLiteral("AddOrderItem")).isEmpty());
}

// ---------------------------------------------------------------- capacity area

TEST_F(SaleScreenTest, TheCapacityAreaIsOneRowAtLeast77AndFourRows180HighBelowTheTopRow)
{
    start();
    loadEveningShow();
    // The current-show line: "<day> <d-MM> <H:mm> | <title> | <location>".
    EXPECT_TRUE(sale().lblCurrentShow->text().contains(QStringLiteral(" | ") + CurrentShowTitle + QStringLiteral(" | ")))
        << sale().lblCurrentShow->text().toStdString();
    EXPECT_TRUE(sale().btnEditCapacity->isEnabled());
    MemTable *view = module->TableCapacitiesView;
    const int top = window->LayoutRightTop->height();
    for (int rows : {4, 1}) {
        // The demo show has its own number of rank rows; the view is made to have `rows`.
        while (view->recordCount() < rows) {
            QVariantList values;
            for (int field = 0; field < view->fieldCount(); ++field)
                values.append(view->valueAt(0, field));
            ASSERT_TRUE(view->appendRecord(values));
        }
        while (view->recordCount() > rows) {
            view->last();
            view->deleteRecord();
        }
        ASSERT_EQ(view->recordCount(), rows);
        window->BindCapacityGrid();
        ASSERT_FALSE(sale().GridCapacities->horizontalScrollBar()->isVisible());
        const int expected = top + (rows == 4 ? 180 : 77);
        EXPECT_EQ(sale().CapacityAreaTargetHeight, expected) << rows << " rows";
        EXPECT_TRUE(waitUntil([&] { return window->LayoutSummaryAndCapacity->height() == expected; }));
        // Each row stands whole in that height, under the grid's header.
        TTLGrid *grid = sale().GridCapacities;
        for (int row = 0; row < rows; ++row)
            EXPECT_LE(grid->visualRect(grid->model()->index(row, 0)).bottom(), grid->viewport()->height() - 1)
                << rows << " rows, row " << row;
    }
}

// After an add the capacity grid shows the new counts without being bound again: it keeps its
// model, and only rows whose values changed are announced to it (and so repainted).
TEST_F(SaleScreenTest, AnAddChangesTheCapacityCountsInPlace)
{
    start();
    loadEveningShow();
    TTLGrid *grid = sale().GridCapacities;
    ASSERT_GT(grid->RowCount(), 0);
    const auto texts = [grid] {
        QList<QStringList> rows;
        for (int row = 0; row < grid->RowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->ColumnCount(); ++column)
                cells.append(grid->CellText(column, row));
            rows.append(cells);
        }
        return rows;
    };
    const QList<QStringList> before = texts();
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(grid->model(), &QAbstractItemModel::dataChanged);

    window->OrderAddItem(nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));

    EXPECT_EQ(resets.count(), 0);
    const QList<QStringList> after = texts();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    for (int row = 0; row < after.size(); ++row) {
        if (after[row] == before[row])
            continue;
        const bool announced = std::any_of(changes.cbegin(), changes.cend(), [row](const QList<QVariant> &signal) {
            return signal.at(0).toModelIndex().row() <= row && row <= signal.at(1).toModelIndex().row();
        });
        EXPECT_TRUE(announced) << "row " << row << " changed unannounced";
    }
    for (const QList<QVariant> &signal : std::as_const(changes))
        for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
            EXPECT_NE(after.value(row), before.value(row)) << "row " << row << " announced unchanged";
}

// ---------------------------------------------------------------- the counter mode on the screen

TEST_F(SaleScreenTest, TheModeSetsTheCartTextsAndThePaymentAreaHeight)
{
    registerDialog(TMainDialogKind::BookBackOrderItems);
    start();
    module->TableOrder->close();
    module->TableOrder->open();
    module->TableOrder->appendRecord({7001, true, 0, false, QString()});
    auto *cart = frameOf<OrderItemsFrame>(TMainFrameKind::OrderItems);
    ASSERT_NE(cart, nullptr);

    module->CurrentTilloraMode = TTilloraMode::Afgehaald;
    OrderLineCounts = TOrderLineCounts();
    OrderLineCounts.TicketsTaken = 2;
    OrderLineCounts.ProductsBookedBack = 1;
    window->ShowOrderState(false);
    EXPECT_EQ(cart->StatusText, QStringLiteral("Deze kaarten zijn afgehaald.  Er zijn ook teruggeboekte producten."));
    EXPECT_EQ(cart->OrderNrText, QStringLiteral("7001"));
    EXPECT_TRUE(sale().cbPrint->isHidden());
    EXPECT_FALSE(sale().btnBookBackOrderItems->isHidden());
    EXPECT_FALSE(window->pnlGroupPaymentButtons->isHidden());
    EXPECT_EQ(window->pnlGroupPaymentButtons->height(), 60);

    module->CurrentTilloraMode = TTilloraMode::TerugboekenBM;
    OrderLineCounts = TOrderLineCounts();
    OrderLineCounts.TicketsWasBookedBack = 1;
    OrderLineCounts.ProductsWasBookedBack = 1;
    window->ShowOrderState(false);
    EXPECT_EQ(cart->StatusText, QStringLiteral("Deze kaarten en producten zijn terugboekingen."));
    EXPECT_TRUE(window->pnlGroupPaymentButtons->isHidden());

    module->CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
    window->ShowOrderState(false);
    EXPECT_TRUE(cart->StatusText.isEmpty());
    EXPECT_TRUE(cart->OrderNrText.isEmpty());
    EXPECT_FALSE(sale().cbPrint->isHidden());
    EXPECT_FALSE(sale().btnCommitOrder->isHidden());
    EXPECT_FALSE(sale().btnOrderDetailActions->isEnabled());
    EXPECT_EQ(window->pnlGroupPaymentButtons->height(), 110);
}

TEST_F(SaleScreenTest, PrintIsPressedByDefaultOnlyWithAPrinterAndTheCashiersChoiceStays)
{
    start();
    module->CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
    window->ShowOrderState(false);
    // No printer configured: nothing can be printed.
    EXPECT_FALSE(sale().cbPrint->isChecked());
    EXPECT_FALSE(sale().cbPrint->isEnabled());

    setting(QStringLiteral("PrinterTicketTypeId"), 1);
    window->ShowOrderState(false);
    EXPECT_TRUE(sale().cbPrint->isChecked());
    EXPECT_TRUE(sale().cbPrint->isEnabled());

    // The cashier switches print off: the next screen update keeps it off.
    sale().cbPrint->click();
    ASSERT_FALSE(sale().cbPrint->isChecked());
    window->ShowOrderState(false);
    EXPECT_FALSE(sale().cbPrint->isChecked());
    // A reset forgets the choice.
    window->ResetScreens(false, true, false);
    window->ShowOrderState(false);
    EXPECT_TRUE(sale().cbPrint->isChecked());
}

TEST_F(SaleScreenTest, ALanguageChoicePressesEmailEvenForAVisitorWithoutAddress)
{
    start();
    sale().cbPrint->setChecked(true);
    window->btnEmailLanguageClick(1);
    EXPECT_EQ(EmailCultureTemplate, QStringLiteral("en-US"));
    EXPECT_TRUE(sale().cbSendMail->isChecked());
    EXPECT_FALSE(sale().cbPrint->isChecked());
    EXPECT_TRUE(sale().cbSendMail->text().endsWith(QStringLiteral(" E")));
    // Without a visitor with an e-mail address the toggle itself cannot be pressed.
    window->ShowOrderState(false);
    EXPECT_FALSE(sale().cbSendMail->isEnabled());
}

// ---------------------------------------------------------------- rights and member options

TEST_F(SaleScreenTest, OnlyAUserWithTheRightToCollectAgainGetsTheActionMenu)
{
    useAllTestFrames();
    createWindow();
    const struct {
        const char *user;
        bool shown;
    } users[] = {{"kassa", true}, {"bar", false}, {"kassa", true}};
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        relogin(QString::fromLatin1(u.user));
        module->CurrentTilloraMode = TTilloraMode::Afhalen;
        window->ShowOrderState(false);
        // The counter mode enables the button; whether it is there at all is the right's.
        EXPECT_TRUE(sale().btnOrderDetailActions->isEnabled());
        EXPECT_EQ(!sale().btnOrderDetailActions->isHidden(), u.shown);
        window->btnOrderDetailActionsClick();
        EXPECT_EQ(window->PopupOrderDetailActions->isVisible(), u.shown);
        window->PopupOrderDetailActions->hide();
    }
}

TEST_F(SaleScreenTest, TheMembersLanguagesDecideTheLanguageButtons)
{
    const char *flags[] = {"dutchLanguage", "englishLanguage", "germanLanguage", "frenchLanguage", "spanishLanguage"};
    const struct {
        const char *name;
        std::array<bool, 5> offered;  // Dutch, English, German, French, Spanish
        bool languageButton;
    } cases[] = {
        {"AllFive", {true, true, true, true, true}, true},
        {"DutchOnly", {true, false, false, false, false}, false},
        {"SpanishBesideDutch", {true, false, false, false, true}, true},
        {"None", {false, false, false, false, false}, false},
    };
    useAllTestFrames();
    createWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 5; ++i)
            memberOption(flags[i], c.offered[i]);
        relogin(QStringLiteral("kassa"));
        module->CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
        window->ShowOrderState(false);
        const TTLButton *buttons[] = {sale().btnEmailDutch, sale().btnEmailEnglish, sale().btnEmailGerman,
                                      sale().btnEmailFrench, sale().btnEmailSpanish};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(!buttons[i]->isHidden(), c.offered[i]) << flags[i];
        ASSERT_FALSE(sale().cbSendMail->isHidden());
        EXPECT_EQ(!sale().btnLangETicket->isHidden(), c.languageButton);

        // The language button goes with the e-mail toggle.
        module->CurrentTilloraMode = TTilloraMode::TerugboekenBM;
        window->ShowOrderState(false);
        EXPECT_TRUE(sale().cbSendMail->isHidden());
        EXPECT_TRUE(sale().btnLangETicket->isHidden());
    }
}

// ---------------------------------------------------------------- book-back, loading and resets

TEST_F(SaleScreenTest, ARefusedBookBackLeavesTheOrderAsItWasAndOnlyASuccessClearsIt)
{
    start();
    TMsg::Subscribe<TBookbackMessage>([this](const TBookbackMessage &m) { bookbacks.append(m); });
    const int orderId = sellAndCommit(2);
    window->LoadOrderItems(orderId);
    waitWhileBusy();
    ASSERT_EQ(module->CurrentOrderId(), orderId);
    const TTilloraMode mode = module->CurrentTilloraMode;
    ASSERT_EQ(mode, TTilloraMode::Afhalen);
    const QList<QPair<int, bool>> marks = checkMarks();
    ASSERT_EQ(marks.size(), 2);
    auto bookBack = [&] {
        std::optional<TServerResult> answer;
        module->OrderBookback(18, 1, [&](const TServerResult &r, int) { answer = r; }, false);
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(TServerResult());
    };

    server->scriptStatus(QStringLiteral("BookbackOrderItems"), 200, Notification::Error,
                         QStringLiteral("Terugboeken kan nu niet."));
    EXPECT_TRUE(bookBack().HasError());
    ASSERT_EQ(bookbacks.size(), 1) << "a refusal is announced too";
    EXPECT_TRUE(bookbacks.front().Refused);
    bookbacks.clear();
    EXPECT_EQ(module->CurrentOrderId(), orderId);
    EXPECT_EQ(module->CurrentTilloraMode, mode);
    EXPECT_EQ(checkMarks(), marks);
    EXPECT_EQ(window->TabControlMainRight->currentWidget(), window->TabItemRightTickets);

    // Taken by the server: the screen is cleared, and the ticket types panel, shown by its own
    // flag while the welcome page is up, is bound again.
    server->clearScripts();
    window->ShowRightStartTab();
    const QString bindTypes = MainFrameKindName(TMainFrameKind::TicketTypes) + QStringLiteral(".BindTicketTypes");
    const int bindsBefore = journal.count(bindTypes);
    EXPECT_FALSE(bookBack().HasError());
    ASSERT_EQ(bookbacks.size(), 1);
    EXPECT_FALSE(bookbacks.front().Refused);
    EXPECT_FALSE(bookbacks.front().ForceReload);
    EXPECT_EQ(module->CurrentOrderId(), 0);
    EXPECT_GT(journal.count(bindTypes), bindsBefore);
}

TEST_F(SaleScreenTest, ALoadedOrderPutsTheFocusOnItsNextStep)
{
    start();
    const int finished = sellAndCommit(1);
    ticketTypes()->Amount = 1;
    window->OrderAddItem(nullptr, true);
    waitWhileBusy();
    const int open = module->CurrentOrderId();
    ASSERT_GT(open, 0);
    ASSERT_NE(open, finished);

    // An open order is paid next, a finished one collected. The open sale is discarded
    // before another order may take its place.
    const struct {
        int orderId;
        TTLButton *next;
        bool discardOpenSaleFirst;
    } loads[] = {{open, sale().btnCommitOrder, false}, {finished, sale().btnDoTakePartialOrder, true}};
    for (const auto &load : loads) {
        SCOPED_TRACE(load.orderId);
        if (load.discardOpenSaleFirst) {
            window->btnRefreshClick();
            waitWhileBusy();
            ASSERT_FALSE(window->TransactionIsActive());
        }
        window->tbSearch->setFocus();
        window->LoadOrderItems(load.orderId);
        waitWhileBusy();
        ASSERT_TRUE(load.next->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), load.next);
    }
}

TEST_F(SaleScreenTest, AResetChecksSelectAllAndClosesTheLanguagePopup)
{
    start();
    sale().btnSelectAll->setChecked(false);
    window->btnLangETicketClick();
    ASSERT_TRUE(sale().PopupEMailLangSelection->isVisible());
    window->ResetScreens(false, true, false);
    EXPECT_TRUE(sale().btnSelectAll->isChecked());
    EXPECT_FALSE(sale().PopupEMailLangSelection->isVisible());
}

TEST_F(SaleScreenTest, AnAddStartedByAnEarlierRefusalKeepsItsBusyMaskUntilItsAnswer)
{
    memberOption("HasReservations", true);
    start();
    loadEveningShow();
    window->OrderAddItem(nullptr, true);
    waitWhileBusy();
    ASSERT_GT(module->CurrentOrderId(), 0);
    // A reservation whose cost product is in the show's list, not yet in the cart.
    module->SetHotPaymentTypeId(PaymentTypeReservation);
    const int cost = CurrentShowId * 100 + 21;
    ASSERT_GE(module->TableTicketTypes->findRow({QStringLiteral("TicketTypeId")}, {cost}), 0);
    ASSERT_TRUE(module->TableMember->edit());
    module->TableMember->setValue(QStringLiteral("AutomaticReservationProductId"), cost);
    ASSERT_TRUE(module->TableMember->post());

    // The add is refused before asking (no count); its completion adds the cost, which is sent.
    ticketTypes()->NextAmounts = {0};
    ticketTypes()->Amount = 1;
    server->clearRecording();
    window->OrderAddItem(nullptr, true);
    EXPECT_TRUE(window->IsBusyMaskShown());
    waitWhileBusy();
    EXPECT_EQ(server->requestsFor(QStringLiteral("AddOrderItem")).size(), 1);
    EXPECT_GE(module->TableOrderDetails->findRow({QStringLiteral("TicketTypeId")}, {cost}), 0);
}

} // namespace
