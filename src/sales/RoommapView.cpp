#include "sales/RoommapView.h"

#include "sales/Seatmap.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "ui/PaintedText.h"

#include <cmath>

namespace {

// Row labels stand left of the first seat; their box reaches from their position to just
// before the seats, and the text keeps to its right edge.
constexpr qreal RowLabelWidth = SeatLayout::Start - 3 - (SeatLayout::Start + SeatLayout::RowLabelOffsetX);
constexpr qreal ColumnLabelWidth = 30;

QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

QRectF labelBox(const TSeatLabel &label)
{
    if (label.IsRowLabel)
        return QRectF(label.Position, QSizeF(RowLabelWidth, SeatLayout::Size));
    // A column label is centred over its seat.
    return QRectF(label.Position.x() + SeatLayout::Size / 2.0 - ColumnLabelWidth / 2, label.Position.y(),
                  ColumnLabelWidth, SeatLayout::Size + 4);
}

int labelFlags(const TSeatLabel &label)
{
    return (label.IsRowLabel ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextSingleLine;
}

// A number is written as large as lets the widest of its kind keep within its room (one seat
// step for a seat number, so it stands apart from its neighbours; the space left of the first
// seat for a row number), from 12 model units down to `smallest`; none when it fits at none.
std::optional<QFont> labelFontFor(QFont font, const QString &widest, qreal room, int smallest)
{
    constexpr int Largest = 12;
    for (int size = std::max(Largest, smallest); size >= smallest; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(widest) <= room)
            return font;
    }
    return std::nullopt;
}

} // namespace

TRoommapView::TRoommapView(TSeatmap *seatMap, QWidget *parent) : QWidget(parent), fSeatMap(seatMap)
{
    setObjectName(QStringLiteral("SeatsContainer"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    ModelChanged();
}

void TRoommapView::SetScale(double scale)
{
    if (scale <= 0 || scale == fScale)
        return;
    fScale = scale;
    ModelChanged();
}

void TRoommapView::BeginUpdate()
{
    ++fUpdateDepth;
    setUpdatesEnabled(false);
}

void TRoommapView::EndUpdate()
{
    if (fUpdateDepth == 0)
        return;
    if (--fUpdateDepth == 0) {
        setUpdatesEnabled(true);
        ModelChanged();
    }
}

void TRoommapView::ModelChanged()
{
    if (fUpdateDepth > 0)
        return;
    QRectF bounds = fSeatMap->Bounds();
    QString widestSeat;
    QString widestRow;
    for (const TSeatLabel &label : fSeatMap->Labels) {
        bounds = bounds.united(labelBox(label));
        QString &widest = label.IsRowLabel ? widestRow : widestSeat;
        if (label.Text.size() > widest.size())
            widest = label.Text;
    }
    // The numbers are written in model units under the zoom: at this zoom, a number smaller than
    // `smallest` would be written below the readable size on screen. Where the seats are drawn
    // so small that a readable number no longer fits its room (a large hall zoomed out), the
    // numbers of that kind are left out until the cashier zooms in: run together or too small
    // they would not read; the line above the map names the row and seat under the mouse.
    const int smallest = int(std::ceil(SmallestReadablePointSize * logicalDpiY() / 72.0 / fScale - 0.001));
    fSeatNumberFont = labelFontFor(font(), widestSeat, SeatLayout::Step - 2, smallest);
    fRowNumberFont = labelFontFor(font(), widestRow, RowLabelWidth, smallest);
    fOrigin = QPointF(qMin<qreal>(0, bounds.left()), qMin<qreal>(0, bounds.top()));
    const QPointF size = (bounds.bottomRight() - fOrigin + QPointF(SeatLayout::Start, SeatLayout::Start)) * fScale;
    setFixedSize(qMax(1, int(std::ceil(size.x()))), qMax(1, int(std::ceil(size.y()))));
    update();
}

const std::optional<QFont> &TRoommapView::FontOf(const TSeatLabel &label) const
{
    return label.IsRowLabel ? fRowNumberFont : fSeatNumberFont;
}

QPointF TRoommapView::ToModel(const QPointF &widgetPoint) const
{
    return widgetPoint / fScale + fOrigin;
}

QPointF TRoommapView::ToWidget(const QPointF &modelPoint) const
{
    return (modelPoint - fOrigin) * fScale;
}

QRect TRoommapView::ToWidget(const QRectF &modelRect) const
{
    return QRectF(ToWidget(modelRect.topLeft()), ToWidget(modelRect.bottomRight())).toAlignedRect();
}

void TRoommapView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.scale(fScale, fScale);
    painter.translate(-fOrigin);
    // Only what the exposed area shows is drawn: a drag repaints the swept area, not the hall.
    const QRectF exposed = QRectF(ToModel(event->rect().topLeft()), ToModel(event->rect().bottomRight() + QPoint(1, 1)));
    for (const auto &seat : fSeatMap->Seats) {
        const QRectF rect = seat->Rect();
        if (!rect.intersects(exposed))
            continue;
        if (qAlpha(seat->Fill) != 0)
            painter.fillRect(rect, argb(seat->Fill));
        if (qAlpha(seat->Stroke) != 0) {
            painter.setPen(QPen(argb(seat->Stroke), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    painter.setPen(Qt::black);
    const QFont *current = nullptr;
    for (const TSeatLabel &label : fSeatMap->Labels) {
        const QRectF box = labelBox(label);
        const std::optional<QFont> &font = FontOf(label);
        if (label.Text.isEmpty() || !font || !box.intersects(exposed))
            continue;
        if (current != &*font) {
            current = &*font;
            painter.setFont(*font);
        }
        painter.drawText(box, labelFlags(label), label.Text);
    }
    if (bMouseDrawing && !fSelRect.isEmpty()) {
        painter.setOpacity(0.5);
        painter.fillRect(fSelRect, argb(0xFFFF0000));
        painter.setOpacity(1);
        QPen border(Qt::white);
        border.setWidthF(1 / fScale);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(fSelRect);
    }
}

QList<TPaintedText> TRoommapView::PaintedTexts() const
{
    QList<TPaintedText> texts;
    const QRect inSight = visibleRegion().boundingRect();
    if (inSight.isEmpty())
        return texts;
    for (const TSeatLabel &label : fSeatMap->Labels) {
        const std::optional<QFont> &font = FontOf(label);
        if (label.Text.isEmpty() || !font)
            continue;
        const QRectF box = labelBox(label);
        const QRect rect = ToWidget(box);
        if (!rect.intersects(inSight))
            continue;
        // Written in model units under the zoom: on screen the font is the zoom times as large.
        QFont shown = *font;
        shown.setPointSizeF(font->pixelSize() * fScale * 72.0 / logicalDpiY());
        const bool cut = QFontMetricsF(*font).horizontalAdvance(label.Text) > box.width();
        texts.append({label.Text, shown, rect, cut, {}});
    }
    return texts;
}

void TRoommapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = ToModel(event->position());
    XStart = float(point.x());
    YStart = float(point.y());
    fPressPos = event->position().toPoint();
    fPressed = true;
    bMouseDrawing = true;
    fSelRect = QRectF();
    fSeatMap->BeginRubberBand();
    WidenSweptArea(point);
}

void TRoommapView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = ToModel(event->position());
    if (fSeatMap->OnMouseOver(point))
        update();
    if (!bMouseDrawing)
        return;
    WidenSweptArea(point);
    // Within the click tolerance the mouse is still clicking, whatever the zoom: a band that
    // started there would drop every other hot seat before the click counts.
    const QPoint moved = event->position().toPoint() - fPressPos;
    if (qAbs(moved.x()) < ClickTolerance && qAbs(moved.y()) < ClickTolerance)
        return;
    fSelRect = QRectF(QPointF(XStart, YStart), point).normalized();
    fSeatMap->MapSelect(fSelRect, event->modifiers().testFlag(Qt::ControlModifier));
    if (OnBandChanged)
        OnBandChanged();
    UpdateSweptArea();
}

void TRoommapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !fPressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    fPressed = false;
    const QPoint moved = event->position().toPoint() - fPressPos;
    StopRubberBand();
    if (qAbs(moved.x()) < ClickTolerance && qAbs(moved.y()) < ClickTolerance && OnSeatClick) {
        OnSeatClick(ToModel(event->position()));
        update();
    }
}

void TRoommapView::leaveEvent(QEvent *event)
{
    fPressed = false;
    StopRubberBand();
    QWidget::leaveEvent(event);
}

void TRoommapView::StopRubberBand()
{
    if (!bMouseDrawing)
        return;
    bMouseDrawing = false;
    UpdateSweptArea();
    fSelRect = QRectF();
    xMin = yMin = 2147483648.0f;
    xMax = yMax = -1;
}

void TRoommapView::WidenSweptArea(const QPointF &modelPoint)
{
    xMin = qMin(xMin, float(modelPoint.x()));
    xMax = qMax(xMax, float(modelPoint.x()));
    yMin = qMin(yMin, float(modelPoint.y()));
    yMax = qMax(yMax, float(modelPoint.y()));
}

void TRoommapView::UpdateSweptArea()
{
    if (xMin > xMax || yMin > yMax)
        return;
    // A seat partly under the band changes colour as a whole.
    const QRectF swept = QRectF(QPointF(xMin, yMin), QPointF(xMax, yMax))
                             .adjusted(-SeatLayout::Size - 1, -SeatLayout::Size - 1, SeatLayout::Size + 1, SeatLayout::Size + 1);
    update(ToWidget(swept));
}
