// The order panel in the running main window against the fake server: a sale built up and cut
// down, and the order note saved through "SetNoteOrder".

#include "FakeOrders.h"
#include "MainWindowFixture.h"
#include "platform/Clock.h"
#include "platform/OrderedJson.h"
#include "platform/ServerDateTime.h"
#include "sales/uFormOrderNote.h"
#include "sales/uFrameOrderDetailActions.h"
#include "sales/uFrameOrderItems.h"
#include "sales/uFrameOrderItemsRows.h"
#include "ui/TLGridModel.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace salestest {
namespace {

class OrderPanelEndToEnd : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        factory.RegisterFrame(TMainFrameKind::OrderItems, [](QWidget *parent) { return new TframeOrderItems(parent); });
        factory.RegisterFrame(TMainFrameKind::OrderDetailActions,
                              [](QWidget *parent) { return new TframeOrderDetailActions(parent); });
    }

    TframeOrderItems *panel() const { return window->findChild<TframeOrderItems *>(); }

    // A show still to come, with places free for the two tickets it adds, and a product on sale.
    const FakeShow *chooseShow()
    {
        const QDateTime now = QDateTime::currentDateTime();
        for (const FakeShow &show : server->state().programme.shows) {
            int tickets = 0, products = 0;
            for (const FakeTicketType &type : show.ticketTypes) {
                if (type.prio == 1 && tickets < 2) {
                    const int rankId = type.rankId > 0 ? type.rankId : (show.ranks.isEmpty() ? 0 : show.ranks.first().id);
                    if (fakeorders::freePlaces(server->state(), show.id, rankId, type.capacityGroupId) < 2)
                        break;
                    ++tickets;
                }
                products += type.prio == 2 ? 1 : 0;
            }
            // A sold-out show refuses every ticket; which show is next depends on the hour.
            const bool placesFree = show.totalCapacity() - show.totalSold() - show.totalReserved() >= 4;
            if (show.start > now && tickets >= 2 && products >= 1 && placesFree) {
                CurrentShowId = show.id;
                CurrentShowTitle = show.title;
                CurrentShowStart = show.start;
                CurrentShowLocation = show.location;
                return &show;
            }
        }
        return nullptr;
    }

    static TOrderItem itemOf(const FakeShow &show, const FakeTicketType &type)
    {
        TOrderItem item;
        item.Count = 1;
        item.ShowId = show.id;
        item.ShowTitle = show.title;
        item.TicketTypeId = type.id;
        item.RankId = type.rankId > 0 ? type.rankId : (show.ranks.isEmpty() ? 0 : show.ranks.first().id);
        item.Ticketname = type.name;
        item.Prio = type.prio;
        item.SalePrice = Currency::fromCents(type.salePriceCents);
        item.ProductPrice = item.SalePrice;
        item.BookPrice = Currency::fromCents(type.bookingPriceCents);
        return item;
    }

    void add(const TOrderItem &item)
    {
        const int before = module->TableOrderDetails->isActive() ? module->TableOrderDetails->recordCount() : 0;
        window->OrderAddItem(&item, false);
        // Waits for this add's own answer, refusal or not: a refused add fails here at once
        // instead of waiting out the clock for a row that never comes. The mask alone does not
        // say it: it is one flag that every masked request of the window lowers when it ends.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !module->ReqAddOrderItem->IsBusy() && !window->IsBusyMaskShown(); }));
        ASSERT_TRUE(module->TableOrderDetails->isActive());
        ASSERT_EQ(module->TableOrderDetails->recordCount(), before + 1);
    }

    QList<int> panelLineIds() const
    {
        QList<int> ids;
        for (TFrameOrderItemTicketDetail *line : panel()->TicketDetails)
            ids.append(line->OrderItemId);
        for (TFrameOrderItemProductDetail *line : panel()->ProductDetails)
            ids.append(line->OrderItemId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(OrderPanelEndToEnd, PanelTotalsAndServerAgreeAfterAddsAndADelete)
{
    createWindow();
    login();
    ASSERT_NE(panel(), nullptr);
    const FakeShow *show = chooseShow();
    ASSERT_NE(show, nullptr);

    QList<const FakeTicketType *> tickets;
    const FakeTicketType *product = nullptr;
    for (const FakeTicketType &type : show->ticketTypes) {
        if (type.prio == 1 && tickets.size() < 2)
            tickets.append(&type);
        if (type.prio == 2 && !product)
            product = &type;
    }
    add(itemOf(*show, *tickets.at(0)));
    add(itemOf(*show, *tickets.at(1)));
    add(itemOf(*show, *product));
    ASSERT_EQ(panel()->fOrderItemList.size(), 1);
    EXPECT_EQ(panel()->fOrderItemList.first()->lblCount->text(), QStringLiteral("3"));

    // Delete the second ticket.
    ASSERT_TRUE(module->TableOrderDetails->locate(QStringLiteral("TicketTypeId"), tickets.at(1)->id));
    const int deleted = module->TableOrderDetails->asInteger(QStringLiteral("OrderItemId"));
    window->DoDeleteOrderItems(deleted, false);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !window->IsBusyMaskShown() && module->TableOrderDetails->recordCount() == 2; }));

    const int orderId = module->CurrentOrderId();
    ASSERT_GT(orderId, 0);
    QList<int> serverIds;
    int serverCents = 0;
    for (const FakeOrderLine &line : server->state().programme.orderLines) {
        if (line.orderId == orderId) {
            serverIds.append(line.orderItemId);
            serverCents += line.salePriceCents;
        }
    }
    std::sort(serverIds.begin(), serverIds.end());
    EXPECT_EQ(panelLineIds(), serverIds);
    EXPECT_FALSE(serverIds.contains(deleted));
    EXPECT_EQ(module->CurrentSumSelectedOrderDetails, Currency::fromCents(serverCents));
    EXPECT_EQ(module->CurrentCountSelectedOrderDetails, 2);
    EXPECT_EQ(panel()->fOrderItemList.first()->lblCount->text(), QStringLiteral("2"));
}

TEST_F(OrderPanelEndToEnd, OrderNoteIsSavedOnOneLineAndOnlyShownSavedWhenAccepted)
{
    createWindow();
    login();
    const FakeShow *show = chooseShow();
    ASSERT_NE(show, nullptr);
    add(itemOf(*show, show->ticketTypes.first()));
    const int orderId = module->CurrentOrderId();
    ASSERT_GT(orderId, 0);

    // Refused first: the dialog stays with the text, the order keeps no note.
    server->scriptStatus(QStringLiteral("SetNoteOrder"), 200, 2, QStringLiteral("Opslaan mislukt"));
    QPointer<TfrmOrderNote> note = TFormBase::CreateModalSubForm<TfrmOrderNote>(window.data());
    note->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !note->IsLoadDataBusy(); }));
    note->MemoNote->setPlainText(QStringLiteral("Rolstoel\r\nrij 1\nbij de deur"));
    note->DoOk();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !note->IsBusyMaskShown(); }));
    ASSERT_FALSE(note.isNull());
    EXPECT_FALSE(note->IsClosing());
    EXPECT_TRUE(note->MemoNote->toPlainText().startsWith(QStringLiteral("Rolstoel")));
    EXPECT_TRUE(module->TableOrder->asString(QStringLiteral("Note")).isEmpty());

    server->clearScripts();
    note->DoOk();
    ASSERT_TRUE(testsupport::waitUntil([&] { return note.isNull() || note->IsClosing(); }));
    const FakeOrder *stored = server->state().orders.order(orderId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->note, QStringLiteral("Rolstoel rij 1 bij de deur"));
    EXPECT_EQ(module->TableOrder->asString(QStringLiteral("Note")), QStringLiteral("Rolstoel rij 1 bij de deur"));
}

// The note is stored by a GET: when its answer is lost after the server stored it, the request
// was still sent once, and the till reads the note back from the server.
TEST_F(OrderPanelEndToEnd, ALostNoteAnswerIsReadBackFromTheServer)
{
    createWindow();
    login();
    const FakeShow *show = chooseShow();
    ASSERT_NE(show, nullptr);
    add(itemOf(*show, show->ticketTypes.first()));
    const int orderId = module->CurrentOrderId();
    ASSERT_GT(orderId, 0);

    server->clearRecording();
    server->scriptLostAnswer(QStringLiteral("SetNoteOrder"), LostAnswer::DropAfterProcessing);
    QPointer<TfrmOrderNote> note = TFormBase::CreateModalSubForm<TfrmOrderNote>(window.data());
    note->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !note->IsLoadDataBusy(); }));
    note->MemoNote->setPlainText(QStringLiteral("Rolstoel"));
    note->DoOk();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !note->IsBusyMaskShown(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !module->OrderOutcomeIsUnknown(); }));
    server->clearScripts();

    EXPECT_EQ(server->requestsFor("SetNoteOrder").size(), 1);
    EXPECT_EQ(server->state().orders.order(orderId)->note, QStringLiteral("Rolstoel"));
    EXPECT_EQ(module->TableOrder->asString(QStringLiteral("Note")), QStringLiteral("Rolstoel"));
}

TEST_F(OrderPanelEndToEnd, TicketTypeListChangesTheLineOnTheServer)
{
    for (FakeUser &user : server->state().users) {
        if (user.userName == QLatin1String("kassa"))
            user.roles.append(QStringLiteral("CanEditTicketTypeAndPriceDirectlyTillora"));
    }
    createWindow();
    login();
    const FakeShow *show = chooseShow();
    ASSERT_NE(show, nullptr);
    // Two tickets of one rank, so the list of the line's rank offers the other.
    const FakeTicketType *first = nullptr;
    const FakeTicketType *other = nullptr;
    for (const FakeTicketType &a : show->ticketTypes) {
        for (const FakeTicketType &b : show->ticketTypes) {
            if (!first && a.prio == 1 && b.prio == 1 && a.id != b.id && a.rankId == b.rankId) {
                first = &a;
                other = &b;
            }
        }
    }
    ASSERT_NE(first, nullptr);
    add(itemOf(*show, *first));
    ASSERT_EQ(panel()->TicketDetails.size(), 1);
    const int orderItemId = panel()->TicketDetails.first()->OrderItemId;

    QTest::mouseClick(panel()->TicketDetails.first()->lblTicketName, Qt::LeftButton);
    QComboBox *list = panel()->cmbChangeTicketType;
    // The cart may sit on a tab that is not in front: the list is shown, not necessarily visible.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !list->isHidden() && list->count() >= 2; }));
    EXPECT_EQ(list->currentData().toInt(), first->id) << "the list opens on the line's own type";

    // The same type again sends nothing.
    panel()->cmbChangeTicketTypeClosePopup(list->currentIndex());
    EXPECT_FALSE(module->ReqUpdateTicketType->IsBusy());

    const int otherIndex = list->findData(other->id);
    ASSERT_GE(otherIndex, 0);
    panel()->cmbChangeTicketTypeClosePopup(otherIndex);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const FakeOrderLine &line : server->state().programme.orderLines) {
            if (line.orderItemId == orderItemId)
                return line.ticketTypeId == other->id;
        }
        return false;
    }));
}

TEST(OrderNoteHeader, LineBreaksAndControlsNeverReachTheHeader)
{
    EXPECT_EQ(TfrmOrderNote::NoteForHeader(QStringLiteral("a\r\nb\rc\nd\te\x01" "f")), QStringLiteral("a b c d ef"));
    EXPECT_EQ(TfrmOrderNote::NoteForHeader(QStringLiteral("café")), QStringLiteral("café"));
    EXPECT_EQ(TfrmOrderNote::NoteForHeader(QString(6000, u'x')).size(), 5000);
}

// In Europe/Amsterdam the clocks skip 02:00 to 02:59 on the last Sunday of March, but a show
// the server holds may start then. The line read from the server keeps that start: the
// panel's group shows it, a grid grouped by it names it, and the commit sends it back as the
// server wrote it.
TEST_F(OrderPanelEndToEnd, AShowInTheHourTheClocksSkipKeepsItsStartOnScreenAndOnTheWire)
{
    testsupport::ScopedTimeZone amsterdam("Europe/Amsterdam");
    const QDate spring(2027, 3, 28);
    const QTime skipped(2, 17, 41);
    if (QDateTime(spring, skipped).isValid())
        GTEST_SKIP() << "no time zone data for Europe/Amsterdam on this machine (scripts/bootstrap installs tzdata)";
    createWindow();
    login();
    ASSERT_NE(panel(), nullptr);
    const FakeShow *chosen = chooseShow();
    ASSERT_NE(chosen, nullptr);
    FakeShow *show = nullptr;
    for (FakeShow &candidate : server->state().programme.shows) {
        if (candidate.id == chosen->id)
            show = &candidate;
    }
    ASSERT_NE(show, nullptr);
    // The fake server keeps the venue's wall clock; as UTC it can hold the skipped hour.
    show->start = QDateTime(spring, skipped, Qt::UTC);
    show->end = QDateTime(spring, QTime(4, 30), Qt::UTC);
    CurrentShowStart = parseServerDateTime(QStringLiteral("2027-03-28T02:17:41Z"));
    const FakeTicketType *ticket = nullptr;
    for (const FakeTicketType &type : show->ticketTypes) {
        if (type.prio == 1 && !ticket)
            ticket = &type;
    }
    ASSERT_NE(ticket, nullptr);
    add(itemOf(*show, *ticket));

    const QDateTime start = module->TableOrderDetails->asDateTime(QStringLiteral("ShowDateTimeStart"));
    ASSERT_TRUE(start.isValid());
    EXPECT_EQ(start.date(), spring);
    EXPECT_EQ(start.time(), skipped);
    ASSERT_EQ(panel()->fOrderItemList.size(), 1);
    EXPECT_EQ(panel()->fOrderItemList.first()->lblTime->FullText(),
              QStringLiteral("Start:  zo 28-mrt 2:17 / ") + show->location);
    EXPECT_EQ(TTLGridModel::textOf(QVariant(start), FieldType::DateTime, QStringLiteral("dd-MM-yyyy HH:mm")),
              QStringLiteral("28-03-2027 02:17"));

    const qsizetype commits = server->requestsFor(QStringLiteral("CommitOrder")).size();
    std::optional<TServerResult> committed;
    module->OrderCommit(false, false, false, false, [&](const TServerResult &result) { committed = result; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return committed.has_value(); }));
    ASSERT_EQ(server->requestsFor(QStringLiteral("CommitOrder")).size(), commits + 1);
    const OrderedJson lines = OrderedJson::parse(server->requestsFor(QStringLiteral("CommitOrder")).last().body.toStdString());
    ASSERT_TRUE(lines.is_array());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["showDateTimeStart"], "2027-03-28T02:17:41.000Z");
}

} // namespace
} // namespace salestest
