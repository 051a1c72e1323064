// The room map frame against the fake server's grand hall: loading, the empty and failed
// loads, the seat actions and their answers, the block checks, and the mouse on the painted
// map at several zooms.

#include "DemoResources.h"
#include "DemoProgramme.h"
#include "core/AppConfig.h"
#include "ui/TLComponents.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "ui/uFormBase.h"
#include "ui/uSimpleTextDialog.h"
#include "platform/MemTable.h"
#include "sales/RoommapView.h"
#include "sales/uFormLegend.h"
#include "sales/uFrameRoommap.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace DemoIds;

// Fixture with a logged-in till and a room map frame placed on a test host form. The frame is made
// as a child of the host's form and is never deleted on its own. The helpers open a show, wait for
// its seat tables, find seats, and send clicks and raw mouse events to the painted map.
class RoommapFrame : public testsupport::TillModulesFixture {
protected:
    void TearDown() override
    {
        // The host, and with it the frame, goes before the base teardown. The global show location
        // is cleared so the next test does not start with this test's hall.
        host.reset();
        CurrentShowLocation.clear();
        TillModulesFixture::TearDown();
    }

    // The default user is the manager, whose rights the block tests use. The member and user are
    // logged in and the reference data loaded before the frame is made.
    void login(const QString &user = QStringLiteral("manager"))
    {
        loginMember();
        loginUser(user);
        preLoad();
        host = std::make_unique<testsupport::HostForm>();
        frame = new TFrameRoommap(host->get());
        // The frame sits 40 pixels down on the host and is 1000 by 700.
        frame->setGeometry(0, 40, 1000, 700);
        frame->show();
    }

    // A grand-hall show (with a room map) still to come, or a small-hall one (without).
    const FakeShow *show(bool withRoommap, int skip = 0) const
    {
        for (const FakeShow &s : server->state().programme.shows) {
            if ((s.roommapId > 0) == withRoommap && s.start > QDateTime::currentDateTime() && skip-- == 0)
                return &s;
        }
        return nullptr;
    }

    void open(const FakeShow &s)
    {
        // Sets the globals that name the current show and its location, then waits for the show's
        // load status. Only after that does it set up the map and load the seats.
        CurrentShowId = s.id;
        CurrentShowLocation = s.location;
        std::optional<bool> done;
        module->ShowLoadStatus(s.id, true, [&](const TServerResult &) { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.has_value(); }));
        frame->InitSeatMap();
        // A failed assertion inside load() ends only that helper, so this wrapper stops open()
        // from going on as if nothing failed.
        ASSERT_NO_FATAL_FAILURE(load());
    }

    void load()
    {
        std::optional<bool> loaded;
        // The callback reports whether the seat map loaded. The test waits for any answer, then
        // requires success.
        frame->LoadSeatmap([&](bool ok) { loaded = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.has_value(); }));
        ASSERT_TRUE(*loaded);
    }

    void waitIdle()
    {
        // The frame is idle only when none of its five seat tables is busy and the frame itself is
        // not busy. Seat actions run through different tables, so all five are checked.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (TVXRestFDMemTable *t : {frame->TableSeats, frame->TableLockSeats, frame->TableUnlockSeats,
                                         frame->TableUnreserveSeats, frame->TableBlockSeats}) {
                if (t->IsBusy())
                    return false;
            }
            return !frame->IsBusy();
        }));
    }

    // The free seats of a rank in list order.
    QList<TSeat *> freeSeats(int rankId) const
    {
        // Status "0" is the status these tests treat as free, and the order is the map's own seat
        // order.
        QList<TSeat *> seats;
        for (const auto &seat : frame->SeatMap().Seats) {
            if (seat->Status == QLatin1String("0") && seat->RankId == rankId)
                seats.append(seat.get());
        }
        return seats;
    }

    TSeat *seatById(quint32 id) const
    {
        for (const auto &seat : frame->SeatMap().Seats) {
            if (seat->id == id)
                return seat.get();
        }
        return nullptr;
    }

    // The seat's centre on the view, scrolled into sight.
    QPoint onScreen(const TSeat &seat)
    {
        // The seat's centre is mapped into the container's coordinates, which scrolling does not
        // change. ensureVisible scrolls the area with a 60-pixel margin, and the event pass lets
        // the scroll take effect before any click.
        const QPoint point = frame->SeatsContainer->ToWidget(seat.Rect().center()).toPoint();
        frame->pnlRoommap->ensureVisible(point.x(), point.y(), 60, 60);
        QCoreApplication::processEvents();
        return point;
    }

    void click(const TSeat &seat)
    {
        // The click goes to the container that paints the seats, at the seat's centre.
        QTest::mouseClick(frame->SeatsContainer, Qt::LeftButton, Qt::NoModifier, onScreen(seat));
    }

    void mouse(QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        // The event is built by hand so the test sets the held buttons and modifiers exactly. A
        // move carries no button of its own, while a press or release carries the left button.
        QMouseEvent event(type, QPointF(at), frame->SeatsContainer->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        // sendEvent delivers the event at once, so the frame's state can be checked right after
        // this call returns.
        QCoreApplication::sendEvent(frame->SeatsContainer, &event);
    }

    void addTickets(const FakeShow &s, int ticketTypeId, int count)
    {
        // The item is filled from the fake show's ticket type: its rank, name, priority and prices
        // converted from cents. The product price is set equal to the sale price.
        const FakeTicketType *type = s.ticketType(ticketTypeId);
        ASSERT_NE(type, nullptr);
        TOrderItem item;
        item.Count = count;
        item.ShowId = s.id;
        item.ShowTitle = s.title;
        item.TicketTypeId = type->id;
        item.RankId = type->rankId;
        item.Ticketname = type->name;
        item.Prio = type->prio;
        item.SalePrice = Currency::fromCents(type->salePriceCents);
        item.ProductPrice = item.SalePrice;
        item.BookPrice = Currency::fromCents(type->bookingPriceCents);
        std::optional<bool> added;
        // The result pointer may be null, and the add counts as done only with a result that has
        // no error.
        module->OrderAddItem(count, QString(), [&](const TServerResult *r, int, bool) { added = r && !r->HasError(); }, item);
        ASSERT_TRUE(testsupport::waitUntil([&] { return added.has_value(); }));
        ASSERT_TRUE(*added);
    }

    QString shownMessage() const
    {
        // Returns the text of the first message dialog on the host that is not closing, or an
        // empty string when there is none.
        for (TSimpleTextDialog *dialog : host->get()->findChildren<TSimpleTextDialog *>()) {
            if (!dialog->IsClosing())
                return dialog->Text();
        }
        return QString();
    }

    std::unique_ptr<testsupport::HostForm> host;
    TFrameRoommap *frame = nullptr;
};

TEST_F(RoommapFrame, LoadsTheHallWithAllRanksAndSectionsThenOneRank)
{
    ASSERT_NO_FATAL_FAILURE(login());
    const FakeShow *hall = show(true);
    ASSERT_NE(hall, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(*hall));

    // The last GetSeats request is the one sent for this show.
    const RecordedRequest request = server->requestsFor(QStringLiteral("GetSeats")).last();
    EXPECT_EQ(request.header(QStringLiteral("showId")), QString::number(hall->id));
    // -1 asks for every rank, which the first box entry "Alle rangen" stands for. The section id
    // works the same way.
    EXPECT_EQ(request.header(QStringLiteral("rankId")), QStringLiteral("-1")) << "Alle rangen";
    EXPECT_EQ(request.header(QStringLiteral("sectionId")), QStringLiteral("-1")) << "Alle vakken";
    EXPECT_EQ(frame->cmbRanks->itemText(0), QStringLiteral("Alle rangen"));
    EXPECT_EQ(frame->cmbSelectSection->itemText(0), QStringLiteral("Alle vakken"));
    // The whole grand hall is loaded at once.
    EXPECT_EQ(frame->SeatMap().Seats.size(), 1887u);
    EXPECT_TRUE(frame->tbNoRoommapFound->isHidden());
    EXPECT_EQ(frame->lblLocation->text(), QStringLiteral("Grote Zaal"));
    EXPECT_EQ(frame->lblTotal->text(), QStringLiteral("0 geselecteerd"));
    QSet<quint32> ids;
    for (const auto &seat : frame->SeatMap().Seats)
        ids.insert(seat->id);
    // As many distinct ids as seats means no seat came twice.
    EXPECT_EQ(ids.size(), 1887);

    // The second rank: the first rank's seats come as places outlined in their colour.
    frame->cmbRanks->setCurrentIndex(frame->cmbRanks->findText(QStringLiteral("2e rang")));
    ASSERT_NO_FATAL_FAILURE(waitIdle());
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetSeats")).last().header(QStringLiteral("rankId")), QStringLiteral("2"));
    EXPECT_TRUE(freeSeats(RankFirst).isEmpty());
    EXPECT_FALSE(freeSeats(RankSecond).isEmpty());
    // Seat 10101 is used as a first-rank seat here. When only rank 2 is loaded, it is not listed
    // as free but drawn as a place outlined in the first palette colour.
    const TSeat *outlined = seatById(10101);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(outlined->Status, QStringLiteral("G"));
    EXPECT_EQ(outlined->Stroke, RankPaletteColor(0));
}

TEST_F(RoommapFrame, SeatNumbersStandApartAndTheButtonsLeaveTheCountClear)
{
    ASSERT_NO_FATAL_FAILURE(login());
    const FakeShow *hall = show(true);
    ASSERT_NE(hall, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(*hall));
    auto *view = frame->findChild<TRoommapView *>();
    ASSERT_NE(view, nullptr);
    // Neighbouring seat numbers stand one seat step apart: each keeps within its step, and
    // reads on screen at the map's own zoom.
    ASSERT_TRUE(view->SeatNumberFont().has_value());
    // The font's pixel size times the map scale, converted to points at the view's DPI, must reach
    // the readable minimum. For example, 10 pixels at scale 1 and 96 DPI is 7.5 points.
    EXPECT_GE(view->SeatNumberFont()->pixelSize() * view->Scale() * 72.0 / view->logicalDpiY(), SmallestReadablePointSize);
    const QFontMetricsF metrics(*view->SeatNumberFont());
    int seatNumbers = 0;
    for (const TSeatLabel &label : frame->SeatMap().Labels) {
        if (label.IsRowLabel || label.Text.isEmpty())
            continue;
        ++seatNumbers;
        // Each seat number must fit one seat step with a pixel to spare on either side, so
        // neighbouring numbers do not touch.
        EXPECT_LE(metrics.horizontalAdvance(label.Text), SeatLayout::Step - 2) << label.Text.toStdString();
    }
    EXPECT_GT(seatNumbers, 20);

    // Zoomed out so far that a readable number no longer fits one seat step, the seat numbers
    // are left out rather than written too small or run together; zoomed in, they are back.
    const double ownScale = view->Scale();
    // At scale 0.3 there is no seat number font. Every text still painted must still reach the
    // readable size.
    view->SetScale(0.3);
    EXPECT_FALSE(view->SeatNumberFont().has_value());
    for (const TPaintedText &painted : view->PaintedTexts())
        EXPECT_GE(painted.Font.pointSizeF(), SmallestReadablePointSize) << painted.Text.toStdString();
    view->SetScale(ownScale);
    EXPECT_TRUE(view->SeatNumberFont().has_value());

    // The frame as wide as the left half of the window at its own size and at its minimum.
    for (const int width : {714, 390}) {
        SCOPED_TRACE(width);
        frame->resize(width, 600);
        QCoreApplication::processEvents();
        QList<QWidget *> controls{frame->btnLock,   frame->btnUnlock,        frame->btnFree,
                                  frame->btnRefresh, frame->btnLegend,        frame->lblTotal,
                                  frame->cmbSelectSection, frame->cmbRanks, frame->cmbSelectSeatView,
                                  frame->cmbTargetCapacityGroup, frame->btnBlock};
        // The filter boxes show their longest entry whole; where one line cannot hold them all,
        // the later ones stand on a second line.
        for (QComboBox *box : {frame->cmbSelectSection, frame->cmbRanks, frame->cmbSelectSeatView,
                               frame->cmbTargetCapacityGroup})
            if (box->isVisible()) {
                // A box at least as wide as its size hint shows its longest entry whole.
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
            }
        // Every button's caption reads whole, "(De)blokkeer" too.
        for (QWidget *control : controls)
            if (auto *button = qobject_cast<TTLButton *>(control); button && button->isVisible()) {
                EXPECT_FALSE(button->IsCaptionElided()) << button->text().toStdString();
            }
        // Maps a control's rect into frame coordinates, because the controls sit in nested
        // layouts.
        const auto inFrame = [this](const QWidget *w) { return QRect(w->mapTo(frame, QPoint(0, 0)), w->size()); };
        for (QWidget *control : controls) {
            if (!control->isVisible())
                continue;
            // Each visible control must end inside the frame and must not overlap any other
            // visible control.
            EXPECT_LE(inFrame(control).right(), frame->width() - 1) << control->objectName().toStdString();
            for (QWidget *other : controls)
                if (other != control && other->isVisible()) {
                    EXPECT_FALSE(inFrame(control).intersects(inFrame(other)))
                        << control->objectName().toStdString() << " over " << other->objectName().toStdString();
                }
        }
        // lblTotal must be readable within its own content width.
        testsupport::expectReadable(QStringLiteral("lblTotal"), frame->lblTotal, frame->lblTotal->text(),
                                    frame->lblTotal->contentsRect().width());
    }
}

TEST_F(RoommapFrame, EmptyAndFailedLoadsShowNoSeats)
{
    ASSERT_NO_FATAL_FAILURE(login());
    const FakeShow *hall = show(true);
    // A second show with a room map, so a failed load has a previous map it could wrongly keep.
    const FakeShow *otherHall = show(true, 1);
    const FakeShow *noMap = show(false);
    ASSERT_TRUE(hall && otherHall && noMap);
    ASSERT_NO_FATAL_FAILURE(open(*hall));
    ASSERT_FALSE(frame->SeatMap().IsEmpty());

    // The server's one row with Id 0: no room map.
    ASSERT_NO_FATAL_FAILURE(open(*noMap));
    EXPECT_TRUE(frame->SeatMap().IsEmpty());
    EXPECT_FALSE(frame->tbNoRoommapFound->isHidden());
    EXPECT_EQ(frame->tbNoRoommapFound->text(), QStringLiteral("Geen plattegrond gevonden."));

    // A refused load of another show never shows the seats of the show before it.
    ASSERT_NO_FATAL_FAILURE(open(*hall));
    ASSERT_FALSE(frame->SeatMap().IsEmpty());
    // GetSeats answers with status 500 from now on, so the next open meets a failed load. open()
    // still requires loaded to be true, so the frame reports a failed load as a finished one.
    server->script500(QStringLiteral("GetSeats"));
    ASSERT_NO_FATAL_FAILURE(open(*otherHall));
    EXPECT_TRUE(frame->SeatMap().IsEmpty());
    EXPECT_FALSE(frame->tbNoRoommapFound->isHidden());
    // With no seats there is no selection left to send.
    EXPECT_TRUE(frame->GetHotSeatIdsCsv().isEmpty());
}

TEST_F(RoommapFrame, LockGivesTheLinesTheirSeatsAndUnlockGivesThemBack)
{
    ASSERT_NO_FATAL_FAILURE(login());
    const FakeShow *hall = show(true);
    ASSERT_NE(hall, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(*hall));
    // With no order there is nothing to lock seats for, so the lock button stays hidden.
    EXPECT_TRUE(frame->btnLock->isHidden()) << "no order yet";
    ASSERT_NO_FATAL_FAILURE(addTickets(*hall, hall->id * 100 + 1, 2));
    // The button's visibility is worked out again here before it is checked.
    frame->DetermineVisibilitySeatLockButton();
    EXPECT_FALSE(frame->btnLock->isHidden());

    const QList<TSeat *> free = freeSeats(RankFirst);
    ASSERT_GE(free.size(), 2);
    const quint32 first = free[0]->id, second = free[1]->id;
    click(*free[0]);
    click(*free[1]);
    EXPECT_EQ(frame->lblTotal->text(), QStringLiteral("2 geselecteerd"));
    EXPECT_TRUE(frame->btnLock->isEnabled());
    QTest::mouseClick(frame->btnLock, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(waitIdle());

    const RecordedRequest lock = server->requestsFor(QStringLiteral("LockSeats")).last();
    // The seat ids go to the server in the order they were clicked, with the current order's id.
    EXPECT_EQ(lock.header(QStringLiteral("seatsIdCsv")), QStringLiteral("%1,%2").arg(first).arg(second));
    EXPECT_EQ(lock.header(QStringLiteral("orderId")), QString::number(module->CurrentOrderId()));
    EXPECT_EQ(frame->lblTotal->text(), QStringLiteral("0 geselecteerd"));
    EXPECT_TRUE(frame->GetHotSeatIdsCsv().isEmpty());
    QSet<quint32> ids;
    for (const auto &seat : frame->SeatMap().Seats)
        ids.insert(seat->id);
    // After the map is rebuilt, each seat id still appears once.
    EXPECT_EQ(ids.size(), int(frame->SeatMap().Seats.size())) << "every seat once";
    for (quint32 id : {first, second}) {
        const TSeat *seat = seatById(id);
        ASSERT_NE(seat, nullptr);
        // Locked seats have status "L" and the own-lock fill.
        EXPECT_EQ(seat->Status, QStringLiteral("L"));
        EXPECT_EQ(seat->Fill, SeatColors::OwnLock);
    }
    MemTable *lines = module->TableOrderDetails;
    ASSERT_EQ(lines->recordCount(), 2);
    // Each of the two order lines now carries a room map row.
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(lines->valueAt(row, QStringLiteral("RoommapRow")).toString().isEmpty());
    EXPECT_FALSE(lines->controlsDisabled());
    EXPECT_TRUE(frame->btnLock->isHidden()) << "every line has its seat";

    // One click toggles a seat once: the map holds no copies of it after the rebuild.
    TSeat *another = freeSeats(RankFirst).first();
    click(*another);
    EXPECT_EQ(frame->lblTotal->text(), QStringLiteral("1 geselecteerd"));
    // One more seat is selected, then unlock is pressed. Afterwards the two locked seats are free
    // again and the first line's seat is gone.
    QTest::mouseClick(frame->btnUnlock, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(waitIdle());
    EXPECT_EQ(seatById(first)->Status, QStringLiteral("0"));
    EXPECT_EQ(seatById(second)->Status, QStringLiteral("0"));
    EXPECT_TRUE(lines->valueAt(0, QStringLiteral("RoommapRow")).toString().isEmpty());
    EXPECT_FALSE(lines->controlsDisabled());
}

TEST_F(RoommapFrame, ARefusedLockKeepsSeatsAndLines)
{
    ASSERT_NO_FATAL_FAILURE(login());
    const FakeShow *hall = show(true);
    ASSERT_NO_FATAL_FAILURE(open(*hall));
    ASSERT_NO_FATAL_FAILURE(addTickets(*hall, hall->id * 100 + 1, 1));
    // Two seats for one ticket: the server refuses.
    const QList<TSeat *> free = freeSeats(RankFirst);
    click(*free[0]);
    click(*free[1]);
    int afterLock = 0;
    // AfterLockSeats must still run once when the server refuses.
    frame->AfterLockSeats = [&] { ++afterLock; };
    QTest::mouseClick(frame->btnLock, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(waitIdle());
    EXPECT_EQ(afterLock, 1);
    // A refused lock leaves the one line without a seat and the full hall on the map, and clears
    // the selection.
    EXPECT_EQ(module->TableOrderDetails->recordCount(), 1);
    EXPECT_TRUE(module->TableOrderDetails->valueAt(0, QStringLiteral("RoommapRow")).toString().isEmpty());
    EXPECT_EQ(frame->SeatMap().Seats.size(), 1887u);
    EXPECT_EQ(frame->lblTotal->text(), QStringLiteral("0 geselecteerd"));
}

TEST_F(RoommapFrame, BlockChecksBeforeSendingAndBlocksThenUnblocks)
{
    ASSERT_NO_FATAL_FAILURE(login());
    const FakeShow *hall = show(true);
    ASSERT_NO_FATAL_FAILURE(open(*hall));
    ASSERT_FALSE(frame->btnBlock->isHidden()) << "the manager may edit capacities";
    ASSERT_GT(frame->cmbTargetCapacityGroup->count(), 0);
    int updated = 0;
    // Counts capacity updates, which are expected once per block or unblock.
    frame->CapacitiesAreUpdated = [&] { ++updated; };

    // Two seats of the first rank and one of the second: refused, nothing sent.
    const QList<TSeat *> first = freeSeats(RankFirst), second = freeSeats(RankSecond);
    click(*first[0]);
    click(*first[1]);
    click(*second[0]);
    QTest::mouseClick(frame->btnBlock, Qt::LeftButton);
    // Seats from two ranks are refused before any request, with a message.
    EXPECT_EQ(shownMessage(), QStringLiteral("U kunt maximaal 1 rang per keer (de)blokkeren."));
    EXPECT_TRUE(server->requestsFor(QStringLiteral("BlockadeSeatmapSeats")).isEmpty());
    // A second click on the same seat deselects it, leaving two first-rank seats.
    click(*second[0]);

    const quint32 a = first[0]->id, b = first[1]->id;
    QTest::mouseClick(frame->btnBlock, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(waitIdle());
    const RecordedRequest block = server->requestsFor(QStringLiteral("BlockadeSeatmapSeats")).last();
    // Mode "0" blocks and mode "1" unblocks. The seats go as a comma list, with the rank of the
    // selection.
    EXPECT_EQ(block.header(QStringLiteral("seatingblockingMode")), QStringLiteral("0"));
    EXPECT_EQ(block.header(QStringLiteral("seats")), QStringLiteral("%1,%2").arg(a).arg(b));
    EXPECT_EQ(block.header(QStringLiteral("rankId")), QStringLiteral("1"));
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(seatById(a)->Status, QStringLiteral("B"));
    EXPECT_EQ(seatById(a)->Fill, SeatColors::Blocked);

    // Blocked seats can be selected again, and blocking a selection of blocked seats unblocks it.
    click(*seatById(a));
    click(*seatById(b));
    QTest::mouseClick(frame->btnBlock, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(waitIdle());
    EXPECT_EQ(server->requestsFor(QStringLiteral("BlockadeSeatmapSeats")).last().header(QStringLiteral("seatingblockingMode")),
              QStringLiteral("1"));
    EXPECT_EQ(seatById(a)->Status, QStringLiteral("0"));
    EXPECT_EQ(updated, 2);
}

TEST_F(RoommapFrame, BlockAsksForTheRightWhenPressed)
{
    ASSERT_NO_FATAL_FAILURE(login());
    ASSERT_NO_FATAL_FAILURE(open(*show(true)));
    ASSERT_FALSE(frame->btnBlock->isHidden());
    // The right went away after the map was opened (another user logged in on this till).
    MemTable *roles = module->TableRoles;
    // Every role row with that name is deleted, whatever its case, until locate finds none. This
    // takes away the right to edit capacities.
    while (roles->locate(QStringLiteral("Rol"), QStringLiteral("ContigentenInKassaAanpassen"), LocateOption::CaseInsensitive))
        roles->deleteRecord();
    ASSERT_FALSE(module->AccountCanEditCapacities());
    click(*freeSeats(RankFirst).first());
    QTest::mouseClick(frame->btnBlock, Qt::LeftButton);
    // The right is checked again on press: a message is shown, nothing is sent and the button is
    // hidden.
    EXPECT_FALSE(shownMessage().isEmpty());
    EXPECT_TRUE(server->requestsFor(QStringLiteral("BlockadeSeatmapSeats")).isEmpty());
    EXPECT_TRUE(frame->btnBlock->isHidden());
}

TEST_F(RoommapFrame, ReleasingAReservationsSeatsIsSentOnceWhateverThePresses)
{
    const FakeShow *hall = show(true);
    ASSERT_NE(hall, nullptr);
    // A reservation of two seats on the first row.
    FakeState &state = server->state();
    FakeOrder reservation;
    reservation.id = 26001;
    // Status 2 is used for both the order and its lines. The test later requires OrderStatus() to
    // be 2 after loading it.
    reservation.status = 2;
    reservation.created = QDateTime::currentDateTime();
    reservation.visitorName = QStringLiteral("Jansen");
    state.orders.orders.append(reservation);
    for (int seat = 1; seat <= 2; ++seat) {
        FakeOrderLine line;
        line.orderId = reservation.id;
        line.orderItemId = 76000 + seat;
        line.orderDateTime = reservation.created;
        line.showId = hall->id;
        line.rankId = RankFirst;
        line.ticketTypeId = hall->id * 100 + 1;
        line.ticketTypeName = QStringLiteral("Volwassene");
        line.salePriceCents = 3250;
        line.orderStatus = 2;
        state.programme.orderLines.append(line);
        // The line state gives each line a seat in section "Parterre links", row 1, seats 1 and 2.
        FakeOrderLineState &s = fakeorders::lineState(state, line.orderItemId);
        s.seatSection = QStringLiteral("Parterre links");
        s.seatRow = QStringLiteral("1");
        s.seat = QString::number(seat);
    }
    // Those seats may be sold in the demo's own pattern: make them the reservation's.
    FakeSeatPlan *plan = fakeseats::planOf(state, hall->id);
    ASSERT_NE(plan, nullptr);
    for (qint64 id : {10101, 10102})
        plan->seat(id)->status = QStringLiteral("0");

    ASSERT_NO_FATAL_FAILURE(login());
    std::optional<bool> loaded;
    module->OrderLoad(reservation.id, [&](const TServerResult &r) { loaded = !r.HasError(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded);
    ASSERT_EQ(module->OrderStatus(), 2);
    ASSERT_NO_FATAL_FAILURE(open(*hall));
    // The first seat on the map belongs to the loaded reservation, and that enables the free
    // button.
    ASSERT_EQ(seatById(10101)->OrderId, reservation.id);
    ASSERT_TRUE(frame->btnFree->isEnabled());

    int released = 0;
    frame->FreeReservedSeatsInOrderInShow = [&] { ++released; };
    // A 200 ms delay keeps the first UnReserve request open while the double click and the direct
    // call below arrive.
    server->scriptDelay(QStringLiteral("UnReserve"), 200);
    QTest::mouseClick(frame->btnFree, Qt::LeftButton);
    // A single click, a double click and a direct call: together they press the button three or
    // more times.
    QTest::mouseDClick(frame->btnFree, Qt::LeftButton);
    frame->btnFreeClick();
    ASSERT_NO_FATAL_FAILURE(waitIdle());
    ASSERT_TRUE(testsupport::waitUntil([&] { return released == 1; }));
    // Only one UnReserve request is sent, and the release callback runs once.
    EXPECT_EQ(server->requestsFor(QStringLiteral("UnReserve")).size(), 1);
    EXPECT_EQ(seatById(10101)->Status, QStringLiteral("0"));
    EXPECT_FALSE(frame->btnFree->isEnabled()) << "the reservation holds no seats any more";
    EXPECT_FALSE(module->TableOrderDetails->controlsDisabled());
}

TEST_F(RoommapFrame, HoverShowsTheSeatAndItsOrder)
{
    ASSERT_NO_FATAL_FAILURE(login());
    ASSERT_NO_FATAL_FAILURE(open(*show(true)));
    const TSeat *sold = nullptr;
    for (const auto &seat : frame->SeatMap().Seats) {
        // Looks for a sold seat, status "1", in the balcony section.
        if (seat->Status == QLatin1String("1") && seat->SectionName == QLatin1String("Balkon")) {
            sold = seat.get();
            break;
        }
    }
    ASSERT_NE(sold, nullptr);
    // A plain move with no button held is a hover, and it fills the seat and order labels.
    mouse(QEvent::MouseMove, onScreen(*sold), Qt::NoButton);
    EXPECT_TRUE(frame->lblSeat->text().startsWith(QStringLiteral("Vak: Balkon / Rang: 2e rang / Rij: ")));
    EXPECT_TRUE(frame->lblOrderInfo->text().startsWith(QStringLiteral("Transactie: %1").arg(sold->OrderId)));
    // The hovered sold seat gets the SameOrder fill.
    EXPECT_EQ(sold->Fill, SeatColors::SameOrder);
}

TEST_F(RoommapFrame, LegendShowsTheSeatColoursAndOneSwatchPerPaymentType)
{
    ASSERT_NO_FATAL_FAILURE(login());
    ASSERT_NO_FATAL_FAILURE(open(*show(true)));
    QTest::mouseClick(frame->btnLegend, Qt::LeftButton);
    auto *legend = host->get()->findChild<TfrmLegend *>();
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->Caption(), QStringLiteral("Legenda betaalwijzen"));
    // The legend is shown without a No button.
    EXPECT_TRUE(legend->btnNo->isHidden());
    const int types = module->TablePaymentTypes->recordCount();
    // One swatch per payment type, plus one for orders paid with several types.
    EXPECT_EQ(legend->fPaymenTypeList.size(), types + 1) << "and the one for several payment types";
    const QList<TfrmLegend::TSwatch> swatches = TfrmLegend::PaymentTypeSwatches();
    for (const TfrmLegend::TSwatch &swatch : swatches)
        EXPECT_NE(swatch.Color >> 24, 0u) << swatch.Name.toStdString();
    // The standard legend has seven swatches.
    EXPECT_EQ(TfrmLegend::StandardSwatches().size(), 7);
}

// ---- the mouse on the painted map, scrolled and zoomed ---------------------------------------

class RoommapMouse : public RoommapFrame, public ::testing::WithParamInterface<double> {};

TEST_P(RoommapMouse, HitTestsHoldAfterScrollingAndZooming)
{
    ASSERT_NO_FATAL_FAILURE(login());
    ASSERT_NO_FATAL_FAILURE(open(*show(true)));
    // The map is scaled to the test's value, 0.5 or 2.0, before any seat is clicked.
    frame->SetScaling(GetParam());
    EXPECT_DOUBLE_EQ(frame->SeatsContainer->Scale(), GetParam());

    // A seat far down the balcony, reached by scrolling.
    const QList<TSeat *> balcony = freeSeats(RankSecond);
    TSeat *last = balcony.last();
    // Clicking the same seat twice selects it and then deselects it.
    click(*last);
    EXPECT_TRUE(last->HotStatus());
    EXPECT_EQ(frame->GetHotSeatIdsCsv(), QString::number(last->id));
    click(*last);
    EXPECT_FALSE(last->HotStatus());

    // A drag from one seat to one four places right and two lines down picks the free and
    // blocked seats it touches.
    TSeat *from = freeSeats(RankFirst).first();
    // The drag end lies 72 map units right of and 36 below the first seat's centre.
    const QPointF end = from->Rect().center() + QPointF(4 * 18, 2 * 18);
    const QPoint start = onScreen(*from);
    const QPoint stop = frame->SeatsContainer->ToWidget(end).toPoint();
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // A move halfway with the button held starts the drawn selection band. The release ends it.
    mouse(QEvent::MouseMove, (start + stop) / 2, Qt::LeftButton);
    EXPECT_TRUE(frame->SeatsContainer->IsDrawing());
    mouse(QEvent::MouseMove, stop, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, stop, Qt::NoButton);
    EXPECT_FALSE(frame->SeatsContainer->IsDrawing());
    // The expected seats are the free or blocked ones whose rect meets the band between the two
    // points. Every other seat must be left unselected.
    const QRectF band = QRectF(from->Rect().center(), end).normalized();
    int expected = 0;
    for (const auto &seat : frame->SeatMap().Seats) {
        const bool inside = seat->IsFreeOrBlocked() && seat->Rect().intersects(band);
        EXPECT_EQ(seat->HotStatus(), inside) << seat->id;
        expected += inside ? 1 : 0;
    }
    EXPECT_GT(expected, 4);
    EXPECT_EQ(frame->lblTotal->text(), QStringLiteral("%1 geselecteerd").arg(expected));

    // A click within the tolerance after that drag toggles one seat and keeps the others.
    TSeat *hot = frame->SeatMap().HotSeats().first();
    const QPoint at = onScreen(*hot);
    // The press, a move of (2,1) and a release at (3,1) stay within the click tolerance, so
    // together they count as one click. That click deselects just this seat and keeps the rest.
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(QEvent::MouseMove, at + QPoint(2, 1), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at + QPoint(3, 1), Qt::NoButton);
    EXPECT_FALSE(hot->HotStatus());
    EXPECT_EQ(frame->SeatMap().HotSeatCount(), expected - 1);
}

// Each run is named "half" or "double" after its scale.
INSTANTIATE_TEST_SUITE_P(Zooms, RoommapMouse, ::testing::Values(0.5, 2.0),
                         [](const auto &info) { return info.param < 1 ? std::string("half") : std::string("double"); });

} // namespace
