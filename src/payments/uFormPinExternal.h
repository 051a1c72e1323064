#pragma once

// "Pin transactie": takes the order's PIN payment row through the cloud terminal. The main
// window opens it during the commit and starts it (StartPinTerminal); IsCompleted(true) tells
// that nothing is left to pay on the terminal, and the commit runs on.
//
// While a payment is on the terminal the dialog stays: Escape asks the terminal to abort, and
// the dialog (with its client) waits for the terminal's verdict, which is recorded whatever it
// is, so a card charged just before the abort is never charged again. A payment whose outcome
// stayed unknown is not sent again: "Opnieuw", or the next commit, first asks the cashier
// whether the terminal charged it.

#include "ui/uFormDialogBase.h"
#include "payments/ExternalPinPayment.h"
#include "payments/PinOutcomeQuestion.h"

#include <functional>
#include <memory>

class QLabel;

class TFormPinExternal : public TDialogBase {
    Q_OBJECT
public:
    explicit TFormPinExternal(QWidget *parent = nullptr);
    ~TFormPinExternal() override;

    QLabel *lblStatus = nullptr;
    QLabel *lblReason = nullptr;
    TTLButton *btnRetryPayment = nullptr;  // "Opnieuw"
    TPinOutcomeQuestion *Question = nullptr;

    // Called with true when the order's PIN row is paid (or there was none to pay).
    std::function<void(bool)> IsCompleted;

    // Pays the order's open PIN row on the terminal (a new attempt each time).
    void StartPinTerminal();

    const TExternalPinPayment &Payment() const { return *fPayment; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowState();

    std::unique_ptr<TAdyenTerminalPayment> fAdyenTerminalPayment;
    std::unique_ptr<TExternalPinPayment> fPayment;
    bool fCompleted = false;
};
