/*
 * Drives the login dialog through its member page and user page against a scripted HTTP server
 * fixture. The checks cover the requests sent, the page and focus that follow, what reaches the
 * settings table and file, and whether the program-ending callback runs. SetUp points the app
 * config at the server, then builds the helper and main data modules over a per-test settings
 * folder and a host form, and counts login-success messages. TearDown undoes this in reverse.
 * Helpers write remembered settings before the dialog opens, then wait on the event loop until a
 * page is current and the busy mask is gone. A parameterised suite checks which role sets are
 * admitted; other tests cover super users, LAN server lists, the header's update label and
 * closing.
 */
#include "DemoLoginData.h"
#include "DemoResources.h"
#include "core/AppConfig.h"
#include "ui/TLComponents.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmLogin.h"
#include "core/uDmMain.h"
#include "ui/uFormLogin.h"
#include "ui/WidgetHelpers.h"
#include "ui/uFormServerConnection.h"
#include "ui/uSimpleTextDialog.h"
#include "core/uTranslatorHelp.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

using testsupport::waitUntil;

namespace {

// Compared whole against the dialog's error text, so any change in its wording fails the
// member-page tests.
const QString MemberLoginFailedText = QStringLiteral(
    "Member login gegevens niet correct. Let op! Dit zijn niet de gebruikers login gegevens maar de "
    "organisatie login gegevens.");
// Shared by the user-page tests, which expect this one text for each kind of missing user data.
const QString UserIncompleteText = QStringLiteral("De gebruiker logingegevens zijn niet compleet ingevuld.");

// The login dialog over a host form, with the data modules against the fake server. The
// till finds the server as its production host ("localhost:<port>" needs no name lookup), so
// the member login runs exactly as at a venue without a LAN server.
class LoginDialogTest : public testsupport::FakeServerFixture {
protected:
    // The order matters. The server runs and has its demo resources before the config takes its
    // port. The config is set before the data modules are built, so they see the production host.
    // IsSuperUser is global, so it is cleared here to keep one test's super-user mode out of the
    // next.
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        ASSERT_TRUE(settingsFolder.isValid());
        AppConfig config;
        config.Folder = testsupport::certDir();
        config.TrustedCertificateFile = QStringLiteral("ca.pem");
        // Every request the modules make as production goes to this test's server port.
        config.ProductionHost = QStringLiteral("localhost:%1").arg(server->port());
        setAppConfig(config);
        IsSuperUser = false;
        // The helper reads and writes settings in the temporary folder, so each test starts from
        // empty settings.
        helper = std::make_unique<TdmHelper>(settingsFolder.path());
        module = std::make_unique<TdmMain>();
        module->ServerMarkerFolder = settingsFolder.path();
        host = std::make_unique<testsupport::HostForm>();
        // The subscription id is kept because the lambda captures this; TearDown must remove it
        // before the fixture is gone.
        loginSubscription = TMsg::Subscribe<TLoginSuccesFullMessage>([this](const TLoginSuccesFullMessage &) {
            ++loginMessages;
        });
    }

    // Unsubscribing first stops the counter lambda from running during teardown. The host, on
    // which the dialog was created, goes before the data modules. The global config and super-user
    // flag go back to their defaults for the next test.
    void TearDown() override
    {
        TMsg::Unsubscribe<TLoginSuccesFullMessage>(loginSubscription);
        host.reset();
        module.reset();
        helper.reset();
        IsSuperUser = false;
        setAppConfig(AppConfig());
        FakeServerFixture::TearDown();
    }

    // Edits the current settings row, posts it and saves to file. An ASSERT here ends only this
    // helper, not the test, but gtest still marks the test failed.
    void setting(const QString &field, const QVariant &value)
    {
        ASSERT_TRUE(helper->TableSettings->edit());
        ASSERT_TRUE(helper->TableSettings->setValue(field, value));
        ASSERT_TRUE(helper->TableSettings->post());
        helper->SaveSettings();
    }

    // A fresh helper over the same folder shows what reached the file, not what sits in the live
    // table.
    QString stored(const QString &field) const
    {
        TdmHelper reread(settingsFolder.path());
        return reread.TableSettings->asString(field);
    }

    // With both name and password stored, opening the dialog starts the member login
    // automatically.
    void rememberMember(const QString &name = QStringLiteral("DEMO"), const QString &password = QStringLiteral("demo"))
    {
        setting(QStringLiteral("MemberName"), name);
        setting(QStringLiteral("MemberPassword"), password);
    }

    // The dialog closes by calling TerminateApplication; the counter takes its place so the test
    // process keeps running. login is a QPointer, so it turns null once the dialog frees itself.
    TformLogin *openLogin()
    {
        login = TFormBase::CreateModalSubForm<TformLogin>(host->get());
        login->TerminateApplication = [this] { ++terminations; };
        login->show();
        return login;
    }

    // The pages appear after the dialog was shown; their layout runs from the event loop.
    void waitForMemberPage()
    {
        // The extra processEvents lets the layout work posted after the page switch run before the
        // test reads sizes or focus.
        ASSERT_TRUE(waitUntil([&] { return onPage(login->TabItemMemberLogin); }));
        QCoreApplication::processEvents();
    }

    // The busy mask is checked too, since a page can already be current while its request is still
    // running.
    bool onPage(QWidget *page) const
    {
        return login && login->TabControlLogin->isVisible() && login->TabControlLogin->currentWidget() == page
               && !login->IsBusyMaskShown();
    }

    void waitForUserPage()
    {
        ASSERT_TRUE(waitUntil([&] { return onPage(login->TabItemUserLogin); }));
        QCoreApplication::processEvents();
    }

    void waitForIdle() { ASSERT_TRUE(waitUntil([&] { return !login->IsBusyMaskShown(); })); }

    // Logs the remembered member in by opening the dialog.
    void openOnUserPage()
    {
        // One automatic Loginmember request brings the dialog to the user page.
        rememberMember();
        openLogin();
        waitForUserPage();
    }

    // Counts every request the server has recorded for the resource, including refused ones.
    int requestCount(const QString &resource) const { return int(server->requestsFor(resource).size()); }

    TSimpleTextDialog *shownMessage() const
    {
        // The most recently shown message box on the dialog, or null when none is visible.
        const auto messages = testsupport::visibleChildren<TSimpleTextDialog>(login);
        return messages.isEmpty() ? nullptr : messages.last();
    }

    testsupport::ManualTimers timers;
    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    std::unique_ptr<testsupport::HostForm> host;
    // Turns null when the dialog deletes itself, which the tests use to tell a freed dialog from a
    // closed one.
    QPointer<TformLogin> login;
    int terminations = 0;
    int loginMessages = 0;
    // The id returned by Subscribe, needed to unsubscribe.
    int loginSubscription = 0;
};

// ---- member page -------------------------------------------------------------------------

TEST_F(LoginDialogTest, RememberedMemberLogsInByItselfOntoTheUserPageWithTheRememberedTill)
{
    rememberMember();
    // Remembered before the dialog opens, so the user page preselects this user and till.
    setting(QStringLiteral("UserName"), QStringLiteral("kassa"));
    setting(QStringLiteral("UserTillora"), QStringLiteral("Kassa Zaal 2"));
    openLogin();
    waitForUserPage();

    // The automatic login sends exactly one request, carrying the remembered member in header m.
    ASSERT_EQ(requestCount(QStringLiteral("Loginmember")), 1);
    EXPECT_EQ(server->requestsFor(QStringLiteral("Loginmember")).first().header("m"), "DEMO");
    EXPECT_EQ(login->cmbTillora->count(), 3);
    EXPECT_EQ(login->cmbTillora->currentText(), QStringLiteral("Kassa Zaal 2"));
    // The till table's current row follows the till chosen in the combo box.
    EXPECT_EQ(module->TableTilloras->asInteger(QStringLiteral("id")), 19);
    EXPECT_EQ(login->tbUserName->text(), QStringLiteral("kassa"));
    EXPECT_EQ(login->lblLoggedInAsMember->text(), QStringLiteral("DEMO"));
    EXPECT_EQ(login->focusWidget(), login->tbUserPw) << "the user name is known: the password is next";
    EXPECT_TRUE(login->ErrorText().isEmpty());

    // The load that started the member login never ends: Escape does not end the program.
    EXPECT_TRUE(login->IsLoadDataBusy());
    // Escape on the user password box while the load is still busy.
    QTest::keyClick(login->tbUserPw, Qt::Key_Escape);
    EXPECT_FALSE(login->IsClosing());
    EXPECT_EQ(terminations, 0);
}

TEST_F(LoginDialogTest, WithoutARememberedMemberTheMemberPageWaitsSilently)
{
    // A name without a password is not enough for the automatic login, so no request goes out.
    setting(QStringLiteral("MemberName"), QStringLiteral("DEMO"));
    openLogin();
    waitForMemberPage();

    EXPECT_EQ(requestCount(QStringLiteral("Loginmember")), 0);
    EXPECT_TRUE(login->ErrorText().isEmpty()) << "the automatic login says nothing about missing data";
    EXPECT_EQ(login->tbMemberLoginName->text(), QStringLiteral("DEMO"));
    EXPECT_EQ(login->focusWidget(), login->tbMemberPw);
    EXPECT_FALSE(login->IsLoadDataBusy());
    // The member list and the bottom bar stay hidden on a plain member page.
    EXPECT_FALSE(login->cmbMembers2->isVisible());
    EXPECT_FALSE(login->TLButtonBottomBar1->isVisible());

    // Here the load has ended, so Escape closes the dialog, and that ends the program.
    QTest::keyClick(login->tbMemberPw, Qt::Key_Escape);
    EXPECT_TRUE(login->IsClosing());
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE((*host)->IsFormModalMaskShown());
}

TEST_F(LoginDialogTest, AWindowLargerThanTheScreenShowsTheLoginWhereTheScreenShowsIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The host is made larger than the available screen area in both directions.
    host->get()->resize(screen.width() + 648, screen.height() + 176);
    QCoreApplication::processEvents();
    setting(QStringLiteral("MemberName"), QStringLiteral("DEMO"));
    openLogin();
    waitForMemberPage();
    // The dialog's rectangle in global coordinates, printed on failure.
    const QRect shown(login->mapToGlobal(QPoint(0, 0)), login->size());
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
}

TEST_F(LoginDialogTest, IncompleteMemberDataAreRefusedWithoutARequest)
{
    openLogin();
    waitForMemberPage();
    QTest::keyClicks(login->tbMemberLoginName, QStringLiteral("DEMO"));
    // A password of spaces only counts as empty.
    QTest::keyClicks(login->tbMemberPw, QStringLiteral("   "));

    QTest::mouseClick(login->btnMemberLogin, Qt::LeftButton);
    EXPECT_EQ(login->ErrorText(), QStringLiteral("Member gegevens niet compleet ingevuld."));
    EXPECT_EQ(login->focusWidget(), login->tbMemberPw);
    EXPECT_EQ(requestCount(QStringLiteral("Loginmember")), 0);
}

TEST_F(LoginDialogTest, WrongMemberPasswordShowsTheOrganisationHintAndEnterTriesAgain)
{
    openLogin();
    waitForMemberPage();
    QTest::keyClicks(login->tbMemberLoginName, QStringLiteral("DEMO"));
    QTest::keyClicks(login->tbMemberPw, QStringLiteral("kassa"));
    QTest::mouseClick(login->btnMemberLogin, Qt::LeftButton);
    // Waits for both, so the checks below run only after the refused request has finished.
    ASSERT_TRUE(waitUntil([&] { return !login->ErrorText().isEmpty() && !login->IsBusyMaskShown(); }));

    EXPECT_EQ(login->ErrorText(), MemberLoginFailedText);
    EXPECT_EQ(login->TabControlLogin->currentWidget(), login->TabItemMemberLogin);
    EXPECT_EQ(login->focusWidget(), login->tbMemberPw);
    EXPECT_TRUE(login->isVisible());

    login->tbMemberPw->clear();
    QTest::keyClicks(login->tbMemberPw, QStringLiteral("demo"));
    QTest::keyClick(login->tbMemberPw, Qt::Key_Return);
    waitForUserPage();
    EXPECT_TRUE(login->ErrorText().isEmpty());
    // Two requests: the refused one and the retry from Enter.
    EXPECT_EQ(requestCount(QStringLiteral("Loginmember")), 2);
    // The member login is remembered for the next start, the password enciphered in the file.
    EXPECT_EQ(stored(QStringLiteral("MemberName")), QStringLiteral("DEMO"));
    EXPECT_EQ(stored(QStringLiteral("MemberPassword")), QStringLiteral("demo"));
}

TEST_F(LoginDialogTest, UpAndDownWalkTheBoxesAndEnterStopsBeforeAButton)
{
    openLogin();
    waitForMemberPage();
    login->tbMemberLoginName->setFocus();

    // Down and Up move between the two boxes; Enter on the name box moves to the password box.
    QTest::keyClick(login->tbMemberLoginName, Qt::Key_Down);
    EXPECT_EQ(login->focusWidget(), login->tbMemberPw);
    QTest::keyClick(login->tbMemberPw, Qt::Key_Up);
    EXPECT_EQ(login->focusWidget(), login->tbMemberLoginName);
    QTest::keyClick(login->tbMemberLoginName, Qt::Key_Return);
    EXPECT_EQ(login->focusWidget(), login->tbMemberPw);

    // Before the button Enter leaves the focus alone; its release starts the login, which
    // here finds the member data incomplete.
    QTest::keyPress(login->tbMemberPw, Qt::Key_Return);
    // The press alone does nothing; the release starts the login.
    EXPECT_EQ(login->focusWidget(), login->tbMemberPw);
    EXPECT_TRUE(login->ErrorText().isEmpty());
    QTest::keyRelease(login->tbMemberPw, Qt::Key_Return);
    EXPECT_EQ(login->ErrorText(), QStringLiteral("Member gegevens niet compleet ingevuld."));
    EXPECT_EQ(requestCount(QStringLiteral("Loginmember")), 0);
}

// ---- user page ---------------------------------------------------------------------------

TEST_F(LoginDialogTest, EmptyUserPasswordSendsNothing)
{
    // Three incomplete forms in turn: a name without a password, a password of spaces sent with
    // Enter, and a password without a name. Each sets focus to the box that is missing.
    openOnUserPage();
    QTest::keyClicks(login->tbUserName, QStringLiteral("kassa"));

    QTest::mouseClick(login->btnLoginUser, Qt::LeftButton);
    EXPECT_EQ(login->ErrorText(), UserIncompleteText);
    EXPECT_EQ(login->focusWidget(), login->tbUserPw);

    QTest::keyClicks(login->tbUserPw, QStringLiteral("  "));
    QTest::keyClick(login->tbUserPw, Qt::Key_Return);
    EXPECT_EQ(login->ErrorText(), UserIncompleteText);

    login->tbUserName->clear();
    QTest::keyClicks(login->tbUserPw, QStringLiteral("kassa"));
    QTest::mouseClick(login->btnLoginUser, Qt::LeftButton);
    EXPECT_EQ(login->ErrorText(), UserIncompleteText);
    EXPECT_EQ(login->focusWidget(), login->tbUserName);

    // None of the three sends a LoginAccount request.
    EXPECT_EQ(requestCount(QStringLiteral("LoginAccount")), 0);
    EXPECT_FALSE(login->IsBusyMaskShown());
}

TEST_F(LoginDialogTest, SellerLogsInOnTheChosenTillPublishesOnceAndClosesWithoutEndingTheProgram)
{
    openOnUserPage();
    // Chooses the till by its shown text, not by its position.
    login->cmbTillora->setCurrentIndex(login->cmbTillora->findText(QStringLiteral("Bar")));
    QTest::keyClicks(login->tbUserName, QStringLiteral("kassa"));
    QTest::keyClicks(login->tbUserPw, QStringLiteral("kassa"));
    QTest::keyClick(login->tbUserPw, Qt::Key_Return);
    // The login-success message is the signal that the user login finished.
    ASSERT_TRUE(waitUntil([&] { return loginMessages > 0; }));

    EXPECT_EQ(loginMessages, 1);
    EXPECT_EQ(server->lastRequest().path, QStringLiteral("LoginAccount"));
    // The till id sent follows the entry chosen in the combo box.
    EXPECT_EQ(server->lastRequest().header("TilloraId"), "20");
    EXPECT_EQ(server->lastRequest().header("Username"), "kassa");
    // Lets the dialog's deferred deletion run, so the QPointer can turn null.
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(login) << "the dialog closed and freed itself";
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE((*host)->IsFormModalMaskShown());
    // A successful user login saves the chosen till and user name to file.
    EXPECT_EQ(stored(QStringLiteral("UserTillora")), QStringLiteral("Bar"));
    EXPECT_EQ(stored(QStringLiteral("UserName")), QStringLiteral("kassa"));
}

TEST_F(LoginDialogTest, UserWithoutRightsIsRefusedAndTheDialogStays)
{
    openOnUserPage();
    // This demo user logs in but lacks the rights, so the dialog shows an alert instead of
    // closing.
    QTest::keyClicks(login->tbUserName, QStringLiteral("stagiair"));
    QTest::keyClicks(login->tbUserPw, QStringLiteral("stagiair"));
    QTest::mouseClick(login->btnLoginUser, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownMessage() != nullptr; }));

    TSimpleTextDialog *message = shownMessage();
    EXPECT_EQ(message->Text(), QStringLiteral("De gebruiker heeft geen verkoop of reserverings rechten"));
    EXPECT_TRUE(message->IsAlertShown());
    EXPECT_TRUE(message->SVG2LinkedImage1->isVisible());
    EXPECT_EQ(loginMessages, 0);
    EXPECT_FALSE(login->IsClosing());
    EXPECT_FALSE(login->IsBusyMaskShown());

    // Closing the message box leaves the dialog open on the user page.
    message->close();
    testsupport::processDeferredDeletes();
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->TabControlLogin->currentWidget(), login->TabItemUserLogin);
    EXPECT_EQ(terminations, 0);
}

TEST_F(LoginDialogTest, WrongUserPasswordShowsTheServersMessage)
{
    openOnUserPage();
    QTest::keyClicks(login->tbUserName, QStringLiteral("kassa"));
    QTest::keyClicks(login->tbUserPw, QStringLiteral("fout"));
    QTest::mouseClick(login->btnLoginUser, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !login->ErrorText().isEmpty() && !login->IsBusyMaskShown(); }));

    // The text the server sent for a bad password is shown as it is.
    EXPECT_EQ(login->ErrorText(), QStringLiteral("Gebruikersnaam of wachtwoord is onjuist."));
    EXPECT_EQ(login->focusWidget(), login->tbUserPw);
    EXPECT_EQ(loginMessages, 0);
    EXPECT_FALSE(login->IsClosing());
}

// Which right sets let the user in: Sale or Reserveren, whatever their case.
struct RightsCase {
    // Printed as the case's name in gtest output.
    const char *description;
    // Role names sent in the scripted account, one object per role.
    QStringList roles;
    // Whether the login should publish the success message and close the dialog.
    bool admitted;
};

// gtest calls this to print a case in failure output, showing only its description.
void PrintTo(const RightsCase &c, std::ostream *os)
{
    *os << c.description;
}

// Reuses the whole dialog fixture, with a RightsCase as its parameter.
class LoginRightsTest : public LoginDialogTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(LoginRightsTest, OnlySellersAndReserversAreAdmitted)
{
    openOnUserPage();
    // Each role becomes an object with a rol key, the shape the scripted answer uses.
    QJsonArray roles;
    for (const QString &role : GetParam().roles)
        roles.append(QJsonObject{{"rol", role}});
    // Replaces the normal LoginAccount answer. With hasError false and no super user, only the
    // roles decide.
    FakeScript answer;
    answer.body = QJsonDocument(QJsonObject{
        {"hasError", false}, {"notification", 4}, {"message", ""},
        {"account", QJsonObject{{"id", 9}, {"name", "Test"}, {"isSuperUser", false}, {"roles", roles}}}})
                      .toJson();
    server->script(QStringLiteral("LoginAccount"), answer);

    QTest::keyClicks(login->tbUserName, QStringLiteral("test"));
    QTest::keyClicks(login->tbUserPw, QStringLiteral("test"));
    QTest::mouseClick(login->btnLoginUser, Qt::LeftButton);
    // Waits for either outcome: a success message, or a refusal shown in a message box.
    ASSERT_TRUE(waitUntil([&] { return loginMessages > 0 || shownMessage() != nullptr; }));

    EXPECT_EQ(loginMessages, GetParam().admitted ? 1 : 0);
    // An admitted user leaves the dialog freed or closing; a refused one leaves it open.
    EXPECT_EQ(login.isNull() || login->IsClosing(), GetParam().admitted);
    EXPECT_EQ(terminations, 0);
}

// Matching ignores case ("sale" passes) but needs the whole name ("SaleStatistics" fails).
// Terugboeken alone, or no roles at all, is refused.
INSTANTIATE_TEST_SUITE_P(
    Rights, LoginRightsTest,
    ::testing::Values(RightsCase{"sale", {QStringLiteral("Sale")}, true},
                      RightsCase{"reserve only", {QStringLiteral("Reserveren")}, true},
                      RightsCase{"lower case", {QStringLiteral("Terugboeken"), QStringLiteral("sale")}, true},
                      RightsCase{"book back only", {QStringLiteral("Terugboeken")}, false},
                      RightsCase{"a right that only starts alike", {QStringLiteral("SaleStatistics")}, false},
                      RightsCase{"none", {}, false}),
    [](const ::testing::TestParamInfo<RightsCase> &info) {
        // Names each case from its index and description, so it can be found in the output.
        return testsupport::caseName(info.index, info.param.description);
    });

// ---- other member, super users -----------------------------------------------------------

TEST_F(LoginDialogTest, OtherMemberAsksFirstThenForgetsTheMemberEverywhere)
{
    // A remembered user and till, so the test can check that the switch clears them.
    setting(QStringLiteral("UserName"), QStringLiteral("kassa"));
    setting(QStringLiteral("UserTillora"), QStringLiteral("Bar"));
    openOnUserPage();
    QTest::keyClicks(login->tbUserPw, QStringLiteral("kassa"));

    // For a user who is not a super user, the switch first asks a question that offers only OK.
    QTest::mouseClick(login->btnNotThisMember, Qt::LeftButton);
    TSimpleTextDialog *question = shownMessage();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Text(), QStringLiteral("Heeft u de login gegevens van de andere member bij de hand?"));
    EXPECT_EQ(question->Caption(), QStringLiteral("Opgelet"));
    EXPECT_FALSE(question->btnNo->isVisible());
    EXPECT_EQ(login->TabControlLogin->currentWidget(), login->TabItemUserLogin) << "nothing changes before OK";

    // OK switches to the member page, empties the fields and the till list, closes the member
    // table, and clears the four remembered settings in the file.
    QTest::mouseClick(question->btnYes, Qt::LeftButton);
    EXPECT_EQ(login->TabControlLogin->currentWidget(), login->TabItemMemberLogin);
    EXPECT_TRUE(login->tbMemberLoginName->text().isEmpty());
    EXPECT_TRUE(login->tbMemberPw->text().isEmpty());
    EXPECT_TRUE(login->tbUserPw->text().isEmpty());
    EXPECT_EQ(login->focusWidget(), login->tbMemberLoginName);
    EXPECT_FALSE(module->TableMember->isActive());
    EXPECT_EQ(login->cmbTillora->count(), 0);
    for (const char *field : {"MemberName", "MemberPassword", "UserName", "UserTillora"})
        EXPECT_TRUE(stored(QString::fromLatin1(field)).isEmpty()) << field;
}

TEST_F(LoginDialogTest, MemberListMakesASuperUserWhoChoosesTheMemberAndGetsTheSuperAccount)
{
    // The super-user account the dialog fills in after a member is chosen from the list.
    AppConfig config = appConfig();
    config.SuperUserName = QStringLiteral("Beheer");
    config.SuperUserPassword = QStringLiteral("geheim-uit-ini");
    setAppConfig(config);
    openLogin();
    waitForMemberPage();

    // A double click on the member name box asks the server for the member list.
    QTest::mouseDClick(login->tbMemberLoginName, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return login->cmbMembers2->isVisible(); }));
    waitForIdle();

    const RecordedRequest request = server->requestsFor(QStringLiteral("members")).first();
    // The list request carries the configured super-user member code, not a member name.
    EXPECT_EQ(request.header("m"), demoSuperUserMemberCode()) << "the request's own code, not the client's";
    // A listed answer switches on the global super-user mode.
    EXPECT_TRUE(IsSuperUser);
    ASSERT_EQ(login->cmbMembers2->count(), 3);
    EXPECT_EQ(login->cmbMembers2->itemText(0), QStringLiteral("DEMO"));
    EXPECT_EQ(login->cmbMembers2->itemText(1), QStringLiteral("FILMHUIS-NOORD"));
    EXPECT_EQ(login->cmbMembers2->itemText(2), QStringLiteral("PODIUM-ZUID"));
    // The list opens with no entry chosen, so no member is picked by accident.
    EXPECT_EQ(login->cmbMembers2->currentIndex(), -1) << "nothing chosen yet";
    EXPECT_TRUE(login->tbMemberLoginName->isEnabled());
    EXPECT_EQ(login->focusWidget(), login->cmbMembers2);

    // Closing the list without a choice changes nothing.
    login->cmbMembers2->hidePopup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(login->tbMemberLoginName->text().isEmpty());
    EXPECT_EQ(requestCount(QStringLiteral("Loginmember")), 0);

    // As Qt does it: the list closes first, then the clicked item becomes current and is
    // activated. The choice is the clicked member, taken once.
    login->cmbMembers2->showPopup();
    login->cmbMembers2->hidePopup();
    login->cmbMembers2->setCurrentIndex(0);
    Q_EMIT login->cmbMembers2->activated(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(login->tbMemberLoginName->text(), QStringLiteral("DEMO"));
    // The live settings row takes the chosen member at once; the file is not checked here.
    EXPECT_EQ(helper->TableSettings->asString(QStringLiteral("MemberName")), QStringLiteral("DEMO"));
    EXPECT_EQ(login->focusWidget(), login->tbMemberPw);
    EXPECT_EQ(requestCount(QStringLiteral("Loginmember")), 0) << "no password yet";

    QTest::keyClicks(login->tbMemberPw, QStringLiteral("demo"));
    QTest::keyClick(login->tbMemberPw, Qt::Key_Return);
    waitForUserPage();
    // After the member login, the user page holds the super-user account from the config.
    EXPECT_EQ(login->tbUserName->text(), QStringLiteral("Beheer"));
    EXPECT_EQ(login->tbUserPw->text(), QStringLiteral("geheim-uit-ini"));
    EXPECT_EQ(helper->TableSettings->asString(QStringLiteral("UserName")), QStringLiteral("Beheer"));

    // A super user switches members without the question.
    QTest::mouseClick(login->btnNotThisMember, Qt::LeftButton);
    EXPECT_EQ(shownMessage(), nullptr);
    EXPECT_EQ(login->TabControlLogin->currentWidget(), login->TabItemMemberLogin);
    // Switching members as a super user asks for the member list again.
    EXPECT_TRUE(waitUntil([&] { return requestCount(QStringLiteral("members")) == 2 && !login->IsBusyMaskShown(); }));
    EXPECT_EQ(helper->TableSettings->asString(QStringLiteral("MemberPassword")), QStringLiteral("demo"))
        << "a super user keeps the password";
}

TEST_F(LoginDialogTest, RefusedMemberListLeavesTheTillAsItWas)
{
    openLogin();
    waitForMemberPage();
    // The server answers the next members request with 401.
    server->script401(QStringLiteral("members"));

    QTest::mouseDClick(login->tbMemberLoginName, Qt::LeftButton);
    // The name box is disabled while the list request runs.
    EXPECT_FALSE(login->tbMemberLoginName->isEnabled()) << "no typing while the list is asked for";
    ASSERT_TRUE(waitUntil([&] { return requestCount(QStringLiteral("members")) == 1 && !login->IsBusyMaskShown(); }));

    // A refused list leaves super-user mode off and the name box usable again.
    EXPECT_FALSE(IsSuperUser);
    EXPECT_FALSE(login->cmbMembers2->isVisible());
    EXPECT_TRUE(login->tbMemberLoginName->isEnabled());
}

TEST_F(LoginDialogTest, SuperUserLoginAndMemberCodeComeFromTilloraIni)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Loading from a folder without an ini file gives the built-in defaults.
    EXPECT_EQ(AppConfig::Load(folder.path()).SuperUserMemberCode, QStringLiteral("VELTRIX"));
    EXPECT_EQ(AppConfig::Load(folder.path()).SuperUserName, QStringLiteral("Veltrix"));
    EXPECT_EQ(AppConfig::Load(folder.path()).SuperUserPassword, QStringLiteral("5820461937"));
    {
        QSettings ini(QDir(folder.path()).filePath(QStringLiteral("tillora.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("SuperUser/MemberCode"), QStringLiteral("OPERATOR"));
        ini.setValue(QStringLiteral("SuperUser/UserName"), QStringLiteral("Beheer"));
        ini.setValue(QStringLiteral("SuperUser/Password"), QStringLiteral("geheim"));
    }
    const AppConfig config = AppConfig::Load(folder.path());
    EXPECT_EQ(config.SuperUserMemberCode, QStringLiteral("OPERATOR"));
    EXPECT_EQ(config.SuperUserName, QStringLiteral("Beheer"));
    EXPECT_EQ(config.SuperUserPassword, QStringLiteral("geheim"));

    // Only the member code is copied in; the production host from SetUp stays as it is.
    AppConfig current = appConfig();
    current.SuperUserMemberCode = config.SuperUserMemberCode;
    setAppConfig(current);
    // Points the main module's REST client at the server, since TdmLogin is used here without the
    // dialog.
    module->RESTClientMain->setBaseUrl(server->baseUrl().toString());
    TdmLogin loginModule;
    std::optional<bool> listed;
    // The callback records whether the list was given; the wait ends once it has run.
    loginModule.LoadSuperUserMembers([&](bool ok) { listed = ok; });
    ASSERT_TRUE(waitUntil([&] { return listed.has_value(); }));
    EXPECT_EQ(server->lastRequest().header("m"), "OPERATOR");
    // The fake server knows only the default code: the list is refused, no super-user mode.
    EXPECT_EQ(server->lastRequest().status, 401);
    EXPECT_FALSE(*listed);
    EXPECT_FALSE(IsSuperUser);
}

// ---- local servers -----------------------------------------------------------------------

TEST_F(LoginDialogTest, MemberLoginStoresTheTwoAnnouncedLocalServersAndEmptiesTheThird)
{
    // A third server left from before; the member login must clear it.
    setting(QStringLiteral("LAN_SERVER_ADDRESS_3"), QStringLiteral("10.9.9.9"));
    setting(QStringLiteral("LAN_SERVER_NAME_3"), QStringLiteral("Oude server"));
    // The member login answer announces two servers, which fill slots 1 and 2.
    openOnUserPage();

    const MemTable &settings = *helper->TableSettings;
    EXPECT_EQ(settings.asString(QStringLiteral("LAN_SERVER_ADDRESS_1")), QStringLiteral("192.168.10.5"));
    EXPECT_EQ(settings.asString(QStringLiteral("LAN_SERVER_NAME_1")), QStringLiteral("Server Foyer"));
    EXPECT_EQ(settings.asString(QStringLiteral("LAN_SERVER_ADDRESS_2")), QStringLiteral("192.168.10.6:8443"));
    EXPECT_EQ(settings.asString(QStringLiteral("LAN_SERVER_NAME_2")), QStringLiteral("Server Kantoor"));
    EXPECT_TRUE(settings.asString(QStringLiteral("LAN_SERVER_ADDRESS_3")).isEmpty());
    EXPECT_TRUE(settings.asString(QStringLiteral("LAN_SERVER_NAME_3")).isEmpty());

    // The user login writes them to file.
    QTest::keyClicks(login->tbUserName, QStringLiteral("kassa"));
    QTest::keyClicks(login->tbUserPw, QStringLiteral("kassa"));
    QTest::mouseClick(login->btnLoginUser, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return loginMessages == 1; }));
    // The user login saved the announced servers and the empty third slot to file.
    EXPECT_EQ(stored(QStringLiteral("LAN_SERVER_ADDRESS_2")), QStringLiteral("192.168.10.6:8443"));
    EXPECT_TRUE(stored(QStringLiteral("LAN_SERVER_ADDRESS_3")).isEmpty());
}

TEST_F(LoginDialogTest, LocalServersStayWhileTheTillRunsOnALanServer)
{
    // The till runs on a LAN server, which is this test's server on 127.0.0.1.
    setting(QStringLiteral("UseLAN"), true);
    setting(QStringLiteral("LAN_SERVER_SELECTED"), QStringLiteral("127.0.0.1:%1").arg(server->port()));
    setting(QStringLiteral("LAN_SERVER_ADDRESS_1"), QStringLiteral("127.0.0.1:%1").arg(server->port()));
    setting(QStringLiteral("LAN_SERVER_ADDRESS_3"), QStringLiteral("10.9.9.9"));
    openOnUserPage();

    // Requests made through the LAN server carry the Lan header as True.
    EXPECT_EQ(server->lastRequest().header("Lan"), "True");
    // While on a LAN server, the member login leaves the stored server list unchanged.
    EXPECT_EQ(helper->TableSettings->asString(QStringLiteral("LAN_SERVER_ADDRESS_1")),
              QStringLiteral("127.0.0.1:%1").arg(server->port()));
    EXPECT_EQ(helper->TableSettings->asString(QStringLiteral("LAN_SERVER_ADDRESS_3")), QStringLiteral("10.9.9.9"));
}

// ---- header ------------------------------------------------------------------------------

TEST_F(LoginDialogTest, UpdateMessagesShowAndHideTheNewVersionUntilTheDialogCloses)
{
    openLogin();
    // Hidden until an update message arrives; the version label always has text.
    EXPECT_FALSE(login->lblNewVersion->isVisible());
    EXPECT_FALSE(login->lblVersion->text().isEmpty());

    // Sent synchronously, so the label changes before the next line checks it.
    TMsg::Send(TUpdateMessage{true, QStringLiteral("Nieuwe versie v3.3.0")});
    EXPECT_TRUE(login->lblNewVersion->isVisible());
    EXPECT_EQ(login->lblNewVersion->text(), QStringLiteral("Nieuwe versie v3.3.0"));
    // Whatever the message, the link beside it stays whole.
    TMsg::Send(TUpdateMessage{true, QStringLiteral("Deze versie is actueel, gecontroleerd zojuist op de server")});
    // Posted events and layout activation bring the geometry up to date before the widths are
    // measured.
    QCoreApplication::sendPostedEvents();
    for (QLayout *layout : login->findChildren<QLayout *>())
        layout->activate();
    EXPECT_GE(login->lblChangeServerConnection->width(), login->lblChangeServerConnection->sizeHint().width());
    // The long text is cut short rather than pushing the link out of the header.
    EXPECT_TRUE(login->lblNewVersion->IsElided());
    EXPECT_GE(login->lblNewVersion->width(), 100) << "the message has the room the link leaves";
    // A message with false hides the label again.
    TMsg::Send(TUpdateMessage{false, QString()});
    EXPECT_FALSE(login->lblNewVersion->isVisible());
    for (QLayout *layout : login->findChildren<QLayout *>())
        layout->activate();
    QWidget *header = login->lblChangeServerConnection->parentWidget();
    // Once the label is hidden, the link keeps its place at the header's right edge.
    EXPECT_EQ(login->lblChangeServerConnection->geometry().right(), header->contentsRect().right())
        << "the link stays at the right";

    // Closing the dialog in any way ends the program through the callback.
    login->close();
    EXPECT_EQ(terminations, 1);
    testsupport::processDeferredDeletes();
    // A message sent after the dialog was freed; the test only requires this send to return.
    TMsg::Send(TUpdateMessage{true, QStringLiteral("na het sluiten")});
}

TEST_F(LoginDialogTest, TitleBarCloseAndAltF4EndTheProgram)
{
    openLogin();
    // The title bar's close button ends the program.
    QTest::mouseClick(login->btnClose, Qt::LeftButton);
    EXPECT_EQ(terminations, 1);
    // Frees the first dialog before a second one is opened.
    testsupport::processDeferredDeletes();

    openLogin();
    // Alt+F4 closes the dialog and ends the program, like the close button.
    QTest::keyClick(login, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(login->IsClosing());
    EXPECT_EQ(terminations, 2);
}

TEST_F(LoginDialogTest, ServerConnectionOkLogsInAgainFromTheStart)
{
    openOnUserPage();
    // The header link opens the server connection dialog as a modal child of the login.
    Q_EMIT login->lblChangeServerConnection->linkActivated(QStringLiteral("server"));
    const auto dialogs = testsupport::visibleChildren<TfrmServerConnection>(login);
    ASSERT_EQ(dialogs.size(), 1);
    TfrmServerConnection *connection = dialogs.first();
    EXPECT_TRUE(login->IsFormModalMaskShown());
    // The member announced its servers: the switch page with OK.
    EXPECT_EQ(connection->TabControl->currentWidget(), connection->TabItemHasConnection);

    // OK starts over from the member page. The remembered member then logs in again by itself, so
    // two Loginmember requests are counted.
    QTest::mouseClick(connection->btnYes, Qt::LeftButton);
    EXPECT_EQ(login->TabControlLogin->currentWidget(), login->TabItemMemberLogin);
    waitForUserPage();
    EXPECT_EQ(requestCount(QStringLiteral("Loginmember")), 2);
    // The modal mask is gone once the connection dialog has closed.
    EXPECT_FALSE(login->IsFormModalMaskShown());
    EXPECT_EQ(terminations, 0);
}

} // namespace
