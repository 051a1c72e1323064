/*
 * Implements the veil: a child widget that fills its whole rect with translucent black and accepts
 * every mouse and wheel event, so none of them reaches the widgets beneath it.
 */
#include "ui/ModalMask.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TModalMask::TModalMask(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Mask"));
    // Qt draws no background first, so at opacity 0 the widget shows what lies beneath it.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TModalMask::SetOpacity(double opacity)
{
    m_opacity = qBound(0.0, opacity, 1.0);
    update();
}

void TModalMask::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    // Example: the default opacity of 0.1 gives an alpha of 26.
    painter.fillRect(rect(), QColor(0, 0, 0, int(m_opacity * 255 + 0.5)));
}

void TModalMask::mousePressEvent(QMouseEvent *event) { event->accept(); }
void TModalMask::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void TModalMask::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }
void TModalMask::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void TModalMask::wheelEvent(QWheelEvent *event) { event->accept(); }
