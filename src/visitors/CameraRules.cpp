/*
 * Pure functions that choose a capture setting, format settings as text, size the target frame and
 * cut the visitor photo out of a frame. CropVisitorPhoto maps the rectangle from TargetFrameRect
 * back through the transform from CameraDisplayTransform. Both must therefore be computed for the
 * same frame and view sizes.
 */
#include "visitors/CameraRules.h"

#include "visitors/VisitorPhotoUpload.h"

#include <cmath>

namespace {
constexpr int MaxDefaultWidth = 700;
constexpr int MaxDefaultHeight = 500;
constexpr double MinListedFps = 30;
constexpr double TargetScaleFactor = 1.2;

// Rates within a hundredth of each other match, so 29.97 matches 29.975 but not 30.
bool sameFps(double a, double b)
{
    return std::abs(a - b) < 0.01;
}
} // namespace

std::optional<TCaptureSetting> ChooseCaptureSetting(const QList<TCaptureSetting> &offered, int preferredWidth,
                                                    int preferredHeight, double preferredFps)
{
    for (const TCaptureSetting &setting : offered) {
        // A preference is honoured only exactly; with a preference and no exact match the loop
        // falls through to nothing, never to the default rule.
        if (preferredWidth != 0) {
            if (setting.Width == preferredWidth && setting.Height == preferredHeight && sameFps(setting.Fps, preferredFps))
                return setting;
        } else if (setting.Width < MaxDefaultWidth && setting.Height < MaxDefaultHeight) {
            return setting;
        }
    }
    return std::nullopt;
}

QString CaptureResolutionText(const TCaptureSetting &setting)
{
    return QString::asprintf("%d x %d", setting.Width, setting.Height);
}

QList<TCaptureSetting> SettingsForList(const QList<TCaptureSetting> &offered)
{
    QList<TCaptureSetting> listed;
    for (const TCaptureSetting &setting : offered) {
        if (setting.Fps >= MinListedFps)
            listed.append(setting);
    }
    return listed;
}

QString CaptureSettingLine(const TCaptureSetting &setting)
{
    return QString::asprintf("breed: %d x Hoog: %d (fps %3.0f)", setting.Width, setting.Height, setting.Fps);
}

double TargetFrameScale(int captureWidth, double viewWidth)
{
    if (captureWidth <= 0 || viewWidth <= 0)
        return 0;
    // Example: a 1280-wide capture in a 640-wide view gives 1280 / 640 * 1.2 = 2.4.
    return captureWidth / viewWidth * TargetScaleFactor;
}

QSizeF TargetFrameSize(double scale)
{
    if (scale <= 0)
        return {};
    return QSizeF(VisitorPhotoWidth / scale, VisitorPhotoHeight / scale);
}

QTransform CameraDisplayTransform(const QSize &frameSize, const QSizeF &viewSize)
{
    if (frameSize.isEmpty() || viewSize.isEmpty())
        return {};
    // The smaller ratio keeps the whole frame visible, and the leftover space is split evenly. For
    // example, a 640 x 480 frame in an 800 x 800 view gives factor 1.25, dx 0 and dy 100.
    const double factor = std::min(viewSize.width() / frameSize.width(), viewSize.height() / frameSize.height());
    const double dx = (viewSize.width() - frameSize.width() * factor) / 2;
    const double dy = (viewSize.height() - frameSize.height() * factor) / 2;
    return QTransform(factor, 0, 0, factor, dx, dy);
}

QRectF TargetFrameRect(const QSizeF &viewSize, const QSizeF &targetSize)
{
    return QRectF(QPointF((viewSize.width() - targetSize.width()) / 2, (viewSize.height() - targetSize.height()) / 2),
                  targetSize);
}

QImage CropVisitorPhoto(const QImage &frame, const QRectF &targetInView, const QTransform &display)
{
    if (frame.isNull() || targetInView.isEmpty() || !display.isInvertible())
        return {};
    // The target is mapped back to frame pixels and clipped to the frame, so a target reaching
    // past the picture yields only the covered part, stretched to the photo size.
    const QRect inFrame = display.inverted().mapRect(targetInView).toRect().intersected(frame.rect());
    if (inFrame.isEmpty())
        return {};
    return frame.copy(inFrame)
        .scaled(VisitorPhotoWidth, VisitorPhotoHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}
