#pragma once

// The rules of the card scan before a commit, without widgets: how a scanned code is read,
// whether a unit card may serve a line, what an InterSolve card is charged, and the card state
// of the order lines the scan works on (a cursor over the order's lines).

#include "core/uCommon.h"
#include "platform/Currency.h"

#include <QString>

class MemTable;

// The code as it is looked up: trimmed; a unit card loses the "VX" its printed barcode
// carries (in any case); a line with leading digits gets them in front unless the code
// already starts with them.
QString ScannedCardCode(TGiftCardKind kind, const QString &code, const QString &leadingDigits);

// What a unit card's look-up says about the line it is scanned for.
enum class TUnitCardVerdict {
    Ok,
    TypeNotFound,       // its card type is not among the member's
    NotAUnitCard,       // a type without money per unit: a gift card or a wallet
    WrongWalletType,    // the line's ticket type is paid with another card type
    NoUnits,
    UnitsInsufficient   // the units do not cover every line scanned with this card
};

struct TUnitCardScan {
    bool TypeFound = false;
    int CardTypeId = 0;
    int AmountPerUnit = 0;        // cents per unit of the card's type
    int LineWalletTypeId = 0;
    Currency Balance;
    int LinesWithThisCode = 0;    // the dialog's lines carrying this code, the scanned one included
};

// The units of the card: CardUnitsLeft of its balance in its type's money per unit (never a
// division by a zero unit amount: such a type is no unit card).
int UnitCardUnits(const TUnitCardScan &scan);
TUnitCardVerdict CheckUnitCard(const TUnitCardScan &scan);
// The signal label's text and the line's message for a refusal; empty for Ok.
QString UnitCardRefusalLabel(TUnitCardVerdict verdict);
QString UnitCardRefusalLineMessage(TUnitCardVerdict verdict);

// One voucher of an InterSolve coupon card.
struct TCouponVoucher {
    bool ValueIsPercentage = false;
    int VoucherValue = 0;         // hundredths of a percent, or cents
};

// What a validation charges: a coupon its voucher's share on top of the line's price (a
// free line with a 100 % voucher counts from its booking price), a museum card its balance,
// a BGL card the line's price. Four decimals, halves away from zero.
Currency InterSolveChargeAmount(TGiftCardKind kind, Currency salePrice, Currency bookingPrice,
                                const TCouponVoucher &voucher, Currency museumBalance);

// The reference of a museum card validation the server could not confirm: the charge is
// retried by the server, the till keeps this instead of a reference.
inline const QString &MuseumRetryReference()
{
    static const QString retry = QStringLiteral("RETRY");
    return retry;
}

// The card state of the lines in the scan, through a cursor over the order's lines (the scan's
// filtered clone). Every operation works on the cursor's current line unless it says otherwise.
class TScanUnitCardsLines {
public:
    explicit TScanUnitCardsLines(MemTable &lines) : fLines(lines) {}

    // Failed with a text: the message shown, no units, no voucher title; the validated flag
    // keeps its value.
    void MarkFailed(const QString &text);
    // Validated: the message (empty after a clean look-up), the card's money per unit, the
    // reference (empty for unit cards) and the external type.
    void MarkValidated(const QString &message, int amountPerUnit, bool cardOk, const QString &reference,
                       int externalType);
    // Back to not validated after an unregistration: message, units and voucher title gone.
    void ResetCardData();
    // Cancel: every line loses its card data; a code stays when the line holds a reference
    // (something was done on the server with it).
    void ResetAllForCancel();
    // Leaves the scan and the order's selection.
    void RemoveCurrent();
    void SetCode(const QString &code);
    void SetVoucherTitle(const QString &title);

    bool AllValidated() const;   // also when no line is left
    bool AnyValidated() const;
    // The lines whose trimmed code equals the trimmed code given.
    int CountWithCode(const QString &code) const;
    // Moves to the line with this order-line id; false when it is not in the scan.
    bool Locate(int orderItemId);

    bool CurrentValidated() const;
    QString CurrentCode() const;   // trimmed

private:
    void SetValues(const QList<QPair<QString, QVariant>> &values);

    MemTable &fLines;
};
