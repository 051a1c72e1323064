// The visitor tab in the main window, as the cashier reads it at the window's own size and at
// its minimum: reached through the left tabs, each entry form's labels and buttons whole.

#include "MainWindowFixture.h"

#include "sales/SalesRegistrations.h"
#include "visitors/VisitorsRegistrations.h"
#include "visitors/uFrameVisitor.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>

#include <gtest/gtest.h>

using testsupport::WindowSize;

namespace salestest {
namespace {

class VisitorTabReadTest : public MainWindowFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    // No camera on the test machine: the passes form says so.
    TNoCamera noCamera;
};

} // namespace

TEST_P(VisitorTabReadTest, EachEntryFormReadsWhole)
{
    RegisterSalesFramesAndDialogs(factory);
    RegisterVisitorsFramesAndDialogs(factory);
    factory.RegisterDialog(TMainDialogKind::Login, [](const TDialogRequest &) -> QWidget * { return nullptr; });
    createWindow();
    window->resize(GetParam().width, GetParam().height);
    login();
    ASSERT_TRUE(window->IsLeftTabVisible(TLeftTab::Visitor));
    window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(TLeftTab::Visitor));
    QCoreApplication::processEvents();
    auto *frame = window->findChild<TFrameVisitor *>();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->isVisible());

    for (int tab = 0; tab < 3; ++tab) {
        frame->TabControl->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QString name = frame->TabControl->tabText(tab);
        SCOPED_TRACE(name.toStdString());
        int labels = 0;
        for (QLabel *label : frame->FieldList->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // A label that wraps reads whole when each of its words fits.
            const QStringList parts = label->wordWrap() ? label->text().split(u' ') : QStringList{label->text()};
            for (const QString &part : parts)
                testsupport::expectReadable(label->text(), label, part, label->width());
            ++labels;
        }
        EXPECT_GT(labels, 0);
        // Room to type: no edit squeezed to a sliver.
        for (QLineEdit *edit : frame->FieldList->findChildren<QLineEdit *>()) {
            if (edit->isVisible() && edit->objectName().startsWith(QStringLiteral("edt"))) {
                EXPECT_GE(edit->width(), 150) << edit->objectName().toStdString();
                const int right = edit->mapTo(frame->FieldList->viewport(), QPoint(edit->width(), 0)).x();
                EXPECT_LE(right, frame->FieldList->viewport()->width()) << edit->objectName().toStdString();
            }
        }
        EXPECT_GE(frame->TabControl->width(), frame->TabControl->sizeHint().width()) << "every form's tab shows";
        for (QAbstractButton *button : frame->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->text().size() > 1) {
                testsupport::expectReadable(button->text(), button, button->text(), button->width() - 8);
                // Nor is a button cut by the edge of the tab.
                EXPECT_LE(button->mapTo(frame, QPoint(button->width(), 0)).x(), frame->width()) << button->text().toStdString();
            }
        }
        testsupport::saveScreenshot(window, QStringLiteral("visitor-tab"), name, GetParam());
    }
    frame->TabControl->setCurrentIndex(int(TVisitorTab::Pass));
    EXPECT_TRUE(frame->lblCameraState->isVisible());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, VisitorTabReadTest,
                         ::testing::Values(WindowSize{1448, 776}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) {
                             return testsupport::WindowSizeName(info.param);
                         });

} // namespace salestest
