#pragma once

#include "ui/uFormDialogBase.h"

#include <QComboBox>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TdmLogin;
class TElidedLabel;

// A combo box that tells when its list closes (the login acts on it: the till list moves the
// focus on, the member list takes the chosen member).
class TLoginComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TLoginComboBox(QWidget *parent = nullptr) : QComboBox(parent) {}
    void hidePopup() override;
    bool IsPopupShown() const { return fPopupShown; }
    void showPopup() override;

Q_SIGNALS:
    void PopupClosed();

private:
    bool fPopupShown = false;
};

// "Veltrix Tillora": the first thing the cashier sees, opened over the main window at start
// and at every logout. It logs the member (the organisation) in, by itself when the settings
// remember the member, lets the cashier pick the till and logs the user in for that till.
// Staff of the operator can switch members through the member chooser (super-user mode).
//
// A user login whose user may sell or reserve publishes TLoginSuccesFullMessage and closes the
// dialog. Closing it in any other way ends the application.
class TformLogin : public TDialogBase {
    Q_OBJECT
public:
    explicit TformLogin(QWidget *parent = nullptr);
    ~TformLogin() override;

    // --- Header
    QLabel *lblVersion = nullptr;
    TElidedLabel *lblNewVersion = nullptr;       // shown while an update is announced
    QLabel *lblChangeServerConnection = nullptr; // "Verander server connectie", a link
    // --- The error line
    QWidget *LayoutError = nullptr;
    QLabel *lblError = nullptr;
    // --- Pages (no headers); hidden until the first login step decides which one shows
    QStackedWidget *TabControlLogin = nullptr;
    QWidget *TabItemMemberLogin = nullptr;
    QLineEdit *tbMemberLoginName = nullptr;      // MemberName; a double click asks for the member list
    QLineEdit *tbMemberPw = nullptr;             // MemberPassword
    QPushButton *btnMemberLogin = nullptr;
    TLoginComboBox *cmbMembers2 = nullptr;       // the member chooser, super-user mode only
    QWidget *TabItemUserLogin = nullptr;
    TLoginComboBox *cmbTillora = nullptr;        // the member's tills; its choice is TableTilloras's row
    QLineEdit *tbUserName = nullptr;             // UserName
    QLineEdit *tbUserPw = nullptr;
    QPushButton *btnLoginUser = nullptr;         // "Aanmelden gebruiker"
    QPushButton *btnNotThisMember = nullptr;
    QLabel *lblLoggedInAsMember = nullptr;       // MemberName

    // How closing without a successful login ends the application; tests replace it.
    std::function<void()> TerminateApplication;

    TdmLogin *LoginModule() const { return fDmLogin; }
    bool TerminatesOnClose() const { return fTerminateOnClose; }

    // Shows the member page, reloads the settings and logs the remembered member in. Runs
    // when the dialog is shown and again after the server connection dialog's OK.
    void LoadData() override;

    // Logs the member of the two boxes in. Automatic mode says nothing about missing data;
    // `Finished` runs when the data are incomplete.
    void DoMemberLogin(std::function<void()> Finished, bool isAutoLogin);
    void DoUserLogin();
    // "Other member": asks first unless in super-user mode.
    void NotThisMemberClicked();
    void DoChangeMember();
    // Asks for the member list of super users (a double click on the member name box).
    void LoadSuperUserMembers();
    // Takes the member chosen in cmbMembers2.
    void MemberChosen();
    void ScheduleMemberChosen();
    void ShowMembersChooser();
    // The till box when no till is chosen, else the password box when a user name is there,
    // else the user name box.
    void FocusNextEmptyField();
    // Opens the server connection dialog over this one.
    void OpenServerConnection();

    // The error line's text; empty while hidden.
    QString ErrorText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *BuildHeader();
    QWidget *BuildMemberPage();
    QWidget *BuildUserPage();
    void MemberLoginDone(bool success);
    void UserLoginDone(bool success, const QString &message);
    void SetActivePage(QWidget *page);
    void TabControlLoginChange();
    void ShowError(const QString &text);
    void HideError();
    void ShowTabControl();
    // The settings record shown in the boxes (one way: the boxes write back as they are typed in).
    void RefreshBoundSettings();
    void WriteBoundSetting(const QString &field, const QString &value);
    void RebuildTillList();
    void SyncTillSelection();
    void TillChosen(int index);
    void RebuildMemberList();
    bool HandleNavigationKey(QWidget *control, QKeyEvent *key);
    QWidget *NextInTabOrder(QWidget *control, bool forward) const;
    bool ApplicationIsTerminating() const;
    void EndUpdateSubscription();

    TdmLogin *fDmLogin = nullptr;
    QWidget *fActiveTab = nullptr;
    bool fTerminateOnClose = true;
    bool fMembersLinkEnabled = true;
    bool fRebuildingTills = false;
    int fSubscriberIdUpdater = 0;
    bool m_memberChoicePending = false;
    // The password box that saw Enter go down: only its own release logs in, not the release
    // of an Enter that closed a message box and gave the focus back to the box.
    QObject *fEnterPressedIn = nullptr;
};
