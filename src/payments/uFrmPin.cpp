/*
 * Runs one PIN payment on the serial terminal for the first open PIN row of the order's payment
 * table. StartPinTerminal finds that row and either asks the cashier first, when an earlier
 * attempt left its outcome unknown, or calls SetPinTerminal. SetPinTerminal notes the terminal
 * reference and runs RunPinTransaction on the global thread pool. The worker reaches the dialog
 * only through the shared block: under its mutex it queues Finished on the dialog's thread if
 * Receiver is still set, and Finished records the row's outcome.
 */
#include "payments/uFrmPin.h"

#include "core/Helpers.h"
#include "core/MovedMoneyBookBack.h"
#include "core/VeltrixRest.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "payments/PinPaymentRow.h"
#include "platform/Log.h"
#include "ui/TLComponents.h"

#include <QCloseEvent>
#include <QLabel>
#include <QThreadPool>
#include <QVBoxLayout>

#include <mutex>

// What the worker may reach: the control flags and, while the dialog lives, the dialog to
// hand the outcome to. The dialog clears `Receiver` before it goes.
struct TFrmPin::TShared {
    // Both threads use it; from the dialog, only Abandon and StopResending are called.
    TPinTransactionControl Control;
    // Guards Receiver, so the worker cannot post to a dialog while the destructor is clearing it.
    std::mutex Mutex;
    TFrmPin *Receiver = nullptr;
};

namespace {

// Zero, a negative value or a missing table gives the fallback; for example, a stored 0 for
// PinAckTimeoutMs keeps the default Timeouts.AckMs.
int SettingNumber(const QString &name, int fallback)
{
    if (!dmHelper || !dmHelper->TableSettings)
        return fallback;
    const int value = dmHelper->TableSettings->asInteger(name);
    return value > 0 ? value : fallback;
}

} // namespace

// fShared is created here so a worker started later can hold it beyond the dialog's life.
TFrmPin::TFrmPin(QWidget *parent)
    : TDialogBase(parent)
    , fShared(std::make_shared<TShared>())
{
    setObjectName(QStringLiteral("FrmPin"));
    SetCaption(QStringLiteral("PIN transactie"));
    resize(520, 300);
    DataLoadHideShow = false;
    btnNo->hide();
    btnYes->hide();  // "OK" only after a failure

    auto *column = new QVBoxLayout(LayoutContent);
    lblMessage = new QLabel(LayoutContent);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblReason = new QLabel(LayoutContent);
    lblReason->setObjectName(QStringLiteral("lblReason"));
    for (QLabel *label : {lblMessage, lblReason}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->hide();
    }
    column->addStretch();
    column->addWidget(lblMessage);
    column->addWidget(lblReason);
    Question = new TPinOutcomeQuestion(LayoutContent);
    column->addWidget(Question);
    column->addStretch();

    // Receiver is set here and cleared only in the destructor.
    fShared->Receiver = this;
    if (dmMain)
        Payments = dmMain->TableOrderPaymentTypes;
    // With no order loaded, OrderId stays 0.
    if (dmMain && dmMain->TableOrder && !DataSetIsEmpty(dmMain->TableOrder))
        OrderId = dmMain->TableOrder->asInteger(QStringLiteral("Id"));
    if (dmHelper && dmHelper->TableSettings)
        PortName = dmHelper->TableSettings->asString(QStringLiteral("PIN_COM_Port")).trimmed();
    // Each timeout keeps its default unless the setting holds a positive number.
    Timeouts.AckMs = SettingNumber(QStringLiteral("PinAckTimeoutMs"), Timeouts.AckMs);
    Timeouts.FirstByteMs = SettingNumber(QStringLiteral("PinAnswerTimeoutMs"), Timeouts.FirstByteMs);
    Timeouts.InterByteMs = SettingNumber(QStringLiteral("PinInterByteTimeoutMs"), Timeouts.InterByteMs);
    Log::info(QStringLiteral("Pin form shown"));
}

TFrmPin::~TFrmPin()
{
    // Only reached with a worker still running when the program ends: it lets go of the port
    // and finds nobody to report to.
    fShared->Control.Abandon();
    // Receiver is cleared under the mutex, so a worker that takes the lock afterwards posts
    // nothing. A call already queued is dropped by Qt once the dialog, its context object, is
    // destroyed.
    std::lock_guard lock(fShared->Mutex);
    fShared->Receiver = nullptr;
}

void TFrmPin::StartPinTerminal()
{
    // Does nothing while a transaction runs or while the outcome question is on screen, so a
    // second click cannot start a second payment.
    if (fRunning || !Question->isHidden())
        return;
    // No payment table, or no matching row, counts as nothing to pay and completes as paid.
    const int row = Payments ? PinPaymentRow(*Payments) : -1;
    if (row < 0) {
        Log::warning(QStringLiteral("Payment not found."));
        FinishPaid();
        return;
    }
    Log::info(QStringLiteral("Payment found: orderId=%1").arg(OrderId));
    // The row is held as a bookmark, which the later recording calls use.
    fRow = Payments->bookmarkAt(row);
    const Currency amount = Payments->valueAt(row, QStringLiteral("Amount")).value<Currency>();
    // An earlier transaction left this row undecided, so nothing is sent until the cashier
    // answers.
    if (PinRowOutcomeUnknown(*Payments, row)) {
        AskOutcome(amount, PinOutcomeQuestionDetail(*Payments, row));
        return;
    }
    SetPinTerminal(OrderId, amount);
}

void TFrmPin::AskOutcome(Currency amount, const QString &detail)
{
    Log::warning(QStringLiteral("PIN payment of %1 for order %2 has an unknown outcome: the cashier is asked before "
                                "anything is sent.")
                     .arg(amount.toInvariantText())
                     .arg(OrderId));
    lblMessage->hide();
    lblReason->hide();
    btnYes->hide();
    Question->Ask([this, amount](bool paid) { OutcomeAnswered(paid, amount); }, detail);
}

void TFrmPin::OutcomeAnswered(bool paid, Currency amount)
{
    if (!Payments)
        return;
    if (paid) {
        // The amount the terminal reported for the row, when there is one, is logged in place of
        // the asked amount.
        const std::optional<Currency> answered = PinRowTerminalAmount(*Payments, Payments->rowOfBookmark(fRow));
        if (RecordPinRowOutcome(*Payments, fRow, TPinRowOutcome::Paid))
            LogPinOutcomeOnCashiersWord(answered.value_or(amount), OrderId, true);
        else
            Log::error(QStringLiteral("PIN payment of order %1: its payment row could not be marked.").arg(OrderId));
        FinishPaid();
        return;
    }
    LogPinOutcomeOnCashiersWord(amount, OrderId, false, QStringLiteral("a new transaction"));
    // If the row cannot be marked as not paid, no new transaction is sent.
    if (!RecordPinRowOutcome(*Payments, fRow, TPinRowOutcome::NotPaid)) {
        Log::error(QStringLiteral("PIN payment of order %1: its payment row could not be marked.").arg(OrderId));
        return;
    }
    SetPinTerminal(OrderId, amount);
}

void TFrmPin::SetPinTerminal(int64_t orderId, Currency amount)
{
    // Checked again here because this method is public and can be called directly.
    if (fRunning)
        return;
    Log::info(QStringLiteral("Sending PIN message: %1").arg(orderId));
    // A failure to note the reference is only logged; the transaction is still sent.
    if (Payments && !RecordPinRowReference(*Payments, fRow, SerialTerminalReference(orderId)))
        Log::warning(QStringLiteral("PIN payment of order %1: the terminal's reference could not be noted.").arg(orderId));
    // Set before the worker starts, so closeEvent holds the dialog open from here on.
    fRunning = true;
    lblMessage->hide();
    lblReason->hide();
    btnYes->hide();
    QThreadPool::globalInstance()->start(
        [shared = fShared, port = PortName, timeouts = Timeouts, orderId, amount] {
            const TPinTransactionOutcome outcome = RunPinTransaction(port, orderId, amount, timeouts, shared->Control);
            std::lock_guard lock(shared->Mutex);
            if (TFrmPin *dialog = shared->Receiver)
                QMetaObject::invokeMethod(dialog, [dialog, outcome] { dialog->Finished(outcome); }, Qt::QueuedConnection);
        });
}

void TFrmPin::Finished(const TPinTransactionOutcome &outcome)
{
    fRunning = false;
    if (outcome.Verdict() == TPinPaymentVerdict::NotSent && outcome.StoppedBeforeAccepted) {
        // The terminal never took the request: nothing to tell, the close goes ahead.
        close();
        return;
    }
    if (outcome.Paid()) {
        if (Payments && RecordPinRowOutcome(*Payments, fRow, TPinRowOutcome::Paid))
            Log::info(QStringLiteral("Aansturen PIN gelukt."));
        else
            Log::error(QStringLiteral("PIN terminal paid %1 cents of order %2, but its payment row could not be marked.")
                           .arg(outcome.RequestedCents)
                           .arg(OrderId));
        FinishPaid();
        return;
    }
    if (outcome.OutcomeUnknown()) {
        // An approval of another amount is kept: the cashier's "paid" books what the terminal said.
        const int64_t otherCents = outcome.ApprovedOtherCents();
        // A negative value means no other amount was approved; for example, 1250 becomes an
        // answered amount of 12.50 stored with the row.
        const std::optional<Currency> answered =
            otherCents >= 0 ? std::optional<Currency>(Currency::fromCents(otherCents)) : std::nullopt;
        // Marking the row unknown makes the next StartPinTerminal ask the cashier instead of
        // sending again.
        if (!Payments || !RecordPinRowOutcome(*Payments, fRow, TPinRowOutcome::Unknown, 0, answered))
            Log::error(QStringLiteral("PIN payment of order %1 has an unknown outcome, but its payment row could not "
                                      "be marked.")
                           .arg(OrderId));
    }
    const QString failed = QStringLiteral("Aansturen PIN terminal mislukt.");
    // A failed send means the request did not go out; otherwise the response's own result explains
    // the failure.
    if (outcome.SendResult != TTransactionResult::OK) {
        const QString message =
            QStringLiteral("C-Tap protocol sendmessage: %1").arg(TransactionResultName(outcome.SendResult));
        Log::warning(message);
        ShowPinFailure(message, failed);
    } else {
        const TTransactionResponse &response = outcome.Response;
        QString message = QStringLiteral("C-Tap protocol sendmessage: %1").arg(TransactionResultName(response._result))
            + QStringLiteral("\r\n\r\n");
        if (response._result == TTransactionResult::Timeout)
            message += QStringLiteral("Tijdslimiet is verstreken. Controleer PIN terminal of er betaald is.");
        else if (response.IsValid())
            // An approval that is not whole, or not of the amount asked, cannot mark the row.
            message += PinAnswerMismatchText(response, outcome.RequestedCents);
        else
            message += QStringLiteral("Uitlezen pinpas niet gelukt.");
        Log::error(message);
        ShowPinFailure(message, failed);
    }
    // The failure stays until the cashier closes it, also when a close was asked for meanwhile.
    btnYes->show();
}

void TFrmPin::ShowPinFailure(const QString &message, const QString &reason)
{
    lblMessage->setText(message);
    lblReason->setText(reason);
    lblMessage->show();
    lblReason->show();
}

void TFrmPin::closeEvent(QCloseEvent *event)
{
    if (fRunning) {
        // The terminal may still answer: stop resending and stay until the worker is done.
        fShared->Control.StopResending();
        event->ignore();
        return;
    }
    Log::info(QStringLiteral("Pin form closing"));
    TDialogBase::closeEvent(event);
}

void TFrmPin::FinishPaid()
{
    fCompleted = true;
    // Closed first, so whatever the continuation opens keeps the host's mask.
    std::function<void(bool)> completed = IsCompleted;
    close();
    if (completed)
        completed(true);
}
