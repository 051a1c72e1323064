// The rebook side of TdmMain: checked lines of a finished order carried into a new order as
// negative lines, paid with the value of the tickets given back.

#include "core/uDmMain.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "platform/MemTable.h"

#include <QSet>

namespace {

// The columns of the order lines a rebook line keeps: the rebook ids first, then every
// stored column of the lines except the cancel flag of external cards, which belongs to the
// order the line came from.
QList<FieldDef> rebookFields(const MemTable &orderLines)
{
    const QString rebookOrderId = QStringLiteral("RebookOrderId");
    const QString itemRebookOrderId = QStringLiteral("OrderItemRebookOrderId");
    QList<FieldDef> fields = {FieldDef{rebookOrderId, FieldType::Integer, 0, false},
                              FieldDef{itemRebookOrderId, FieldType::Integer, 0, false}};
    // Calculated fields are left out because they are not stored. The two rebook id names are
    // skipped, ignoring case, because they are already placed first; this way a lines table that
    // carries them does not get them twice.
    for (const FieldDef &def : orderLines.fieldDefs()) {
        if (def.calculated || def.name.compare(rebookOrderId, Qt::CaseInsensitive) == 0
            || def.name.compare(itemRebookOrderId, Qt::CaseInsensitive) == 0
            || def.name.compare(QStringLiteral("CancelExternalType"), Qt::CaseInsensitive) == 0)
            continue;
        fields << def;
    }
    return fields;
}

} // namespace

// Needs the Terugboeken role and a rebook payment type id above 0. With no member row the id reads
// 0, so the answer is false.
bool TdmMain::AccountCanRebook()
{
    const int rebookPaymentTypeId =
        DataSetIsEmpty(TableMember) ? 0 : TableMember->asInteger(QStringLiteral("RebookPaymenttypeId"));
    return IsInRole(TRolls::Terugboeken) && rebookPaymentTypeId > 0;
}

// Only the first failing check sets the reason, so a missing role is reported before a missing
// payment type or a reservation. An empty reason matches a true result.
bool TdmMain::RebookIsAllowed(QString &reason)
{
    reason.clear();
    if (!IsInRole(TRolls::Terugboeken))
        reason = QStringLiteral("U heeft geen rechten om om te boeken.");
    else if (!AccountCanRebook())
        reason = QStringLiteral("Er is geen betaalwijze voor omboeken ingesteld.");
    else if (OrderIsReservation())
        reason = QStringLiteral("Een reservering kan niet worden omgeboekt.");
    return reason.isEmpty();
}

// Looks at every checked line and keeps the reason of the last unfit one. With no checked lines,
// the nothing-selected reason wins and the result is false whatever the lines held.
bool TdmMain::PrepareRebookIsValid(QString &reason)
{
    reason.clear();
    const QString nothingSelected = QStringLiteral("Geen kaarten geselecteerd.");
    if (DataSetIsEmpty(TableOrderDetails)) {
        reason = nothingSelected;
        return false;
    }
    QList<int> museumCardTicketTypes;
    if (!DataSetIsEmpty(TableMember)) {
        for (const char *name : {"MuseaCard_A_TicketTypeId", "MuseaCard_B_TicketTypeId", "MuseaCard_C_TicketTypeId"}) {
            const int id = TableMember->asInteger(QString::fromLatin1(name));
            // A museum card setting of 0 is not collected, so it never marks a line as a museum
            // card.
            if (id != 0)
                museumCardTicketTypes << id;
        }
    }

    bool valid = true;
    int checkedLines = 0;
    for (int row = 0; row < TableOrderDetails->recordCount(); ++row) {
        auto value = [&](const char *name) { return TableOrderDetails->valueAt(row, QString::fromLatin1(name)); };
        if (!value("IsChecked").toBool())
            continue;
        ++checkedLines;
        QString lineReason;
        // Any scan status other than N refuses the line.
        if (value("TicketScanStatus").toString() != QStringLiteral("N"))
            lineReason = QStringLiteral("Er kunnen geen gescande kaarten worden omgeboekt.");
        else if (value("IsProduct").toBool())
            lineReason = QStringLiteral("Er kunnen geen producten worden omgeboekt.");
        else if (value("ExternalType").toInt() == 50)
            lineReason = QStringLiteral("Er kunnen geen voucher kaarten worden omgeboekt.");
        else if (museumCardTicketTypes.contains(value("TicketTypeId").toInt()))
            lineReason = QStringLiteral("Er kunnen geen museum kaarten worden omgeboekt.");
        if (!lineReason.isEmpty()) {
            // The cashier is told about the last line that cannot go.
            reason = lineReason;
            valid = false;
        }
    }
    // A rebook without lines would only throw the loaded order away.
    if (checkedLines == 0) {
        reason = nothingSelected;
        return false;
    }
    return valid;
}

// Rebuilds vtRebook with the columns from rebookFields, copies every order line and keeps the
// checked ones visible. Each of these becomes a rebook line with its SalePrice negated, and
// CurrentSumRebookOrderDetails sums them. For example, checked lines of 12.50 and 8.00 become
// -12.50 and -8.00, and the sum is -20.50. The payment table is opened so the rebook can be paid.
void TdmMain::PrepareRebook()
{
    TableOrderDetails->disableControls();
    vtRebook->close();
    vtRebook->setFiltered(false);
    vtRebook->clearFields();
    for (const FieldDef &def : rebookFields(*TableOrderDetails))
        vtRebook->addField(def.name, def.type, def.size);
    vtRebook->setFieldDefault(QStringLiteral("IsChecked"), true);
    vtRebook->setFieldDefault(QStringLiteral("IsRebook"), false);
    vtRebook->open();
    if (TableOrderDetails->isActive())
        vtRebook->copyFrom(*TableOrderDetails, false);
    // From here on, the filter limits the loop below to the checked lines.
    vtRebook->setFilterText(QStringLiteral("(IsChecked = true)"));
    vtRebook->setFiltered(true);
    TableOrderDetails->enableControls();

    CurrentSumRebookOrderDetails = Currency();
    vtRebook->disableControls();
    vtRebook->first();
    while (!vtRebook->eof()) {
        vtRebook->edit();
        vtRebook->setValue(QStringLiteral("IsRebook"), true);
        vtRebook->setValue(QStringLiteral("DefaultSortOrder"), -1);
        const Currency salePrice = -vtRebook->asCurrency(QStringLiteral("SalePrice"));
        vtRebook->setValue(QStringLiteral("SalePrice"), QVariant::fromValue(salePrice));
        CurrentSumRebookOrderDetails += salePrice;
        vtRebook->post();
        vtRebook->next();
    }
    vtRebook->first();
    vtRebook->enableControls();

    if (!TableOrderPaymentTypes->isActive())
        TableOrderPaymentTypes->open();
}

// Appends each rebook line whose OrderItemId is not yet among the lines marked IsRebook. Values
// are copied by field name, and fields that the order lines lack or calculate are skipped.
void TdmMain::AddRebookTableToOrderDetail()
{
    if (!vtRebook->isActive() || !TableOrderDetails)
        return;
    if (!TableOrderDetails->isActive())
        TableOrderDetails->open();

    // Called after every refresh of the lines; a refresh that did not replace them (a
    // refused request) still holds the rebook lines, and a line given back twice would be
    // paid out twice.
    QSet<int> present;
    for (int row = 0; row < TableOrderDetails->recordCount(); ++row) {
        if (TableOrderDetails->valueAt(row, QStringLiteral("IsRebook")).toBool())
            present.insert(TableOrderDetails->valueAt(row, QStringLiteral("OrderItemId")).toInt());
    }

    // The cashier's row is remembered and returned to after the appends, which move the cursor to
    // each new line.
    const Bookmark current = TableOrderDetails->bookmark();
    TableOrderDetails->disableControls();
    for (int row = 0; row < vtRebook->recordCount(); ++row) {
        if (present.contains(vtRebook->valueAt(row, QStringLiteral("OrderItemId")).toInt()))
            continue;
        TableOrderDetails->append();
        for (int field = 0; field < vtRebook->fieldCount(); ++field) {
            const QString name = vtRebook->fieldDef(field).name;
            const int target = TableOrderDetails->fieldIndex(name);
            if (target >= 0 && !TableOrderDetails->fieldDef(target).calculated)
                TableOrderDetails->setValue(target, vtRebook->valueAt(row, field));
        }
        TableOrderDetails->post();
    }
    if (current.isValid())
        TableOrderDetails->gotoBookmark(current);
    TableOrderDetails->enableControls();
}

// The rebook sum is reset even when no rebook is open. When the line count equals the rebook
// count, every line counts as a rebook line, and reopening the order lines empties the cart.
void TdmMain::CloseRebookIfAny()
{
    CurrentSumRebookOrderDetails = Currency();
    if (!vtRebook->isActive())
        return;
    // Lines that are all rebook lines are no order of their own: the cart is emptied.
    if (TableOrderDetails && TableOrderDetails->isActive()
        && vtRebook->recordCount() == TableOrderDetails->recordCount()) {
        TableOrderDetails->close();
        TableOrderDetails->open();
    }
    vtRebook->close();
}

bool TdmMain::IsRebookActive() const
{
    // An open rebook table without lines counts as no rebook.
    return vtRebook->isActive() && !vtRebook->isEmpty();
}

// True when the payments already done include the member's rebook payment type. With no member
// row, no payments done or a type id of 0, the answer is false.
bool TdmMain::OrderHasRebookPaymenttype() const
{
    if (DataSetIsEmpty(TableMember) || DataSetIsEmpty(TableOrderPaymenttypesDone))
        return false;
    const int rebookPaymentTypeId = TableMember->asInteger(QStringLiteral("RebookPaymenttypeId"));
    if (rebookPaymentTypeId == 0)
        return false;
    return TableOrderPaymenttypesDone->findRow({QStringLiteral("PaymentTypeId")}, {rebookPaymentTypeId}) >= 0;
}

bool TdmMain::CurrentGroupedOrderItemHasBookbackValue() const
{
    if (DataSetIsEmpty(vqOrderDetailsGrouped))
        return false;
    // Reads the grouped view's current row only.
    return vqOrderDetailsGrouped->asInteger(QStringLiteral("BookedBackIn")) > 0;
}
