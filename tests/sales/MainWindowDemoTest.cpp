// What a newcomer does in the demo: the real login dialog over the main window, the demo
// member remembered in the settings, the cashier's name and password typed, and the main
// window of the demo venue with its programme loaded.

#include "MainWindowFixture.h"

#include "core/Helpers.h"
#include "ui/uFormLogin.h"
#include "core/Utils.h"
#include "sales/NotificationBanner.h"
#include "sales/SalesRegistrations.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace salestest {
namespace {

class MainWindowDemoTest : public MainWindowFixture {};

TEST_F(MainWindowDemoTest, DemoCashierLogsInAndSeesTheVenueWithItsProgramme)
{
    setting(QStringLiteral("UseLAN"), true);
    setting(QStringLiteral("LAN_SERVER_SELECTED"), QStringLiteral("127.0.0.1:%1").arg(server->port()));
    setting(QStringLiteral("MemberName"), QStringLiteral("DEMO"));
    setting(QStringLiteral("MemberPassword"), QStringLiteral("demo"));
    RegisterSalesFramesAndDialogs(factory);
    createWindow();

    QPointer<TformLogin> login = window->findChild<TformLogin *>();
    ASSERT_TRUE(login);
    int terminations = 0;
    login->TerminateApplication = [&] { ++terminations; };
    // The remembered member logs in by itself; the cashier lands on the user page.
    ASSERT_TRUE(waitUntil([&] { return login->tbUserName->isVisible() && login->cmbTillora->count() == 3; }));
    login->cmbTillora->setCurrentIndex(login->cmbTillora->findText(QStringLiteral("Kassa Foyer")));
    login->tbUserName->setText(QStringLiteral("kassa"));
    login->tbUserPw->setText(QStringLiteral("kassa"));
    QTest::mouseClick(login->btnLoginUser, Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return !login && window->fTilloraState.isEmpty() && !window->IsBusyMaskShown(); }));
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(window->IsLoginMaskShown());
    EXPECT_FALSE(window->IsFormModalMaskShown() && messageDialogs().isEmpty());
    EXPECT_EQ(window->TitleText(), QStringLiteral("Kassa: Kassa Foyer - Gebruiker: Kees Kassa"));
    // The programme arrives in the list or, for a member with the matrix, in the day view.
    const auto seen = [](const TdmShows *module) {
        return module && module->TableShows->isActive() && module->TableShows->recordCount() > 0;
    };
    ASSERT_TRUE(waitUntil([&] { return seen(shows.get()) || seen(dmShowsOneDay); }));

    // The demo runs on the LAN server setting, so the cashier is warned about it.
    ASSERT_EQ(messageDialogs().size(), 1);
    EXPECT_EQ(messageDialogs().front()->Caption(), QStringLiteral("Opgelet"));
    messageDialogs().front()->close();
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(window->IsFormModalMaskShown());

    // For a look at the window: TILLORA_SCREENSHOT_DIR=/tmp ctest -R Demo
    const QString shots = qEnvironmentVariable("TILLORA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        SendNotification(QStringLiteral("Welkom bij Theater De Demo"), TNotificationType::Information);
        window->LayoutNotifyContainer->FinishSlide();
        window->grab().save(QDir(shots).filePath(QStringLiteral("tillora-mainwindow.png")));
    }
}

// A wrong member password: whichever way the cashier puts the error box away, the next keys go
// into the password field the dialog had, never into the search box behind it in clear text.
TEST_F(MainWindowDemoTest, AfterTheLoginErrorBoxTypingGoesBackIntoTheLoginField)
{
    setting(QStringLiteral("UseLAN"), true);
    setting(QStringLiteral("LAN_SERVER_SELECTED"), QStringLiteral("127.0.0.1:%1").arg(server->port()));
    RegisterSalesFramesAndDialogs(factory);
    createWindow();
    QPointer<TformLogin> login = window->findChild<TformLogin *>();
    ASSERT_TRUE(login);
    login->TerminateApplication = [] {};
    ASSERT_TRUE(waitUntil([&] { return login->tbMemberLoginName->isVisible() && !login->IsLoadDataBusy(); }));

    struct Case {
        const char *name;
        std::function<void(TSimpleTextDialog *)> putAway;
    };
    const Case cases[] = {
        {"OK", [](TSimpleTextDialog *box) { QTest::mouseClick(box->btnYes, Qt::LeftButton); }},
        // As a keyboard does it: the release goes wherever the focus is once the box closed.
        {"Enter",
         [](TSimpleTextDialog *) {
             QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
             QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
         }},
        {"Escape", [](TSimpleTextDialog *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    };
    int logins = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        login->tbMemberLoginName->setText(QStringLiteral("DEMO"));
        login->tbMemberPw->setText(QStringLiteral("fout"));
        login->tbMemberPw->setFocus();
        QTest::keyClick(login->tbMemberPw, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !messageDialogs().isEmpty() && !login->IsBusyMaskShown(); }));
        TSimpleTextDialog *box = messageDialogs().back();
        EXPECT_TRUE(box->IsAlertShown());
        ASSERT_TRUE(waitUntil([&] { return !box->IsLoadDataBusy(); }));
        EXPECT_TRUE(box->isAncestorOf(QApplication::focusWidget()));
        c.putAway(box);
        testsupport::processDeferredDeletes();
        ASSERT_TRUE(messageDialogs().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), login->tbMemberPw);
        EXPECT_EQ(int(server->requestsFor(QStringLiteral("Loginmember")).size()), ++logins) << "the key that closed the box does not log in again";

        login->tbMemberPw->clear();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("geheim"));
        EXPECT_EQ(login->tbMemberPw->text(), QStringLiteral("geheim"));
        EXPECT_TRUE(window->tbSearch->text().isEmpty()) << window->tbSearch->text().toStdString();
    }

    // Should the focus slip behind the dialog all the same, the keys still go to the dialog.
    window->tbSearch->setFocus();
    login->tbMemberPw->clear();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("geheim"));
    EXPECT_TRUE(window->tbSearch->text().isEmpty()) << window->tbSearch->text().toStdString();
    EXPECT_TRUE(login->isAncestorOf(QApplication::focusWidget()));
}

} // namespace
} // namespace salestest
