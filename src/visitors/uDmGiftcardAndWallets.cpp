// The cards module: its tables, declared in one place, and the local functions (order-line
// filters, museum ids, new card codes, closing the tables).

#include "visitors/uDmGiftcardAndWallets.h"
#include "core/TableDesignHelpers.h"

#include "core/CardsModuleHook.h"
#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/Utils.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "visitors/CardRules.h"

// Starts null; the constructor points it at the new module, and the destructor clears it only if
// it still points there.
TdmCards *dmCards = nullptr;

namespace {

using namespace tabledesign;

using F = FieldType;

// The Qt spelling of the card dates' short day, day, short month and short time.
const QString CardDateDisplayFormat = QStringLiteral("ddd d MMM HH:mm");

// Fills a table design from plain C strings: resource and root are read as Latin-1, the method
// defaults to GET, and params and fields are moved in.
TRestTableDesign design(const char *resource, QList<TRestParam> params, const char *root, QList<FieldDef> fields,
                        const char *method = "GET")
{
    TRestTableDesign d;
    d.Resource = QString::fromLatin1(resource);
    d.Method = method;
    d.Params = std::move(params);
    d.RootElement = QString::fromLatin1(root);
    d.Fields = std::move(fields);
    return d;
}

// A read on which the server registers a visit, validates a coupon or gives one back: the HTTP
// layer must never send it a second time on its own.
TRestTableDesign sentOnce(TRestTableDesign d)
{
    d.SendOnce = true;
    return d;
}

// The card types' fields; the index CreateTables sets on this table uses the sortOrder field here.
QList<FieldDef> cardTypeFields()
{
    return {
        field("Id", F::Integer),
        field("Name", F::String, 250),
        field("additionalPaymentAllowed", F::Boolean),
        field("individualUseOnly", F::Boolean),
        field("defaultValidity", F::DateTime),
        // Money per unit in cents.
        field("amountPerUnit", F::Integer),
        field("maxRevalueAmount", F::Integer),
        field("maxDevalueAmount", F::Integer),
        field("sortOrder", F::Integer),
    };
}

// Fields of a looked-up card; IsActivated is not in the answer but is computed by
// SetCardInfoCalcFields.
QList<FieldDef> cardInfoFields()
{
    // The amounts are money: Currency, never floating point.
    return {
        field("Id", F::String, 250),
        field("typeId", F::Integer),
        field("vxProductId", F::Integer),
        field("voucherId", F::String, 255),
        field("vxVisitorId", F::Integer),
        field("refPos", F::LargeInt),
        field("currentBalance", F::Currency),
        field("minActivationValue", F::Currency),
        field("maxActivationValue", F::Currency),
        field("minReloadValue", F::Currency),
        field("maxReloadValue", F::Currency),
        field("maxDevalueAmount", F::Currency),
        field("cardStatusDescription", F::Memo),
        field("message", F::Memo),
        field("cardIsUsable", F::Boolean),
        field("isRechargable", F::Boolean),
        field("needsActivation", F::Boolean),
        field("name", F::String, 250),
        field("photoThumb", F::String, 255),
        field("birthDay", F::DateTime),
        field("code", F::String, 3),
        field("validUntil", F::DateTime),
        field("tagDecimal", F::Float),
        field("hasVouchers", F::Boolean),
        field("giftCardVouchers", F::Json),
        field("TotalUnitsLeft", F::Integer),
        field("AmountPerUnit", F::Integer),
        calculated("IsActivated", F::Boolean),
    };
}

QList<FieldDef> voucherFields()
{
    return {
        field("isValid", F::Boolean),
        field("title", F::String, 250),
        field("valueIsPercentage", F::Boolean),
        field("voucherId", F::String, 50),
        field("voucherValue", F::Integer),
    };
}

// The save's envelope: the card itself stays raw JSON in giftCard, the part m_cardInfoFromSave
// points at TableCardInfo, while the flags and texts arrive as strings.
QList<FieldDef> saveCardFields()
{
    return {
        field("giftCard", F::Json),
        field("result", F::String, 255),
        field("hasMessage", F::String, 255),
        field("confirmationMessage", F::String, 255),
        field("hasError", F::String, 255),
        field("notification", F::String, 255),
        field("message", F::String, 255),
    };
}

QList<FieldDef> productOnWalletTypeFields()
{
    return {
        field("showId", F::Integer),
        field("name", F::String, 250),
        field("salesAmount", F::Currency),
        field("bookingAmount", F::Currency),
        field("sortOrder", F::Integer),
        field("productId", F::Integer),
        field("variablePriceAsBookPrice", F::Boolean),
    };
}

QList<FieldDef> cardOwnerFields()
{
    return {
        field("Firstname", F::String, 250),
        field("Infix", F::String, 25),
        field("Lastname", F::String, 250),
        field("DateOfBirth", F::DateTime),
        calculated("FullName", F::String, 250),
    };
}

} // namespace

// The order matters: the tables exist before the hooks are set, so a hook called right after
// construction finds them. The lambdas capture this and are removed again by the destructor.
TdmCards::TdmCards(QObject *parent)
    : TdmBase(parent)
{
    CreateTables();
    Loaded();
    dmCards = this;
    SetCardsCloseAllTables([this](bool HardReset) { CloseAllTables(HardReset); });
    SetCardsLookup([this](TGiftCardKind kind, const QString &code, TCardLookupDone done) {
        LookUpForPayment(kind, code, std::move(done));
    });
    SetCardsCancelCharge([this](TGiftCardKind kind, const QString &code, const QString &orderRef,
                                TCardCancelDone done) { CancelCharge(kind, code, orderRef, std::move(done)); });
}

TdmCards::~TdmCards()
{
    // Only the current module unhooks, so destroying a second instance leaves the live module's
    // global and hooks in place.
    if (dmCards == this) {
        dmCards = nullptr;
        SetCardsCloseAllTables({});
        SetCardsLookup({});
        SetCardsCancelCharge({});
    }
    // The tables go with the module; a request still running on one of them is dropped
    // without its completion (TVXRestFDMemTable's destructor).
}

void TdmCards::CreateTables()
{
    // Every REST table is parented to the module, given its name as object name, and configured
    // with whatever client mainRestClient() returns at this moment.
    auto addRestTable = [this](const QString &name, const TRestTableDesign &tableDesign) {
        auto *table = new TVXRestFDMemTable(name, this);
        table->setObjectName(name);
        table->Configure(tableDesign, mainRestClient());
        return table;
    };

    TableAvailableCardTypes = addRestTable(QStringLiteral("TableAvailableCardTypes"),
                                           design("GetAvailableCardTypes", {header("cardType")}, "cardTypes",
                                                  cardTypeFields()));
    TableAvailableCardTypes->setIndexFieldNames(QStringLiteral("sortOrder"));

    // The card look-up uses the same design and calculated field that other modules get through
    // the two static methods.
    TableCardInfo = addRestTable(QStringLiteral("TableCardInfo"), CardInfoDesign());
    SetCardInfoCalcFields(TableCardInfo);

    // The vouchers table is a plain MemTable, not a REST table: it is only a target, fed from
    // TableCardInfo's answer at giftCard.giftCardVouchers through the adapter.
    TableInterSolveVouchers = new MemTable(QStringLiteral("TableInterSolveVouchers"), this);
    TableInterSolveVouchers->setObjectName(QStringLiteral("TableInterSolveVouchers"));
    for (const FieldDef &def : voucherFields())
        TableInterSolveVouchers->addField(def.name, def.type, def.size);
    m_vouchersFromCardInfo = new TVXRESTResponseDataSetAdapter(this);
    m_vouchersFromCardInfo->SetVXRestFDMemTable(TableCardInfo);
    m_vouchersFromCardInfo->Dataset = TableInterSolveVouchers;
    m_vouchersFromCardInfo->RootElement = QStringLiteral("giftCard.giftCardVouchers");
    m_vouchersFromCardInfo->AutoUpdate = false;

    // The whole answer is the save's own table; its "giftCard" refreshes the card.
    TRestTableDesign save = design("SaveCard", {header("cardType")}, "", saveCardFields(), "POST");
    // The card travels as the body parameter giftCardInfo, sent as JSON according to the content
    // type set below.
    save.Params.append(TRestParam{QStringLiteral("giftCardInfo"), QString(), TRestParamKind::Body});
    TableSaveCard = addRestTable(QStringLiteral("TableSaveCard"), save);
    TableSaveCard->RestRequest().ContentType = QStringLiteral("application/json");
    // The save's answer feeds two tables: TableSaveCard holds the envelope, and this adapter
    // points its giftCard part at TableCardInfo, so a save and a look-up both target the same card
    // table.
    m_cardInfoFromSave = new TVXRESTResponseDataSetAdapter(this);
    m_cardInfoFromSave->SetVXRestFDMemTable(TableSaveCard);
    m_cardInfoFromSave->Dataset = TableCardInfo;
    m_cardInfoFromSave->RootElement = QStringLiteral("giftCard");
    m_cardInfoFromSave->AutoUpdate = false;

    TableProductsOnWalletType = addRestTable(QStringLiteral("TableProductsOnWalletType"),
                                             design("GetProductsOnWalletType", {header("walletTypeId")},
                                                    "productOnCardTypes", productOnWalletTypeFields()));
    TableProductsOnWalletType->setIndexFieldNames(QStringLiteral("sortOrder"));

    TableVisitor = addRestTable(QStringLiteral("TableVisitor"),
                                design("GetVisitor", {header("visitorId")}, "visitor", cardOwnerFields()));
    // FullName is computed per record from Firstname, Infix and Lastname, joined the way
    // CardOwnerFullName joins them.
    TableVisitor->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("FullName"),
                        CardOwnerFullName(record.asString(QStringLiteral("Firstname")),
                                          record.asString(QStringLiteral("Infix")),
                                          record.asString(QStringLiteral("Lastname"))));
    });

    // These four requests change state on the server, so each one is wrapped in sentOnce.
    // cardIdentifier (and, for validation, paramStrings) goes through unencodedHeader, the rest
    // through header.
    TableRegisterVisit = addRestTable(QStringLiteral("TableRegisterVisit"),
                                      sentOnce(design("RegisterCardVisit",
                                             {header("cardType"), unencodedHeader("cardIdentifier"), header("showId")}, "",
                                             {field("VisitId", F::String, 250)})));
    // Validation reads Code and Description from the answer's status object; the other three
    // requests use an empty root.
    TableValidateVisit = addRestTable(
        QStringLiteral("TableValidateVisit"),
        sentOnce(design("ValidateGiftCard",
               {header("cardType"), unencodedHeader("cardIdentifier"), header("voucherId"), header("chargeAmount"),
                header("refPos"), header("orderId"), unencodedHeader("paramStrings")},
               "status", {field("Code", F::Integer), field("Description", F::String, 150)})));
    // Only the result counts; the answer has no fields the till reads.
    TableCancelVisit = addRestTable(QStringLiteral("TableCancelVisit"),
                                    sentOnce(design("CancelVisitCard",
                                           {header("cardType"), unencodedHeader("cardIdentifier"), header("showId"),
                                            header("visitId")},
                                           "", {field("message", F::String, 255)})));
    TableCancelCharge = addRestTable(QStringLiteral("TableCancelCharge"),
                                     sentOnce(design("CancelGiftCardPurchase",
                                            {header("cardType"), unencodedHeader("cardIdentifier"), header("orderId")}, "",
                                            {field("message", F::String, 255)})));
}

TRestTableDesign TdmCards::CardInfoDesign()
{
    // The look-up sends its identifier and card type unencoded and paramStrings through header;
    // the answer's giftCard object fills the fields.
    return design("GetGiftCardInfo",
                  {unencodedHeader("cardIdentifier"), unencodedHeader("cardType"), header("paramStrings")}, "giftCard",
                  cardInfoFields());
}

void TdmCards::SetCardInfoCalcFields(MemTable *cardInfo)
{
    // Static and based only on field names, so it works on any table with TableCardInfo's fields;
    // IsActivated is the inverse of needsActivation.
    cardInfo->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("IsActivated"), !record.asBoolean(QStringLiteral("needsActivation")));
    });
}

// When there is no client at that moment, the table keeps the one it already has.
void TdmCards::BindClient(TVXRestFDMemTable *table)
{
    // The module may be created before the application's client is set up.
    if (RestClient *client = mainRestClient())
        table->RestRequest().Client = client;
}

void TdmCards::CloseAllTables(bool HardReset)
{
    // Nine tables, every one but the card types, close on each call.
    const QList<MemTable *> tables = {TableInterSolveVouchers, TableVisitor,       TableCardInfo,
                                      TableRegisterVisit,      TableProductsOnWalletType, TableSaveCard,
                                      TableValidateVisit,      TableCancelCharge,  TableCancelVisit};
    for (MemTable *table : tables)
        table->close();
    // The card types are loaded once per login.
    if (HardReset)
        TableAvailableCardTypes->close();
}

bool TdmCards::MemberHasVeltrixWallet() const
{
    // False without dmMain or a member row; otherwise the member record's HasVeltrixWallet flag
    // decides.
    return dmMain && !DataSetIsEmpty(dmMain->TableMember)
           && dmMain->TableMember->asBoolean(QStringLiteral("HasVeltrixWallet"));
}

int TdmCards::MemberInteger(const QString &field) const
{
    // Without dmMain or a member row every id reads 0, so the filter and the museum list are then
    // built from zeros.
    if (!dmMain || DataSetIsEmpty(dmMain->TableMember))
        return 0;
    return dmMain->TableMember->asInteger(field);
}

QString TdmCards::GetMuseaCardTicketTypeIds() const
{
    // The ids go in A, B, C order; how they are joined is JoinTicketTypeIds's rule.
    return JoinTicketTypeIds({MemberInteger(QStringLiteral("MuseaCard_A_TicketTypeId")),
                              MemberInteger(QStringLiteral("MuseaCard_B_TicketTypeId")),
                              MemberInteger(QStringLiteral("MuseaCard_C_TicketTypeId"))});
}

QString TdmCards::GetFilter(TGiftCardKind GiftCardKind) const
{
    // Gathers the ticket type ids of every kind from the member record (Cineville, the three
    // museum ones and BGL A) and lets CardOrderLineFilter pick by kind.
    TCardTicketTypeIds ids;
    ids.Cineville = MemberInteger(QStringLiteral("CinevilleCardTicketTypeId"));
    ids.Musea = {MemberInteger(QStringLiteral("MuseaCard_A_TicketTypeId")),
                 MemberInteger(QStringLiteral("MuseaCard_B_TicketTypeId")),
                 MemberInteger(QStringLiteral("MuseaCard_C_TicketTypeId"))};
    ids.BglA = MemberInteger(QStringLiteral("interSolve_BGL_A_TicketTypeId"));
    return CardOrderLineFilter(GiftCardKind, ids);
}

const QList<TFieldDisplay> &TdmCards::CardFieldDisplays()
{
    // Built once; maxDevalueAmount has no caption of its own, and only validUntil carries a date
    // format.
    static const QList<TFieldDisplay> displays = {
        {QStringLiteral("currentBalance"), QStringLiteral("Huidige balans"), {}},
        {QStringLiteral("minReloadValue"), QStringLiteral("Minimaal opwaardeerbedrag"), {}},
        {QStringLiteral("maxReloadValue"), QStringLiteral("Maximaal opwaardeerbedrag"), {}},
        {QStringLiteral("maxDevalueAmount"), {}, {}},
        {QStringLiteral("validUntil"), QStringLiteral("Datum t/m geldig"), CardDateDisplayFormat},
    };
    return displays;
}

const QList<TFieldDisplay> &TdmCards::CardOwnerFieldDisplays()
{
    // The owner's birth date uses the same short date-time format as the card's validity date.
    static const QList<TFieldDisplay> displays = {
        {QStringLiteral("DateOfBirth"), QStringLiteral("Geb. datum"), CardDateDisplayFormat},
    };
    return displays;
}

QString TdmCards::GenerateCode() const
{
    // Without loaded card types there is no type id to encode, so the code is empty.
    if (DataSetIsEmpty(TableAvailableCardTypes))
        return {};
    // The code comes from the card type on the table's current record plus a fresh GUID string, so
    // each call gives a new code.
    return CardCodeFromTypeId(TableAvailableCardTypes->asInteger(QStringLiteral("Id")), NewGuidString());
}
