// The tables of the hospitality data module, declared in one place: the four server tables
// with the adapters that fill the product tables from one answer, the memory tables, and the
// local SQL queries over them and the main module's order lines.

#include "hospitality/uDmHorecaRetail.h"

#include "core/RestClientMain.h"
#include "core/TableDesignHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "hospitality/HorecaRetailRules.h"

namespace {

using namespace tabledesign;
using F = FieldType;

// The status fields each server table of this module starts with. The data fields are appended
// after them.
QList<FieldDef> envelopeFields()
{
    return {field("hasMessage", F::Boolean), field("confirmationMessage", F::String, 250),
            field("hasError", F::Boolean), field("notification", F::Integer), field("message", F::String, 250)};
}

// The fields a product and a discount share.
QList<FieldDef> shopItemFields()
{
    // Products and discounts use this same field set, so code reads ticketTypeId,
    // discountPercentage or salePrice the same way from either table.
    return {field("available", F::Boolean),
            field("barcode", F::String, 100),
            field("bookingPrice", F::Currency),
            field("capacity", F::Integer),
            field("capacityGroupId", F::Integer),
            field("capacityIsUnlimited", F::Boolean),
            field("categoryId", F::Integer),
            field("discountIsOnTransaction", F::Boolean),
            // A fraction (0.15): held exactly, like an amount, because it multiplies money.
            field("discountPercentage", F::Currency),
            field("inProductShopOnly", F::Boolean),
            field("intersolveIssuedVoucherId", F::Integer),
            field("intersolveVoucherLeadingDigits", F::String, 50),
            field("Name", F::String, 50),
            field("priceId", F::Integer),
            field("prio", F::Integer),
            field("productColumn", F::Integer),
            field("productRow", F::Integer),
            field("rankId", F::Integer),
            field("salePrice", F::Currency),
            field("sortOrder", F::Integer),
            field("tax", F::Currency),
            field("ticketTypeCategoryId", F::Integer),
            field("ticketTypeCategoryIds", F::String, 100),
            field("ticketTypeId", F::Integer)};
}

// Products add their category name, the variable-price flag, the grid view type, and two
// calculated fields. Only FormattedCapacity is set in the calculation handler below.
QList<FieldDef> productFields()
{
    QList<FieldDef> fields = shopItemFields();
    fields << field("categoryName", F::String, 100) << field("variablePriceAsBookPrice", F::Boolean)
           << field("HorecaRetailViewType", F::Integer) << calculated("isDiscount", F::Boolean)
           << calculated("FormattedCapacity", F::String, 50);
    return fields;
}

// One row per table and running check: the table, its area and seats, the guest's name and
// contact, the account, the order time and the total.
QList<FieldDef> tableTransactionFields()
{
    return {field("TableId", F::Integer),        field("TableName", F::String, 250), field("Blocked", F::Boolean),
            field("HorecaAreaId", F::Integer),   field("SeatCountMax", F::Integer),  field("SortOrder", F::Integer),
            field("SeatCount", F::Integer),      field("TransactionId", F::Integer), field("Memo", F::Memo),
            field("FirstName", F::String, 250),  field("Infix", F::String, 50),      field("LastName", F::String, 250),
            field("EmailAddress", F::String, 250), field("Organisation", F::String, 250), field("Id", F::Integer),
            field("visitorId", F::Integer),      field("AccountName", F::String, 250),
            field("OrderTimeDateStamp", F::DateTime), field("TotalAmount", F::Currency),
            field("AreaName", F::String, 250)};
}

// The table is a Qt child of owner, so it is deleted with it, and its object name equals its table
// name. Calculated fields are kept apart from stored fields so the calculation handler fills them.
MemTable *localTable(const char *name, QObject *owner, const QList<FieldDef> &fields = {})
{
    auto *table = new MemTable(QString::fromLatin1(name), owner);
    table->setObjectName(table->name());
    for (const FieldDef &def : fields) {
        if (def.calculated)
            table->addCalculatedField(def.name, def.type, def.size);
        else
            table->addField(def.name, def.type, def.size);
    }
    return table;
}

// Connects a JSON array under root in source's answer to target, so that one answer can fill
// several tables.
TVXRESTResponseDataSetAdapter *adapter(QObject *owner, TVXRestFDMemTable *source, MemTable *target, const char *root,
                                       bool autoUpdate = false)
{
    auto *a = new TVXRESTResponseDataSetAdapter(owner);
    a->SetVXRestFDMemTable(source);
    a->Dataset = target;
    a->RootElement = QString::fromLatin1(root);
    a->RootShape = JsonRootShape::Array;
    a->AutoUpdate = autoUpdate;
    return a;
}

} // namespace

// The server tables come first, then the memory tables, then the adapters that need both, and last
// CreateQueries, which registers tables that must already exist.
void TdmHorecaAndRetail::CreateTables()
{
    // Each server table gets its resource, HTTP method, parameters, root element and fields, and
    // talks through mainRestClient().
    auto restTable = [this](const char *name, const char *resource, const QByteArray &method,
                            QList<TRestParam> params, const char *root, QList<FieldDef> fields) {
        TRestTableDesign d;
        d.Resource = QString::fromLatin1(resource);
        d.Method = method;
        d.Params = std::move(params);
        d.RootElement = QString::fromLatin1(root);
        d.Fields = std::move(fields);
        auto *table = new TVXRestFDMemTable(QString::fromLatin1(name), this);
        table->setObjectName(table->name());
        table->Configure(d, mainRestClient());
        return table;
    };
    // An empty body parameter named includedOrderDetails, sent with the bill copy request.
    const TRestParam bodyParam{QStringLiteral("includedOrderDetails"), QString(), TRestParamKind::Body};

    // Root "" with envelope fields only: the categories, discounts and products reach their tables
    // through the three adapters below, not through this table.
    TableShopDataset = restTable("TableShopDataset", "GetShopProducts", "GET", {}, "", envelopeFields());
    TableGetHardcopy = restTable("TableGetHardcopy", "GetHorecaHardcopy", "GET", {header("orderId"), bodyParam}, "",
                                 envelopeFields() << field("ClientPrintLine", F::Memo));
    TableGetHardcopy->RestRequest().ContentType = QStringLiteral("application/json");
    TableHorecaTableTransactions =
        restTable("TableHorecaTableTransactions", "GetHorecaTableTransactions", "GET", {header("IncludeTablesAndArea")},
                  "horecaTableTransactions", tableTransactionFields());
    // The table's own adapter reads horecaTableTransactions as an array. Rows sort on SortOrder,
    // then TableId, and filters ignore case.
    TableHorecaTableTransactions->RestResponseDataSetAdapter().RootShape = JsonRootShape::Array;
    TableHorecaTableTransactions->setIndexFieldNames(QStringLiteral("SortOrder;TableId"));
    TableHorecaTableTransactions->setFilterCaseInsensitive(true);
    TableSaveHorecaTable =
        restTable("TableSaveHorecaTable", "SaveHorecaTable", "POST",
                  {TRestParam{QStringLiteral("SaveHorecaTableInfo"), QString(), TRestParamKind::Body}}, "",
                  envelopeFields() << field("orderId", F::Integer) << field("visitorId", F::Integer));
    TableSaveHorecaTable->RestRequest().ContentType = QStringLiteral("application/json");

    TableShopCategories = localTable("TableShopCategories", this,
                                     {field("Id", F::Integer), field("name", F::String, 50), field("sortOrder", F::Integer)});
    TableShopCategories->setIndexFieldNames(QStringLiteral("sortOrder"));

    TableShopProducts = localTable("TableShopProducts", this, productFields());
    // A product the answer gives no category lands in category 0.
    TableShopProducts->setFieldDefault(QStringLiteral("categoryId"), 0);
    // FormattedCapacity is computed per record from the unlimited flag and the capacity by
    // ProductCapacityText.
    TableShopProducts->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("FormattedCapacity"),
                        ProductCapacityText(record.asBoolean(QStringLiteral("capacityIsUnlimited")),
                                            record.asInteger(QStringLiteral("capacity"))));
    });

    TableShopDiscounts = localTable("TableShopDiscounts", this, shopItemFields());
    TableShopDiscounts->setIndexFieldNames(QStringLiteral("sortOrder"));

    TableShopProductsShadow = localTable(
        "TableShopProductsShadow", this,
        {field("ticketTypeId", F::Integer), field("Name", F::String, 50), field("barcode", F::String, 100),
         field("FormattedCapacity", F::String, 50), field("salePrice", F::Currency),
         field("capacityIsUnlimited", F::Boolean), field("capacity", F::Integer),
         field("HorecaRetailViewType", F::Integer)});
    // The predicate captures fProductSearchWords by value, which here is still empty. A new search
    // only takes effect after ApplyShadowFilter runs again.
    ApplyShadowFilter();

    TableShows = localTable("TableShows", this,
                            {field("Id", F::Integer), field("DateTimeStart", F::DateTime), field("Title", F::String, 250),
                             calculated("DateTimeStartTitle", F::String, 200)});
    TableShows->setIndexFieldNames(QStringLiteral("DateTimeStart"));
    // Builds the combo text from each show's start and title with ShowStartTitle.
    TableShows->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("DateTimeStartTitle"),
                        ShowStartTitle(record.asDateTime(QStringLiteral("DateTimeStart")),
                                       record.asString(QStringLiteral("Title"))));
    });

    TableShopAreas = localTable("TableShopAreas", this,
                                {field("Id", F::Integer), field("Name", F::String, 250), field("SortOrder", F::Integer),
                                 field("TablesInUse", F::Integer), field("TablesTotal", F::Integer),
                                 calculated("NameLabel", F::String, 250)});
    TableShopAreas->setIndexFieldNames(QStringLiteral("SortOrder"));
    // Label of an area, built from its name, its table count and the tables in use.
    TableShopAreas->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("NameLabel"),
                        AreaNameLabel(record.asString(QStringLiteral("Name")),
                                      record.asInteger(QStringLiteral("TablesTotal")),
                                      record.asInteger(QStringLiteral("TablesInUse"))));
    });

    // The shop answer's arrays are named shopCategories, shopDiscounts and the singular
    // shopProduct.
    dsaShopCategories = adapter(this, TableShopDataset, TableShopCategories, "shopCategories");
    dsShopDiscounts = adapter(this, TableShopDataset, TableShopDiscounts, "shopDiscounts");
    dsShopProducts = adapter(this, TableShopDataset, TableShopProducts, "shopProduct");
    // The areas come from the same answer as the table transactions, under horecaAreas.
    dsShopAreas = adapter(this, TableHorecaTableTransactions, TableShopAreas, "horecaAreas");
    // Only with a main module: this refill reads the plural shopProducts from the AddOrderItem
    // answer, into the same product table.
    if (dmMain)
        dsShopProductsUpdater = adapter(this, dmMain->ReqAddOrderItem, TableShopProducts, "shopProducts");

    CreateQueries();
}

void TdmHorecaAndRetail::ApplyShadowFilter()
{
    TableShopProductsShadow->setFilterPredicate([words = fProductSearchWords](const RecordView &record) {
        return ProductShownInGrid(record)
               && ProductMatchesSearch(words, record.asString(QStringLiteral("Name")),
                                       record.asString(QStringLiteral("barcode")));
    });
}

void TdmHorecaAndRetail::CreateQueries()
{
    // Created without fields; they hold the results of the SQL texts opened into them.
    TableShopTotals = localTable("TableShopTotals", this);
    QryOrderDiscountInOrderDetails = localTable("QryOrderDiscountInOrderDetails", this);
    qryShopProductTotalInOrderDetails = localTable("qryShopProductTotalInOrderDetails", this);
    qryShopGetFreeOrderIdForProductDiscount = localTable("qryShopGetFreeOrderIdForProductDiscount", this);
    QryHorecaTableCount = localTable("QryHorecaTableCount", this);

    // These registered names are the table names the SQL texts use. Without dmMain no
    // TableOrderDetails is registered, so the order-line queries have nothing to read.
    fSql.registerTable(QStringLiteral("TableShopProducts"), TableShopProducts);
    fSql.registerTable(QStringLiteral("TableShopDiscounts"), TableShopDiscounts);
    fSql.registerTable(QStringLiteral("TableHorecaTableTransactions"), TableHorecaTableTransactions);
    if (dmMain)
        fSql.registerTable(QStringLiteral("TableOrderDetails"), dmMain->TableOrderDetails);
}
