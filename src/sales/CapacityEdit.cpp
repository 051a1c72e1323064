/*
 * Describes the REST calls that read and write a show's capacities. It also works on the MemTable
 * the read fills, summing its counts for display and turning its rows into a JSON body for the
 * write. The read's lowercase field names are mapped by hand in SchemeBody to the capitalised keys
 * the write uses.
 */
#include "sales/CapacityEdit.h"

#include "core/TableDesignHelpers.h"
#include "platform/MemTable.h"
#include "platform/OrderedJson.h"

namespace CapacityEdit {

using namespace tabledesign;

TRestTableDesign GetCapacitiesDesign()
{
    TRestTableDesign design;
    design.Resource = QStringLiteral("GetCapacities");
    design.Method = "GET";
    design.Params = {header("showId")};
    design.RootElement = QStringLiteral("capacities");
    design.Fields = {field("capacityGroupId", FieldType::Integer), field("rankId", FieldType::Integer),
                     field("count", FieldType::Integer), field("countInternet", FieldType::Integer),
                     field("id", FieldType::Integer)};
    return design;
}

TRestTableDesign SetCapacitiesDesign()
{
    TRestTableDesign design;
    design.Resource = QStringLiteral("SetCapacities");
    design.Method = "POST";
    // showId goes as a header, as it does in the read; capacities is sent as the request body.
    design.Params = {header("showId"), TRestParam{QStringLiteral("capacities"), QString(), TRestParamKind::Body}};
    return design;
}

TTotals Totals(const MemTable &capacities)
{
    TTotals totals;
    // A table that is not active gives zero totals instead of an error.
    if (!capacities.isActive())
        return totals;
    for (int row = 0; row < capacities.recordCount(); ++row) {
        // A null or non-numeric cell adds 0, because QVariant::toInt gives 0 for it.
        totals.Count += capacities.valueAt(row, QStringLiteral("count")).toInt();
        totals.CountInternet += capacities.valueAt(row, QStringLiteral("countInternet")).toInt();
    }
    return totals;
}

QString TotalText(int sum)
{
    return QStringLiteral("Totaal: ") + QString::number(sum);
}

QByteArray SchemeBody(const MemTable &capacities)
{
    OrderedJson rows = OrderedJson::array();
    // An inactive table yields an empty JSON array.
    if (capacities.isActive()) {
        for (int row = 0; row < capacities.recordCount(); ++row) {
            const auto number = [&](const char *field) {
                return capacities.valueAt(row, QString::fromLatin1(field)).toInt();
            };
            OrderedJson item = OrderedJson::object();
            item["Id"] = number("id");
            item["RankId"] = number("rankId");
            item["CapacityGroupId"] = number("capacityGroupId");
            item["Count"] = number("count");
            item["CountInternet"] = number("countInternet");
            rows.push_back(std::move(item));
        }
    }
    return toJsonBody(rows);
}

} // namespace CapacityEdit
