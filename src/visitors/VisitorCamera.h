#pragma once

#include "visitors/CameraBackend.h"
#include "visitors/CameraRules.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <optional>


// The camera side of the visitor photo without widgets: the set-up (capture setting,
// resolution text, target frame size), the delayed start, the live frame, closing, and the
// photo cut out of the frame. "Maak foto" may be used only while the camera runs and a frame
// of this session came, so a photo is never of a picture left from before.
class TVisitorCamera : public QObject {
    Q_OBJECT
public:
    // Takes the backend as its child.
    explicit TVisitorCamera(ICameraBackend *backend, QObject *parent = nullptr);
    // Makes the backend at the first set-up, so a till that never takes a photo never wakes
    // the camera stack.
    using TBackendMaker = std::function<ICameraBackend *(QObject *parent)>;
    explicit TVisitorCamera(TBackendMaker makeBackend, QObject *parent = nullptr);

    // The wait between the request and the start (the camera driver likes a moment).
    int StartDelayMs = 100;

    struct TSetup {
        bool Available = false;
        std::optional<TCaptureSetting> Applied;
        QString ResolutionText;     // "640 x 480"; empty when the camera keeps its own setting
        double Scale = 0;
        QSizeF TargetSize;          // in view coordinates
    };
    // Runs once until ResetSetup: applies the preferred setting, or the default choice.
    void Setup(double viewWidth, int preferredWidth, int preferredHeight, double preferredFps);
    bool SetupDone() const { return m_setupDone; }
    void ResetSetup() { m_setupDone = false; }
    const TSetup &SetupResult() const { return m_setup; }
    // The text shown where the live picture would be, empty when the camera can run.
    QString StateText() const;

    // Starts the camera after StartDelayMs when there is one; a Close before that cancels it.
    void RequestStart();
    // Switches off at once, drops the frame; "Maak foto" is off until the next start's frame.
    void Close();
    bool IsActive() const;
    bool StartPending() const { return m_startTimer.isActive(); }
    bool CanTakePhoto() const;
    const QImage &CurrentFrame() const { return m_frame; }
    QList<TCaptureSetting> OfferedSettings() const;
    ICameraBackend *Backend() const { return m_backend; }

    // The photo under the target frame of the current frame; null when it cannot be taken.
    QImage TakePhoto(const QRectF &targetInView, const QTransform &display) const;

Q_SIGNALS:
    void FrameChanged();
    void StateChanged();

private:
    void AttachBackend(ICameraBackend *backend);
    void FrameArrived(const QImage &frame);

    TBackendMaker m_makeBackend;

    QPointer<ICameraBackend> m_backend;
    QTimer m_startTimer;
    TSetup m_setup;
    bool m_setupDone = false;
    QString m_failure;
    QImage m_frame;
};
