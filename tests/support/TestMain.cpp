#include "platform/LocalZone.h"
#include <QGuiApplication>
#include <gtest/gtest.h>

// Engine tests run without widgets: a GUI application is enough for icons and pictures.
int main(int argc, char **argv)
{
    PinLocalZoneFile();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
