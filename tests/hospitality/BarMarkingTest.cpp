// A marking ("Breuk", "Promotie", "Eigen gebruik") never leaves a product discount behind: a
// line that carries one is refused with "Verwijder eerst de productkorting.", as the minus
// button refuses to take it off, whoever sends the marking. At the data module for each of the
// three markings, and at the bar as the bartender marks a line in the bill.

#include "HorecaModuleFixture.h"
#include "sales/MainWindowFixture.h"

#include "core/OrderRules.h"
#include "hospitality/uFormHorecaRetailDiscounts.h"
#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCell.h"
#include "hospitality/uFrameHorecaRetailMatrixCells.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "sales/uFrameOrderItems.h"
#include "sales/uFrameOrderItemsRows.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// One marking: a name for the test trace, the revenue type sent with the item, and its Dutch text.
struct TMarking {
    const char *name;
    TRevenueType type;
    const char *text;
};

// The three markings the data-module test loops over, each expected to be refused on a line that
// carries a discount.
const TMarking kMarkings[] = {
    {"Damaged", TRevenueType::rtDamaged, "Breuk"},
    {"Promotion", TRevenueType::rtPromotion, "Promotie"},
    {"OwnUse", TRevenueType::rtOwnUse, "Eigen gebruik"},
};

// The order's amounts by line, as the server holds them.
QHash<int, int> serverCents(const FakeState &state, int orderId)
{
    // Keyed by order item id; lines of other orders are skipped, and a later line with the same id
    // overwrites the earlier one.
    QHash<int, int> cents;
    for (const FakeOrderLine &line : state.programme.orderLines) {
        if (line.orderId == orderId)
            cents.insert(line.orderItemId, line.salePriceCents);
    }
    return cents;
}

// --- The data module: every road passes it ----------------------------------------------------

class MarkingRuleTest : public testsupport::HorecaModuleFixture {
protected:
    // Products must be loaded before a test can add a Speciaalbier by its id.
    void SetUp() override
    {
        HorecaModuleFixture::SetUp();
        loadProducts();
    }

    // A Speciaalbier with "Happy hour 50%" on it; answers its order item id.
    int discountedSpeciaalbier()
    {
        // The discount takes two steps: choose Happy hour for the order, then point it at the
        // beer's line with that line's id and price; the discount becomes a second line, hence the
        // expected count of two.
        addProduct(Speciaalbier);
        const int row = lineRowOf(Speciaalbier);
        const int id = module->TableOrderDetails->valueAt(row, "OrderItemId").toInt();
        horeca->TryAddDiscountToOrder(HappyHour);
        TResponseUserSelectedProductForDiscountMessage pick;
        pick.OrderItemId = id;
        pick.TicketTypeId = Speciaalbier;
        pick.productName = QStringLiteral("Speciaalbier");
        pick.Amount = module->TableOrderDetails->valueAt(row, "SalePrice").value<Currency>();
        horeca->TryAddProductDiscountToOrder(pick);
        waitForAdds();
        EXPECT_EQ(module->TableOrderDetails->recordCount(), 2);
        EXPECT_TRUE(module->OrderLineCarriesDiscount(id));
        return id;
    }

    // The item a marking sends for a line: the line at no price, with the marking's type.
    static TOrderItem markingOf(int orderItemId, TRevenueType type)
    {
        // A marking updates the existing line (DoUpdateExisting with OrgOrderDetailId) with no
        // price set and the marking's revenue type; Count 1 and Prio 5 are the same for every
        // marking sent here.
        TOrderItem item;
        item.Prio = 5;
        item.Count = 1;
        item.OrgOrderDetailId = orderItemId;
        item.TicketTypeId = Speciaalbier;
        item.Ticketname = QStringLiteral("Speciaalbier (mark)");
        item.IsShopProduct = true;
        item.DoUpdateExisting = true;
        item.RevenueType = int(type);
        return item;
    }
};

TEST_F(MarkingRuleTest, ALineWithAProductDiscountIsNeverMarked)
{
    const int beer = discountedSpeciaalbier();
    const int orderId = module->CurrentOrderId();
    const QHash<int, int> before = serverCents(server->state(), orderId);
    // 495 cents is the beer's full price on the server; the discount is a line of its own, so the
    // beer's line keeps 495.
    ASSERT_EQ(before.value(beer), 495);
    for (const TMarking &marking : kMarkings) {
        SCOPED_TRACE(marking.name);
        // Notifications and server recordings are cleared for each marking, so each pass sees only
        // what its own marking caused.
        notifications.clear();
        server->clearRecording();
        std::optional<TServerResult> answer;
        // The callback copies the result, or stores an empty one on null, so has_value below
        // proves that the callback ran.
        const bool sent = module->OrderAddItem(
            1, QString(), [&](const TServerResult *result, int, bool) { answer = result ? *result : TServerResult(); },
            markingOf(beer, marking.type));
        // OrderAddItem answers false and has already called back by the time it returns, so the
        // refusal happens before any request is made.
        EXPECT_FALSE(sent);
        ASSERT_TRUE(answer.has_value()) << "the caller hears of the refusal at once";
        EXPECT_TRUE(answer->HasError());
        EXPECT_EQ(answer->Message, RemoveProductDiscountFirstText());
        EXPECT_EQ(notifications, QStringList{QStringLiteral("Verwijder eerst de productkorting.")});
        EXPECT_TRUE(server->requestsFor(QStringLiteral("AddOrderItem")).isEmpty()) << "nothing reaches the server";
        EXPECT_EQ(serverCents(server->state(), orderId), before);
    }

    // The same marking of a line no discount points at goes through: the rule is the discount's.
    addProduct(Speciaalbier);
    // Finds the newly added Speciaalbier: same product, an id other than the discounted one; if
    // several match, the last row wins.
    int free = 0;
    for (int row = 0; row < module->TableOrderDetails->recordCount(); ++row) {
        const int id = module->TableOrderDetails->valueAt(row, "OrderItemId").toInt();
        if (module->TableOrderDetails->valueAt(row, "TicketTypeId").toInt() == Speciaalbier && id != beer)
            free = id;
    }
    ASSERT_GT(free, 0);
    ASSERT_FALSE(module->OrderLineCarriesDiscount(free));
    // Set by the callback: true on a null result or on an error, so false means the server
    // accepted the marking.
    std::optional<bool> refused;
    module->OrderAddItem(
        1, QString(), [&](const TServerResult *result, int, bool) { refused = !result || result->HasError(); },
        markingOf(free, TRevenueType::rtDamaged));
    // This time a request does go to the server, so the answer arrives later and has to be waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return refused.has_value(); }));
    EXPECT_FALSE(*refused);
    // The marked line now stands at 0 on the server, while the discounted beer keeps its 495.
    EXPECT_EQ(serverCents(server->state(), orderId).value(free), 0);
    EXPECT_EQ(serverCents(server->state(), orderId).value(beer), 495);
}

// --- At the bar -------------------------------------------------------------------------------

class BarMarkingTest : public salestest::MainWindowFixture {
protected:
    salestest::TNoCamera noCamera;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Collects every notification text into told; the subscription id is kept so that TearDown
        // can drop it before the fixture's own teardown runs.
        fSubscription = TMsg::Subscribe<TNotificationItem>([this](const TNotificationItem &n) { told.append(n.msg); });
    }
    void TearDown() override
    {
        TMsg::Unsubscribe<TNotificationItem>(fSubscription);
        MainWindowFixture::TearDown();
    }

    // Builds the window at a fixed size, logs in, closes any message dialogs left open, and finds
    // the three frames the tests click in. It then waits for the category buttons and the end of
    // the busy mask, and opens the first category so a product matrix exists.
    void start()
    {
        registerEverySubsystem();
        setting(QStringLiteral("HasShownPrintWizard"), true);
        createWindow();
        window->resize(1448, 776);
        login(20, QStringLiteral("bar"));
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
        products = window->findChild<TFrameHorecaRetail *>();
        right = window->findChild<TFrameHorecaRetailRight *>();
        cart = window->findChild<TframeOrderItems *>();
        ASSERT_TRUE(products && right && cart);
        ASSERT_TRUE(waitUntil([&] { return !products->CategoryButtons().isEmpty() && !window->IsBusyMaskShown(); }));
        QTest::mouseClick(products->CategoryButtons().first(), Qt::LeftButton);
        ASSERT_NE(products->ActiveMatrix(), nullptr);
    }

    void waitIdle()
    {
        // Idle means both: no busy mask and no add-item request still busy. Deferred deletes then
        // run, so widgets scheduled for deletion are gone before the bill is searched.
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && !module->ReqAddOrderItem->IsBusy(); }));
        testsupport::processDeferredDeletes();
    }

    void addSpeciaalbier()
    {
        // The matrix cell keyed 88002, the same id that speciaalbierLines matches as TicketTypeId.
        TframeHorecaRetailCell *cell = products->ActiveMatrix()->ListMatrixCells.value(88002);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell->btnShopProductTemplate, Qt::LeftButton);
        waitIdle();
    }

    // The bill's product line that stands for the order line.
    TFrameOrderItemProductDetail *lineOf(int orderItemId) const
    {
        // A bill line can stand for several order lines, so the id is looked up in its list; the
        // result is null when no line holds it.
        for (TFrameOrderItemProductDetail *line : cart->ProductDetails) {
            if (line->OrderItemIds.contains(orderItemId))
                return line;
        }
        return nullptr;
    }

    QList<int> speciaalbierLines() const
    {
        QList<int> ids;
        MemTable *lines = module->TableOrderDetails;
        for (int row = 0; row < lines->recordCount(); ++row) {
            if (lines->valueAt(row, QStringLiteral("TicketTypeId")).toInt() == 88002)
                ids.append(lines->valueAt(row, QStringLiteral("OrderItemId")).toInt());
        }
        // Sorted ascending, so first() gives the lowest id and last() the highest; the test takes
        // last() as the line added second.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    Currency billTotal() const
    {
        // Sums SalePrice over every row, discount rows included, so the beer at 495 and its
        // discount at -248 give 247.
        Currency total;
        MemTable *lines = module->TableOrderDetails;
        for (int row = 0; row < lines->recordCount(); ++row)
            total += lines->valueAt(row, QStringLiteral("SalePrice")).value<Currency>();
        return total;
    }

    // "Korting / comp.", a marking's button, then the line's name in the bill.
    void mark(QPushButton *TFrameHorecaRetailRight::*button, int orderItemId)
    {
        QTest::mouseClick(right->btnShowDiscountComp, Qt::LeftButton);
        // The marking buttons appear only after the panel opens; asserting visibility stops the
        // test before a click that would land nowhere.
        ASSERT_TRUE((right->*button)->isVisible());
        QTest::mouseClick(right->*button, Qt::LeftButton);
        TFrameOrderItemProductDetail *line = lineOf(orderItemId);
        ASSERT_NE(line, nullptr);
        // The line's name must accept a click, since that click is what applies the chosen marking
        // to the line.
        ASSERT_TRUE(line->NameIsClickable());
        QTest::mouseClick(line->lblProductName, Qt::LeftButton);
        waitIdle();
    }

    TFrameHorecaRetail *products = nullptr;
    TFrameHorecaRetailRight *right = nullptr;
    TframeOrderItems *cart = nullptr;
    QStringList told;
    int fSubscription = 0;
};

TEST_F(BarMarkingTest, ASpeciaalbierWithHappyHourStaysOnTheBillUntilItsDiscountGoes)
{
    start();
    addSpeciaalbier();
    ASSERT_EQ(speciaalbierLines().size(), 1);
    const int beer = speciaalbierLines().first();

    // "Happy hour 50%" picked for the Speciaalbier in the bill.
    QTest::mouseClick(right->btnShowDiscountComp, Qt::LeftButton);
    QTest::mouseClick(right->btnDiscount, Qt::LeftButton);
    // Clicking the discount button sets FormDiscounts; Happy hour is then found by its button
    // text.
    ASSERT_TRUE(FormDiscounts);
    QPushButton *happyHour = nullptr;
    for (QPushButton *choice : FormDiscounts->DiscountButtons()) {
        if (choice->text() == QLatin1String("Happy hour 50%"))
            happyHour = choice;
    }
    ASSERT_NE(happyHour, nullptr);
    QTest::mouseClick(happyHour, Qt::LeftButton);
    testsupport::processDeferredDeletes();
    // After the choice, the bill waits for a product to be picked; clicking the beer's name
    // applies the discount to that line.
    ASSERT_TRUE(cart->SelectProductForProcessingModus);
    QTest::mouseClick(lineOf(beer)->lblProductName, Qt::LeftButton);
    waitIdle();
    ASSERT_TRUE(module->OrderLineCarriesDiscount(beer));
    // 50% of 495 is 247.5; the discount comes to 248 cents, so the bill stands at 247.
    ASSERT_EQ(billTotal(), Currency::fromCents(495 - 248));
    const int orderId = module->CurrentOrderId();
    const QHash<int, int> before = serverCents(server->state(), orderId);

    // Each marking button in turn, passed as a member pointer so that mark can reach the same
    // button on the frame.
    for (auto button : {&TFrameHorecaRetailRight::btnDamaged, &TFrameHorecaRetailRight::btnPromotion,
                        &TFrameHorecaRetailRight::btnOwnUse}) {
        SCOPED_TRACE((right->*button)->text().toStdString());
        told.clear();
        mark(button, beer);
        // The banner drops the final full stop.
        EXPECT_EQ(told, QStringList{QStringLiteral("Verwijder eerst de productkorting")});
        EXPECT_EQ(serverCents(server->state(), orderId), before);
        EXPECT_EQ(billTotal(), Currency::fromCents(495 - 248)) << "the bill never goes below what was sold";
        ASSERT_NE(lineOf(beer), nullptr);
        // The beer's own bill line still shows the full 495: its discount stayed, so nothing was
        // marked.
        EXPECT_EQ(lineOf(beer)->Total, Currency::fromCents(495));
    }

    // A second Speciaalbier carries no discount: "Breuk" puts it at nothing, the first stays.
    addSpeciaalbier();
    ASSERT_EQ(speciaalbierLines().size(), 2);
    // The ids are sorted, so the higher one is taken as the second beer.
    const int second = speciaalbierLines().last();
    told.clear();
    mark(&TFrameHorecaRetailRight::btnDamaged, second);
    // No notification at all: the marking goes through without a banner.
    EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(serverCents(server->state(), orderId).value(second), 0);
    EXPECT_EQ(serverCents(server->state(), orderId).value(beer), 495);
    // Adding the second beer brought the bill to 742; marking it at 0 brings the total back to
    // 247.
    EXPECT_EQ(billTotal(), Currency::fromCents(495 - 248));
}

} // namespace
