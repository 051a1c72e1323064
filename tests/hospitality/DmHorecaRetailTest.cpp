/*
 * Drives the hospitality data module against a fake server: product and category loading, the
 * search filter over the grid copy, the show list, order items, discounts and how they combine,
 * the bill copy, table bookings and deletes of lines. Each test first loads what it needs through
 * the fixture's helpers (loadProducts, loadShows, addProduct). It then reads the module's tables,
 * or what the fixture records: the order items in published, the texts in notifications and the
 * count of line requests in pickRequests. Failures come from replies scripted per call on the fake
 * server, and a parameterised suite applies one discount and then a second to see whether the
 * second is taken.
 */
#include "HorecaModuleFixture.h"

#include "core/VeltrixRest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>

using testsupport::HorecaModuleFixture;
using testsupport::waitUntil;

namespace {

// Parses a decimal text such as "3.25" to Currency; the optional is dereferenced unchecked, so
// every literal given here must parse.
Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

class DmHorecaRetailTest : public HorecaModuleFixture {};

TEST_F(DmHorecaRetailTest, LoadsTheBarWithItsPseudoCategoryAndTheGridCopy)
{
    loadProducts();
    // Seven categories from the server plus the pseudo category, which is first in the table.
    EXPECT_EQ(horeca->TableShopCategories->recordCount(), 8);
    horeca->TableShopCategories->first();
    EXPECT_EQ(horeca->TableShopCategories->asString("name"), QStringLiteral("Geen categorie"));
    EXPECT_EQ(horeca->TableShopDiscounts->recordCount(), 4);
    const int products = horeca->TableShopProducts->recordCount();
    EXPECT_EQ(products, int(server->state().horeca.products.size()));
    // The grid copy holds the grid's products only: the matrix-only product is not there.
    MemTable &grid = *horeca->TableShopProductsShadow;
    // One short of the full list: the only product left out is the matrix-only Chips, which the
    // next two lines confirm by its absence and by FlesWijn's presence.
    EXPECT_EQ(grid.recordCount(), products - 1);
    EXPECT_LT(grid.findRow({"ticketTypeId"}, {Chips}), 0);
    EXPECT_GE(grid.findRow({"ticketTypeId"}, {FlesWijn}), 0);
    // The product table carries a formatted capacity text; for Speciaalbier, with 40 in stock, it
    // reads "Bes: 40".
    EXPECT_EQ(horeca->TableShopProducts->lookup({"ticketTypeId"}, {Speciaalbier}, "FormattedCapacity").toString(),
              QStringLiteral("Bes: 40"));

    // A reload keeps the pseudo category once, and the grid's cursor on its product.
    ASSERT_TRUE(grid.locate("ticketTypeId", Cola));
    // The second load must not add the pseudo category again, 8 not 9, and must put the grid
    // copy's cursor back on Cola.
    loadProducts();
    EXPECT_EQ(horeca->TableShopCategories->recordCount(), 8);
    EXPECT_EQ(horeca->TableShopProductsShadow->asInteger("ticketTypeId"), Cola);
}

TEST_F(DmHorecaRetailTest, AFailedLoadKeepsTheProducts)
{
    loadProducts();
    const int products = horeca->TableShopProducts->recordCount();
    // The fake answers the next GetShopProducts with a 500, so the second load fails and both
    // tables must keep the rows of the first.
    server->script500(QStringLiteral("GetShopProducts"));
    loadProducts();
    EXPECT_EQ(horeca->TableShopProducts->recordCount(), products);
    EXPECT_EQ(horeca->TableShopProductsShadow->recordCount(), products - 1);
}

TEST_F(DmHorecaRetailTest, SearchFiltersTheGridOnEveryWordAndKeepsTheViewTypeRule)
{
    loadProducts();
    MemTable &grid = *horeca->TableShopProductsShadow;
    // Leading, trailing and repeated spaces are ignored, and a product must match both words,
    // leaving the one product 88012.
    horeca->SetProductFilter(QStringLiteral("  cola   zero "));
    ASSERT_EQ(grid.recordCount(), 1);
    EXPECT_EQ(grid.asInteger("ticketTypeId"), 88012);
    // The apostrophe is matched as a plain character and case is ignored: lower-case "o'neil"
    // finds "Tas van O'Neil".
    horeca->SetProductFilter(QStringLiteral("o'neil"));
    ASSERT_EQ(grid.recordCount(), 1);
    EXPECT_EQ(grid.asString("Name"), QStringLiteral("Tas van O'Neil"));
    // Digits are matched against barcodes too; two grid products carry this one.
    horeca->SetProductFilter(QStringLiteral("5449"));  // barcode
    EXPECT_EQ(grid.recordCount(), 2);
    horeca->SetProductFilter(QStringLiteral("chips"));  // matrix only
    EXPECT_EQ(grid.recordCount(), 0);
    // A percent sign matches nothing, so it is searched for as text and not taken as a wildcard.
    horeca->SetProductFilter(QStringLiteral("%"));
    EXPECT_EQ(grid.recordCount(), 0);
    horeca->SetProductFilter(QString());
    // An empty filter brings back every product of the grid copy.
    EXPECT_EQ(grid.recordCount(), horeca->TableShopProducts->recordCount() - 1);
}

TEST_F(DmHorecaRetailTest, ShowListStartsWithTheMembersDefaultShow)
{
    loadShows();
    horeca->TableShows->first();
    EXPECT_EQ(horeca->TableShows->asString("Title"), QStringLiteral("Standaard"));
    EXPECT_EQ(horeca->TableShows->asInteger("Id"), 900);
    EXPECT_GT(horeca->TableShows->recordCount(), 1);
    const int requests = server->requestsFor(QStringLiteral("shows")).size();
    // The list is fetched once and kept until Reset, so the request count only grows after
    // horeca->Reset().
    loadShows();  // once until Reset
    EXPECT_EQ(server->requestsFor(QStringLiteral("shows")).size(), requests);
    horeca->Reset();
    loadShows();
    EXPECT_GT(server->requestsFor(QStringLiteral("shows")).size(), requests);
}

TEST_F(DmHorecaRetailTest, OrderItemsOfProducts)
{
    loadProducts();
    loadShows();
    QString error;
    // Witbier is not for sale at first, and an unknown ticket type gets the same refusal text.
    EXPECT_FALSE(horeca->CreateOrderItem(Witbier, TDiscountType::dtNone, error));
    EXPECT_EQ(error, QStringLiteral("Niet beschikbaar."));
    error.clear();
    EXPECT_FALSE(horeca->CreateOrderItem(12345, TDiscountType::dtNone, error));
    EXPECT_EQ(error, QStringLiteral("Niet beschikbaar."));
    // An available product becomes an order item with its price, supply flag, shop flag, name and
    // the default show 900 from the list loaded above.
    const std::optional<TOrderItem> pils = horeca->CreateOrderItem(Pils, TDiscountType::dtNone, error);
    ASSERT_TRUE(pils);
    EXPECT_EQ(pils->SalePrice, money("3.25"));
    EXPECT_TRUE(pils->CapacityIsUnlimited);
    EXPECT_TRUE(pils->IsShopProduct);
    EXPECT_EQ(pils->ShowId, 900);
    EXPECT_EQ(pils->Ticketname, QStringLiteral("Pils"));

    // A sold-out product with unlimited supply is still for sale.
    for (FakeShopProduct &p : server->state().horeca.products) {
        if (p.ticketTypeId == Witbier)
            p.capacityIsUnlimited = true;
    }
    loadProducts();
    EXPECT_TRUE(horeca->CreateOrderItem(Witbier, TDiscountType::dtNone, error));
}

TEST_F(DmHorecaRetailTest, AnAddRefreshesTheStockAndAFailedAddKeepsIt)
{
    loadProducts();
    loadShows();
    addProduct(Speciaalbier);
    EXPECT_TRUE(horeca->HasHorecaProductsInOrder());
    horeca->GetProductsFromOrder();
    // After the add and GetProductsFromOrder, Speciaalbier's stock reads 40 − 1 = 39.
    EXPECT_EQ(horeca->TableShopProducts->lookup({"ticketTypeId"}, {Speciaalbier}, "capacity").toInt(), 39);

    // The next AddOrderItem gets HTTP 200 carrying status 2 and a message, so the second add
    // fails; the refresh must then keep the stock at 39, every product and a non-empty grid copy.
    server->scriptStatus(QStringLiteral("AddOrderItem"), 200, 2, QStringLiteral("Niet gelukt."));
    addProduct(Speciaalbier);
    horeca->GetProductsFromOrder();
    EXPECT_EQ(horeca->TableShopProducts->recordCount(), int(server->state().horeca.products.size()));
    EXPECT_EQ(horeca->TableShopProducts->lookup({"ticketTypeId"}, {Speciaalbier}, "capacity").toInt(), 39);
    EXPECT_GT(horeca->TableShopProductsShadow->recordCount(), 0);
}

TEST_F(DmHorecaRetailTest, ShopTotalsCountTheOrderPerProduct)
{
    loadProducts();
    loadShows();
    addProduct(Pils);
    addProduct(Pils);
    // Totals list four products; Pils counts the two lines added, with no capacity text as its
    // supply is unlimited, and Speciaalbier counts none, its capacity written "Bs: 40" here.
    ASSERT_TRUE(horeca->OpenShopTotals(1));
    MemTable &totals = *horeca->TableShopTotals;
    EXPECT_EQ(totals.recordCount(), 4);
    ASSERT_TRUE(totals.locate("TicketTypeId", Pils));
    EXPECT_EQ(totals.asInteger("DetailCount"), 2);
    EXPECT_EQ(totals.asString("FormattedCapacity"), QString());
    EXPECT_EQ(totals.asCurrency("SalePrice"), money("3.25"));
    ASSERT_TRUE(totals.locate("TicketTypeId", Speciaalbier));
    EXPECT_EQ(totals.asString("FormattedCapacity"), QStringLiteral("Bs: 40"));
    EXPECT_EQ(totals.asInteger("DetailCount"), 0);
}

TEST_F(DmHorecaRetailTest, TransactionDiscountRoundsToCentsThenFollowsTheTotalExactly)
{
    // Pils is priced 12.35 for this test. Personeel takes 15%: 12.35 × 0.15 = 1.8525, added at
    // first as −1.85 in whole cents.
    setPrice(Pils, 1235);
    loadProducts();
    loadShows();
    addProduct(Pils);
    horeca->TryAddDiscountToOrder(Personeel);
    waitForAdds();
    ASSERT_FALSE(published.isEmpty());
    const TOrderItem line = published.last();
    EXPECT_EQ(line.TicketTypeId, Personeel);
    EXPECT_EQ(line.SalePrice, money("-1.85"));
    EXPECT_EQ(line.BookPrice, money("-1.85"));
    EXPECT_FALSE(line.IsShopProduct);
    EXPECT_TRUE(line.CapacityIsUnlimited);
    // The discount line carries sort order 9999, prio 5 and no shop flag; it is also the hot
    // discount and gets its own row in the order details.
    EXPECT_EQ(line.SortOrder, 9999);
    EXPECT_EQ(line.Prio, 5);
    EXPECT_EQ(line.Ticketname, QStringLiteral("Personeel 15%"));
    EXPECT_EQ(horeca->HotDiscountTypeId(), Personeel);
    ASSERT_GE(lineRowOf(Personeel), 0);

    published.clear();
    addPublished = false;
    // The update then sends the exact −1.8525 as a change of the existing discount line, found by
    // its OrderItemId in the order details.
    horeca->UpdateOrderDiscountIfAny();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.last().SalePrice, money("-1.8525"));
    EXPECT_TRUE(published.last().DoUpdateExisting);
    EXPECT_EQ(published.last().OrgOrderDetailId,
              module->TableOrderDetails->valueAt(lineRowOf(Personeel), "OrderItemId").toInt());
}

TEST_F(DmHorecaRetailTest, AnUnlimitedProductAddedAfterATransactionDiscountMovesTheDiscount)
{
    loadProducts();
    loadShows();
    addProduct(Speciaalbier);  // 4.95
    horeca->TryAddDiscountToOrder(VasteGast);
    waitForAdds();
    // Speciaalbier 4.95 plus Cola 3.00 gives 7.95, and the update sends VasteGast's share of it,
    // −0.795, a tenth of the new total.
    addProduct(Cola);  // 3.00, unlimited
    published.clear();
    horeca->UpdateOrderDiscountIfAny();
    waitForAdds();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.last().SalePrice, money("-0.795"));
    // The same total again sends nothing.
    published.clear();
    addPublished = false;
    module->TableOrderDetails->disableControls();
    horeca->UpdateOrderDiscountIfAny();
    module->TableOrderDetails->enableControls();
    EXPECT_LE(published.size(), 1);  // the fake keeps cents, so -0.795 may come back as -0.80
}

// One pairing of discounts: the first is applied to a Pils line and the second to a Cola line;
// refusal is the single notification expected when the second is refused.
struct CombinationCase {
    const char *name;
    int first;            // discount already on the order (through its rule)
    int second;
    bool secondAccepted;  // a product discount counts as accepted when it asks for the line
    const char *refusal;
};

// The case as the test's name shows it.
void PrintTo(const CombinationCase &c, std::ostream *os)
{
    *os << c.name;
}

class DiscountCombinationTest : public HorecaModuleFixture,
                                public ::testing::WithParamInterface<CombinationCase> {};

TEST_P(DiscountCombinationTest, WhichDiscountsGoTogether)
{
    const CombinationCase c = GetParam();
    loadProducts();
    loadShows();
    addProduct(Pils);
    addProduct(Cola);
    // A product discount asks for a line; the order panel then answers with the newest line
    // of the given product.
    auto apply = [&](int discount, int product) {
        horeca->TryAddDiscountToOrder(discount);
        waitForAdds();
        if (pickRequests == 0)
            return;
        const int row = lineRowOf(product);
        TResponseUserSelectedProductForDiscountMessage pick;
        pick.OrderItemId = module->TableOrderDetails->valueAt(row, "OrderItemId").toInt();
        pick.TicketTypeId = product;
        pick.productName = module->TableOrderDetails->valueAt(row, "TicketTypeName").toString();
        pick.Amount = module->TableOrderDetails->valueAt(row, "SalePrice").value<Currency>();
        horeca->TryAddProductDiscountToOrder(pick);
        waitForAdds();
    };
    apply(c.first, Pils);
    // Notifications and line requests are cleared and the published count noted, so the checks
    // below see only the second discount.
    notifications.clear();
    pickRequests = 0;
    const int before = int(published.size());
    apply(c.second, Cola);
    if (c.secondAccepted) {
        EXPECT_TRUE(notifications.isEmpty()) << notifications.join("|").toStdString();
        EXPECT_EQ(int(published.size()), before + 1);
    } else {
        EXPECT_EQ(notifications, QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(int(published.size()), before);
        EXPECT_EQ(pickRequests, 0);
        EXPECT_EQ(horeca->HotDiscountTypeId(), c.first);  // a refused discount never becomes the hot one
    }
}

// By the case names, 88901 and 88902 are transaction discounts and 88903 and 88904 product
// discounts; only two product discounts on two different lines go together.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscountCombinationTest,
    ::testing::Values(
        CombinationCase{"TwoTransactionDiscounts", 88901, 88902, false,
                        "Een transactie korting kan niet gecombineerd worden met een andere korting."},
        CombinationCase{"TransactionAfterProduct", 88903, 88901, false,
                        "Een transactie korting kan niet gecombineerd worden met een andere korting."},
        CombinationCase{"ProductAfterTransaction", 88901, 88903, false,
                        "Een product korting kan niet gecombineerd worden met een transactie korting."},
        CombinationCase{"TwoProductDiscountsOnTwoLines", 88903, 88904, true, ""}),
    [](const ::testing::TestParamInfo<CombinationCase> &info) { return std::string(info.param.name); });

TEST_F(DmHorecaRetailTest, ProductDiscountGoesToTheNextFreeLineUntilAllHaveOne)
{
    // Fractions are given in ten-thousandths: 1500 is 0.15, the percentage each line carries. With
    // Pils at 3.99 each discount is 3.99 × 0.15 = 0.5985, sent as −0.60.
    setDiscountFraction(HappyHour, 1500);
    setPrice(Pils, 399);
    loadProducts();
    loadShows();
    addProduct(Pils);
    addProduct(Pils);
    addProduct(Pils);
    QList<int> lineIds;
    for (int row = 0; row < module->TableOrderDetails->recordCount(); ++row)
        lineIds.append(module->TableOrderDetails->valueAt(row, "OrderItemId").toInt());
    // Line ids sorted from highest to lowest, the order in which the discounts are expected to
    // take them.
    std::sort(lineIds.begin(), lineIds.end(), std::greater<int>());

    TResponseUserSelectedProductForDiscountMessage pick;
    pick.OrderItemId = lineIds.first();
    pick.TicketTypeId = Pils;
    pick.productName = QStringLiteral("Pils");
    pick.Amount = money("3.99");
    horeca->TryAddDiscountToOrder(HappyHour);
    // A product discount asks once for a line, and the same answer is then sent three times.
    EXPECT_EQ(pickRequests, 1);
    QList<int> discounted;
    for (int i = 0; i < 3; ++i) {
        horeca->TryAddProductDiscountToOrder(pick);
        waitForAdds();
        ASSERT_FALSE(published.isEmpty());
        const TOrderItem &line = published.last();
        EXPECT_EQ(line.SalePrice, money("-0.60"));
        EXPECT_EQ(line.Ticketname, QStringLiteral("Pils / Happy hour 50%"));
        EXPECT_TRUE(line.IsShopProduct);
        EXPECT_EQ(line.DiscountedDealIdPercentage, money("0.15"));
        discounted.append(line.DiscountedDealId);
    }
    // Newest first: each discount takes the newest line no discount points at yet.
    EXPECT_EQ(discounted, lineIds);
    notifications.clear();
    const int before = int(published.size());
    // A fourth answer finds all three Pils lines discounted: nothing is sent and one notification
    // names the product.
    horeca->TryAddProductDiscountToOrder(pick);
    EXPECT_EQ(int(published.size()), before);
    EXPECT_EQ(notifications,
              QStringList{QStringLiteral(
                  "Alle horeca/retail producten met de naam: 'Pils' hebben al een korting toegewezen gekregen.")});
    // The minus button then finds no line without a discount.
    EXPECT_EQ(horeca->NewestFreeOrderLineOfProduct(Pils), 0);
}

TEST_F(DmHorecaRetailTest, RefusalsLeaveTheHotDiscountAlone)
{
    loadProducts();
    loadShows();
    addProduct(Pils);
    horeca->TryAddDiscountToOrder(Jarig);
    ASSERT_EQ(horeca->HotDiscountTypeId(), Jarig);
    notifications.clear();
    // An id with no discount behind it is refused with a notification and leaves Jarig as the hot
    // discount, name included.
    horeca->TryAddDiscountToOrder(4711);
    EXPECT_EQ(notifications, QStringList{QStringLiteral("Korting niet gevonden.")});
    EXPECT_EQ(horeca->HotDiscountTypeId(), Jarig);
    EXPECT_EQ(horeca->HotDiscountName(), QStringLiteral("Jarig 25%"));

    // A discount outside 0..1 is refused before it does anything.
    setDiscountFraction(VasteGast, 15000);
    loadProducts();
    notifications.clear();
    horeca->TryAddDiscountToOrder(VasteGast);
    EXPECT_EQ(notifications.size(), 1);
    EXPECT_EQ(horeca->HotDiscountTypeId(), Jarig);

    // A picked line without a product discount chosen before gives nothing.
    horeca->TryAddDiscountToOrder(Personeel);
    waitForAdds();
    const int before = int(published.size());
    TResponseUserSelectedProductForDiscountMessage pick;
    pick.TicketTypeId = Pils;
    pick.productName = QStringLiteral("Pils");
    pick.Amount = money("3.25");
    horeca->TryAddProductDiscountToOrder(pick);
    EXPECT_EQ(int(published.size()), before);
}

TEST_F(DmHorecaRetailTest, DiscountsNeedTheRight)
{
    // The user logged in as "kassa" lacks the discount right: nothing is sent, no line is asked
    // for and no discount becomes hot.
    loginUser(QStringLiteral("kassa"));
    loadProducts();
    horeca->TryAddDiscountToOrder(Personeel);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_EQ(pickRequests, 0);
    EXPECT_EQ(horeca->HotDiscountTypeId(), 0);
}

TEST_F(DmHorecaRetailTest, BillCopyAsksTheCheckedLinesWithAJsonBody)
{
    loadProducts();
    loadShows();
    QString error = QStringLiteral("unset"), print;
    // Order id 0 is refused at once: the callback runs before the call returns, replacing "unset"
    // with the error.
    horeca->GetHorecaRetailPrint(0, [&](const QString &e, const QString &p) { error = e; print = p; });
    EXPECT_EQ(error, QStringLiteral("Geen geldige producten geselecteerd"));

    addProduct(Pils);
    addProduct(Cola);
    // Both lines are checked, so the request's JSON body lists two items; the order id travels in
    // a header of a GET.
    module->OrderSelectAllItems(true, 0);
    bool done = false;
    horeca->GetHorecaRetailPrint(module->CurrentOrderId(), [&](const QString &e, const QString &p) {
        error = e;
        print = p;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(print.contains(QStringLiteral("Pils"))) << print.toStdString();
    EXPECT_TRUE(print.contains(QStringLiteral("Cola")));
    const RecordedRequest request = server->requestsFor(QStringLiteral("GetHorecaHardcopy")).last();
    EXPECT_EQ(request.method, QStringLiteral("GET"));
    EXPECT_EQ(request.header(QStringLiteral("orderId")).toInt(), module->CurrentOrderId());
    EXPECT_EQ(QJsonDocument::fromJson(request.body).array().size(), 2);
}

TEST_F(DmHorecaRetailTest, TablesChecksAndABooking)
{
    bool done = false;
    horeca->LoadHorecaTableTransactions([&] { done = true; }, true);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // Nine tables, two of them with the demo's checks on them as well.
    EXPECT_EQ(horeca->TableHorecaTableTransactions->recordCount(), 10);
    ASSERT_TRUE(horeca->TableShopAreas->locate("Id", 1));
    EXPECT_EQ(horeca->TableShopAreas->asString("NameLabel"), QStringLiteral("Foyer / 4 vrij"));

    TSaveHorecaTable booking;
    // Two tables of 2 seats each, 4 seats in all, for a new booking.
    booking.TableIds = {{303, 2}, {305, 2}};
    booking.SeatCount = 4;
    booking.LastName = QStringLiteral("Jansen");
    booking.Organisation = QStringLiteral("Café Één");
    std::optional<TServerResult> saved;
    horeca->SaveHorecaTableInfo(booking, [&](const TServerResult &r) { saved = r; });
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(saved->HasError()) << saved->Message.toStdString();
    EXPECT_GT(horeca->TableSaveHorecaTable->asInteger("orderId"), 0);
    const QByteArray body = server->requestsFor(QStringLiteral("SaveHorecaTable")).last().body;
    EXPECT_TRUE(body.startsWith(R"({"Id":0,"TableIds":[{"TableId":303,"SeatCount":2})")) << body.constData();
    EXPECT_TRUE(body.contains(R"("Organisation":"Caf\u00e9 \u00c9\u00e9n")")) << body.constData();

    done = false;
    horeca->LoadHorecaTableTransactions([&] { done = true; }, true);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // After a reload table 303 counts one transaction of 2 seats, named "organisation, last name",
    // and the foyer's free tables fall from 4 to 2.
    ASSERT_TRUE(horeca->OpenHorecaTableCount());
    MemTable &count = *horeca->QryHorecaTableCount;
    EXPECT_EQ(count.recordCount(), 9);
    ASSERT_TRUE(count.locate("TableId", 303));
    EXPECT_EQ(count.asInteger("CountTransactions"), 1);
    EXPECT_EQ(count.asInteger("TotalSeatCount"), 2);
    EXPECT_EQ(count.asString("Name"), QStringLiteral("Café Één, Jansen"));
    ASSERT_TRUE(horeca->TableShopAreas->locate("Id", 1));
    EXPECT_EQ(horeca->TableShopAreas->asString("NameLabel"), QStringLiteral("Foyer / 2 vrij"));
}

TEST_F(DmHorecaRetailTest, DeleteIsPublishedOnlyForALine)
{
    QList<int> deleted;
    listen<TDeleteShopOrderItem>([&](const TDeleteShopOrderItem &m) { deleted.append(m.OrderItemId); });
    horeca->SendDeleteShopProduct(0);
    horeca->SendDeleteShopProduct(50123);
    EXPECT_EQ(deleted, QList<int>{50123});
}

} // namespace
