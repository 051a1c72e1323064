/*
 * Turns the grouped order-detail table into plain values for the order panel: show groups of
 * ticket lines and merged product lines, with their texts, states and pixel heights, plus the
 * payments box. BuildOrderPanelGroups walks the rows once in table order, reading cells by column
 * name through ColumnNumbers and GroupedRow without moving the cursor. A ticket row becomes one
 * line; a run of joinable shop-product rows becomes one line whose count and total are summed and
 * then finished. An optional TOrderPanelLineCache keyed by row revision lets a rebuild reuse the
 * single-row line of each unchanged row.
 */
#include "sales/OrderPanelModel.h"

#include "core/Helpers.h"
#include "platform/MemTable.h"
#include "platform/DutchDates.h"

#include <QLocale>

#include <utility>
#include <vector>

namespace {

// Field numbers by column name, looked up in the table once per build: a build reads the same
// few columns of every row, and a look-up by name per cell was most of its cost.
class ColumnNumbers {
public:
    // Holds a reference to the table, so it must not outlive it; the name list starts empty and
    // fills as each column is first asked for.
    explicit ColumnNumbers(const MemTable &table) : m_table(table) {}
    const MemTable &table() const { return m_table; }
    int operator()(const char *name) const
    {
        // Names are literals: their address is their identity (an unmerged copy only adds an entry).
        for (const auto &[known, field] : m_known)
            if (known == name)
                return field;
        // A name not seen yet costs one look-up by name and is then remembered with its field
        // number, so the same name is not looked up again in this build.
        const int field = m_table.fieldIndex(QString::fromLatin1(name));
        m_known.emplace_back(name, field);
        return field;
    }

private:
    const MemTable &m_table;
    mutable std::vector<std::pair<const char *, int>> m_known;
};

// Reads one row of the grouped view by column name without touching the cursor.
class GroupedRow {
public:
    GroupedRow(const ColumnNumbers &columns, int row) : m_columns(columns), m_row(row) {}
    QVariant value(const char *name) const { return m_columns.table().valueAt(m_row, m_columns(name)); }
    int integer(const char *name) const { return value(name).toInt(); }
    bool boolean(const char *name) const { return value(name).toBool(); }
    QString text(const char *name) const { return value(name).toString(); }
    QDateTime dateTime(const char *name) const { return value(name).toDateTime(); }
    Currency money(const char *name) const
    {
        const QVariant v = value(name);
        // The cell may hold a Currency directly; otherwise its text is parsed, and text that does
        // not parse gives a default-constructed Currency instead of failing.
        if (v.metaType() == QMetaType::fromType<Currency>())
            return v.value<Currency>();
        return Currency::parse(v.toString()).value_or(Currency());
    }

private:
    const ColumnNumbers &m_columns;
    int m_row;
};

QString seatingCaption(const QString &caption, const QString &value)
{
    return CaptionValueText(caption, value);
}

// A detail row appears for a ticket line with a number or seating, or for any line with a
// booked-back, rebook or bookback link. Example: a ticket with a barcode and extra information
// gets 1 + 1 + 1 = 3 rows.
void countRows(TOrderPanelLine &line)
{
    line.ShowDetailRow = (!line.IsShopProductLine && (line.ShowNumber || line.ShowSeatingRow)) || line.ShowBookedBackIn
        || line.ShowRebookBy || line.ShowBookbackBy;
    line.Rows = 1 + (line.ShowDetailRow ? 1 : 0) + (line.ExtraInfoText.isEmpty() ? 0 : 1);
}

TOrderPanelLine ticketLine(const GroupedRow &row)
{
    TOrderPanelLine line;
    line.IsShopProductLine = false;
    line.OrderItemId = row.integer("OrderItemId");
    line.OrderItemIds = {line.OrderItemId};
    line.RebookOrderId = row.integer("OrderItemRebookOrderId");
    line.BookedbackInDetailId = row.integer("BookedBackIn");
    line.ShowId = row.integer("ShowID");
    line.RankId = row.integer("RankId");
    line.TicketTypeId = row.integer("TicketTypeId");
    line.Count = row.integer("Count");
    line.Amount = row.money("SalePrice");
    line.Total = line.Amount;
    line.Name = row.text("TicketTypeName");
    line.NumberText = CaptionValueText(QStringLiteral("nr"), row.text("Barcode"));
    line.PriceText = LineAmountText(line.Amount);
    line.ScanText = CaptionValueText(QStringLiteral("gescand"), row.text("TicketScanStatus"));
    line.IsChecked = row.boolean("IsChecked");
    line.IsTaken = row.boolean("TicketTaken");
    line.IsRebookLine = row.boolean("IsRebook");

    const bool bookedBack = line.BookedbackInDetailId > 0;
    // A ticket cannot be checked when its count is negative, when it is booked back into another
    // detail, or when it is a rebook line; the last two also get the booked-back style.
    line.CheckEnabled = !(line.Count < 0 || bookedBack || line.IsRebookLine);
    line.UsesBookedBackStyle = bookedBack || line.IsRebookLine;

    if (bookedBack) {
        line.ShowNumber = !line.NumberText.isEmpty();
        line.ShowBookedBackIn = true;
        line.ShowRebookBy = line.RebookOrderId > 0;
    } else {
        const QString seat = row.text("RoommapSeat");
        // Without a number and a seat there is nothing to put under the name: one row, so
        // the seating labels cannot show either.
        line.ShowNumber = !(line.NumberText.isEmpty() && seat.isEmpty());
        line.ShowSeatingRow = line.ShowNumber && row.boolean("HasRoommap");
        if (line.ShowSeatingRow) {
            line.SectionText = seatingCaption(QStringLiteral("vak"), row.text("RoommapSection"));
            line.RankName = row.text("RankName");
            line.SeatText = seatingCaption(QStringLiteral("stoel"), seat);
            line.RowText = seatingCaption(QStringLiteral("rij"), row.text("RoommapRow"));
        }
    }
    // On a ticket only a count of exactly -1 shows the bookback link; product lines show it for
    // any negative count.
    line.ShowBookbackBy = line.Count == -1;

    const QString ref1 = row.text("ExternalRef1");
    const QString extra = row.text("ExtraInfo");
    if (!(ref1.isEmpty() && extra.isEmpty()))
        line.ExtraInfoText = TicketExtraInfoText(row.integer("ExternalType"), ref1, row.text("ExternalRef2"), extra);
    countRows(line);
    return line;
}

// The first row of a run of shop-product rows; the run's other rows add their counts and prices.
TOrderPanelLine productLine(const GroupedRow &row)
{
    // Only the fields that the join test and the merge need are set here; the total text, check
    // state, style, links and row count wait for finishProductLine, after the run is complete.
    TOrderPanelLine line;
    line.IsShopProductLine = true;
    line.OrderItemId = row.integer("OrderItemId");
    line.OrderItemIds = {line.OrderItemId};
    line.RebookOrderId = row.integer("OrderItemRebookOrderId");
    line.BookedbackInDetailId = row.integer("BookedBackIn");
    line.ShowId = row.integer("ShowID");
    line.RankId = 0;
    line.TicketTypeId = row.integer("TicketTypeId");
    line.Count = row.integer("Count");
    line.Amount = row.money("SalePrice");
    line.Total = line.Amount;
    line.Name = row.text("TicketTypeName");
    line.PriceText = LineAmountText(line.Amount);
    line.IsChecked = row.boolean("IsChecked");
    line.IsTaken = row.boolean("TicketTaken");
    line.IsRebookLine = row.boolean("IsRebook");
    const QString ref1 = row.text("ExternalRef1");
    const QString extra = row.text("ExtraInfo");
    if (!(ref1.isEmpty() && extra.isEmpty()))
        line.ExtraInfoText = ProductExtraInfoText(row.integer("ExternalType"), ref1, extra);
    return line;
}

void finishProductLine(TOrderPanelLine &line)
{
    // Any nonzero BookedBackIn disables the check and sets the booked-back style, while the
    // "Teruggeboekt in" link shows only for a positive id.
    const bool bookedBack = line.BookedbackInDetailId != 0;
    line.TotalText = LineAmountText(line.Total);
    line.CheckEnabled = !(line.Count < 0 || bookedBack || line.IsRebookLine);
    line.UsesBookedBackStyle = bookedBack || line.IsRebookLine;
    line.ShowBookedBackIn = line.BookedbackInDetailId > 0;
    line.ShowRebookBy = line.RebookOrderId > 0;
    // Read after merging, so the summed count decides: two joined rows of -1 give -2 and still
    // show the bookback link.
    line.ShowBookbackBy = line.Count < 0;
    countRows(line);
}

// Whether `next` (a single row) may join the run of `line`: the same product at the same price,
// and nothing that the merged line would show or do from its first row alone may differ. A
// booked-back row joining a live one would be selected again by the line's check.
bool joinsProductLine(const TOrderPanelLine &line, const TOrderPanelLine &next)
{
    // Every compared field is equal between the two, so the merged line's first-row flags hold for
    // each row it covers; a sale and a bookback never merge, because the sign of the count must
    // match.
    return next.TicketTypeId == line.TicketTypeId && next.Name == line.Name && next.Amount == line.Amount
        && next.BookedbackInDetailId == line.BookedbackInDetailId && next.RebookOrderId == line.RebookOrderId
        && next.IsRebookLine == line.IsRebookLine && next.IsTaken == line.IsTaken && next.IsChecked == line.IsChecked
        && (next.Count < 0) == (line.Count < 0) && next.ExtraInfoText == line.ExtraInfoText;
}

} // namespace

int TOrderPanelLine::RowHeight() const
{
    return IsShopProductLine ? orderpanel::ProductRowHeight : orderpanel::TicketRowHeight;
}

// Example: a ticket line of 3 rows is 3 × 26 = 78 pixels; a product line of 2 rows is 2 × 36 = 72.
int TOrderPanelLine::Height() const
{
    return Rows * RowHeight();
}

QString TOrderPanelLine::LabelStyleName() const
{
    if (UsesBookedBackStyle)
        return QStringLiteral("_labelBookedBackStyle");
    if (IsTaken)
        return QStringLiteral("_labelstyleTaken");
    return {};
}

bool TOrderPanelLine::SameApartFromCheck(const TOrderPanelLine &other) const
{
    // With equal marks the full comparison decides; otherwise a copy carrying the other's mark is
    // compared, so only the check may differ.
    if (IsChecked == other.IsChecked)
        return *this == other;
    TOrderPanelLine checkedAlike = *this;
    checkedAlike.IsChecked = other.IsChecked;
    return checkedAlike == other;
}

int TOrderPanelGroup::Height() const
{
    // Example: a group with a time row and two single-row ticket lines is 36 + 24 + 26 + 26 = 112
    // pixels.
    int height = orderpanel::TitleRowHeight + (ShowTimeRow ? orderpanel::TimeRowHeight : 0);
    for (const TOrderPanelLine &line : Lines)
        height += line.Height();
    return height;
}

QList<TOrderPanelGroup> BuildOrderPanelGroups(const MemTable &grouped, TOrderPanelLineCache *cache)
{
    QList<TOrderPanelGroup> groups;
    // An inactive table gives no groups and empties the cache, so a later build cannot reuse lines
    // from an earlier table.
    if (!grouped.isActive()) {
        if (cache)
            cache->clear();
        return groups;
    }
    const int rows = grouped.recordCount();
    const ColumnNumbers columns(grouped);
    // The line of one row as it reads on its own (a product row before it joins a run).
    QHash<quint64, TOrderPanelLine> built;
    if (cache)
        built.reserve(rows);
    // Looks up the row's revision first; a hit returns the stored line without reading any cell, a
    // miss builds the line from the row. Either way a nonzero revision is recorded in built, which
    // becomes the next cache.
    const auto rowLine = [&](int row, bool product) -> TOrderPanelLine {
        const quint64 revision = cache ? grouped.revisionAt(row) : 0;
        if (revision != 0) {
            if (const auto known = cache->m_lines.constFind(revision); known != cache->m_lines.cend()) {
                built.insert(revision, *known);
                return *known;
            }
        }
        const GroupedRow current(columns, row);
        TOrderPanelLine line = product ? productLine(current) : ticketLine(current);
        if (revision != 0)
            built.insert(revision, line);
        return line;
    };
    int row = 0;
    // Each pass makes one group from the run of consecutive rows sharing the first row's ShowID; a
    // show whose rows are not adjacent gives separate groups.
    while (row < rows) {
        const GroupedRow first(columns, row);
        TOrderPanelGroup group;
        group.ShowId = first.integer("ShowID");
        group.Title = first.text("ShowTitle");
        group.Location = first.text("Location");
        group.HasRoommap = first.boolean("HasRoommap");
        const QDateTime start = first.dateTime("ShowDateTimeStart");
        group.Start = start;
        group.TimeText = ShowStartText(start, group.Location);
        group.ShowTimeRow = start.isValid() && start.date().year() >= 1920 && !first.boolean("IsShopProduct");

        while (row < rows && GroupedRow(columns, row).integer("ShowID") == group.ShowId) {
            const GroupedRow current(columns, row);
            if (current.boolean("IsShopProduct")) {
                TOrderPanelLine line = rowLine(row, true);
                ++group.Count;
                ++row;
                // Takes following rows while they stay in the same show, are shop products and
                // pass joinsProductLine; the first row that fails starts the next line or group.
                while (row < rows) {
                    const GroupedRow next(columns, row);
                    if (next.integer("ShowID") != group.ShowId || !next.boolean("IsShopProduct"))
                        break;
                    const TOrderPanelLine nextLine = rowLine(row, true);
                    if (!joinsProductLine(line, nextLine))
                        break;
                    // Total adds each joined row's unit price and Count its count, so three rows
                    // at 2,50 give a Total of 7,50 while Amount stays 2,50.
                    line.Total += nextLine.Amount;
                    line.Count += nextLine.Count;
                    ++line.MergedRows;
                    line.OrderItemIds.append(nextLine.OrderItemId);
                    ++group.Count;
                    ++row;
                }
                finishProductLine(line);
                group.Lines.append(line);
            } else {
                group.Lines.append(rowLine(row, false));
                ++group.Count;
                ++row;
            }
        }
        groups.append(group);
    }
    // Replacing the map keeps only the revisions this build met, so lines of deleted or changed
    // rows drop out of the cache.
    if (cache)
        cache->m_lines = std::move(built);
    return groups;
}

QString TicketExtraInfoText(int externalType, const QString &ref1, const QString &ref2, const QString &extraInfo)
{
    // The case picks which references form the text; any type not listed falls back to the trimmed
    // extra info.
    switch (externalType) {
    case 60:
        return QStringLiteral("Unieke actie code: ") + ref2 + u'(' + ref1 + u')';
    case 61:
        return QStringLiteral("Standaard actie code: ") + ref2 + u'(' + ref1 + u')';
    case 51:
        return ref1 + u'(' + ref2 + u')';
    case 1:
        return ref1;
    case 50: {
        // Keeps the first reference up to its first '|', or all of it when there is none: "AB12|x"
        // gives "AB12".
        const qsizetype bar = ref1.indexOf(u'|');
        return bar < 0 ? ref1 : ref1.left(bar);
    }
    default:
        return extraInfo.trimmed();
    }
}

QString ProductExtraInfoText(int externalType, const QString &ref1, const QString &extraInfo)
{
    if (externalType == 2 || externalType == 1 || externalType == 10)
        return ref1;
    return extraInfo.trimmed();
}

QString ShowStartText(const QDateTime &start, const QString &location)
{
    return QStringLiteral("Start:  ") + dutchDateTimeText(start, QStringLiteral("ddd d-MMM H:mm")) + QStringLiteral(" / ")
        + location;
}

QString LineAmountText(Currency amount)
{
    return amount.roundedToCents().toDisplayText();
}

QString PaymentDetailText(int externalTypeId, const QString &ref1, const QString &ref2, const QString &extraInfo)
{
    // Only external types 2 and 10 get a detail line; for others the empty result means no line.
    // The reference part stays empty when ref2 is empty.
    if (externalTypeId != 2 && externalTypeId != 10)
        return {};
    const QString reference = ref2.isEmpty() ? QString() : QStringLiteral("ref: ") + ref2 + u')';
    return QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("Barcode:"), ref1, reference, extraInfo);
}

TOrderPanelPayments BuildOrderPanelPayments(const MemTable *done, const MemTable *entered,
                                            const MemTable *paymentTypes, bool orderIsPayed,
                                            const QString &doneTillName, const QString &currentTillName)
{
    TOrderPanelPayments box;
    // Payments made win over payments entered; a missing, inactive or empty table counts as none,
    // and with neither the box stays hidden with all its defaults.
    const bool paymentsMade = done && done->isActive() && !done->isEmpty();
    const MemTable *source = paymentsMade ? done : (entered && entered->isActive() && !entered->isEmpty() ? entered : nullptr);
    if (!source)
        return box;
    box.Visible = true;

    // The date comes from the first payment made; it shows only for a paid order with a valid
    // stamp after 1900, together with the till that took it, otherwise the current till is named.
    const QDateTime firstStamp = paymentsMade ? done->valueAt(0, QStringLiteral("timeDateStamp")).toDateTime() : QDateTime();
    box.ShowDate = orderIsPayed && paymentsMade && firstStamp.isValid() && firstStamp.date().year() > 1900;
    if (box.ShowDate) {
        box.DateText = dutchDateTimeText(firstStamp, QStringLiteral("ddd d-M-yyyy H:mm"));
        box.TillName = doneTillName;
    } else {
        box.TillName = currentTillName;
    }

    Currency total;
    const ColumnNumbers columns(*source);
    for (int row = 0; row < source->recordCount(); ++row) {
        const GroupedRow r(columns, row);
        TOrderPanelPayment payment;
        payment.PaymentTypeId = r.integer("PaymentTypeId");
        // Payments made carry their own name; entered ones are named by looking their type id up
        // in paymentTypes, and stay nameless when that table is missing or inactive.
        if (paymentsMade) {
            payment.Name = r.text("Name");
        } else if (paymentTypes && paymentTypes->isActive()) {
            payment.Name = paymentTypes->lookup({QStringLiteral("id")}, {payment.PaymentTypeId}, QStringLiteral("name")).toString();
        }
        payment.Amount = r.money("Amount");
        payment.ExternalTypeId = r.integer("ExternalTypeId");
        payment.ExternalRef1 = r.text("ExternalRef1");
        payment.ExternalRef2 = r.text("ExternalRef2");
        payment.ExtraInfo = r.text("ExtraInfo");
        payment.DetailText = PaymentDetailText(payment.ExternalTypeId, payment.ExternalRef1, payment.ExternalRef2,
                                               payment.ExtraInfo);
        total += payment.Amount;
        box.Payments.append(payment);
    }
    box.TotalText = total.toDisplayText();
    return box;
}
