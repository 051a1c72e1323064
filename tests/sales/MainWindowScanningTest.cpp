// The entrance scanning is reachable from the running main window: F12 and the menu entry
// open it, and the keys it passes on reach the window.

#include "MainWindowFixture.h"
#include "payments/PaymentsRegistrations.h"
#include "payments/uFormScanning.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainWindowScanningTest : public salestest::MainWindowFixture {
protected:
    TfrmScanning *openScanning() const { return window->findChild<TfrmScanning *>(); }
};

TEST_F(MainWindowScanningTest, F12AndTheMenuOpenTheScanningDialogOverTheWindow)
{
    useAllTestFrames();
    RegisterPaymentsFramesAndDialogs(factory);
    createWindow();
    login();

    window->FormKeyDown(Qt::Key_F12, QString(), Qt::NoModifier, nullptr);
    TfrmScanning *dialog = openScanning();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->geometry(), window->rect());
    // F12 inside the dialog is not passed back; Escape closes it.
    QTest::keyClick(dialog, Qt::Key_F12);
    EXPECT_EQ(openScanning(), dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    testsupport::processDeferredDeletes();
    EXPECT_EQ(openScanning(), nullptr);

    window->UpdateMenuEntries();
    EXPECT_FALSE(window->btnMenuVXPlugInScan->isHidden());
    QTest::mouseClick(window->btnMenuVXPlugInScan, Qt::LeftButton);
    ASSERT_NE(openScanning(), nullptr);
    // A passed-on F4 reaches the window and closes the dialog.
    QTest::keyClick(openScanning(), Qt::Key_F4);
    testsupport::processDeferredDeletes();
    EXPECT_EQ(openScanning(), nullptr);
}

} // namespace
