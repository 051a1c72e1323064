// The system's camera behind ICameraBackend. Frames reach the video sink on the camera's
// thread; the sink's signal is queued to this object, so frames are handed over on the main
// thread, one picture at a time.

#include "visitors/CameraBackend.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

TCaptureSetting settingOf(const QCameraFormat &format)
{
    return {format.resolution().width(), format.resolution().height(), double(format.maxFrameRate())};
}

class TQtCameraBackend : public ICameraBackend {
public:
    explicit TQtCameraBackend(QObject *parent)
        : ICameraBackend(parent)
        , m_device(QMediaDevices::defaultVideoInput())
    {
        if (m_device.isNull())
            return;
        m_camera = new QCamera(m_device, this);
        m_session.setCamera(m_camera);
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (!m_camera || !m_camera->isActive())
                return;
            const QImage image = frame.toImage();
            if (!image.isNull())
                Q_EMIT FrameReady(image);
        }, Qt::QueuedConnection);
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
            if (error != QCamera::NoError)
                Q_EMIT Failed(text);
        });
    }

    bool IsAvailable() const override { return m_camera && !m_device.videoFormats().isEmpty(); }

    QList<TCaptureSetting> CaptureSettings() const override
    {
        QList<TCaptureSetting> settings;
        for (const QCameraFormat &format : m_device.videoFormats())
            settings.append(settingOf(format));
        return settings;
    }

    bool ApplyCaptureSetting(const TCaptureSetting &setting) override
    {
        if (!m_camera)
            return false;
        for (const QCameraFormat &format : m_device.videoFormats()) {
            if (settingOf(format) == setting) {
                m_camera->setCameraFormat(format);
                return true;
            }
        }
        return false;
    }

    std::optional<TCaptureSetting> AppliedCaptureSetting() const override
    {
        if (!m_camera || m_camera->cameraFormat().isNull())
            return std::nullopt;
        return settingOf(m_camera->cameraFormat());
    }

    void Activate() override
    {
        if (m_camera)
            m_camera->start();
    }
    void Deactivate() override
    {
        if (m_camera)
            m_camera->stop();
    }
    bool IsActive() const override { return m_camera && m_camera->isActive(); }

private:
    QCameraDevice m_device;
    QCamera *m_camera = nullptr;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
};

} // namespace

ICameraBackend *CreateSystemCameraBackend(QObject *parent)
{
    return new TQtCameraBackend(parent);
}
