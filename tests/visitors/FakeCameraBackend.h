#pragma once

#include "visitors/CameraBackend.h"

// A camera without a device: it plays one still picture, a grid of 40-pixel squares with a
// red marker at the centre of the frame and a blue one 100 pixels to its right, at the
// resolution of the applied setting. Frames come when asked (PlayFrame), so a test decides
// when a frame arrives and never waits for one.
class TFakeCameraBackend : public ICameraBackend {
    Q_OBJECT
public:
    // No settings: no camera.
    explicit TFakeCameraBackend(QList<TCaptureSetting> settings, QObject *parent = nullptr);

    static QImage MarkerGrid(const QSize &size);
    static constexpr int BlueMarkerOffset = 100;

    bool IsAvailable() const override { return !m_settings.isEmpty(); }
    QList<TCaptureSetting> CaptureSettings() const override { return m_settings; }
    bool ApplyCaptureSetting(const TCaptureSetting &setting) override;
    std::optional<TCaptureSetting> AppliedCaptureSetting() const override { return m_applied; }
    void Activate() override;
    void Deactivate() override { m_active = false; }
    bool IsActive() const override { return m_active; }

    // Hands one frame over when the camera is active; false otherwise.
    bool PlayFrame();
    int Activations() const { return m_activations; }

private:
    QList<TCaptureSetting> m_settings;
    std::optional<TCaptureSetting> m_applied;
    bool m_active = false;
    int m_activations = 0;
};
