#pragma once

// "Terugboeken": before the checked order lines are booked back, the cashier picks the payment
// type of the refund (the order's first payment type preset) and, with the right to, the till
// it is booked at. A reservation only asks for confirmation.

#include "ui/uFormDialogBase.h"

#include <QList>

class QButtonGroup;
class QLabel;
class QVBoxLayout;

class TfrmBookback : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmBookback(QWidget *parent = nullptr);

    QWidget *pnlSelection = nullptr;   // both lists; hidden for a reservation
    QWidget *VertScrollBoxPaymentTypes = nullptr;
    QWidget *VertScrollBoxTills = nullptr;
    QLabel *lblMessage = nullptr;

    int BookbackTilloraId = 0;        // the till of the refund
    int BookbackPaymentTypeId = -1;   // the payment type of the refund, -1: none chosen
    int OrginalBookedBackId = -1;     // the payment type of the order's first payment, -1: none

    // Runs when the book-back has answered, whatever the answer (the dialog then closes).
    std::function<void()> OnBookedBack;

    const QList<TTLButton *> &PaymentTypeButtons() const { return fPaymentTypeButtons; }
    const QList<TTLButton *> &TillButtons() const { return fTillButtons; }

    void LoadData() override;
    void DoOk() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadBookbackPaymentTypes();
    void LoadBookbackTills();
    void PaymentTypeButtonClick(TTLButton *button);
    void TillButtonClick(TTLButton *button);
    // The till this table stands on: the refund goes here unless the user may choose another.
    int TillInUse() const;
    TTLButton *AddToggle(QWidget *box, QVBoxLayout *layout, QButtonGroup *group, int id, const QString &text);

    QVBoxLayout *fPaymentTypesLayout = nullptr;
    QVBoxLayout *fTillsLayout = nullptr;
    QButtonGroup *fPaymentTypeGroup = nullptr;
    QButtonGroup *fTillGroup = nullptr;
    QList<TTLButton *> fPaymentTypeButtons;
    QList<TTLButton *> fTillButtons;
    bool fShown = false;
};
