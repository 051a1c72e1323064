#pragma once

#include "visitors/CameraRules.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// What the visitor photo asks of a camera (ICameraBackend adds its signals), and what the
// camera plugin (libtillora-camera.so, on Qt Multimedia) offers of the system's camera. The
// plugin is opened when the visitor photo first wants a camera, so the media stack (and the
// sound libraries it pulls in) is not loaded at start. Only plain virtual calls and Qt value
// types cross into the plugin.
class ICameraDevice {
public:
    virtual ~ICameraDevice() = default;

    virtual bool IsAvailable() const = 0;
    virtual QList<TCaptureSetting> CaptureSettings() const = 0;
    virtual bool ApplyCaptureSetting(const TCaptureSetting &setting) = 0;
    virtual std::optional<TCaptureSetting> AppliedCaptureSetting() const = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual bool IsActive() const = 0;
};

// What the device reports, on the thread of its owner: each frame as a picture, and that the
// camera stopped on its own.
struct TCameraDeviceEvents {
    std::function<void(const QImage &)> FrameReady;
    std::function<void(const QString &)> Failed;
};

// The plugin's one entry point. The device's Qt objects are children of `owner`; the owner
// deletes the device before itself.
using TCreateCameraDevice = ICameraDevice *(*)(QObject *owner, TCameraDeviceEvents events);
inline constexpr char CreateCameraDeviceSymbol[] = "TilloraCreateCameraDevice";
inline constexpr char CameraPluginName[] = "tillora-camera";
