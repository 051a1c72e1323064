/*
 * Runs the till's login as a dialog on TDialogBase, with two pages in a stack: member login first,
 * then user login with a till choice. LoadData fills the boxes from the saved settings and tries
 * the member login at once. A member login that succeeds moves to the user page. A user login with
 * the sale or reservation role sends TLoginSuccesFullMessage and closes the dialog; any other
 * close ends the application. The boxes write their settings as they are typed, eventFilter gives
 * the login controls their own arrow and Enter keys, and super users get a list for choosing the
 * member.
 */
#include "ui/uFormLogin.h"

#include "core/AppConfig.h"
#include "core/Helpers.h"
#include "ui/TLComponents.h"
#include "core/Utils.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmLogin.h"
#include "core/uDmMain.h"
#include "ui/uFormServerConnection.h"
#include "ui/WidgetHelpers.h"
#include "ui/uSimpleTextDialog.h"
#include "core/uTranslatorHelp.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shown by MemberLoginDone only when dmMain gives no failure text of its own.
const QString MemberLoginFailedText = QStringLiteral(
    "Member login gegevens niet correct. Let op! Dit zijn niet de gebruikers login gegevens maar de "
    "organisatie login gegevens.");
// Shown by DoUserLogin when the name or password is blank or no till is chosen.
const QString UserLoginIncompleteText = QStringLiteral("De gebruiker logingegevens zijn niet compleet ingevuld.");
// Asked before a non-super user changes member; DoChangeMember then runs only from the message's
// callback.
const QString OtherMemberQuestion = QStringLiteral("Heeft u de login gegevens van de andere member bij de hand?");

// Gives the settings table only when dmHelper exists, has TableSettings and that table is not
// empty; otherwise it gives nullptr, and callers then read empty values and write nothing.
MemTable *settingsRecord()
{
    if (!dmHelper || !dmHelper->TableSettings || dmHelper->TableSettings->isEmpty())
        return nullptr;
    return dmHelper->TableSettings;
}

// Without a settings record every field reads as an empty string, so callers need not check for
// it.
QString setting(const QString &field)
{
    MemTable *settings = settingsRecord();
    return settings ? settings->asString(field) : QString();
}

// Keeps the cursor where the user left it when the text is already what it should be.
void setTextIfDifferent(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

QLineEdit *newBox(const char *name, const QString &prompt, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setPlaceholderText(prompt);
    return box;
}

QPushButton *newButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // A focused login button answers Enter as it answers a click.
    button->setAutoDefault(true);
    return button;
}

QLabel *newTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setProperty("role", QStringLiteral("title"));
    return title;
}

// Return is the main keyboard's key and Enter the keypad's; both count as Enter here.
bool isEnterKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// ---- TLoginComboBox ----------------------------------------------------------------------

void TLoginComboBox::showPopup()
{
    // Marks the list as opened by this box, so hidePopup can tell a real close from a hidePopup
    // call on a list that is already closed.
    fPopupShown = true;
    QComboBox::showPopup();
}

void TLoginComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // ShowMembersChooser calls hidePopup on a closed list; without this check that call would emit
    // PopupClosed and count as a member choice.
    if (!fPopupShown)
        return;
    fPopupShown = false;
    Q_EMIT PopupClosed();
}

// ---- Creation ----------------------------------------------------------------------------

TformLogin::TformLogin(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TformLogin"));
    SetCaption(QStringLiteral("Veltrix Tillora"));
    setMinimumSize(480, 560);
    resize(520, 560);
    // The dialog's own OK and cancel are not used: the pages carry their buttons.
    TLButtonBottomBar1->hide();
    // The content stays visible while the member login runs after the load.
    DataLoadHideShow = false;
    // Quit is queued so it runs after closeEvent and the base's close work have returned, not in
    // the middle of them.
    TerminateApplication = [] {
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    };

    // Parented to the dialog, so it is freed along with it.
    fDmLogin = new TdmLogin(this);

    // From top to bottom: header, error row, then the page stack, which takes all spare height.
    auto *layout = new QVBoxLayout(LayoutContent);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(BuildHeader());

    LayoutError = new QWidget(LayoutContent);
    LayoutError->setObjectName(QStringLiteral("LayoutError"));
    auto *errorLayout = new QHBoxLayout(LayoutError);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    lblError = new QLabel(LayoutError);
    lblError->setObjectName(QStringLiteral("lblError"));
    // Server and setting texts show as they are, never as markup.
    lblError->setTextFormat(Qt::PlainText);
    lblError->setProperty("alert", true);
    lblError->setWordWrap(true);
    errorLayout->addWidget(lblError);
    // The error row stays hidden until ShowError.
    LayoutError->hide();
    layout->addWidget(LayoutError);

    TabControlLogin = new QStackedWidget(LayoutContent);
    TabControlLogin->setObjectName(QStringLiteral("TabControlLogin"));
    TabItemMemberLogin = BuildMemberPage();
    TabItemUserLogin = BuildUserPage();
    layout->addWidget(TabControlLogin, 1);
    // The pages stay hidden while an automatic member login runs; ShowTabControl shows them once
    // that login fails, is not tried, or reaches the user page.
    TabControlLogin->hide();

    // One chain across both pages; NextInTabOrder follows it and skips the hidden page, hidden
    // controls and controls without Tab focus.
    setTabOrder(tbMemberLoginName, tbMemberPw);
    setTabOrder(tbMemberPw, btnMemberLogin);
    setTabOrder(btnMemberLogin, cmbMembers2);
    setTabOrder(cmbMembers2, cmbTillora);
    setTabOrder(cmbTillora, tbUserName);
    setTabOrder(tbUserName, tbUserPw);
    setTabOrder(tbUserPw, btnLoginUser);
    setTabOrder(btnLoginUser, btnNotThisMember);

    // A till or user is not logged in yet: no request may carry the previous member's code.
    if (dmMain)
        dmMain->RESTClientMain->setHeader(QStringLiteral("m"), QString());

    if (dmMain) {
        // Any change to the till table's rows rebuilds the till list, while a cursor move only
        // moves the list's selection.
        MemTable *tills = dmMain->TableTilloras;
        connect(tills, &MemTable::dataReset, this, &TformLogin::RebuildTillList);
        connect(tills, &MemTable::activeChanged, this, &TformLogin::RebuildTillList);
        connect(tills, &MemTable::rowInserted, this, &TformLogin::RebuildTillList);
        connect(tills, &MemTable::rowRemoved, this, &TformLogin::RebuildTillList);
        connect(tills, &MemTable::rowChanged, this, &TformLogin::RebuildTillList);
        connect(tills, &MemTable::cursorMoved, this, &TformLogin::SyncTillSelection);
    }
    // The till table may already hold rows before these connections exist.
    RebuildTillList();

    // The id is kept so EndUpdateSubscription can drop the subscription on close or in the
    // destructor.
    fSubscriberIdUpdater = TMsg::Subscribe<TUpdateMessage>([this](const TUpdateMessage &message) {
        lblNewVersion->SetFullText(message.Text);
        lblNewVersion->setVisible(message.Visible);
    });
}

TformLogin::~TformLogin()
{
    // Safe even after closeEvent ended it, because EndUpdateSubscription sets the id back to 0.
    EndUpdateSubscription();
}

QWidget *TformLogin::BuildHeader()
{
    auto *header = new QWidget(LayoutContent);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    // The version stands at the left, the link at the right.
    lblVersion = new QLabel(GetAppVersionText(), header);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setProperty("role", QStringLiteral("hint"));
    layout->addWidget(lblVersion);
    // The update's message gives way to the link, which must stay whole to be clicked: a long
    // message is written smaller, then cut with "…", and reads whole in its hint.
    lblNewVersion = new TElidedLabel(header);
    lblNewVersion->SetShrinkToFit(8);
    lblNewVersion->setObjectName(QStringLiteral("lblNewVersion"));
    lblNewVersion->setTextFormat(Qt::PlainText);
    lblNewVersion->setProperty("alert", true);
    lblNewVersion->hide();
    // The message takes the free room while it shows; hidden, the stretch keeps the link right.
    layout->addWidget(lblNewVersion, 1);
    layout->addStretch(0);
    // The link's target is never read: activating it only opens the server dialog.
    lblChangeServerConnection = new QLabel(
        QStringLiteral("<a href=\"server\" style=\"color: #3F9FFF;\">Verander server connectie</a>"), header);
    lblChangeServerConnection->setObjectName(QStringLiteral("lblChangeServerConnection"));
    // The link reacts to the mouse only; it is not reached by keyboard.
    lblChangeServerConnection->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblChangeServerConnection->setCursor(Qt::PointingHandCursor);
    connect(lblChangeServerConnection, &QLabel::linkActivated, this, [this] { OpenServerConnection(); });
    layout->addWidget(lblChangeServerConnection);
    return header;
}

// Each page joins the page stack before it is filled: moving a filled page there would
// restyle every widget on it a second time.
QWidget *TformLogin::BuildMemberPage()
{
    auto *page = new QWidget(TabControlLogin);
    TabControlLogin->addWidget(page);
    page->setObjectName(QStringLiteral("TabItemMemberLogin"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(newTitle(QStringLiteral("Aanmelden member"), page));
    tbMemberLoginName = newBox("tbMemberLoginName", QStringLiteral("Member"), page);
    tbMemberPw = newBox("tbMemberPw", QStringLiteral("Wachtwoord"), page);
    tbMemberPw->setEchoMode(QLineEdit::Password);
    btnMemberLogin = newButton("btnMemberLogin", QStringLiteral("Aanmelden member"), page);
    btnMemberLogin->setProperty("primary", true);
    // Hidden and without focus until ShowMembersChooser shows it for a super user on the member
    // page, so until then Tab passes it by.
    cmbMembers2 = new TLoginComboBox(page);
    cmbMembers2->setObjectName(QStringLiteral("cmbMembers2"));
    cmbMembers2->setMaxVisibleItems(12);
    cmbMembers2->hide();
    cmbMembers2->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(tbMemberLoginName);
    layout->addWidget(tbMemberPw);
    layout->addWidget(btnMemberLogin);
    layout->addWidget(cmbMembers2);
    layout->addStretch(1);

    // textEdited fires only on the user's typing, not on setText, so RefreshBoundSettings filling
    // the box does not write the setting back. The user page's label follows the typed name.
    connect(tbMemberLoginName, &QLineEdit::textEdited, this, [this](const QString &text) {
        WriteBoundSetting(QStringLiteral("MemberName"), text);
        lblLoggedInAsMember->setText(text);
    });
    connect(tbMemberPw, &QLineEdit::textEdited, this,
            [this](const QString &text) { WriteBoundSetting(QStringLiteral("MemberPassword"), text); });
    // A click is a manual attempt: an incomplete form shows the validation error, and no Finished
    // callback is given.
    connect(btnMemberLogin, &QPushButton::clicked, this, [this] { DoMemberLogin({}, false); });
    // One choice can raise both signals; ScheduleMemberChosen turns them into one MemberChosen.
    connect(cmbMembers2, &QComboBox::activated, this, &TformLogin::ScheduleMemberChosen);
    connect(cmbMembers2, &TLoginComboBox::PopupClosed, this, &TformLogin::ScheduleMemberChosen);
    // These controls get their arrow and Enter handling from eventFilter.
    for (QWidget *control : {static_cast<QWidget *>(tbMemberLoginName), static_cast<QWidget *>(tbMemberPw),
                             static_cast<QWidget *>(btnMemberLogin), static_cast<QWidget *>(cmbMembers2)})
        control->installEventFilter(this);
    return page;
}

QWidget *TformLogin::BuildUserPage()
{
    auto *page = new QWidget(TabControlLogin);
    TabControlLogin->addWidget(page);
    page->setObjectName(QStringLiteral("TabItemUserLogin"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(newTitle(QStringLiteral("Aanmelden gebruiker"), page));
    lblLoggedInAsMember = new QLabel(page);
    lblLoggedInAsMember->setObjectName(QStringLiteral("lblLoggedInAsMember"));
    lblLoggedInAsMember->setTextFormat(Qt::PlainText);
    lblLoggedInAsMember->setProperty("role", QStringLiteral("hint"));
    layout->addWidget(lblLoggedInAsMember);
    cmbTillora = new TLoginComboBox(page);
    cmbTillora->setObjectName(QStringLiteral("cmbTillora"));
    tbUserName = newBox("tbUserName", QStringLiteral("Gebruiker"), page);
    tbUserPw = newBox("tbUserPw", QStringLiteral("Wachtwoord"), page);
    tbUserPw->setEchoMode(QLineEdit::Password);
    btnLoginUser = newButton("btnLoginUser", QStringLiteral("Aanmelden gebruiker"), page);
    btnLoginUser->setProperty("primary", true);
    btnNotThisMember = newButton("btnNotThisMember", Translate(TLangRes::ChangeMember), page);
    layout->addWidget(cmbTillora);
    layout->addWidget(tbUserName);
    layout->addWidget(tbUserPw);
    layout->addWidget(btnLoginUser);
    layout->addStretch(1);
    layout->addWidget(btnNotThisMember);

    // Only the user name is written to the settings; the user password box is bound to nothing.
    connect(tbUserName, &QLineEdit::textEdited, this,
            [this](const QString &text) { WriteBoundSetting(QStringLiteral("UserName"), text); });
    // currentIndexChanged also fires while RebuildTillList or SyncTillSelection set the index;
    // TillChosen ignores those through fRebuildingTills.
    connect(cmbTillora, &QComboBox::currentIndexChanged, this, &TformLogin::TillChosen);
    // After a till is picked from the list, the focus moves to the next box still to fill.
    connect(cmbTillora, &TLoginComboBox::PopupClosed, this, &TformLogin::FocusNextEmptyField);
    connect(btnLoginUser, &QPushButton::clicked, this, &TformLogin::DoUserLogin);
    connect(btnNotThisMember, &QPushButton::clicked, this, &TformLogin::NotThisMemberClicked);
    // Only the two boxes are filtered on this page; the till list and the buttons keep their usual
    // keys.
    for (QWidget *control : {static_cast<QWidget *>(tbUserName), static_cast<QWidget *>(tbUserPw)})
        control->installEventFilter(this);
    return page;
}

// ---- Load --------------------------------------------------------------------------------

void TformLogin::showEvent(QShowEvent *event)
{
    // The base starts the load on the first show, as its protocol describes.
    TDialogBase::showEvent(event);
    // The window may open larger than a small screen: the login stands where it is seen.
    KeepOnScreen();
}

void TformLogin::LoadData()
{
    // Order matters: switching to the member page empties its boxes, and the refresh after it
    // fills them from the settings just loaded. Reversed, the saved name and password would be
    // wiped. If the member page is already active, nothing is emptied.
    SetActivePage(TabItemMemberLogin);
    if (dmHelper)
        dmHelper->LoadSettings();
    RefreshBoundSettings();
    // The dialog's load ends only when there is nothing to log in with; a member login that
    // starts keeps it loading (Escape then does nothing).
    DoMemberLogin([this] { TDialogBase::LoadData(); }, true);
}

// ---- Member login ------------------------------------------------------------------------

void TformLogin::DoMemberLogin(std::function<void()> Finished, bool isAutoLogin)
{
    // While the application is ending, no login starts and Finished is not called.
    if (ApplicationIsTerminating())
        return;
    const QString memberName = tbMemberLoginName->text();
    const QString memberPassword = tbMemberPw->text();
    // Whitespace alone counts as blank, but the texts go to the server as typed. Example: name
    // "shop", password "  " takes the branch below.
    if (!memberName.trimmed().isEmpty() && !memberPassword.trimmed().isEmpty() && dmMain) {
        HideError();
        // The busy mask stays until MemberLoginDone hides it.
        ShowBusyMask(false, QString());
        // The server is chosen anew for every member login: the LAN setting may have changed.
        QPointer<TformLogin> self(this);
        dmMain->UpdateRestBaseConnection([self, memberName, memberPassword] {
            if (!self || !dmMain)
                return;
            dmMain->LoginAndSetMember(memberName, memberPassword, [self](bool success) {
                if (self)
                    self->MemberLoginDone(success);
            });
        });
        // Finished is not called on this path; MemberLoginDone takes over.
        return;
    }

    // An automatic attempt stays quiet; a manual one also shows the validation error.
    ShowTabControl();
    if (!isAutoLogin)
        ShowError(Translate(TLangRes::ValidationMemberLogin));
    // The focus goes to the first blank box; with both boxes filled (only possible here without
    // dmMain) it stays where it was.
    if (memberName.trimmed().isEmpty())
        tbMemberLoginName->setFocus();
    else if (memberPassword.trimmed().isEmpty())
        tbMemberPw->setFocus();
    if (Finished)
        Finished();
}

void TformLogin::MemberLoginDone(bool success)
{
    // Both outcomes end the busy mask the attempt put up.
    HideBusyMask();
    if (!success) {
        // The server's own failure text wins over the fixed one.
        ShowError(dmMain && !dmMain->MemberLoginFailure.isEmpty() ? dmMain->MemberLoginFailure : MemberLoginFailedText);
        ShowTabControl();
        tbMemberPw->setFocus();
        return;
    }
    // Switching to the user page also shows the pages and restores the last till.
    SetActivePage(TabItemUserLogin);
    FocusNextEmptyField();
    fDmLogin->SaveLocalAvailableServers();
}

// ---- Pages -------------------------------------------------------------------------------

void TformLogin::SetActivePage(QWidget *page)
{
    // Choosing the active page again does nothing, so the member boxes are emptied only on a real
    // switch to that page.
    if (fActiveTab == page)
        return;
    fActiveTab = page;
    TabControlLogin->setCurrentWidget(page);
    TabControlLoginChange();
}

void TformLogin::TabControlLoginChange()
{
    // TabControlLoginChange runs after each real page switch and sets up the page just shown.
    if (fActiveTab == TabItemUserLogin) {
        ShowTabControl();
        if (dmMain && dmMain->TableTilloras->isActive()) {
            MemTable *tills = dmMain->TableTilloras;
            // Makes the till saved by DoUserLogin as UserTillora the till table's current row
            // again.
            tills->disableControls();
            tills->locate(QStringLiteral("name"), setting(QStringLiteral("UserTillora")));
            tills->enableControls();
        }
        // A super user gets the configured user name and password at once, and the till list opens
        // for the choice. The name goes through the setting and a refresh, because setting it in
        // the setting alone does not reach the box; the password is put only in the box.
        if (IsSuperUser) {
            WriteBoundSetting(QStringLiteral("UserName"), appConfig().SuperUserName);
            RefreshBoundSettings();
            tbUserPw->setText(appConfig().SuperUserPassword);
            cmbTillora->setFocus();
            if (cmbTillora->isVisible())
                cmbTillora->showPopup();
        }
    } else if (fActiveTab == TabItemMemberLogin) {
        // Leaving for the member page clears the error and empties both member boxes; callers that
        // need the saved values refresh afterwards.
        HideError();
        tbMemberLoginName->clear();
        tbMemberPw->clear();
    }
    // Every page switch shows or hides the member chooser again.
    ShowMembersChooser();
}

void TformLogin::ShowMembersChooser()
{
    // isVisible is true only when the dialog itself shows, so the list is never opened on a hidden
    // dialog.
    const bool chooser = IsSuperUser && fActiveTab == TabItemMemberLogin;
    cmbMembers2->setVisible(chooser);
    cmbMembers2->setFocusPolicy(chooser ? Qt::StrongFocus : Qt::NoFocus);
    if (chooser) {
        if (cmbMembers2->isVisible())
            cmbMembers2->showPopup();
        cmbMembers2->setFocus();
    } else {
        // Closing the list here does not count as a choice, thanks to TLoginComboBox's flag.
        cmbMembers2->hidePopup();
    }
}

void TformLogin::FocusNextEmptyField()
{
    // Order: till first, then the password when a user name is there, else the user name. Example:
    // till chosen, name "piet" → password box.
    if (cmbTillora->currentIndex() < 0)
        cmbTillora->setFocus();
    else if (!tbUserName->text().trimmed().isEmpty())
        tbUserPw->setFocus();
    else
        tbUserName->setFocus();
}

void TformLogin::ShowTabControl()
{
    TabControlLogin->show();
}

// ---- Tills -------------------------------------------------------------------------------

void TformLogin::RebuildTillList()
{
    // The flag keeps the index changes from clear, addItem and setCurrentIndex from reaching
    // TillChosen and moving the table's cursor back.
    fRebuildingTills = true;
    cmbTillora->clear();
    MemTable *tills = dmMain ? dmMain->TableTilloras : nullptr;
    if (tills && tills->isActive()) {
        // Row i becomes item i, with the till's name as text and its id as data.
        for (int row = 0; row < tills->recordCount(); ++row)
            cmbTillora->addItem(tills->valueAt(row, QStringLiteral("name")).toString(),
                                tills->valueAt(row, QStringLiteral("id")));
        // The index is recNo minus one, so recNo 3 selects item 2; a recNo of 0 gives -1, which
        // leaves nothing selected.
        cmbTillora->setCurrentIndex(tills->recNo() - 1);
    }
    fRebuildingTills = false;
}

void TformLogin::SyncTillSelection()
{
    MemTable *tills = dmMain ? dmMain->TableTilloras : nullptr;
    // If the list and table no longer line up row for row, a full rebuild replaces the index
    // mapping.
    if (!tills || !tills->isActive() || cmbTillora->count() != tills->recordCount()) {
        RebuildTillList();
        return;
    }
    fRebuildingTills = true;
    cmbTillora->setCurrentIndex(tills->recNo() - 1);
    fRebuildingTills = false;
}

void TformLogin::TillChosen(int index)
{
    // Also ignores index -1, which is what a cleared list reports.
    if (fRebuildingTills || index < 0 || !dmMain)
        return;
    // The till is found by its id, so two tills with the same name stay apart.
    dmMain->TableTilloras->locate(QStringLiteral("id"), cmbTillora->itemData(index));
}

// ---- User login --------------------------------------------------------------------------

void TformLogin::DoUserLogin()
{
    const QString userName = tbUserName->text();
    const QString password = tbUserPw->text();
    MemTable *tills = dmMain ? dmMain->TableTilloras : nullptr;
    // Without a till the server cannot log the user in; the focus rule then points at the box.
    const bool tillChosen = tills && !DataSetIsEmpty(tills) && cmbTillora->currentIndex() >= 0;
    // Whitespace-only fields count as blank, as in DoMemberLogin.
    if (userName.trimmed().isEmpty() || password.trimmed().isEmpty() || !tillChosen) {
        ShowError(UserLoginIncompleteText);
        FocusNextEmptyField();
        return;
    }

    // Reads the name from the till table's current row, which TillChosen moved. It is stored as
    // UserTillora, and the settings are saved before the request starts.
    WriteBoundSetting(QStringLiteral("UserTillora"), tills->asString(QStringLiteral("name")));
    if (dmHelper)
        dmHelper->SaveSettings();
    HideError();
    ShowBusyMask(false, QString());
    QPointer<TformLogin> self(this);
    // The callback's message becomes the error text when the login fails.
    dmMain->LoginAccountUser(userName, password, [self](bool success, const QString &message) {
        if (self)
            self->UserLoginDone(success, message);
    });
}

void TformLogin::UserLoginDone(bool success, const QString &message)
{
    HideBusyMask();
    // The server's message shows as plain text, and the user can retype the password.
    if (!success) {
        ShowError(message);
        tbUserPw->setFocus();
        return;
    }
    // fTerminateOnClose is cleared before close, so the closeEvent that follows does not end the
    // application. The success message is sent while the dialog still exists.
    if (IsInRole(TRolls::Sale) || IsInRole(TRolls::Reserveren)) {
        fTerminateOnClose = false;
        TMsg::Send(TLoginSuccesFullMessage{}, this);
        close();
        return;
    }
    // Without either role the dialog stays open and the login can be tried again.
    ShowTextMessage(Translate(TLangRes::NoRightToDoSellOrDoReservation), QString(), true, true, true);
}

// ---- Other member ------------------------------------------------------------------------

void TformLogin::NotThisMemberClicked()
{
    // A super user changes member without the question.
    if (IsSuperUser) {
        DoChangeMember();
        return;
    }
    QPointer<TformLogin> self(this);
    ShowTextMessage(OtherMemberQuestion, QStringLiteral("Opgelet"), false, false, true, [self] {
        if (self)
            self->DoChangeMember();
    });
}

void TformLogin::DoChangeMember()
{
    // The till data is reset before the member's settings are cleared.
    if (dmMain)
        dmMain->ResetTillora(true, true, false);
    // If the settings cannot be edited, they stay as they were, but the steps below still run.
    if (MemTable *settings = settingsRecord(); settings && settings->edit()) {
        settings->setValue(QStringLiteral("MemberName"), QString());
        // A super user switches members with the password already given.
        if (!IsSuperUser)
            settings->setValue(QStringLiteral("MemberPassword"), QString());
        settings->setValue(QStringLiteral("UserName"), QString());
        settings->setValue(QStringLiteral("UserTillora"), QString());
        settings->post();
    }
    // The user password is not stored, so it is emptied by hand.
    tbUserPw->clear();
    if (dmHelper)
        dmHelper->SaveSettings();
    // The refresh comes before the page switch, which then empties the member boxes. A super
    // user's kept MemberPassword comes back into its box on the next refresh, as MemberChosen
    // does.
    RefreshBoundSettings();
    SetActivePage(TabItemMemberLogin);
    // Only a super user gets the member list fetched here.
    if (IsSuperUser)
        LoadSuperUserMembers();
    tbMemberLoginName->setFocus();
}

// ---- Super users -------------------------------------------------------------------------

void TformLogin::LoadSuperUserMembers()
{
    // The name box and fMembersLinkEnabled stay off until the list arrives: the box's double-click
    // cannot start a second load, and RebuildMemberList does nothing meanwhile.
    HideError();
    ShowBusyMask(false, QString());
    tbMemberLoginName->setEnabled(false);
    fMembersLinkEnabled = false;
    QPointer<TformLogin> self(this);
    auto askForList = [self] {
        if (!self)
            return;
        // The list is built whatever the answer; the chooser is shown only when the server reports
        // a super user.
        self->fDmLogin->LoadSuperUserMembers([self](bool isSuperUser) {
            if (!self)
                return;
            self->HideBusyMask();
            self->tbMemberLoginName->setEnabled(true);
            self->fMembersLinkEnabled = true;
            self->RebuildMemberList();
            if (isSuperUser)
                self->ShowMembersChooser();
        });
    };
    // Before any member login the client still has no server: choose it as a login would.
    if (dmMain)
        dmMain->UpdateRestBaseConnection(askForList);
    else
        askForList();
}

void TformLogin::RebuildMemberList()
{
    // No rebuild while LoadSuperUserMembers is still waiting for the list.
    if (!fMembersLinkEnabled)
        return;
    // Blocks the list's signals while it is refilled, so neither clear, addItem nor
    // setCurrentIndex counts as a choice.
    const QSignalBlocker blocker(cmbMembers2);
    cmbMembers2->clear();
    MemTable *members = fDmLogin->tableMembers;
    // With the members table inactive, the list stays empty.
    if (!members->isActive())
        return;
    for (int row = 0; row < members->recordCount(); ++row)
        cmbMembers2->addItem(members->valueAt(row, QStringLiteral("Name")).toString(),
                             members->valueAt(row, QStringLiteral("Id")));
    // Nothing is chosen until the cashier chooses, unless the current member is in the list.
    cmbMembers2->setCurrentIndex(cmbMembers2->findText(setting(QStringLiteral("MemberName"))));
}

void TformLogin::ScheduleMemberChosen()
{
    // The list closes before the clicked or entered item becomes current, and one choice both
    // closes the list and activates the item: the choice is read once, after both.
    if (m_memberChoicePending)
        return;
    // The first signal queues one call; a second one before it runs finds the flag set and adds
    // nothing. Example: a click emits PopupClosed then activated, and MemberChosen runs once,
    // after both.
    m_memberChoicePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_memberChoicePending = false;
            MemberChosen();
        },
        Qt::QueuedConnection);
}

void TformLogin::MemberChosen()
{
    // Read after both signals, so this is the item that ended up chosen.
    const QString chosen = cmbMembers2->currentText();
    // A list closed without a choice names no member; the remembered one stays.
    if (chosen.isEmpty())
        return;
    // Another member takes the saved name, and the refresh puts it in the box; the password box is
    // then emptied, while the stored MemberPassword stays. Choosing the saved member again keeps
    // the password in the box.
    if (chosen != setting(QStringLiteral("MemberName"))) {
        WriteBoundSetting(QStringLiteral("MemberName"), chosen);
        RefreshBoundSettings();
        tbMemberPw->clear();
    }
    // A super user logs in at once. With the password box emptied above, that attempt stays quiet
    // and puts the focus in the password box.
    if (IsSuperUser)
        DoMemberLogin({}, true);
    else
        tbMemberPw->setFocus();
}

// ---- Settings shown in the boxes ---------------------------------------------------------

void TformLogin::RefreshBoundSettings()
{
    // Without a settings record the boxes keep what they show.
    if (!settingsRecord())
        return;
    const QString memberName = setting(QStringLiteral("MemberName"));
    setTextIfDifferent(tbMemberLoginName, memberName);
    // The user page's label always shows the member name saved in the settings.
    lblLoggedInAsMember->setText(memberName);
    setTextIfDifferent(tbMemberPw, setting(QStringLiteral("MemberPassword")));
    setTextIfDifferent(tbUserName, setting(QStringLiteral("UserName")));
}

// Writes nothing without a settings record or when edit fails. Here the value is only posted to
// the table; only DoUserLogin and DoChangeMember call SaveSettings.
void TformLogin::WriteBoundSetting(const QString &field, const QString &value)
{
    MemTable *settings = settingsRecord();
    if (settings && settings->edit()) {
        settings->setValue(field, value);
        settings->post();
    }
}

// ---- Server connection -------------------------------------------------------------------

void TformLogin::OpenServerConnection()
{
    // The check on self in the callback covers a login dialog freed before the server dialog's OK.
    auto *dialog = CreateModalSubForm<TfrmServerConnection>(this);
    QPointer<TformLogin> self(this);
    // After OK the till may talk to another server: log in again from the start.
    dialog->OnOK = [self] {
        if (self)
            self->LoadData();
    };
    dialog->show();
}

// ---- Errors ------------------------------------------------------------------------------

void TformLogin::ShowError(const QString &text)
{
    // The label is plain text, so server texts show as they are.
    lblError->setText(text);
    LayoutError->show();
}

void TformLogin::HideError()
{
    LayoutError->hide();
}

QString TformLogin::ErrorText() const
{
    // A hidden error row gives an empty string, even though the label may still hold an old text.
    return LayoutError->isHidden() ? QString() : lblError->text();
}

// ---- Keys --------------------------------------------------------------------------------

QWidget *TformLogin::NextInTabOrder(QWidget *control, bool forward) const
{
    // Walks the focus chain from the control until it finds a visible, enabled widget inside this
    // dialog that takes Tab focus. Coming back around to the control, or reaching the chain's end,
    // gives nullptr. Example: from tbUserPw forward → btnLoginUser.
    QWidget *candidate = control;
    while (true) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == control)
            return nullptr;
        if (candidate != this && isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus))
            return candidate;
    }
}

bool TformLogin::HandleNavigationKey(QWidget *control, QKeyEvent *key)
{
    // Alt and Ctrl combinations are left to the default handling.
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return false;
    QWidget *target = nullptr;
    if (key->key() == Qt::Key_Down) {
        target = NextInTabOrder(control, true);
    } else if (key->key() == Qt::Key_Up) {
        target = NextInTabOrder(control, false);
    } else if (isEnterKey(key)) {
        // Enter moves on like Down. Example: Enter in tbMemberLoginName → tbMemberPw; Enter in
        // tbMemberPw finds btnMemberLogin, a button, so it is not taken here.
        target = NextInTabOrder(control, true);
        // Before a button Enter stays where it is: the password boxes log in when it is released.
        if (!target || qobject_cast<QAbstractButton *>(target))
            return false;
    } else {
        return false;
    }
    // An arrow with nothing to move to is still used up, so the control itself does not act on it.
    if (target)
        target->setFocus(Qt::TabFocusReason);
    return true;
}

bool TformLogin::eventFilter(QObject *watched, QEvent *event)
{
    // The base filters its bars for dragging; every other watched object is a login control.
    const bool loginControl = watched == tbMemberLoginName || watched == tbMemberPw || watched == tbUserName
                              || watched == tbUserPw || watched == btnMemberLogin || watched == cmbMembers2;
    // Not a login control: the base gets the event.
    if (!loginControl)
        return TDialogBase::eventFilter(watched, event);
    const QEvent::Type type = event->type();

    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Records where Enter went down; the release acts only in that same control.
        if (isEnterKey(key) && !key->isAutoRepeat())
            fEnterPressedIn = watched;
        // All login controls except the member list take their keys from HandleNavigationKey.
        if (watched != cmbMembers2)
            return HandleNavigationKey(static_cast<QWidget *>(watched), key);
        // Keys choose only in the open list: any key here (Enter too) opens it.
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Escape
            && !key->text().isEmpty()) {
            cmbMembers2->showPopup();
            return true;
        }
        // Tab, Backtab, Escape and keys without text, such as the arrows, keep the list's default
        // handling.
        return false;
    }

    if (type == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnterKey(key) || key->isAutoRepeat())
            return false;
        const bool pressedHere = fEnterPressedIn == watched;
        fEnterPressedIn = nullptr;
        if (!pressedHere)
            return (watched == tbMemberPw || watched == tbUserPw);
        if (watched == tbMemberPw) {
            btnMemberLogin->setFocus();
            // The member login starts on Enter's release, as a manual attempt.
            DoMemberLogin({}, false);
            return true;
        }
        if (watched == tbUserPw) {
            DoUserLogin();
            return true;
        }
        return false;
    }

    // A double-click on the member name starts the super user list; the box is disabled while a
    // list load runs, so it cannot start twice.
    if (watched == tbMemberLoginName && type == QEvent::MouseButtonDblClick && tbMemberLoginName->isEnabled()) {
        LoadSuperUserMembers();
        return true;
    }
    return false;
}

void TformLogin::keyPressEvent(QKeyEvent *event)
{
    // Alt+F4 closes this dialog, so closeEvent's steps run, including ending the application
    // without a login.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        event->accept();
        close();
        return;
    }
    TDialogBase::keyPressEvent(event);
}

// ---- Closing -----------------------------------------------------------------------------

bool TformLogin::ApplicationIsTerminating() const
{
    return TVXRestFDMemTable::IsTerminating();
}

void TformLogin::closeEvent(QCloseEvent *event)
{
    // Read before the base's closeEvent, which starts the close and so changes IsClosing.
    const bool firstClose = !IsClosing();
    TDialogBase::closeEvent(event);
    // A second close, or one the base refused, does nothing more here.
    if (!firstClose || !event->isAccepted())
        return;
    EndUpdateSubscription();
    // Without a logged-in user the till has nothing to show.
    if (fTerminateOnClose && TerminateApplication)
        TerminateApplication();
}

void TformLogin::EndUpdateSubscription()
{
    // An id of 0 means there is no subscription left to end.
    if (fSubscriberIdUpdater != 0) {
        TMsg::Unsubscribe<TUpdateMessage>(fSubscriberIdUpdater);
        fSubscriberIdUpdater = 0;
    }
}
