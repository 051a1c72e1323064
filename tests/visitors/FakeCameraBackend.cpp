/*
 * Implements the fake camera. Activate succeeds only when settings exist, ApplyCaptureSetting
 * accepts only listed settings, and PlayFrame emits a marker grid sized from the applied setting
 * or else the first listed one.
 */
#include "FakeCameraBackend.h"

#include <QPainter>

TFakeCameraBackend::TFakeCameraBackend(QList<TCaptureSetting> settings, QObject *parent)
    : ICameraBackend(parent)
    , m_settings(std::move(settings))
{
}

QImage TFakeCameraBackend::MarkerGrid(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xDD, 0xDD, 0xDD));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    // Lines fall at multiples of 40, so a width of 640 gets lines at x = 0 through 600.
    for (int x = 0; x < size.width(); x += 40)
        painter.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += 40)
        painter.drawLine(0, y, size.width(), y);
    const QPoint centre(size.width() / 2, size.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawEllipse(centre, 12, 12);
    painter.setBrush(Qt::blue);
    // At 640x480 the red marker sits at (320,240) and the blue one at (420,240).
    painter.drawEllipse(centre + QPoint(BlueMarkerOffset, 0), 12, 12);
    return image;
}

bool TFakeCameraBackend::ApplyCaptureSetting(const TCaptureSetting &setting)
{
    // A rejected setting leaves any earlier applied setting in place.
    if (!m_settings.contains(setting))
        return false;
    m_applied = setting;
    return true;
}

void TFakeCameraBackend::Activate()
{
    if (!IsAvailable())
        return;
    m_active = true;
    // Counted on every successful call, even while already active.
    ++m_activations;
}

bool TFakeCameraBackend::PlayFrame()
{
    if (!m_active)
        return false;
    // first() is evaluated even when a setting is applied; m_active implies the list is non-empty,
    // because Activate checked IsAvailable.
    const TCaptureSetting setting = m_applied.value_or(m_settings.first());
    Q_EMIT FrameReady(MarkerGrid(QSize(setting.Width, setting.Height)));
    return true;
}
