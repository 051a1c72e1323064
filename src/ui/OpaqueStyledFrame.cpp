#include "ui/OpaqueStyledFrame.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOption>

bool TOpaqueStyledFrame::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    // The style sheet decides the background when it polishes the frame, and again after a
    // change of style book.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        FollowStyle();
    return handled;
}

void TOpaqueStyledFrame::FollowStyle()
{
    const bool opaque = testAttribute(Qt::WA_StyledBackground) && palette().brush(backgroundRole()).isOpaque();
    if (testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void TOpaqueStyledFrame::paintEvent(QPaintEvent *event)
{
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        // What the window paints under a styled widget that does not paint all of itself.
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    QFrame::paintEvent(event);
}
