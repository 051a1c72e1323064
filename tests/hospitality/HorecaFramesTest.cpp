#include "core/uDmHelper.h"
#include "hospitality/uDmHorecaRetail.h"
#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCell.h"
#include "hospitality/uFrameHorecaRetailMatrixCells.h"
#include "platform/MemTable.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"
#include "ui/FrameFactory.h"
#include "ui/TLGrids.h"
#include "ui/uFormBase.h"
#include "ui/uSimpleTextDialog.h"

#include <gmock/gmock.h>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <ostream>

using testsupport::waitUntil;

namespace {

class HorecaFramesTest : public testsupport::TillModulesFixture {
protected:
    void SetUp() override
    {
        TillModulesFixture::SetUp();
        loginMember();
        loginUser(QStringLiteral("bar"));
        helper->LoadSettings();
        IsHorecaRetailMode = true;
        listen<TOrderItem>([this](const TOrderItem &item) { published.append(item); });
        listen<TNotificationItem>([this](const TNotificationItem &n) { notifications.append(n.msg); });
        listen<TRevenueTypeSelectTypeMessage>([this](const TRevenueTypeSelectTypeMessage &) { ++markings; });
    }
    void TearDown() override
    {
        IsHorecaRetailMode = false;
        TillModulesFixture::TearDown();
    }

    TFrameHorecaRetail *boundFrame()
    {
        auto *frame = new TFrameHorecaRetail(host.get());
        frame->resize(900, 700);
        frame->show();
        frame->Bind();
        EXPECT_TRUE(waitUntil([&] { return !frame->CategoryButtons().isEmpty(); }));
        return frame;
    }

    testsupport::HostForm host;
    QList<TOrderItem> published;
    QStringList notifications;
    int markings = 0;
};

TEST_F(HorecaFramesTest, CategoriesAndMatricesFollowTheServersLayout)
{
    TFrameHorecaRetail *frame = boundFrame();
    EXPECT_EQ(frame->CategoryButtons().size(), 7);  // "Geen categorie" gets none
    EXPECT_EQ(frame->CategoryButtonRowCount(), 2);
    ASSERT_TRUE(frame->ActiveMatrix());
    EXPECT_EQ(frame->ActiveMatrix()->CategoryId, 1);
    EXPECT_EQ(frame->ActiveMatrix()->ListMatrixCells.size(), 4);

    frame->CategoryButtons().at(1)->click();  // Fris: Tonic lies in column 6
    EXPECT_EQ(frame->ActiveMatrix()->CategoryId, 2);
    EXPECT_FALSE(frame->ActiveMatrix()->ListMatrixCells.contains(88015));
    frame->CategoryButtons().at(4)->click();  // Snacks: a product on row 4, one for the matrix only
    TframeHorecaRetailMatrixCells *snacks = frame->ActiveMatrix();
    EXPECT_TRUE(snacks->ListMatrixCells.contains(88043));
    EXPECT_EQ(snacks->RowCount(), 4);
    EXPECT_EQ(snacks->GridPanelMatrix->height(), 4 * 112);
    frame->CategoryButtons().at(2)->click();  // Wijn: the bottle is for the grid only
    EXPECT_FALSE(frame->ActiveMatrix()->ListMatrixCells.contains(88024));
}

TEST_F(HorecaFramesTest, ABarcodeWithEnterAddsExactlyOnce)
{
    TFrameHorecaRetail *frame = boundFrame();
    frame->SetShopDisplayMode(TShopDisplayMode::sdmGrid);
    EXPECT_EQ(helper->TableSettings->asInteger("ShopDisplayMode"), 1);
    QTest::keyClicks(frame->tbSearchEdit, QStringLiteral("8710000000011"));
    QTest::keyClick(frame->tbSearchEdit, Qt::Key_Return);
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().TicketTypeId, 88001);
    EXPECT_TRUE(frame->tbSearchEdit->text().isEmpty());
    // An unknown code only clears the box.
    QTest::keyClicks(frame->tbSearchEdit, QStringLiteral("123"));
    QTest::keyClick(frame->tbSearchEdit, Qt::Key_Return);
    EXPECT_EQ(published.size(), 1);
    EXPECT_TRUE(frame->tbSearchEdit->text().isEmpty());
}

TEST_F(HorecaFramesTest, BookBackModeAndSoldOutProductsRefuse)
{
    TFrameHorecaRetail *frame = boundFrame();
    frame->AddProductToCart(88004, TDiscountType::dtNone);  // sold out
    EXPECT_EQ(notifications, QStringList{QStringLiteral("Niet beschikbaar")});
    module->CurrentTilloraMode = TTilloraMode::TerugboekenBM;
    notifications.clear();
    frame->ActiveMatrix()->ListMatrixCells.value(88001)->btnShopProductTemplate->click();
    EXPECT_EQ(notifications, QStringList{QStringLiteral("Niet mogelijk, oudere transactie actief")});
    EXPECT_TRUE(published.isEmpty());
}

// The row of a product in the product grid, -1 when it is not shown.
int gridRowOf(TTLGrid *grid, const QString &name)
{
    const int column = grid->ColumnOfCaption(QStringLiteral("Naam"));
    for (int row = 0; row < grid->RowCount(); ++row)
        if (grid->CellText(column, row) == name)
            return row;
    return -1;
}

QString focusedProduct(TTLGrid *grid)
{
    const QModelIndex current = grid->currentIndex();
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    if (!current.isValid()
        || std::none_of(selected.begin(), selected.end(), [&](const QModelIndex &i) { return i.row() == current.row(); }))
        return {};
    return grid->CellText(grid->ColumnOfCaption(QStringLiteral("Naam")), current.row());
}

TEST_F(HorecaFramesTest, TheProductGridKeepsTheCashiersWidthsAndFocusedProduct)
{
    helper->SaveAppSettings(QStringLiteral("GridList"), {{QStringLiteral("Naam"), QStringLiteral("Visible"), QStringLiteral("260")}});
    TFrameHorecaRetail *frame = boundFrame();
    frame->SetShopDisplayMode(TShopDisplayMode::sdmGrid);
    TTLGrid *grid = frame->GridList;
    EXPECT_EQ(grid->ColumnCaption(1), QStringLiteral("Naam"));
    EXPECT_EQ(grid->columnWidth(grid->ColumnOfCaption(QStringLiteral("Naam"))), 260);
    EXPECT_TRUE(grid->isColumnHidden(0));  // the product id a click reads
    // The view types: the bottle is for the grid, the chips are not.
    EXPECT_GE(gridRowOf(grid, QStringLiteral("Fles rode wijn")), 0);
    EXPECT_EQ(gridRowOf(grid, QStringLiteral("Chips")), -1);

    // A drag of a column's edge is kept for the next run.
    QHeaderView *header = grid->horizontalHeader();
    const int barcode = grid->ColumnOfCaption(QStringLiteral("Barcode"));
    const int edge = header->sectionViewportPosition(barcode) + header->sectionSize(barcode) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 30, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
    const int dragged = grid->columnWidth(barcode);
    bool saved = false;
    for (const TAppSetting &s : helper->LoadAppSettings(QStringLiteral("GridList")))
        saved = saved || (s.Id == QStringLiteral("Barcode") && s.Value == QString::number(dragged));
    EXPECT_TRUE(saved);

    // A touch on a row adds the product, and the row stays focused over every refresh.
    const int row = gridRowOf(grid, QStringLiteral("Speciaalbier"));
    ASSERT_GE(row, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, row).center());
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().TicketTypeId, 88002);
    EXPECT_EQ(focusedProduct(grid), QStringLiteral("Speciaalbier"));
    int loads = 0;
    listen<THorecaProductsLoaded>([&](const THorecaProductsLoaded &) { ++loads; });
    frame->btnShowListRefresh->click();
    ASSERT_TRUE(waitUntil([&] { return loads == 1 && !host->IsBusyMaskShown(); }));
    EXPECT_EQ(focusedProduct(grid), QStringLiteral("Speciaalbier"));
    // A search moves it up; one that hides it focuses the first row, and clearing the search
    // brings the product back into focus.
    QTest::keyClicks(frame->tbSearchEdit, QStringLiteral("bier"));
    EXPECT_EQ(focusedProduct(grid), QStringLiteral("Speciaalbier"));
    EXPECT_LT(gridRowOf(grid, QStringLiteral("Speciaalbier")), row);
    // An added product refreshes the grid and the matrix; the search and the focus stay.
    const int found = grid->RowCount();
    TMsg::Send(TOrderItemAddedMessage{});
    EXPECT_EQ(frame->tbSearchEdit->text(), QStringLiteral("bier"));
    EXPECT_EQ(grid->RowCount(), found);
    EXPECT_EQ(focusedProduct(grid), QStringLiteral("Speciaalbier"));
    QTest::keyClicks(frame->tbSearchEdit, QStringLiteral("xyz"));
    EXPECT_EQ(grid->RowCount(), 0);
    frame->btnClearShowSearchEdit->click();
    EXPECT_EQ(focusedProduct(grid), QStringLiteral("Speciaalbier"));
    EXPECT_EQ(published.size(), 1);
}

struct RightsCase {
    const char *name;
    QStringList roles;
    bool discountComp;
    bool discount;
    bool damages;
};

// The case as the test's name shows it.
void PrintTo(const RightsCase &c, std::ostream *os)
{
    *os << c.name;
}

class RightPanelRightsTest : public HorecaFramesTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(RightPanelRightsTest, ButtonsFollowTheRights)
{
    const RightsCase c = GetParam();
    for (FakeUser &user : server->state().users) {
        if (user.userName == QLatin1String("bar"))
            user.roles = QStringList{QStringLiteral("Sale")} + c.roles;
    }
    loginUser(QStringLiteral("bar"));
    TFrameFactory factory;
    auto *panel = new TFrameHorecaRetailRight(host.get(), &factory);
    panel->show();
    panel->Bind();
    EXPECT_EQ(panel->btnShowDiscountComp->isVisibleTo(panel), c.discountComp);
    EXPECT_EQ(panel->btnDiscount->isVisibleTo(panel->PopupDiscount), c.discount);
    EXPECT_EQ(panel->btnDamaged->isVisibleTo(panel->PopupDiscount), c.damages);
    EXPECT_EQ(panel->btnOwnUse->isVisibleTo(panel->PopupDiscount), c.damages);
    // The table dialogs are not there yet: their buttons stay hidden.
    EXPECT_FALSE(panel->btnTables->isVisibleTo(panel));
    EXPECT_FALSE(panel->btnOpenChecks->isVisibleTo(panel));
    // The marking checks the right itself.
    panel->SelectRevenueType(TRevenueType::rtDamaged, QStringLiteral("Breuk"));
    EXPECT_EQ(markings, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RightPanelRightsTest,
    ::testing::Values(RightsCase{"Neither", {}, false, false, false},
                      RightsCase{"DamagesOnly", {QStringLiteral("HorecaRetailDamages")}, true, false, true},
                      RightsCase{"DiscountsOnly", {QStringLiteral("SecurityUserCanAddDiscountsInTillora")}, true, true, false},
                      RightsCase{"Both",
                                 {QStringLiteral("SecurityUserCanAddDiscountsInTillora"), QStringLiteral("HorecaRetailDamages")},
                                 true, true, true}),
    [](const ::testing::TestParamInfo<RightsCase> &info) { return std::string(info.param.name); });

TEST_F(HorecaFramesTest, MarkingWithoutBarProductsAsksForThemFirst)
{
    TFrameHorecaRetail *frame = boundFrame();
    (void)frame;
    auto *panel = new TFrameHorecaRetailRight(host.get());
    panel->show();
    panel->Bind();
    panel->btnShowDiscountComp->click();
    panel->btnDamaged->click();
    EXPECT_EQ(markings, 0);
    EXPECT_TRUE(waitUntil([&] { return host->findChild<TSimpleTextDialog *>() != nullptr; }));

    // The bill copy of an order that is not open for it.
    notifications.clear();
    panel->btnPrintCurrentSelectedOrder->click();
    EXPECT_FALSE(panel->btnPrintCurrentSelectedOrder->isEnabled());
}

// "−" takes away the newest line of the product that no product discount points at; when every
// line carries one, nothing goes and the cashier is told why.
TEST_F(HorecaFramesTest, MinusOnAProductWhoseEveryLineHasADiscountSaysWhy)
{
    TFrameHorecaRetail *frame = boundFrame();
    QList<int> deleted;
    listen<TDeleteShopOrderItem>([&](const TDeleteShopOrderItem &m) { deleted.append(m.OrderItemId); });
    struct Line {
        int orderItemId;
        int ticketTypeId;
        int discountedDealId;
    };
    const struct {
        const char *name;
        QList<Line> lines;
        QList<int> deleted;
        QStringList told;
    } cases[] = {
        {"a free line goes", {{11, 88001, 0}, {12, 88001, 0}, {13, 88901, 11}}, {12}, {}},
        {"every line discounted", {{11, 88001, 0}, {13, 88901, 11}}, {},
         {QStringLiteral("Verwijder eerst de productkorting")}},  // the banner adds the "."
        {"no line at all", {{21, 88002, 0}}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemTable *lines = module->TableOrderDetails;
        if (!lines->isActive())
            lines->open();
        lines->emptyDataSet();
        for (const Line &line : c.lines) {
            lines->append();
            lines->setValue(QStringLiteral("OrderItemId"), line.orderItemId);
            lines->setValue(QStringLiteral("TicketTypeId"), line.ticketTypeId);
            lines->setValue(QStringLiteral("IsProduct"), true);
            lines->setValue(QStringLiteral("discountedDealId"), line.discountedDealId);
            lines->post();
        }
        deleted.clear();
        notifications.clear();
        frame->DeleteProductFromCart(88001);
        // Item by item: Qt 6.4 compares lists of numbers with memcmp, also an emptied list with
        // one that never held anything (a null pointer, which memcmp must not get).
        EXPECT_THAT(deleted, ::testing::ElementsAreArray(c.deleted));
        EXPECT_EQ(notifications, c.told);
    }
}

} // namespace
