/*
 * Drives the visitor photo camera through an ICameraBackend. Setup makes or takes the backend once
 * and chooses its capture setting, RequestStart arms a single-shot timer that activates it, and
 * frames from the backend become the current frame. Close, called directly or on the backend's
 * Failed signal, stops a pending start, deactivates the camera and drops the frame, so TakePhoto
 * works only after a new frame has come. FrameChanged and StateChanged tell the view when to
 * redraw.
 */
#include "visitors/VisitorCamera.h"

#include "visitors/CameraBackend.h"

#include <algorithm>

// Delegates with an empty maker, so Setup creates no second backend, then attaches the given one.
TVisitorCamera::TVisitorCamera(ICameraBackend *backend, QObject *parent)
    : TVisitorCamera(TBackendMaker(), parent)
{
    AttachBackend(backend);
}

TVisitorCamera::TVisitorCamera(TBackendMaker makeBackend, QObject *parent)
    : QObject(parent)
    , m_makeBackend(std::move(makeBackend))
{
    m_startTimer.setSingleShot(true);
    // The timeout checks again, because the QPointer may have gone null or Setup found no camera.
    // An earlier failure text is cleared, so a new start shows no old error.
    connect(&m_startTimer, &QTimer::timeout, this, [this] {
        if (!m_backend || !m_setup.Available)
            return;
        m_failure.clear();
        m_backend->Activate();
        Q_EMIT StateChanged();
    });
}

void TVisitorCamera::AttachBackend(ICameraBackend *backend)
{
    m_backend = backend;
    if (!m_backend)
        return;
    // Reparenting makes the camera the backend's owner, and m_backend, a QPointer, turns null if
    // the backend is destroyed.
    m_backend->setParent(this);
    connect(m_backend, &ICameraBackend::FrameReady, this, &TVisitorCamera::FrameArrived);
    connect(m_backend, &ICameraBackend::Failed, this, [this](const QString &reason) {
        m_failure = reason;
        Close();
    });
}

void TVisitorCamera::Setup(double viewWidth, int preferredWidth, int preferredHeight, double preferredFps)
{
    if (m_setupDone)
        return;
    m_setupDone = true;
    m_setup = TSetup();
    if (m_makeBackend) {
        AttachBackend(m_makeBackend(this));
        // The maker is cleared after its one call, so a Setup after ResetSetup reuses the existing
        // backend.
        m_makeBackend = nullptr;
    }
    if (!m_backend || !m_backend->IsAvailable() || m_backend->CaptureSettings().isEmpty())
        return;
    m_setup.Available = true;
    const std::optional<TCaptureSetting> chosen =
        ChooseCaptureSetting(m_backend->CaptureSettings(), preferredWidth, preferredHeight, preferredFps);
    // When no setting is chosen or applying it fails, Applied and ResolutionText stay empty and
    // the camera keeps its own setting.
    if (chosen && m_backend->ApplyCaptureSetting(*chosen)) {
        m_setup.Applied = chosen;
        m_setup.ResolutionText = CaptureResolutionText(*chosen);
    }
    const std::optional<TCaptureSetting> inUse = m_backend->AppliedCaptureSetting();
    // The scale follows the setting actually in use, with width 0 when the backend reports none.
    m_setup.Scale = TargetFrameScale(inUse ? inUse->Width : 0, viewWidth);
    m_setup.TargetSize = TargetFrameSize(m_setup.Scale);
}

QString TVisitorCamera::StateText() const
{
    if (!m_failure.isEmpty())
        return QStringLiteral("De camera is gestopt: %1").arg(m_failure);
    if (m_setupDone && !m_setup.Available)
        return QStringLiteral("Geen camera gevonden. Sluit een camera aan om een pasfoto te maken.");
    return QString();
}

void TVisitorCamera::RequestStart()
{
    if (!m_setup.Available)
        return;
    // A repeated request restarts the timer and delays the start again; a negative delay counts as
    // 0.
    m_startTimer.start(std::max(0, StartDelayMs));
}

void TVisitorCamera::Close()
{
    m_startTimer.stop();
    if (m_backend && m_backend->IsActive())
        m_backend->Deactivate();
    m_frame = QImage();
    Q_EMIT FrameChanged();
    Q_EMIT StateChanged();
}

bool TVisitorCamera::IsActive() const
{
    return m_backend && m_backend->IsActive();
}

bool TVisitorCamera::CanTakePhoto() const
{
    return IsActive() && !m_frame.isNull();
}

QList<TCaptureSetting> TVisitorCamera::OfferedSettings() const
{
    return m_backend ? SettingsForList(m_backend->CaptureSettings()) : QList<TCaptureSetting>();
}

QImage TVisitorCamera::TakePhoto(const QRectF &targetInView, const QTransform &display) const
{
    if (!CanTakePhoto())
        return {};
    return CropVisitorPhoto(m_frame, targetInView, display);
}

void TVisitorCamera::FrameArrived(const QImage &frame)
{
    // A frame that was on its way when the camera closed is not shown.
    if (!IsActive())
        return;
    // The first frame of a session also turns CanTakePhoto on, hence the extra StateChanged.
    const bool first = m_frame.isNull();
    m_frame = frame;
    Q_EMIT FrameChanged();
    if (first)
        Q_EMIT StateChanged();
}
