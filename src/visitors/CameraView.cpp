/*
 * A widget that paints the latest camera frame, fitted and centred through CameraDisplayTransform,
 * then lays the rounded target rectangle from TargetFrameRect over it. Every setter stores its
 * value and schedules a repaint.
 */
#include "visitors/CameraView.h"

#include "visitors/CameraRules.h"

#include <QPainter>
#include <QPainterPath>

TCameraView::TCameraView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CameraView"));
    setMinimumHeight(240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TCameraView::SetFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void TCameraView::SetTargetSize(const QSizeF &size)
{
    m_targetSize = size;
    update();
}

void TCameraView::SetTargetVisible(bool visible)
{
    m_targetVisible = visible;
    update();
}

QTransform TCameraView::DisplayTransform() const
{
    return CameraDisplayTransform(m_frame.size(), QSizeF(size()));
}

QRectF TCameraView::TargetRect() const
{
    return TargetFrameRect(QSizeF(size()), m_targetSize);
}

void TCameraView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    if (!m_frame.isNull()) {
        // The frame is drawn at the origin under the fit-and-centre transform. The transform is
        // then reset so the target is drawn in plain view coordinates.
        painter.setTransform(DisplayTransform());
        painter.drawImage(QPoint(0, 0), m_frame);
        painter.resetTransform();
    }
    // No target is drawn while its size is empty, as it is for a scale of 0.
    if (m_targetVisible && !m_targetSize.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(TargetRect(), 5, 5);
        painter.fillPath(path, QColor::fromRgba(0x7E262626));
        painter.setPen(QPen(QColor(255, 255, 255, 160), 2));
        painter.drawPath(path);
    }
}
