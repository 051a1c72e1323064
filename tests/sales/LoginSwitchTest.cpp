// Log-outs and log-ins across tills and users through the whole main window as the program
// builds it, the real login dialog included (the remembered member logs itself in, the cashier
// picks the till and types name and password). Every request, as the fake server receives it,
// speaks for the login that made it: from the moment a user login is accepted, its till and
// user (TilloraId, AccountId), until the next user login is accepted (what the log-out's reset
// still asks is the leaving user's); before the first login no user ("1", "18"). The server,
// which refuses a request made in another login's name, refuses none.

#include "MainWindowFixture.h"

#include "sales/NotificationBanner.h"
#include "ui/DialogOverHost.h"
#include "ui/uFormLogin.h"

#include <QKeyEvent>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace salestest {
namespace {

struct TLogin {
    int tillId;
    const char *user;
};

struct TSwitchCase {
    const char *name;
    QList<TLogin> logins; // one after the other, each ended by the menu's "Uitloggen" but the last
};

void PrintTo(const TSwitchCase &c, std::ostream *os) { *os << c.name; }

// Who a request speaks for.
struct TSpeaker {
    QString accountId;
    QString tillId;
    bool operator==(const TSpeaker &o) const { return accountId == o.accountId && tillId == o.tillId; }
};

std::ostream &operator<<(std::ostream &os, const TSpeaker &s)
{
    return os << "AccountId " << s.accountId.toStdString() << ", TilloraId " << s.tillId.toStdString();
}

const TSpeaker NoUser{QStringLiteral("1"), QStringLiteral("18")};

class LoginSwitchTest : public MainWindowFixture, public ::testing::WithParamInterface<TSwitchCase> {
protected:
    TNoCamera noCamera;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The login dialog chooses the server as at a venue: its production host is the fake.
        ServerHost = QStringLiteral("localhost:%1").arg(server->port());
        setting(QStringLiteral("MemberName"), QStringLiteral("DEMO"));
        setting(QStringLiteral("MemberPassword"), QStringLiteral("demo"));
        setting(QStringLiteral("HasShownPrintWizard"), true);
        registerEverySubsystem();
        factory.RegisterDialog(TMainDialogKind::Login, [](const TDialogRequest &request) {
            return OpenDialogOverHost<TformLogin>(request);
        });
    }

    QString tillName(int tillId) const
    {
        for (const FakeTill &till : server->state().tills) {
            if (till.id == tillId)
                return till.name;
        }
        return {};
    }

    int accountId(const QString &user) const
    {
        for (const FakeUser &known : server->state().users) {
            if (known.userName == user)
                return known.id;
        }
        return 0;
    }

    // The login dialog the window opened, on its user page: till, name, password, Enter.
    void logIn(const TLogin &login)
    {
        QPointer<TformLogin> dialog;
        ASSERT_TRUE(waitUntil([&] {
            dialog = window->findChild<TformLogin *>();
            return dialog && dialog->isVisible() && dialog->TabControlLogin->currentWidget() == dialog->TabItemUserLogin
                   && !dialog->IsBusyMaskShown();
        })) << (dialog ? "the login dialog shows another page: " : "no login dialog ")
            << module->MemberLoginFailure.toStdString();
        const int till = dialog->cmbTillora->findText(tillName(login.tillId));
        ASSERT_GE(till, 0);
        dialog->cmbTillora->setCurrentIndex(till);
        dialog->tbUserName->clear();
        QTest::keyClicks(dialog->tbUserName, QString::fromLatin1(login.user));
        dialog->tbUserPw->clear();
        QTest::keyClicks(dialog->tbUserPw, QString::fromLatin1(login.user));
        QTest::keyClick(dialog->tbUserPw, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return !dialog && window->fTilloraState.isEmpty() && !window->IsBusyMaskShown() && server->inFlight() == 0;
        }));
        for (TSimpleTextDialog *message : messageDialogs())
            message->close();
        testsupport::processDeferredDeletes();
    }

    // Some of the user's work: the bar's bills at a bar till, the sale screen's programme
    // elsewhere; then all answers are in.
    void work()
    {
        if (auto *right = window->findChild<TFrameHorecaRetailRight *>(); right && right->isVisible()) {
            clickWhenShown(right->btnOpenChecks);
            auto *bills = window->findChild<TFormHorecaRetailChecks *>();
            ASSERT_NE(bills, nullptr);
            ASSERT_TRUE(waitUntil([&] { return !bills->IsLoadDataBusy(); }));
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            testsupport::processDeferredDeletes();
        } else {
            loadEveningShow();
        }
        ASSERT_TRUE(waitUntil([&] { return server->inFlight() == 0 && !window->IsBusyMaskShown(); }));
    }

    void logOut()
    {
        clickWhenShown(window->btnMenu);
        clickWhenShown(window->btnMenuLogout);
        ASSERT_TRUE(window->IsLoginMaskShown());
    }

    static TSpeaker speakerOf(const RecordedRequest &request)
    {
        return {QString::fromUtf8(request.rawHeader("AccountId")), QString::fromUtf8(request.rawHeader("TilloraId"))};
    }
};

TEST_P(LoginSwitchTest, EveryRequestSpeaksForTheLoginThatMadeIt)
{
    const QList<TLogin> &logins = GetParam().logins;
    createWindow();
    window->resize(1448, 776);
    for (qsizetype i = 0; i < logins.size(); ++i) {
        logIn(logins.at(i));
        work();
        if (i + 1 < logins.size())
            logOut();
    }

    // Walk the recording: no user until the first LoginAccount was answered, from then on the
    // till and user of the last login the server accepted.
    const QList<RecordedRequest> requests = server->requests();
    TSpeaker expected = NoUser;
    int accountLogins = 0;
    for (qsizetype at = 0; at < requests.size(); ++at) {
        const RecordedRequest &request = requests.at(at);
        if (request.path.startsWith(QLatin1String("setup/")))
            continue; // the update check, asked of the setup host
        if (request.path == QLatin1String("LoginAccount")) {
            ASSERT_LT(accountLogins, logins.size());
            const TLogin &next = logins.at(accountLogins++);
            // The login itself names the till the cashier chose.
            EXPECT_EQ(speakerOf(request), (TSpeaker{expected.accountId, QString::number(next.tillId)}))
                << "request " << at << " LoginAccount";
            expected = {QString::number(accountId(QString::fromLatin1(next.user))), QString::number(next.tillId)};
            continue;
        }
        EXPECT_EQ(speakerOf(request), expected) << "request " << at << " " << request.path.toStdString();
        EXPECT_NE(request.status, 403) << "request " << at << " " << request.path.toStdString()
                                       << " was refused as made in another login's name";
    }
    EXPECT_EQ(accountLogins, logins.size());
    EXPECT_FALSE(window->LayoutNotifyContainer->Text().contains(QStringLiteral("hoort bij een andere")))
        << window->LayoutNotifyContainer->Text().toStdString();
    EXPECT_EQ(window->lblTitle->text().contains(tillName(logins.last().tillId)), true);
}

INSTANTIATE_TEST_SUITE_P(
    Logins, LoginSwitchTest,
    ::testing::Values(TSwitchCase{"BarThenManagerOnTheCounter", {{20, "bar"}, {18, "manager"}}},
                      TSwitchCase{"CounterThenBarThenCounterAgain", {{18, "kassa"}, {20, "bar"}, {19, "kassa"}}},
                      TSwitchCase{"SameTillOtherUser", {{20, "bar"}, {20, "manager"}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace salestest
