// The order panel over the main data module's order tables: group order from the grouped
// view, the ticket-type list by order status, check marks, the pick modes, the tables box.

#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "sales/uFrameOrderDetailActions.h"
#include "sales/uFrameOrderItems.h"
#include "sales/uFrameOrderItemsRows.h"
#include "ui/uFormBase.h"
#include "ui/uSimpleTextDialog.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds one order-detail row as the panel reads it from TableOrderDetails. Every row carries
// OrderId 20001, the id that order() gives the order row, and the same start, location "Zaal 1",
// Count 1 and DefaultSortOrder 0. So rows differ only in line id, show, ticket type and price,
// which testsupport::jsonAmount turns from text into the JSON amount.
QJsonObject line(int id, int showId, const char *title, int typeId, const char *name, const char *price)
{
    return {{"OrderId", 20001}, {"OrderItemId", id}, {"ShowId", showId}, {"ShowTitle", title},
            {"ShowDateTimeStart", "2026-12-12T20:00:00.000Z"}, {"Location", "Zaal 1"},
            {"TicketTypeId", typeId}, {"TicketTypeName", name}, {"SalePrice", testsupport::jsonAmount(price)}, {"Count", 1},
            {"DefaultSortOrder", 0}};
}

// Shop rows reuse line() with show 900 "Bar", so all products land in one group. They carry both
// product flags and a start overwritten to midnight 1899-12-30 instead of the ticket start.
QJsonObject shopLine(int id, int typeId, const char *name, const char *price)
{
    QJsonObject row = line(id, 900, "Bar", typeId, name, price);
    row["IsProduct"] = true;
    row["IsShopProduct"] = true;
    row["ShowDateTimeStart"] = "1899-12-30T00:00:00.000Z";
    return row;
}

// Each test gets a fresh settings folder, helper and data module, and a 500x700 host form. The
// 400x600 panel sits on the host's pnlBase. Every TOrderItem the panel hands to OnOrderItemUpdate
// is collected in `updated`, in call order.
class OrderPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before any object is built on an unusable folder.
        ASSERT_TRUE(settingsFolder.isValid());
        helper = std::make_unique<TdmHelper>(settingsFolder.path());
        module = std::make_unique<TdmMain>();
        host = std::make_unique<TFormBase>();
        host->resize(500, 700);
        // The panel is a Qt child of the host's base panel, so resetting the host destroys it; the
        // raw `panel` pointer is never deleted by the fixture.
        panel = new TframeOrderItems(host->pnlBase);
        panel->resize(400, 600);
        // The host is shown so visibility, layout geometry and QTest mouse clicks behave as on
        // screen.
        host->show();
        panel->OnOrderItemUpdate = [this](TOrderItem &item) { updated.append(item); };
    }

    // Teardown runs in reverse of SetUp. The host, and with it the panel, goes first. Frames
    // queued with deleteLater are then flushed while the module and helper still exist.
    void TearDown() override
    {
        host.reset();
        testsupport::processDeferredDeletes();
        module.reset();
        helper.reset();
    }

    // Leaves exactly one order row (Id 20001) and replaces all detail rows with `lines`. IsPayed
    // is true only for status 0. The tests use status 0 as a finished order and 3 as an open one.
    // The table is opened on first use, since emptyDataSet and append need an active table.
    void order(int status, const QJsonArray &lines)
    {
        MemTable *orderRow = module->TableOrder;
        if (!orderRow->isActive())
            orderRow->open();
        orderRow->emptyDataSet();
        orderRow->append();
        orderRow->setValue(QStringLiteral("Id"), 20001);
        orderRow->setValue(QStringLiteral("Status"), status);
        orderRow->setValue(QStringLiteral("IsPayed"), status == 0);
        ASSERT_TRUE(orderRow->post());
        ASSERT_TRUE(module->TableOrderDetails->fillFromJson(QJsonValue(lines), QString()));
    }

    // Replaces the role rows with one row per name in column "Rol"; the panel reads these rights
    // when it binds.
    void roles(const QStringList &names)
    {
        QJsonArray rows;
        for (const QString &name : names)
            rows.append(QJsonObject{{"Rol", name}});
        ASSERT_TRUE(module->TableRoles->fillFromJson(QJsonValue(rows), QString()));
    }

    // Walks the group's line container by QObject child order and collects ticket and product line
    // ids. Unlike stackedIdsOf further down, it does not read the layout's stacking.
    QList<int> shownIdsOfGroup(int group) const
    {
        QList<int> ids;
        TFrameOrderItemTicket *frame = panel->fOrderItemList.at(group);
        for (QObject *child : frame->LayoutLines->children()) {
            if (auto *ticket = qobject_cast<TFrameOrderItemTicketDetail *>(child))
                ids.append(ticket->OrderItemId);
            if (auto *product = qobject_cast<TFrameOrderItemProductDetail *>(child))
                ids.append(product->OrderItemId);
        }
        return ids;
    }

    // Declared first so it is destroyed last: members die in reverse order, after the helper that
    // was given its path.
    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    std::unique_ptr<TFormBase> host;
    // Owned by the host through Qt parenting; it dangles once host.reset() has run in TearDown.
    TframeOrderItems *panel = nullptr;

    // Texts of every visible TSimpleTextDialog under the host, which is how the panel's refusals
    // are read back.
    QStringList messages() const
    {
        QStringList texts;
        for (TSimpleTextDialog *dialog : testsupport::visibleChildren<TSimpleTextDialog>(host.get()))
            texts.append(dialog->MemoText->toPlainText());
        return texts;
    }
    // Filled by the OnOrderItemUpdate hook set in SetUp; an empty list means the panel sent no
    // item.
    QList<TOrderItem> updated;
};

TEST_F(OrderPanel, LastAddedShowFirstNewestLineFirstRebookLinesLast)
{
    QJsonObject rebook = line(90, 3, "Oud", 1, "Normaal", "-10");
    rebook["DefaultSortOrder"] = -1;
    rebook["IsRebook"] = true;
    order(3, {line(101, 1, "Hamlet", 1, "Normaal", "10"), line(102, 1, "Hamlet", 2, "CJP", "8"),
              line(103, 2, "Faust", 1, "Normaal", "12"), rebook});

    panel->Bind(-1);

    ASSERT_EQ(panel->fOrderItemList.size(), 3);
    EXPECT_EQ(panel->fOrderItemList.at(0)->ShowId, 2);
    EXPECT_EQ(panel->fOrderItemList.at(1)->ShowId, 1);
    EXPECT_EQ(panel->fOrderItemList.at(2)->ShowId, 3);
    EXPECT_EQ(shownIdsOfGroup(1), (QList<int>{102, 101}));
    // With lines shown, the empty-cart hint stays hidden.
    EXPECT_TRUE(panel->lblNoItems->isHidden());
}

// Rows 203, 202 and 201 share type 7 and price 2.50, so they fold into one frame of count 3 and
// total 3 × 250 = 750 cents. Row 204 at 3.00 stays a frame of its own. The group badge counts
// rows, not frames: 4.
TEST_F(OrderPanel, ThreeShopRowsAtOnePriceShowAsOneLineOfThree)
{
    order(3, {shopLine(204, 7, "Cola", "3.0"), shopLine(203, 7, "Cola", "2.5"), shopLine(202, 7, "Cola", "2.5"),
              shopLine(201, 7, "Cola", "2.5")});

    panel->Bind(-1);

    ASSERT_EQ(panel->ProductDetails.size(), 2);
    // Newest first: the row at 3,00 was added last.
    EXPECT_EQ(panel->ProductDetails.at(0)->Count, 1);
    TFrameOrderItemProductDetail *merged = panel->ProductDetails.at(1);
    EXPECT_EQ(merged->Count, 3);
    EXPECT_EQ(merged->Total, Currency::fromCents(750));
    EXPECT_EQ(merged->lblCount->text(), QStringLiteral("3"));
    EXPECT_EQ(merged->lblTotal->text(), Currency::fromCents(750).toDisplayText());
    EXPECT_EQ(panel->fOrderItemList.first()->lblCount->text(), QStringLiteral("4"));
}

// Three cases for the ticket-type list, all with a subscriber counting TChangeTicketTypeMessage.
// First, a finished order (status 0) with the edit right: clicking the name sends nothing and the
// combo stays hidden. Second, an open order (status 3) with the right: the name gets a
// pointing-hand cursor. Third, the same open order with only "Sale": a click sends nothing.
TEST_F(OrderPanel, FinishedOrderNeverOffersTheTicketTypeList)
{
    roles({QStringLiteral("Sale"), QStringLiteral("CanEditTicketTypeAndPriceDirectlyTillora")});
    int asked = 0;
    const int subscription = TMsg::Subscribe<TChangeTicketTypeMessage>([&asked](const TChangeTicketTypeMessage &) { ++asked; });

    order(0, {line(101, 1, "Hamlet", 1, "Normaal", "10")});
    panel->Bind(-1);
    ASSERT_EQ(panel->TicketDetails.size(), 1);
    QTest::mouseClick(panel->TicketDetails.first()->lblTicketName, Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(panel->cmbChangeTicketType->isHidden());

    order(3, {line(101, 1, "Hamlet", 1, "Normaal", "10")});
    panel->Bind(-1);
    EXPECT_EQ(panel->TicketDetails.first()->lblTicketName->cursor().shape(), Qt::PointingHandCursor)
        << "an open order with the right offers the list";

    // Roles are swapped and the order left as is; only a new bind makes the panel read the reduced
    // rights.
    roles({QStringLiteral("Sale")});
    panel->Bind(-1);
    QTest::mouseClick(panel->TicketDetails.first()->lblTicketName, Qt::LeftButton);
    EXPECT_EQ(asked, 0) << "without the right the name is no link";
    TMsg::Unsubscribe<TChangeTicketTypeMessage>(subscription);
}

// Both rows start with the mark on: one click turns frame 102's mark and its button off. Its row
// in TableOrderDetails then reads IsChecked false, so frame and data module agree.
TEST_F(OrderPanel, CheckMarkFollowsTheDataModuleAndIsUndoneForAMissingLine)
{
    order(3, {line(102, 1, "Hamlet", 1, "Normaal", "10"), line(101, 1, "Hamlet", 1, "Normaal", "10")});
    panel->Bind(-1);
    TFrameOrderItemTicketDetail *first = panel->TicketDetails.first();

    QTest::mouseClick(first->btnSelect, Qt::LeftButton);
    EXPECT_FALSE(first->fIsCheck);
    EXPECT_FALSE(first->btnSelect->isChecked());
    ASSERT_TRUE(module->TableOrderDetails->locate(QStringLiteral("OrderItemId"), 102));
    EXPECT_FALSE(module->TableOrderDetails->asBoolean(QStringLiteral("IsChecked")));

    // The lines were replaced meanwhile (another answer came): the toggle cannot land.
    ASSERT_TRUE(module->TableOrderDetails->fillFromJson(QJsonValue(QJsonArray{line(101, 1, "Hamlet", 1, "Normaal", "10")}),
                                                        QString()));
    // Row 102 no longer exists, so the second click finds no row to write. The frame's mark stays
    // off instead of flipping back on.
    QTest::mouseClick(first->btnSelect, Qt::LeftButton);
    EXPECT_FALSE(first->fIsCheck);
    EXPECT_FALSE(first->btnSelect->isChecked());
}

// A line clicked to the other mark, then every line given its first mark again: the line keeps
// its frame and shows the order's mark, not the one it showed before.
TEST_F(OrderPanel, AKeptLineShowsTheMarkTheOrderHoldsAfterASelectAll)
{
    // Runs once with all marks starting on and once with them off. Each pass clicks the newest
    // ticket and the merged Cola frame to the opposite mark. OrderSelectAllItems then puts every
    // row back to `select`, and a rebind must reuse both frames yet show `select` on them.
    for (const bool select : {true, false}) {
        SCOPED_TRACE(select ? "select all" : "deselect all");
        QJsonObject newest = line(102, 1, "Hamlet", 1, "Normaal", "10");
        QJsonObject oldest = line(101, 1, "Hamlet", 1, "Normaal", "10");
        QJsonObject cola = shopLine(202, 7, "Cola", "2.5");
        QJsonObject colaToo = shopLine(201, 7, "Cola", "2.5");
        // Pointers to the four local rows, so the loop sets IsChecked on the objects that are
        // passed to order() afterwards.
        for (QJsonObject *row : {&newest, &oldest, &cola, &colaToo})
            (*row)["IsChecked"] = select;
        order(3, {cola, colaToo, newest, oldest});
        panel->Bind(-1);
        ASSERT_EQ(panel->TicketDetails.size(), 2);
        ASSERT_EQ(panel->ProductDetails.size(), 1);
        // QPointer turns into null if a bind deleted the frame, so the identity checks below
        // cannot compare against a freed address.
        QPointer<TFrameOrderItemTicketDetail> ticket = panel->TicketDetails.first();
        QPointer<TFrameOrderItemProductDetail> merged = panel->ProductDetails.first();
        QTest::mouseClick(ticket->btnSelect, Qt::LeftButton);
        QTest::mouseClick(merged->btnSelect, Qt::LeftButton);
        ASSERT_EQ(ticket->btnSelect->isChecked(), !select);
        ASSERT_EQ(merged->btnSelect->isChecked(), !select);

        module->OrderSelectAllItems(select, 0);
        panel->Bind(-1);
        EXPECT_EQ(panel->TicketDetails.first(), ticket.data()) << "a change of marks makes no line anew";
        EXPECT_EQ(panel->ProductDetails.first(), merged.data());
        for (TFrameOrderItemTicketDetail *shown : panel->TicketDetails)
            EXPECT_EQ(shown->btnSelect->isChecked(), select) << shown->OrderItemId;
        EXPECT_EQ(merged->btnSelect->isChecked(), select);
        EXPECT_EQ(merged->fIsCheck, select);
    }
}

// A TRequestUserSelectedProductForDiscountMessage puts the panel into product-pick mode and shows
// the pick bar with the discount text. In that mode only the priced Cola name is clickable.
// Clicking it answers with its line id 202, type 7, name and 250 cents; the next bind leaves the
// mode and hides the bar again.
TEST_F(OrderPanel, DiscountPickAnswersWithTheChosenProductAndEndsAtTheNextBind)
{
    order(3, {shopLine(202, 7, "Cola", "2.5"), shopLine(201, 8, "Gratis water", "0")});
    panel->Bind(-1);
    // Holds the last answer the panel sent; it stays empty if none came.
    std::optional<TResponseUserSelectedProductForDiscountMessage> response;
    const int subscription = TMsg::Subscribe<TResponseUserSelectedProductForDiscountMessage>(
        [&response](const TResponseUserSelectedProductForDiscountMessage &m) { response = m; });

    TMsg::Send(TRequestUserSelectedProductForDiscountMessage{});
    EXPECT_TRUE(panel->SelectProductForProcessingModus);
    EXPECT_FALSE(panel->pnlProductPick->isHidden());
    EXPECT_EQ(panel->lblProductPick->text(), QStringLiteral("Kies een product voor uw korting."));
    // Index 1 is row 201 ("Gratis water", price 0); newer row 202 sits at index 0.
    EXPECT_FALSE(panel->ProductDetails.at(1)->NameIsClickable()) << "a free product takes no discount";

    QTest::mouseClick(panel->ProductDetails.at(0)->lblProductName, Qt::LeftButton);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->OrderItemId, 202);
    EXPECT_EQ(response->TicketTypeId, 7);
    EXPECT_EQ(response->productName, QStringLiteral("Cola"));
    EXPECT_EQ(response->Amount, Currency::fromCents(250));

    panel->Bind(-1);
    EXPECT_FALSE(panel->SelectProductForProcessingModus);
    EXPECT_TRUE(panel->pnlProductPick->isHidden());
    EXPECT_FALSE(panel->ProductDetails.at(0)->NameIsClickable());
    TMsg::Unsubscribe<TResponseUserSelectedProductForDiscountMessage>(subscription);
}

// A revenue-type selection (own use) opens the pick bar with its own text. Coffee, row 201 at
// index 1, is marked CapacityIsUnlimited: clicking it sends no item and shows the no-stock
// message. Cola is then sent as one item at zero sale price, booking price and VAT, even though
// the row holds BookingPrice 2.5 and VAT 0.21.
TEST_F(OrderPanel, MarkingAddsTheProductAtNoPriceUnlessItHasNoStock)
{
    QJsonObject cola = shopLine(202, 7, "Cola", "2.5");
    cola["BookingPrice"] = 2.5;
    cola["VAT"] = 0.21;
    QJsonObject coffee = shopLine(201, 9, "Koffie", "2.0");
    coffee["CapacityIsUnlimited"] = true;
    order(3, {cola, coffee});
    panel->Bind(-1);

    TMsg::Send(TRevenueTypeSelectTypeMessage{TRevenueType::rtOwnUse, QStringLiteral("Eigen gebruik")});
    EXPECT_EQ(panel->lblProductPick->text(), QStringLiteral("Kies een product voor uw eigen gebruik."));

    QTest::mouseClick(panel->ProductDetails.at(1)->lblProductName, Qt::LeftButton);
    EXPECT_TRUE(updated.isEmpty()) << "a product without stock cannot be marked";
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Dit kan alleen met producten met een voorraad.")});

    QTest::mouseClick(panel->ProductDetails.at(0)->lblProductName, Qt::LeftButton);
    ASSERT_EQ(updated.size(), 1);
    const TOrderItem &item = updated.first();
    // The item name is the product name followed by the revenue-type text in parentheses.
    EXPECT_EQ(item.Ticketname, QStringLiteral("Cola (Eigen gebruik)"));
    EXPECT_EQ(item.TicketTypeId, 7);
    // OrgOrderDetailId points back at the Cola line that was marked, row 202.
    EXPECT_EQ(item.OrgOrderDetailId, 202);
    EXPECT_EQ(item.Count, 1);
    EXPECT_EQ(item.Prio, 5);
    EXPECT_TRUE(item.SalePrice.isZero());
    EXPECT_TRUE(item.BookPrice.isZero());
    EXPECT_TRUE(item.BTW.isZero());
    EXPECT_TRUE(item.DoUpdateExisting);
    EXPECT_TRUE(item.IsShopProduct);
    EXPECT_FALSE(item.CapacityIsUnlimited);
    EXPECT_EQ(item.RevenueType, int(TRevenueType::rtOwnUse));
}

// The detail rows are emptied after the mode starts. A direct OnRevenueTypeChangeSelection(202)
// then finds no row: nothing is sent and the cannot-mark message shows.
TEST_F(OrderPanel, MarkingALineThatIsGoneSendsNothing)
{
    order(3, {shopLine(202, 7, "Cola", "2.5")});
    panel->Bind(-1);
    TMsg::Send(TRevenueTypeSelectTypeMessage{TRevenueType::rtDamaged, QStringLiteral("Beschadigd")});
    ASSERT_TRUE(module->TableOrderDetails->fillFromJson(QJsonValue(QJsonArray{}), QString()));
    panel->OnRevenueTypeChangeSelection(202);
    EXPECT_TRUE(updated.isEmpty());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Dit product kan niet gemarkeerd worden.")});
}

// With no lines the hint and the status label show, and the order number is hidden. No tables box
// exists until the member row carries HasBarRegisterModule and one horeca table is in the order.
// The next bind then builds the box with FirstTableId 5, the drop-reservation button, and "-" for
// a seat count of 0.
TEST_F(OrderPanel, EmptyOrderShowsTheHintOrTheTableBoxWithItsCancelButton)
{
    order(3, {});
    panel->StatusText = QStringLiteral("Nieuwe verkoop");
    panel->Bind(-1);
    EXPECT_FALSE(panel->lblNoItems->isHidden());
    EXPECT_EQ(panel->lblNoItems->text(), QStringLiteral("Sla een kaart of een product aan."));
    EXPECT_FALSE(panel->lblStatus->isHidden());
    EXPECT_TRUE(panel->edOrderNr->isHidden());
    EXPECT_EQ(panel->frmOrderTables, nullptr);

    MemTable *member = module->TableMember;
    // A member row with HasBarRegisterModule true is the condition under which the bind below
    // builds the tables box.
    member->open();
    member->append();
    member->setValue(QStringLiteral("HasBarRegisterModule"), true);
    ASSERT_TRUE(member->post());
    ASSERT_TRUE(module->tblHorecaTablesInOrder->fillFromJson(
        QJsonValue(QJsonArray{QJsonObject{{"Id", 5}, {"TableName", "Tafel 5"}, {"SeatCount", 0}}}), QString()));
    panel->Bind(-1);
    ASSERT_NE(panel->frmOrderTables, nullptr);
    EXPECT_EQ(panel->frmOrderTables->FirstTableId, 5);
    EXPECT_FALSE(panel->btnDropReservation->isHidden());
    const QList<QLabel *> seats = panel->frmOrderTables->findChildren<QLabel *>(QStringLiteral("lblSeats"));
    ASSERT_EQ(seats.size(), 1);
    EXPECT_EQ(seats.first()->text(), QStringLiteral("-"));
    // The hint stands in the lines' view below the tables box, in a tall cart and a short one,
    // bound at that height or resized to it.
    for (const int height : {600, 300, 220}) {
        SCOPED_TRACE(height);
        for (const bool bindAfter : {false, true}) {
            panel->resize(400, height);
            if (bindAfter)
                panel->Bind(-1);
            // Lets the resize and layout events run before any geometry is read.
            QCoreApplication::processEvents();
            ASSERT_FALSE(panel->lblNoItems->isHidden());
            // The tables box's rectangle in panel coordinates: its top-left corner mapped to the
            // panel, with its own size.
            const QRect tables(panel->frmOrderTables->mapTo(panel, QPoint(0, 0)), panel->frmOrderTables->size());
            EXPECT_FALSE(panel->lblNoItems->geometry().intersects(tables))
                << "hint at " << panel->lblNoItems->y() << ", tables box down to " << tables.bottom();
            // QRect::bottom is top + height - 1, so height() - 1 is the last pixel row inside the
            // panel.
            EXPECT_LE(panel->lblNoItems->geometry().bottom(), panel->height() - 1);
        }
    }
}

// With two lines the group's full height is 36 + 24 + 26 + 26 = 112, and collapsed it is 88. Only
// a title click toggles a group; a click on a line leaves it alone. SwitchExpand collapses all
// groups and hides their lines. The collapsed state survives a rebind, and a second SwitchExpand
// restores 112.
TEST_F(OrderPanel, CollapsedGroupsStayCollapsedAcrossBinds)
{
    order(3, {line(101, 1, "Hamlet", 1, "Normaal", "10"), line(102, 1, "Hamlet", 1, "Normaal", "10")});
    panel->Bind(-1);
    TFrameOrderItemTicket *group = panel->fOrderItemList.first();
    EXPECT_EQ(group->OriginalHeight, 36 + 24 + 26 + 26);
    QTest::mouseClick(panel->TicketDetails.first()->lblPrice, Qt::LeftButton);
    EXPECT_EQ(group->height(), group->OriginalHeight) << "a click on a line leaves its group alone";
    QTest::mouseClick(group->lblTitle, Qt::LeftButton);
    EXPECT_EQ(group->height(), 88) << "a click on the title collapses the group";
    QTest::mouseClick(group->lblTitle, Qt::LeftButton);
    EXPECT_EQ(group->height(), group->OriginalHeight);
    panel->SwitchExpand();
    EXPECT_EQ(group->height(), 88);
    EXPECT_TRUE(group->LayoutLines->isHidden());
    panel->Bind(-1);
    EXPECT_EQ(panel->fOrderItemList.first()->height(), 88);
    panel->SwitchExpand();
    EXPECT_EQ(panel->fOrderItemList.first()->height(), 36 + 24 + 26 + 26);
}

// The three Cola rows show as one frame, and one click on its mark unchecks all three rows.
// OrderCalcTotals then counts 0 checked rows and a zero sum.
TEST_F(OrderPanel, UncheckingAMergedProductLineUnchecksEveryRowOfIt)
{
    order(3, {shopLine(203, 7, "Cola", "2.5"), shopLine(202, 7, "Cola", "2.5"), shopLine(201, 7, "Cola", "2.5")});
    panel->Bind(-1);
    ASSERT_EQ(panel->ProductDetails.size(), 1);
    QTest::mouseClick(panel->ProductDetails.first()->btnSelect, Qt::LeftButton);
    module->OrderCalcTotals();
    EXPECT_EQ(module->CurrentCountSelectedOrderDetails, 0);
    EXPECT_TRUE(module->CurrentSumSelectedOrderDetails.isZero());
}

TEST_F(OrderPanel, FadeOnlyForTheNamedLineOrTheWholeCart)
{
    order(3, {line(102, 1, "Hamlet", 1, "Normaal", "10"), line(101, 1, "Hamlet", 1, "Normaal", "10")});
    panel->Bind(101);
    ASSERT_EQ(panel->TicketDetails.size(), 2);
    EXPECT_EQ(panel->TicketDetails.at(0)->graphicsEffect(), nullptr);
    EXPECT_NE(panel->TicketDetails.at(1)->graphicsEffect(), nullptr);
    EXPECT_TRUE(panel->TicketDetails.at(1)->IsLastAdded);

    panel->Bind(-1);
    for (TFrameOrderItemTicketDetail *ticket : panel->TicketDetails)
        EXPECT_EQ(ticket->graphicsEffect(), nullptr);
}

// Rows 12 and 11 match in type and price, yet BookedBackIn 55 keeps them in separate frames. The
// booked-back frame has its select button disabled and its booked-back button shown. Checking the
// live frame sets IsChecked only on row 12; row 11 stays false.
TEST_F(OrderPanel, CheckingALiveProductNeverSelectsItsBookedBackTwin)
{
    QJsonObject live = shopLine(12, 7, "Koffie", "2.5");
    live["IsChecked"] = false;
    QJsonObject bookedBack = shopLine(11, 7, "Koffie", "2.5");
    bookedBack["IsChecked"] = false;
    bookedBack["BookedBackIn"] = 55;
    order(3, {live, bookedBack});
    panel->Bind(-1);

    ASSERT_EQ(panel->ProductDetails.size(), 2);
    EXPECT_FALSE(panel->ProductDetails.at(1)->btnSelect->isEnabled());
    EXPECT_FALSE(panel->ProductDetails.at(1)->btnBookedBackIn->isHidden());
    QTest::mouseClick(panel->ProductDetails.at(0)->btnSelect, Qt::LeftButton);

    MemTable *lines = module->TableOrderDetails;
    ASSERT_TRUE(lines->locate(QStringLiteral("OrderItemId"), 12));
    EXPECT_TRUE(lines->asBoolean(QStringLiteral("IsChecked")));
    ASSERT_TRUE(lines->locate(QStringLiteral("OrderItemId"), 11));
    EXPECT_FALSE(lines->asBoolean(QStringLiteral("IsChecked"))) << "a booked-back row is never selected again";
}

TEST_F(OrderPanel, RoommapButtonMakesTheGroupsShowCurrent)
{
    // The order came from the history: its show is not in today's show list, so only the
    // group knows its title and start.
    QJsonObject hamlet = line(101, 5, "Hamlet", 1, "Normaal", "10");
    // With HasRoommap the group shows its roommap button.
    hamlet["HasRoommap"] = true;
    hamlet["RoommapSeat"] = "12";
    order(3, {hamlet});
    // The current-show globals point at another show before the bind; the click must overwrite
    // them from the group.
    CurrentShowId = 9;
    CurrentShowTitle = QStringLiteral("Faust");
    CurrentShowStart = QDateTime(QDate(2026, 1, 2), QTime(14, 0));
    CurrentShowLocation = QStringLiteral("Kleine zaal");
    panel->Bind(-1);

    struct Seen {
        int id;
        QString title;
        QDateTime start;
        QString location;
    };
    std::optional<Seen> seen;
    // The subscriber copies the globals at the moment the message arrives, showing they were set
    // before TShowRoommapMessage was sent.
    const int subscription = TMsg::Subscribe<TShowRoommapMessage>([&seen](const TShowRoommapMessage &) {
        seen = Seen{CurrentShowId, CurrentShowTitle, CurrentShowStart, CurrentShowLocation};
    });
    ASSERT_EQ(panel->fOrderItemList.size(), 1);
    QTest::mouseClick(panel->fOrderItemList.first()->btnRoommap, Qt::LeftButton);
    TMsg::Unsubscribe<TShowRoommapMessage>(subscription);

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->id, 5);
    EXPECT_EQ(seen->title, QStringLiteral("Hamlet"));
    // The start compared is the line's ShowDateTimeStart, 2026-12-12 at 20:00.
    EXPECT_EQ(seen->start, QDateTime(QDate(2026, 12, 12), QTime(20, 0)));
    EXPECT_EQ(seen->location, QStringLiteral("Zaal 1"));
    // The current-show values are globals that outlive the test, so they are reset for later
    // tests.
    CurrentShowId = 0;
    CurrentShowStart = QDateTime();
    ClearCommonTexts();
}

// Loads each line with every optional part: barcode and external codes, seat data with rank, a
// booked-back ticket with rebook order and extra info, and a booked-back gift card. The shop row
// 201 has the highest id, so the Bar group comes first and Hamlet is at index 1. Two groups, three
// tickets and one product make the six frames checked.
TEST_F(OrderPanel, EveryShownPartOfALineStaysWithinIt)
{
    QJsonObject coded = line(104, 1, "Hamlet", 1, "Normaal", "10");
    coded["Barcode"] = "8712345";
    coded["ExternalType"] = 60;
    coded["ExternalRef1"] = "A1";
    coded["ExternalRef2"] = "ZOMER";
    coded["HasRoommap"] = true;
    QJsonObject seated = line(103, 1, "Hamlet", 1, "Normaal", "10");
    seated["HasRoommap"] = true;
    seated["RoommapSeat"] = "12";
    seated["RoommapRow"] = "4";
    seated["RoommapSection"] = "Parterre";
    seated["RankName"] = "Rang 1";
    QJsonObject bookedBack = line(102, 1, "Hamlet", 1, "Normaal", "10");
    bookedBack["BookedBackIn"] = 31;
    bookedBack["OrderItemRebookOrderId"] = 20002;
    bookedBack["ExtraInfo"] = "retour";
    bookedBack["HasRoommap"] = true;
    QJsonObject gift = shopLine(201, 7, "Cadeaukaart", "25");
    gift["ExternalType"] = 2;
    gift["ExternalRef1"] = "GK1";
    gift["BookedBackIn"] = 32;
    order(3, {coded, seated, bookedBack, gift});
    panel->Bind(-1);
    QCoreApplication::processEvents();

    ASSERT_EQ(panel->fOrderItemList.size(), 2);
    EXPECT_EQ(panel->fOrderItemList.at(1)->ShowId, 1);
    EXPECT_FALSE(panel->fOrderItemList.at(1)->btnRoommap->isHidden());
    // Each show group (id 0 below) and each of its lines.
    QList<std::pair<QFrame *, int>> lines;
    for (TFrameOrderItemTicket *group : panel->fOrderItemList)
        lines.append({group, 0});
    for (TFrameOrderItemTicketDetail *ticket : panel->TicketDetails)
        lines.append({ticket, ticket->OrderItemId});
    for (TFrameOrderItemProductDetail *product : panel->ProductDetails)
        lines.append({product, product->OrderItemId});
    ASSERT_EQ(lines.size(), 6);
    // Every visible part must fit in its direct parent's rectangle, and so row by row within the
    // line. Each visible label must also be at least one font line high.
    for (const auto &[frame, id] : lines) {
        // Forces the frame's pending layout to apply, so geometry reflects the current contents.
        frame->layout()->activate();
        for (QWidget *part : frame->findChildren<QWidget *>()) {
            if (!part->isVisibleTo(frame))
                continue;
            // Within its row, and so (row by row) within the line.
            const QWidget *row = part->parentWidget();
            EXPECT_TRUE(row->rect().contains(part->geometry()))
                << part->objectName().toStdString() << " of line " << id << " at " << part->y() << " height "
                << part->height() << " in " << row->objectName().toStdString() << " of " << row->height();
            if (auto *text = qobject_cast<QLabel *>(part)) {
                EXPECT_GE(text->height(), text->fontMetrics().height()) << text->objectName().toStdString();
            }
        }
    }
    EXPECT_EQ(panel->TicketDetails.at(0)->height(), 3 * 26) << "number row and the action code";
    EXPECT_FALSE(panel->TicketDetails.at(0)->lblExtraInfo->isHidden());
}

// Sixty lines (ids 160 down to 101) make a long list. After a wait until the scroll range passes
// 300, the bar is pushed to its maximum, the end value most at risk of clamping. Closing the
// ticket-type popup with -1 (no choice) followed by a bind must keep that position, both right
// away and after pending layout events run.
TEST_F(OrderPanel, ScrollPositionSurvivesATicketTypeChange)
{
    QJsonArray many;
    for (int id = 160; id > 100; --id)
        many.append(line(id, 1, "Hamlet", 1, "Normaal", "10"));
    order(3, many);
    panel->Bind(-1);
    QScrollBar *bar = panel->ScrollBox->verticalScrollBar();
    // waitUntil polls until the lines are laid out and the range has grown; the ASSERT stops the
    // test if it never does.
    ASSERT_TRUE(testsupport::waitUntil([bar] { return bar->maximum() > 300; }));
    bar->setValue(bar->maximum());
    const int remembered = bar->value();

    // The list closes without a choice: the position is remembered all the same. At the very
    // end of the range it is the first to be clamped: neither right after the bind nor once the
    // new lines are laid out.
    panel->cmbChangeTicketTypeClosePopup(-1);
    panel->Bind(-1);
    EXPECT_EQ(bar->value(), remembered);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), remembered);
}

// --- Updating in place: a bind changes only what differs from what the panel shows.

// The frames a bind left, to tell which ones a later bind kept.
// The ids of a group's lines as they stand, top down.
QList<int> stackedIdsOf(TFrameOrderItemTicket *group)
{
    QList<int> ids;
    // Reads the lines in layout index order, which is their stacking on screen, unlike the child
    // order shownIdsOfGroup walks.
    QLayout *lines = group->LayoutLines->layout();
    for (int i = 0; i < lines->count(); ++i) {
        if (auto *ticket = qobject_cast<TFrameOrderItemTicketDetail *>(lines->itemAt(i)->widget()))
            ids.append(ticket->OrderItemId);
        if (auto *product = qobject_cast<TFrameOrderItemProductDetail *>(lines->itemAt(i)->widget()))
            ids.append(product->OrderItemId);
    }
    return ids;
}

// A snapshot of the frames after a bind: groups in panel order and line frames by id. QPointers
// turn null once a frame is deleted. Comparing two snapshots tells which frames a later bind kept,
// replaced or destroyed. A merged product frame is entered only under its own OrderItemId.
struct ShownFrames {
    QList<QPointer<TFrameOrderItemTicket>> groups;
    QHash<int, QPointer<QFrame>> lines;  // by order item id

    explicit ShownFrames(const TframeOrderItems &panel)
    {
        for (TFrameOrderItemTicket *group : panel.fOrderItemList)
            groups.append(group);
        for (TFrameOrderItemTicketDetail *ticket : panel.TicketDetails)
            lines.insert(ticket->OrderItemId, ticket);
        for (TFrameOrderItemProductDetail *product : panel.ProductDetails)
            lines.insert(product->OrderItemId, product);
    }
};

TEST_F(OrderPanel, AChangedLineGetsANewFrameAndEveryOtherFrameStays)
{
    order(3, {line(101, 1, "Hamlet", 1, "Normaal", "10"), line(102, 1, "Hamlet", 2, "CJP", "8"),
              line(103, 2, "Faust", 1, "Normaal", "12"), shopLine(201, 7, "Cola", "2.5")});
    panel->Bind(-1);
    const ShownFrames before(*panel);
    ASSERT_EQ(before.groups.size(), 3);
    ASSERT_EQ(before.lines.size(), 4);

    // The server answers the ticket-type change of line 102 with the whole order again.
    order(3, {line(101, 1, "Hamlet", 1, "Normaal", "10"), line(102, 1, "Hamlet", 3, "Senior", "7"),
              line(103, 2, "Faust", 1, "Normaal", "12"), shopLine(201, 7, "Cola", "2.5")});
    panel->Bind(-1);

    const ShownFrames after(*panel);
    EXPECT_EQ(after.groups, before.groups) << "every group keeps its frame, in its place";
    // The old frame leaves the screen at once and is deleted later (its own click may be what
    // changed the line).
    ASSERT_FALSE(before.lines.value(102).isNull());
    EXPECT_FALSE(before.lines.value(102)->isVisible()) << "the changed line's old frame is gone from the screen";
    testsupport::processDeferredDeletes();
    EXPECT_TRUE(before.lines.value(102).isNull()) << "the changed line's old frame is gone";
    ASSERT_FALSE(after.lines.value(102).isNull());
    EXPECT_NE(after.lines.value(102).data(), nullptr);
    for (int id : {101, 103, 201})
        EXPECT_EQ(after.lines.value(id).data(), before.lines.value(id).data()) << "line " << id << " was not touched";
    auto *changed = qobject_cast<TFrameOrderItemTicketDetail *>(after.lines.value(102).data());
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->lblTicketName->text(), QStringLiteral("Senior"));
    EXPECT_EQ(changed->TicketTypeId, 3);
    const auto hamlet = std::find_if(panel->fOrderItemList.begin(), panel->fOrderItemList.end(),
                                     [](TFrameOrderItemTicket *group) { return group->ShowId == 1; });
    ASSERT_NE(hamlet, panel->fOrderItemList.end());
    EXPECT_EQ(stackedIdsOf(*hamlet), (QList<int>{102, 101}))
        << "the new frame stands where the old one stood";
}

// Three rebinds in turn. Adding 103 keeps the Hamlet frame: badge 3, height up by 26, stack 103,
// 102, 101, and only 103 fades in and is IsLastAdded. Adding Faust (104) inserts a group above,
// keeps all Hamlet line frames and clears 103's last-added mark. Removing Faust destroys its group
// within the bind, without a deferred-delete flush, and leaves exactly the line frames of the
// three-line snapshot.
TEST_F(OrderPanel, AnAddedLineAndAnAddedOrRemovedShowLeaveTheOtherFramesAlone)
{
    order(3, {line(102, 1, "Hamlet", 1, "Normaal", "10"), line(101, 1, "Hamlet", 1, "Normaal", "10")});
    panel->Bind(-1);
    const ShownFrames first(*panel);
    TFrameOrderItemTicket *hamlet = panel->fOrderItemList.first();
    const int twoLinesHigh = hamlet->OriginalHeight;

    // One more ticket of the same show: one new frame, the badge and the height follow.
    order(3, {line(103, 1, "Hamlet", 1, "Normaal", "10"), line(102, 1, "Hamlet", 1, "Normaal", "10"),
              line(101, 1, "Hamlet", 1, "Normaal", "10")});
    panel->Bind(103);
    ASSERT_EQ(panel->fOrderItemList.size(), 1);
    EXPECT_EQ(panel->fOrderItemList.first(), hamlet);
    EXPECT_EQ(hamlet->lblCount->text(), QStringLiteral("3"));
    EXPECT_EQ(hamlet->OriginalHeight, twoLinesHigh + 26);
    EXPECT_EQ(hamlet->height(), hamlet->OriginalHeight);
    EXPECT_EQ(stackedIdsOf(hamlet), (QList<int>{103, 102, 101}));
    const ShownFrames added(*panel);
    EXPECT_EQ(added.lines.value(101).data(), first.lines.value(101).data());
    EXPECT_EQ(added.lines.value(102).data(), first.lines.value(102).data());
    ASSERT_EQ(panel->TicketDetails.size(), 3);
    EXPECT_TRUE(panel->TicketDetails.at(0)->IsLastAdded);
    EXPECT_NE(panel->TicketDetails.at(0)->graphicsEffect(), nullptr) << "only the new line fades in";
    EXPECT_EQ(panel->TicketDetails.at(1)->graphicsEffect(), nullptr);

    // A ticket of another show adds a group above; the first group keeps its frame and lines.
    order(3, {line(104, 2, "Faust", 1, "Normaal", "12"), line(103, 1, "Hamlet", 1, "Normaal", "10"),
              line(102, 1, "Hamlet", 1, "Normaal", "10"), line(101, 1, "Hamlet", 1, "Normaal", "10")});
    panel->Bind(104);
    ASSERT_EQ(panel->fOrderItemList.size(), 2);
    EXPECT_EQ(panel->fOrderItemList.at(0)->ShowId, 2);
    EXPECT_EQ(panel->fOrderItemList.at(1), hamlet);
    EXPECT_FALSE(panel->TicketDetails.at(1)->IsLastAdded) << "the mark of the last add belongs to that add";
    const ShownFrames twoShows(*panel);
    for (int id : {101, 102, 103})
        EXPECT_EQ(twoShows.lines.value(id).data(), added.lines.value(id).data());
    // Both groups share one parent layout; a lower index there means stacked higher.
    QLayout *stack = hamlet->parentWidget()->layout();
    EXPECT_LT(stack->indexOf(panel->fOrderItemList.at(0)), stack->indexOf(hamlet)) << "the stacking follows the new order";

    // The last ticket of the first show goes: its group goes, the other stays as it was.
    QPointer<TFrameOrderItemTicket> faust = panel->fOrderItemList.at(0);
    order(3, {line(103, 1, "Hamlet", 1, "Normaal", "10"), line(102, 1, "Hamlet", 1, "Normaal", "10"),
              line(101, 1, "Hamlet", 1, "Normaal", "10")});
    panel->Bind(-1);
    EXPECT_TRUE(faust.isNull());
    ASSERT_EQ(panel->fOrderItemList.size(), 1);
    EXPECT_EQ(panel->fOrderItemList.first(), hamlet);
    // QHash equality compares the stored pointers, so the same three frames, and no others, must
    // remain.
    EXPECT_EQ(ShownFrames(*panel).lines, added.lines);
}

TEST_F(OrderPanel, ALineMakesOnlyThePartsItShows)
{
    QJsonObject bookedBack = line(102, 1, "Hamlet", 1, "Normaal", "10");
    bookedBack["BookedBackIn"] = 31;
    bookedBack["ExtraInfo"] = "retour";
    order(3, {line(101, 1, "Hamlet", 1, "Normaal", "10"), bookedBack});
    panel->Bind(-1);
    ASSERT_EQ(panel->TicketDetails.size(), 2);
    TFrameOrderItemTicketDetail *plain = panel->TicketDetails.at(1);
    ASSERT_EQ(plain->OrderItemId, 101);
    EXPECT_EQ(plain->findChildren<QPushButton *>().size(), 1) << "only the check mark";
    EXPECT_EQ(plain->lblExtraInfo, nullptr);
    EXPECT_EQ(plain->LayoutDetail, nullptr);
    EXPECT_EQ(plain->height(), 26);

    TFrameOrderItemTicketDetail *back = panel->TicketDetails.at(0);
    ASSERT_NE(back->btnBookedBackIn, nullptr);
    EXPECT_FALSE(back->btnBookedBackIn->isHidden());
    EXPECT_EQ(back->btnRebookBy, nullptr);
    EXPECT_EQ(back->btnBookbackBy, nullptr);
    ASSERT_NE(back->lblExtraInfo, nullptr);
    EXPECT_EQ(back->lblExtraInfo->text(), QStringLiteral("retour"));
    EXPECT_EQ(back->height(), 3 * 26);
}

// At the narrowest the cart gets (the window at 800x600) the lines are as wide as their short
// texts whole, and the cart scrolls sideways to them: prices, statuses, badges and the ticket
// number read whole, and only a long name or title gives way, cut with "…" and whole in its hint.
TEST_F(OrderPanel, ANarrowCartScrollsSidewaysRatherThanCutAShortText)
{
    // Long name and title that cannot fit at 240 pixels; they are expected to be the only cut
    // texts.
    const QString name = QStringLiteral("Volwassen met korting voor leden van de vereniging");
    const QString title = QStringLiteral("Een voorstelling met een heel lange titel");
    QJsonArray lines;
    for (int i = 0; i < 8; ++i) {
        QJsonObject seated = line(101 + i, 1, "Een voorstelling met een heel lange titel", 1,
                                  "Volwassen met korting voor leden van de vereniging", "32.50");
        // A distinct barcode per line from the loop index, so each line shows a ticket number.
        seated["Barcode"] = QStringLiteral("20000098040%1").arg(i);
        seated["HasRoommap"] = true;
        seated["RankName"] = "1e rang";
        seated["TicketScanStatus"] = "Nee";
        lines.append(seated);
    }
    order(3, lines);
    // Shrunk before the bind, so the first layout already runs at the narrow width.
    panel->resize(240, 300);
    panel->Bind(-1);
    // Three passes let nested layouts and scroll-area resizes settle before widths are read.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    QScrollArea *box = panel->ScrollBox;
    ASSERT_TRUE(box->verticalScrollBar()->isVisible()) << "the case is a cart that scrolls";
    EXPECT_TRUE(box->horizontalScrollBar()->isVisible());
    QWidget *content = box->widget();
    EXPECT_GT(content->width(), box->viewport()->width());
    // Right edge of a widget in the scroll content's coordinates: its top-right corner mapped to
    // `content`.
    auto rightEdge = [content](QWidget *widget) { return widget->mapTo(content, QPoint(widget->width(), 0)).x(); };
    ASSERT_EQ(panel->TicketDetails.size(), 8);
    for (TFrameOrderItemTicketDetail *ticket : std::as_const(panel->TicketDetails)) {
        EXPECT_GE(ticket->lblPrice->width(), ticket->lblPrice->sizeHint().width());
        EXPECT_GE(ticket->lblScanStatus->width(), ticket->lblScanStatus->sizeHint().width());
        EXPECT_LE(rightEdge(ticket->lblPrice), content->width());
        EXPECT_TRUE(ticket->lblTicketName->IsElided());
        EXPECT_EQ(ticket->lblTicketName->FullText(), name);
        EXPECT_EQ(ticket->lblTicketName->toolTip(), name);
        ASSERT_NE(ticket->lblTicketNumber, nullptr);
        EXPECT_FALSE(ticket->lblTicketNumber->IsElided());
        EXPECT_LE(rightEdge(ticket->lblTicketNumber), content->width());
    }
    ASSERT_EQ(panel->fOrderItemList.size(), 1);
    TFrameOrderItemTicket *group = panel->fOrderItemList.first();
    EXPECT_TRUE(group->lblTitle->IsElided());
    EXPECT_EQ(group->lblTitle->toolTip(), title);
    EXPECT_GE(group->lblCount->width(), group->lblCount->sizeHint().width());
    EXPECT_LE(rightEdge(group->lblCount), content->width());
    EXPECT_TRUE(group->lblTime->FullText().endsWith(QStringLiteral(" / Zaal 1")));
}

// Reuses the panel fixture for its data module, order rows and host without adding anything.
class OrderDetailActions : public OrderPanel {};

// The count spin box runs 1..500 and starts at 1. Set to 3, Select calls the refresh hook once.
// Only the first three rows in table order (104, 103, 102) end checked; the fourth (101) ends
// unchecked.
TEST_F(OrderDetailActions, SelectChecksTheFirstLinesInTableOrder)
{
    order(3, {line(104, 1, "Hamlet", 1, "Normaal", "10"), line(103, 1, "Hamlet", 1, "Normaal", "10"),
              line(102, 1, "Hamlet", 1, "Normaal", "10"), line(101, 1, "Hamlet", 1, "Normaal", "10")});
    TframeOrderDetailActions actions;
    int refreshed = 0;
    actions.DoUpdateOrderDetailSelection = [&refreshed] { ++refreshed; };
    EXPECT_EQ(actions.spNumberTickets->minimum(), 1);
    EXPECT_EQ(actions.spNumberTickets->maximum(), 500);
    EXPECT_EQ(actions.spNumberTickets->value(), 1);

    actions.spNumberTickets->setValue(3);
    QTest::mouseClick(actions.btnSelect, Qt::LeftButton);
    EXPECT_EQ(refreshed, 1);
    QList<bool> marks;
    for (int row = 0; row < module->TableOrderDetails->recordCount(); ++row)
        marks.append(module->TableOrderDetails->valueAt(row, QStringLiteral("IsChecked")).toBool());
    EXPECT_EQ(marks, (QList<bool>{true, true, true, false}));
}

// A finished order with every mark cleared by both module calls. Set-scanned then finds no checked
// line: neither DoClose nor DoAfterMutate runs, even after queued events are processed. With no
// roles loaded, the rebook button stays hidden.
TEST_F(OrderDetailActions, StatusChangeWithoutCheckedLinesKeepsThePanelOpen)
{
    order(0, {line(101, 1, "Hamlet", 1, "Normaal", "10")});
    module->SetAllCheckedToFalse();
    module->OrderSelectAllItems(false);
    TframeOrderDetailActions actions;
    int closed = 0, mutated = 0;
    actions.DoClose = [&closed] { ++closed; };
    actions.DoAfterMutate = [&mutated] { ++mutated; };
    QTest::mouseClick(actions.btnSetScanned, Qt::LeftButton);
    // Processes queued events so any close or mutate callback scheduled by the click would have
    // run before the counts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(mutated, 0);
    EXPECT_TRUE(actions.btnRebook->isHidden()) << "no right and no rebook payment type";
}

} // namespace
