// The tables of the shows side of TdmMain, declared in one place: resource, parameters, root
// element and fields of each.

#include "core/uDmMain.h"

#include "core/ShowStatusTexts.h"
#include "core/VeltrixRest.h"

#include <QLocale>

namespace {

using F = FieldType;

FieldDef field(const char *name, FieldType type, int size = 0)
{
    return FieldDef{QString::fromLatin1(name), type, size, false};
}

TRestParam header(const char *name)
{
    return TRestParam{QString::fromLatin1(name), QString(), TRestParamKind::HttpHeader};
}

TRestTableDesign fed(const char *rootElement, QList<FieldDef> fields)
{
    TRestTableDesign d;
    d.RootElement = QString::fromLatin1(rootElement);
    d.Fields = std::move(fields);
    return d;
}

QList<FieldDef> ticketTypeFields(bool withPasId)
{
    QList<FieldDef> fields = {
        field("Name", F::String, 250),
        field("SalePrice", F::Currency),
        field("TicketTypeCategoryIds", F::String, 250),
        field("TicketTypeId", F::Integer),
        field("RankId", F::Integer),
        field("CapacityGroupId", F::Integer),
        field("BookingPrice", F::Currency),
        field("Tax", F::Currency),
        field("Prio", F::Integer),
        field("SortOrder", F::Integer),
        field("IntersolveVoucherLeadingDigits", F::String, 50),
        field("IntersolveIssuedVoucherId", F::String, 100),
    };
    if (withPasId)
        fields << field("PasId", F::Integer);
    return fields;
}

TRestTableDesign showStatusDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("ShowStatus");
    // No root: the whole answer (its members and the envelope) is the one row.
    d.Params = {header("ShowId"), header("VisitorId"), header("ForcedKenmerkIds")};
    return d;
}

TRestTableDesign ticketTypesOnlyDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("TicketTypes");
    d.RootElement = QStringLiteral("ticketTypes");
    d.Params = {header("ShowId"), header("VisitorId"), header("ForcedKenmerkIds")};
    d.Fields = ticketTypeFields(false);
    return d;
}

TRestTableDesign updateTicketTypeDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("OrderItemUpdateTicketType");
    d.Params = {header("orderId"),      header("orderItemId"),  header("ticketTypeId"), header("salePrice"),
                header("bookingPrice"), header("externalType"), header("externalRef1"), header("externalRef2"),
                header("isTicket"),     header("ForcedKenmerkIds")};
    return d;
}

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

void calcOrderDetailFields(MemTable &, CalcRecord &record)
{
    static const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    const QDateTime start = record.asDateTime(QStringLiteral("ShowDateTimeStart"));
    record.setValue(QStringLiteral("OrderDetailGroupingTitle"),
                    record.asString(QStringLiteral("ShowTitle")) + QStringLiteral(" / ")
                        + dutch.toString(start, QStringLiteral("ddd d-MM H:mm")));
}

} // namespace

void TdmMain::CreateShowsTables()
{
    RestShowStatus = AddRestTable(QStringLiteral("RestShowStatus"), showStatusDesign());
    TableCapacitiesAvailable = AddFedTable(QStringLiteral("TableCapacitiesAvailable"), RestShowStatus,
                                           fed("capacitiesAvailable",
                                               {field("capacityGroupId", F::Integer), field("rankname", F::String, 20),
                                                field("rankId", F::Integer), field("capacityGroupname", F::String, 250),
                                                field("capacity", F::Integer), field("locked", F::Integer),
                                                field("reserved", F::Integer), field("sold", F::Integer),
                                                field("rankSortorder", F::Integer)}),
                                           &m_adapterCapacitiesAvailable);
    TableTicketTypes = AddFedTable(QStringLiteral("TableTicketTypes"), RestShowStatus,
                                   fed("ticketTypes", ticketTypeFields(true)), &m_adapterTicketTypes);
    TableTicketTypes->addCalculatedField(QStringLiteral("IsProduct"), F::Boolean);
    TableTicketTypes->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("IsProduct"), record.asInteger(QStringLiteral("Prio")) == 2);
    });
    TableTicketTypes->setIndexFieldNames(QStringLiteral("SortOrder"));
    TableTicketTypes->setFilterPredicate([this](const RecordView &record) {
        // Only members with ticket categories choose among them.
        if (!MemberOption(QStringLiteral("HasTicketCategories")) || !TableTicketCategories
            || !TableTicketCategories->isActive()
            || TableTicketCategories->isEmpty())
            return true;
        return TicketTypeInCategory(record.asString(QStringLiteral("TicketTypeCategoryIds")),
                                    TableTicketCategories->asInteger(QStringLiteral("Id")),
                                    record.asInteger(QStringLiteral("Prio")));
    });

    const QList<FieldDef> idNameSort = {field("Id", F::Integer), field("Name", F::String, 250),
                                        field("SortOrder", F::Integer)};
    TableTicketCategories = AddFedTable(QStringLiteral("TableTicketCategories"), RestShowStatus,
                                        fed("ticketCategories", idNameSort), &m_adapterTicketCategories);
    TableTicketCategories->setIndexFieldNames(QStringLiteral("SortOrder"));
    TableTicketTypes->setFiltered(true);
    TableScanStatus = AddFedTable(QStringLiteral("TableScanStatus"), RestShowStatus,
                                  fed("scanStatus", {field("scanCount", F::Integer),
                                                     field("scanCountForeignTickets", F::Integer),
                                                     field("scanCountPeopleExit", F::Integer)}),
                                  &m_adapterScanStatus);
    TableRanks = AddFedTable(QStringLiteral("TableRanks"), RestShowStatus, fed("ranks", idNameSort), &m_adapterRanks);
    TableRanks->setIndexFieldNames(QStringLiteral("SortOrder"));
    TableSections = AddFedTable(QStringLiteral("TableSections"), RestShowStatus, fed("sections", idNameSort),
                                &m_adapterSections);

    TableCapacityGroups = new MemTable(QStringLiteral("TableCapacityGroups"), this);
    TableCapacityGroups->setObjectName(TableCapacityGroups->name());
    TableCapacityGroups->addField(QStringLiteral("Id"), F::Integer);
    TableCapacityGroups->addField(QStringLiteral("Name"), F::String, 250);

    TableCapacitiesView = new MemTable(QStringLiteral("TableCapacitiesView"), this);
    TableCapacitiesView->setObjectName(TableCapacitiesView->name());
    FDQueryTicketTypesTotals = new MemTable(QStringLiteral("FDQueryTicketTypesTotals"), this);
    FDQueryTicketTypesTotals->setObjectName(FDQueryTicketTypesTotals->name());
    QryCapgroupNamesInLoadedShow = new MemTable(QStringLiteral("QryCapgroupNamesInLoadedShow"), this);
    QryCapgroupNamesInLoadedShow->setObjectName(QryCapgroupNamesInLoadedShow->name());

    TableTicketTypesOnly = AddRestTable(QStringLiteral("TableTicketTypesOnly"), ticketTypesOnlyDesign());
    TableTicketTypesOnly->addCalculatedField(QStringLiteral("IsProduct"), F::Boolean);
    TableTicketTypesOnly->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("IsProduct"), record.asInteger(QStringLiteral("Prio")) == 2);
    });
    TableTicketTypesOnly->setIndexFieldNames(QStringLiteral("SortOrder"));

    ReqUpdateTicketType = AddRestTable(QStringLiteral("ReqUpdateTicketType"), updateTicketTypeDesign());
    TableOrderDetails = AddFedTable(QStringLiteral("TableOrderDetails"), ReqUpdateTicketType,
                                    fed("orderDetails", orderDetailFields()), &m_adapterOrderDetails);
    TableOrderDetails->addCalculatedField(QStringLiteral("OrderDetailGroupingTitle"), F::String, 250);
    TableOrderDetails->setCalcFieldsHandler(calcOrderDetailFields);
    TableOrderDetails->setFieldDefault(QStringLiteral("IsChecked"), true);
    TableOrderDetails->setFieldDefault(QStringLiteral("InternalCardOk"), false);
    TableOrderDetails->setFieldDefault(QStringLiteral("InternalCardIsComplete"), false);
    TableOrderDetails->setFieldDefault(QStringLiteral("IsRebook"), false);
    TableOrderDetails->setIndexFieldNames(QStringLiteral("OrderItemId:D"));

    FDConnSqLite.registerTable(QStringLiteral("TableCapacitiesAvailable"), TableCapacitiesAvailable);
    FDConnSqLite.registerTable(QStringLiteral("TableTicketTypes"), TableTicketTypes);
    FDConnSqLite.registerTable(QStringLiteral("TableOrderDetails"), TableOrderDetails);
}
