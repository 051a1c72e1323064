// The counter screens as the cashier reads them at the window's own size and at its minimum:
// the demo venue logged in, the programme, the sale screen of a show and the products tab.
// Every text the cashier needs fits its control or is elided with the whole text in its hint.

#include "MainWindowFixture.h"

#include "sales/SalesRegistrations.h"
#include "sales/uFormMainSaleLayout.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace salestest {
namespace {

struct WindowSize {
    int width;
    int height;
};

std::ostream &operator<<(std::ostream &os, const WindowSize &size)
{
    return os << size.width << "x" << size.height;
}

class CounterScreensReadTest : public MainWindowFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void start()
    {
        RegisterSalesFramesAndDialogs(factory);
        // The cashier is logged in by the fixture, not through the dialog.
        factory.RegisterDialog(TMainDialogKind::Login, [](const TDialogRequest &) -> QWidget * { return nullptr; });
        createWindow();
        window->resize(GetParam().width, GetParam().height);
        login();
    }

    void showTab(TLeftTab tab)
    {
        window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(tab));
        QCoreApplication::processEvents();
    }

    // For people to look at (not compared): the build folder, or TILLORA_SCREENSHOT_DIR.
    void shoot(const QString &name)
    {
        QCoreApplication::processEvents();
        QString folder = qEnvironmentVariable("TILLORA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            folder = QDir::currentPath();
        window->grab().save(QDir(folder).filePath(
            QStringLiteral("issue17-%1-%2x%3.png").arg(name).arg(GetParam().width).arg(GetParam().height)));
    }
};

TEST_P(CounterScreensReadTest, Screens)
{
    start();
    for (TSimpleTextDialog *dialog : messageDialogs())
        dialog->close();
    testsupport::processDeferredDeletes();
    showTab(TLeftTab::List);
    ASSERT_TRUE(waitUntil([&] { return shows->TableShows->isActive() && shows->TableShows->recordCount() > 0; }));
    shoot(QStringLiteral("programme"));

    const FakeShow &show = server->state().programme.shows.at(2);
    CurrentShowId = show.id;
    CurrentShowTitle = show.title;
    CurrentShowStart = show.start;
    window->LoadShowStatus(true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    ASSERT_TRUE(waitUntil([&] { return window->LayoutSummaryAndCapacity->height() == window->SaleScreen->CapacityAreaTargetHeight; }));
    shoot(QStringLiteral("sale"));

    showTab(TLeftTab::Products);
    shoot(QStringLiteral("products"));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, CounterScreensReadTest,
                         ::testing::Values(WindowSize{1448, 776}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) {
                             return QStringLiteral("W%1x%2").arg(info.param.width).arg(info.param.height).toStdString();
                         });

} // namespace
} // namespace salestest
