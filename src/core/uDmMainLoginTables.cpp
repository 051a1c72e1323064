// The tables of the login side of TdmMain, declared in one place: resource, parameters, root
// element and fields of each, in the order the server's JSON is mapped.

#include "core/uDmMain.h"
#include "core/TableDesignHelpers.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"

namespace {

using namespace tabledesign;

using F = FieldType;

// Describes the member login answer: one JSON object under clientMemberEnt, mapped into one row of
// TableMember. LoginAndSetMember does not read the Token field from this row; it reads Token
// straight from the raw JSON.
TRestTableDesign memberDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("Loginmember");
    d.RootElement = QStringLiteral("clientMemberEnt");
    // An object root yields a single record. LoginAndSetMember treats an empty TableMember after
    // the call as a failed login, even when the request itself succeeded.
    d.RootShape = JsonRootShape::Object;
    d.Fields = {
        field("paymentTicketWalletTypes", F::Json, 5000),
        field("Password", F::String, 250),
        field("Name", F::String, 250),
        field("HasRanks", F::Boolean),
        field("HasReservations", F::Boolean),
        field("HasSeries", F::Boolean),
        field("HasPackages", F::Boolean),
        field("HasWaitingList", F::Boolean),
        field("HasBlackList", F::Boolean),
        field("HasPassen", F::Boolean),
        field("LoggedInTillora", F::String, 250),
        field("HasRoommap", F::Boolean),
        field("HasActiveScanDeur", F::Boolean),
        field("HasActiveScanKassa", F::Boolean),
        field("HasMatrixInSaleScreen", F::Boolean),
        field("HasVPNInListInSaleScreen", F::Boolean),
        field("HasInvoices", F::Boolean),
        field("AutomaticReservationProductId", F::Integer),
        field("IsCinema", F::Boolean),
        field("HasContingenten", F::Boolean),
        field("MarkPrintedTicketsAsScanned", F::Boolean),
        field("HasCardCinemaDutch", F::Boolean),
        field("CardCinemaProductId", F::Integer),
        field("CardCinemaShowId", F::Integer),
        field("CardCinemaPaymentTypeId", F::Integer),
        field("VisitorTabs", F::String, 250),
        field("PrePittedPassWord", F::String, 250),
        field("CinevilleCardTicketTypeId", F::Integer),
        field("HasCinevilleCard", F::Boolean),
        field("HasExitAndExternalScan", F::Boolean),
        field("HasReservationPopup", F::Boolean),
        field("HasPostalCodeLookup", F::Boolean),
        field("HasVeltrixWallet", F::Boolean),
        field("CanDeactivateVeltrixWallet", F::Boolean),
        field("EndTimeOfPlayDay", F::DateTime),
        field("UnCheckPrintCheckbox", F::Boolean),
        field("HasCardCinemaIdFreeVersion", F::Boolean),
        field("HasScheduleView", F::Boolean),
        field("HasSimpleCapacityAndPrices", F::Boolean),
        field("HasInterSolve", F::Boolean),
        field("HasBarRegisterModule", F::Boolean),
        field("BarRegisterDefaultShowId", F::Integer),
        field("MuseaCard_A_TicketTypeId", F::Integer),
        field("MuseaCard_B_TicketTypeId", F::Integer),
        field("MuseaCard_C_TicketTypeId", F::Integer),
        field("MuseaCard_ProductId", F::Integer),
        field("MuseaCard_ShowId", F::Integer),
        field("HasPromoCode", F::Boolean),
        field("HasTicketCategories", F::Boolean),
        field("UseNewGenderField", F::Boolean),
        field("HasVariableProductPricing", F::Boolean),
        field("interSolve_BGL_A_TicketTypeId", F::Integer),
        field("englishLanguage", F::Boolean),
        field("dutchLanguage", F::Boolean),
        field("germanLanguage", F::Boolean),
        field("spanishLanguage", F::Boolean),
        field("frenchLanguage", F::Boolean),
        field("HasAddressPrint", F::Boolean),
        field("Token", F::String, 500),
        field("AllowTableBookingInHoreca", F::Boolean),
        field("RebookPaymenttypeId", F::Integer),
        field("AdyenApiKey", F::String, 250),
    };
    return d;
}

// Has no resource of its own, so it is never requested. CreateLoginTables feeds it from
// TableMember's answer through DSAdapterTillora, which LoginAndSetMember updates after a
// successful call. LoginAccountUser and SpeakForLoggedInUser send its current row's id as the
// TilloraId header.
TRestTableDesign tillorasDesign()
{
    TRestTableDesign d;
    d.RootElement = QStringLiteral("tilloras");
    d.Fields = {
        field("id", F::Integer),
        field("name", F::String, 250),
        field("hasKassaDisplay", F::Boolean),
        field("sortOrder", F::String, 250),
        field("kassaPrinterIsAtax", F::Boolean),
        field("kassaPrintEtickets", F::Boolean),
        field("hasKassaPrinter", F::Boolean),
        field("hasPinTerminal", F::Boolean),
        field("internetTicketLayoutId", F::Integer),
        field("PrintAddressTicketDefIsChecked", F::Boolean),
        field("tilloraType", F::Integer),
        field("tilloraTypeId", F::Integer),
    };
    return d;
}

TRestTableDesign paytypesWalletDesign()
{
    TRestTableDesign d;
    // A dotted path reaches the list nested inside the member object. It is the same data that
    // memberDesign also keeps whole in its Json field paymentTicketWalletTypes.
    d.RootElement = QStringLiteral("clientMemberEnt.paymentTicketWalletTypes");
    d.Fields = {field("walletTypeId", F::Integer), field("paymentTypeId", F::Integer)};
    return d;
}

// LoginAccountUser fills the two header parameters before the call and blanks UserPW right after
// starting it. The UserPW value is the password after ScramblePassword, not the plain text.
TRestTableDesign accountDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("LoginAccount");
    d.Params = {header("Username"), header("UserPW")};
    d.RootElement = QStringLiteral("account");
    d.Fields = {field("id", F::Integer), field("name", F::String, 250), field("isSuperUser", F::Boolean)};
    return d;
}

TRestTableDesign rolesDesign()
{
    TRestTableDesign d;
    // Fed from TableAccount's answer through DSAdapterRoles. LoginAccountUser updates it only
    // after SpeakForLoggedInUser has set the AccountId and TilloraId headers.
    d.RootElement = QStringLiteral("account.roles");
    d.Fields = {field("Rol", F::String, 250)};
    return d;
}

TRestTableDesign preloadDesign()
{
    TRestTableDesign d;
    // PreLoad requests this. Its context field holds the lists that each contextDesign table reads
    // from its own context.* path.
    d.Resource = QStringLiteral("PreLoad");
    // No root element: the whole answer is the one row.
    d.Fields = {
        field("context", F::Json),
        field("visitorFormContexts", F::Json),
        field("hasMessage", F::Boolean),
        field("confirmationMessage", F::String, 250),
        field("hasError", F::Boolean),
        field("notification", F::Integer),
        field("message", F::String, 250),
    };
    return d;
}

// Builds a fed-only design for the PreLoad reference tables: no resource and no parameters. The
// root is a dotted path into the PreLoad answer, and the fields are given in the order that
// answer's objects are mapped.
TRestTableDesign contextDesign(const char *root, QList<FieldDef> fields)
{
    TRestTableDesign d;
    d.RootElement = QString::fromLatin1(root);
    d.Fields = std::move(fields);
    return d;
}

// VisitorHistoryLoad fills these four parameters. The two date headers carry formatServerDateTime
// output and are sent unencoded. StatusToLabel is not in the server's JSON; a calc handler fills
// it from Status.
TRestTableDesign visitorHistoryDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("GetOrderHistory");
    d.Params = {header("searchstring"), header("visitorId"), unencodedHeader("fromDateTime"), unencodedHeader("toDateTime")};
    d.RootElement = QStringLiteral("orderHistory");
    d.Fields = {
        field("OrderId", F::Integer),
        field("Status", F::Integer),
        calculated("StatusToLabel", F::String, 50),
        field("OrderDateTime", F::DateTime),
        field("Title", F::String, 250),
        field("ShowDate", F::DateTime),
        field("TicketTypeName", F::String, 250),
        field("Count", F::Integer),
        field("TotalPrice", F::Currency),
        field("PaymentTypeName", F::String, 250),
        field("VisitorId", F::Integer),
        field("Id", F::Integer),
        field("ShowId", F::Integer),
        field("AccountNameSold", F::String, 250),
    };
    return d;
}

} // namespace

// Creates a table that runs its own request through the shared RESTClientMain. Headers the login
// methods set on that client (pw, m, Authorization, AccountId, TilloraId) therefore reach this
// table's requests too. The table is parented to this object, which owns it.
TVXRestFDMemTable *TdmMain::AddRestTable(const QString &name, const TRestTableDesign &design)
{
    auto *table = new TVXRestFDMemTable(name, this);
    table->setObjectName(name);
    table->Configure(design, RESTClientMain);
    return table;
}

// Builds a plain MemTable from the design's fields, plus an adapter that copies rows from source's
// answer at design.RootElement. When a caller asks for the adapter, it gets it back. When it does
// not, the adapter is appended to m_referenceAdapters, and PreLoad refills every such table by
// index.
MemTable *TdmMain::AddFedTable(const QString &name, TVXRestFDMemTable *source, const TRestTableDesign &design,
                               TVXRESTResponseDataSetAdapter **adapter)
{
    auto *table = new MemTable(name, this);
    table->setObjectName(name);
    for (const FieldDef &def : design.Fields)
        table->addField(def.name, def.type, def.size);
    auto *feeder = new TVXRESTResponseDataSetAdapter(this);
    feeder->SetVXRestFDMemTable(source);
    feeder->Dataset = table;
    feeder->RootElement = design.RootElement;
    // Filled by the request's completion, never behind its back.
    feeder->AutoUpdate = false;
    if (adapter)
        *adapter = feeder;
    else
        m_referenceAdapters.append(feeder);
    return table;
}

// Source tables must be created before the tables fed from them, because AddFedTable keeps the
// source pointer.
void TdmMain::CreateLoginTables()
{
    TableMember = AddRestTable(QStringLiteral("TableMember"), memberDesign());
    // Members that do not send these still get the views they always had.
    TableMember->setFieldDefault(QStringLiteral("HasMatrixInSaleScreen"), true);
    TableMember->setFieldDefault(QStringLiteral("HasScheduleView"), true);
    // The adapter is passed out, so this table stays outside m_referenceAdapters and PreLoad never
    // touches it.
    TableTilloras = AddFedTable(QStringLiteral("TableTilloras"), TableMember, tillorasDesign(), &DSAdapterTillora);
    TablePaytypesWallet = AddFedTable(QStringLiteral("TablePaytypesWallet"), TableMember, paytypesWalletDesign(),
                                      &dsaPaymentTypesWallets);

    TableAccount = AddRestTable(QStringLiteral("TableAccount"), accountDesign());
    TableRoles = AddFedTable(QStringLiteral("TableRoles"), TableAccount, rolesDesign(), &DSAdapterRoles);

    // The reference tables, in the order PreLoad fills them.
    TablePreload = AddRestTable(QStringLiteral("TablePreload"), preloadDesign());
    // Each table without an adapter out-param joins m_referenceAdapters in creation order. That
    // order is the index PreLoad uses for both lists.
    TableBarcodePreChars = AddFedTable(QStringLiteral("TableBarcodePreChars"), TablePreload,
        contextDesign("context.barcodePreChars", {field("Id", F::Integer), field("barcodePreChars", F::String, 50)}));
    // PreLoad skips this table and sets m_productsUnread instead. TableProducts() fills it on
    // first use through ReadProducts.
    m_tableProducts = AddFedTable(QStringLiteral("TableProducts"), TablePreload,
        contextDesign("context.tilloraProducts", {field("id", F::Integer), field("title", F::String, 250),
                                        field("walletTypeId", F::Integer)}));
    // Valid only because this line directly follows the products AddFedTable. If another reference
    // table came between them, PreLoad would defer that table instead of the products.
    m_productsAdapter = m_referenceAdapters.last();
    // PreLoad appends the row {-1, " Geen", -9999} in these three fields' order. Sorting on
    // sortorder then puts it first: with -9999 against, say, 1 and 2, " Geen" comes first.
    TableGenres = AddFedTable(QStringLiteral("TableGenres"), TablePreload,
        contextDesign("context.genres", {field("id", F::Integer), field("name", F::String, 250), field("sortorder", F::Integer)}));
    TableLocation = AddFedTable(QStringLiteral("TableLocation"), TablePreload,
        contextDesign("context.locations", {field("id", F::Integer), field("Name", F::String, 250), field("SortOrder", F::Integer)}));
    // BuildPaymentColors reads id and color from every row through a cloned cursor. A row whose
    // color converts to 0 keeps the fixed colour for its id, or otherwise gets the next palette
    // entry.
    TablePaymentTypes = AddFedTable(QStringLiteral("TablePaymentTypes"), TablePreload,
        contextDesign("context.paymentTypes", {field("id", F::Integer), field("name", F::String, 250), field("color", F::String, 50),
                                     field("isPersonDependent", F::Boolean), field("isInCurrentKassa", F::Boolean),
                                     field("sortOrder", F::Integer)}));
    TableVisitorChar = AddFedTable(QStringLiteral("TableVisitorChar"), TablePreload,
        contextDesign("context.visitorCharacteristic", {field("Id", F::Integer), field("ParentId", F::Integer),
                                              field("Name", F::String, 250), field("DefaultOn", F::Boolean),
                                              field("Order", F::Integer)}));
    TableSeries = AddFedTable(QStringLiteral("TableSeries"), TablePreload,
        contextDesign("context.series", {field("Id", F::Integer), field("SortOrder", F::Integer), field("Name", F::String, 250)}));
    TableTimeSlots = AddFedTable(QStringLiteral("TableTimeSlots"), TablePreload,
        contextDesign("context.timeSlots", {field("Id", F::Integer), field("Name", F::String, 250), field("SortOrder", F::Integer)}));
    tableGenders = AddFedTable(QStringLiteral("tableGenders"), TablePreload,
        contextDesign("context.genders", {field("name", F::String, 250), field("id", F::Integer)}));
    tableCapGroups = AddFedTable(QStringLiteral("tableCapGroups"), TablePreload,
        contextDesign("context.capacityGroups", {field("id", F::Integer), field("color", F::String, 50), field("Name", F::String, 250)}));
    TablePassProducts = AddFedTable(QStringLiteral("TablePassProducts"), TablePreload,
        contextDesign("context.passProducts", {field("passId", F::Integer), field("productId", F::Integer)}));
    TableExtPinTerminals = AddFedTable(QStringLiteral("TableExtPinTerminals"), TablePreload,
        contextDesign("context.externalPinTerminals", {field("Id", F::Integer), field("Name", F::String, 250),
                                             field("UID", F::String, 250)}));

    // Both history tables share one design and therefore the same resource and parameters;
    // VisitorHistoryLoad drives only ReqVisitorHistory.
    ReqVisitorHistory = AddRestTable(QStringLiteral("ReqVisitorHistory"), visitorHistoryDesign());
    ReqTillOrderHistory = AddRestTable(QStringLiteral("ReqTillOrderHistory"), visitorHistoryDesign());
    ReqVisitorHistory->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        // Computed per record from Status, so the label follows each refill of ReqVisitorHistory
        // without being stored in the answer.
        record.setValue(QStringLiteral("StatusToLabel"), OrderStatusToLabel(record.asInteger(QStringLiteral("Status"))));
    });
}

// Builds the list from m_referenceAdapters, so index i here always matches adapter i. PreLoad
// depends on that match when it closes and reopens a table whose adapter failed. The list is empty
// before CreateLoginTables runs.
QList<MemTable *> TdmMain::ReferenceTables() const
{
    // In the order their adapters were made, which is the order PreLoad fills them.
    QList<MemTable *> tables;
    for (const TVXRESTResponseDataSetAdapter *adapter : m_referenceAdapters)
        tables.append(adapter->Dataset);
    return tables;
}
