#pragma once

// The visitor photo camera's arithmetic, free of devices and widgets: which capture setting
// to use, the lines of the settings list, the size of the target frame in the view, and the
// photo cut out of a frame.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

// One capture setting a camera offers.
struct TCaptureSetting {
    int Width = 0;
    int Height = 0;
    double Fps = 0;
    bool operator==(const TCaptureSetting &other) const = default;
};

// The preferred setting (width not 0) when the camera still offers it exactly; without a
// preference the first one narrower than 700 and lower than 500 pixels. Nothing when none fits:
// the camera keeps its own.
std::optional<TCaptureSetting> ChooseCaptureSetting(const QList<TCaptureSetting> &offered, int preferredWidth,
                                                    int preferredHeight, double preferredFps);
// "640 x 480"
QString CaptureResolutionText(const TCaptureSetting &setting);
// The settings of 30 frames per second or more, in the camera's order.
QList<TCaptureSetting> SettingsForList(const QList<TCaptureSetting> &offered);
// "breed: 640 x Hoog: 480 (fps  30)"
QString CaptureSettingLine(const TCaptureSetting &setting);

// The capture width over the view's width, times 1.2; 0 when either is 0.
double TargetFrameScale(int captureWidth, double viewWidth);
// The photo's 414 x 532 divided by the scale; empty for a scale of 0.
QSizeF TargetFrameSize(double scale);

// How a frame is drawn in the view: scaled to fit whole, centred.
QTransform CameraDisplayTransform(const QSize &frameSize, const QSizeF &viewSize);
// The target frame centred in the view.
QRectF TargetFrameRect(const QSizeF &viewSize, const QSizeF &targetSize);
// The part of the frame under the target frame (view coordinates mapped back through the
// display transform, rounded to whole pixels, kept inside the frame), scaled to 414 x 532.
// A null image when there is no frame or nothing of it lies under the target.
QImage CropVisitorPhoto(const QImage &frame, const QRectF &targetInView, const QTransform &display);
