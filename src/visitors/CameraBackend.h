#pragma once

#include "visitors/CameraDevice.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// What the visitor photo needs of a camera: whether there is one, the capture settings it
// offers, applying one, switching on and off, and each frame as a picture (delivered on the
// main thread). The system's camera stands behind it, and in the tests a still-image source.
class ICameraBackend : public QObject, public ICameraDevice {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void FrameReady(const QImage &frame);
    // The camera stopped on its own (pulled out, taken by another program).
    void Failed(const QString &reason);
};

// The system's default camera through Qt Multimedia (QMediaDevices, QCamera,
// QMediaCaptureSession, QVideoSink), in the camera plugin that the first call opens. Without
// the plugin the camera is not available.
ICameraBackend *CreateSystemCameraBackend(QObject *parent);
// Why the camera plugin could not be opened; empty once it is open.
QString CameraPluginError();
