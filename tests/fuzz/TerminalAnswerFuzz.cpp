// The cloud terminal's answers to a payment and to a status request: any body gives a verdict,
// an open outcome or "not JSON", never a crash; a verdict read from the terminal never leaves the fate open
// where it says paid, and the log never gets a pair of the additional response other than the
// result and the refusal reason.

#include "FuzzSupport.h"
#include "payments/AdyenTerminalMessages.h"

namespace {

void checkLoggable(const QString &decoded, const QString &detail)
{
    const QString loggable = AdyenLoggableResponse(decoded);
    if (loggable.isEmpty())
        return;
    for (const QString &pair : loggable.split(u'&')) {
        FUZZ_CHECK(pair.startsWith(QLatin1String("result=")) || pair.startsWith(QLatin1String("refusalReason=")),
                   detail + QStringLiteral(" -> ") + loggable);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString detail = fuzz::hex(data, size);

    if (const std::optional<TTerminalOrderStatus> payment = EvaluateAdyenPaymentAnswer(body)) {
        // JSON that holds no verdict leaves the outcome open; an open outcome is never a success.
        if (payment->OutcomeUnknown)
            FUZZ_CHECK(payment->Status != TTerminalOrderResultStatus::torSuccess, detail);
        if (payment->Status == TTerminalOrderResultStatus::torSuccess)
            FUZZ_CHECK(payment->Reason.isEmpty(), detail);
        checkLoggable(payment->AdditionalResponse, detail);
    }

    const TTerminalPaymentCheck check = EvaluateAdyenTransactionStatusAnswer(body);
    FUZZ_CHECK((check.Fate == TTerminalPaymentFate::Paid)
                   == (check.Payment.Status == TTerminalOrderResultStatus::torSuccess),
               detail);
    checkLoggable(check.Payment.AdditionalResponse, detail);

    // The raw bytes as an additional response of their own.
    const QString text = QString::fromUtf8(body);
    checkLoggable(AdyenUrlDecode(text), detail);
    checkLoggable(text, detail);
    const QString refusal = AdyenPairValue(text, QStringLiteral("refusalReason"));
    FUZZ_CHECK(!refusal.contains(u'&'), detail);
    return 0;
}
