/*
 * Widget tests for the table plan dialog, the open-bills list and a single table cell, driven by
 * clicks against the fixture server. SetUp logs in, loads settings, creates the horeca module and
 * records every loaded order id in loaded. That list is how the tests see that a save or a card
 * loaded an order. The helpers create modal subforms on the host and wait until their loading
 * ends. Later tests place an order in the main module's TableOrder to show how a paid or locked
 * order in hand blocks booking and loading.
 */
#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "hospitality/uDmHorecaRetail.h"
#include "hospitality/uFormHorecaRetailChecks.h"
#include "hospitality/uFormHorecaRetailReserveTable.h"
#include "hospitality/uFrameHorecaRetailCheck.h"
#include "hospitality/uFrameHorecaRetailReserveTableCell.h"
#include "hospitality/uFrameHorecaTableDetail.h"
#include "platform/MemTable.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"
#include "ui/uSimpleTextDialog.h"

#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <optional>

using testsupport::waitUntil;

namespace {

class HorecaTableDialogsTest : public testsupport::TillModulesFixture {
protected:
    void SetUp() override
    {
        TillModulesFixture::SetUp();
        loginMember();
        loginUser(QStringLiteral("bar"));
        helper->LoadSettings();
        horeca = std::make_unique<TdmHorecaAndRetail>();
        // Every TOrderIdMessage adds its order id to loaded, so each test can tell which orders a
        // click loaded.
        listen<TOrderIdMessage>([this](const TOrderIdMessage &m) { loaded.append(m.OrderId); });
    }
    void TearDown() override
    {
        // Deferred deletes run before the module is reset, so forms closed during the test are
        // gone first.
        testsupport::processDeferredDeletes();
        horeca.reset();
        TillModulesFixture::TearDown();
    }

    // A positive table id opens the plan with that table in hand; otherwise the plan opens
    // plainly. EXPECT is used because ASSERT cannot return from a function with a result.
    TfrmHorecaRetailReserveTable *openPlan(int viaTableId = 0)
    {
        auto *plan = TFormBase::CreateModalSubForm<TfrmHorecaRetailReserveTable>(host.get());
        if (viaTableId > 0)
            plan->CustomShowViaTableId(viaTableId);
        else
            plan->CustomShow();
        EXPECT_TRUE(waitUntil([&] { return !plan->IsLoadDataBusy(); }));
        return plan;
    }

    TFormHorecaRetailChecks *openBills()
    {
        auto *bills = TFormBase::CreateModalSubForm<TFormHorecaRetailChecks>(host.get());
        bills->show();
        EXPECT_TRUE(waitUntil([&] { return !bills->IsLoadDataBusy(); }));
        return bills;
    }

    // The member pointer picks which label of each card to read; FullText gives the label's
    // untruncated text.
    QStringList cardTexts(TFormHorecaRetailChecks *bills, TElidedLabel *TFrameHorecaRetailCheck::*label)
    {
        QStringList texts;
        for (TFrameHorecaRetailCheck *card : bills->Cards())
            texts.append((card->*label)->FullText());
        return texts;
    }

    // The host parents every subform and message dialog, so messageTexts searches beneath it.
    testsupport::HostForm host;
    std::unique_ptr<TdmHorecaAndRetail> horeca;
    QList<int> loaded;
};

TEST_F(HorecaTableDialogsTest, ThePlanBooksANewGuestThroughItsTwoPages)
{
    TfrmHorecaRetailReserveTable *plan = openPlan();
    // One tab per area, each titled with the area name and its free tables.
    EXPECT_EQ(plan->TabControlArea->count(), 3);
    EXPECT_EQ(plan->TabControlArea->tabText(0), QStringLiteral("Foyer / 4 vrij"));
    // The Foyer's six tables stand in three rows of two.
    EXPECT_EQ(plan->TableButtons().size(), 6);
    EXPECT_EQ(plan->ColumnCount(), 2);

    TframeHorecaTableCell *tafel3 = plan->TableButton(303);
    ASSERT_TRUE(tafel3);
    // A free table is selected with no count: the "none" guest-count button is pressed, and one
    // button is offered per seat of its two seats.
    QTest::mouseClick(tafel3->btnTable, Qt::LeftButton);
    EXPECT_TRUE(tafel3->btnTable->isChecked());
    EXPECT_TRUE(plan->btnNumberOfGuestNone->isChecked());
    EXPECT_EQ(plan->SeatCountButtons().size(), 2);
    // The second seat button sets two seats, and the cell's badge and the status follow.
    plan->SeatCountButtons().at(1)->click();
    EXPECT_EQ(plan->Booking().SeatCountOf(303), 2);
    EXPECT_EQ(tafel3->lblSeatCount->text(), QStringLiteral("2"));
    EXPECT_EQ(plan->lblStatus->text(), QStringLiteral("Er is 1 tafel nu geselecteerd: (Tafel 3). "));

    // Another area keeps the choice.
    plan->TabControlArea->setCurrentIndex(1);
    // The second area lays out its tables in one column, and going back re-creates Tafel 3 still
    // checked.
    EXPECT_EQ(plan->ColumnCount(), 1);
    plan->TabControlArea->setCurrentIndex(0);
    ASSERT_TRUE(plan->TableButton(303));
    EXPECT_TRUE(plan->TableButton(303)->btnTable->isChecked());
    // The area shown last is stored in the table settings.
    EXPECT_EQ(helper->TableSettings->asInteger("TableAreaIdLastSelected"), 1);

    // The first Yes moves to the name page, where the same button books.
    plan->btnYes->click();
    EXPECT_TRUE(plan->IsNamePage());
    EXPECT_EQ(plan->btnYes->text(), QStringLiteral("Boek tafel"));
    QTest::keyClicks(plan->tbOrganisation, QStringLiteral("Toneelclub"));
    QTest::keyClicks(plan->tbLastname, QStringLiteral("Pieters"));
    EXPECT_EQ(plan->Caption(), QStringLiteral("Tafel(s) voor nieuwe bezoeker: Organisatie: Toneelclub, Naam: Pieters"));
    // The QPointer turns null once the form is deleted, showing that a successful booking closes
    // the plan.
    QPointer<TfrmHorecaRetailReserveTable> alive(plan);
    plan->btnYes->click();
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }));
    EXPECT_EQ(loaded.first(), server->state().horeca.checks.last().orderId);
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(alive);
}

TEST_F(HorecaTableDialogsTest, AnOccupiedTableOffersItsChecksAndMinusTakesItOut)
{
    TfrmHorecaRetailReserveTable *plan = openPlan();
    TframeHorecaTableCell *tafel2 = plan->TableButton(302);
    ASSERT_TRUE(tafel2);
    // The info button shows only on a table that has guests.
    EXPECT_TRUE(tafel2->TLButtonInfo->isVisibleTo(tafel2));
    // Clicking an occupied table opens the guest choice with the table's two checks instead of
    // selecting it.
    QTest::mouseClick(tafel2->btnTable, Qt::LeftButton);
    ASSERT_TRUE(plan->PopupChooseGuest->isVisible());
    EXPECT_EQ(plan->GuestChecks().size(), 2);
    EXPECT_FALSE(tafel2->btnTable->isChecked());      // nothing booked yet
    plan->btnCancel->click();
    EXPECT_FALSE(plan->PopupChooseGuest->isVisible());
    EXPECT_FALSE(tafel2->btnTable->isChecked());

    QTest::mouseClick(tafel2->btnTable, Qt::LeftButton);
    // "New guest" books the occupied table for this booking after all.
    plan->btnNewGuest->click();
    EXPECT_TRUE(tafel2->btnTable->isChecked());
    EXPECT_TRUE(plan->Booking().IsSelected(302));
    tafel2->btnMinus->click();                        // at 0 seats: out of the booking
    EXPECT_FALSE(plan->Booking().IsSelected(302));
    EXPECT_FALSE(tafel2->btnTable->isChecked());
    // Once the table leaves the booking, its minus button hides.
    EXPECT_FALSE(tafel2->btnMinus->isVisibleTo(tafel2));

    // The info button opens the detail drawer with one card per check on the table.
    tafel2->TLButtonInfo->click();
    EXPECT_TRUE(plan->MultiViewDetail->isVisible());
    EXPECT_EQ(plan->lblTableName->text(), QStringLiteral("Alle gasten op: Tafel 2"));
    ASSERT_EQ(plan->DetailCards().size(), 2);
    EXPECT_EQ(plan->DetailCards().first()->lblOrg->text(), QStringLiteral("Kaasclub"));  // the oldest first
    EXPECT_EQ(plan->DetailCards().at(1)->lblSeatCount->text(), QStringLiteral("2"));
    // A detail card's button loads that check's order.
    plan->DetailCards().first()->btnGotoOrder->click();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first(), server->state().horeca.checks.first().orderId);
}

// "Ga naar tafel" from a loaded booking: the plan opens with that table in hand, its seat
// count offered and pressed, ready to change.
TEST_F(HorecaTableDialogsTest, GoingToTheTableOfALoadedBookingOffersItsSeats)
{
    const int orderId = server->state().horeca.checks.first().orderId;  // Kaasclub: Tafel 1 (3), Tafel 2 (2)
    std::optional<bool> loadedOrder;
    // The order is loaded in the main module first, so the plan finds it in hand.
    module->OrderLoad(orderId, [&](const TServerResult &r) { loadedOrder = !r.HasError(); });
    ASSERT_TRUE(waitUntil([&] { return loadedOrder.has_value(); }));
    ASSERT_TRUE(*loadedOrder);
    ASSERT_EQ(module->CurrentOrderId(), orderId);

    // Opened through Tafel 2, the plan starts from the loaded booking: both its tables are
    // selected.
    TfrmHorecaRetailReserveTable *plan = openPlan(302);
    EXPECT_EQ(plan->lblSelectedTable->text(), QStringLiteral("Tafel 2"));
    EXPECT_TRUE(plan->LayoutGuestCount->isEnabled());
    // Tafel 2 offers four seat buttons; the second is pressed because the booking holds two seats
    // there.
    ASSERT_EQ(plan->SeatCountButtons().size(), 4);
    EXPECT_TRUE(plan->SeatCountButtons().at(1)->isChecked());
    EXPECT_TRUE(plan->Booking().IsSelected(301) && plan->Booking().IsSelected(302));

    // Pressing the third button sets three seats.
    plan->SeatCountButtons().at(2)->click();
    EXPECT_EQ(plan->Booking().SeatCountOf(302), 3);
}

TEST_F(HorecaTableDialogsTest, AMissingTableEndsTheLoadingWithAMessage)
{
    // No table has this id: loading still ends, the buttons work again and a message dialog opens.
    TfrmHorecaRetailReserveTable *plan = openPlan(9999);
    EXPECT_FALSE(plan->IsLoadDataBusy());
    EXPECT_TRUE(plan->btnYes->isEnabled());
    EXPECT_FALSE(plan->findChildren<TSimpleTextDialog *>().isEmpty());
}

TEST_F(HorecaTableDialogsTest, OpenBillsFilterSortAndLoad)
{
    TFormHorecaRetailChecks *bills = openBills();
    // "Iedereen": every running check, free tables not.
    EXPECT_EQ(bills->Cards().size(), 5);  // the party sits at two tables
    // Deleting an empty order table is disabled when the list opens.
    EXPECT_FALSE(bills->btnDeleteEmptyOrderTable->isEnabled());

    bills->cmbSorting->setCurrentIndex(1);  // "Tafel naam", without regard to case
    QStringList names = cardTexts(bills, &TFrameHorecaRetailCheck::lblTableName);
    QStringList sorted = names;
    // The expected order compares names without regard to case.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    bills->cmbSorting->setCurrentIndex(3);  // "Bedrag" ascending
    QList<int> amounts;
    for (TFrameHorecaRetailCheck *card : bills->Cards())
        amounts.append(card->lblTotalAmount->FullText().remove(QRegularExpression("[^0-9]")).toInt());
    EXPECT_TRUE(std::is_sorted(amounts.begin(), amounts.end()));
    // The chosen sort index is stored in the table settings.
    EXPECT_EQ(helper->TableSettings->asInteger("TableChecksAllSortIndex"), 3);

    QTest::keyClicks(bills->tbSearchEdit, QStringLiteral("KAAS"));
    EXPECT_EQ(bills->Cards().size(), 2);
    // No check holds a literal "%", so the list empties and the nothing-found label shows.
    bills->tbSearchEdit->setText(QStringLiteral("%"));
    EXPECT_TRUE(bills->Cards().isEmpty());
    EXPECT_TRUE(bills->lblNothingFound->isVisible());
    bills->btnClearShowSearchEdit->click();
    EXPECT_EQ(bills->Cards().size(), 5);

    // The own-account button keeps only checks of the logged-in user and stores the choice as not
    // all accounts.
    bills->btnOwnAccount->click();  // "Bart Bar" opened two checks
    EXPECT_EQ(bills->Cards().size(), 2);
    EXPECT_EQ(cardTexts(bills, &TFrameHorecaRetailCheck::lblName).count(QStringLiteral("Niet op naam")), 1);
    EXPECT_FALSE(helper->TableSettings->asBoolean("TableChecksAllAccounts"));

    QPointer<TFormHorecaRetailChecks> alive(bills);
    const int orderId = bills->Cards().first()->TransactionId;
    // A card loads its order and closes the list.
    bills->Cards().first()->btnGotoOrder->click();
    EXPECT_EQ(loaded, QList<int>{orderId});
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(alive);
    // The shared table is as the plan expects it again.
    EXPECT_FALSE(horeca->TableHorecaTableTransactions->filtered());
    EXPECT_EQ(horeca->TableHorecaTableTransactions->indexFieldNames(), QStringLiteral("SortOrder;TableId"));
}

// An order that has no check on the plan.
constexpr int NoCheckOrder = 990001;

// The order in hand, as a loaded order stands in the main module.
void setOrderInHand(TdmMain &main, int orderId, int status, bool paid)
{
    // The main module's TableOrder is opened if needed and emptied, so it holds only this one
    // record.
    MemTable *order = main.TableOrder;
    if (!order->isActive())
        order->open();
    order->emptyDataSet();
    order->append();
    order->setValue(QStringLiteral("Id"), orderId);
    order->setValue(QStringLiteral("Status"), status);
    order->setValue(QStringLiteral("IsPayed"), paid);
    // ASSERT fails the test if the record cannot be posted.
    ASSERT_TRUE(order->post());
}

// The texts of the message dialogs open over the host and its dialogs.
QStringList messageTexts(const testsupport::HostForm &host)
{
    QStringList texts;
    for (TSimpleTextDialog *dialog : host->findChildren<TSimpleTextDialog *>())
        if (dialog->isVisible())
            texts.append(dialog->Text());
    return texts;
}

TEST_F(HorecaTableDialogsTest, APaidOrderBooksNoTable)
{
    // A paid order in hand with status 0 and no check on the plan.
    setOrderInHand(*module, NoCheckOrder, 0, true);
    TfrmHorecaRetailReserveTable *plan = openPlan();
    const QString refusal = QStringLiteral("Kan geen tafel vastleggen wanneer er een afgeronde transactie actief is.");
    // The refusal must come both on a free table and on one with guests, where not even the guest
    // choice may open.
    for (int tableId : {303, 302}) {  // a free table, and one with guests (no guest choice either)
        TframeHorecaTableCell *cell = plan->TableButton(tableId);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell->btnTable, Qt::LeftButton);
        EXPECT_EQ(messageTexts(host), QStringList{refusal}) << tableId;
        EXPECT_FALSE(cell->btnTable->isChecked()) << tableId;
        EXPECT_FALSE(plan->Booking().IsSelected(tableId)) << tableId;
        EXPECT_FALSE(plan->PopupChooseGuest->isVisible()) << tableId;
        // Closing the dialogs and flushing deletes leaves the next iteration seeing only its own
        // message.
        for (TSimpleTextDialog *dialog : host->findChildren<TSimpleTextDialog *>())
            dialog->close();
        testsupport::processDeferredDeletes();
    }
    EXPECT_EQ(plan->Booking().SelectedCount(), 0);
}

TEST_F(HorecaTableDialogsTest, ALockedOrderLetsNoCardLoadAnotherOrder)
{
    // The order in hand gets status 3 and stays unpaid: the locked case this test covers.
    setOrderInHand(*module, NoCheckOrder, 3, false);
    const QString refusal = TdmMain::LockedOrderBlocksLoadText();
    // Each refused click shows exactly the lock text and loads nothing; the dialogs are then
    // closed for the next check.
    const auto expectRefused = [&](const char *where) {
        EXPECT_EQ(messageTexts(host), QStringList{refusal}) << where;
        EXPECT_TRUE(loaded.isEmpty()) << where;
        for (TSimpleTextDialog *dialog : host->findChildren<TSimpleTextDialog *>())
            dialog->close();
        testsupport::processDeferredDeletes();
    };

    // The open bills' cards: the list stays open.
    QPointer<TFormHorecaRetailChecks> bills = openBills();
    ASSERT_FALSE(bills->Cards().isEmpty());
    bills->Cards().first()->btnGotoOrder->click();
    expectRefused("open bills");
    // The refusal leaves the list alive and visible.
    ASSERT_TRUE(bills);
    EXPECT_TRUE(bills->isVisible());
    bills->close();
    testsupport::processDeferredDeletes();

    // The check cards of the guest choice, and the detail cards of the table's drawer.
    QPointer<TfrmHorecaRetailReserveTable> plan = openPlan();
    TframeHorecaTableCell *tafel2 = plan->TableButton(302);
    ASSERT_TRUE(tafel2);
    QTest::mouseClick(tafel2->btnTable, Qt::LeftButton);
    ASSERT_TRUE(plan->PopupChooseGuest->isVisible());
    ASSERT_FALSE(plan->GuestChecks().isEmpty());
    plan->GuestChecks().first()->btnGotoOrder->click();
    expectRefused("guest choice");
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->PopupChooseGuest->isVisible());
    plan->btnCancel->click();

    tafel2->TLButtonInfo->click();
    ASSERT_FALSE(plan->DetailCards().isEmpty());
    plan->DetailCards().first()->btnGotoOrder->click();
    expectRefused("table details");
    ASSERT_TRUE(plan);

    // The locked order itself may be opened again.
    const int ownOrder = server->state().horeca.checks.first().orderId;
    // With the locked order switched to the first check's order, that card may load it: no
    // message, and the order loads.
    setOrderInHand(*module, ownOrder, 3, false);
    plan->DetailCards().first()->btnGotoOrder->click();
    EXPECT_TRUE(messageTexts(host).isEmpty());
    EXPECT_EQ(loaded, QList<int>{ownOrder});
}

TEST(HorecaTableCell, BadgeMinusAndBlocked)
{
    TframeHorecaTableCell cell;
    cell.TableText = QStringLiteral("Tafel 1");
    cell.TotalTransactions = 2;
    // With guests added and a plus count set, the seat badge shows and the cell reports that the
    // table already holds an order.
    cell.AddGuest({0, {}, {}, {}, 10, 1, 2, 0});
    cell.AddGuest({1, {}, {}, {}, 11, 1, 3, 0});
    cell.TransactionId = 11;
    cell.SetPlusSeatCount(3);
    EXPECT_FALSE(cell.pnlSeatCount->isHidden());
    EXPECT_EQ(cell.lblSeatCount->text(), QStringLiteral("5"));
    EXPECT_TRUE(cell.TableHasAlreadyAnOrder);

    TframeHorecaTableCell empty;
    // A zero plus count hides the badge.
    empty.SetPlusSeatCount(0);
    EXPECT_TRUE(empty.pnlSeatCount->isHidden());
    QList<int> seen;
    empty.OnMinus = [&](TframeHorecaTableCell *c) { seen.append(c->PlusSeatCount()); };
    // Minus at zero reports -1 to OnMinus, but the cell keeps 0 and hides its minus button.
    empty.btnMinus->click();
    EXPECT_EQ(seen, QList<int>{-1});
    EXPECT_EQ(empty.PlusSeatCount(), 0);
    EXPECT_TRUE(empty.btnMinus->isHidden());

    // A blocked cell disables its table button and shows "Geblokkeerd".
    empty.SetIsBlocked(true);
    EXPECT_FALSE(empty.btnTable->isEnabled());
    EXPECT_FALSE(empty.lblStatus->isHidden());
    EXPECT_EQ(empty.lblStatus->text(), QStringLiteral("Geblokkeerd"));
}

} // namespace
