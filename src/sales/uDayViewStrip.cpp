/*
 * Paints text cells placed in tile-area coordinates and shifted by the scroll offset before they
 * are drawn or hit-tested. Painting, the elision test, the painted-text list and the tooltip all
 * use TextRect and ItemFont, so they agree on where a text goes and how large it is. SetItems and
 * SetOffset schedule a repaint.
 */
#include "sales/uDayViewStrip.h"

#include "ui/WidgetHelpers.h"

#include "core/Helpers.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

TDayViewStrip::TDayViewStrip(QWidget *parent)
    : QWidget(parent)
{
}

void TDayViewStrip::SetItems(const QList<TItem> &items)
{
    fItems = items;
    update();
}

void TDayViewStrip::SetOffset(const QPoint &offset)
{
    // An unchanged scroll position returns before update(), so it causes no repaint.
    if (fOffset == offset)
        return;
    fOffset = offset;
    update();
}

QStringList TDayViewStrip::Texts() const
{
    QStringList texts;
    for (const TItem &item : fItems)
        texts.append(item.Text);
    return texts;
}

QRect TDayViewStrip::TextRect(const TItem &item) const
{
    const QRect rect = item.Rect.translated(-fOffset);
    // A rotated cell's text rect is the cell swapped to height by width at the origin, because the
    // painter is moved and turned before drawing. An upright cell loses 4 pixels on each side, so
    // a cell 100 wide gives 92.
    return item.Rotated ? QRect(0, 0, rect.height(), rect.width()) : rect.adjusted(4, 0, -4, 0);
}

QFont TDayViewStrip::ItemFont(const TItem &item) const
{
    QFont itemFont = font();
    itemFont.setBold(item.Bold);
    if (item.Rotated)
        return itemFont;
    // A cell is as wide as a tile: its text is written a little smaller before it is cut.
    return FontFittingText(itemFont, item.Text, TextRect(item).width(), SmallestReadablePointSize);
}

bool TDayViewStrip::IsElided(const TItem &item) const
{
    return QFontMetrics(ItemFont(item)).horizontalAdvance(item.Text) > TextRect(item).width();
}

QList<TPaintedText> TDayViewStrip::PaintedTexts() const
{
    QList<TPaintedText> texts;
    for (const TItem &item : fItems) {
        const QRect rect = item.Rect.translated(-fOffset);
        // Cells that fall outside the widget after the shift are skipped, just as in painting.
        if (!rect.intersects(this->rect()))
            continue;
        const bool cut = IsElided(item);
        // A turned text is painted along the cell's height, from its bottom left corner.
        const QRect into = item.Rotated ? rect : TextRect(item);
        texts.append({item.Text, ItemFont(item), into, cut, cut ? item.Text : QString()});
    }
    return texts;
}

void TDayViewStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor::fromRgba(GetTextColor()));
    for (const TItem &item : std::as_const(fItems)) {
        const QRect rect = item.Rect.translated(-fOffset);
        if (!rect.intersects(this->rect()))
            continue;
        painter.setFont(ItemFont(item));
        const QRect textRect = TextRect(item);
        // The strip's cells are as wide as the tiles: a longer text is cut with "…" and read
        // whole in the hint.
        const QString shown = painter.fontMetrics().elidedText(item.Text, Qt::ElideRight, textRect.width());
        if (!item.Rotated) {
            painter.drawText(textRect, int(item.Alignment), shown);
            continue;
        }
        painter.save();
        // QRect::bottom() is one less than top plus height, hence the +1. After the -90 degree
        // turn, the text rect's width runs up the cell's height.
        painter.translate(rect.left(), rect.bottom() + 1);
        painter.rotate(-90);
        painter.drawText(textRect, Qt::AlignCenter, shown);
        painter.restore();
    }
}

bool TDayViewStrip::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    for (const TItem &item : std::as_const(fItems)) {
        if (item.Rect.translated(-fOffset).contains(help->pos()) && IsElided(item)) {
            QToolTip::showText(help->globalPos(), item.Text, this);
            return true;
        }
    }
    // Over a text that is not cut, the hint is hidden and the event ignored, yet true is returned,
    // so QWidget::event never shows the widget's own tooltip.
    QToolTip::hideText();
    event->ignore();
    return true;
}
