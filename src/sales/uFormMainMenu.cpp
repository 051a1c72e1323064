// The main window's side menu. No entry checks a right itself: the dialogs check what they
// guard. An entry whose dialog is not part of this program stays hidden.

#include "sales/uFormMain.h"

#include "ui/TLComponents.h"
#include "core/uDmMain.h"
#include "sales/SideMenu.h"

namespace {

// The operator's support site; only the path of the till's help category is fixed.
const char *const HelpAddress = "https://support.veltrix.nl/category/231-tillora-30";

} // namespace

// Creates the side menu and fills every entry pointer that UpdateMenuEntries and the click
// handlers read, so it must run before the menu can first be opened.
void TfrmMain::BuildSideMenu()
{
    MenuMainMultiView = new TSideMenu(this);
    // The lambda writes the created entry into the member passed by reference, then connects that
    // entry's click to the given handler on this window.
    auto entry = [this](TTLButton *&button, const char *name, const char *text, void (TfrmMain::*handler)()) {
        button = MenuMainMultiView->AddEntry(QString::fromLatin1(name), QString::fromUtf8(text));
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    entry(btnMenuFinanceAdmin, "btnMenuFinanceAdmin", "Kassa opmaken", &TfrmMain::btnMenuFinanceAdminClick);
    entry(btnMenuAboutVXBatchOperation, "btnMenuAboutVXBatchOperation", "Batch bewerkingen",
          &TfrmMain::btnMenuAboutVXBatchOperationClick);
    entry(btnMenuVXPlugInScan, "btnMenuVXPlugInScan", "Plug-in-Scan (F12)", &TfrmMain::btnMenuVXPlugInScanClick);
    entry(btnMenuPrinters, "btnMenuPrinters", "Printers", &TfrmMain::btnMenuPrintersClick);
    entry(btnMenuPINTerminal, "btnMenuPINTerminal", "PIN terminal", &TfrmMain::btnMenuPINTerminalClick);
    entry(btnMenuServerConnection, "btnMenuServerConnection", "Server Connectie", &TfrmMain::btnMenuServerConnectionClick);
    entry(btnProfile, "btnProfile", "Profiel", &TfrmMain::ShowProfileConfig);
    entry(btnMenuHelp, "btnMenuHelp", "Help", &TfrmMain::btnMenuHelpClick);
    entry(btnMenuAboutVX, "btnMenuAboutVX", "Over Veltrix", &TfrmMain::btnMenuAboutVXClick);
    entry(btnMenuDebug, "btnMenuDebug", "Debug", &TfrmMain::btnMenuDebugClick);
    entry(btnMenuLogout, "btnMenuLogout", "Uitloggen", &TfrmMain::btnMenuLogoutClick);
    // The PIN terminal entry starts disabled; UpdateMenuEntries only changes its visibility, never
    // its enabled state.
    btnMenuPINTerminal->setEnabled(false);
}

// Each dialog entry shows only while the factory has its dialog. Debug is hidden, and Help and
// Logout are shown, whatever the factory holds.
void TfrmMain::UpdateMenuEntries()
{
    btnMenuFinanceAdmin->setVisible(fFactory.HasDialog(TMainDialogKind::CashBooks));
    btnMenuAboutVXBatchOperation->setVisible(fFactory.HasDialog(TMainDialogKind::BatchActions));
    btnMenuVXPlugInScan->setVisible(fFactory.HasDialog(TMainDialogKind::Scanning));
    btnMenuPrinters->setVisible(fFactory.HasDialog(TMainDialogKind::PrinterConfig));
    btnMenuPINTerminal->setVisible(fFactory.HasDialog(TMainDialogKind::PinTerminal));
    btnMenuServerConnection->setVisible(fFactory.HasDialog(TMainDialogKind::ServerConnection));
    btnProfile->setVisible(fFactory.HasDialog(TMainDialogKind::Profile));
    btnMenuAboutVX->setVisible(fFactory.HasDialog(TMainDialogKind::About));
    btnMenuDebug->setVisible(false);
    btnMenuHelp->setVisible(true);
    btnMenuLogout->setVisible(true);
}

// Every dialog opened from here gets this window as its host. The request is a copy, so the
// caller's request keeps its own host, and a null result means that no dialog opened.
QWidget *TfrmMain::OpenDialog(TMainDialogKind kind, TDialogRequest request)
{
    request.Host = this;
    return fFactory.OpenDialog(kind, request);
}

void TfrmMain::btnMenuClick()
{
    // Visibility is refreshed each time, before the popup opens at the menu button, so the entries
    // follow what the factory offers at that moment.
    UpdateMenuEntries();
    MenuMainMultiView->Popup(btnMenu);
}

void TfrmMain::btnMenuFinanceAdminClick()
{
    OpenDialog(TMainDialogKind::CashBooks);
}

void TfrmMain::btnMenuAboutVXBatchOperationClick()
{
    OpenDialog(TMainDialogKind::BatchActions);
}

// FormKeyDown also calls this for F12, so the key and the menu entry open the same dialog.
void TfrmMain::btnMenuVXPlugInScanClick()
{
    OpenDialog(TMainDialogKind::Scanning);
}

void TfrmMain::btnInfoClick()
{
    OpenDialog(TMainDialogKind::EventInfo);
}

void TfrmMain::btnMenuPrintersClick()
{
    // Printers opens the print wizard rather than a factory dialog, but its visibility still
    // follows the factory's PrinterConfig dialog.
    ShowPrintWizard();
}

void TfrmMain::btnMenuPINTerminalClick()
{
    OpenDialog(TMainDialogKind::PinTerminal);
}

void TfrmMain::btnMenuServerConnectionClick()
{
    TDialogRequest request;
    // The user logs in again on the chosen server.
    request.OnOk = [self = QPointer<TfrmMain>(this)] {
        if (self)
            self->StartLogin();
    };
    OpenDialog(TMainDialogKind::ServerConnection, request);
}

void TfrmMain::ShowProfileConfig()
{
    QPointer<TfrmMain> self(this);
    TDialogRequest request;
    // Each profile change resets the category mode, which is on for every tab except Products.
    request.OnChange = [self] {
        if (self && self->FrameTicketTypes)
            self->FrameTicketTypes->InitCategoryMode(self->ActiveLeftTab() != TLeftTab::Products);
    };
    request.OnClosed = [self] {
        if (self)
            self->HideFormModalMask();
    };
    // The profile stands over a clear mask: the screen behind it stays readable.
    ShowFormModalMask(TModalMaskOpacityMode::mmNone);
    FrmProfile = OpenDialog(TMainDialogKind::Profile, request);
    if (!FrmProfile)
        HideFormModalMask();
}

void TfrmMain::btnMenuHelpClick()
{
    // When OpenExternally is unset, Help does nothing.
    if (OpenExternally)
        OpenExternally(QString::fromLatin1(HelpAddress));
}

void TfrmMain::btnMenuAboutVXClick()
{
    OpenDialog(TMainDialogKind::About);
}

void TfrmMain::btnMenuDebugClick()
{
    OpenDialog(TMainDialogKind::Debug);
}

void TfrmMain::btnMenuLogoutClick()
{
    // Logging out starts the same login flow that a confirmed server change starts.
    StartLogin();
}
