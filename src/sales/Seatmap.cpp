/*
 * Holds a seat plan built from a seats table and keeps each seat's colours in step with its
 * status, the map's colour mode, the selection and the hovered order. BuildSeats appends seats
 * laid out on a grid from their column numbers, plus row and column labels, so ClearSeatmap comes
 * first to empty the map and give each rank a palette colour. SetColor reads the colour mode,
 * OpenOrderId and PaymentColors through the seat's map pointer; after OpenOrderId or PaymentColors
 * change, existing seats keep their old colours until RecolorAll runs. Clicks and rubber-band
 * drags toggle the hot (selected) state of pickable seats, and hovering paints every seat of the
 * same order.
 */
#include "sales/Seatmap.h"

#include "platform/MemTable.h"

#include <QStringList>

#include <array>

namespace {

bool isSoldOrScanned(const QString &status)
{
    // Status "1" gets the Sold fill in SetColor and "i" gets the Scanned fill.
    return status == QLatin1String("1") || status == QLatin1String("i");
}

bool isGhost(const QString &status)
{
    return status == QLatin1String("G");
}

} // namespace

quint32 RankPaletteColor(int index)
{
    // Built once, on the first call: five fixed colours, then seven mixes for each of seven
    // intensities, 5 + 7 × 7 = 54 entries, each with alpha FF.
    static const std::array<quint32, RankPaletteSize> palette = [] {
        std::array<quint32, RankPaletteSize> colors{};
        std::size_t n = 0;
        for (quint32 rgb : {0xA0A0A0u, 0x2080C0u, 0xC04020u, 0xE0E0C0u, 0x60A0E0u})
            colors[n++] = 0xFF000000u | rgb;
        // The shifts put the intensity into red, green and blue; for example, v = 0x80 gives
        // 0x800000, 0x008000 and 0x000080, then their mixes up to 0x808080.
        for (quint32 v : {0x80u, 0xC0u, 0x40u, 0x20u, 0x60u, 0xA0u, 0xE0u}) {
            const quint32 r = v << 16, g = v << 8, b = v;
            for (quint32 rgb : {r, g, b, r | g, r | b, g | b, r | g | b})
                colors[n++] = 0xFF000000u | rgb;
        }
        return colors;
    }();
    // A hall with more ranks than colours starts the table over, so every rank stays visible.
    if (index < 0)
        return SeatColors::Transparent;
    return palette[std::size_t(index % RankPaletteSize)];
}

int PaymentColorKey(const QString &paymentIds)
{
    // Only non-blank ids are counted: "" or " , " gives NoPaymentTypeKey, "3" gives 3, and "3,5"
    // gives SeveralPaymentTypesKey; a single id that is not a number gives 0 from toInt.
    int count = 0;
    QString single;
    for (const QString &part : paymentIds.split(u',')) {
        if (part.trimmed().isEmpty())
            continue;
        ++count;
        single = part.trimmed();
    }
    if (count >= 2)
        return SeveralPaymentTypesKey;
    if (count == 0)
        return NoPaymentTypeKey;
    return single.toInt();
}

quint32 PaymentColor(const QHash<int, quint32> &paymentColors, const QString &paymentIds)
{
    // An empty table has its own colour; a key that is missing from a filled table gives 0, which
    // has alpha 0 and so draws nothing.
    if (paymentColors.isEmpty())
        return SeatColors::NoPaymentColors;
    return paymentColors.value(PaymentColorKey(paymentIds), 0);
}

// ---- TSeat -------------------------------------------------------------------------------

void TSeat::SetHotStatus(bool hot)
{
    fHotStatus = hot;
    SetColor();
}

void TSeat::SetColor()
{
    if (isGhost(Status)) {
        // A ghost place shows only an outline in its rank's colour, and its Fill is left
        // unchanged.
        Stroke = m_map ? m_map->RankColor(RankId) : SeatColors::Transparent;
        return;
    }
    // The border is the hover's mark of the same order; any other recolour takes it away, or
    // every order once hovered would stay outlined.
    Stroke = SeatColors::Transparent;
    // A seat without a map is coloured as in Status mode.
    const TSeatColorType mode = m_map ? m_map->ColorType() : TSeatColorType::Status;
    if (Status == QLatin1String("0")) {
        Fill = fHotStatus ? SeatColors::Selected : SeatColors::Free;
    } else if (Status == QLatin1String("B")) {
        Fill = fHotStatus ? SeatColors::BlockedSelected : SeatColors::Blocked;
    } else if (Status == QLatin1String("L")) {
        const int openOrderId = m_map ? m_map->OpenOrderId : -1;
        // Only an order id above 1 can match the open order, so a lock with order 0 or 1 always
        // shows as OtherLock.
        Fill = (OrderId > 1 && OrderId == openOrderId) ? SeatColors::OwnLock : SeatColors::OtherLock;
    } else if (isSoldOrScanned(Status)) {
        if (mode == TSeatColorType::Status)
            Fill = Status == QLatin1String("1") ? SeatColors::Sold : SeatColors::Scanned;
        else if (mode == TSeatColorType::PaymentType)
            Fill = PaymentColor(m_map ? m_map->PaymentColors : QHash<int, quint32>(), PaymentIds);
    }
}

// ---- TSeatmap ----------------------------------------------------------------------------

TSeatmap::TSeatmap(TSeatColorType colorType) : fColorType(colorType) {}

void TSeatmap::SetColorType(TSeatColorType colorType)
{
    fColorType = colorType;
    RecolorAll();
}

quint32 TSeatmap::RankColor(int rankId) const
{
    return fRankColors.value(rankId, SeatColors::Transparent);
}

void TSeatmap::ClearSeatmap(const QList<int> &rankIds)
{
    Seats.clear();
    Labels.clear();
    fHoverOrderId = 0;
    fRankColors.clear();
    // Only the first occurrence of a rank id takes a colour, chosen by its position: [7, 9, 7]
    // gives rank 7 colour 0 and rank 9 colour 1.
    for (int i = 0; i < rankIds.size(); ++i) {
        if (!fRankColors.contains(rankIds.at(i)))
            fRankColors.insert(rankIds.at(i), RankPaletteColor(i));
    }
}

TSeat *TSeatmap::AddSeat()
{
    Seats.push_back(std::make_unique<TSeat>(this));
    return Seats.back().get();
}

void TSeatmap::BuildSeats(MemTable &tableSeats)
{
    // A closed table adds nothing and leaves the map as it is.
    if (!tableSeats.isActive())
        return;
    // Field indices are looked up once; a missing field (index -1) reads as empty text, 0 or a
    // null date.
    const auto field = [&tableSeats](const char *name) { return tableSeats.fieldIndex(QLatin1String(name)); };
    const int fColumn = field("column"), fId = field("Id"), fOrderId = field("orderId"), fStatus = field("Status"),
              fRankId = field("rankId"), fGroup = field("capacityGroupId"), fPaymentIds = field("paymentIds"),
              fRowLabel = field("rowLabel"), fSeatLabel = field("seatLabel"), fSection = field("sectionName"),
              fOrganisation = field("organisation"), fBas = field("basResult"), fLastName = field("lastName"),
              fAccount = field("accountName"), fLocked = field("dateTimeLocked");
    const auto text = [&tableSeats](int row, int f) { return f < 0 ? QString() : tableSeats.valueAt(row, f).toString(); };
    const auto integer = [&tableSeats](int row, int f) { return f < 0 ? 0 : tableSeats.valueAt(row, f).toInt(); };

    int x = SeatLayout::Start;
    int y = SeatLayout::Start;
    int lastColumn = -1;
    int rowLabel = -1;          // the label of the line being laid out
    bool rowLabelGiven = false;
    const int count = tableSeats.recordCount();
    Seats.reserve(Seats.size() + std::size_t(count));
    for (int row = 0; row < count; ++row) {
        TSeat *seat = AddSeat();
        const int column = integer(row, fColumn);
        // Columns 1, 2, 3, 1, 2 put three seats on one line at Start, Start+Step and Start+2·Step,
        // then two seats on the next line. Because a new line sets lastColumn to 0 rather than to
        // the column, a column of 0 right after another new line starts yet another line.
        if (column > lastColumn) {
            if (lastColumn != -1)
                x += SeatLayout::Step;
            lastColumn = column;
        } else {
            // The row number is not read: a column that does not go on starts a new line, and
            // gaps in the column numbers leave no space.
            lastColumn = 0;
            x = SeatLayout::Start;
            y += SeatLayout::Step;
        }
        seat->id = fId < 0 ? 0 : tableSeats.valueAt(row, fId).toUInt();
        seat->OrderId = integer(row, fOrderId);
        seat->Status = text(row, fStatus);
        seat->RankId = integer(row, fRankId);
        seat->CapacityGroupId = integer(row, fGroup);
        seat->PaymentIds = text(row, fPaymentIds);
        // SetColor uses Status, OrderId, RankId and PaymentIds, and all of these are set above.
        seat->SetColor();
        seat->X = x;
        seat->Y = y;
        seat->RowLabel = text(row, fRowLabel);
        seat->ColumnLabel = text(row, fSeatLabel);
        seat->SectionName = text(row, fSection);
        seat->Organisation = text(row, fOrganisation);
        seat->BasResult = integer(row, fBas);
        seat->LastName = text(row, fLastName);
        seat->AccountName = text(row, fAccount);
        seat->DateTimeLocked = fLocked < 0 ? QDateTime() : tableSeats.valueAt(row, fLocked).toDateTime();

        // The first seat of each line adds a row label at the left, whose text comes from the
        // first non-ghost seat on that line; a line made only of ghosts keeps an empty label.
        if (x == SeatLayout::Start) {
            Labels.append({QPointF(SeatLayout::Start + SeatLayout::RowLabelOffsetX, y + SeatLayout::RowLabelOffsetY),
                           QString(), true});
            rowLabel = int(Labels.size()) - 1;
            rowLabelGiven = false;
        }
        if (rowLabel >= 0 && !rowLabelGiven && !isGhost(seat->Status)) {
            Labels[rowLabel].Text = seat->RowLabel;
            rowLabelGiven = true;
        }
    }
    if (!Seats.empty())
        BuildColumnLabels();
}

void TSeatmap::BuildColumnLabels()
{
    // Columns are taken from the x positions of the first line only. For each one, the first
    // non-ghost seat at that x on any line gives the text, so a column that exists only on later
    // lines gets no label.
    const int firstY = Seats.front()->Y;
    for (const auto &seat : Seats) {
        if (seat->Y != firstY)
            break;
        QString text;
        for (const auto &other : Seats) {
            if (other->X == seat->X && !isGhost(other->Status)) {
                text = other->ColumnLabel;
                break;
            }
        }
        Labels.append({QPointF(seat->X, SeatLayout::ColumnLabelY), text, false});
    }
}

void TSeatmap::RecolorAll()
{
    // Resetting the hover order lets the next OnMouseOver over the same order paint it again,
    // since SetColor has just removed that highlight.
    fHoverOrderId = 0;
    for (const auto &seat : Seats)
        seat->SetColor();
}

void TSeatmap::OnClick(const QPointF &point)
{
    for (const auto &seat : Seats) {
        if (!seat->Contains(point))
            continue;
        // A sold or scanned seat is not for picking (its order is what the click is after). A
        // "G" place is not a seat at all: picked, it would be invisible and still be sent.
        if (!isSoldOrScanned(seat->Status) && !isGhost(seat->Status))
            seat->SetHotStatus(!seat->HotStatus());
        if (OnClickSeat)
            OnClickSeat(seat.get());
    }
    // The count is reported after every click, even one that hits no seat.
    if (SelectedSeatCountChanged)
        SelectedSeatCountChanged(HotSeatCount());
}

void TSeatmap::BeginRubberBand()
{
    _oldDeltaX = 0;
    _oldDeltaY = 0;
}

void TSeatmap::MapSelect(const QRectF &rect, bool controlKeyDown)
{
    if (Seats.empty())
        return;
    const float width = float(rect.width());
    const float height = float(rect.height());
    // A drag that changed both the width and the height by less than 5 since the last handled one
    // is ignored; BeginRubberBand resets this reference to 0 for each new drag.
    if (qAbs(width - _oldDeltaX) < 5 && qAbs(height - _oldDeltaY) < 5)
        return;
    _oldDeltaX = width;
    _oldDeltaY = height;
    int hot = 0;
    for (const auto &seat : Seats) {
        if (!seat->IsFreeOrBlocked())
            continue;
        if (seat->Rect().intersects(rect)) {
            if (!seat->HotStatus())
                seat->SetHotStatus(true);
        } else if (!controlKeyDown && seat->HotStatus()) {
            seat->SetHotStatus(false);
        }
        if (seat->HotStatus())
            ++hot;
    }
    if (SelectedSeatCountChanged)
        SelectedSeatCountChanged(hot);
}

bool TSeatmap::OnMouseOver(const QPointF &point)
{
    TSeat *seat = SeatAt(point);
    if (!seat || isGhost(seat->Status))
        return false;
    bool changed = false;
    // Orders 0 and 1 are never highlighted, and hovering the current order again changes nothing;
    // moving to another order recolours every other seat, which also removes the old highlight.
    if (seat->OrderId > 1 && seat->OrderId != fHoverOrderId) {
        fHoverOrderId = seat->OrderId;
        for (const auto &other : Seats) {
            if (other->OrderId == seat->OrderId) {
                other->Fill = SeatColors::SameOrder;
                other->Stroke = SeatColors::SameOrder;
            } else {
                other->SetColor();
            }
        }
        changed = true;
    }
    // OnHoverSeat is called for any non-ghost seat under the pointer, even when nothing was
    // repainted; the return value tells the caller whether the map changed.
    if (OnHoverSeat)
        OnHoverSeat(seat);
    return changed;
}

TSeat *TSeatmap::SeatAt(const QPointF &point) const
{
    for (const auto &seat : Seats) {
        if (seat->Contains(point))
            return seat.get();
    }
    return nullptr;
}

int TSeatmap::HotSeatCount() const
{
    int count = 0;
    for (const auto &seat : Seats)
        count += seat->HotStatus() ? 1 : 0;
    return count;
}

QList<TSeat *> TSeatmap::HotSeats() const
{
    QList<TSeat *> hot;
    for (const auto &seat : Seats) {
        if (seat->HotStatus())
            hot.append(seat.get());
    }
    return hot;
}

QString TSeatmap::GetHotSeatIdsCsv() const
{
    QStringList ids;
    for (const auto &seat : Seats) {
        if (seat->HotStatus())
            ids.append(QString::number(seat->id));
    }
    // The ids are joined with commas in the seats' table order, for example "12,15", and the
    // result is empty when nothing is selected.
    return ids.join(u',');
}

QRectF TSeatmap::Bounds() const
{
    QRectF bounds(0, 0, 0, 0);
    for (const auto &seat : Seats)
        bounds = bounds.united(seat->Rect());
    for (const TSeatLabel &label : Labels)
        bounds = bounds.united(QRectF(label.Position, QSizeF(1, SeatLayout::Size)));
    return bounds;
}

void TSeatmap::ClearHotSeats()
{
    // Each seat is recoloured as it is cleared, but SelectedSeatCountChanged is not called here.
    for (const auto &seat : Seats) {
        if (seat->HotStatus())
            seat->SetHotStatus(false);
    }
}
