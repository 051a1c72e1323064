/*
 * Keeps the number pad's box as a text plus a whole-selection flag. InitCurrencyInput and Full
 * fill the box from the initial amount and select it, so the next digit, separator or minus
 * replaces it through TakeSelection. Separator, PlusMin and Clear act only in currency mode.
 * CommitCurrency reads the text last: it rejects digits past the cents, normalises, parses and
 * range-checks.
 */
#include "core/NumberPadInput.h"

void TNumberPadInput::InitCurrencyInput(Currency initAmount)
{
    fInitAmout = initAmount;
    fEditType = TEditType::enCurrency;
    Full();
}

void TNumberPadInput::Full()
{
    // Fixed notation with two decimals: no thousands separators in the box.
    fText = fInitAmout.roundedToCents().toInvariantText().replace(u'.', DecimalSep);
    NormaliseDecimals();
    fSelected = true;
}

void TNumberPadInput::NormaliseDecimals()
{
    // Pads or cuts to exactly two decimals: "12,5" becomes "12,50", "7" becomes "7,00", "3,125"
    // becomes "3,12".
    const int sep = fText.indexOf(DecimalSep);
    if (sep < 0) {
        fText += DecimalSep + QStringLiteral("00");
        return;
    }
    QString decimals = fText.mid(sep + 1);
    if (decimals.size() < 2)
        decimals = decimals.leftJustified(2, u'0');
    else
        decimals.truncate(2);
    fText = fText.left(sep + 1) + decimals;
}

void TNumberPadInput::TakeSelection()
{
    if (fSelected)
        fText.clear();
    fSelected = false;
}

void TNumberPadInput::Digit(int digit)
{
    // A value outside 0..9 leaves the box unchanged.
    if (digit < 0 || digit > 9)
        return;
    TakeSelection();
    fText += QChar(u'0' + digit);
}

void TNumberPadInput::Separator()
{
    if (fEditType != TEditType::enCurrency)
        return;
    fSelected = false;
    if (!fText.contains(DecimalSep))
        fText += DecimalSep;
}

void TNumberPadInput::PlusMin()
{
    if (fEditType != TEditType::enCurrency)
        return;
    fSelected = false;
    if (fText.contains(u'-'))
        fText.remove(u'-');
    else
        fText.prepend(u'-');
}

void TNumberPadInput::Backspace()
{
    fSelected = false;
    fText.chop(1);
    // An empty box falls back to "0,00", selected; in number mode Clear does nothing, so the box
    // stays empty.
    if (fText.trimmed().isEmpty())
        Clear();
}

void TNumberPadInput::Clear()
{
    if (fEditType != TEditType::enCurrency)
        return;
    fText = QStringLiteral("0");
    NormaliseDecimals();
    fSelected = true;
}

bool TNumberPadInput::Type(QChar ch)
{
    // isDigit is also true for digits of other scripts; only ASCII digits give the right value
    // when '0' is subtracted.
    if (ch.isDigit() && ch.unicode() < 128) {
        Digit(ch.unicode() - u'0');
        return true;
    }
    if (fEditType != TEditType::enCurrency)
        return false;
    if (ch == u'.' || ch == u',') {
        // A typed character replaces a selection, so a selected amount may start over with ",".
        if (!fSelected && fText.contains(DecimalSep))
            return false;
        TakeSelection();
        fText += DecimalSep;
        return true;
    }
    if (ch == u'-') {
        // A selected amount becomes just "-", so the cashier starts a negative amount; otherwise
        // the sign is toggled.
        if (fSelected) {
            TakeSelection();
            fText = QStringLiteral("-");
        } else {
            PlusMin();
        }
        return true;
    }
    return false;
}

QString TNumberPadInput::NoAmountText()
{
    return QStringLiteral("Foutieve invoer: geen bedrag. (max. 10000,00)");
}

QString TNumberPadInput::PartOfACentText()
{
    return QStringLiteral("Foutieve invoer: een bedrag heeft hoogstens twee cijfers achter de komma.");
}

TNumberPadInput::TCommit TNumberPadInput::CommitCurrency()
{
    // Digits past the cents that are not zero name an amount the till cannot pay; cutting
    // them off would pay what the cashier did not type.
    if (const int sep = fText.indexOf(DecimalSep); sep >= 0) {
        // Checked before NormaliseDecimals, which would cut the digits: "15,007" is refused, while
        // "15,500" passes and becomes "15,50".
        const QString beyondCents = fText.mid(sep + 3).trimmed();
        for (const QChar ch : beyondCents) {
            if (ch != u'0')
                return {TCommitKind::Refused, {}, PartOfACentText()};
        }
    }
    NormaliseDecimals();
    const std::optional<Currency> amount = Currency::parse(fText.trimmed());
    // The bound applies to either sign: "10000,00" and "-10000,00" pass, "10000,01" is refused.
    if (!amount || *amount > MaxAmount() || *amount < -MaxAmount())
        return {TCommitKind::Refused, {}, NoAmountText()};
    if (amount->isZero())
        return {TCommitKind::ConfirmZero, {}};
    return {TCommitKind::Commit, *amount};
}
