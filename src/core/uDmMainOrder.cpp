// The order side of TdmMain: adding lines through the server, deleting them, the check marks
// and totals, the counter mode, the reservation cost, the price-change offer, the order
// predicates and the grouped view of the lines.

#include "core/uDmMain.h"

#include "core/MessageBoxService.h"

#include "core/OrderDetailsGrouping.h"
#include "core/OrderLineLocalFields.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/uTranslatorHelp.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// The lines' field numbers, looked up once per walk instead of once per value.
struct DetailFields {
    explicit DetailFields(const MemTable &table)
        : OrderItemId(table.fieldIndex(QStringLiteral("OrderItemId")))
        , IsChecked(table.fieldIndex(QStringLiteral("IsChecked")))
        , BookedBackIn(table.fieldIndex(QStringLiteral("BookedBackIn")))
        , IsRebook(table.fieldIndex(QStringLiteral("IsRebook")))
        , SalePrice(table.fieldIndex(QStringLiteral("SalePrice")))
        , TicketTaken(table.fieldIndex(QStringLiteral("TicketTaken")))
        , Count(table.fieldIndex(QStringLiteral("Count")))
        , IsProduct(table.fieldIndex(QStringLiteral("IsProduct")))
        , IsShopProduct(table.fieldIndex(QStringLiteral("IsShopProduct")))
        , OrderItemRebookOrderId(table.fieldIndex(QStringLiteral("OrderItemRebookOrderId")))
        , TicketTypeId(table.fieldIndex(QStringLiteral("TicketTypeId")))
        , DiscountedDealId(table.fieldIndex(QStringLiteral("discountedDealId")))
    {
    }
    int OrderItemId, IsChecked, BookedBackIn, IsRebook, SalePrice, TicketTaken, Count, IsProduct, IsShopProduct,
        OrderItemRebookOrderId, TicketTypeId, DiscountedDealId;
};

int intAt(const MemTable &table, int row, int field)
{
    return table.valueAt(row, field).toInt();
}

bool boolAt(const MemTable &table, int row, int field)
{
    return table.valueAt(row, field).toBool();
}

// The row of the newest line that belongs to the order being built: the lines come newest
// first, and the rebook lines of the order given back carry that order's ids. -1: none.
int newestOwnLineRow(const MemTable &lines)
{
    if (!lines.isActive())
        return -1;
    const int isRebook = lines.fieldIndex(QStringLiteral("IsRebook"));
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (!boolAt(lines, row, isRebook))
            return row;
    }
    return -1;
}

// Changes one field of a visible row, leaving the cursor where it was.
void setRowValue(MemTable &table, int row, const QString &field, const QVariant &value)
{
    const Bookmark current = table.bookmark();
    if (table.setRecNo(row + 1) && table.edit()) {
        table.setValue(field, value);
        table.post();
    }
    if (current.isValid())
        table.gotoBookmark(current);
}

// The display order of the lines: the show last added to first, the lines of one show
// together, newest first; rebook lines (sort order -1) last. Lines without a show still group
// (under 0) instead of dropping out of the join; lines without a sort order sort as 0.
// The columns of the grouped view, as the order panel reads them.
const char *const kGroupedColumns[] = {
    "OrderItemId", "ShowTitle", "ShowDateTimeStart", "RankName", "TicketTypeName", "SalePrice", "BookedBackIn",
    "IsProduct", "IsShopProduct", "RoommapRow", "RoommapSeat", "RoommapSection", "HasRoommap", "ExtraInfo",
    "PriceIsEditable", "ExternalType", "ExternalRef1", "ExternalRef2", "ShowID", "Location",
    "OrderDetailGroupingTitle", "Barcode", "TicketScanStatus", "IsChecked", "Count", "TicketTaken", "TicketTypeId",
    "RankId", "OrderItemRebookOrderId", "IsRebook"};

} // namespace

// ------------------------------------------------------------------------------ plumbing

void TdmMain::BindOrderRequest(TVXRestFDMemTable *request)
{
    // Tests and the program may point the application at another client after creation.
    if (RestClient *client = mainRestClient())
        request->RestRequest().Client = client;
    else if (!request->RestRequest().Client)
        request->RestRequest().Client = RESTClientMain;
}

void TdmMain::RefillFromRoot(TVXRESTResponseDataSetAdapter *feeder, bool emptyWhenMissing)
{
    if (!feeder || !feeder->Dataset)
        return;
    const TRestResponse *response = feeder->Response();
    if (!response || !AnswerHasRoot(*response, feeder->RootElement)) {
        // A refused or broken answer says nothing about these rows: they stay. Only a loaded
        // order, which replaces everything, starts empty.
        if (emptyWhenMissing) {
            if (feeder->Dataset->isActive())
                feeder->Dataset->emptyDataSet();
            else
                feeder->Dataset->open();
        }
        return;
    }
    QString error;
    if (!FillKeepingLocalFields(feeder, &error))
        Log(QStringLiteral("Order: ") + feeder->Dataset->name() + QStringLiteral(": ") + error, LogLevel::Error);
}

bool TdmMain::FillKeepingLocalFields(TVXRESTResponseDataSetAdapter *feeder, QString *error)
{
    if (feeder->Dataset != TableOrderDetails)
        return feeder->UpdateDataSet(error);
    TOrderLineLocalFields local;
    local.Take(*TableOrderDetails);
    const bool filled = feeder->UpdateDataSet(error);
    local.Restore(*TableOrderDetails);
    return filled;
}

bool TdmMain::AnswerHasRows(const TVXRESTResponseDataSetAdapter *feeder)
{
    const TRestResponse *response = feeder ? feeder->Response() : nullptr;
    return response && AnswerRootHasRows(*response, feeder->RootElement);
}

void TdmMain::ResetOrderState()
{
    // Set without the change event: the screens are reset together with the data.
    fHotPaymentTypeId = NoHotPaymentTypeId;
    fHasAlreadyAutomaticallyAddedReservationCosts = false;
}

void TdmMain::CloseOrderLoadedRequests()
{
    tblHorecaTablesInOrder->close();
    // Nothing of a previous order may show after a reset.
    TableOrderDoneInfo->close();
    vqOrderDetailsGrouped->close();
}

// ------------------------------------------------------------------------------ predicates

int TdmMain::CurrentOrderId() const
{
    return DataSetIsEmpty(TableOrder) ? 0 : TableOrder->asInteger(QStringLiteral("Id"));
}

bool TdmMain::OrderIsBusy() const
{
    return CurrentOrderId() > 0;
}

bool TdmMain::OrderIsBusyWithLockedStatus() const
{
    return OrderIsBusy() && TableOrder->asInteger(QStringLiteral("Status")) == 3;
}

bool TdmMain::LockedOrderBlocksLoadOf(int nextOrderId) const
{
    return OrderIsBusyWithLockedStatus() && !(nextOrderId > 0 && nextOrderId == CurrentOrderId());
}

QString TdmMain::LockedOrderBlocksLoadText()
{
    return QStringLiteral("Er is nog een transactie actief. Sluit of rond eerst deze transactie af.");
}

int TdmMain::OrderStatus() const
{
    return OrderIsBusy() ? TableOrder->asInteger(QStringLiteral("Status")) : -1;
}

bool TdmMain::HasOrderItems() const
{
    return !DataSetIsEmpty(TableOrderDetails);
}

bool TdmMain::VisitorIsLoaded() const
{
    return !DataSetIsEmpty(TableVisitor);
}

bool TdmMain::OrderIsPayed() const
{
    return !DataSetIsEmpty(TableOrder) && TableOrder->asInteger(QStringLiteral("Status")) == 0
        && TableOrder->asBoolean(QStringLiteral("IsPayed"));
}

bool TdmMain::OrderIsReservation() const
{
    return MemberOption(QStringLiteral("HasReservations")) && !DataSetIsEmpty(TableOrder)
        && TableOrder->asInteger(QStringLiteral("Status")) == 2;
}

int TdmMain::OrderMaxItems() const
{
    return OrderMaxItemsFor(MemberOption(QStringLiteral("HasRoommap")));
}

void TdmMain::OrderDetailCancelFilter()
{
    TableOrderDetails->disableControls();
    TableOrderDetails->setFiltered(false);
    TableOrderDetails->setFilterText(QString());
    TableOrderDetails->enableControls();
}

bool TdmMain::TablePaymentTypesFilterRecord(const RecordView &record) const
{
    if (!record.asBoolean(QStringLiteral("isInCurrentKassa")))
        return false;
    if (VisitorIsLoaded())
        return true;
    // These types book on a visitor's name: without one they cannot be chosen.
    switch (record.asInteger(QStringLiteral("id"))) {
    case 0:
    case -10:
    case PaymentTypeReservation:
    case PaymentTypeWaitingList:
    case 4:
        return false;
    default:
        return true;
    }
}

// ------------------------------------------------------------------------- hot payment type

void TdmMain::SetHotPaymentTypeId(int paymentTypeId)
{
    if (paymentTypeId == fHotPaymentTypeId)
        return;
    fHotPaymentTypeId = paymentTypeId;
    if (paymentTypeId == PaymentTypeReservation && TableOrderPaymentTypes->isActive())
        DiscardOpenOrderPayments();
    if (OnHotPaymentTypeChanged)
        OnHotPaymentTypeChanged();
}

// ------------------------------------------------------------------------------ adding

bool TdmMain::OrderAddItem(int itemCount, const QString &seatIds, TOnOrderItemAdded completion,
                           std::optional<TOrderItem> item)
{
    // A count below 1 is refused here; the caller still gets a real error result.
    if (itemCount < 1) {
        const TServerResult result = TServerResult::MakeError(QStringLiteral("Het aantal moet minimaal 1 zijn."));
        if (completion)
            completion(&result, 0, false);
        return false;
    }
    // Local refusals are shown here and reach the caller as the same Error text.
    auto refuse = [&completion](const QString &text) {
        SendNotification(text, TNotificationType::Error);
        const TServerResult result = TServerResult::MakeError(text);
        if (completion)
            completion(&result, 0, false);
        return false;
    };
    // A lost add may have opened an order on the server; another add now could open a second.
    if (RefuseWhileOrderOutcomeUnknown()) {
        const TServerResult result = TServerResult::MakeError(OrderOutcomeBlocksText());
        if (completion)
            completion(&result, 0, false);
        return false;
    }
    // A change of an existing line (its price, its count, a marking) would change what a
    // charged card paid for.
    if (item && item->DoUpdateExisting && RefuseChangeOfChargedLine(item->OrgOrderDetailId)) {
        const TServerResult result = TServerResult::MakeError(MovedMoneyBlocksDropText(OrderMovedMoney()));
        if (completion)
            completion(&result, 0, false);
        return false;
    }
    // A marking (damaged, promotion, own use) puts an existing line at no price: a product
    // discount on that line would stay behind as money off nothing, and the bill would go
    // below zero. Whatever sends the marking, the discount goes first.
    if (item && item->DoUpdateExisting && item->RevenueType != int(TRevenueType::rtStandard)
        && OrderLineCarriesDiscount(item->OrgOrderDetailId))
        return refuse(RemoveProductDiscountFirstText());

    // The lines count as the table holds them now: the totals are refreshed by whoever shows
    // them, and an add that bypasses the screen must meet the same maximum.
    const int maximum = OrderMaxItems();
    if (OrderAddExceedsMaximum(maximum, CountSelectedOrderDetails(), itemCount))
        return refuse(TranslateFormat(TLangRes::MaxNumberTickets, {QString::number(maximum)}));

    // The closure follows the current show, also while a product is added.
    const QDateTime now = Clock::now();
    if (ShowStartIsSet(CurrentShowStart, now) && !IsInRole(TRolls::BookTicketsBeyondDayClosure)
        && DayClosurePassed(CurrentShowStart, now))
        return refuse(Translate(TLangRes::CannotOrderAfter));

    if (!item) {
        if (DataSetIsEmpty(TableTicketTypes))
            return refuse(QStringLiteral("Er is geen kaartsoort gekozen."));
        TOrderItem built;
        built.RankId = DataSetIsEmpty(TableRanks) ? 0 : TableRanks->asInteger(QStringLiteral("Id"));
        built.TicketTypeId = TableTicketTypes->asInteger(QStringLiteral("TicketTypeId"));
        built.Prio = TableTicketTypes->asInteger(QStringLiteral("Prio"));
        built.SortOrder = TableTicketTypes->asInteger(QStringLiteral("SortOrder"));
        built.PasId = TableTicketTypes->asInteger(QStringLiteral("PasId"));
        built.Count = itemCount;
        built.Ticketname = TableTicketTypes->asString(QStringLiteral("Name"));
        built.SalePrice = TableTicketTypes->asCurrency(QStringLiteral("SalePrice"));
        built.ProductPrice = built.SalePrice * itemCount;
        built.BookPrice = TableTicketTypes->asCurrency(QStringLiteral("BookingPrice"));
        built.BTW = TableTicketTypes->asCurrency(QStringLiteral("Tax"));
        built.ShowId = CurrentShowId;
        built.ShowTitle = CurrentStatusLoadIsTicket ? CurrentShowTitle : CurrentProductTitle;
        item = built;
    }

    if (!TableOrder->isActive())
        TableOrder->open();
    item->OrderId = CurrentOrderId();

    TRestParams &params = ReqAddOrderItem->RestRequestParams();
    params.SetValue(QStringLiteral("OrderItem"), QString::fromUtf8(toJsonBody(item->ToJson())));
    params.SetValue(QStringLiteral("TilloraMode"), TilloraModeName(CurrentTilloraMode));
    params.SetValue(QStringLiteral("VisitorId"), LoadedVisitorId());
    params.SetValue(QStringLiteral("SeatsIdCsv"), seatIds);
    params.SetValue(QStringLiteral("PromoCodes"), GetActionCodes());
    const bool waitingList =
        MemberOption(QStringLiteral("HasWaitingList")) && fHotPaymentTypeId == PaymentTypeWaitingList;
    params.SetValue(QStringLiteral("IsWaitingList"), waitingList ? QStringLiteral("True") : QStringLiteral("False"));

    for (MemTable *table : {TableCapacitiesAvailable, TableOrderDetails, tblHorecaTablesInOrder})
        table->disableControls();
    BindOrderRequest(ReqAddOrderItem);
    ReqAddOrderItem->RestRequestExecuteAsync(
        [this, sent = *item, completion = std::move(completion)](const TServerResult &result) {
            OrderAddItemFinished(result, sent, completion);
        },
        true);
    return true;
}

void TdmMain::OrderAddItemFinished(const TServerResult &result, const TOrderItem &item, TOnOrderItemAdded completion)
{
    RefillFromRoot(m_addCapacities);
    RefillFromRoot(m_addOrderDetails);
    RefillFromRoot(m_addHorecaTables);

    // Only lines the server just sent speak for the order. After a refusal the cart still holds
    // what it held before, and during a rebook that is the finished order's lines: taking their
    // order id would turn that order back into an open one.
    const TRestResponse *response = m_addOrderDetails->Response();
    const bool answerCarriedLines =
        !result.HasError() && response && AnswerHasRoot(*response, m_addOrderDetails->RootElement);
    const int newestRow = answerCarriedLines ? newestOwnLineRow(*TableOrderDetails) : -1;

    bool created = false;
    const int newestOrderId = newestRow < 0 ? 0 : TableOrderDetails->valueAt(newestRow, QStringLiteral("OrderId")).toInt();
    if (CurrentOrderId() == 0 && newestOrderId > 0) {
        if (!TableOrder->isActive())
            TableOrder->open();
        if (TableOrder->isEmpty())
            TableOrder->append();
        else
            TableOrder->edit();
        TableOrder->setValue(QStringLiteral("Id"), newestOrderId);
        TableOrder->setValue(QStringLiteral("Status"), 3);
        TableOrder->setValue(QStringLiteral("PinConfirmed"), false);
        TableOrder->setValue(QStringLiteral("IsPayed"), false);
        TableOrder->post();
        created = true;
        AddSessionInfoToCrashReport();
    }

    for (MemTable *table : {TableCapacitiesAvailable, TableOrderDetails, tblHorecaTablesInOrder})
        table->enableControls();
    AutomaticallyDetermineTilloraMode();
    RebuildCapacitiesView();

    const int newestItemId =
        newestRow < 0 ? 0 : TableOrderDetails->valueAt(newestRow, QStringLiteral("OrderItemId")).toInt();
    if (completion)
        completion(&result, newestItemId, created);

    TMsg::Send(TOrderItemAddedMessage{item.TicketTypeId, item.IsShopProduct, item.Ticketname, item.CapacityIsUnlimited});
    // Nothing was added after a refusal, so there is no price to change.
    if (!result.HasError()) {
        TOrderItem offered = item;
        ShowEditProductPriceDialog(offered);
    }
    if (result.OutcomeUnknown)
        OrderNeedsReload(QStringLiteral("AddOrderItem"), true);
}

void TdmMain::ShowEditProductPriceDialog(TOrderItem &item)
{
    if (!MemberOption(QStringLiteral("HasVariableProductPricing")) || !IsInRole(TRolls::CanEditProductPrices)
        || item.DoUpdateExisting)
        return;
    if (DataSetIsEmpty(TableOrderDetails))
        return;
    // The newest line of the type is the one just added.
    const int row = TableOrderDetails->findRow({QStringLiteral("TicketTypeId")}, {item.TicketTypeId});
    if (row < 0)
        return;
    item.OrgOrderDetailId = TableOrderDetails->valueAt(row, QStringLiteral("OrderItemId")).toInt();
    if (TableOrderDetails->valueAt(row, QStringLiteral("IsProduct")).toBool()
        && TableOrderDetails->valueAt(row, QStringLiteral("PriceIsEditable")).toBool())
        TMsg::Send(TRequestPriceChangeOptionMessage{item});
}

std::optional<TOrderItem> TdmMain::AddAutomaticProductCostForReservationIfNecessary()
{
    const int productId = DataSetIsEmpty(TableMember) ? 0 : TableMember->asInteger(QStringLiteral("AutomaticReservationProductId"));
    if (!MemberOption(QStringLiteral("HasReservations")) || productId <= 0
        || fHotPaymentTypeId != PaymentTypeReservation || fHasAlreadyAutomaticallyAddedReservationCosts)
        return std::nullopt;

    bool productInOrder = false;
    bool hasTickets = false;
    if (!DataSetIsEmpty(TableOrderDetails)) {
        const DetailFields f(*TableOrderDetails);
        for (int row = 0; row < TableOrderDetails->recordCount(); ++row) {
            if (intAt(*TableOrderDetails, row, f.TicketTypeId) == productId)
                productInOrder = true;
            if (!boolAt(*TableOrderDetails, row, f.IsProduct))
                hasTickets = true;
        }
    }
    if (!hasTickets || productInOrder || DataSetIsEmpty(TableTicketTypes))
        return std::nullopt;
    const int row = TableTicketTypes->findRow({QStringLiteral("TicketTypeId")}, {productId});
    if (row < 0)
        return std::nullopt;

    auto type = [this, row](const char *name) { return TableTicketTypes->valueAt(row, QString::fromLatin1(name)); };
    TOrderItem item;
    item.RankId = DataSetIsEmpty(TableRanks) ? 0 : TableRanks->asInteger(QStringLiteral("Id"));
    item.TicketTypeId = productId;
    item.Prio = type("Prio").toInt();
    item.Ticketname = type("Name").toString();
    item.SortOrder = type("SortOrder").toInt();
    item.SalePrice = type("SalePrice").value<Currency>();
    item.ProductPrice = item.SalePrice;
    item.BookPrice = type("BookingPrice").value<Currency>();
    item.BTW = type("Tax").value<Currency>();
    item.ShowId = CurrentShowId;
    item.Count = 1;
    item.ShowTitle = CurrentStatusLoadIsTicket || DataSetIsEmpty(TableProducts())
                         ? CurrentShowTitle
                         : TableProducts()->asString(QStringLiteral("title"));
    item.OrderId = CurrentOrderId();
    fHasAlreadyAutomaticallyAddedReservationCosts = true;
    return item;
}

// ------------------------------------------------------------------------------ counter mode

void TdmMain::AutomaticallyDetermineTilloraMode()
{
    CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
    if (DataSetIsEmpty(TableOrder) || DataSetIsEmpty(TableOrderDetails))
        return;

    const int status = TableOrder->asInteger(QStringLiteral("Status"));
    TOrderLineTally tally;
    if (status == 0 || status == 1 || status == 2 || status == 4) {
        CurrentCountTicketsAlreadyTaken = 0;
        OrderLineCounts = TOrderLineCounts();
        // Read by row, so the cursor and the bound controls stay where they are.
        const DetailFields f(*TableOrderDetails);
        const MemTable &lines = *TableOrderDetails;
        for (int row = 0; row < lines.recordCount(); ++row) {
            TOrderLineFacts line;
            line.IsProduct = boolAt(lines, row, f.IsProduct);
            line.IsShopProduct = boolAt(lines, row, f.IsShopProduct);
            line.TicketTaken = boolAt(lines, row, f.TicketTaken);
            line.Count = intAt(lines, row, f.Count);
            line.BookedBackIn = intAt(lines, row, f.BookedBackIn);
            line.OrderItemRebookOrderId = intAt(lines, row, f.OrderItemRebookOrderId);
            CountOrderLine(line, &OrderLineCounts, &tally);
        }
        CurrentCountTicketsAlreadyTaken = tally.Taken;
    }
    CurrentTilloraMode = TilloraModeForOrder(status, tally, TableOrderDetails->asBoolean(QStringLiteral("TicketTaken")),
                                             VisitorIsLoaded());
}

// ------------------------------------------------------------------------------ deleting

QList<int> TdmMain::CheckedOrderItemIds() const
{
    QList<int> ids;
    if (DataSetIsEmpty(TableOrderDetails))
        return ids;
    const DetailFields f(*TableOrderDetails);
    for (int row = 0; row < TableOrderDetails->recordCount(); ++row) {
        if (boolAt(*TableOrderDetails, row, f.IsChecked))
            ids.append(intAt(*TableOrderDetails, row, f.OrderItemId));
    }
    return ids;
}

void TdmMain::OrderDeleteItems(int orderItemId, TOnOrderItemsDeleted completion)
{
    auto report = [&completion](bool orderDeleted, bool refused) {
        if (completion)
            completion(orderDeleted, refused);
    };
    if (CurrentOrderId() == 0 && DataSetIsEmpty(TableOrderDetails))
        return report(false, false);

    const QList<int> ids = orderItemId > 0 ? QList<int>{orderItemId} : CheckedOrderItemIds();
    if (ids.isEmpty())
        return report(false, false);
    // A line whose strip card was charged is that charge's record: it goes only after the
    // charge was booked back. Any cashier books it back (the log records who), but not while a
    // commit may have handed the line to the server: the reload decides first.
    for (int id : ids) {
        const int row = TableOrderDetails->findRow({QStringLiteral("OrderItemId")}, {id});
        const std::optional<TMovedMoneyRow> charged = MovedMoneyOrderLine(*TableOrderDetails, row);
        if (!charged)
            continue;
        if (RefuseWhileOrderOutcomeUnknown())
            return report(false, true);
        OfferLineBookBack(*charged, orderItemId, std::move(completion));
        return;
    }

    // Every line, and no table booking that would go with the order: the order goes.
    if (ids.size() == TableOrderDetails->recordCount() && DataSetIsEmpty(tblHorecaTablesInOrder)) {
        SendDiscardOrder(std::move(completion));
        return;
    }

    if (!DiscountLinesLeftBehind(ids, OrderDiscountLinks()).isEmpty()) {
        SendNotification(QStringLiteral("Een kortingsregel kan alleen samen met de regel waarop de korting geldt "
                                        "worden verwijderd. Selecteer beide regels."),
                         TNotificationType::ErrorPopup);
        return report(false, true);
    }
    SendDiscardOrderItems(ids, std::move(completion));
}

void TdmMain::OfferLineBookBack(const TMovedMoneyRow &line, int orderItemId, TOnOrderItemsDeleted completion)
{
    if (!line.OutcomeUnknown) {
        ConfirmLineBookBack(line, orderItemId, std::move(completion));
        return;
    }
    // Whether the strip was taken at all is settled first: not taken, the line goes as any other.
    AskPlatformQuestion(nullptr, QStringLiteral("Uitkomst van de afwaardering"),
                        ChargeUnknownQuestion(line.Reference, line.Amount.toDisplayText()),
                        [this, line, orderItemId, completion = std::move(completion)](bool taken) mutable {
                            if (!SettleUnknownRow(*TableOrderDetails, line, taken)) {
                                if (completion)
                                    completion(false, true);
                                return;
                            }
                            if (!taken) {
                                OrderDeleteItems(orderItemId, std::move(completion));
                                return;
                            }
                            TMovedMoneyRow charged = line;
                            charged.OutcomeUnknown = false;
                            ConfirmLineBookBack(charged, orderItemId, std::move(completion));
                        });
}

void TdmMain::ConfirmLineBookBack(const TMovedMoneyRow &line, int orderItemId, TOnOrderItemsDeleted completion)
{
    auto refused = [](TOnOrderItemsDeleted &completion) {
        if (completion)
            completion(false, true);
    };
    // The card service gives back every charge of the order on the card at once: the question
    // names them all, and none may be one the server holds.
    const TCardCancelScope scope = CardCancelScopeOf(line, TableOrderPaymentTypes, TableOrderDetails);
    if (scope.HeldByServer) {
        SendNotification(CardBookBackHeldByServerText(line), TNotificationType::ErrorPopup);
        return refused(completion);
    }
    AskPlatformQuestion(
        nullptr, QStringLiteral("Strippenkaart terugboeken"),
        QStringLiteral("Van deze regel is de strippenkaart al afgewaardeerd. ") + CardBookBackQuestion(line, scope),
        [this, line, orderItemId, refused, completion = std::move(completion)](bool yes) mutable {
            if (!yes || RefuseWhileOrderOutcomeUnknown())
                return refused(completion);
            BookBackCardCharge(TableOrderPaymentTypes, TableOrderDetails, line, BookBackContext(),
                               [this, orderItemId, completion = std::move(completion)](bool bookedBack,
                                                                                      const QString &text) mutable {
                                   SendNotification(text, bookedBack ? TNotificationType::Information
                                                                     : TNotificationType::ErrorPopup);
                                   if (!bookedBack) {
                                       if (completion)
                                           completion(false, true);
                                       return;
                                   }
                                   OrderDeleteItems(orderItemId, std::move(completion));
                               });
        });
}

bool TdmMain::RefuseChangeOfChargedLine(int orderItemId)
{
    if (orderItemId <= 0 || !TableOrderDetails->isActive())
        return false;
    const int row = TableOrderDetails->findRow({QStringLiteral("OrderItemId")}, {orderItemId});
    return OrderLineHoldsMovedMoney(*TableOrderDetails, row) && RefuseDropOfMovedMoney();
}

void TdmMain::SendDiscardOrder(TOnOrderItemsDeleted completion)
{
    // The order goes with its payment rows: not while they record money that moved.
    if (RefuseDropOfMovedMoney()) {
        if (completion)
            completion(false, true);
        return;
    }
    TRestParams &params = ReqDiscardOrder->RestRequestParams();
    params.SetValue(QStringLiteral("orderId"), CurrentOrderId());
    params.SetValue(QStringLiteral("activeShowId"), CurrentShowId);
    BindOrderRequest(ReqDiscardOrder);
    ReqDiscardOrder->RestRequestExecuteAsync(
        [this, orderId = CurrentOrderId(), completion = std::move(completion)](const TServerResult &result) {
            RefillFromRoot(m_discardCapacities);
            // Lost or refused, the order may be gone: the server may have done it, or dropped
            // the order already (its hold ran out). It is read back before the caller hears of
            // it, so the caller sees the outcome is not settled yet and leaves the telling to the
            // reload: one text, by what the server holds (the till keeps the order or lets it go).
            if (result.HasError()) {
                OrderNeedsReload(QStringLiteral("DiscardOrder"), result.OutcomeUnknown);
                if (completion)
                    completion(false, false);
                RebuildCapacitiesView();
                return;
            }
            // The order is gone from the server: a reload an earlier step of it left waiting
            // has nothing left to read.
            ForgetOutcomeOfOrder(orderId);
            AutomaticallyDetermineTilloraMode();
            if (completion)
                completion(true, false);
            RebuildCapacitiesView();
            TMsg::Send(TOrderIsDeletedMessage{});
        },
        true);
}

void TdmMain::SendDiscardOrderItems(const QList<int> &ids, TOnOrderItemsDeleted completion)
{
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    TRestParams &params = ReqDiscardOrderItems->RestRequestParams();
    params.SetValue(QStringLiteral("includedOrderDetailIds"), idTexts.join(u','));
    params.SetValue(QStringLiteral("activeShowId"), CurrentShowId);
    params.SetValue(QStringLiteral("orderId"), CurrentOrderId());
    BindOrderRequest(ReqDiscardOrderItems);
    ReqDiscardOrderItems->RestRequestExecuteAsync(
        [this, count = int(ids.size()), completion = std::move(completion)](const TServerResult &result) {
            RefillFromRoot(m_discardItemsCapacities);
            RefillFromRoot(m_discardItemsOrderDetails);
            // Lines the server kept were not deleted; which lines it holds now, only it knows.
            // After a lost answer the reload starts before the caller hears of it, as for
            // DiscardOrder.
            const bool unknown = result.HasError() && result.OutcomeUnknown;
            if (unknown)
                OrderNeedsReload(QStringLiteral("DiscardOrderItems"), true);
            if (completion)
                completion(false, false);
            RebuildCapacitiesView();
            if (!result.HasError())
                TMsg::Send(TOrderItemIsDeletedMessage{count});
            else if (!unknown)
                OrderNeedsReload(QStringLiteral("DiscardOrderItems"), false);
        },
        true);
}

void TdmMain::DeleteAllPendingLockedItems(std::function<void(TPendingDiscard outcome)> completion)
{
    auto report = [completion](TPendingDiscard outcome) {
        if (completion)
            completion(outcome);
    };
    // Whatever the server holds, the till would reset after it: not over money that moved.
    if (RefuseDropOfMovedMoney())
        return report(TPendingDiscard::Refused);
    if (OrderStatus() != 3)
        return report(TPendingDiscard::NoOpenOrder);
    // An open order whose lines are all gone still holds its place on the server.
    if (!HasOrderItems() && DataSetIsEmpty(tblHorecaTablesInOrder)) {
        SendDiscardOrder([report](bool orderDeleted, bool) {
            report(orderDeleted ? TPendingDiscard::Discarded : TPendingDiscard::Kept);
        });
        return;
    }
    OrderSelectAllItems(true);
    OrderDeleteItems(0, [this, report](bool orderDeleted, bool refused) {
        if (orderDeleted)
            return report(TPendingDiscard::Discarded);
        // With a table booking the order stays as the table's open bill once its lines are
        // gone; any line still on the till means the server kept it.
        const bool onlyTheTableLeft = !refused && !HasOrderItems() && !DataSetIsEmpty(tblHorecaTablesInOrder);
        report(onlyTheTableLeft ? TPendingDiscard::Discarded : TPendingDiscard::Kept);
    });
}

// ------------------------------------------------------------------------------ check marks

void TdmMain::OrderSelectAllItems(bool select, int count)
{
    if (DataSetIsEmpty(TableOrderDetails))
        return;
    if (count != 0)
        select = true;
    MemTable &lines = *TableOrderDetails;
    const DetailFields f(lines);
    const Bookmark current = lines.bookmark();
    lines.disableControls();
    int counted = 0;
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (boolAt(lines, row, f.IsChecked) != select && intAt(lines, row, f.BookedBackIn) == 0) {
            lines.setRecNo(row + 1);
            lines.edit();
            lines.setValue(f.IsChecked, select);
            lines.post();
        }
        if (count != 0 && select && ++counted == count)
            select = false;
    }
    lines.gotoBookmark(current);
    lines.enableControls();
}

void TdmMain::SetAllCheckedToFalse()
{
    if (DataSetIsEmpty(TableOrderDetails))
        return;
    MemTable &lines = *TableOrderDetails;
    const DetailFields f(lines);
    const Bookmark current = lines.bookmark();
    lines.disableControls();
    for (int row = 0; row < lines.recordCount(); ++row) {
        const bool settled = boolAt(lines, row, f.TicketTaken) || intAt(lines, row, f.Count) < 0
                          || intAt(lines, row, f.BookedBackIn) > 0;
        if (settled && boolAt(lines, row, f.IsChecked)) {
            lines.setRecNo(row + 1);
            lines.edit();
            lines.setValue(f.IsChecked, false);
            lines.post();
        }
    }
    lines.gotoBookmark(current);
    lines.enableControls();
}

bool TdmMain::SetIsCheckedFlag(int orderItemId, bool checked)
{
    if (DataSetIsEmpty(TableOrderDetails))
        return false;
    const int row = TableOrderDetails->findRow({QStringLiteral("OrderItemId")}, {orderItemId});
    if (row >= 0)
        setRowValue(*TableOrderDetails, row, QStringLiteral("IsChecked"), checked);
    if (OnTotalsChanged)
        OnTotalsChanged();
    return row >= 0;
}

std::optional<bool> TdmMain::OrderItemIsChecked(int orderItemId) const
{
    if (DataSetIsEmpty(TableOrderDetails))
        return std::nullopt;
    const int row = TableOrderDetails->findRow({QStringLiteral("OrderItemId")}, {orderItemId});
    if (row < 0)
        return std::nullopt;
    return TableOrderDetails->valueAt(row, QStringLiteral("IsChecked")).toBool();
}

QList<TDiscountLink> TdmMain::OrderDiscountLinks() const
{
    QList<TDiscountLink> links;
    if (DataSetIsEmpty(TableOrderDetails))
        return links;
    const DetailFields f(*TableOrderDetails);
    links.reserve(TableOrderDetails->recordCount());
    for (int row = 0; row < TableOrderDetails->recordCount(); ++row)
        links.append({intAt(*TableOrderDetails, row, f.OrderItemId), intAt(*TableOrderDetails, row, f.DiscountedDealId)});
    return links;
}

bool TdmMain::OrderLineCarriesDiscount(int orderItemId) const
{
    return DiscountLineOf(orderItemId, OrderDiscountLinks()) != 0;
}

bool TdmMain::SomeCartItemsAreUnchecked() const
{
    if (DataSetIsEmpty(TableOrderDetails))
        return false;
    return CheckedOrderItemIds().size() != TableOrderDetails->recordCount();
}

// A line counts as selected while it is checked, not booked back and not a rebook line.
static bool lineIsSelected(const MemTable &lines, int row, const DetailFields &f)
{
    return boolAt(lines, row, f.IsChecked) && intAt(lines, row, f.BookedBackIn) == 0 && !boolAt(lines, row, f.IsRebook);
}

int TdmMain::CountSelectedOrderDetails() const
{
    if (DataSetIsEmpty(TableOrderDetails))
        return 0;
    const MemTable &lines = *TableOrderDetails;
    const DetailFields f(lines);
    int count = 0;
    for (int row = 0; row < lines.recordCount(); ++row)
        count += lineIsSelected(lines, row, f) ? 1 : 0;
    return count;
}

void TdmMain::OrderCalcTotals()
{
    CurrentCountSelectedOrderDetails = 0;
    CurrentSumSelectedOrderDetails = Currency();
    CurrentSumOrderPaymenTypes = Currency();
    if (!DataSetIsEmpty(TableOrderDetails)) {
        const MemTable &lines = *TableOrderDetails;
        const DetailFields f(lines);
        for (int row = 0; row < lines.recordCount(); ++row) {
            if (lineIsSelected(lines, row, f)) {
                ++CurrentCountSelectedOrderDetails;
                CurrentSumSelectedOrderDetails += lines.valueAt(row, f.SalePrice).value<Currency>();
            }
        }
    }
    if (!DataSetIsEmpty(TableOrderPaymentTypes)) {
        const int amount = TableOrderPaymentTypes->fieldIndex(QStringLiteral("Amount"));
        for (int row = 0; row < TableOrderPaymentTypes->recordCount(); ++row)
            CurrentSumOrderPaymenTypes += TableOrderPaymentTypes->valueAt(row, amount).value<Currency>();
    }
}

// ------------------------------------------------------------------------------ grouped view

bool TdmMain::OpenOrderDetailsGrouped()
{
    // The order is worked out here rather than by a SQL query: the panel refreshes after every
    // add, and opening a query cost more than all the rest of the ordering. Each row's values
    // are copied from its own row, so a copy cannot alter a value.
    const MemTable &lines = *TableOrderDetails;
    QList<int> order;
    QString error;
    if (!GroupedOrderRows(lines, &order, &error)) {
        Log(QStringLiteral("Grouped order lines: ") + error, LogLevel::Error);
        vqOrderDetailsGrouped->close();
        return false;
    }

    MemTable &view = *vqOrderDetailsGrouped;
    QList<int> sourceFields;
    for (const char *column : kGroupedColumns)
        sourceFields.append(lines.fieldIndex(QString::fromLatin1(column)));
    if (view.fieldCount() == 0) {
        for (qsizetype i = 0; i < sourceFields.size(); ++i) {
            const FieldDef &source = lines.fieldDef(sourceFields.at(i));
            view.addField(QString::fromLatin1(kGroupedColumns[i]), source.type, source.size);
        }
    }

    view.disableControls();
    view.copyRowsFrom(lines, order, sourceFields);
    view.enableControls();
    return true;
}
