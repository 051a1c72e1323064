#include "sales/uDayViewStrip.h"

#include "core/Helpers.h"

#include <QPainter>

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

void TDayViewStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor::fromRgba(GetTextColor()));
    for (const TItem &item : std::as_const(fItems)) {
        const QRect rect = item.Rect.translated(-fOffset);
        if (!rect.intersects(this->rect()))
            continue;
        QFont font = painter.font();
        font.setBold(item.Bold);
        painter.setFont(font);
        if (!item.Rotated) {
            painter.drawText(rect.adjusted(4, 0, -4, 0), int(item.Alignment), item.Text);
            continue;
        }
        painter.save();
        painter.translate(rect.left(), rect.bottom() + 1);
        painter.rotate(-90);
        painter.drawText(QRect(0, 0, rect.height(), rect.width()), Qt::AlignCenter, item.Text);
        painter.restore();
    }
}
