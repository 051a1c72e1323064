#pragma once

#include "platform/Currency.h"

#include <QChar>
#include <QString>

enum class TEditType { enCurrency, enNumber };

// What the number pad's box holds and how each key changes it, without widgets. The box
// shows Dutch amounts ("12,50"): the decimal separator is ",". Text is either wholly
// selected (right after it was filled, so the next digit replaces it) or not at all.
class TNumberPadInput {
public:
    static constexpr QChar DecimalSep = u',';
    // The largest amount (either sign) the pad hands on.
    static Currency MaxAmount() { return Currency::fromUnits(10000); }

    TEditType EditType() const { return fEditType; }
    void SetEditType(TEditType type) { fEditType = type; }

    QString Text() const { return fText; }
    bool IsSelected() const { return fSelected; }
    void SetText(const QString &text) { fText = text; fSelected = false; }
    void SetSelected(bool selected) { fSelected = selected && !fText.isEmpty(); }

    // Currency mode with the amount in the box, all selected.
    void InitCurrencyInput(Currency initAmount);
    // "Alles": the initial amount back in the box, all selected.
    void Full();
    // The part after the separator padded or cut to two digits; ",00" added when there is none.
    void NormaliseDecimals();
    // The keys.
    void Digit(int digit);
    void Separator();
    void PlusMin();
    void Backspace();
    void Clear();
    // A character typed on the keyboard; false when it is refused (nothing changed).
    bool Type(QChar ch);

    enum class TCommitKind { Refused, ConfirmZero, Commit };
    struct TCommit {
        TCommitKind Kind = TCommitKind::Refused;
        Currency Amount;
        // Why a refused text is no amount the pad hands on, in the cashier's words.
        QString Refusal;
    };
    // Currency mode: normalises the decimals and reads the amount. Refused for a text that is
    // no amount, that names part of a cent ("15,007": never cut to 15,00, which the cashier
    // did not type) or that lies beyond MaxAmount; ConfirmZero for zero.
    TCommit CommitCurrency();

    static QString NoAmountText();
    static QString PartOfACentText();

private:
    void TakeSelection();

    TEditType fEditType = TEditType::enCurrency;
    QString fText;
    bool fSelected = false;
    Currency fInitAmout;
};
