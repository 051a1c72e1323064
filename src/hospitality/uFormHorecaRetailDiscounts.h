#pragma once

#include "ui/uFormDialogBase.h"

#include <QList>

class QPushButton;
class QVBoxLayout;

// "Kies uw korting": one button per discount of the bar, in the discounts' order. Choosing
// one applies it (the data module's rules decide) and closes the dialog; there is no OK.
class TFormDiscounts : public TDialogBase {
    Q_OBJECT
public:
    explicit TFormDiscounts(QWidget *parent = nullptr);

    void Bind();
    const QList<QPushButton *> &DiscountButtons() const { return fButtons; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *fList = nullptr;
    QList<QPushButton *> fButtons;
    bool fBound = false;
};

// The dialog while it is open.
extern TFormDiscounts *FormDiscounts;
