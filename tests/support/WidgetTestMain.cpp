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
    return RUN_ALL_TESTS();
}
