// The system's camera behind ICameraBackend: the camera plugin's device, opened on first use.

#include "visitors/CameraBackend.h"
#include "visitors/CameraDevice.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>

namespace {

// Create is set only when both loading and resolving succeeded; otherwise Error holds the loader's
// message.
struct TCameraPlugin {
    TCreateCameraDevice Create = nullptr;
    QString Error;
};

// Opened once, beside the program, and never unloaded: devices made by it may live until the
// program ends.
const TCameraPlugin &CameraPlugin()
{
    // The function-local static runs the lambda once, on first use, so later calls
    // (CameraPluginError among them) get the same result and never retry the load.
    static const TCameraPlugin plugin = [] {
        TCameraPlugin result;
        // The library object is static so that it outlives the lambda, and the file is looked for
        // by plugin name in the program's own directory.
        static QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(CameraPluginName)));
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) {
            result.Error = library.errorString();
        } else {
            // A missing symbol resolves to null, and the check below turns that into an error.
            result.Create = reinterpret_cast<TCreateCameraDevice>(library.resolve(CreateCameraDeviceSymbol));
            if (!result.Create)
                result.Error = library.errorString();
        }
        if (!result.Error.isEmpty())
            Log::warning(QStringLiteral("The camera plugin cannot be loaded (%1); the visitor photo has no camera")
                             .arg(result.Error));
        return result;
    }();
    return plugin;
}

class TSystemCameraBackend : public ICameraBackend {
public:
    explicit TSystemCameraBackend(QObject *parent)
        : ICameraBackend(parent)
    {
        // Without a factory m_device stays empty, and every override then answers as for no
        // camera: unavailable, no settings, nothing applied, inactive.
        if (const TCreateCameraDevice create = CameraPlugin().Create) {
            // The two callbacks re-emit the device's reports as this backend's signals, and this
            // object is passed as the owner of the device's Qt objects.
            m_device.reset(create(this, {[this](const QImage &frame) { Q_EMIT FrameReady(frame); },
                                         [this](const QString &reason) { Q_EMIT Failed(reason); }}));
        }
    }
    // The device goes before the children it made (its camera) are deleted with this object.
    ~TSystemCameraBackend() override { m_device.reset(); }

    bool IsAvailable() const override { return m_device && m_device->IsAvailable(); }
    QList<TCaptureSetting> CaptureSettings() const override
    {
        return m_device ? m_device->CaptureSettings() : QList<TCaptureSetting>();
    }
    bool ApplyCaptureSetting(const TCaptureSetting &setting) override
    {
        return m_device && m_device->ApplyCaptureSetting(setting);
    }
    std::optional<TCaptureSetting> AppliedCaptureSetting() const override
    {
        return m_device ? m_device->AppliedCaptureSetting() : std::nullopt;
    }
    void Activate() override
    {
        if (m_device)
            m_device->Activate();
    }
    void Deactivate() override
    {
        if (m_device)
            m_device->Deactivate();
    }
    bool IsActive() const override { return m_device && m_device->IsActive(); }

private:
    // Empty when the plugin could not be opened; each override checks it before forwarding.
    std::unique_ptr<ICameraDevice> m_device;
};

} // namespace

QString CameraPluginError()
{
    return CameraPlugin().Error;
}

ICameraBackend *CreateSystemCameraBackend(QObject *parent)
{
    return new TSystemCameraBackend(parent);
}
