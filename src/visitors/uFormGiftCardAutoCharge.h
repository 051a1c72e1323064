#pragma once

#include "core/uCommon.h"
#include "ui/uFormDialogBase.h"

#include <functional>

class QLabel;
class QScrollArea;
class QWidget;
class TGiftCardChargeRunner;

// The commit's continuation after the automatic charging: true when every card was charged
// (the commit checks again), false when the run stopped (the commit stops). Set by the commit
// before it opens the dialog; called once per run, after the run ended.
extern std::function<void(bool)> OnAutoChargeDone;

// Charges, just before the commit, every card the order still has to charge (see
// TGiftCardChargeRunner) and shows one status block per charged card. Only OK is shown; it is
// enabled once the run has ended.
class TfrmGiftcardAutoCharge : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmGiftcardAutoCharge(QWidget *parent = nullptr);

    QScrollArea *ScrollBox = nullptr;
    QLabel *lblStatus = nullptr;          // font size 16, one block per card
    // Shown while the run waits for the cashier about a charge whose outcome is unknown.
    QWidget *pnlUnknown = nullptr;
    QLabel *lblUnknown = nullptr;
    TTLButton *btnWasCharged = nullptr;    // "Ja, afgewaardeerd"
    TTLButton *btnChargeNow = nullptr;     // "Nee, nu afwaarderen"

    void CustomShow(int externalType, TGiftCardKind kind, const QString &caption);
    void LoadData() override;

    TGiftCardChargeRunner *Runner() const { return fRunner; }
    // A shorter wait for the answers (tests).
    void SetChargeTimeout(int ms);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void RunEnded(bool success);
    void AskUnknown(const QString &question);
    void Resolve(bool wasCharged);

    TGiftCardKind fGiftCardKind = TGiftCardKind::None;
    int fExternalType = 0;
    TGiftCardChargeRunner *fRunner = nullptr;
    int fTimeoutMs = 30000;
};
