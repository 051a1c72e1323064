// The programme list against the fake server: a logged-in member, the shows module and the
// frame on its own (the main window plays no part in what is tested here).

#include "DemoProgramme.h"
#include "DemoResources.h"
#include "core/AppConfig.h"
#include "core/Helpers.h"
#include "ui/TLCalendar.h"
#include "ui/TLComponents.h"
#include "ui/TLGridGroupModel.h"
#include "ui/TLGridModel.h"
#include "ui/TLGrids.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/ServerDateTime.h"
#include "platform/TMsg.h"
#include "sales/ProgramListRules.h"
#include "sales/uFrameProgramList.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace PL = ProgramListRules;

namespace {

// Fixture that adds a shows module and a programme-list frame to the logged-in till. The global
// dmShows points into the module this fixture owns. The two counters record how often the frame's
// callbacks fire, and the tests assert on those counts.
class ProgramListFrameTest : public testsupport::LoggedInTillFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the fake server and the logged-in member exist before the
        // shows module is made.
        LoggedInTillFixture::SetUp();
        shows = std::make_unique<TdmShows>();
        // The frame reaches the shows table through this global (the tests read
        // dmShows->TableShows), so it must point at the live module before any frame is created.
        dmShows = shows.get();
    }

    void TearDown() override
    {
        // Teardown runs in reverse order of set-up: the frame goes before the shows module, and
        // the global is cleared before the module it points at is freed, so the pointer never
        // dangles between tests.
        frame.reset();
        dmShows = nullptr;
        shows.reset();
        LoggedInTillFixture::TearDown();
    }

    // Creates the frame as the main window does at the start of work, shown at a fixed size so
    // cells and icons have their places.
    TFrameProgramListClassic *createFrame()
    {
        frame = std::make_unique<TFrameProgramListClassic>();
        // Each callback only counts, so a test can tell a row selection that asks for a load
        // (itemClicks) from an icon click that must not.
        frame->OnItemClick = [this] { ++itemClicks; };
        frame->OnUpdateSerialDiscount = [this] { ++discountUpdates; };
        frame->resize(1400, 900);
        frame->show();
        // Restart is called after the frame is shown, so it works on a visible, sized widget.
        frame->Restart();
        return frame.get();
    }

    // Loads the frame's default period and waits for it to finish. Clearing the recording first
    // makes the wait match only the "shows" request of this load, not an earlier one. The wait
    // needs that request, an open table and no pending work. The last event pass lets the grid
    // take up the rows before a test reads them.
    void loadDefaultPeriod()
    {
        server->clearRecording();
        frame->LoadAndBind();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !server->requestsFor(QStringLiteral("shows")).isEmpty()
                                                       && dmShows->TableShows->isActive()
                                                       && !dmShows->TableShows->IsBusy(); }));
        QCoreApplication::processEvents();
    }

    // Returns a reference into the fake server's programme, so edits made before the frame loads
    // change what the server sends. The index must exist in the demo programme.
    FakeShow &fakeShow(int index) { return server->state().programme.shows[index]; }

    // The grid row of a show, -1 when the grid does not show it.
    int rowOfShow(int id) const
    {
        // Linear scan that compares each row's id cell with the decimal text of the id. A group
        // header row never matches, because its id cell holds header text.
        for (int row = 0; row < frame->GridShowList->RowCount(); ++row)
            if (frame->GridShowList->CellText(PL::IdColumn, row) == QString::number(id))
                return row;
        return -1;
    }

    QList<int> shownIds() const
    {
        // The ids come out in grid order, so tests that compare these lists also check the order.
        // A row whose id cell is not a number, such as a header, gives 0.
        QList<int> ids;
        for (int row = 0; row < frame->GridShowList->RowCount(); ++row)
            ids.append(frame->GridShowList->CellText(PL::IdColumn, row).toInt());
        return ids;
    }

    void click(const QRect &rect)
    {
        // An empty rect means the icon is not there. The assertion fails the test instead of
        // clicking some undefined spot in the viewport.
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(frame->GridShowList->viewport(), Qt::LeftButton, {}, rect.center());
    }

    std::unique_ptr<TdmShows> shows;
    std::unique_ptr<TFrameProgramListClassic> frame;
    // Count of OnItemClick calls, which is the frame asking for the clicked show to be loaded.
    int itemClicks = 0;
    // Count of OnUpdateSerialDiscount calls, raised after a series discount was applied.
    int discountUpdates = 0;
};

TEST_F(ProgramListFrameTest, RowsShowSubtitleHeightAndAlertAndGreyColours)
{
    const QDateTime now = Clock::now();
    // Every show is moved to tomorrow, two hours long, so no row is grey or red unless a test
    // makes it so.
    for (FakeShow &show : server->state().programme.shows) {
        show.start = now.addDays(1);
        show.end = now.addDays(1).addSecs(7200);
    }
    fakeShow(0).title = QStringLiteral("T");
    fakeShow(0).subTitle = QStringLiteral("S");
    // A subtitle of spaces only counts as no subtitle, as the row height and title checks below
    // expect.
    fakeShow(1).subTitle = QStringLiteral("   ");
    // Sold out and started an hour ago: the warning wins over the grey of a past show.
    fakeShow(2).start = now.addSecs(-3600);
    // With no capacities left the show counts as sold out.
    fakeShow(2).capacities.clear();
    fakeShow(3).start = now.addSecs(-3600);
    // Show 3 has started but still has capacity, so it must come out grey rather than red.
    ASSERT_GT(fakeShow(3).totalCapacity(), 0);
    createFrame();
    // The light style picks pure red for sold out. ProgramListRulesTest shows the dark style uses
    // orange instead.
    IsDarkStyle = false;
    loadDefaultPeriod();

    const int withSubtitle = rowOfShow(fakeShow(0).id);
    ASSERT_GE(withSubtitle, 0);
    // A row with a subtitle is 50 high and one without is 36 high, and the title joins title and
    // subtitle with " - ".
    EXPECT_EQ(frame->GridShowList->rowHeight(withSubtitle), 50);
    EXPECT_EQ(frame->RowLook(withSubtitle)->TitleText, QStringLiteral("T - S"));
    const int blank = rowOfShow(fakeShow(1).id);
    EXPECT_EQ(frame->GridShowList->rowHeight(blank), 36);
    EXPECT_EQ(frame->RowLook(blank)->TitleText, fakeShow(1).title);

    EXPECT_EQ(frame->RowLook(rowOfShow(fakeShow(2).id))->FontColour, QColor(0xFF, 0, 0));
    EXPECT_EQ(frame->RowLook(rowOfShow(fakeShow(3).id))->FontColour, QColor(0x80, 0x80, 0x80));
    // A show that is neither sold out nor started keeps the grid's default font colour, which the
    // frame reports as no colour.
    EXPECT_EQ(frame->RowLook(withSubtitle)->FontColour, std::nullopt);
}

TEST_F(ProgramListFrameTest, AMemberWithoutRoomMapsHasNoRoomMapColumnOrIcon)
{
    // Every show has a room map id, so only the member option below can be what hides the column
    // and the icons.
    for (FakeShow &show : server->state().programme.shows)
        show.roommapId = 7;
    server->state().member.options.insert(QStringLiteral("HasRoommap"), false);
    std::optional<bool> member;
    // The member is logged in again so the module picks up the changed HasRoommap option before
    // the frame is made.
    module->LoginAndSetMember(QStringLiteral("DEMO"), QStringLiteral("demo"), [&](bool ok) { member = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return member.has_value(); }));
    ASSERT_TRUE(*member);
    createFrame();
    loadDefaultPeriod();
    ASSERT_GT(frame->GridShowList->RowCount(), 0);
    // Without the option the "Zaalplan" column is not in the grid at all, rather than left empty.
    EXPECT_EQ(frame->GridShowList->ColumnOfCaption(QStringLiteral("Zaalplan")), -1);
    for (int row = 0; row < frame->GridShowList->RowCount(); ++row)
        EXPECT_FALSE(frame->RowLook(row)->HasRoommapIcon) << row;
}

TEST_F(ProgramListFrameTest, GroupedByDateTheIconsStillActOnTheirOwnRow)
{
    const QDateTime now = Clock::now();
    // Every show is cleared of room map and memo, so only the two shows set below carry an icon.
    for (FakeShow &show : server->state().programme.shows) {
        show.start = now.addDays(1);
        show.end = now.addDays(1).addSecs(7200);
        show.roommapId = 0;
        show.memo.clear();
    }
    FakeShow &mapped = fakeShow(1);
    mapped.roommapId = 7;
    FakeShow &withMemo = fakeShow(2);
    withMemo.memo = QStringLiteral("Inleiding om 19:30");
    const int mappedId = mapped.id;
    const int memoId = withMemo.id;
    createFrame();
    loadDefaultPeriod();

    int roommapMessages = 0;
    QStringList memos;
    listen<TShowRoommapMessage>([&](const TShowRoommapMessage &) { ++roommapMessages; });
    listen<TShowMemoMessage>([&](const TShowMemoMessage &m) { memos.append(m.Memo); });

    // Grouping by the date column takes that column out of the row layout. The room map column
    // shifts one place left, to 3 (see RoommapColumnWhenGrouped in ProgramListRulesTest).
    frame->GroupByColumn(PL::DateColumn, QStringLiteral("Datum"));
    EXPECT_EQ(frame->RoommapColumn(), 3);
    EXPECT_EQ(frame->GridShowList->ColumnCaption(3), QStringLiteral("Zaalplan"));
    // While grouped, btnGroup is visible and lblGroupText is hidden.
    EXPECT_TRUE(frame->btnGroup->isVisible());
    EXPECT_FALSE(frame->lblGroupText->isVisible());
    QCoreApplication::processEvents();

    // The memo first: it shows the clicked show's memo and leaves the current show alone.
    CurrentShowId = 0;
    // The row is looked up after grouping, because header rows move every show's row down.
    click(frame->MemoIconRect(rowOfShow(memoId)));
    ASSERT_EQ(memos, QStringList{QStringLiteral("Inleiding om 19:30")});
    EXPECT_EQ(CurrentShowId, 0);
    EXPECT_EQ(itemClicks, 0);

    // The room map: the clicked show becomes current, and the main window loads it.
    click(frame->RoommapIconRect(rowOfShow(mappedId)));
    EXPECT_EQ(roommapMessages, 1);
    EXPECT_EQ(CurrentShowId, mappedId);
    EXPECT_EQ(itemClicks, 0);
    // The rect is looked up on a row whose show has no room map, and it comes back empty.
    EXPECT_TRUE(frame->RoommapIconRect(rowOfShow(memoId)).isEmpty()) << "a show without a room map has no icon";

    // Anywhere else in a row selects that show and asks for it to be loaded.
    const int row = rowOfShow(memoId);
    // The click lands 5 pixels inside the title cell's top-left corner, away from the icon cells,
    // so it counts as a plain row click.
    const QRect title = frame->GridShowList->CellRect(frame->TitleColumn(), row);
    QTest::mouseClick(frame->GridShowList->viewport(), Qt::LeftButton, {}, title.topLeft() + QPoint(5, 5));
    EXPECT_EQ(itemClicks, 1);
    EXPECT_EQ(CurrentShowId, memoId);
    EXPECT_EQ(roommapMessages, 1);

    frame->ClearGrouping();
    // After the grouping is cleared, the room map column is back at its ungrouped index.
    EXPECT_EQ(frame->RoommapColumn(), PL::RoommapColumn);
    EXPECT_EQ(frame->GridShowList->ColumnCaption(PL::RoommapColumn), QStringLiteral("Zaalplan"));
    EXPECT_FALSE(frame->btnGroup->isVisible());
    // The grid selected the current show again after the rebind.
    EXPECT_EQ(frame->GridShowList->DataRowOf(frame->GridShowList->currentIndex().row()),
              dmShows->TableShows->findRow({QStringLiteral("Id")}, {memoId}));
}

TEST_F(ProgramListFrameTest, GroupedByDateEachDayHasAHeaderRowThatClosesAndSelectsNoShow)
{
    // Two shows tomorrow, the rest the day after.
    const QDateTime tomorrow(Clock::now().date().addDays(1), QTime(20, 0));
    // This is a reference into the server's list, so the loop changes the programme the frame
    // loads next.
    QList<FakeShow> &all = server->state().programme.shows;
    for (int i = 0; i < all.size(); ++i) {
        // The first two shows fall tomorrow at 20:00 and the rest one day later, which gives two
        // day groups.
        all[i].start = i < 2 ? tomorrow : tomorrow.addDays(1);
        all[i].end = all[i].start.addSecs(7200);
    }
    createFrame();
    loadDefaultPeriod();
    // The number of shows on the second day. With N shows loaded, that is N − 2.
    const int later = int(dmShows->TableShows->recordCount()) - 2;
    ASSERT_GT(later, 0);
    // With no grouping there is nothing to collapse, so the collapse-all button is hidden.
    EXPECT_FALSE(frame->btnCollapsAll->isVisible());

    frame->GroupByColumn(PL::DateColumn, QStringLiteral("Datum"));
    TTLGrid *grid = frame->GridShowList;
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    // Header text is built with a Dutch locale, and the format gives a short weekday name, then
    // day-month-year.
    const auto dayText = [&](const QDateTime &day) { return dutch.toString(day, QStringLiteral("ddd d-M-yyyy")); };
    ASSERT_TRUE(grid->IsGroupRow(0));
    // The layout is header, two shows, header, so the second day's header is at row 3. GroupText
    // takes the day text, the count and whether the group is open.
    EXPECT_EQ(grid->CellText(PL::IdColumn, 0), TTLGridGroupModel::GroupText(dayText(tomorrow), 2, true));
    ASSERT_TRUE(grid->IsGroupRow(3));
    EXPECT_EQ(grid->CellText(PL::IdColumn, 3), TTLGridGroupModel::GroupText(dayText(tomorrow.addDays(1)), later, true));
    EXPECT_TRUE(frame->btnCollapsAll->isVisible());

    // A click on a header row selects no show and asks for no load; it closes the day.
    CurrentShowId = 0;
    // The click is in the date cell of row 0, which is the first day's header.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(PL::DateColumn, 0).center());
    EXPECT_EQ(CurrentShowId, 0);
    EXPECT_EQ(itemClicks, 0);
    EXPECT_FALSE(grid->IsGroupExpanded(0));
    // The closed first day hides its two shows. Two headers plus the later shows remain: 1 + 1 +
    // later = 2 + later.
    EXPECT_EQ(grid->RowCount(), 2 + later);

    // The grouping stands when the list is loaded again.
    loadDefaultPeriod();
    ASSERT_TRUE(grid->IsGroupRow(0));
    EXPECT_FALSE(grid->IsGroupExpanded(0));

    frame->btnCollapsAll->click();
    // Collapse-all closes the second day too, leaving only its two header rows.
    EXPECT_EQ(grid->RowCount(), 2);

    frame->ClearGrouping();
    EXPECT_FALSE(frame->btnCollapsAll->isVisible());
    EXPECT_FALSE(grid->IsGroupRow(0));
    // With the grouping cleared, every loaded show has its own row again and there are no headers.
    EXPECT_EQ(grid->RowCount(), dmShows->TableShows->recordCount());
}

TEST_F(ProgramListFrameTest, PickedRangeLoadsThePickedDaysAlsoAfterMidnight)
{
    // Half past one at night belongs to yesterday's business day; the picked days still rule.
    const QDate today = QDate::currentDate();
    // The clock is fixed at 01:30 today for the whole test, so it can check that the picked days
    // are not shifted back to the previous business day.
    ScopedFixedClock clock(QDateTime(today, QTime(1, 30)));
    createFrame();
    // Nobody sees the calendar before the range box is clicked: a fresh frame has not built it,
    // and emptying the search controls or cancelling does not build it either.
    EXPECT_EQ(frame->PopupDateRange, nullptr);
    frame->ClearSearchControls();
    frame->RangeCancelClick();
    // OK with no popup built must neither build one nor send a request.
    frame->RangeOkClick();
    EXPECT_EQ(frame->PopupDateRange, nullptr);
    const QDate first = today.addDays(2);
    const QDate last = today.addDays(3);
    frame->OpenRangePopup();
    ASSERT_NE(frame->CalendarDateRange, nullptr);
    EXPECT_TRUE(frame->PopupDateRange->isVisible());
    // Marks the picked first and last days in the calendar. The second date equals last.
    TCalendarModelHelper::SetEvents(frame->CalendarDateRange, {first, today.addDays(3)});
    server->clearRecording();
    frame->RangeOkClick();
    EXPECT_FALSE(frame->PopupDateRange->isVisible());
    EXPECT_EQ(frame->tbShowsRangeSelect->text(), PL::PickedRangeText(first, last));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server->requestsFor(QStringLiteral("shows")).isEmpty(); }));
    const RecordedRequest request = server->requestsFor(QStringLiteral("shows")).constFirst();
    // The period runs from 03:00 on the first picked day to 03:00 on the day after the last one.
    // Picked days D+2 and D+3 give From = D+2 03:00 and To = D+4 03:00, the same rule
    // ProgramListRules::PickedPeriod has.
    EXPECT_EQ(parseServerDateTime(request.header(QStringLiteral("FromDateTime"))), QDateTime(first, QTime(3, 0)));
    EXPECT_EQ(parseServerDateTime(request.header(QStringLiteral("ToDateTime"))),
              QDateTime(last.addDays(1), QTime(3, 0)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dmShows->TableShows->IsBusy(); }));
    // Every row shown must start on one of the picked days, whatever the fake server returned
    // around them.
    for (int id : shownIds()) {
        const FakeShow *show = server->state().programme.show(id);
        ASSERT_NE(show, nullptr);
        EXPECT_GE(show->start.date(), first);
        EXPECT_LE(show->start.date(), last);
    }

    // Without marked days "Ok" only closes the popup.
    TCalendarModelHelper::SetEvents(frame->CalendarDateRange, {});
    frame->OpenRangePopup();
    server->clearRecording();
    frame->RangeOkClick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->PopupDateRange->isVisible());
    // No "shows" request was recorded, so the list stayed as it was.
    EXPECT_TRUE(server->requestsFor(QStringLiteral("shows")).isEmpty());
}

TEST_F(ProgramListFrameTest, PackageNarrowsTheListAndBadShowIdsNeverReachTheFilter)
{
    createFrame();
    loadDefaultPeriod();
    const QList<int> all = shownIds();
    ASSERT_GT(all.size(), 3);
    ASSERT_TRUE(frame->btnPackages->isVisible()) << "the demo member has packages";
    // The first package names the first and third shown shows, so the expected narrowed list keeps
    // grid order.
    const QList<int> packageIds = {all[0], all[2]};
    server->state().seriesState.packages = {
        {1, QStringLiteral("Route"), QStringLiteral("%1, %2").arg(all[0]).arg(all[2])},
        {2, QStringLiteral("Kapot"), QStringLiteral("%1) or (1=1").arg(all[1])},
    };
    QStringList errors;
    // Only error notifications are collected, so other notifications do not change the count.
    listen<TNotificationItem>([&](const TNotificationItem &item) {
        if (item.NotificationType == TNotificationType::Error)
            errors.append(item.msg);
    });

    frame->btnPackagesClick();
    // The package list is filled asynchronously, so the test waits for both rows before selecting
    // one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame->GridPackage->rowCount() == 2; }));
    EXPECT_TRUE(frame->GridPackage->isVisible());
    frame->SelectPackage(0);
    EXPECT_EQ(shownIds(), packageIds);

    frame->SelectPackage(1);
    EXPECT_EQ(errors.size(), 1);
    // The bad package gives exactly one error notification and leaves the earlier full list.
    // Before it, package 0 had narrowed the list; both parts are checked here.
    EXPECT_EQ(shownIds(), all) << "a package with a bad id narrows nothing";

    // Hiding the list lifts the package's narrowing.
    frame->SelectPackage(0);
    // Clicking the packages button again hides the list and removes the package filter.
    frame->btnPackagesClick();
    EXPECT_FALSE(frame->GridPackage->isVisible());
    EXPECT_EQ(shownIds(), all);
}

TEST_F(ProgramListFrameTest, SeriesOfferTheirDiscountOnceTheOrderHoldsEnoughShows)
{
    createFrame();
    loadDefaultPeriod();
    ASSERT_TRUE(frame->btnSerials->isVisible()) << "the demo member has series";

    // Without an open order both requests say order 0, and no series offers its discount.
    server->clearRecording();
    frame->btnSerialsClick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame->GridSerial->rowCount() == 2; }));
    // No order is open, so the request's orderId header is "0", as OrderIdHeader(std::nullopt)
    // gives in ProgramListRulesTest.
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetSeriePossibilities")).constFirst().header(QStringLiteral("orderId")),
              QStringLiteral("0"));
    // Column 1 of a series row holds the discount button only when the discount is offered, so a
    // null widget means not offered.
    EXPECT_EQ(frame->GridSerial->cellWidget(0, 1), nullptr);
    EXPECT_EQ(frame->GridSerial->cellWidget(1, 1), nullptr);

    // The demo order's show belongs to the first series, which asks for one show only.
    const int orderId = DemoIds::DemoOrderId;
    int showId = 0;
    QHash<int, int> priceBefore;   // order item id -> cents
    // Finds the demo order's ticket line (not product lines), then notes its show and its price in
    // cents by order item id.
    for (const FakeOrderLine &line : server->state().programme.orderLines) {
        if (line.orderId == orderId && !line.isProduct) {
            showId = line.showId;
            priceBefore.insert(line.orderItemId, line.salePriceCents);
        }
    }
    ASSERT_GT(showId, 0);
    for (FakeShow &show : server->state().programme.shows) {
        if (show.id == showId)
            show.serieId = 1;
    }
    // With a minimum of one show, the single ticket line is enough: SerialDiscountOffered(1, 1)
    // holds, because the count only has to reach the minimum.
    server->state().seriesState.series[0].minimalCount = 1;
    // One row with the demo order id is posted to the order table, so the frame sees an open order
    // to send.
    module->TableOrder->open();
    module->TableOrder->append();
    ASSERT_TRUE(module->TableOrder->setValue(QStringLiteral("Id"), orderId));
    ASSERT_TRUE(module->TableOrder->post());

    // The main window asks after each add or delete, also while another tab covers the list.
    frame->hide();
    bool reloaded = false;
    // The series are fetched again while the frame is hidden. The callback sets the flag once that
    // fetch is done.
    frame->GetAvailableSerialsAndTotals([&] { reloaded = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return reloaded; }));
    frame->show();
    // Only the first series, which now holds the order's show, gets a discount button.
    EXPECT_NE(frame->GridSerial->cellWidget(0, 1), nullptr);
    EXPECT_EQ(frame->GridSerial->cellWidget(1, 1), nullptr);

    server->clearRecording();
    frame->btnApplySerialDiscountClick(0);
    // The discount callback is the last step, so waiting for it also covers the reload of the
    // order lines.
    ASSERT_TRUE(testsupport::waitUntil([&] { return discountUpdates == 1; }));
    const RecordedRequest request = server->requestsFor(QStringLiteral("UpdateSeriesDiscount")).constFirst();
    EXPECT_EQ(request.header(QStringLiteral("orderId")), QString::number(orderId));
    EXPECT_EQ(request.header(QStringLiteral("serialId")), QStringLiteral("1"));
    EXPECT_FALSE(module->TableOrderDetails->controlsDisabled());
    ASSERT_TRUE(module->TableOrderDetails->isActive());
    ASSERT_GT(module->TableOrderDetails->recordCount(), 0);
    for (const FakeOrderLine &line : server->state().programme.orderLines) {
        if (line.orderId == orderId && !line.isProduct) {
            // The expected price is 90% of the old price, rounded half up in whole cents. For
            // example, 3255 gives (292950 + 50) / 100 = 2930.
            EXPECT_EQ(line.salePriceCents, (priceBefore.value(line.orderItemId) * 90 + 50) / 100);
        }
    }
}

} // namespace

namespace {

TEST_F(ProgramListFrameTest, TheGenreListStartsOnNoGenreAndTheChosenGenreFiltersTheList)
{
    createFrame();
    loadDefaultPeriod();
    const QList<int> all = shownIds();
    // The reference data arrive after the frame was made, with " Geen" as no genre.
    std::optional<bool> loaded;
    // The reference data, genres included, load after the frame exists, so the frame has to fill
    // its genre box when they arrive.
    module->PreLoad([&](const TServerResult &result) { loaded = !result.HasError(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded);
    // The box holds more than the no-genre entry plus one genre.
    ASSERT_GT(frame->cmbGenre->count(), 2);
    EXPECT_EQ(frame->cmbGenre->currentIndex(), 0);
    EXPECT_EQ(frame->cmbGenre->currentText(), QStringLiteral(" Geen"));
    EXPECT_EQ(shownIds(), all);

    const int youthIndex = frame->cmbGenre->findText(QStringLiteral("Jeugd"));
    ASSERT_GT(youthIndex, 0);
    frame->cmbGenre->setCurrentIndex(youthIndex);
    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's choice
    // would send it.
    Q_EMIT frame->cmbGenre->activated(youthIndex);
    const QList<int> youth = shownIds();
    ASSERT_FALSE(youth.isEmpty());
    EXPECT_LT(youth.size(), all.size());
    for (int id : youth)
        EXPECT_EQ(server->state().programme.show(id)->genreId, 5) << id;

    // Clearing goes back to index 0, the no-genre entry, and lifts the filter.
    frame->btnClearGenre->click();
    EXPECT_EQ(shownIds(), all);
    EXPECT_EQ(frame->cmbGenre->currentText(), QStringLiteral(" Geen"));
}

TEST_F(ProgramListFrameTest, EmptyingTheSearchBoxFromTheCodeShowsEveryShowAgain)
{
    createFrame();
    loadDefaultPeriod();
    const QList<int> all = shownIds();
    // Typing "Kikker" narrows the list without emptying it, so the clear below has something to
    // undo.
    QTest::keyClicks(frame->tbSearchEdit, QStringLiteral("Kikker"));
    ASSERT_LT(shownIds().size(), all.size());
    ASSERT_FALSE(shownIds().isEmpty());

    // As closing the series list or a reset of the screens does.
    frame->ClearSearchControls();
    // The box is emptied and the full list returns without any typing.
    EXPECT_EQ(frame->tbSearchEdit->text(), QString());
    EXPECT_EQ(shownIds(), all);
}

} // namespace
