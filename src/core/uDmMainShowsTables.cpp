// The tables of the shows side of TdmMain, declared in one place: resource, parameters, root
// element and fields of each.

#include "core/uDmMain.h"
#include "core/TableDesignHelpers.h"

#include "core/ShowStatusTexts.h"
#include "core/VeltrixRest.h"

namespace {

using namespace tabledesign;

using F = FieldType;

// Builds the design of a table fed from another answer: it sets only a root element and fields,
// with no resource or parameters. In this file each caller passes it to AddFedTable with
// RestShowStatus as the source.
TRestTableDesign showsDesign(const char *rootElement, QList<FieldDef> fields)
{
    TRestTableDesign d;
    d.RootElement = QString::fromLatin1(rootElement);
    d.Fields = std::move(fields);
    return d;
}

// The fed TableTicketTypes passes true, so PasId is appended as the last field.
// TableTicketTypesOnly passes false and gets the twelve shared fields only.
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

// The three parameters match those of ticketTypesOnlyDesign, so both requests can be filled from
// the same show, visitor and forced ids. ForcedKenmerkIds is the only one added through
// unencodedHeader.
TRestTableDesign showStatusDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("ShowStatus");
    // No root: the whole answer (its members and the envelope) is the one row.
    d.Params = {header("ShowId"), header("VisitorId"), unencodedHeader("ForcedKenmerkIds")};
    return d;
}

// Has a resource of its own, so it runs as a separate request rather than being fed by
// RestShowStatus. It reads the same ticketTypes root, but without PasId.
TRestTableDesign ticketTypesOnlyDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("TicketTypes");
    d.RootElement = QStringLiteral("ticketTypes");
    d.Params = {header("ShowId"), header("VisitorId"), unencodedHeader("ForcedKenmerkIds")};
    d.Fields = ticketTypeFields(false);
    return d;
}

TRestTableDesign updateTicketTypeDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("OrderItemUpdateTicketType");
    // A GET that changes the line on the server: never resent on its own.
    d.SendOnce = true;
    d.Params = {header("orderId"),      header("orderItemId"),  header("ticketTypeId"), header("salePrice"),
                header("bookingPrice"), header("externalType"), header("externalRef1"), header("externalRef2"),
                header("isTicket"),     unencodedHeader("ForcedKenmerkIds")};
    return d;
}

} // namespace

// RestShowStatus must be created first, because every fed table below names it as its source. Each
// AddFedTable call also hands back its adapter through the m_adapter member passed with it.
void TdmMain::CreateShowsTables()
{
    RestShowStatus = AddRestTable(QStringLiteral("RestShowStatus"), showStatusDesign());
    TableCapacitiesAvailable = AddFedTable(QStringLiteral("TableCapacitiesAvailable"), RestShowStatus,
                                           showsDesign("capacitiesAvailable",
                                               {field("capacityGroupId", F::Integer), field("rankname", F::String, 20),
                                                field("rankId", F::Integer), field("capacityGroupname", F::String, 250),
                                                field("capacity", F::Integer), field("locked", F::Integer),
                                                field("reserved", F::Integer), field("sold", F::Integer),
                                                field("rankSortorder", F::Integer)}),
                                           &m_adapterCapacitiesAvailable);
    TableTicketTypes = AddFedTable(QStringLiteral("TableTicketTypes"), RestShowStatus,
                                   showsDesign("ticketTypes", ticketTypeFields(true)), &m_adapterTicketTypes);
    // IsProduct is computed per record rather than stored: it is true exactly when Prio equals 2,
    // so Prio 1 gives false. TableTicketTypesOnly repeats this at its own setup.
    TableTicketTypes->addCalculatedField(QStringLiteral("IsProduct"), F::Boolean);
    TableTicketTypes->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("IsProduct"), record.asInteger(QStringLiteral("Prio")) == 2);
    });
    TableTicketTypes->setIndexFieldNames(QStringLiteral("SortOrder"));
    // The lambda reads TableTicketCategories when it is called, not when it is set. The null check
    // covers calls made before that member is assigned below.
    TableTicketTypes->setFilterPredicate([this](const RecordView &record) {
        // Only members with ticket categories choose among them.
        if (!MemberOption(QStringLiteral("HasTicketCategories")) || !TableTicketCategories
            || !TableTicketCategories->isActive()
            || TableTicketCategories->isEmpty())
            return true;
        // Passes the Id of the category row the TableTicketCategories cursor is on. Moving that
        // cursor therefore changes which ticket types this predicate accepts.
        return TicketTypeInCategory(record.asString(QStringLiteral("TicketTypeCategoryIds")),
                                    TableTicketCategories->asInteger(QStringLiteral("Id")),
                                    record.asInteger(QStringLiteral("Prio")));
    });

    // The same Id, Name and SortOrder layout serves the categories, ranks and sections tables.
    const QList<FieldDef> idNameSort = {field("Id", F::Integer), field("Name", F::String, 250),
                                        field("SortOrder", F::Integer)};
    TableTicketCategories = AddFedTable(QStringLiteral("TableTicketCategories"), RestShowStatus,
                                        showsDesign("ticketCategories", idNameSort), &m_adapterTicketCategories);
    TableTicketCategories->setIndexFieldNames(QStringLiteral("SortOrder"));
    // Filtering is switched on only after TableTicketCategories exists. This keeps the predicate
    // above from depending on its null check in normal use.
    TableTicketTypes->setFiltered(true);
    TableScanStatus = AddFedTable(QStringLiteral("TableScanStatus"), RestShowStatus,
                                  showsDesign("scanStatus", {field("scanCount", F::Integer),
                                                     field("scanCountForeignTickets", F::Integer),
                                                     field("scanCountPeopleExit", F::Integer)}),
                                  &m_adapterScanStatus);
    TableRanks = AddFedTable(QStringLiteral("TableRanks"), RestShowStatus, showsDesign("ranks", idNameSort), &m_adapterRanks);
    TableRanks->setIndexFieldNames(QStringLiteral("SortOrder"));
    TableSections = AddFedTable(QStringLiteral("TableSections"), RestShowStatus, showsDesign("sections", idNameSort),
                                &m_adapterSections);

    // A plain in-memory table with no request behind it; this object owns it through the QObject
    // parent. setObjectName copies the table name so the table can be found by that name.
    TableCapacityGroups = new MemTable(QStringLiteral("TableCapacityGroups"), this);
    TableCapacityGroups->setObjectName(TableCapacityGroups->name());
    TableCapacityGroups->addField(QStringLiteral("Id"), F::Integer);
    TableCapacityGroups->addField(QStringLiteral("Name"), F::String, 250);

    // These three tables get no fields here, so their columns must be defined by whatever code
    // fills them.
    TableCapacitiesView = new MemTable(QStringLiteral("TableCapacitiesView"), this);
    TableCapacitiesView->setObjectName(TableCapacitiesView->name());
    FDQueryTicketTypesTotals = new MemTable(QStringLiteral("FDQueryTicketTypesTotals"), this);
    FDQueryTicketTypesTotals->setObjectName(FDQueryTicketTypesTotals->name());
    QryCapgroupNamesInLoadedShow = new MemTable(QStringLiteral("QryCapgroupNamesInLoadedShow"), this);
    QryCapgroupNamesInLoadedShow->setObjectName(QryCapgroupNamesInLoadedShow->name());

    // This is a direct request, unlike the fed TableTicketTypes. It needs its own IsProduct field
    // and SortOrder index, because it shares no settings with that table.
    TableTicketTypesOnly = AddRestTable(QStringLiteral("TableTicketTypesOnly"), ticketTypesOnlyDesign());
    TableTicketTypesOnly->addCalculatedField(QStringLiteral("IsProduct"), F::Boolean);
    TableTicketTypesOnly->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("IsProduct"), record.asInteger(QStringLiteral("Prio")) == 2);
    });
    TableTicketTypesOnly->setIndexFieldNames(QStringLiteral("SortOrder"));

    ReqUpdateTicketType = AddRestTable(QStringLiteral("ReqUpdateTicketType"), updateTicketTypeDesign());
    // Its answer refills the order lines; the order side declares that table and its feeders.

    FDConnSqLite.registerTable(QStringLiteral("TableCapacitiesAvailable"), TableCapacitiesAvailable);
    // Only these two tables are made known to FDConnSqLite. Each is registered under the same name
    // it was created with.
    FDConnSqLite.registerTable(QStringLiteral("TableTicketTypes"), TableTicketTypes);
}
