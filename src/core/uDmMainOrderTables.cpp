// The tables of the order side of TdmMain, declared in one place: the order row, its lines,
// the hospitality tables and the finishing info, and the order's requests with their
// parameters (in the order they are sent) and the tables each answer refills.

#include "core/uDmMain.h"
#include "core/TableDesignHelpers.h"

#include "core/VeltrixRest.h"
#include "platform/DutchDates.h"

#include <QLocale>

namespace {

using namespace tabledesign;

using F = FieldType;

// Makes a parameter that travels in the request body rather than a header; its value starts empty
// and is set on the request's params before each send.
TRestParam body(const char *name)
{
    return TRestParam{QString::fromLatin1(name), QString(), TRestParamKind::Body};
}

// The five answer fields shared by the discard, discard-items, ticket-update and bookback
// requests: two message fields, an error flag and a notification number.
QList<FieldDef> envelopeFields()
{
    return {field("hasMessage", F::Boolean), field("confirmationMessage", F::String, 250),
            field("hasError", F::Boolean), field("notification", F::Integer), field("message", F::String, 250)};
}

// Bundles one request's design: the resource, the HTTP method, the params in the order they are
// sent and the answer's fields; the lists are moved in, not copied.
TRestTableDesign request(const char *resource, const QByteArray &method, QList<TRestParam> params,
                         QList<FieldDef> fields)
{
    TRestTableDesign d;
    d.Resource = QString::fromLatin1(resource);
    d.Method = method;
    d.Params = std::move(params);
    d.Fields = std::move(fields);
    return d;
}

// The single order row on the till. OrderLoad writes Id, Status, IsPayed and Note from the answer
// and always resets PinConfirmed to false.
QList<FieldDef> orderFields()
{
    return {field("Id", F::Integer), field("IsPayed", F::Boolean), field("Status", F::Integer),
            field("PinConfirmed", F::Boolean), field("Note", F::Memo, 5000)};
}

// One row per order line. OrderLoad treats a line with OrderId 0 as the till's own cart: it
// empties such lines before refilling from a loaded order.
QList<FieldDef> orderDetailFields()
{
    return {
        field("OrderId", F::Integer),
        field("OrderItemId", F::Integer),
        field("OrderDateTime", F::DateTime),
        field("ShowId", F::Integer),
        field("ShowTitle", F::String, 250),
        field("ShowDateTimeStart", F::DateTime),
        field("RankName", F::String, 250),
        field("RankId", F::Integer),
        field("VistorId", F::Integer),
        field("VisitorName", F::String, 250),
        field("VisitorEmail", F::String, 250),
        field("VisitorZip", F::String, 100),
        field("VisitorHouseNumber", F::String, 50),
        field("VisitorPhone1", F::String, 250),
        field("TicketTypeId", F::Integer),
        field("TicketTypeName", F::String, 250),
        field("TicketScanStatus", F::String, 5),
        field("SalePrice", F::Currency),
        field("BookingPrice", F::Currency),
        field("TicketId", F::Integer),
        field("Barcode", F::String, 100),
        field("PackageId", F::Integer),
        field("TicketTaken", F::Boolean),
        field("IsProduct", F::Boolean),
        field("IsShopProduct", F::Boolean),
        field("Count", F::Integer),
        field("BookedBackIn", F::Integer),
        field("RoommapRow", F::String, 50),
        field("RoommapSeat", F::String, 50),
        field("RoommapSection", F::String, 250),
        field("Location", F::String, 250),
        field("HasRoommap", F::Boolean),
        field("ExtraInfo", F::String, 500),
        field("WalletTypeId", F::Integer),
        field("OrderIsPayed", F::Boolean),
        field("VAT", F::Currency),
        field("ExternalRef1", F::String, 250),
        field("ExternalRef2", F::String, 250),
        field("ExternalType", F::Integer),
        field("MinutesBlockagePrinting", F::Integer),
        field("Note", F::Memo, 5000),
        field("PriceIsEditable", F::Boolean),
        field("IsChecked", F::Boolean),
        field("orderStatus", F::Integer),
        field("OrderItemDateTime", F::DateTime),
        field("InternalCardOk", F::Boolean),
        field("InternalCardMessage", F::String, 250),
        field("InternalCardIsComplete", F::Boolean),
        field("InternalCardAmountPerUnit", F::Integer),
        // The unit's charge was sent but no clear answer came: it may have gone through.
        field("InternalCardChargeUnknown", F::Boolean),
        // A commit the server took carried this line: the server holds the record of its charge.
        field("HandedToServer", F::Boolean),
        // The cancel of the unit's charge was sent but no clear answer came: it may have gone through.
        field("CardBookBackUnknown", F::Boolean),
        field("IntersolveIssuedVoucherId", F::String, 100),
        field("IntersolveVoucherLeadingDigits", F::String, 50),
        field("InterSolveChosenVoucherTitle", F::String, 250),
        field("discountedDealId", F::Integer),
        field("RevenueType", F::Integer),
        field("CapacityIsUnlimited", F::Boolean),
        field("DefaultSortOrder", F::Integer),
        field("RebookOrderId", F::Integer),
        field("OrderItemRebookOrderId", F::Integer),
        field("IsRebook", F::Boolean),
        field("CancelExternalType", F::Boolean),
    };
}

// Runs for every line on every refill of the lines: field numbers are found once.
struct OrderDetailCalc {
    // Each slot resolves its field's number in the record once, so a refill of many lines does not
    // look the name up per row.
    FieldSlot start{QStringLiteral("ShowDateTimeStart")};
    FieldSlot title{QStringLiteral("ShowTitle")};
    // A calculated field that exists only on the till; no answer carries it.
    FieldSlot grouping{QStringLiteral("OrderDetailGroupingTitle")};

    // Joins the show title and its start with " / ". For example, a start on 3 May at 20:15 ends
    // in "3-05 20:15", after the day name that dutchDateTimeText gives for "ddd".
    void operator()(MemTable &, CalcRecord &record) const
    {
        const QString startText = dutchDateTimeText(record.value(start.in(record)).toDateTime(),
                                                    QStringLiteral("ddd d-MM H:mm"));
        record.setValue(grouping.in(record),
                        record.value(title.in(record)).toString() + QStringLiteral(" / ") + startText);
    }
};

// Creates an in-memory table owned by owner, so it is freed with it. The object name equals the
// table name, and fields are added in list order.
MemTable *localTable(const char *name, QObject *owner, const QList<FieldDef> &fields)
{
    auto *table = new MemTable(QString::fromLatin1(name), owner);
    table->setObjectName(table->name());
    for (const FieldDef &def : fields)
        table->addField(def.name, def.type, def.size);
    return table;
}

// The successful answer's arrays are read by the feeders on ReqAddOrderItem. The fields here
// describe only the problem record.
TRestTableDesign addOrderItemDesign()
{
    // The server answers a refused add with a problem record instead of the envelope.
    return request("AddOrderItem", "POST",
                   {body("OrderItem"), header("TilloraMode"), header("VisitorId"), unencodedHeader("SeatsIdCsv"),
                    header("PromoCodes"), header("IsWaitingList")},
                   {field("type", F::String, 250), field("title", F::String, 250), field("status", F::Integer),
                    field("traceId", F::String, 250), field("errors", F::Json)});
}

// Sixteen params, of which only includedOrderDetails goes in the body. The answer gives the
// committed ids, the transaction status and the print output for the client.
TRestTableDesign commitOrderDesign()
{
    return request("CommitOrder", "POST",
                   {header("tilloraMode"), header("orderId"), header("VisitorId"), header("visitorName"),
                    header("tilloraName"), header("needHardcopy"), header("needAddressHardCopy"), header("sendMail"),
                    header("isTestOrder"), header("activeShowId"), header("accountName"), header("sourceIPAddress"),
                    header("orderPayments"), header("ticketManagerType"), body("includedOrderDetails"),
                    header("eTicketCulture")},
                   {field("CanPrintTemplatePass", F::Boolean), field("HasCinevillePas", F::Boolean),
                    field("OrderId", F::Integer), field("PassId", F::Integer), field("ReservationId", F::Integer),
                    field("TransactieStatus", F::Integer), field("ClientPrintLineA", F::Memo, 99999),
                    field("ClientPrintLineB", F::Memo, 99999), field("ClientDoc", F::Memo),
                    field("ClientProcessByteArray", F::Memo)});
}

// The answer holds the bookbacked order id and the included lines, then the envelope, then
// ClientDoc last.
TRestTableDesign bookbackDesign()
{
    QList<FieldDef> fields = {field("BookbackedOrderId", F::Integer), field("includedOrderDetails", F::String, 2000)};
    fields += envelopeFields();
    fields += field("ClientDoc", F::Memo);
    return request("BookbackOrderItems", "POST",
                   {header("tilloraMode"), header("orderId"), header("paymentTypeId"), header("bookbackTilloraId"),
                    body("includedOrderDetails")},
                   fields);
}

} // namespace

// The adapter is owned by this object and copies the array under root from the source's answer
// into table. With AutoUpdate off, nothing flows until RefillFromRoot is called, as OrderLoad does
// for each load feeder.
TVXRESTResponseDataSetAdapter *TdmMain::AddOrderFeeder(TVXRestFDMemTable *source, MemTable *table, const QString &root)
{
    auto *feeder = new TVXRESTResponseDataSetAdapter(this);
    feeder->SetVXRestFDMemTable(source);
    feeder->Dataset = table;
    feeder->RootElement = root;
    // Filled by the request's completion, which first checks that the answer holds the root.
    feeder->AutoUpdate = false;
    return feeder;
}

// TableVisitor, TablePaymentTypes, TableCapacitiesAvailable, TableVisitorWallets,
// TableVisitorPasses, TableOrderPaymenttypesDone and ReqUpdateTicketType are used here, so they
// must exist before this runs.
void TdmMain::CreateOrderTables()
{
    TableOrder = localTable("TableOrder", this, orderFields());

    TableOrderDetails = localTable("TableOrderDetails", this, orderDetailFields());
    TableOrderDetails->addCalculatedField(QStringLiteral("OrderDetailGroupingTitle"), F::String, 250);
    // Attaches OrderDetailCalc, which fills the grouping title for each line.
    TableOrderDetails->setCalcFieldsHandler(OrderDetailCalc());
    // Every add and delete brings the whole order back, mostly the same lines: those are not
    // read again. (The grouping title is made from the line's own show and start.)
    TableOrderDetails->setKeepUnchangedRows(true);
    // The server never sends the check mark: every line it sends starts checked.
    TableOrderDetails->setFieldDefault(QStringLiteral("IsChecked"), true);
    // The till-side card and charge flags start false on every line the server sends. A new line
    // therefore carries no charge state until the till sets one.
    TableOrderDetails->setFieldDefault(QStringLiteral("InternalCardOk"), false);
    TableOrderDetails->setFieldDefault(QStringLiteral("InternalCardIsComplete"), false);
    TableOrderDetails->setFieldDefault(QStringLiteral("InternalCardChargeUnknown"), false);
    TableOrderDetails->setFieldDefault(QStringLiteral("HandedToServer"), false);
    TableOrderDetails->setFieldDefault(QStringLiteral("CardBookBackUnknown"), false);
    TableOrderDetails->setFieldDefault(QStringLiteral("IsRebook"), false);
    // Lines sort by OrderItemId from high to low; for example, items 4, 12 and 9 show as 12, 9, 4.
    TableOrderDetails->setIndexFieldNames(QStringLiteral("OrderItemId:D"));

    // Both the add-item answer and the load answer refill this table, under the root
    // "horecaTables".
    tblHorecaTablesInOrder = localTable("tblHorecaTablesInOrder", this,
                                        {field("Id", F::Integer), field("TableName", F::String, 250),
                                         field("SeatCount", F::Integer), field("SortOrder", F::Integer)});
    // Only the load answer fills this table, from its "orderInfo" root.
    TableOrderDoneInfo = localTable("TableOrderDoneInfo", this,
                                    {field("tilloraName", F::String, 250), field("AccountName", F::String, 150),
                                     field("TimeDateStamp", F::DateTime), field("Status", F::String, 5)});
    // Created without fields here; it is a plain table object under its own name.
    vqOrderDetailsGrouped = new MemTable(QStringLiteral("vqOrderDetailsGrouped"), this);
    vqOrderDetailsGrouped->setObjectName(vqOrderDetailsGrouped->name());

    // The requests. Bodies are JSON whatever a visitor request set on the shared client.
    ReqAddOrderItem = AddRestTable(QStringLiteral("ReqAddOrderItem"), addOrderItemDesign());
    // Discarding the whole order refills only the capacities from its answer, not the lines.
    ReqDiscardOrder = AddRestTable(QStringLiteral("ReqDiscardOrder"),
                                   request("DiscardOrder", "POST", {header("orderId"), header("activeShowId")},
                                           envelopeFields()));
    // The id list goes in a header that is not encoded, as does SeatsIdCsv for adding an item.
    ReqDiscardOrderItems = AddRestTable(
        QStringLiteral("ReqDiscardOrderItems"),
        request("DiscardOrderItems", "POST",
                {unencodedHeader("includedOrderDetailIds"), header("activeShowId"), header("orderId")}, envelopeFields()));
    ReqCommitOrder = AddRestTable(QStringLiteral("ReqCommitOrder"), commitOrderDesign());
    // A commit waits for the server to render tickets, bills and PDFs.
    ReqCommitOrder->RestRequest().ReadTimeout = 300000;
    // Its answer refills the lines and also brings the ClientDoc to print.
    ReqBookbackOrderItems = AddRestTable(QStringLiteral("ReqBookbackOrderItems"), bookbackDesign());
    // Sets a ticket status on the listed lines; the answer brings the lines back.
    ReqTicketStatusUpdate = AddRestTable(
        QStringLiteral("ReqTicketStatusUpdate"),
        request("TicketUpdate", "POST", {unencodedHeader("includedOrderDetailIds"), header("ticketSetStatusType"), header("orderId")},
                envelopeFields()));
    // OrderLoad reads these top-level fields. An empty answer or orderId 0, together with no lines
    // under "orderDetails", marks an order the server does not know.
    ReqOrderDetails = AddRestTable(QStringLiteral("ReqOrderDetails"),
                                   request("GetOrderDetails", "GET", {header("orderId")},
                                           {field("note", F::Memo, 5000), field("orderId", F::Integer),
                                            field("OrderIsPayed", F::Boolean), field("orderStatus", F::Integer)}));
    // Its single OrderId is read by answeredOrderId in the completion, which gives 0 when the
    // answer is empty.
    reqOrderIdFromDetail = AddRestTable(QStringLiteral("reqOrderIdFromDetail"),
                                        request("GetOrderIdFromDetail", "GET",
                                                {header("orderDetailId"), header("IsReversed")},
                                                {field("OrderId", F::Integer)}));
    // Same shape as the detail lookup, keyed by the order id and the booked-back flag.
    reqOrderIdFromRebookId = AddRestTable(QStringLiteral("reqOrderIdFromRebookId"),
                                          request("GetOrderIdFromRebookId", "GET",
                                                  {header("orderId"), header("isBookedBackOrder")},
                                                  {field("OrderId", F::Integer)}));
    // All nine order requests send JSON. The shared client's content type is set per request, so a
    // setting left by another request does not carry over.
    for (TVXRestFDMemTable *table : {ReqAddOrderItem, ReqDiscardOrder, ReqDiscardOrderItems, ReqCommitOrder,
                                     ReqBookbackOrderItems, ReqTicketStatusUpdate, ReqOrderDetails,
                                     reqOrderIdFromDetail, reqOrderIdFromRebookId})
        table->RestRequest().ContentType = QStringLiteral("application/json");

    // What each answer refills.
    const QString details = QStringLiteral("orderDetails");
    const QString capacities = QStringLiteral("capacitiesAvailable");
    // This feeds from ReqUpdateTicketType, a request this method does not create.
    m_adapterOrderDetails = AddOrderFeeder(ReqUpdateTicketType, TableOrderDetails, details);
    // One add answer refills three tables: capacities, lines and hospitality tables, each from its
    // own root.
    m_addCapacities = AddOrderFeeder(ReqAddOrderItem, TableCapacitiesAvailable, capacities);
    m_addOrderDetails = AddOrderFeeder(ReqAddOrderItem, TableOrderDetails, details);
    m_addHorecaTables = AddOrderFeeder(ReqAddOrderItem, tblHorecaTablesInOrder, QStringLiteral("horecaTables"));
    m_discardCapacities = AddOrderFeeder(ReqDiscardOrder, TableCapacitiesAvailable, capacities);
    m_discardItemsCapacities = AddOrderFeeder(ReqDiscardOrderItems, TableCapacitiesAvailable, capacities);
    m_discardItemsOrderDetails = AddOrderFeeder(ReqDiscardOrderItems, TableOrderDetails, details);
    m_bookbackOrderDetails = AddOrderFeeder(ReqBookbackOrderItems, TableOrderDetails, details);
    m_ticketUpdateOrderDetails = AddOrderFeeder(ReqTicketStatusUpdate, TableOrderDetails, details);
    // OrderLoad takes front() as the lines feeder to decide whether an order is unknown, so that
    // feeder must stay first. The other feeders' order is the order in which they refill.
    m_loadFeeders = {
        AddOrderFeeder(ReqOrderDetails, TableOrderDetails, details),
        AddOrderFeeder(ReqOrderDetails, TableVisitor, QStringLiteral("visitor")),
        AddOrderFeeder(ReqOrderDetails, TableVisitorWallets, QStringLiteral("vxWalletCodes")),
        AddOrderFeeder(ReqOrderDetails, TableVisitorPasses, QStringLiteral("passes")),
        AddOrderFeeder(ReqOrderDetails, TableOrderPaymenttypesDone, QStringLiteral("paymentDetails")),
        AddOrderFeeder(ReqOrderDetails, TableOrderDoneInfo, QStringLiteral("orderInfo")),
        AddOrderFeeder(ReqOrderDetails, tblHorecaTablesInOrder, QStringLiteral("horecaTables")),
    };

    // Registering the lines under two names gives the same table both to queries on
    // "TableOrderDetails" and to the grouped view's "orderDetails".
    FDConnSqLite.registerTable(QStringLiteral("TableOrderDetails"), TableOrderDetails);
    // The grouped view's own name for the lines.
    FDConnSqLite.registerTable(QStringLiteral("orderDetails"), TableOrderDetails);

    // Which payment types are listed is decided per record by TablePaymentTypesFilterRecord.
    TablePaymentTypes->setFilterPredicate([this](const RecordView &record) { return TablePaymentTypesFilterRecord(record); });
    // What the list offers depends on the visitor: it follows every load and close of one.
    auto refilterPaymentTypes = [this] {
        // With the filter off, every record is shown anyway, so there is nothing to recompute.
        if (!TablePaymentTypes->filtered())
            return;
        // Turning the filter off and on again re-runs the predicate over all records against the
        // current visitor.
        TablePaymentTypes->setFiltered(false);
        TablePaymentTypes->setFiltered(true);
    };
    // A reset covers a visitor loaded by OrderLoad's feeder. An active change covers the table
    // being opened or closed.
    connect(TableVisitor, &MemTable::dataReset, this, refilterPaymentTypes);
    connect(TableVisitor, &MemTable::activeChanged, this, refilterPaymentTypes);
}
