// The visitor tab's camera side: the photo column with the live view and its target frame,
// the capture settings, "Maak foto" and the preview of the photo the next save uploads.

#include "visitors/uFrameVisitor.h"

#include "core/uDmHelper.h"
#include "platform/MemTable.h"
#include "ui/TLComponents.h"
#include "visitors/CameraBackend.h"
#include "visitors/CameraView.h"
#include "visitors/VisitorCamera.h"
#include "visitors/VisitorPhotoUpload.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QGraphicsOpacityEffect>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so every frame shares one factory and it exists before any caller needs
// it; it stays empty until SetCameraBackendFactory fills it.
std::function<ICameraBackend *(QObject *)> &cameraBackendFactory()
{
    static std::function<ICameraBackend *(QObject *)> factory;
    return factory;
}

// The fixed size of the preview label; with scaled contents on, the taken photo is stretched to
// exactly 60 by 81 pixels whatever its own size.
constexpr int ThumbWidth = 60;
constexpr int ThumbHeight = 81;

} // namespace

// Only cameras created after this call see the new factory, because CreateCamera reads it once; an
// empty function brings back the system backend there.
void TFrameVisitor::SetCameraBackendFactory(std::function<ICameraBackend *(QObject *parent)> factory)
{
    cameraBackendFactory() = std::move(factory);
}

// Everything on the overlay starts hidden and is shown by SetupCameraHUD or the camera's state
// signal. The grid puts the resolution at top left, the settings button at top right, the state
// text and settings list in the stretching middle row, and the thumbnail at bottom left.
QWidget *TFrameVisitor::CreatePhotoColumn()
{
    PhotoColumn = new QWidget(this);
    PhotoColumn->setObjectName(QStringLiteral("PhotoColumn"));
    auto *layout = new QVBoxLayout(PhotoColumn);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(QStringLiteral("Live Web Cam"), PhotoColumn);
    heading->setObjectName(QStringLiteral("lblCameraHeading"));
    layout->addWidget(heading);

    CameraView = new TCameraView(PhotoColumn);
    layout->addWidget(CameraView, 1);
    auto *overlay = new QGridLayout(CameraView);
    overlay->setContentsMargins(6, 6, 6, 6);
    lblResolution = new QLabel(CameraView);
    lblResolution->setObjectName(QStringLiteral("lblResolution"));
    lblResolution->setStyleSheet(QStringLiteral("color: white; font-size: 9pt;"));
    lblResolution->hide();
    overlay->addWidget(lblResolution, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    btnCameraSettings = new QToolButton(CameraView);
    btnCameraSettings->setObjectName(QStringLiteral("btnCameraSettings"));
    btnCameraSettings->setText(QStringLiteral("⚙"));
    btnCameraSettings->setToolTip(QStringLiteral("Camera-instellingen"));
    btnCameraSettings->hide();
    overlay->addWidget(btnCameraSettings, 0, 1, Qt::AlignRight | Qt::AlignTop);
    lstCameraSettings = new QListWidget(CameraView);
    lstCameraSettings->setObjectName(QStringLiteral("lstCameraSettings"));
    lstCameraSettings->hide();
    overlay->addWidget(lstCameraSettings, 1, 1, Qt::AlignRight | Qt::AlignTop);
    lblCameraState = new QLabel(CameraView);
    lblCameraState->setObjectName(QStringLiteral("lblCameraState"));
    lblCameraState->setWordWrap(true);
    lblCameraState->setAlignment(Qt::AlignCenter);
    lblCameraState->setStyleSheet(QStringLiteral("color: white;"));
    lblCameraState->hide();
    overlay->addWidget(lblCameraState, 1, 0, 1, 2);
    overlay->setRowStretch(1, 1);
    PreviewThumb = new QLabel(CameraView);
    PreviewThumb->setObjectName(QStringLiteral("PreviewThumb"));
    PreviewThumb->setFixedSize(ThumbWidth, ThumbHeight);
    PreviewThumb->setScaledContents(true);
    PreviewThumb->hide();
    overlay->addWidget(PreviewThumb, 2, 0, Qt::AlignLeft | Qt::AlignBottom);

    btnTakePhoto = new TTLButton(QStringLiteral("Maak foto"), TTLButtonType::btNormalButton, PhotoColumn);
    btnTakePhoto->setObjectName(QStringLiteral("btnTakePhoto"));
    // Stays disabled until the camera's state reports that a photo can be taken.
    btnTakePhoto->setEnabled(false);
    layout->addWidget(btnTakePhoto, 0, Qt::AlignHCenter);
    // UpdatePhotoLayout shows the column, and only on the passes tab.
    PhotoColumn->hide();
    return PhotoColumn;
}

void TFrameVisitor::CreateCamera()
{
    // The backend source is fixed here for the lifetime of this camera.
    fCamera = new TVisitorCamera(cameraBackendFactory() ? cameraBackendFactory() : &CreateSystemCameraBackend, this);
    connect(fCamera, &TVisitorCamera::FrameChanged, this, [this] { CameraView->SetFrame(fCamera->CurrentFrame()); });
    connect(fCamera, &TVisitorCamera::StateChanged, this, [this] {
        // Keeps the button and the state text in step with the camera; once it is active the
        // target frame is shown, which ends any hiding asked for in RequestCameraAndStart.
        btnTakePhoto->setEnabled(fCamera->CanTakePhoto());
        const QString state = fCamera->StateText();
        lblCameraState->setText(state);
        lblCameraState->setVisible(!state.isEmpty());
        if (fCamera->IsActive())
            CameraView->SetTargetVisible(true);
    });
    connect(btnCameraSettings, &QToolButton::clicked, this, [this] { ShowCameraSettings(); });
    connect(lstCameraSettings, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { CameraSettingChosen(lstCameraSettings->row(item)); });
    connect(btnTakePhoto, &QToolButton::clicked, this, [this] { TakePhoto(); });
    // A till that goes to the background lets go of the camera.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Inactive, hidden and suspended all close the camera; nothing in this handler starts it
        // again.
        if (state != Qt::ApplicationActive)
            CloseCamera(true);
    });
}

void TFrameVisitor::UpdatePhotoLayout()
{
    // The photo column belongs to the passes form alone.
    PhotoColumn->setVisible(ActiveTab() == TVisitorTab::Pass);
}

void TFrameVisitor::SetupCameraHUD()
{
    // Setup runs once per camera; CameraSettingChosen calls ResetSetup first so that a new
    // preference is applied.
    if (fCamera->SetupDone())
        return;
    // Without a settings row all three preferences go to Setup as zero.
    MemTable *settings = dmHelper ? dmHelper->TableSettings : nullptr;
    const bool hasSettings = settings && settings->isActive() && !settings->isEmpty();
    const int preferredWidth = hasSettings ? settings->asInteger(QStringLiteral("CameraPreferredWidth")) : 0;
    const int preferredHeight = hasSettings ? settings->asInteger(QStringLiteral("CameraPreferredHeight")) : 0;
    const double preferredFps = hasSettings ? settings->asFloat(QStringLiteral("CameraPreferredFPS")) : 0;
    // The view's width before it was ever shown is its layout's guess; the column is half
    // the frame.
    const double viewWidth = CameraView->isVisible() ? CameraView->width() : std::max(1, width() / 2 - 10);
    fCamera->Setup(viewWidth, preferredWidth, preferredHeight, preferredFps);
    const TVisitorCamera::TSetup &setup = fCamera->SetupResult();
    // A list left open by ShowCameraSettings is closed with the new setup.
    lstCameraSettings->hide();
    btnCameraSettings->setVisible(setup.Available);
    lblResolution->setText(setup.ResolutionText);
    lblResolution->setVisible(!setup.ResolutionText.isEmpty());
    CameraView->SetTargetSize(setup.TargetSize);
    const QString state = fCamera->StateText();
    lblCameraState->setText(state);
    lblCameraState->setVisible(!state.isEmpty());
}

void TFrameVisitor::RequestCameraAndStart()
{
    // Qt asks no permission of its own on this platform; the camera starts when there is one.
    CameraView->SetTargetVisible(!fPhotoTargetHiddenUntilStart || fCamera->IsActive());
    fCamera->RequestStart();
}

void TFrameVisitor::CloseCamera(bool Direct)
{
    // Both ways of closing do the same here.
    Q_UNUSED(Direct);
    // Null until CreateCamera has run.
    if (!fCamera)
        return;
    fCamera->Close();
    // Disabled at once, without waiting for a state signal.
    btnTakePhoto->setEnabled(false);
}

void TFrameVisitor::ShowCameraSettings()
{
    // The stream stays closed while the list is open, until a setting is chosen or the passes form
    // is built again.
    CloseCamera(true);
    lstCameraSettings->clear();
    for (const TCaptureSetting &setting : fCamera->OfferedSettings()) {
        new QListWidgetItem(CaptureSettingLine(setting), lstCameraSettings);
    }
    // With nothing offered the list stays hidden and the camera stays closed.
    lstCameraSettings->setVisible(lstCameraSettings->count() > 0);
}

void TFrameVisitor::CameraSettingChosen(int row)
{
    const QList<TCaptureSetting> offered = fCamera->OfferedSettings();
    // The row is an index into the offered list, so an out-of-range row, such as -1, is ignored.
    if (row < 0 || row >= offered.size())
        return;
    const TCaptureSetting chosen = offered.at(row);
    // SetupCameraHUD reads the preference back from this table, so the choice reaches the camera
    // through this write.
    if (dmHelper && dmHelper->TableSettings->isActive() && !dmHelper->TableSettings->isEmpty()) {
        MemTable *settings = dmHelper->TableSettings;
        settings->edit();
        settings->setValue(QStringLiteral("CameraPreferredWidth"), chosen.Width);
        settings->setValue(QStringLiteral("CameraPreferredHeight"), chosen.Height);
        settings->setValue(QStringLiteral("CameraPreferredFPS"), chosen.Fps);
        settings->post();
        dmHelper->SaveSettings();
    }
    lstCameraSettings->hide();
    lstCameraSettings->clear();
    // Reset, then setup, then start: without the reset SetupCameraHUD would return early and keep
    // the old capture size.
    fCamera->ResetSetup();
    SetupCameraHUD();
    RequestCameraAndStart();
}

void TFrameVisitor::TakePhoto()
{
    // Hidden first; when the capture gives a null image it stays hidden and the previous photo
    // stays the one to upload.
    PreviewThumb->hide();
    const QImage photo = fCamera->TakePhoto(CameraView->TargetRect(), CameraView->DisplayTransform());
    if (photo.isNull())
        return;
    fPreviewPicture = photo;
    PreviewThumb->setPixmap(QPixmap::fromImage(photo));
    // Setting a new effect makes Qt delete the effect from the previous photo; the animation
    // deletes itself when the 200 ms fade ends.
    auto *fade = new QGraphicsOpacityEffect(PreviewThumb);
    PreviewThumb->setGraphicsEffect(fade);
    auto *animation = new QPropertyAnimation(fade, "opacity", PreviewThumb);
    animation->setDuration(200);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    PreviewThumb->show();
}

void TFrameVisitor::ClearPhotoPreview()
{
    // Nothing of the previous visitor stays: neither the taken photo nor a live frame.
    fPreviewPicture = QImage(1, 1, QImage::Format_RGB32);
    PreviewThumb->hide();
    // Removes the old pixmap so that no later show can display it.
    PreviewThumb->clear();
}
