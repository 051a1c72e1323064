/*
 * Holds the data of the hospitality till: shop categories, products, discounts and areas, the
 * shows, and the tables with their running checks. It fills them from asynchronous REST requests
 * whose callbacks refill the in-memory tables, run the caller's callback and then send a message.
 * A filtered shadow copy of the products is closed before each refill and reopened from the
 * products afterwards, moving back to the product it was on. Order lines are read from the main
 * data module, and the instance registers itself in the global dmHorecaAndRetail while it lives.
 */
#include "hospitality/uDmHorecaRetail.h"

#include "core/Helpers.h"
#include "core/ShowFilter.h"
#include "core/VeltrixRest.h"
#include "core/uDataHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "hospitality/HorecaRetailRules.h"
#include "platform/MemTable.h"
#include "platform/Clock.h"
#include "platform/TMsg.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>

#include <algorithm>

// The ticketTypeId the shadow products stood on when last closed, used to locate it again on
// reopening; it keeps its value when the shadow was closed or empty at closing.
int LastShadowTicketTypeId = 0;
TdmHorecaAndRetail *dmHorecaAndRetail = nullptr;

TdmHorecaAndRetail::TdmHorecaAndRetail(QObject *parent)
    : TdmBase(parent)
{
    CreateTables();
    Loaded();
    fdmShowsHoreca = new TdmShows(this);
    fHotDiscountTypeId = 0;
    fHotDiscountName.clear();
    fHotDiscountPercentage = Currency();
    fHotDiscountIsOnOrderPercentage = false;
    // The global is set only after the tables and the shows module exist, so code reaching the
    // instance through it finds them created.
    dmHorecaAndRetail = this;
}

TdmHorecaAndRetail::~TdmHorecaAndRetail()
{
    // Only clears the global while it still points at this instance, so destroying an older
    // instance never clears a newer one.
    if (dmHorecaAndRetail == this)
        dmHorecaAndRetail = nullptr;
}

// ------------------------------------------------------------------------------- products

bool TdmHorecaAndRetail::RefillFromAnswer(TVXRESTResponseDataSetAdapter *adapter)
{
    // A null adapter or an adapter without a response gives false without touching its dataset;
    // otherwise the result is that of UpdateDataSet.
    const TRestResponse *response = adapter ? adapter->Response() : nullptr;
    // A root the answer lacks is not an empty list: the table keeps what it showed.
    if (!response || !AnswerHasRoot(*response, adapter->RootElement))
        return false;
    return adapter->UpdateDataSet();
}

void TdmHorecaAndRetail::LoadShopProducts(TProc OnFinished)
{
    // Controls stay disabled on the four shop tables for the whole request, and the shadow is
    // closed first; the callback enables them again in every case, also after an error.
    for (MemTable *table : {TableShopCategories, TableShopProducts, TableShopDiscounts, TableShopAreas})
        table->disableControls();
    CloseShadowProducts();
    TableShopDataset->RestRequestExecuteAsync(
        [this, OnFinished = std::move(OnFinished)](const TServerResult &result) {
            // After an error the tables keep their old rows; the areas are enabled again here but
            // never refilled by this request.
            if (!result.HasError()) {
                RefillFromAnswer(dsaShopCategories);
                RefillFromAnswer(dsShopProducts);
                RefillFromAnswer(dsShopDiscounts);
            }
            if (!TableShopCategories->isActive())
                TableShopCategories->open();
            // Makes sure one category with Id -1 named "Geen categorie" exists, also after a
            // failed request; the lookup keeps it from being appended twice.
            if (TableShopCategories->findRow({QStringLiteral("Id")}, {-1}) < 0)
                TableShopCategories->appendRecord({-1, QStringLiteral("Geen categorie"), -1});
            OpenShadowProducts();
            for (MemTable *table : {TableShopCategories, TableShopProducts, TableShopDiscounts, TableShopAreas})
                table->enableControls();
            if (OnFinished)
                OnFinished();
            TMsg::Send(THorecaProductsLoaded{});
        },
        true);
}

// Stores the current product's ticketTypeId before closing, then leaves the shadow closed and
// unfiltered until OpenShadowProducts copies the products in again.
void TdmHorecaAndRetail::CloseShadowProducts()
{
    if (TableShopProductsShadow->isActive() && !TableShopProductsShadow->isEmpty())
        LastShadowTicketTypeId = TableShopProductsShadow->asInteger(QStringLiteral("ticketTypeId"));
    TableShopProductsShadow->disableControls();
    TableShopProductsShadow->close();
    TableShopProductsShadow->setFiltered(false);
    TableShopProductsShadow->enableControls();
}

void TdmHorecaAndRetail::OpenShadowProducts()
{
    // An already open shadow is left alone, so a second call neither copies the products again nor
    // moves the cursor.
    if (!TableShopProductsShadow->isActive()) {
        TableShopProductsShadow->disableControls();
        // With the products closed the shadow opens empty rather than failing; either way it is
        // filtered before the remembered product is located.
        if (TableShopProducts->isActive())
            TableShopProductsShadow->copyFrom(*TableShopProducts, false);
        else
            TableShopProductsShadow->open();
        TableShopProductsShadow->setFiltered(true);
        if (LastShadowTicketTypeId > 0)
            TableShopProductsShadow->locate(QStringLiteral("ticketTypeId"), LastShadowTicketTypeId);
        TableShopProductsShadow->enableControls();
    }
}

void TdmHorecaAndRetail::GetProductsFromOrder()
{
    TableShopProducts->disableControls();
    CloseShadowProducts();
    // Reads the answer the products updater already received; this method sends no request of its
    // own.
    const TRestResponse *response = dsShopProductsUpdater ? dsShopProductsUpdater->Response() : nullptr;
    // Only an answer that arrived whole and without error speaks for the bar's stock.
    const bool answerOk = response && response->JsonIsValid() && response->Json().isObject()
                          && !response->Json().object().value(QStringLiteral("hasError")).toBool();
    // With a missing, invalid or failed answer the products keep their rows, but the shadow is
    // still rebuilt from them.
    if (answerOk)
        RefillFromAnswer(dsShopProductsUpdater);
    TableShopProducts->enableControls();
    OpenShadowProducts();
}

bool TdmHorecaAndRetail::HasHorecaProductsInOrder() const
{
    // False without a main module or without order lines; otherwise true as soon as one line is a
    // shop product.
    MemTable *lines = dmMain ? dmMain->TableOrderDetails : nullptr;
    if (DataSetIsEmpty(lines))
        return false;
    for (int row = 0; row < lines->recordCount(); ++row) {
        if (lines->valueAt(row, QStringLiteral("IsShopProduct")).toBool())
            return true;
    }
    return false;
}

void TdmHorecaAndRetail::Reset()
{
    // The discounts, the totals and the table-count query are not closed here. The shadow is
    // closed directly, not through CloseShadowProducts, so LastShadowTicketTypeId is not updated.
    for (MemTable *table : {TableShows, TableShopCategories, TableShopProducts, TableShopProductsShadow,
                            TableShopAreas, static_cast<MemTable *>(TableHorecaTableTransactions)})
        table->close();
}

void TdmHorecaAndRetail::ClearProductFilter()
{
    // Emptying the word list and applying it again shows every product; the shadow's filtered flag
    // is left as it was.
    fProductSearchWords.clear();
    ApplyShadowFilter();
}

void TdmHorecaAndRetail::SetProductFilter(const QString &SearchText)
{
    if (SearchText.isEmpty()) {
        ClearProductFilter();
        return;
    }
    // The words are matched as plain text in a predicate; nothing of the search text ever
    // becomes part of a filter expression.
    fProductSearchWords = ProductSearchWords(SearchText);
    // Case-insensitive matching is set before the words are applied, and filtering is switched on
    // afterwards.
    TableShopProductsShadow->setFilterCaseInsensitive(true);
    ApplyShadowFilter();
    TableShopProductsShadow->setFiltered(true);
}

// ----------------------------------------------------------------------------- queries

bool TdmHorecaAndRetail::OpenShopTotals(int categoryId)
{
    // The products are opened when closed, so the query has a source even before the first product
    // load.
    if (!TableShopProducts->isActive())
        TableShopProducts->open();
    // For each product of the category: the capacity text is empty for unlimited stock and "Bs: "
    // followed by the capacity otherwise, and DetailCount sums the counts of every order-detail
    // line with the same ticket type, 0 when there is none.
    static const QString sql = QStringLiteral(
        "select TableShopProducts.TicketTypeId, TableShopProducts.SalePrice, TableShopProducts.Name, "
        "TableShopProducts.CategoryId, TableShopProducts.CapacityIsUnlimited, "
        "TableShopProducts.Capacity ,TableShopProducts.productColumn, TableShopProducts.productRow "
        ", cast(case when ifnull(TableShopProducts.CapacityIsUnlimited, 0) = 1 then '' "
        "else 'Bs: ' || cast(TableShopProducts.Capacity as varchar) end as nvarchar(50)) as \"FormattedCapacity::VARCHAR(250)\" "
        ", (select ifnull(sum(count),0) from TableOrderDetails where (TableOrderDetails.TicketTypeId = "
        "TableShopProducts.TicketTypeId)) as \"DetailCount::INT\" "
        "from TableShopProducts "
        "where categoryId = :CategoryId");
    TableShopTotals->close();
    QString error;
    // On failure the error is logged and false returned; the caller gets no message.
    if (!fSql.open(sql, *TableShopTotals, {{QStringLiteral("CategoryId"), categoryId}}, &error)) {
        Log(QStringLiteral("TableShopTotals: %1").arg(error), LogLevel::Error);
        return false;
    }
    return true;
}

bool TdmHorecaAndRetail::OpenHorecaTableCount()
{
    // One row per table: rows whose id is null or 0 count no transaction, so a table row without a
    // check counts 0; for example rows with ids 0, 12 and 15 give CountTransactions 2, and
    // TotalSeatCount sums their seats. Name starts empty and is filled below.
    static const QString sql = QStringLiteral(
        "select tableid as \"TableId::INT\", sortOrder as \"SortOrder::INT\", tableName as \"TableName::NVARCHAR(250)\", "
        "sum(case ifnull(id, 0) when 0 then 0 else 1 end) as \"CountTransactions::INT\", "
        "sum (SeatCount) as \"TotalSeatCount::INT\", Blocked as \"Blocked::BOOLEAN\", SeatCountMax as \"SeatCountMax::INT\", "
        "'' as \"Name::NVARCHAR(250)\" "
        "from TableHorecaTableTransactions "
        // A table whose area is unknown is still a table of the floor plan.
        "where ifnull(HorecaAreaId, 0) <> 4 "
        "group by TableId, SortOrder, tableName, Blocked, SeatCountMax "
        "order by SortOrder, tablename");
    QString error;
    if (!fSql.open(sql, *QryHorecaTableCount, {}, &error)) {
        Log(QStringLiteral("QryHorecaTableCount: %1").arg(error), LogLevel::Error);
        return false;
    }
    // The guests of each table, oldest check first, without empty names.
    QHash<int, QMap<int, QString>> guests;
    MemTable &checks = *TableHorecaTableTransactions;
    // Checks with id 0 or without guest text are skipped; keying by check id in a QMap gives
    // ascending id order per table.
    for (int row = 0; checks.isActive() && row < checks.recordCount(); ++row) {
        const int checkId = checks.valueAt(row, QStringLiteral("Id")).toInt();
        const QString text = CheckGuestText(checks.valueAt(row, QStringLiteral("Organisation")).toString(),
                                            checks.valueAt(row, QStringLiteral("Infix")).toString(),
                                            checks.valueAt(row, QStringLiteral("LastName")).toString());
        if (checkId != 0 && !text.isEmpty())
            guests[checks.valueAt(row, QStringLiteral("TableId")).toInt()].insert(checkId, text);
    }
    QryHorecaTableCount->disableControls();
    for (int row = 0; row < QryHorecaTableCount->recordCount(); ++row) {
        // The record number is one more than the row index.
        QryHorecaTableCount->setRecNo(row + 1);
        const QStringList names = guests.value(QryHorecaTableCount->asInteger(QStringLiteral("TableId"))).values();
        // When edit is refused the row keeps its empty Name.
        if (QryHorecaTableCount->edit()) {
            // For example two checks at one table with texts A (id 12) and B (id 15) give "A; B".
            QryHorecaTableCount->setValue(QStringLiteral("Name"), names.join(QStringLiteral("; ")));
            QryHorecaTableCount->post();
        }
    }
    // The cursor goes back to the first table before the controls follow again.
    QryHorecaTableCount->first();
    QryHorecaTableCount->enableControls();
    return true;
}

// --------------------------------------------------------------------------- order items

std::optional<TOrderItem> TdmHorecaAndRetail::CreateOrderItem(int ProductId, TDiscountType DiscountType,
                                                             QString &ErrorMsg)
{
    TOrderItem item;
    item.RankId = 0;
    item.Prio = 5;
    item.Count = 1;
    item.SortOrder = 0;
    // The item takes the show the shows table currently stands on; without shows its show stays
    // unset.
    if (!DataSetIsEmpty(TableShows)) {
        item.ShowId = TableShows->asInteger(QStringLiteral("Id"));
        item.ShowTitle = TableShows->asString(QStringLiteral("Title"));
    }
    item.TicketTypeId = ProductId;
    item.IsShopProduct = true;
    // A discount item returns here without price or stock check; ErrorMsg is set only by the
    // refusal below.
    if (DiscountType != TDiscountType::dtNone)
        return item;

    int row = -1;
    if (!DataSetIsEmpty(TableShopProducts))
        row = TableShopProducts->findRow({QStringLiteral("TicketTypeId")}, {ProductId});
    // The lambda reads the found row and is only reached after the row check in the condition
    // below, since row < 0 short-circuits it.
    auto value = [&](const char *name) { return TableShopProducts->valueAt(row, QString::fromLatin1(name)); };
    // Refuses a product not found and one with capacity below 1 that is not unlimited; for example
    // capacity 0 with capacityIsUnlimited false gives "Niet beschikbaar.".
    if (row < 0 || (value("capacity").toInt() < 1 && !value("capacityIsUnlimited").toBool())) {
        ErrorMsg = QStringLiteral("Niet beschikbaar.");
        return std::nullopt;
    }
    item.SalePrice = value("salePrice").value<Currency>();
    item.BookPrice = value("bookingPrice").value<Currency>();
    item.CapacityIsUnlimited = value("capacityIsUnlimited").toBool();
    item.BTW = value("tax").value<Currency>();
    item.Ticketname = value("Name").toString();
    return item;
}

void TdmHorecaAndRetail::SendShopProduct(const TOrderItem &Product)
{
    TMsg::Send(Product, this);
}

void TdmHorecaAndRetail::SendDeleteShopProduct(int OrderItemId)
{
    // Ids of 0 or below are not sent, so a line never saved to the order cannot be deleted through
    // here.
    if (OrderItemId > 0)
        TMsg::Send(TDeleteShopOrderItem{OrderItemId}, this);
}

// Ids of order lines with this ticket type that are products and not booked back; empty without a
// main module or lines.
QList<int> TdmHorecaAndRetail::OrderLinesOfProduct(int ticketTypeId) const
{
    MemTable *lines = dmMain ? dmMain->TableOrderDetails : nullptr;
    QList<int> ids;
    if (DataSetIsEmpty(lines))
        return ids;
    for (int row = 0; row < lines->recordCount(); ++row) {
        if (lines->valueAt(row, QStringLiteral("TicketTypeId")).toInt() == ticketTypeId
            && lines->valueAt(row, QStringLiteral("IsProduct")).toBool()
            && lines->valueAt(row, QStringLiteral("BookedBackIn")).toInt() == 0)
            ids.append(lines->valueAt(row, QStringLiteral("OrderItemId")).toInt());
    }
    return ids;
}

int TdmHorecaAndRetail::NewestFreeOrderLineOfProduct(int ticketTypeId) const
{
    const QList<int> ids = OrderLinesOfProduct(ticketTypeId);
    if (ids.isEmpty())
        return 0;
    // dmMain is not null here, because OrderLinesOfProduct returns nothing without it.
    const QList<TDiscountLink> links = dmMain->OrderDiscountLinks();
    // Keeps the highest id not linked to a discount line; for example ids 7, 9 and 12 with 12
    // linked give 9, and 0 when every line is linked.
    int newest = 0;
    for (int id : ids) {
        if (id > newest && DiscountLineOf(id, links) == 0)
            newest = id;
    }
    return newest;
}

bool TdmHorecaAndRetail::IsDiscountTicketType(int ticketTypeId) const
{
    return !DataSetIsEmpty(TableShopDiscounts)
           && TableShopDiscounts->findRow({QStringLiteral("ticketTypeId")}, {ticketTypeId}) >= 0;
}

bool TdmHorecaAndRetail::VariablePriceAsBookPrice(int ticketTypeId) const
{
    if (DataSetIsEmpty(TableShopProducts))
        return false;
    const int row = TableShopProducts->findRow({QStringLiteral("ticketTypeId")}, {ticketTypeId});
    return row >= 0 && TableShopProducts->valueAt(row, QStringLiteral("variablePriceAsBookPrice")).toBool();
}

// ----------------------------------------------------------------------------- bill copy

void TdmHorecaAndRetail::GetHorecaRetailPrint(int OrderId,
                                              std::function<void(const QString &, const QString &)> OnFinished)
{
    // With nothing selected the callback gets the error text and an empty print line, and no
    // request is made.
    const QList<TOrderDetail> lines = dmMain ? dmMain->GetSelectedOrderItems() : QList<TOrderDetail>();
    if (lines.isEmpty()) {
        if (OnFinished)
            OnFinished(QStringLiteral("Geen geldige producten geselecteerd"), QString());
        return;
    }
    OrderedJson array = OrderedJson::array();
    for (const TOrderDetail &line : lines)
        array.push_back(line.ToJson());
    TRestParams &params = TableGetHardcopy->RestRequestParams();
    params.SetValue(QStringLiteral("orderId"), OrderId);
    // The selected lines travel as one JSON array text in a request parameter.
    params.SetValue(QStringLiteral("includedOrderDetails"), QString::fromUtf8(toJsonBody(array)));
    TableGetHardcopy->RestRequestExecuteAsync([this, OnFinished = std::move(OnFinished)](const TServerResult &result) {
        if (!OnFinished)
            return;
        // The callback's first argument is the error message and the second the print line; a
        // successful answer without rows gives two empty texts.
        if (result.HasError())
            OnFinished(result.Message, QString());
        else
            OnFinished(QString(), DataSetIsEmpty(TableGetHardcopy)
                                      ? QString()
                                      : TableGetHardcopy->asString(QStringLiteral("ClientPrintLine")));
    });
}

// ------------------------------------------------------------------------- tables, checks

void TdmHorecaAndRetail::LoadHorecaTableTransactions(TProc OnFinished, bool IncludeHorecaAreaAndTables)
{
    // The flag is sent as the text "True" or "False".
    TableHorecaTableTransactions->RestRequestParams().SetValue(
        QStringLiteral("IncludeTablesAndArea"), IncludeHorecaAreaAndTables ? QStringLiteral("True") : QStringLiteral("False"));
    TableHorecaTableTransactions->RestRequestExecuteAsync(
        [this, OnFinished = std::move(OnFinished)](const TServerResult &result) {
            // Only the areas are refilled from the answer here; the callback and
            // THorecaTableTransactionsLoaded follow also after an error.
            if (!result.HasError())
                RefillFromAnswer(dsShopAreas);
            if (OnFinished)
                OnFinished();
            TMsg::Send(THorecaTableTransactionsLoaded{});
        });
}

void TdmHorecaAndRetail::SaveHorecaTableInfo(const TSaveHorecaTable &SaveHorecaTableInfo,
                                             std::function<void(const TServerResult &)> OnFinished)
{
    // The booking is sent as JSON text in a single parameter; the server's result is handed on
    // unchanged, also on error.
    TableSaveHorecaTable->RestRequestParams().SetValue(QStringLiteral("SaveHorecaTableInfo"),
                                                       QString::fromUtf8(SaveHorecaTableJson(SaveHorecaTableInfo)));
    TableSaveHorecaTable->RestRequestExecuteAsync([OnFinished = std::move(OnFinished)](const TServerResult &result) {
        if (OnFinished)
            OnFinished(result);
    });
}

// ------------------------------------------------------------------------------- shows

void TdmHorecaAndRetail::LoadShows(TProc OnFinished)
{
    // Shows already holding rows are kept: the callback runs at once and no request is made.
    if (TableShows->isActive() && !TableShows->isEmpty()) {
        if (OnFinished)
            OnFinished();
        return;
    }
    TShowFilter filter;
    // Shows are loaded from 480 minutes, that is 8 hours, before now onward.
    filter.StartDateTime = Clock::now().addSecs(-480 * 60);
    fdmShowsHoreca->ShowsLoad(filter, [this, OnFinished = std::move(OnFinished)] {
        TableShows->disableControls();
        TableShows->close();
        if (fdmShowsHoreca->TableShows && fdmShowsHoreca->TableShows->isActive())
            TableShows->copyFrom(*fdmShowsHoreca->TableShows, false);
        else
            TableShows->open();
        // The default show id comes from the member's BarRegisterDefaultShowId, 0 without a
        // member.
        const int defaultShowId = DataSetIsEmpty(dmMain ? dmMain->TableMember : nullptr)
                                      ? 0
                                      : dmMain->TableMember->asInteger(QStringLiteral("BarRegisterDefaultShowId"));
        TableShows->first();
        // Every load adds one "Standaard" row carrying that id after the copied shows; the early
        // return above keeps it from being added twice while the table holds rows.
        TableShows->insert();
        TableShows->setValue(QStringLiteral("Title"), QStringLiteral("Standaard"));
        TableShows->setValue(QStringLiteral("Id"), defaultShowId);
        TableShows->post();
        TableShows->first();
        TableShows->enableControls();
        if (OnFinished)
            OnFinished();
    });
}
