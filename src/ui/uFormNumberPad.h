#pragma once

#include "core/NumberPadInput.h"
#include "ui/uFormDialogBase.h"

#include <functional>

class QLabel;
class QLineEdit;

// The number pad: an amount (currency mode, Dutch "12,50") or a whole number (number mode),
// typed on its keys or the keyboard. Shown, it takes the keyboard with the amount selected,
// wherever it is opened from. In currency mode OK hands the amount to OnCommitAmount and
// closes; a text that is no amount, names part of a cent or lies beyond 10.000 is refused with
// a message and the pad stays; zero is only handed on after the cashier confirms it.
class TfrmEditNumber : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmEditNumber(QWidget *parent = nullptr);

    QLineEdit *EditNumber = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblCurrencySymbol = nullptr;
    TTLButton *btnKeypad[10] = {};   // btnKeypad0 .. btnKeypad9
    TTLButton *btnKeypadClear = nullptr;
    TTLButton *btnKeypadFull = nullptr;      // "Alles"
    TTLButton *btnKeypadCommaSep = nullptr;  // shows the decimal separator
    TTLButton *btnKeypadOK = nullptr;        // "OK"
    TTLButton *btnBackspace = nullptr;
    TTLButton *btnPlusMin = nullptr;

    std::function<void(Currency amount)> OnCommitAmount;

    // Currency mode for a product and its current amount (all selected, ready to be typed over).
    void InitCurrencyInput(const QString &name, Currency initAmount);
    TEditType EditType() const { return fInput.EditType(); }
    void SetEditType(TEditType type);
    // The box's text (number mode: the whole number typed).
    QString NumberText() const;

    void DoOk() override;
    // The box has the focus with the input's selection (all of it right after the amount was
    // put in), so a digit typed on the keyboard or the keys replaces it.
    void LoadData() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void TakeKeyboard();
    // A key typed for the box; false when it is none of the pad's (it goes on).
    bool TypeKey(QKeyEvent *key);
    // Runs a key's change on the input model and shows the result.
    void Apply(const std::function<void(TNumberPadInput &)> &change);
    void ShowInput();
    void CommitCurrency();

    TNumberPadInput fInput;
};
