#pragma once

// "PIN transactie" on the serial PIN terminal: pays the order's open PIN row with one
// transaction on a worker that owns the port. IsCompleted(true) is the only success signal.
//
// The dialog and its worker share a control object (not the dialog): closing only stops the
// resending of a request the terminal has not taken yet, and the dialog stays until the worker
// is done, so an answer that comes late is still recorded and never paid twice. A failure stays
// on screen until the cashier closes it, also when a close was asked for during the wait.
//
// A transaction the terminal took without a clear verdict marks the row of unknown outcome;
// the next start sends nothing before the cashier has said whether the terminal charged.

#include "payments/PinSerialLink.h"
#include "payments/PinOutcomeQuestion.h"
#include "platform/MemTable.h"
#include "ui/uFormDialogBase.h"

#include <functional>
#include <memory>

class QLabel;

class TFrmPin : public TDialogBase {
    Q_OBJECT
public:
    explicit TFrmPin(QWidget *parent = nullptr);
    ~TFrmPin() override;

    QLabel *lblMessage = nullptr;
    QLabel *lblReason = nullptr;
    TPinOutcomeQuestion *Question = nullptr;

    std::function<void(bool)> IsCompleted;

    // The order's payment rows (the main module's unless a test gives others).
    MemTable *Payments = nullptr;
    int64_t OrderId = 0;
    QString PortName;
    TPinLinkTimeouts Timeouts;

    // Pays the first PIN row that is not complete; completes at once when there is none.
    void StartPinTerminal();
    void SetPinTerminal(int64_t orderId, Currency amount);
    bool Running() const { return fRunning; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct TShared;
    void Finished(const TPinTransactionOutcome &outcome);
    void ShowPinFailure(const QString &message, const QString &reason);
    // The row is paid (or there was none): closes and lets the commit go on.
    void FinishPaid();
    // The row's earlier transaction may have charged: the cashier says whether it did.
    void AskOutcome(Currency amount, const QString &detail);
    void OutcomeAnswered(bool paid, Currency amount);

    std::shared_ptr<TShared> fShared;
    Bookmark fRow;
    bool fRunning = false;
    bool fCompleted = false;
};
