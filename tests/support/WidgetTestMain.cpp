#include "ApplicationLook.h"
#include "platform/LocalZone.h"
#include "ui/PlatformMessageBox.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    PinLocalZoneFile();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallPlatformMessageBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    // Every test starts from the look the application has now, whatever ran before it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::ApplicationLookKeeper);
    return RUN_ALL_TESTS();
}
