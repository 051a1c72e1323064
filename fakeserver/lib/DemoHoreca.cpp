/*
 * Defines the demo bar's catalogue and seeds running checks into the fake state. demoHoreca
 * returns categories, products, discounts, areas and tables as one value, and the product and
 * discount lookups search those lists by ticket type id. seedDemoHorecaChecks then goes through
 * the horeca and order code. For each seed it saves a booking, backdates the check that booking
 * appended, and adds one shop-product line per listed product, priced from the catalogue already
 * in state.horeca.
 */
#include "DemoHoreca.h"

#include "FakeOrders.h"
#include "FakeState.h"
#include "HorecaResources.h"

#include <QJsonArray>
#include <QJsonObject>

// Linear search that returns the first product with this ticket type id, or nullptr. The pointer
// refers into products and holds only while that list is unchanged.
const FakeShopProduct *FakeHoreca::product(int ticketTypeId) const
{
    for (const FakeShopProduct &p : products) {
        if (p.ticketTypeId == ticketTypeId)
            return &p;
    }
    return nullptr;
}

// Same search as product(), over the discounts.
const FakeShopDiscount *FakeHoreca::discount(int ticketTypeId) const
{
    for (const FakeShopDiscount &d : discounts) {
        if (d.ticketTypeId == ticketTypeId)
            return &d;
    }
    return nullptr;
}

namespace {

// Stock 0 with unlimited false is a product the bar has run out of.
FakeShopProduct item(int id, const char *name, int priceCents, int categoryId, int column, int row, int stock,
                     const char *barcode = "", int viewType = 0)
{
    // Sale and booking price are the same. Categories 5 and 6 get taxCents 9 and all others 21. A
    // negative stock means unlimited and is stored as stock 0. sortOrder is the id's last two
    // digits, so 88043 gives 43.
    FakeShopProduct p;
    p.ticketTypeId = id;
    p.name = QString::fromUtf8(name);
    p.barcode = QString::fromLatin1(barcode);
    p.salePriceCents = priceCents;
    p.bookingPriceCents = priceCents;
    p.taxCents = categoryId == 5 || categoryId == 6 ? 9 : 21;
    p.stock = stock < 0 ? 0 : stock;
    p.capacityIsUnlimited = stock < 0;
    p.categoryId = categoryId;
    p.productColumn = column;
    p.productRow = row;
    p.viewType = viewType;
    p.sortOrder = id % 100;
    return p;
}

// Passed as the stock to item() to mark a product with unlimited capacity.
constexpr int Unlimited = -1;

} // namespace

FakeHoreca demoHoreca()
{
    FakeHoreca bar;
    bar.categories = {
        {1, QStringLiteral("Bier"), 1},          {2, QStringLiteral("Fris"), 2},
        {3, QStringLiteral("Wijn"), 3},          {4, QStringLiteral("Warme dranken"), 4},
        {5, QStringLiteral("Snacks"), 5},        {6, QStringLiteral("Gebak"), 6},
        {7, QStringLiteral("Merchandise"), 7},
    };
    // Product ids run in tens per category (88001 to 88004 for beer, 88011 to 88015 for soft
    // drinks, and so on). Column and row place each product, and the optional last argument sets
    // the view type. Witbier and Brownie start at stock 0, so they are sold out.
    bar.products = {
        item(88001, "Pils", 325, 1, 1, 1, Unlimited, "8710000000011"),
        item(88002, "Speciaalbier", 495, 1, 2, 1, 40, "8710000000028"),
        item(88003, "Alcoholvrij bier", 350, 1, 3, 1, 24),
        item(88004, "Witbier", 450, 1, 1, 2, 0),
        item(88011, "Cola", 300, 2, 1, 1, Unlimited, "5449000000996"),
        item(88012, "Cola zero", 300, 2, 2, 1, Unlimited, "5449000131805"),
        item(88013, "Spa rood", 275, 2, 3, 1, Unlimited),
        item(88014, "Jus d'orange", 350, 2, 4, 1, 30),
        item(88015, "Tonic", 300, 2, 6, 1, 20, "", 0),
        item(88021, "Huiswijn rood", 450, 3, 1, 1, Unlimited),
        item(88022, "Huiswijn wit", 450, 3, 2, 1, Unlimited),
        item(88023, "Prosecco", 650, 3, 3, 1, 18, "8001000000012"),
        item(88024, "Fles rode wijn", 2495, 3, 1, 2, 6, "", 2),
        item(88031, "Koffie", 275, 4, 1, 1, Unlimited, "1000000000017"),
        item(88032, "Cappuccino", 325, 4, 2, 1, Unlimited),
        item(88033, "Thee", 250, 4, 3, 1, Unlimited),
        item(88034, "Verse muntthee", 375, 4, 4, 1, Unlimited),
        item(88041, "Bitterballen (8)", 695, 5, 1, 1, 50),
        item(88042, "Portie kaas", 595, 5, 2, 1, 20),
        item(88043, "Chips", 250, 5, 3, 1, 100, "8710398000017", 1),
        item(88044, "Nootjes", 250, 5, 1, 4, 60),
        item(88051, "Appeltaart", 395, 6, 1, 1, 12),
        item(88052, "Brownie", 350, 6, 2, 1, 0),
        item(88061, "Programmaboek", 1000, 7, 1, 1, 25, "9789000000017"),
        item(88062, "Tas van O'Neil", 1250, 7, 2, 1, 10),
        item(88071, "Statiegeld beker", 100, 99, 1, 1, Unlimited, "2000000000015"),
    };
    bar.discounts = {
        {88901, QStringLiteral("Personeel 15%"), 1500, true, 1},
        {88902, QStringLiteral("Vaste gast 10%"), 1000, true, 2},
        {88903, QStringLiteral("Happy hour 50%"), 5000, false, 3},
        {88904, QStringLiteral("Jarig 25%"), 2500, false, 4},
    };
    bar.areas = {
        {1, QStringLiteral("Foyer"), 1},
        {2, QStringLiteral("Terras"), 2},
        {3, QStringLiteral("Zaal"), 3},
    };
    bar.tables = {
        {301, QStringLiteral("Tafel 1"), 1, 4, 1, false},  {302, QStringLiteral("Tafel 2"), 1, 4, 2, false},
        {303, QStringLiteral("Tafel 3"), 1, 2, 3, false},  {304, QStringLiteral("Bar"), 1, 8, 4, false},
        {305, QStringLiteral("Tafel 4"), 1, 2, 5, false},  {306, QStringLiteral("Tafel 5"), 1, 6, 6, false},
        {311, QStringLiteral("Terras 1"), 2, 6, 1, false}, {312, QStringLiteral("Terras 2"), 2, 6, 2, true},
        {321, QStringLiteral("Loge A"), 3, 10, 1, false},
    };
    return bar;
}

void seedDemoHorecaChecks(FakeState &state)
{
    // One seed per check: the tables it books with a seat count each, the guest and organisation
    // fields, the user who opens it, its product ids and how long ago it was opened.
    struct Seed
    {
        QList<QPair<int, int>> tables;   // table id, seats
        QString firstName, infix, lastName, organisation, memo, accountName;
        QList<int> products;             // one line each
        int minutesAgo = 0;
    };
    const QList<Seed> seeds = {
        {{{301, 3}, {302, 2}}, QStringLiteral("Joke"), QString(), QStringLiteral("Jansen"),
         QStringLiteral("Kaasclub"), QStringLiteral("Verjaardag, taart om 21:00"), QStringLiteral("Kees Kassa"),
         {88001, 88001, 88011, 88021}, 95},
        {{{302, 2}}, QString(), QString(), QString(), QString(), QString(), QStringLiteral("Bart Bar"),
         {88031}, 40},
        {{{311, 4}}, QStringLiteral("Eva"), QStringLiteral("de"), QStringLiteral("Vries"), QString(),
         QString(), QStringLiteral("Bart Bar"), {88011, 88011}, 25},
        {{{321, 0}}, QString(), QString(), QString(), QStringLiteral("Stichting Loge"), QString(),
         QStringLiteral("Kees Kassa"), {}, 10},
    };
    for (const Seed &seed : seeds) {
        QJsonArray tables;
        for (const auto &t : seed.tables)
            tables.append(QJsonObject{{"TableId", t.first}, {"SeatCount", t.second}});
        // Every booking is new (Id 0) with SeatCount 1 at booking level; the seat count of each
        // table travels in TableIds.
        const QJsonObject booking{{"Id", 0},          {"TableIds", tables},          {"TransactionId", 0},
                                  {"VisitorId", 0},   {"SeatCount", 1},              {"Memo", seed.memo},
                                  {"LastName", seed.lastName}, {"FirstName", seed.firstName},
                                  {"Infix", seed.infix}, {"Organisation", seed.organisation}};
        int orderId = 0;
        // A non-empty return from saveBooking is taken as a failure, and that seed is skipped
        // without any products.
        if (!fakehoreca::saveBooking(state, booking, seed.accountName, &orderId).isEmpty())
            continue;
        // Based on the real current time rather than a fixed moment, so the first seed always
        // reads as opened 95 minutes (5700 seconds) ago.
        const QDateTime opened = QDateTime::currentDateTime().addSecs(-60 * seed.minutesAgo);
        // Relies on saveBooking having appended the new check as the last one in checks.
        state.horeca.checks.last().created = opened;
        for (int productId : seed.products) {
            const FakeShopProduct *product = state.horeca.product(productId);
            fakeorders::AddItem item;
            item.orderId = orderId;
            item.count = 1;
            item.ticketTypeId = productId;
            // A product id missing from the catalogue still adds a line, at price 0 and with
            // limited capacity. The first seed's lines total 325 + 325 + 300 + 450 = 1400 cents.
            item.salePriceCents = product ? product->salePriceCents : 0;
            item.capacityIsUnlimited = product && product->capacityIsUnlimited;
            item.isShopProduct = true;
            int ignored = 0;
            // The item id that addItem writes back is not used here.
            fakeorders::addItem(state, item, &ignored);
        }
    }
}
