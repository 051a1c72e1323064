#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The bar and shop of the venue: the product menu with its categories and discounts, the
// hospitality areas with their tables, and the checks (open bills) that run on them.
// Amounts are whole cents; a discount's fraction is kept in ten-thousandths (1500 = 0.15).

struct FakeShopCategory
{
    int id = 0;
    QString name;
    int sortOrder = 0;
};

struct FakeShopProduct
{
    int ticketTypeId = 0;
    QString name;
    QString barcode;
    int salePriceCents = 0;
    int bookingPriceCents = 0;
    int taxCents = 0;              // the VAT rate as the server sends it (21 = 21 %)
    int stock = 0;                 // what the bar holds; the order lines take from it
    bool capacityIsUnlimited = false;
    int categoryId = 0;
    int productColumn = 0;         // 1-based cell in its category's matrix
    int productRow = 0;
    int viewType = 0;              // 0 matrix and grid, 1 matrix only, 2 grid only
    int sortOrder = 0;
    bool variablePriceAsBookPrice = false;
};

struct FakeShopDiscount
{
    int ticketTypeId = 0;
    QString name;
    int fractionTenThousandths = 0; // 1500 = 0.15
    bool isOnTransaction = false;
    int sortOrder = 0;
};

struct FakeHorecaArea
{
    int id = 0;
    QString name;
    int sortOrder = 0;
};

struct FakeHorecaTableDef
{
    int id = 0;
    QString name;
    int areaId = 0;
    int seatCountMax = 0;
    int sortOrder = 0;
    bool blocked = false;
};

// One running check: a group of guests on one or more tables, tied to an open order.
struct FakeHorecaCheck
{
    struct Table
    {
        int tableId = 0;
        int seatCount = 0;
    };
    int id = 0;
    int orderId = 0;
    int visitorId = 0;
    int seatCount = 0;
    QList<Table> tables;
    QString memo;
    QString firstName;
    QString infix;
    QString lastName;
    QString organisation;
    QString emailAddress;
    QString accountName;          // the user who opened the check
    QDateTime created;            // wall clock
};

struct FakeHoreca
{
    QList<FakeShopCategory> categories;
    QList<FakeShopProduct> products;
    QList<FakeShopDiscount> discounts;
    QList<FakeHorecaArea> areas;
    QList<FakeHorecaTableDef> tables;
    QList<FakeHorecaCheck> checks;
    int lastCheckId = 500;

    const FakeShopProduct *product(int ticketTypeId) const;
    const FakeShopDiscount *discount(int ticketTypeId) const;
    bool isShopTicketType(int ticketTypeId) const { return product(ticketTypeId) || discount(ticketTypeId); }
};
