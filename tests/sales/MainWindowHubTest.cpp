// The main window as the hub of the bus: results and notifications, the request log, error
// reports, the show document and the keys.

#include "MainWindowFixture.h"

#include "FakeServer.h"
#include "core/ExternalDocument.h"
#include "core/Helpers.h"
#include "core/Utils.h"
#include "core/MessageRoutes.h"
#include "core/ShowFilter.h"
#include "core/VXClasses.h"
#include "core/VeltrixRest.h"
#include "core/uTranslatorHelp.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "sales/NotificationBanner.h"
#include "sales/SalesRegistrations.h"
#include "sales/uFrameCell.h"
#include "ui/WidgetHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using testsupport::waitUntil;

namespace salestest {
namespace {

using T = TLeftTab;

class MainWindowHubTest : public MainWindowFixture {
protected:
    // The notifications in the order they were published, as "<type>:<text>".
    QStringList notifications;
    int answers = 0;  // server results broadcast
    void recordNotifications()
    {
        TMsg::Subscribe<TNotificationItem>([this](const TNotificationItem &item) {
            notifications.append(NotificationTypeName(item.NotificationType) + u':' + item.msg);
        });
    }
};

// Takes, for every route whose HeardBy list names the hub, the number of stored subscriptions
// before any window exists. Building the window must raise each of those counts by exactly one,
// and destroying it must bring each count back, so the window neither listens twice nor leaves
// listeners behind.
TEST_F(MainWindowHubTest, ListensOnceToEveryMessageRoutedToItAndStopsWhenGone)
{
    const QString hub = QStringLiteral("TfrmMain (message hub)");
    // Pairs of message type and subscription count, one for each route the hub is named on, taken
    // before createWindow.
    std::vector<std::pair<std::type_index, std::size_t>> before;
    for (const TMessageRoute &route : MessageRoutes()) {
        for (const TMessageEndpoint &listener : route.HeardBy) {
            if (listener.Name == hub)
                before.emplace_back(route.Type, tmsg_detail::storedSubscriptionCount(route.Type));
        }
    }
    // Pins the size of the route table: adding or dropping a route heard by the hub changes this
    // count and must be done on purpose.
    EXPECT_EQ(before.size(), 31u);

    createWindow();
    for (const auto &[type, count] : before)
        EXPECT_EQ(tmsg_detail::storedSubscriptionCount(type), count + 1) << type.name();

    // The window is deleted outright rather than closed, so destruction by itself must remove
    // every subscription it added.
    delete window.data();
    for (const auto &[type, count] : before)
        EXPECT_EQ(tmsg_detail::storedSubscriptionCount(type), count) << type.name();
}

// A 401 whose server message carries markup must give exactly one notification, the fixed Dutch
// login text. It is shown once as an alert dialog, so the server's own words never reach the
// cashier.
TEST_F(MainWindowHubTest, UnauthorisedAnswerShowsTheFixedLoginTextNotTheServersMessage)
{
    createWindow();
    login();
    // Subscribed after login, so only what the scripted request causes is recorded.
    recordNotifications();
    server->script401(QStringLiteral("shows"), QStringLiteral("Token expired <b>now</b>"));
    bool done = false;
    shows->ShowsLoad(TShowFilter(), [&] { done = true; });
    // ShowsLoad calls its callback when the request is over; all checks below run after that
    // point.
    ASSERT_TRUE(waitUntil([&] { return done; }));

    ASSERT_EQ(notifications, QStringList{QStringLiteral("ErrorPopup:De login gegevens zijn niet correct")});
    // The ErrorPopup type opens a message dialog in alert form as well as being published.
    const QList<TSimpleTextDialog *> dialogs = messageDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.front()->Text(), QStringLiteral("De login gegevens zijn niet correct"));
    EXPECT_TRUE(dialogs.front()->IsAlertShown());
}

// One answer carrying both a message and a confirmation must publish two notifications in that
// order: the message with the scripted Warning type, then the confirmation as InformationPopUp.
TEST_F(MainWindowHubTest, MessageWithConfirmationGivesTwoNotificationsInOrder)
{
    createWindow();
    login();
    recordNotifications();
    FakeScript script;
    script.notification = Notification::Warning;
    script.message = QStringLiteral("Let op: bijna uitverkocht");
    script.confirmationMessage = QStringLiteral("Bevestig de verkoop");
    server->script(QStringLiteral("shows"), script);
    bool done = false;
    shows->ShowsLoad(TShowFilter(), [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));

    EXPECT_EQ(notifications, (QStringList{QStringLiteral("Warning:Let op: bijna uitverkocht"),
                                          QStringLiteral("InformationPopUp:Bevestig de verkoop")}));
    // The warning slides through the banner, the confirmation opens a message.
    EXPECT_EQ(window->LayoutNotifyContainer->Text(), QStringLiteral("Let op: bijna uitverkocht."));
    // Only the confirmation opens a dialog, and not in alert form, unlike the 401 case above.
    ASSERT_EQ(messageDialogs().size(), 1);
    EXPECT_EQ(messageDialogs().front()->Text(), QStringLiteral("Bevestig de verkoop"));
    EXPECT_FALSE(messageDialogs().front()->IsAlertShown());
}

// The CR LF becomes one space and a full stop is added, so "<b>Vet</b>\r\nen verder" reads
// "<b>Vet</b> en verder.". With PlainText the tags stay visible as characters instead of being
// rendered. Information goes to the banner only, so no dialog opens.
TEST_F(MainWindowHubTest, BannerShowsServerTextAsPlainTextAndInformationInTheStylesTextColour)
{
    createWindow();
    TNotificationItem item;
    item.msg = QStringLiteral("<b>Vet</b>\r\nen verder");
    item.NotificationType = TNotificationType::Information;
    item.FrontColor = 0xFF00FF00;
    // Sent straight on the bus without a login, so the banner needs no server contact.
    TMsg::Send(item);
    QLabel *label = window->LayoutNotifyContainer->lblNotifyTitle;
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<b>Vet</b> en verder."));
    EXPECT_TRUE(window->LayoutNotifyContainer->IsLineShown());
    EXPECT_TRUE(messageDialogs().isEmpty());
}

// In LAN mode a warning naming SharedLogic.GiftCards leaves the banner line hidden while any other
// warning shows it. The rules test shows the match ignores case.
TEST_F(MainWindowHubTest, GiftCardComplaintsAreNotShownInLanMode)
{
    // Set before the window is built.
    setting(QStringLiteral("UseLAN"), true);
    createWindow();
    SendNotification(QStringLiteral("Fout in SharedLogic.GiftCards: geen verbinding"), TNotificationType::Warning);
    EXPECT_FALSE(window->LayoutNotifyContainer->IsLineShown());
    SendNotification(QStringLiteral("Andere waarschuwing"), TNotificationType::Warning);
    EXPECT_TRUE(window->LayoutNotifyContainer->IsLineShown());
}

// ---- request log and error reports ---------------------------------------------------------

TEST_F(MainWindowHubTest, RequestLogGoesToTheLogFile)
{
    // The log is pointed at a temporary folder before the window exists, so the login's request
    // lines land in a file this test can read.
    QTemporaryDir logFolder;
    ASSERT_TRUE(logFolder.isValid());
    Log::init(logFolder.path(), QStringLiteral("sales-test"));
    createWindow();
    login();
    // Flushed before reading so buffered lines are in the file; shutdown comes only after the text
    // is read.
    Log::flush();
    QFile file(Log::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << Log::filePath().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    Log::shutdown();
    EXPECT_TRUE(text.contains(QStringLiteral("Request: PreLoad")));
    // Either form of the completion line is accepted.
    EXPECT_TRUE(text.contains(QStringLiteral("Request done: Request: PreLoad")) || text.contains(QStringLiteral("Request done: PreLoad")))
        << text.toStdString();
    // Each line once: the window is the one writer of the request log.
    EXPECT_EQ(text.count(QStringLiteral("] Request: LoginAccount ")), 1) << text.toStdString();
}

// A logged error line must be mailed with a fixed subject and a body holding the exception text
// and an OS line. The token value from the RESPONSE JSON must be gone from both the decoded
// message and the raw request body. Afterwards the cashier sees the translated exception-reporting
// message.
TEST_F(MainWindowHubTest, ErrorReportIsMailedRedactedAndTheCashierIsToldItWasSent)
{
    createWindow();
    login();
    const QString line = QStringLiteral(R"(ERROR request: Request: shows, Exception: kapot
RESPONSE: {"Token":"geheim-123","message":"x"})");
    // With its flag set the log line ends up mailed, as the wait below shows; the wait is needed
    // because the mail is sent asynchronously.
    TMsg::Send(TRestLog{line, true});
    ASSERT_TRUE(waitUntil([&] { return !server->state().sentMails.isEmpty(); }));
    const FakeMail mail = server->state().sentMails.front();
    EXPECT_EQ(mail.subject, QStringLiteral("VX Client: Tillora 3 exceptie"));
    EXPECT_TRUE(mail.msgBody.contains(QStringLiteral("Exception: kapot")));
    EXPECT_TRUE(mail.msgBody.contains(QStringLiteral("OS: ")));
    EXPECT_FALSE(mail.msgBody.contains(QStringLiteral("geheim-123")));
    // body is the raw request bytes, msgBody the decoded message; both are checked so the token
    // cannot survive in the encoded form.
    EXPECT_FALSE(mail.body.contains("geheim-123"));
    // The body escapes everything outside printable ASCII.
    for (char c : mail.body)
        EXPECT_TRUE(c >= 32 && c < 127) << int(c);

    // The box to the cashier comes only after the mail request, so it is waited for separately.
    ASSERT_TRUE(waitUntil([&] { return !boxes.Shown().isEmpty(); }));
    EXPECT_EQ(boxes.Shown().front().Text, Translate(TLangRes::ExceptionreportingUserMessage));
}

// When SendMail answers 500, no mail is recorded and the box must not claim it was sent
// ("verstuurd"). It asks for a restart instead, and the window stays open and usable.
TEST_F(MainWindowHubTest, FailedMailIsNeverReportedAsSent)
{
    createWindow();
    login();
    server->script500(QStringLiteral("SendMail"));
    TMsg::Send(TMailAlert{QStringLiteral("Iets ging mis")});
    ASSERT_TRUE(waitUntil([&] { return !boxes.Shown().isEmpty(); }));
    EXPECT_TRUE(server->state().sentMails.isEmpty());
    EXPECT_FALSE(boxes.Shown().front().Text.contains(QStringLiteral("verstuurd")));
    EXPECT_TRUE(boxes.Shown().front().Text.contains(QStringLiteral("opnieuw opstarten")));
    // The window goes on working.
    EXPECT_TRUE(window->isVisible());
}

// An alert sent before any login is dropped, not queued: after login exactly one mail goes out and
// its body lacks "vroeg". The busy text, matched regardless of case as the rules test shows, is
// mailed without a restart box.
TEST_F(MainWindowHubTest, BusyRequestNeedsNoRestartNoticeAndNoMemberMeansNoReport)
{
    createWindow();
    // Nobody logged in: nothing is mailed.
    TMsg::Send(TMailAlert{QStringLiteral("vroeg")});
    login();
    TMsg::Send(TMailAlert{QStringLiteral("Cannot request because REQUEST IS BUSY.")});
    // ErrorReportsAnswered is waited on because in this case no box appears that could mark the
    // end of the report.
    ASSERT_TRUE(waitUntil([&] { return window->ErrorReportsAnswered() == 1; }));
    ASSERT_EQ(server->state().sentMails.size(), 1);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_FALSE(server->state().sentMails.front().msgBody.contains(QStringLiteral("vroeg")));
}

// A server that does not answer in time, or drops the line, is no fault of the program: the
// cashier reads the connection text, in Dutch and whole; nobody is told to restart, nothing is
// mailed, and once the server answers again the till simply goes on.
TEST_F(MainWindowHubTest, AConnectionFailureShowsTheConnectionTextAndNeverTheRestartBox)
{
    // Timeouts and dropped connections must each give an Error notification that starts with the
    // translated generic connection text. The show-memo request shows the same text in a dialog.
    // After recovery no error is published, no mail is sent, no report is answered and no box is
    // shown.
    createWindow();
    login();
    recordNotifications();
    const FakeShow show = server->state().programme.shows.front();
    // LoadShowStatus and OpenShowMemoFile below work on this current show.
    CurrentShowId = show.id;
    CurrentShowTitle = show.title;
    CurrentShowStart = show.start;
    // A 300 ms deadline for both requests lets the 3000 ms scripted delay count as a timeout
    // without the test waiting three seconds.
    AppConfig config = appConfig();
    config.RestDeadlineMs.insert(QStringLiteral("showstatus"), 300);
    config.RestDeadlineMs.insert(QStringLiteral("getshowmemo"), 300);
    setAppConfig(config);
    const QString generic = Translate(TLangRes::GenericConnectionError);
    // An empty generic text would make every startsWith check below pass, so it is ruled out
    // first.
    ASSERT_FALSE(generic.isEmpty());

    // Each case scripts one kind of failure; the loop then runs the same reload and checks.
    struct Case {
        const char *name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"an answer past the deadline", [&] { server->scriptDelay(QStringLiteral("ShowStatus"), 3000); }},
        // Qt sends a GET whose line dropped again on a new connection: every try is dropped.
        {"a dropped line", [&] { server->scriptDrop(QStringLiteral("ShowStatus")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so front() is this case's first notification.
        notifications.clear();
        c.fail();
        window->LoadShowStatus(true);
        // Waits for both the busy mask to hide and a notification, since the mask hides when the
        // request ends and the error is published with it.
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && !notifications.isEmpty(); }));
        EXPECT_TRUE(notifications.front().startsWith(QStringLiteral("Error:") + generic)) << notifications.front().toStdString();
        // Cleared so the next case, and the recovery check, start against a server that answers
        // normally.
        server->clearScripts();
    }

    // A request outside the tables reads the same text in its own message.
    server->scriptDelay(QStringLiteral("GetShowMemo"), 3000);
    // This request is not tied to a table, so its failure is shown in a message dialog instead of
    // the banner.
    window->OpenShowMemoFile(show.id);
    ASSERT_TRUE(waitUntil([&] { return !messageDialogs().isEmpty(); }));
    EXPECT_TRUE(messageDialogs().front()->Text().startsWith(generic)) << messageDialogs().front()->Text().toStdString();
    // The dialog is closed and its deferred deletion processed so messageDialogs() is empty for
    // later checks.
    messageDialogs().front()->close();
    testsupport::processDeferredDeletes();
    server->clearScripts();

    notifications.clear();
    // With scripts cleared the same reload succeeds and must publish no Error notification.
    window->LoadShowStatus(true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    EXPECT_TRUE(notifications.filter(QStringLiteral("Error:")).isEmpty()) << notifications.join(u'|').toStdString();
    // By now a report of the failures would have reached the server.
    EXPECT_TRUE(server->state().sentMails.isEmpty());
    EXPECT_EQ(window->ErrorReportsAnswered(), 0);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// ---- show document -------------------------------------------------------------------------

TEST_F(MainWindowHubTest, ShowDocumentIsWrittenPrivatelyAndOpenedOnlyForKnownTypes)
{
    // The document is stored as a fixed file name with the extension taken from its content type,
    // in the external document folder, holding exactly the served bytes. A content type without a
    // listed extension is refused with a message that names the type.
    createWindow();
    login();
    CurrentShowId = 4711;
    server->state().showDocuments[4711] = {"application/pdf", QByteArray("%PDF-1.4 demo")};
    // The message carries no id; the window takes CurrentShowId and sends it as the showId header,
    // checked below as "4711".
    TMsg::Send(TShowMemoFileMessage{});
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(server->lastRequest().header(QStringLiteral("showId")), QStringLiteral("4711"));
    const QFileInfo file(opened.front());
    EXPECT_EQ(file.fileName(), QStringLiteral("vx-doc-extern-show.pdf"));
    // Canonical paths are compared so symbolic links or relative forms of the folder do not
    // matter.
    EXPECT_EQ(file.dir().canonicalPath(), QDir(ExternalDocumentFolder()).canonicalPath());
    QFile written(file.filePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4 demo"));

    // A type that could run something is refused with a message.
    opened.clear();
    // text/html has no extension on the list, so nothing is written to be opened and the dialog
    // names the type.
    server->state().showDocuments[4711] = {"text/html", QByteArray("<script>alert(1)</script>")};
    TMsg::Send(TShowMemoFileMessage{});
    ASSERT_TRUE(waitUntil([&] { return !messageDialogs().isEmpty(); }));
    EXPECT_TRUE(messageDialogs().front()->Text().contains(QStringLiteral("text/html")));
    EXPECT_TRUE(opened.isEmpty());
}

// When no document exists for the current show, a fixed Dutch message is shown and nothing is
// handed to the opener.
TEST_F(MainWindowHubTest, MissingShowDocumentIsReportedNotOpened)
{
    createWindow();
    login();
    CurrentShowId = 999999;
    TMsg::Send(TShowMemoFileMessage{});
    ASSERT_TRUE(waitUntil([&] { return !messageDialogs().isEmpty(); }));
    EXPECT_EQ(messageDialogs().front()->Text(), QStringLiteral("Het document van deze voorstelling kon niet worden opgehaald."));
    EXPECT_TRUE(opened.isEmpty());
}

// ---- keys ----------------------------------------------------------------------------------

class MainWindowKeysTest : public MainWindowFixture {
protected:
    // Each key test starts logged in, with all test frames and the list tab active; the frame
    // lookup and the tab switch are asserted so a setup failure stops the test early.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        useAllTestFrames();
        createWindow();
        login();
        list = frameOf<ProgramListFrame>(TMainFrameKind::ProgramList);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(window->ActivateTabIfVisible(T::List));
    }

    // Each key goes to whichever widget holds focus at that moment, so a focus change partway
    // through the string is followed, as when the first digit moves focus to the top search box.
    void type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    // Focus may change only after the window becomes active, so the helper waits until the widget
    // really has it.
    void focus(QWidget *widget)
    {
        widget->setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == widget; }));
    }

    ProgramListFrame *list = nullptr;
};

// The first digit typed on the grid moves focus to tbSearch and the rest follow there. The text
// must read "8712" with the cursor at 4, so no character is lost or doubled during the hand-over.
TEST_F(MainWindowKeysTest, DigitsTypedOnAGridLandOnceInTheTopSearchBox)
{
    focus(list->Grid);
    type(QStringLiteral("8712"));
    EXPECT_EQ(window->tbSearch->text(), QStringLiteral("8712"));
    EXPECT_EQ(QApplication::focusWidget(), window->tbSearch);
    EXPECT_EQ(window->tbSearch->cursorPosition(), 4);
}

// The list's search and filter boxes keep what is typed in them. An editable other box keeps it
// too, while the same box made read-only passes the character to the top search box.
TEST_F(MainWindowKeysTest, BoxesThatTakeTextKeepTheirOwnTyping)
{
    for (QLineEdit *box : {list->SearchBox, list->FilterBox}) {
        focus(box);
        type(QStringLiteral("a1"));
        EXPECT_EQ(box->text(), QStringLiteral("a1")) << box->objectName().toStdString();
        EXPECT_TRUE(window->tbSearch->text().isEmpty());
    }
    // Any other box that takes text keeps it too; a read-only one gives it to the top search box.
    focus(list->OtherBox);
    type(QStringLiteral("7"));
    EXPECT_EQ(list->OtherBox->text(), QStringLiteral("7"));
    EXPECT_TRUE(window->tbSearch->text().isEmpty());
    list->OtherBox->clear();
    list->OtherBox->setReadOnly(true);
    focus(list->OtherBox);
    type(QStringLiteral("7"));
    EXPECT_TRUE(list->OtherBox->text().isEmpty());
    EXPECT_EQ(window->tbSearch->text(), QStringLiteral("7"));
    // Restored so the box is editable again after this check.
    list->OtherBox->setReadOnly(false);
}

// F9 opens History and F4 returns to List. F11 changes nothing because its tab is not visible on
// this till. With the busy overlay shown, F10 hides it and switches to Schedule.
TEST_F(MainWindowKeysTest, FunctionKeysSwitchVisibleTabsAndF10HidesTheBusyOverlay)
{
    focus(list->Grid);
    QTest::keyClick(list->Grid, Qt::Key_F9);
    EXPECT_EQ(window->ActiveLeftTab(), T::History);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_EQ(window->ActiveLeftTab(), T::List);
    // Hidden tabs stay out of reach: the shop tab is not offered on this till.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    EXPECT_EQ(window->ActiveLeftTab(), T::List);

    window->ShowBusyMask(true, QString());
    ASSERT_TRUE(window->IsBusyMaskShown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_FALSE(window->IsBusyMaskShown());
    EXPECT_EQ(window->ActiveLeftTab(), T::Schedule);
}

// With the Schedule tab hidden, a forwarded F10 still hides the overlay, and the tab stays on List
// because no visible target exists.
TEST_F(MainWindowKeysTest, F10HidesTheBusyOverlayEvenWithoutAScheduleTab)
{
    window->TabControlMainLeft->setTabVisible(LeftTabIndex(T::Schedule), false);
    window->ShowBusyMask(true, QString());
    TMsg::Send(THotKeyMessage{0x79});  // F10 forwarded by the scanning dialog
    EXPECT_FALSE(window->IsBusyMaskShown());
    EXPECT_EQ(window->ActiveLeftTab(), T::List);
}

// A forwarded function key switches tabs like a real one, but a forwarded letter neither switches
// tabs nor types into the top search box.
TEST_F(MainWindowKeysTest, ForwardedKeysSwitchTabsButCarryNoCharacters)
{
    TMsg::Send(THotKeyMessage{0x78});  // F9
    EXPECT_EQ(window->ActiveLeftTab(), T::History);
    TMsg::Send(THotKeyMessage{0x41});  // "A"
    EXPECT_EQ(window->ActiveLeftTab(), T::History);
    EXPECT_TRUE(window->tbSearch->text().isEmpty());
}

// Keypad plus and minus on the grid change the ticket count by one each; two pluses and one minus
// end at 2. They are not typed into the top search box.
TEST_F(MainWindowKeysTest, KeypadPlusAndMinusChangeTheTicketCount)
{
    auto *ticketTypes = frameOf<TicketTypesFrame>(TMainFrameKind::TicketTypes);
    ASSERT_NE(ticketTypes, nullptr);
    focus(list->Grid);
    QTest::keyClick(list->Grid, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(list->Grid, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(list->Grid, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(ticketTypes->Amount, 2);
    EXPECT_TRUE(window->tbSearch->text().isEmpty());
}

// In a text box the keypad signs are both typed and counted. Starting at 1, plus, plus, minus
// gives 2, 3, 2, and the box reads "++-".
TEST_F(MainWindowKeysTest, KeypadPlusAndMinusAlsoReachTheBoxTheyAreTypedIn)
{
    auto *ticketTypes = frameOf<TicketTypesFrame>(TMainFrameKind::TicketTypes);
    ASSERT_NE(ticketTypes, nullptr);
    for (QLineEdit *box : {list->SearchBox, list->FilterBox, window->tbSearch}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->clear();
        ticketTypes->Amount = 1;
        focus(box);
        QTest::keyClick(box, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(box, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(box, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(box->text(), QStringLiteral("++-"));
        EXPECT_EQ(ticketTypes->Amount, 2);
    }
}

// Keys sent to an open dialog neither switch the tab nor reach the top search box.
TEST_F(MainWindowKeysTest, KeysInADialogStayInTheDialog)
{
    focus(list->Grid);
    TSimpleTextDialog *dialog = window->ShowSimpleMessage(QStringLiteral("Even geduld"));
    QTest::keyClick(dialog, Qt::Key_F9);
    QTest::keyClick(dialog, Qt::Key_5);
    EXPECT_EQ(window->ActiveLeftTab(), T::List);
    EXPECT_TRUE(window->tbSearch->text().isEmpty());
}

// On the shop tab, digits and the keypad plus typed on the product list go to the shop search as
// "871+", and the ticket count stays 1. Return adds that text as a barcode exactly once, and the
// top search box stays empty.
TEST_F(MainWindowHubTest, OnTheShopTabTypingGoesToTheShopSearchAndEnterAddsTheBarcode)
{
    useAllTestFrames();
    createWindow();
    // With these login arguments the window opens on the shop tab, which is asserted next.
    login(20, QStringLiteral("kassa"));
    ASSERT_EQ(window->ActiveLeftTab(), T::HorecaRetail);
    auto *horeca = frameOf<HorecaRetailFrame>(TMainFrameKind::HorecaRetail);
    ASSERT_NE(horeca, nullptr);
    auto *ticketTypes = frameOf<TicketTypesFrame>(TMainFrameKind::TicketTypes);
    horeca->Products->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == horeca->Products; }));
    // Iterating the QByteArray gives the three characters without a terminator.
    for (char c : QByteArray("871"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(horeca->Search->text(), QStringLiteral("871+"));
    EXPECT_EQ(ticketTypes->Amount, 1) << "the keypad's plus is typed, not counted";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(journal.count(QStringLiteral("TFrameHorecaRetail.AddOrderWhenBarcode(871+)")), 1);
    EXPECT_TRUE(window->tbSearch->text().isEmpty());
}

// ---- orders --------------------------------------------------------------------------------

// A capacity change (the edit dialog publishes the status reload) shows at once on the show's
// tile in the day view: its free places are read again, no refresh pressed.
TEST_F(MainWindowHubTest, ACapacityChangeShowsOnTheDayViewTileAtOnce)
{
    // Noon: the business day is today's calendar day, so tonight's shows are in the day view
    // (between midnight and three the day view still shows yesterday).
    ScopedFixedClock noon(QDateTime(QDate::currentDate(), QTime(12, 0)));
    // The matrix option makes the day view with show tiles available.
    memberOption("HasMatrixInSaleScreen", true);
    // The real sales frames and dialogs are registered, so real show tiles are built.
    RegisterSalesFramesAndDialogs(factory);
    createWindow();
    window->resize(1448, 776);
    login();
    loadEveningShow();
    ASSERT_TRUE(window->ActivateTabIfVisible(T::Matrix));
    // Finds the visible tile of the current show; it returns nullptr while the tiles are still
    // being built.
    const auto tile = [&]() -> TfrmCell * {
        for (TfrmCell *cell : window->findChildren<TfrmCell *>())
            if (cell->ShowId == CurrentShowId && cell->isVisible())
                return cell;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && tile(); }));
    // The show is found in the server's state so its capacities can be changed in place.
    FakeShow *show = nullptr;
    for (FakeShow &s : server->state().programme.shows)
        if (s.id == CurrentShowId)
            show = &s;
    ASSERT_TRUE(show && !show->capacities.isEmpty());
    const int freeBefore = show->freePlaces();
    // The capacity label begins with "V:" and the free places, for example "V:100 " when 100 are
    // free.
    ASSERT_TRUE(tile()->lblCapacity->FullText().startsWith(QStringLiteral("V:%1 ").arg(freeBefore)));
    // A QPointer becomes null if the tile is destroyed, so the last check can tell an updated tile
    // from a rebuilt one.
    QPointer<TfrmCell> sameTile = tile();

    // Raising the first capacity by 25 raises the free places by 25, for example from 100 to 125,
    // which the wait below expects.
    show->capacities.first().capacity += 25;
    // Published as the edit dialog would publish it; no refresh is pressed.
    TMsg::Send(TReloadShowStatus{});
    ASSERT_TRUE(waitUntil([&] {
        return !window->IsBusyMaskShown() && tile()
            && tile()->lblCapacity->FullText().startsWith(QStringLiteral("V:%1 ").arg(freeBefore + 25));
    }));
    EXPECT_EQ(tile(), sameTile.data()) << "the tile is brought up to date, not built again";
}

// After tickets are added the room map is asked again whether to offer "Lock", while it is the
// tab in view.
TEST_F(MainWindowHubTest, AddedTicketsAskTheRoomMapInViewAgainAboutLock)
{
    // The room map's Lock check is counted through the journal. Adding a ticket must ask it once
    // while the room map is in view and not at all while the list is in view.
    memberOption("HasRoommap", true);
    useAllTestFrames();
    createWindow();
    login();
    // Counts the journal calls ending in ".DetermineVisibilitySeatLockButton", whichever frame
    // made them.
    const auto asked = [&] {
        int n = 0;
        for (const QString &call : journal.calls)
            n += call.endsWith(QStringLiteral(".DetermineVisibilitySeatLockButton")) ? 1 : 0;
        return n;
    };
    const struct {
        TLeftTab tab;
        int asks;
    } cases[] = {{T::Roommap, 1}, {T::List, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(LeftTabName(c.tab).toStdString());
        ASSERT_TRUE(window->ActivateTabIfVisible(c.tab));
        // Switching tabs can load data behind the busy mask, so the count is taken only after it
        // hides.
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
        const int before = asked();
        TMsg::Send(firstTicketOfTheProgramme(server->state()));
        // The add shows the busy mask at once and hides it when its answer is in.
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() > 0; }));
        EXPECT_EQ(asked() - before, c.asks);
    }
}

// A published ticket opens a transaction, status 3, that brings the tickets tab forward and shows
// the order id in brackets. While it is open the window refuses to close and shows one message.
// The reset button removes it, shows "Transactie verwijderd.", hides the order label, returns to
// the start tab and lets the window close.
TEST_F(MainWindowHubTest, PublishedOrderItemOpensATransactionThatTheResetButtonClears)
{
    createWindow();
    login();
    TMsg::Send(firstTicketOfTheProgramme(server->state()));
    ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() == 3 && !window->IsBusyMaskShown(); }));
    EXPECT_EQ(window->TabControlMainRight->currentWidget(), window->TabItemRightTickets);
    EXPECT_EQ(window->lblLastOrder->text(), QStringLiteral("(%1)").arg(module->CurrentOrderId()));

    // A transaction is open: the window stays.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(messageDialogs().size(), 1);
    // The message is closed and deleted so the later close does not meet a leftover dialog.
    messageDialogs().front()->close();
    testsupport::processDeferredDeletes();

    window->btnRefreshClick();
    ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() != 3 && !window->IsBusyMaskShown(); }));
    EXPECT_EQ(window->LayoutNotifyContainer->Text(), QStringLiteral("Transactie verwijderd."));
    EXPECT_FALSE(window->lblLastOrder->isVisible());
    EXPECT_EQ(window->TabControlMainRight->currentWidget(), window->TabItemRightStart);
    EXPECT_TRUE(window->close());
}

// Three failed look-ups, a refused detail line, a detail of no order and a failed rebook, must
// each leave the open order, its status 3 and its line count unchanged. No order details may be
// fetched, and no "Niets gevonden" text may appear.
TEST_F(MainWindowHubTest, AFailedOrderLookUpLeavesTheOpenOrderAlone)
{
    createWindow();
    login();
    TMsg::Send(firstTicketOfTheProgramme(server->state()));
    ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() == 3 && !window->IsBusyMaskShown(); }));
    const int orderId = module->CurrentOrderId();
    const int lines = module->TableOrderDetails->recordCount();
    recordNotifications();
    // Every server result raises answers, so each case can wait for its own answer however it
    // failed.
    TMsg::Subscribe<TServerResult>([this](const TServerResult &) { ++answers; });

    const struct {
        const char *name;
        std::function<void()> script;
        std::function<void()> publish;
    } cases[] = {
        {"RefusedLineLookUp",
         [&] { server->scriptStatus(QStringLiteral("GetOrderIdFromDetail"), 200, Notification::Error, QStringLiteral("Onbekend.")); },
         [] { TMsg::Send(TOrderDetailIdMessage{false, 4242}); }},
        {"LineOfNoOrder", [] {}, [] { TMsg::Send(TOrderDetailIdMessage{true, 987654}); }},
        {"FailedRebookLookUp", [&] { server->script500(QStringLiteral("GetOrderIdFromRebookId")); },
         [&] { TMsg::Send(TOrderIdRebookedByMessage{true, orderId}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first so a previous case's script cannot affect this one.
        server->clearScripts();
        c.script();
        const int before = answers;
        c.publish();
        // The answer is awaited before checking, so the unchanged order is not merely a request
        // still in flight.
        ASSERT_TRUE(waitUntil([&] { return answers > before; }));
        EXPECT_FALSE(window->IsBusyMaskShown());
        EXPECT_EQ(module->CurrentOrderId(), orderId);
        EXPECT_EQ(module->OrderStatus(), 3);
        EXPECT_EQ(module->TableOrderDetails->recordCount(), lines);
    }
    EXPECT_TRUE(server->requestsFor(QStringLiteral("GetOrderDetails")).isEmpty());
    for (const QString &shown : std::as_const(notifications))
        EXPECT_FALSE(shown.contains(QStringLiteral("Niets gevonden"))) << shown.toStdString();
}

// ---- menu ----------------------------------------------------------------------------------

TEST_F(MainWindowHubTest, MenuOffersOnlyEntriesWhoseDialogsExist)
{
    // A registered About dialog is enough for its entry to be offered, even though this creator
    // returns nullptr. Dialogs not registered here keep their entries hidden. Help opens a link
    // and closes the menu.
    factory.RegisterDialog(TMainDialogKind::About, [](const TDialogRequest &) -> QWidget * { return nullptr; });
    createWindow();
    login();
    window->btnMenuClick();
    EXPECT_TRUE(window->btnMenuAboutVX->isVisible());
    EXPECT_TRUE(window->btnMenuLogout->isVisible());
    EXPECT_TRUE(window->btnMenuHelp->isVisible());
    EXPECT_FALSE(window->btnMenuDebug->isVisible());
    EXPECT_FALSE(window->btnMenuFinanceAdmin->isVisible());
    EXPECT_FALSE(window->btnMenuVXPlugInScan->isVisible());

    window->btnMenuHelp->click();
    EXPECT_FALSE(window->MenuMainMultiView->IsOpen());
    // Exactly one link is handed to the opener; only its ending is checked.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().endsWith(QStringLiteral("/category/231-tillora-30")));
}

} // namespace
} // namespace salestest
