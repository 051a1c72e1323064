// The end of a sale on the main window: the pay, reserve and collect buttons run the commit
// chain (CommitChain.h) with the main window as its host, and the commit's print data goes
// out through the print router (PrintRouter.h).

#include "sales/uFormMain.h"

#include "core/Helpers.h"
#include "core/MessageBoxService.h"
#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uTranslatorHelp.h"
#include "platform/MemTable.h"
#include "sales/PrintRouter.h"
#include "sales/uFormMainSaleLayout.h"
#include "ui/TLComponents.h"

#include <QPointer>

namespace {

// Returns an empty string when the data helper is missing or its settings table has no row, so a
// caller reads an absent setting as empty text and never touches a null table.
QString settingText(const QString &name)
{
    if (!dmHelper || DataSetIsEmpty(dmHelper->TableSettings))
        return {};
    return dmHelper->TableSettings->asString(name);
}

// A null toggle also counts as off. The result is true only when the toggle exists, is checked and
// is not hidden.
bool toggleOn(const TTLButton *toggle)
{
    // A hidden toggle counts as off.
    return toggle && toggle->isChecked() && !toggle->isHidden();
}

} // namespace

// Lets the commit chain and the print router work through the main window. It holds only a
// reference to the window, so it is usable only while that window exists.
class TMainCommitHost : public ICommitChainHost, public IPrintRouterHost {
public:
    explicit TMainCommitHost(TfrmMain &window) : fWindow(window) {}

    bool SelectProductForProcessingModus() const override
    {
        return fWindow.FrameOrderItems && fWindow.FrameOrderItems->WaitsForProductToProcess();
    }
    // Takes the payment type from the second hot payment button when that one is checked,
    // otherwise from the first. The id is read from the button's "Tag" property, which toInt turns
    // into 0 when the property is missing.
    int HotButtonPaymentTypeId() const override
    {
        const TSaleScreenControls &s = *fWindow.SaleScreen();
        const TTLButton *button = s.btnPayment2->isChecked() ? s.btnPayment2 : s.btnPayment1;
        return button->property("Tag").toInt();
    }
    bool PrintToggleEnabled() const override { return fWindow.SaleScreen()->cbPrint->isEnabled(); }
    QString Setting(const QString &name) const override { return settingText(name); }
    bool HasRight(TRolls right) const override { return fWindow.IsInRole(right); }
    void ShowSimpleMessage(const QString &text) override { fWindow.ShowSimpleMessage(text); }
    void ShowTitledMessage(const QString &text, const QString &title) override
    {
        fWindow.ShowTextMessage(text, title, false, false, true);
    }
    void ShowConfirm(const QString &text, const QString &title, const QString &okText,
                     std::function<void()> onOk) override
    {
        // The cancel handler is an empty lambda, so declining the confirmation does nothing, and
        // okText labels the confirming button.
        fWindow.ShowTextMessage(text, title, false, false, true, std::move(onOk), [] {}, okText);
    }
    void Notify(const QString &text, TNotificationType type) override { SendNotification(text, type); }
    // Returns false without opening anything when the factory has no dialog of that kind.
    // Otherwise it reports whether the window actually created one.
    bool OpenDialog(TMainDialogKind kind, const QVariantHash &args, std::function<void()> onOk) override
    {
        if (!fWindow.fFactory.HasDialog(kind))
            return false;
        TDialogRequest request;
        request.Args = args;
        request.OnOk = std::move(onOk);
        return fWindow.OpenDialog(kind, request) != nullptr;
    }
    void ShowBusy() override { fWindow.ShowBusyMask(true, QString()); }
    void HideBusy() override { fWindow.HideBusyMask(); }
    bool PrintTogglePressed() const override { return fWindow.SaleScreen()->cbPrint->isChecked(); }
    void StartPrinting() override { fWindow.StartPrinting(); }
    void ShowPassPrintingIfAny(int passId) override { fWindow.ShowPassPrintingIfAny(passId); }
    void ShowReservationNumber(const QString &text) override
    {
        // The modal mask goes up before the message, so the reservation number is shown over the
        // masked window.
        fWindow.ShowFormModalMask(TModalMaskOpacityMode::mmNormal);
        fWindow.ShowSimpleMessage(text);
    }
    // Clears the screens and refreshes the current show's status only while the ticket-type and
    // payment layout is visible. It then reloads the shows.
    void ResetAfterCommit() override
    {
        fWindow.ResetScreens(false, false, false);
        if (fWindow.LayoutTicketTypeAndPayments && fWindow.LayoutTicketTypeAndPayments->isVisible())
            fWindow.ReloadCurrentShowStatus();
        fWindow.LoadShows(true, false);
    }

    // Print routing.
    void ShowPrintError(const QString &text) override
    {
        fWindow.ShowTextMessage(text, QStringLiteral("Print fout."), true, true, true);
    }
    void ShowBlockingError(const QString &text) override
    {
        ShowPlatformMessage(&fWindow, TMessageBoxKind::Critical, QString(), text);
    }
    void ShowPdf(const QByteArray &pdf, const QString &title) override
    {
        fWindow.ShowPDFDocument(pdf, title, TPdfRotation::None);
    }

private:
    TfrmMain &fWindow;
};

// Builds the host and the chain lazily on first use. The host must exist first because the chain
// is constructed with a reference to it, and both stay as members so later calls reuse them.
// StartPrinting returns early while fCommitHost is still null.
TCommitChain &TfrmMain::CommitChain()
{
    if (!fCommitChain) {
        fCommitHost = std::make_shared<TMainCommitHost>(*this);
        fCommitChain = std::make_unique<TCommitChain>(*fCommitHost);
    }
    return *fCommitChain;
}

// Each flag is set only for a toggle that exists, is checked and is visible. For example, a
// checked but hidden test toggle leaves IsTestTicket false.
TCommitFlags TfrmMain::CommitFlagsFromToggles() const
{
    const TSaleScreenControls &s = *SaleScreen();
    TCommitFlags flags;
    flags.NeedAddressHardCopy = toggleOn(s.cbPrintAddress);
    flags.IsTestTicket = toggleOn(s.cbTest);
    flags.PrintTicket = toggleOn(s.cbPrint);
    flags.SendMail = toggleOn(s.cbSendMail);
    return flags;
}

void TfrmMain::CommitCurrentOrder()
{
    CommitChain().Run(CommitFlagsFromToggles());
}

void TfrmMain::btnCommitOrderClick()
{
    // In every mode except collecting a reservation, an order with unchecked cart items asks for
    // confirmation first. The commit then runs only from the dialog's OK handler, and the return
    // keeps it from also running here.
    if (dmMain && dmMain->CurrentTilloraMode != TTilloraMode::AfhalenReservering && dmMain->SomeCartItemsAreUnchecked()) {
        ShowTextMessage(Translate(TLangRes::ConfirmNotAllItemsAreSelected), Translate(TLangRes::AreYouSure), true, false,
                        true, [this] { CommitCurrentOrder(); });
        return;
    }
    CommitCurrentOrder();
}

void TfrmMain::btnDoTakePartialOrderClick()
{
    // Calls DoCommit directly instead of Run, with the same toggle flags as a normal commit.
    CommitChain().DoCommit(CommitFlagsFromToggles());
}

// Gathers the commit answer's client print fields and the order id, along with the printer
// settings, till name and member key. It hands these with the commit host to the global
// StartPrinting, so print errors and PDFs come back through the host. Any missing or empty table
// leaves its setup fields at their defaults.
void TfrmMain::StartPrinting()
{
    if (!dmMain || !fCommitHost)
        return;
    // Reads the commit request's answer table as it stands now, so this is meaningful only after
    // that answer has arrived.
    const TVXRestFDMemTable &answer = *dmMain->ReqCommitOrder;
    TCommitPrintData data;
    data.ClientPrintLineA = answer.asString(QStringLiteral("ClientPrintLineA"));
    data.ClientPrintLineB = answer.asString(QStringLiteral("ClientPrintLineB"));
    data.ClientProcessByteArray = answer.asString(QStringLiteral("ClientProcessByteArray"));
    data.ClientDoc = answer.asString(QStringLiteral("ClientDoc"));
    data.OrderId = dmMain->CurrentOrderId();
    TPrintSetup setup;
    if (dmHelper && !DataSetIsEmpty(dmHelper->TableSettings)) {
        const MemTable &settings = *dmHelper->TableSettings;
        setup.TicketKind = settings.asInteger(QStringLiteral("PrinterTicketTypeId"));
        setup.BillKind = settings.asInteger(QStringLiteral("PrinterHorecaTypeId"));
        setup.TicketPrinterName = settings.asString(QStringLiteral("PrinterTicketName"));
        setup.BillPrinterName = settings.asString(QStringLiteral("PrinterHorecaName"));
        setup.PrinterIpAddress = settings.asString(QStringLiteral("PrinterIpAddress"));
        setup.PrinterIpPort = settings.asString(QStringLiteral("PrinterIpPort"));
        setup.TerminalId = settings.asString(QStringLiteral("ExternalPinUID"));
    }
    if (!DataSetIsEmpty(dmMain->TableTilloras))
        setup.TillName = dmMain->TableTilloras->asString(QStringLiteral("name"));
    if (!DataSetIsEmpty(dmMain->TableMember))
        setup.ApiKey = dmMain->TableMember->asString(QStringLiteral("AdyenApiKey"));
    ::StartPrinting(data, setup, *fCommitHost);
}

void TfrmMain::ShowPassPrintingIfAny(int PassId)
{
    // An id of zero or less means no pass to print. Without a pass printing dialog, the cashier
    // only gets an information notification.
    if (PassId <= 0)
        return;
    if (!fFactory.HasDialog(TMainDialogKind::PassPrinting)) {
        SendNotification(QStringLiteral("De pas is verkocht; pas printen is in deze kassa nog niet beschikbaar."),
                         TNotificationType::Information);
        return;
    }
    TDialogRequest request;
    request.Args = {{QStringLiteral("TempPassId"), PassId}};
    OpenDialog(TMainDialogKind::PassPrinting, request);
}

void TfrmMain::OrderReloadedAfterUnknown(const TOrderReloaded &)
{
    // The busy mask stays with whoever showed it: a step still running keeps it up.
    if (!dmMain)
        return;
    // The server holds no order: neither does the screen.
    if (!dmMain->OrderIsBusy() && !dmMain->HasOrderItems()) {
        ResetScreens(false, false, false);
        return;
    }
    ShowRightTicketsTab();
    RefreshOrderView(0);
    BindHotPaymentButtons();
    ShowVisitorSummary(false);
    // A commit found done after all reached the cashier as the data module's popup: once.
    UpdateTotals();
}
