/*
 * Reads and writes the PIN terminal fields of the order's payment table by field name. The readers
 * take a 0-based row index and return a neutral value (-1, false, 0 or nothing) when the row or
 * field is missing. The writers take a bookmark and edit inside DoWithBookmark. They post the edit
 * and cancel it when a value or the post fails.
 */
#include "payments/PinPaymentRow.h"

#include "core/uDataHelper.h"
#include "payments/PinCtap.h"

namespace {
const QString kComplete = QStringLiteral("ExtenalIsComplete");
const QString kUnknown = QStringLiteral("ExternalChargeUnknown");
const QString kAttempt = QStringLiteral("TerminalAttempt");
const QString kTerminalAmount = QStringLiteral("TerminalAmount");
const QString kAmount = QStringLiteral("Amount");
const QString kReference = QStringLiteral("TerminalReference");
} // namespace

bool RecordPinRowReference(MemTable &payments, const Bookmark &row, const QString &reference)
{
    // A table without this field stores no reference, and that counts as not saved.
    if (!payments.hasField(kReference))
        return false;
    bool saved = false;
    DoWithBookmark(payments, [&] {
        if (!payments.gotoBookmark(row) || !payments.edit())
            return;
        payments.setValue(kReference, reference);
        saved = payments.post();
        // Cancelled so that a failed post does not leave the table in edit.
        if (!saved)
            payments.cancel();
    });
    return saved;
}

QString SerialTerminalReference(int64_t orderId)
{
    // Uses the same padding as the request's order field: order 1234567 gives "234567" and order
    // 42 gives "000042".
    return QString::number(qlonglong(orderId)).rightJustified(20, QLatin1Char('0')).right(6);
}

int PinPaymentRow(const MemTable &payments)
{
    if (!payments.isActive())
        return -1;
    for (int row = 0; row < payments.recordCount(); ++row) {
        if (payments.valueAt(row, QStringLiteral("IsForPinTerminal")).toBool() && !payments.valueAt(row, kComplete).toBool())
            return row;
    }
    return -1;
}

bool PinRowOutcomeUnknown(const MemTable &payments, int row)
{
    return row >= 0 && row < payments.recordCount() && payments.valueAt(row, kUnknown).toBool();
}

int PinRowAttempt(const MemTable &payments, int row)
{
    if (row < 0 || row >= payments.recordCount() || !payments.hasField(kAttempt))
        return 0;
    return payments.valueAt(row, kAttempt).toInt();
}

std::optional<Currency> PinRowTerminalAmount(const MemTable &payments, int row)
{
    if (row < 0 || row >= payments.recordCount() || !payments.hasField(kTerminalAmount))
        return std::nullopt;
    const QVariant amount = payments.valueAt(row, kTerminalAmount);
    // A null value, as RecordPinRowOutcome writes for every outcome but Unknown with an amount,
    // means no other amount was approved.
    if (amount.isNull() || !amount.canConvert<Currency>())
        return std::nullopt;
    return amount.value<Currency>();
}

bool RecordPinRowOutcome(MemTable &payments, const Bookmark &row, TPinRowOutcome outcome, int attempt,
                         std::optional<Currency> terminalAmount)
{
    bool saved = false;
    DoWithBookmark(payments, [&] {
        if (!payments.gotoBookmark(row))
            return;
        // Read before the edit clears TerminalAmount below, so a Paid outcome can still book it;
        // recNo() - 1 gives the 0-based row these readers take.
        const std::optional<Currency> answered = PinRowTerminalAmount(payments, payments.recNo() - 1);
        if (!payments.edit())
            return;
        bool set = true;
        if (outcome == TPinRowOutcome::Paid) {
            set = payments.setValue(kComplete, true);
            // The terminal's word on the amount, not the till's.
            if (answered)
                set = payments.setValue(kAmount, QVariant::fromValue(*answered)) && set;
        }
        if (payments.hasField(kTerminalAmount)) {
            // Every outcome except Unknown with an amount clears the field, so a stale amount
            // never carries over to Paid or NotPaid.
            const bool keep = outcome == TPinRowOutcome::Unknown && terminalAmount;
            set = payments.setValue(kTerminalAmount, keep ? QVariant::fromValue(*terminalAmount) : QVariant()) && set;
        }
        // Unknown is always written; other outcomes write false only where the field exists.
        if (payments.hasField(kUnknown) || outcome == TPinRowOutcome::Unknown)
            set = payments.setValue(kUnknown, outcome == TPinRowOutcome::Unknown) && set;
        if (attempt > 0 && payments.hasField(kAttempt))
            payments.setValue(kAttempt, attempt);
        // One failed field discards the whole edit, so no half-written outcome is posted.
        if (!set) {
            payments.cancel();
            return;
        }
        saved = payments.post();
    });
    return saved;
}

QString PinOutcomeQuestionText()
{
    return QStringLiteral("Is er op de pinterminal betaald? Controleer de bon of het journaal van de terminal.");
}

QString PinOutcomePaidText()
{
    return QStringLiteral("Ja, betaald");
}

QString PinOutcomePayAgainText()
{
    return QStringLiteral("Nee, opnieuw pinnen");
}

QString PinOutcomeQuestionDetail(const MemTable &payments, int row)
{
    const std::optional<Currency> answered = PinRowTerminalAmount(payments, row);
    if (!answered)
        return {};
    const Currency asked = payments.valueAt(row, kAmount).value<Currency>();
    // For example, a terminal answer of 12,00 against 12,34 asked gives the reported-amount text
    // followed by " Met "Ja, betaald" wordt € 12,00 geboekt."
    return PinReportedAmountText(*answered, asked)
        + QStringLiteral(" Met \"%1\" wordt %2 geboekt.").arg(PinOutcomePaidText(), answered->toDisplayText());
}
