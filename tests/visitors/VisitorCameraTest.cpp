// The visitor photo camera: the arithmetic of setting, scale and crop, the camera side on its
// own with a still-image camera, and the camera in the visitor tab (start, close on a tab
// change or a new visitor, the settings list, no camera at all).

#include "VisitorFrameFixture.h"

#include "core/uDmHelper.h"
#include "visitors/CameraRules.h"
#include "visitors/CameraView.h"
#include "visitors/VisitorCamera.h"
#include "visitors/uFrameVisitor.h"

#include <QCamera>
#include <QLabel>
#include <QMediaDevices>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using visitorstest::DemoCamera;

// Counts a pixel as the colour when each of its red, green and blue channels is within 59 of it,
// so a pixel that is not an exact match still passes.
bool near(QRgb pixel, QColor colour)
{
    const QColor c = QColor::fromRgb(pixel);
    return std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60
        && std::abs(c.blue() - colour.blue()) < 60;
}

} // namespace

// With no preference (all zeros), the first small setting of DemoCamera is taken, 640 x 480 at 30.
// A preference that is offered is returned as asked, including a lower frame rate. An 800 x 600
// preference that is not offered gives an empty result. So does a list holding only 1920 x 1080,
// because it has no small setting to fall back on.
TEST(CameraRules, TheCaptureSettingIsThePreferredOneElseTheFirstSmallOne)
{
    EXPECT_EQ(ChooseCaptureSetting(DemoCamera, 0, 0, 0), (TCaptureSetting{640, 480, 30}));
    EXPECT_EQ(ChooseCaptureSetting(DemoCamera, 1280, 720, 30), (TCaptureSetting{1280, 720, 30}));
    EXPECT_EQ(ChooseCaptureSetting(DemoCamera, 640, 480, 15), (TCaptureSetting{640, 480, 15}));
    EXPECT_FALSE(ChooseCaptureSetting(DemoCamera, 800, 600, 30)) << "no longer offered: the camera keeps its own";
    EXPECT_FALSE(ChooseCaptureSetting({{1920, 1080, 30}}, 0, 0, 0));
    EXPECT_EQ(CaptureResolutionText({640, 480, 30}), QStringLiteral("640 x 480"));
}

TEST(CameraRules, TheSettingsListOffersThirtyFramesOrMore)
{
    // Only three of DemoCamera's settings reach the list; index 1 is the 640 x 480 one.
    const QList<TCaptureSetting> listed = SettingsForList(DemoCamera);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(CaptureSettingLine(listed.at(1)), QStringLiteral("breed: 640 x Hoog: 480 (fps  30)"));
    // A fractional 29.97 fps is shown as 30 in the line, with the same two spaces after "fps".
    EXPECT_EQ(CaptureSettingLine({320, 240, 29.97}), QStringLiteral("breed: 320 x Hoog: 240 (fps  30)"));
}

TEST(CameraRules, TheTargetFrameScalesWithTheViewAndTheCropLandsOnTheMarker)
{
    // With these arguments the scale is about 1.726, which gives a target frame of about 240 x
    // 308.
    const double scale = TargetFrameScale(640, 445);
    EXPECT_NEAR(scale, 1.726, 0.001);
    const QSizeF target = TargetFrameSize(scale);
    EXPECT_EQ(qRound(target.width()), 240);
    EXPECT_EQ(qRound(target.height()), 308);
    // A zero scale gives an empty target, and a zero first argument gives scale 0, so neither case
    // yields a frame to crop.
    EXPECT_TRUE(TargetFrameSize(0).isEmpty());
    EXPECT_EQ(TargetFrameScale(0, 445), 0);

    // The grid puts a red marker at the frame's centre and a blue one 100 frame pixels to its
    // right, as the blueX arithmetic below relies on.
    const QImage frame = TFakeCameraBackend::MarkerGrid(QSize(640, 480));
    const QSizeF view(445, 400);
    const QTransform display = CameraDisplayTransform(frame.size(), view);
    const QImage photo = CropVisitorPhoto(frame, TargetFrameRect(view, target), display);
    // The crop is 414 x 532, about 1.725 times the 240 x 308 target. Its centre (207, 266) must
    // land on the red marker.
    ASSERT_EQ(photo.size(), QSize(414, 532));
    EXPECT_TRUE(near(photo.pixel(207, 266), Qt::red));
    // The blue marker lies 100 frame pixels to the right: 100 / (445/640) view pixels, and
    // the photo is 414 / 240 times the target frame.
    const int blueX = qRound(207 + 100 * (445.0 / 640) * (414 / target.width()));
    EXPECT_TRUE(near(photo.pixel(blueX, 266), Qt::blue)) << blueX;
    // A null frame gives a null photo rather than a crop of nothing.
    EXPECT_TRUE(CropVisitorPhoto(QImage(), TargetFrameRect(view, target), display).isNull());
}

TEST(VisitorCamera, StartsAfterTheDelayAndClosingDropsTheFrameAndThePhotoButton)
{
    auto *backend = new TFakeCameraBackend(DemoCamera);
    // StartDelayMs is set to zero so the test does not wait a real delay, yet the start is still
    // deferred (checked just below).
    TVisitorCamera camera(backend);
    camera.StartDelayMs = 0;
    // The zeros match ChooseCaptureSetting's no-preference call, so the resolution text is the 640
    // x 480 fallback and the state text stays empty.
    camera.Setup(445, 0, 0, 0);
    EXPECT_TRUE(camera.SetupResult().Available);
    EXPECT_EQ(camera.SetupResult().ResolutionText, QStringLiteral("640 x 480"));
    EXPECT_TRUE(camera.StateText().isEmpty());

    camera.RequestStart();
    // Even at zero delay RequestStart does not activate the backend in the same call; it becomes
    // active only inside waitUntil.
    EXPECT_FALSE(backend->IsActive()) << "the start waits its delay";
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend->IsActive(); }));
    EXPECT_FALSE(camera.CanTakePhoto()) << "no frame yet";
    // CanTakePhoto needs a delivered frame, not just an active backend, so PlayFrame comes before
    // the check.
    ASSERT_TRUE(backend->PlayFrame());
    EXPECT_TRUE(camera.CanTakePhoto());
    EXPECT_EQ(camera.CurrentFrame().size(), QSize(640, 480));

    // Close stops the backend and drops the frame. After it, TakePhoto returns a null image for
    // any rectangle.
    camera.Close();
    EXPECT_FALSE(backend->IsActive());
    EXPECT_TRUE(camera.CurrentFrame().isNull());
    EXPECT_FALSE(camera.CanTakePhoto());
    EXPECT_TRUE(camera.TakePhoto(QRectF(0, 0, 100, 100), QTransform()).isNull());

    // A start asked for and closed before its delay never happens.
    camera.StartDelayMs = 50;
    // With a 50 ms delay the start is still pending when Close runs. Close must cancel it, or the
    // backend would come up after the camera was closed.
    camera.RequestStart();
    EXPECT_TRUE(camera.StartPending());
    camera.Close();
    EXPECT_FALSE(camera.StartPending());
    EXPECT_FALSE(backend->IsActive());
}

TEST(VisitorCamera, NoCameraIsAStateWithAClearText)
{
    // A backend with an empty settings list counts as no camera: Setup reports it unavailable and
    // RequestStart does nothing.
    TVisitorCamera camera(new TFakeCameraBackend({}));
    camera.Setup(445, 0, 0, 0);
    EXPECT_FALSE(camera.SetupResult().Available);
    EXPECT_EQ(camera.StateText(), QStringLiteral("Geen camera gevonden. Sluit een camera aan om een pasfoto te maken."));
    camera.RequestStart();
    EXPECT_FALSE(camera.IsActive());

    auto *failing = new TFakeCameraBackend(DemoCamera);
    TVisitorCamera stopped(failing);
    stopped.StartDelayMs = 0;
    stopped.Setup(445, 0, 0, 0);
    stopped.RequestStart();
    ASSERT_TRUE(testsupport::waitUntil([&] { return failing->IsActive(); }));
    // A Failed signal from a running backend makes the camera inactive and puts the reason after
    // "De camera is gestopt: ".
    Q_EMIT failing->Failed(QStringLiteral("apparaat losgekoppeld"));
    EXPECT_FALSE(stopped.IsActive());
    EXPECT_EQ(stopped.StateText(), QStringLiteral("De camera is gestopt: apparaat losgekoppeld"));
}

// The system's camera: nothing of the media stack's camera side is made before the camera is
// started, and a machine without a camera never makes it (no pipeline, no errors at start).
// The camera plugin beside the program opens on the first camera.
TEST(SystemCamera, TheCameraIsMadeOnlyWhenAnExistingOneIsStarted)
{
    QObject owner;
    // Creating the system backend must not create a QCamera child or a plugin error; the camera
    // object is made only on an activation that finds a camera.
    ICameraBackend *backend = CreateSystemCameraBackend(&owner);
    EXPECT_EQ(CameraPluginError(), QString());
    EXPECT_TRUE(backend->findChildren<QCamera *>().isEmpty());
    // The remaining checks need a machine with no video input, so they are skipped where one
    // exists.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    EXPECT_FALSE(backend->IsAvailable());
    EXPECT_TRUE(backend->CaptureSettings().isEmpty());
    EXPECT_FALSE(backend->ApplyCaptureSetting({640, 480, 30}));
    EXPECT_FALSE(backend->AppliedCaptureSetting().has_value());
    // Activate without a camera leaves the backend inactive and still creates no QCamera.
    backend->Activate();
    EXPECT_FALSE(backend->IsActive());
    EXPECT_TRUE(backend->findChildren<QCamera *>().isEmpty());
}

namespace {

// Each test starts logged in and preloaded. frame() builds the visitor frame, passes() switches to
// the Pass tab, and running() waits for the fixture's camera to exist and be active; camera is
// null until the Pass tab wakes it.
class VisitorCameraFrameTest : public visitorstest::VisitorFrameFixture {
protected:
    void SetUp() override
    {
        VisitorFrameFixture::SetUp();
        login();
        preLoad();
    }

    TFrameVisitor *frame() { return createFrame(); }

    void passes() { m_frame->TabControl->setCurrentIndex(int(TVisitorTab::Pass)); }
    bool running() { return testsupport::waitUntil([&] { return camera && camera->IsActive(); }); }
};

} // namespace

TEST_F(VisitorCameraFrameTest, ThePassesFormRunsTheCameraAndEveryOtherFormOrANewVisitorClosesIt)
{
    TFrameVisitor *f = frame();
    EXPECT_FALSE(camera) << "the camera stack is not woken before the passes form";
    passes();
    ASSERT_TRUE(running());
    EXPECT_TRUE(f->btnCameraSettings->isVisible());
    EXPECT_EQ(f->lblResolution->text(), QStringLiteral("640 x 480"));
    ASSERT_TRUE(camera->PlayFrame());
    EXPECT_TRUE(f->btnTakePhoto->isEnabled());
    EXPECT_EQ(f->CameraView->Frame().size(), QSize(640, 480));

    // Taking a photo crops the live frame the same way as the CameraRules test, so it gives the
    // same 414 x 532 size with red at the centre.
    QTest::mouseClick(f->btnTakePhoto, Qt::LeftButton);
    const QImage photo = f->PreviewPicture();
    ASSERT_EQ(photo.size(), QSize(414, 532));
    EXPECT_TRUE(near(photo.pixel(207, 266), Qt::red)) << "the marker under the target frame's centre";

    // Any other tab closes the camera and clears the frame, so the photo button cannot capture an
    // old picture.
    f->TabControl->setCurrentIndex(int(TVisitorTab::Normal));
    EXPECT_FALSE(camera->IsActive());
    EXPECT_FALSE(f->btnTakePhoto->isEnabled()) << "no photo of a picture left from before";
    EXPECT_TRUE(f->CameraView->Frame().isNull());

    passes();
    ASSERT_TRUE(running());
    // Returning to Pass starts the same backend a second time rather than keeping it running.
    EXPECT_EQ(camera->Activations(), 2);
    ASSERT_TRUE(camera->PlayFrame());
    f->CloseCamera(false);
    EXPECT_FALSE(f->btnTakePhoto->isEnabled());

    // A new visitor: the photo and the live picture of the previous one are gone.
    f->Bind();
    EXPECT_EQ(f->PreviewPicture().width(), 1);
    EXPECT_TRUE(f->CameraView->Frame().isNull());
    EXPECT_FALSE(f->btnTakePhoto->isEnabled());
}

TEST_F(VisitorCameraFrameTest, TheSettingsListKeepsTheChoiceAndSetsTheCameraUpAgain)
{
    TFrameVisitor *f = frame();
    passes();
    ASSERT_TRUE(running());
    // Opening the settings list closes the camera. Clicking item 0 hides the list, stores 1280 x
    // 720 in the settings table, updates the label and restarts the camera with that setting
    // applied.
    QTest::mouseClick(f->btnCameraSettings, Qt::LeftButton);
    EXPECT_FALSE(camera->IsActive()) << "the list closes the camera";
    ASSERT_EQ(f->lstCameraSettings->count(), 3);
    EXPECT_EQ(f->lstCameraSettings->item(0)->text(), QStringLiteral("breed: 1280 x Hoog: 720 (fps  30)"));
    Q_EMIT f->lstCameraSettings->itemClicked(f->lstCameraSettings->item(0));
    EXPECT_FALSE(f->lstCameraSettings->isVisible());
    EXPECT_EQ(dmHelper->TableSettings->asInteger(QStringLiteral("CameraPreferredWidth")), 1280);
    EXPECT_EQ(dmHelper->TableSettings->asInteger(QStringLiteral("CameraPreferredHeight")), 720);
    EXPECT_EQ(f->lblResolution->text(), QStringLiteral("1280 x 720"));
    ASSERT_TRUE(running());
    EXPECT_EQ(camera->AppliedCaptureSetting(), (TCaptureSetting{1280, 720, 30}));
}

TEST_F(VisitorCameraFrameTest, APreferredSettingNoLongerOfferedLeavesTheCamerasOwn)
{
    // A stored preference of 800 x 600 at 30 fps is not offered by DemoCamera. The camera then
    // runs on its own setting with no label and no applied setting.
    MemTable *settings = helper->TableSettings;
    settings->edit();
    settings->setValue(QStringLiteral("CameraPreferredWidth"), 800);
    settings->setValue(QStringLiteral("CameraPreferredHeight"), 600);
    settings->setValue(QStringLiteral("CameraPreferredFPS"), 30.0);
    settings->post();
    TFrameVisitor *f = frame();
    passes();
    ASSERT_TRUE(running());
    EXPECT_FALSE(f->lblResolution->isVisible());
    EXPECT_FALSE(camera->AppliedCaptureSetting());
}

TEST_F(VisitorCameraFrameTest, WithoutACameraThePassesFormSaysSo)
{
    // Clearing the fixture's camera settings gives a backend with no camera. The Pass tab then
    // shows the state text, hides the settings button and disables the photo button.
    cameraSettings.clear();
    TFrameVisitor *f = frame();
    passes();
    EXPECT_TRUE(f->lblCameraState->isVisible());
    EXPECT_EQ(f->lblCameraState->text(),
              QStringLiteral("Geen camera gevonden. Sluit een camera aan om een pasfoto te maken."));
    EXPECT_FALSE(f->btnCameraSettings->isVisible());
    EXPECT_FALSE(f->btnTakePhoto->isEnabled());
}
