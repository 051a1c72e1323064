/*
 * Builds the PIN dialog and drives it from the payment object's state. The constructor configures
 * a terminal client from the member's key, the till's name and the settings, and wraps it with the
 * order's payment table into a TExternalPinPayment whose OnChanged re-renders the dialog through
 * ShowState. StartPinTerminal begins an attempt for the current order. From then on the payment's
 * state decides the labels and buttons, whether the cashier is asked about an unknown outcome, and
 * when the dialog closes and calls IsCompleted. Escape aborts a payment in flight, and the dialog
 * refuses to close while one is on its way.
 */
#include "payments/uFormPinExternal.h"

#include "core/Helpers.h"
#include "ui/TLComponents.h"
#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDataHelper.h"
#include "payments/PrintOutput.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Reads a named setting from the helper module's settings table, giving an empty string when the
// module or the table is absent.
QString Setting(const QString &name)
{
    return dmHelper && dmHelper->TableSettings ? dmHelper->TableSettings->asString(name) : QString();
}

// Reads a setting as a number. It gives 0 when the module or table is missing, which callers here
// treat as not set.
int SettingNumber(const QString &name)
{
    return dmHelper && dmHelper->TableSettings ? dmHelper->TableSettings->asInteger(name) : 0;
}

// Gives the field of a main-module table's current row, or an empty string when the table is
// absent or has no rows.
QString MainValue(MemTable *table, const QString &field)
{
    return table && !DataSetIsEmpty(table) ? table->asString(field) : QString();
}

// True for the two printer kinds whose output goes to the PIN terminal itself.
bool IsTerminalPrinter(int kind)
{
    return kind == PrinterKind::TerminalBills || kind == PrinterKind::TerminalTickets;
}

} // namespace

TFormPinExternal::TFormPinExternal(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("FormPinExternal"));
    SetCaption(QStringLiteral("Pin transactie"));
    resize(520, 300);
    DataLoadHideShow = false;
    btnYes->hide();
    btnClose->hide();
    btnNo->hide();

    auto *column = new QVBoxLayout(LayoutContent);
    lblStatus = new QLabel(LayoutContent);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    lblReason = new QLabel(LayoutContent);
    lblReason->setObjectName(QStringLiteral("lblReason"));
    lblReason->setAlignment(Qt::AlignCenter);
    lblReason->setWordWrap(true);
    column->addStretch();
    column->addWidget(lblStatus);
    column->addWidget(lblReason);
    column->addStretch();
    btnRetryPayment = new TTLButton(QStringLiteral("Opnieuw"), TTLButtonType::btNormalButton, LayoutContent);
    btnRetryPayment->setObjectName(QStringLiteral("btnRetryPayment"));
    auto *row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(btnRetryPayment);
    row->addStretch();
    column->addLayout(row);
    Question = new TPinOutcomeQuestion(LayoutContent);
    column->addWidget(Question);
    lblStatus->hide();
    lblReason->hide();
    btnRetryPayment->hide();
    connect(btnRetryPayment, &QAbstractButton::clicked, this, &TFormPinExternal::StartPinTerminal);

    // The API key and terminal id are trimmed of stray spaces; a missing member or till table
    // leaves the key or name empty.
    fAdyenTerminalPayment = std::make_unique<TAdyenTerminalPayment>(
        MainValue(dmMain ? dmMain->TableMember : nullptr, QStringLiteral("AdyenApiKey")).trimmed(),
        MainValue(dmMain ? dmMain->TableTilloras : nullptr, QStringLiteral("name")),
        Setting(QStringLiteral("ExternalPinUID")).trimmed());
    // Only a positive setting overrides the client's timeout; 0 (unset or unreadable) and negative
    // values keep the client's own.
    if (const int timeoutMs = SettingNumber(QStringLiteral("PinTerminalTimeoutMs")); timeoutMs > 0)
        fAdyenTerminalPayment->SetTimeoutMs(timeoutMs);
    // Without a main module an empty table owned by the dialog is used, so the payment object
    // always has a table to refer to.
    MemTable *payments = dmMain ? dmMain->TableOrderPaymentTypes : nullptr;
    if (!payments)
        payments = new MemTable(QStringLiteral("NoPayments"), this);
    fPayment = std::make_unique<TExternalPinPayment>(*fAdyenTerminalPayment, *payments,
                                                     dmMain ? &dmMain->TerminalAttempts : nullptr);
    // Every state change of the payment re-renders the dialog, including the change that Start,
    // Abort or Resolve cause.
    fPayment->OnChanged = [this] { ShowState(); };
}

TFormPinExternal::~TFormPinExternal() = default;

void TFormPinExternal::StartPinTerminal()
{
    // A payment on its way, or a question waiting for the cashier: nothing to start.
    if (fPayment->InFlight() || fPayment->State() == TExternalPinPayment::TState::Asking)
        return;
    lblStatus->hide();
    lblReason->hide();
    btnRetryPayment->hide();
    btnNo->hide();
    // If either the ticket printer or the horeca printer is a terminal printer, the payment is
    // told so through its posHandleReceipt argument.
    const bool posHandleReceipt = IsTerminalPrinter(SettingNumber(QStringLiteral("PrinterTicketTypeId")))
        || IsTerminalPrinter(SettingNumber(QStringLiteral("PrinterHorecaTypeId")));
    // The order id comes from the order table's current row; it is empty when there is no main
    // module or no order row.
    fPayment->Start(MainValue(dmMain ? dmMain->TableOrder : nullptr, QStringLiteral("Id")), posHandleReceipt);
}

void TFormPinExternal::ShowState()
{
    using S = TExternalPinPayment::TState;
    // Only Failed, Unknown and Asking show btnNo, and Paying hides it again. Aborting and Checking
    // change only the reason line and keep the status line as it was.
    switch (fPayment->State()) {
    case S::Idle:
        break;
    case S::Paying:
        lblStatus->setText(QStringLiteral("Betaling actief: ") + fPayment->Amount().toDisplayText());
        lblStatus->show();
        lblReason->hide();
        btnNo->hide();
        break;
    case S::Aborting:
        lblReason->setText(QStringLiteral("Betaling wordt afgebroken..."));
        lblReason->show();
        break;
    case S::Failed:
        lblStatus->setText(QStringLiteral("Aansturen PIN terminal mislukt."));
        lblReason->setText(fPayment->Status().Reason);
        lblStatus->show();
        lblReason->show();
        btnNo->show();
        btnRetryPayment->show();
        break;
    case S::Checking:
        lblReason->setText(QStringLiteral("Uitkomst van de betaling wordt opgevraagd..."));
        lblReason->show();
        break;
    case S::Unknown:
        lblStatus->setText(QStringLiteral("Aansturen PIN terminal mislukt."));
        lblReason->setText(
            QStringLiteral("De uitkomst van de betaling is onbekend. Controleer de pinterminal voordat u opnieuw pint."));
        lblStatus->show();
        lblReason->show();
        btnNo->show();
        btnRetryPayment->show();
        break;
    // The question replaces the labels. The cashier's answer goes back through Resolve, whose
    // state change calls ShowState again.
    case S::Asking:
        lblStatus->hide();
        lblReason->hide();
        btnRetryPayment->hide();
        btnNo->show();
        Question->Ask([this](bool paid) { fPayment->Resolve(paid); }, fPayment->QuestionDetail());
        break;
    case S::NothingToPay:
    case S::Succeeded:
        // Both finishing states may be reported more than once; fCompleted makes the close and the
        // callback happen only on the first.
        if (fCompleted)
            return;
        fCompleted = true;
        // Closed first, so whatever the continuation opens keeps the host's mask.
        std::function<void(bool)> completed = IsCompleted;
        close();
        if (completed)
            completed(true);
        break;
    }
}

void TFormPinExternal::keyPressEvent(QKeyEvent *event)
{
    // Escape during an in-flight payment only asks for an abort and is swallowed; at any other
    // time the base dialog handles it as usual.
    if (event->key() == Qt::Key_Escape && fPayment->InFlight()) {
        event->accept();
        fPayment->Abort();
        return;
    }
    TDialogBase::keyPressEvent(event);
}

void TFormPinExternal::closeEvent(QCloseEvent *event)
{
    // The terminal's answer must find its dialog: no close while a payment is on its way.
    if (fPayment->InFlight()) {
        event->ignore();
        return;
    }
    TDialogBase::closeEvent(event);
}
