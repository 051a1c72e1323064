#include "ui/uFormBase.h"
#include "support/WidgetTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the test from another folder with TILLORA_SCREENSHOT_DIR as given (unset when null),
// and puts both back.
class ScreenshotFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runFolder.isValid());
        previousFolder = QDir::currentPath();
        previousChoice = qgetenv("TILLORA_SCREENSHOT_DIR");
        hadChoice = qEnvironmentVariableIsSet("TILLORA_SCREENSHOT_DIR");
        ASSERT_TRUE(QDir::setCurrent(runFolder.path()));
    }
    void TearDown() override
    {
        QDir::setCurrent(previousFolder);
        if (hadChoice)
            qputenv("TILLORA_SCREENSHOT_DIR", previousChoice);
        else
            qunsetenv("TILLORA_SCREENSHOT_DIR");
    }
    bool runFolderIsEmpty() const { return QDir(runFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(); }

    QTemporaryDir runFolder;
    QString previousFolder;
    QByteArray previousChoice;
    bool hadChoice = false;
    QLabel widget{QStringLiteral("Kassa")};
};

} // namespace

// A screen test run from the source tree (as a test binary started by hand from the root is)
// leaves no picture there: without a chosen folder they go to the build folder.
TEST_F(ScreenshotFolderTest, WithoutAChoicePicturesGoToTheBuildFolderNotWhereTheTestRuns)
{
    qunsetenv("TILLORA_SCREENSHOT_DIR");
    const QString buildFolder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
    const QString folder = testsupport::screenshotFolder();
    EXPECT_TRUE(QFileInfo(folder).isAbsolute()) << folder.toStdString();
    EXPECT_TRUE(QDir::cleanPath(folder).startsWith(buildFolder + QLatin1Char('/'))) << folder.toStdString();

    const QString picture = QDir(folder).filePath(QStringLiteral("screenshot-folder-label-90x30.png"));
    QFile::remove(picture);
    testsupport::saveScreenshot(&widget, QStringLiteral("screenshot-folder"), QStringLiteral("label"), {90, 30});
    EXPECT_TRUE(QFileInfo::exists(picture)) << picture.toStdString();
    EXPECT_TRUE(runFolderIsEmpty());
    QFile::remove(picture);
}

TEST_F(ScreenshotFolderTest, AChosenFolderIsMadeAndTakesThePictures)
{
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    const QString folder = chosen.filePath(QStringLiteral("shots"));
    qputenv("TILLORA_SCREENSHOT_DIR", folder.toLocal8Bit());
    testsupport::saveScreenshot(&widget, QStringLiteral("screenshot-folder"), QStringLiteral("label"), {90, 30});
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("screenshot-folder-label-90x30.png"))));
    EXPECT_TRUE(runFolderIsEmpty());
}
