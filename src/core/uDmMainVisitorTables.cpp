// The tables of the visitors-and-payments side of TdmMain, declared in one place: resource,
// parameters, root element and fields of each.

#include "core/uDmMain.h"
#include "core/TableDesignHelpers.h"

#include "core/PaymentRules.h"
#include "core/VeltrixRest.h"
#include "core/VisitorRules.h"
#include "platform/Clock.h"

namespace {

using namespace tabledesign;

using F = FieldType;

TRestTableDesign visitorDesign(const char *rootElement, QList<FieldDef> fields)
{
    TRestTableDesign d;
    d.RootElement = QString::fromLatin1(rootElement);
    d.Fields = std::move(fields);
    return d;
}

MemTable *localTable(const QString &name, QObject *owner, const QList<FieldDef> &fields)
{
    auto *table = new MemTable(name, owner);
    table->setObjectName(name);
    for (const FieldDef &def : fields) {
        if (def.calculated)
            table->addCalculatedField(def.name, def.type, def.size);
        else
            table->addField(def.name, def.type, def.size);
    }
    return table;
}

TRestTableDesign visitorRequestDesign()
{
    TRestTableDesign d;
    // The resource and its one header are set before every call.
    d.Resource = QStringLiteral("GetVisitor");
    d.Fields = {
        field("hasMessage", F::Boolean),
        field("confirmationMessage", F::String, 250),
        field("hasError", F::Boolean),
        field("notification", F::Integer),
        field("message", F::String, 250),
    };
    return d;
}

QList<FieldDef> visitorFields()
{
    return {
        field("DateModified", F::DateTime),
        field("Id", F::Integer),
        field("Email", F::String, 250),
        field("OnMailingList", F::Boolean),
        field("Gender", F::Boolean),
        field("Gender2", F::Integer),
        field("Organisation", F::String, 250),
        field("Initials", F::String, 25),
        field("Firstname", F::String, 250),
        field("Infix", F::String, 25),
        field("Lastname", F::String, 250),
        field("Street", F::String, 250),
        field("Housenumber", F::String, 50),
        field("Zipcode", F::String, 50),
        field("City", F::String, 250),
        field("Phonenumber1", F::String, 50),
        field("PhoneMobile", F::String, 50),
        field("Phonenumber2", F::String, 50),
        field("InNameOf", F::String, 250),
        field("DateOfBirth", F::DateTime),
        field("Password", F::String, 50),
        field("BankAccount", F::String, 100),
        field("Notes", F::Memo),
        field("CountryId", F::Integer),
        field("HasTicketsToCollect", F::Boolean),
        field("IsLightUser", F::Boolean),
        field("ScannedPasStatus", F::String, 50),
        field("Characteristics", F::String, 5000),
        field("Interests", F::String, 5000),
    };
}

QList<FieldDef> passFields()
{
    return {
        field("id", F::Integer),
        field("title", F::String, 250),
        field("barcode", F::String, 250),
        field("noExpirationDate", F::Boolean),
        field("validTo", F::DateTime),
        field("validFrom", F::DateTime),
        field("barcodePreChars", F::String, 50),
        field("pasStatus", F::Integer),
        field("notes", F::Memo),
    };
}

void calcPassFields(MemTable &, CalcRecord &record)
{
    const bool noExpirationDate = record.asBoolean(QStringLiteral("noExpirationDate"));
    const QDateTime validTo = record.asDateTime(QStringLiteral("validTo"));
    const bool expired =
        PassIsExpired(noExpirationDate, validTo, record.asInteger(QStringLiteral("pasStatus")), Clock::now());
    record.setValue(QStringLiteral("IsExpired"), expired);
    record.setValue(QStringLiteral("DisplayText"),
                    PassDisplayText(record.asString(QStringLiteral("title")), expired, noExpirationDate, validTo));
}

QList<FieldDef> orderPaymentFields()
{
    return {
        field("Id", F::Integer),
        field("PaymentTypeId", F::Integer),
        calculated("PaymentName", F::String, 250),
        field("Amount", F::Currency),
        field("ExternalTypeId", F::Integer),
        field("ExternalRef1", F::String, 250),
        field("ExternalRef2", F::String, 250),
        field("ExtraInfo", F::String, 250),
        field("CardCurrentBalance", F::Currency),
        field("CardIsActivated", F::Boolean),
        field("CardIsReloadable", F::Boolean),
        field("CardText", F::String, 250),
        calculated("IsPin", F::Boolean),
        calculated("IsForPinTerminal", F::Boolean),
        // Entered by the hot PIN button on a till with a PIN terminal: for the terminal,
        // whatever the payment type is called.
        field("PinByHotButton", F::Boolean),
        field("ExtenalIsComplete", F::Boolean),
        field("ExternalIsOK", F::Boolean),
        field("CardExpiration", F::DateTime),
        // The card's charge was sent but no clear answer came: it may have gone through.
        field("ExternalChargeUnknown", F::Boolean),
        // The last attempt of the cloud terminal's payment of this row, kept once its outcome is
        // unknown: the next payment for the row gets a later one, so a service id of its own.
        field("TerminalAttempt", F::Integer),
        // What a PIN terminal approved for a payment of unknown outcome when it was not the
        // amount asked: the cashier's "paid" books this amount. Empty otherwise.
        field("TerminalAmount", F::Currency),
        // The reference under which the PIN terminal knows this payment: the order number it
        // was sent with, or the cloud terminal's service id. A refund on the terminal uses it.
        field("TerminalReference", F::String, 50),
        // A commit the server took carried this row: the server holds the record of its money.
        field("HandedToServer", F::Boolean),
        // The cancel of the card's charge was sent but no clear answer came: it may have gone
        // through. The next try settles it.
        field("CardBookBackUnknown", F::Boolean),
    };
}

QList<FieldDef> donePaymentFields()
{
    return {
        field("Id", F::Integer),
        field("Name", F::String, 250),
        field("Amount", F::Currency),
        field("timeDateStamp", F::DateTime),
        field("PaymentTypeId", F::Integer),
        field("ExternalTypeId", F::Integer),
        field("ExternalRef1", F::String, 250),
        field("ExternalRef2", F::String, 250),
        field("ExtraInfo", F::String, 250),
    };
}

TRestTableDesign orderPaymentTypesRequestDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("GetPaymentTypes");
    d.Params = {header("orderId")};
    d.RootElement = QStringLiteral("paymentTypes");
    d.Fields = {
        field("PaymentTypeId", F::Integer),
        field("Amount", F::Currency),
        field("ExtraInfo", F::String, 200),
        field("ExternalTypeId", F::Integer),
        field("ExternalRef1", F::String, 200),
        field("ExternalRef2", F::String, 200),
    };
    return d;
}

TRestTableDesign promoCodeDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("GetPromoCode");
    d.Params = {unencodedHeader("code")};
    d.RootElement = QStringLiteral("promoCodeModel");
    d.Fields = {
        field("id", F::Integer),
        field("promotionalCodeId", F::Integer),
        field("value", F::String, 250),
        field("visitorId", F::Integer),
        field("used", F::Boolean),
        field("isValid", F::Boolean),
        field("activationDate", F::DateTime),
        field("isPublished", F::Boolean),
        field("name", F::String, 14),
        field("kenmerkId", F::Integer),
        field("isGlobalPromoCode", F::Boolean),
        field("codesPerVisitor", F::Integer),
        field("validFrom", F::DateTime),
        field("validTo", F::DateTime),
        field("timeDateStamp", F::DateTime),
        field("firstActivationMessage", F::String, 250),
        field("subsequentActivationMessage", F::String, 250),
        field("tooManyActivationsMessage", F::String, 250),
        field("duplicateCodeActivationMessage", F::String, 250),
        field("ticketTypeIds", F::String, 255),
    };
    return d;
}

QList<FieldDef> appliedPromoCodeFields()
{
    return {
        field("Name", F::String, 250),
        field("Code", F::String, 250),
        field("IsUnique", F::Boolean),
        field("TicketIds", F::String, 250),
        field("KenmerkId", F::Integer),
        field("promotionalCodeId", F::Integer),
        field("Id", F::Integer),
    };
}

} // namespace

void TdmMain::CreateVisitorTables()
{
    ReqVisitor = AddRestTable(QStringLiteral("ReqVisitor"), visitorRequestDesign());
    TVXRESTResponseDataSetAdapter *adapter = nullptr;
    TableVisitor = AddFedTable(QStringLiteral("TableVisitor"), ReqVisitor, visitorDesign("visitor", visitorFields()), &adapter);
    m_visitorAdapters.append(adapter);
    TableVisitorWallets = AddFedTable(QStringLiteral("TableVisitorWallets"), ReqVisitor,
                                      visitorDesign("vxWalletCodes", {field("cardTypeName", F::String, 250),
                                                            field("code", F::String, 250),
                                                            field("isUnitCard", F::Boolean),
                                                            field("isWallet", F::Boolean)}),
                                      &adapter);
    m_visitorAdapters.append(adapter);
    TableVisitorPasses = AddFedTable(QStringLiteral("TableVisitorPasses"), ReqVisitor, visitorDesign("passes", passFields()),
                                     &adapter);
    m_visitorAdapters.append(adapter);
    TableVisitorPasses->addCalculatedField(QStringLiteral("DisplayText"), F::String, 250);
    TableVisitorPasses->addCalculatedField(QStringLiteral("IsCinevillePas"), F::Boolean);
    TableVisitorPasses->addCalculatedField(QStringLiteral("IsExpired"), F::Boolean);
    TableVisitorPasses->setCalcFieldsHandler(calcPassFields);
    TableVisitorPasses->setIndexFieldNames(QStringLiteral("IsExpired"));

    // The payment type names are looked up whatever the filter of the visible list hides.
    m_paymentTypesLookup = new MemTable(QStringLiteral("PaymentTypesLookup"), this);
    m_paymentTypesLookup->cloneCursor(*TablePaymentTypes);
    TableOrderPaymentTypes = localTable(QStringLiteral("TableOrderPaymentTypes"), this, orderPaymentFields());
    // Every post of a payment row, from wherever, gets its id and the card-balance cap, and
    // tells the screens.
    TableOrderPaymentTypes->setBeforePostHandler([this](MemTable &rows) { BeforeOrderPaymentPost(rows); });
    TableOrderPaymentTypes->setPostCheck([this](MemTable &rows) { return OrderPaymentMayPost(rows); });
    TableOrderPaymentTypes->setAfterPostHandler([this](MemTable &) {
        if (OnOrderPaymentAdded)
            OnOrderPaymentAdded();
    });
    TableOrderPaymentTypes->setFieldDefault(QStringLiteral("ExternalTypeId"), 0);
    TableOrderPaymentTypes->setFieldDefault(QStringLiteral("ExtenalIsComplete"), false);
    TableOrderPaymentTypes->setFieldDefault(QStringLiteral("PinByHotButton"), false);
    TableOrderPaymentTypes->setFieldDefault(QStringLiteral("ExternalChargeUnknown"), false);
    TableOrderPaymentTypes->setFieldDefault(QStringLiteral("HandedToServer"), false);
    TableOrderPaymentTypes->setFieldDefault(QStringLiteral("CardBookBackUnknown"), false);
    TableOrderPaymentTypes->setCalcFieldsHandler([this](MemTable &, CalcRecord &record) {
        QString name;
        if (m_paymentTypesLookup->isActive()) {
            const QVariant found = m_paymentTypesLookup->lookup({QStringLiteral("id")},
                                                                {record.asInteger(QStringLiteral("PaymentTypeId"))},
                                                                QStringLiteral("name"));
            name = found.toString();
        }
        const bool isPin = PaymentNameIsPin(name);
        record.setValue(QStringLiteral("PaymentName"), name);
        record.setValue(QStringLiteral("IsPin"), isPin);
        record.setValue(QStringLiteral("IsForPinTerminal"),
                        PaymentIsForPinTerminal(isPin || record.asBoolean(QStringLiteral("PinByHotButton")),
                                                record.asCurrency(QStringLiteral("Amount")),
                                                record.asBoolean(QStringLiteral("ExtenalIsComplete"))));
    });
    TableOrderPaymenttypesDone = localTable(QStringLiteral("TableOrderPaymenttypesDone"), this, donePaymentFields());
    TableOrderPaymenttypesDone->setFieldDefault(QStringLiteral("ExternalTypeId"), 0);
    TableGetOrderPaymentTypes = AddRestTable(QStringLiteral("TableGetOrderPaymentTypes"),
                                             orderPaymentTypesRequestDesign());

    TableGetPromocode = AddRestTable(QStringLiteral("TableGetPromocode"), promoCodeDesign());
    TablePromoCodes = localTable(QStringLiteral("TablePromoCodes"), this, appliedPromoCodeFields());

    // Its columns follow the order lines' at the moment a rebook starts.
    vtRebook = new MemTable(QStringLiteral("vtRebook"), this);
    vtRebook->setObjectName(vtRebook->name());

    qryGetPassProductsInCart = new MemTable(QStringLiteral("qryGetPassProductsInCart"), this);
    qryGetPassProductsInCart->setObjectName(qryGetPassProductsInCart->name());
    FDConnSqLite.registerTable(QStringLiteral("TablePassProducts"), TablePassProducts);
}
