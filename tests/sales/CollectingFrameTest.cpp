// The ticket collection tab against the fake server: the three lists of the demo show, the
// loads that send nothing, the server's empty answer, and the drops with their real effect.

#include "DemoCollection.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "ui/uFormBase.h"
#include "ui/uSimpleTextDialog.h"
#include "sales/uFrameCollecting.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace DemoCollectionIds;

// Logs in as manager, switches the member's Cineville option on and makes the show that holds the
// paid order's lines the current show. It then hosts a shown, sized frame whose callbacks record
// every selected order and count every drop.
class CollectingFrameTest : public testsupport::LoggedInTillFixture {
protected:
    void SetUp() override
    {
        LoggedInTillFixture::SetUp();
        loginUser(QStringLiteral("manager"));
        setMemberOption("HasCinevilleCard", true);
        // If several lines belong to the paid order, the last one's show is used; showId stays 0
        // when none does, and the assert below ends the setup.
        for (const FakeOrderLine &line : server->state().programme.orderLines)
            if (line.orderId == PaidOrderId)
                showId = line.showId;
        ASSERT_GT(showId, 0);
        // Set before the frame is built, so the frame and its questions see this show's id and
        // title from the start.
        CurrentShowId = showId;
        CurrentShowTitle = server->state().programme.show(showId)->title;
        host = std::make_unique<testsupport::HostForm>();
        frame = new TframeCollecting(host->get());
        // The tests compare these two records: the row click against selected, and each drop's
        // wait against dropped.
        frame->OnOrderSelected = [this](int orderId) { selected.append(orderId); };
        frame->OnOrderDropped = [this] { ++dropped; };
        frame->resize(1000, 700);
        frame->show();
        frame->DoSecurityInits();
    }

    void TearDown() override
    {
        // Destroying the host form takes the frame with it, since the frame was built as its
        // child; deferred deletes then run before the logged-in base is torn down.
        host.reset();
        testsupport::processDeferredDeletes();
        LoggedInTillFixture::TearDown();
    }

    // Changes one field of the member record in place (edit, set, post), failing on any step that
    // is refused.
    void setMemberOption(const char *name, const QVariant &value)
    {
        MemTable *member = module->TableMember;
        ASSERT_TRUE(member->edit());
        ASSERT_TRUE(member->setValue(QString::fromLatin1(name), value));
        ASSERT_TRUE(member->post());
    }

    // Counts recorded requests for the load resource; the count only grows until the server's
    // recording is cleared.
    int loads() const { return int(server->requestsFor(QStringLiteral("GetOrderDetailsForShow")).size()); }

    // Takes the count before the call, then waits for a new request and for the table to stop
    // being busy. Both are needed: a request alone can arrive before the grids are filled.
    void load()
    {
        const int before = loads();
        frame->GetOrderDetailsForShow();
        ASSERT_TRUE(testsupport::waitUntil([&] { return loads() > before && !frame->TableCollecting->IsBusy(); }));
        // Lets the grids repaint and the queued signals run after the table has settled.
        QCoreApplication::processEvents();
    }

    // Reads column 0 of each row as an order id and sorts the ids, so checks ignore row order.
    // Rows 7, 3, 7 give {3, 7, 7}, and an id repeats once per ticket line.
    static QList<int> orderIds(TTLGrid *grid)
    {
        QList<int> ids;
        for (int row = 0; row < grid->RowCount(); ++row)
            ids.append(grid->CellText(0, row).toInt());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Returns the last visible dialog under the host, or null when none is open.
    TSimpleTextDialog *question() const
    {
        const QList<TSimpleTextDialog *> open = testsupport::visibleChildren<TSimpleTextDialog>(host->get());
        return open.isEmpty() ? nullptr : open.constLast();
    }

    // Stays 0 until SetUp finds the paid order's show.
    int showId = 0;
    std::unique_ptr<testsupport::HostForm> host;
    TframeCollecting *frame = nullptr;
    QList<int> selected;
    int dropped = 0;
};

TEST_F(CollectingFrameTest, TheShowsLinesStandInTheirListsAndARowClickLoadsTheOrder)
{
    // Loads the demo show: each grid holds one row per ticket line, so an order with two tickets
    // appears twice.
    load();
    // One line per ticket: two of the paid order, both of the reservation.
    EXPECT_EQ(orderIds(frame->GridTicketToBeTaken),
              (QList<int>{PaidOrderId, PaidOrderId, ReservationOrderId, ReservationOrderId, CinevilleOrderId}));
    // The collected line of the waiting-list order stands in both lists.
    EXPECT_EQ(orderIds(frame->GridTicketTaken), (QList<int>{PaidOrderId, WaitingListOrderId}));
    // Both lines of the waiting-list order stay in the waiting list, even the one that is also
    // listed as collected.
    EXPECT_EQ(orderIds(frame->GridWaitingList), (QList<int>{WaitingListOrderId, WaitingListOrderId}));
    // In every list column 1 has zero width, so it is hidden, and column 3 is captioned "Stat".
    for (TTLGrid *grid : {frame->GridTicketToBeTaken, frame->GridTicketTaken, frame->GridWaitingList}) {
        EXPECT_EQ(grid->CellRect(1, 0).width(), 0);
        EXPECT_EQ(grid->ColumnCaption(3), QStringLiteral("Stat"));
    }
    // Only the collected list ends in the TicketTaken column.
    EXPECT_EQ(frame->GridTicketTaken->ColumnCaption(frame->GridTicketTaken->ColumnCount() - 1), QStringLiteral("TicketTaken"));
    EXPECT_TRUE(frame->btnDropReservations->isEnabled());
    EXPECT_TRUE(frame->btnDropWaitingList->isEnabled());
    EXPECT_TRUE(frame->btnDropCinevilleorders->isVisible());
    EXPECT_FALSE(host->get()->IsBusyMaskShown());

    TTLGrid *grid = frame->GridWaitingList;
    // A click on column 4 of row 0 reports that row's order; the click on the header that follows
    // must report nothing more, since the expected list holds one id.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(4, 0).center());
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(selected, QList<int>{WaitingListOrderId});
}

// Each case must leave the load count unchanged and all three lists empty, although the lists were
// filled before.
TEST_F(CollectingFrameTest, NoShowOrTheBarTillsShowEmptiesTheListsWithoutARequest)
{
    load();
    ASSERT_GT(frame->GridTicketToBeTaken->RowCount(), 0);
    struct Case {
        const char *what;
        int currentShow;
        bool barDefaultIsCurrent;
    } cases[] = {{"no show", 0, false}, {"a negative show", -1, false}, {"the bar till's own show", 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The bar case keeps the real show id current, so the empty result cannot come from a
        // missing show.
        CurrentShowId = c.barDefaultIsCurrent ? showId : c.currentShow;
        setMemberOption("HasBarRegisterModule", c.barDefaultIsCurrent);
        setMemberOption("BarRegisterDefaultShowId", c.barDefaultIsCurrent ? showId : 0);
        const int before = loads();
        frame->GetOrderDetailsForShow();
        // No request is expected, so there is nothing to wait for; one pass of events lets any
        // clearing reach the grids.
        QCoreApplication::processEvents();
        EXPECT_EQ(loads(), before);
        for (TTLGrid *g : {frame->GridTicketToBeTaken, frame->GridTicketTaken, frame->GridWaitingList})
            EXPECT_EQ(g->RowCount(), 0);
    }
}

// The server answers with a single line that has order id 0. The frame must treat that as no lines
// at all: the lists and the details table stay empty.
TEST_F(CollectingFrameTest, TheServersSingleEmptyLineGivesEmptyListsAndTheNextLoadShowsTheLines)
{
    FakeScript empty;
    empty.body = QByteArray(R"({"hasError":false,"hasMessage":false,"notification":4,"message":"","confirmationMessage":"",)"
                            R"("orderDetails":[{"OrderId":0,"TicketTaken":false,"orderStatus":0}]})");
    server->script(QStringLiteral("GetOrderDetailsForShow"), empty);
    load();
    for (TTLGrid *g : {frame->GridTicketToBeTaken, frame->GridTicketTaken, frame->GridWaitingList})
        EXPECT_EQ(g->RowCount(), 0);
    EXPECT_EQ(frame->TableOrderDetails->recordCount(), 0);

    // The scripted answer covers only the first load; this one gets the real lines, 5 to be
    // collected, as in the first test.
    load();
    EXPECT_EQ(frame->GridTicketToBeTaken->RowCount(), 5);
}

// Each case names a drop button, its question with the show title as %1, the resource it calls,
// the isReservation header it sends (null for Cineville, where it is not checked), and the order
// whose uncollected lines go.
TEST_F(CollectingFrameTest, EachDropAsksThenRemovesItsLinesOnTheServerAndReloads)
{
    struct Case {
        const char *what;
        TTLButton *TframeCollecting::*button;
        QString question;
        const char *resource;
        const char *isReservation;
        int goneOrder;  // its uncollected lines go
    } cases[] = {
        {"reservations", &TframeCollecting::btnDropReservations, QStringLiteral("Weet u zeker dat u ALLE reserveringen wil verwijderen van %1"),
         "DeleteAllReservationsOrWaitingListFromShow", "True", ReservationOrderId},
        {"waiting list", &TframeCollecting::btnDropWaitingList, QStringLiteral("Weet u zeker dat u ALLE wachtrij kaarten wil verwijderen van %1"),
         "DeleteAllReservationsOrWaitingListFromShow", "False", WaitingListOrderId},
        {"Cineville", &TframeCollecting::btnDropCinevilleorders,
         QStringLiteral("Weet u zeker dat u ALLE Cineville bestellingen wil verwijderen van %1"),
         "DeleteAllNotTakenCinevilleTicketsFromShow", nullptr, CinevilleOrderId},
    };
    // The title itself holds "%1". The expected text substitutes it once, so the frame must place
    // the title as it stands, without a second substitution.
    CurrentShowTitle = QStringLiteral("Titel met %1 erin");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load();
        const int droppedBefore = dropped;
        // "Annuleren" does nothing.
        QTest::mouseClick(frame->*c.button, Qt::LeftButton);
        ASSERT_NE(question(), nullptr);
        EXPECT_EQ(question()->Text(), c.question.arg(CurrentShowTitle));
        QTest::mouseClick(question()->btnNo, Qt::LeftButton);
        // Removes the closed dialog, so that question() finds the new one after the next click.
        testsupport::processDeferredDeletes();
        EXPECT_TRUE(server->requestsFor(QString::fromLatin1(c.resource)).isEmpty());

        QTest::mouseClick(frame->*c.button, Qt::LeftButton);
        ASSERT_NE(question(), nullptr);
        const int before = loads();
        QTest::mouseClick(question()->btnYes, Qt::LeftButton);
        // Yes must fire the drop callback and a reload, and the wait lasts until the table is idle
        // again.
        ASSERT_TRUE(testsupport::waitUntil([&] { return dropped > droppedBefore && loads() > before && !frame->TableCollecting->IsBusy(); }));
        QCoreApplication::processEvents();
        const RecordedRequest request = server->requestsFor(QString::fromLatin1(c.resource)).constLast();
        EXPECT_EQ(request.header(QStringLiteral("showId")), QString::number(showId));
        if (c.isReservation) {
            EXPECT_EQ(request.header(QStringLiteral("isReservation")), QString::fromLatin1(c.isReservation));
        }
        // Every uncollected line of the order is gone; a collected one stays.
        for (const FakeOrderLine &line : server->state().programme.orderLines) {
            if (line.orderId == c.goneOrder) {
                EXPECT_TRUE(server->state().orders.lineStates.value(line.orderItemId).ticketTaken);
            }
        }
        EXPECT_FALSE(orderIds(frame->GridTicketToBeTaken).contains(c.goneOrder));
        EXPECT_FALSE(host->get()->IsBusyMaskShown());
        // Clears the recording, so the next case's check that no answer sends nothing starts from
        // an empty record.
        server->clearRecording();
        testsupport::processDeferredDeletes();
    }
    // The paid order's lines were never touched.
    load();
    EXPECT_EQ(orderIds(frame->GridTicketToBeTaken), (QList<int>{PaidOrderId, PaidOrderId}));
}

// The server gives no answer to the drop. The drop callback still runs, the busy overlay goes,
// exactly one notification tells of the failure, and the reservation order stays on the server.
TEST_F(CollectingFrameTest, ADropWithoutAnAnswerHidesTheOverlayAndSaysSo)
{
    load();
    QList<TNotificationItem> notifications;
    listen<TNotificationItem>([&](const TNotificationItem &item) { notifications.append(item); });
    server->scriptDrop(QStringLiteral("DeleteAllReservationsOrWaitingListFromShow"));
    QTest::mouseClick(frame->btnDropReservations, Qt::LeftButton);
    ASSERT_NE(question(), nullptr);
    QTest::mouseClick(question()->btnYes, Qt::LeftButton);
    // dropped must reach 1, because this is the test's only drop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dropped == 1 && !frame->TableCollecting->IsBusy(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(host->get()->IsBusyMaskShown());
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_TRUE(notifications[0].msg.startsWith(QStringLiteral("Vervallen laten is niet gelukt")));
    EXPECT_NE(server->state().orders.order(ReservationOrderId), nullptr);
    // Removes the scripted drop, so it cannot affect later requests.
    server->clearScripts();
}

} // namespace
