#include "payments/PinPaymentRow.h"

#include "core/uDataHelper.h"

namespace {
const QString kComplete = QStringLiteral("ExtenalIsComplete");
const QString kUnknown = QStringLiteral("ExternalChargeUnknown");
const QString kAttempt = QStringLiteral("TerminalAttempt");
} // namespace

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

bool RecordPinRowOutcome(MemTable &payments, const Bookmark &row, TPinRowOutcome outcome, int attempt)
{
    bool saved = false;
    DoWithBookmark(payments, [&] {
        if (!payments.gotoBookmark(row) || !payments.edit())
            return;
        bool set = true;
        if (outcome == TPinRowOutcome::Paid)
            set = payments.setValue(kComplete, true);
        if (payments.hasField(kUnknown) || outcome == TPinRowOutcome::Unknown)
            set = payments.setValue(kUnknown, outcome == TPinRowOutcome::Unknown) && set;
        if (attempt > 0 && payments.hasField(kAttempt))
            payments.setValue(kAttempt, attempt);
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
