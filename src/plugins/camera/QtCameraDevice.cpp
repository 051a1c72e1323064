// The camera plugin: the system's default camera through Qt Multimedia (QMediaDevices,
// QCamera, QMediaCaptureSession, QVideoSink). Frames reach the video sink on the camera's
// thread; the sink's signal is queued to the owner, so frames are handed over on the owner's
// thread, one picture at a time.

#include "visitors/CameraDevice.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {

TCaptureSetting settingOf(const QCameraFormat &format)
{
    return {format.resolution().width(), format.resolution().height(), double(format.maxFrameRate())};
}

class TQtCameraDevice : public ICameraDevice {
public:
    TQtCameraDevice(QObject *owner, TCameraDeviceEvents events)
        : m_owner(owner)
        , m_events(std::move(events))
    {
        // A machine without a camera stops at the list: no camera, capture session or video
        // sink is made, so the media stack never builds a pipeline that can only fail.
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty())
            return;
        m_device = QMediaDevices::defaultVideoInput();
        if (m_device.isNull())
            m_device = inputs.first();
    }

    bool IsAvailable() const override { return !m_device.isNull() && !m_device.videoFormats().isEmpty(); }

    QList<TCaptureSetting> CaptureSettings() const override
    {
        QList<TCaptureSetting> settings;
        for (const QCameraFormat &format : m_device.videoFormats())
            settings.append(settingOf(format));
        return settings;
    }

    bool ApplyCaptureSetting(const TCaptureSetting &setting) override
    {
        for (const QCameraFormat &format : m_device.videoFormats()) {
            if (settingOf(format) == setting) {
                m_format = format;
                if (m_camera)
                    m_camera->setCameraFormat(format);
                return true;
            }
        }
        return false;
    }

    std::optional<TCaptureSetting> AppliedCaptureSetting() const override
    {
        const QCameraFormat format = m_camera ? m_camera->cameraFormat() : m_format;
        if (format.isNull())
            return std::nullopt;
        return settingOf(format);
    }

    void Activate() override
    {
        if (MakeCamera())
            m_camera->start();
    }
    void Deactivate() override
    {
        if (m_camera)
            m_camera->stop();
    }
    bool IsActive() const override { return m_camera && m_camera->isActive(); }

private:
    // The camera and its session are made when the camera is first started.
    bool MakeCamera()
    {
        if (m_camera)
            return true;
        if (!IsAvailable())
            return false;
        m_camera = new QCamera(m_device, m_owner);
        if (!m_format.isNull())
            m_camera->setCameraFormat(m_format);
        m_session = std::make_unique<QMediaCaptureSession>();
        m_sink = std::make_unique<QVideoSink>();
        m_session->setCamera(m_camera);
        m_session->setVideoSink(m_sink.get());
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_owner, [this](const QVideoFrame &frame) {
            if (!m_camera || !m_camera->isActive())
                return;
            const QImage image = frame.toImage();
            if (!image.isNull() && m_events.FrameReady)
                m_events.FrameReady(image);
        }, Qt::QueuedConnection);
        QObject::connect(m_camera, &QCamera::errorOccurred, m_owner, [this](QCamera::Error error, const QString &text) {
            if (error != QCamera::NoError && m_events.Failed)
                m_events.Failed(text);
        });
        return true;
    }

    QObject *m_owner;
    TCameraDeviceEvents m_events;
    QCameraDevice m_device;
    QCameraFormat m_format;
    QCamera *m_camera = nullptr;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
};

} // namespace

extern "C" Q_DECL_EXPORT ICameraDevice *TilloraCreateCameraDevice(QObject *owner, TCameraDeviceEvents events)
{
    return new TQtCameraDevice(owner, std::move(events));
}
