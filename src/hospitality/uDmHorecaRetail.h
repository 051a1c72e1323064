#pragma once

#include "core/ServerResult.h"
#include "core/VXClasses.h"
#include "core/uCommon.h"
#include "core/uDmBase.h"
#include "platform/Currency.h"
#include "platform/LocalSql.h"

#include <QString>

#include <functional>
#include <optional>

class MemTable;
class TdmShows;
class TVXRestFDMemTable;
class TVXRESTResponseDataSetAdapter;

// The data module behind the shop and restaurant till: the bar's products with their
// categories and discounts, the shows on which bar revenue can be booked, the hospitality
// areas and tables with their checks, the bill copy of an order, and the discount rules that
// turn a chosen discount into an order line.
//
// It never changes the order itself: it builds order items and publishes them (`TOrderItem`,
// `TDeleteShopOrderItem`); the main window adds or deletes them through the order operations.
//
// Tables and queries in uDmHorecaRetailTables.cpp, the loads and operations in
// uDmHorecaRetail.cpp, the discount rules in uDmHorecaRetailDiscounts.cpp; pure rules in
// HorecaRetailRules.h.
class TdmHorecaAndRetail : public TdmBase {
    Q_OBJECT
public:
    using TProc = std::function<void()>;

    explicit TdmHorecaAndRetail(QObject *parent = nullptr);
    ~TdmHorecaAndRetail() override;

    // "GetShopProducts": its own answer; the three product tables are filled from it.
    TVXRestFDMemTable *TableShopDataset = nullptr;
    // "GetHorecaHardcopy": one memo field ClientPrintLine.
    TVXRestFDMemTable *TableGetHardcopy = nullptr;
    // "GetHorecaTableTransactions": one row per table and running check; fills TableShopAreas.
    TVXRestFDMemTable *TableHorecaTableTransactions = nullptr;
    // "SaveHorecaTable": orderId and visitorId of the booking.
    TVXRestFDMemTable *TableSaveHorecaTable = nullptr;

    MemTable *TableShopCategories = nullptr;   // in sortOrder order; "Geen categorie" (-1) first
    MemTable *TableShopProducts = nullptr;
    MemTable *TableShopDiscounts = nullptr;    // in sortOrder order
    // The grid's copy of the products, always filtered by view type and, while a search
    // runs, by the search words.
    MemTable *TableShopProductsShadow = nullptr;
    // The shows on which bar revenue can be booked: "Standaard" first; the current row is the
    // one chosen in "Omzet op: ".
    MemTable *TableShows = nullptr;
    MemTable *TableShopAreas = nullptr;        // in SortOrder order

    // Local SQL results.
    MemTable *TableShopTotals = nullptr;
    MemTable *QryOrderDiscountInOrderDetails = nullptr;
    MemTable *qryShopProductTotalInOrderDetails = nullptr;
    MemTable *qryShopGetFreeOrderIdForProductDiscount = nullptr;
    MemTable *QryHorecaTableCount = nullptr;

    // Loads products, categories and discounts; OnFinished runs whatever the result. A failed
    // or misshapen answer keeps the tables as they were.
    void LoadShopProducts(TProc OnFinished);
    // Fills TableShows once (again only after Reset); OnFinished runs whatever the result.
    void LoadShows(TProc OnFinished);
    // Refills the products from the latest "AddOrderItem" answer; an answer that failed or
    // has no "shopProducts" keeps them as they were.
    void GetProductsFromOrder();
    bool HasHorecaProductsInOrder() const;
    void Reset();
    void ClearProductFilter();
    void SetProductFilter(const QString &SearchText);
    // The products of one category with their count in the order (TableShopTotals).
    bool OpenShopTotals(int categoryId);
    // Refreshes QryHorecaTableCount from TableHorecaTableTransactions.
    bool OpenHorecaTableCount();

    // The order item of a product (dtNone), or the base of a discount line. Nothing, with
    // ErrorMsg set, when the product is unknown or sold out.
    std::optional<TOrderItem> CreateOrderItem(int ProductId, TDiscountType DiscountType, QString &ErrorMsg);
    void SendShopProduct(const TOrderItem &Product);
    void SendDeleteShopProduct(int OrderItemId);
    // The product's order lines still in the order (not booked back), by order item id.
    QList<int> OrderLinesOfProduct(int ticketTypeId) const;
    // The newest order line of the product that no product discount points at; 0 when none.
    int NewestFreeOrderLineOfProduct(int ticketTypeId) const;
    // Whether the ticket type is one of the bar's discounts.
    bool IsDiscountTicketType(int ticketTypeId) const;
    // The product's changed price is also its booking price.
    bool VariablePriceAsBookPrice(int ticketTypeId) const;

    // The bill copy text of the checked order lines: OnFinished(error, print text).
    void GetHorecaRetailPrint(int OrderId, std::function<void(const QString &error, const QString &print)> OnFinished);

    // --- Discount rules
    void UpdateOrderDiscountIfAny();
    void TryAddDiscountToOrder(int TicketTypeId);
    void TryAddProductDiscountToOrder(const TResponseUserSelectedProductForDiscountMessage &item);

    // --- Tables and checks
    void LoadHorecaTableTransactions(TProc OnFinished, bool IncludeHorecaAreaAndTables);
    void SaveHorecaTableInfo(const TSaveHorecaTable &SaveHorecaTableInfo,
                             std::function<void(const TServerResult &)> OnFinished);

    // The discount chosen last.
    int HotDiscountTypeId() const { return fHotDiscountTypeId; }
    QString HotDiscountName() const { return fHotDiscountName; }
    Currency HotDiscountPercentage() const { return fHotDiscountPercentage; }
    bool HotDiscountIsOnOrderPercentage() const { return fHotDiscountIsOnOrderPercentage; }

private:
    void CreateTables();
    void CreateQueries();
    // The grid copy's predicate: view type, then the search words.
    void ApplyShadowFilter();
    void CloseShadowProducts();
    void OpenShadowProducts();
    Currency GetShopProductTotalInOrder();
    bool HasDiscountInOrder(bool OnlyTransactionDiscounts);
    bool RefillFromAnswer(TVXRESTResponseDataSetAdapter *adapter);

    TdmShows *fdmShowsHoreca = nullptr;
    // The module's own SQL engine over its tables and the main module's order lines.
    LocalSql fSql;
    QStringList fProductSearchWords;

    int fHotDiscountTypeId = 0;
    QString fHotDiscountName;
    Currency fHotDiscountPercentage;
    bool fHotDiscountIsOnOrderPercentage = false;

    TVXRESTResponseDataSetAdapter *dsaShopCategories = nullptr;
    TVXRESTResponseDataSetAdapter *dsShopDiscounts = nullptr;
    TVXRESTResponseDataSetAdapter *dsShopProducts = nullptr;
    TVXRESTResponseDataSetAdapter *dsShopProductsUpdater = nullptr;
    TVXRESTResponseDataSetAdapter *dsShopAreas = nullptr;
};

// The product the grid's cursor was on while the grid copy is rebuilt.
extern int LastShadowTicketTypeId;
// The instance of the run, created by the hospitality frame.
extern TdmHorecaAndRetail *dmHorecaAndRetail;
