/*
 * Turns a scanned card code into its look-up form, judges whether a unit card may pay for a line,
 * and works out what an InterSolve validation charges, all as free functions without widgets.
 * TScanUnitCardsLines keeps the card state of the scan's order lines in the shared MemTable
 * cursor. Each Mark, Reset and Set call writes fields of the current line through SetValues in one
 * edit and post, so a caller first moves the cursor, for example with Locate. AllValidated,
 * AnyValidated and CountWithCode read every row by index instead and leave the cursor where it is.
 */
#include "visitors/ScanUnitCardsRules.h"

#include "platform/MemTable.h"
#include "visitors/CardRules.h"

// The "VX" is stripped before the leading digits are compared: for a wallet unit card, " vx0123 "
// with digits "99" gives "990123", and "990123" with digits "99" keeps one "99".
QString ScannedCardCode(TGiftCardKind kind, const QString &code, const QString &leadingDigits)
{
    QString result = code.trimmed();
    if (kind == TGiftCardKind::VeltrixWalletAsUnit && result.startsWith(QStringLiteral("VX"), Qt::CaseInsensitive))
        result = result.mid(2);
    const QString digits = leadingDigits.trimmed();
    if (!digits.isEmpty() && !result.startsWith(digits))
        result = digits + result;
    return result;
}

// CheckUnitCard calls this only after it has refused a type whose AmountPerUnit is zero or less.
int UnitCardUnits(const TUnitCardScan &scan)
{
    return CardUnitsLeft(scan.Balance, scan.AmountPerUnit);
}

// The checks run in a fixed order and the first failing one decides, so units are never computed
// for a type without money per unit. For example, 3 units left with 4 lines carrying this code
// gives UnitsInsufficient, while 3 lines gives Ok.
TUnitCardVerdict CheckUnitCard(const TUnitCardScan &scan)
{
    if (!scan.TypeFound)
        return TUnitCardVerdict::TypeNotFound;
    if (scan.AmountPerUnit <= 0)
        return TUnitCardVerdict::NotAUnitCard;
    if (scan.LineWalletTypeId != scan.CardTypeId)
        return TUnitCardVerdict::WrongWalletType;
    const int units = UnitCardUnits(scan);
    if (units <= 0)
        return TUnitCardVerdict::NoUnits;
    if (units < scan.LinesWithThisCode)
        return TUnitCardVerdict::UnitsInsufficient;
    return TUnitCardVerdict::Ok;
}

// The return after the switch also gives an empty text for a value outside the listed enumerators.
QString UnitCardRefusalLabel(TUnitCardVerdict verdict)
{
    switch (verdict) {
    case TUnitCardVerdict::Ok:
        return {};
    case TUnitCardVerdict::TypeNotFound:
        return QStringLiteral("Deze kaart is niet gevonden.");
    case TUnitCardVerdict::NotAUnitCard:
        return QStringLiteral("Probeert u een cadeaukaart of wallet te scannen? U dient een strippenkaart hier te "
                              "scannen.");
    case TUnitCardVerdict::WrongWalletType:
        return QStringLiteral("De gekozen kaartsoort hoort niet bij deze strippenkaart.");
    case TUnitCardVerdict::NoUnits:
        return QStringLiteral("Er staat geen saldo op de kaart.");
    case TUnitCardVerdict::UnitsInsufficient:
        return QStringLiteral("Alle strippen van deze kaart opgeteld zijn niet voldoende.");
    }
    return {};
}

// The line's message folds the two type mismatches into one short text, and every other verdict
// reuses the signal label's text.
QString UnitCardRefusalLineMessage(TUnitCardVerdict verdict)
{
    switch (verdict) {
    case TUnitCardVerdict::NotAUnitCard:
    case TUnitCardVerdict::WrongWalletType:
        return QStringLiteral("Kaart niet correct.");
    default:
        return UnitCardRefusalLabel(verdict);
    }
}

// Example without a percentage: a sale price of 10,00 and a voucher value of 250 cents charge
// 12,50.
Currency InterSolveChargeAmount(TGiftCardKind kind, Currency salePrice, Currency bookingPrice,
                                const TCouponVoucher &voucher, Currency museumBalance)
{
    switch (kind) {
    case TGiftCardKind::InterSolveCoupon: {
        if (!voucher.ValueIsPercentage)
            return salePrice + Currency::fromCents(voucher.VoucherValue);
        // The value is in hundredths of a percent.
        const Currency percentage = Currency::fromRaw(int64_t(voucher.VoucherValue) * 100);
        // Only a free line with a full 100 % voucher counts from its booking price. A free line
        // with a smaller share keeps its zero sale price as the base.
        const Currency base = salePrice.isZero() && percentage == Currency::fromUnits(100) ? bookingPrice : salePrice;
        return base + base.percentOf(percentage);
    }
    // The museum card charges its balance, whatever the line's prices are.
    case TGiftCardKind::InterSolveGiftCardMusea:
        return museumBalance;
    // Every other kind charges the line's sale price unchanged.
    default:
        return salePrice;
    }
}

// ------------------------------------------------------------------------------------- lines

void TScanUnitCardsLines::SetValues(const QList<QPair<QString, QVariant>> &values)
{
    // Nothing is written when no table is open or there is no line. Otherwise all values go into
    // the current line in one edit and one post.
    if (!fLines.isActive() || fLines.isEmpty())
        return;
    fLines.edit();
    for (const auto &[field, value] : values)
        fLines.setValue(field, value);
    fLines.post();
}

void TScanUnitCardsLines::MarkFailed(const QString &text)
{
    SetValues({{QStringLiteral("InternalCardMessage"), text},
               {QStringLiteral("InternalCardAmountPerUnit"), 0},
               {QStringLiteral("InterSolveChosenVoucherTitle"), QString()}});
}

void TScanUnitCardsLines::MarkValidated(const QString &message, int amountPerUnit, bool cardOk,
                                        const QString &reference, int externalType)
{
    SetValues({{QStringLiteral("InternalCardMessage"), message},
               {QStringLiteral("InternalCardAmountPerUnit"), amountPerUnit},
               {QStringLiteral("InternalCardOk"), cardOk},
               {QStringLiteral("ExternalRef2"), reference},
               {QStringLiteral("ExternalType"), externalType}});
}

void TScanUnitCardsLines::ResetCardData()
{
    SetValues({{QStringLiteral("InternalCardMessage"), QString()},
               {QStringLiteral("InternalCardAmountPerUnit"), 0},
               {QStringLiteral("InterSolveChosenVoucherTitle"), QString()},
               {QStringLiteral("InternalCardOk"), false}});
}

void TScanUnitCardsLines::ResetAllForCancel()
{
    if (!fLines.isActive())
        return;
    // setRecNo counts from 1, hence row + 1. SetValues then writes into the line just moved to,
    // and the cursor ends on the last line.
    for (int row = 0; row < fLines.recordCount(); ++row) {
        fLines.setRecNo(row + 1);
        QList<QPair<QString, QVariant>> values = {{QStringLiteral("InternalCardMessage"), QString()},
                                                  {QStringLiteral("InternalCardAmountPerUnit"), 0},
                                                  {QStringLiteral("InternalCardOk"), false}};
        // The reference is trimmed, so a reference of blanks counts as none and the line's code is
        // cleared too.
        if (fLines.asString(QStringLiteral("ExternalRef2")).trimmed().isEmpty())
            values.append({QStringLiteral("ExternalRef1"), QString()});
        SetValues(values);
    }
}

void TScanUnitCardsLines::RemoveCurrent()
{
    SetValues({{QStringLiteral("IsChecked"), false}});
}

void TScanUnitCardsLines::SetCode(const QString &code)
{
    SetValues({{QStringLiteral("ExternalRef1"), code}});
}

void TScanUnitCardsLines::SetVoucherTitle(const QString &title)
{
    SetValues({{QStringLiteral("InterSolveChosenVoucherTitle"), title}});
}

bool TScanUnitCardsLines::AllValidated() const
{
    // With no open table, or with no lines, nothing is left unvalidated, so the answer is true.
    if (!fLines.isActive())
        return true;
    for (int row = 0; row < fLines.recordCount(); ++row) {
        if (!fLines.valueAt(row, QStringLiteral("InternalCardOk")).toBool())
            return false;
    }
    return true;
}

bool TScanUnitCardsLines::AnyValidated() const
{
    // The opposite default: no table or no lines gives false.
    if (!fLines.isActive())
        return false;
    for (int row = 0; row < fLines.recordCount(); ++row) {
        if (fLines.valueAt(row, QStringLiteral("InternalCardOk")).toBool())
            return true;
    }
    return false;
}

int TScanUnitCardsLines::CountWithCode(const QString &code) const
{
    const QString wanted = code.trimmed();
    // A blank code counts 0, so lines without a code are never counted as carrying the same card.
    if (!fLines.isActive() || wanted.isEmpty())
        return 0;
    int count = 0;
    for (int row = 0; row < fLines.recordCount(); ++row) {
        if (fLines.valueAt(row, QStringLiteral("ExternalRef1")).toString().trimmed() == wanted)
            ++count;
    }
    return count;
}

bool TScanUnitCardsLines::Locate(int orderItemId)
{
    return fLines.isActive() && fLines.locate(QStringLiteral("OrderItemId"), orderItemId);
}

bool TScanUnitCardsLines::CurrentValidated() const
{
    // The empty check comes first, so no field is read from a table with no current line.
    return fLines.isActive() && !fLines.isEmpty() && fLines.asBoolean(QStringLiteral("InternalCardOk"));
}

QString TScanUnitCardsLines::CurrentCode() const
{
    return fLines.isActive() && !fLines.isEmpty() ? fLines.asString(QStringLiteral("ExternalRef1")).trimmed()
                                                   : QString();
}
