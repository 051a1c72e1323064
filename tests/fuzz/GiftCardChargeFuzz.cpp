// The server's answer to a card charge: only a whole 200 answer without error says charged,
// an error says refused, everything else stays unknown with a reason; the balance texts take
// any amount the answer carries.

#include "FuzzSupport.h"
#include "visitors/GiftCardChargeRules.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int unitCents = 0;
    if (size >= sizeof unitCents)
        std::memcpy(&unitCents, data, sizeof unitCents);
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString detail = fuzz::hex(data, size);

    const int status = size > 0 && data[0] % 4 == 0 ? int(data[0]) : 200;
    const TChargeAnswer answer = ReadChargeAnswer(status, body, QString());
    if (status != 200)
        FUZZ_CHECK(answer.Outcome == TChargeOutcome::Unknown && !answer.Reason.isEmpty(), detail);
    if (answer.Outcome == TChargeOutcome::Unknown)
        FUZZ_CHECK(!answer.Reason.isEmpty(), detail);
    if (answer.Outcome == TChargeOutcome::Charged)
        FUZZ_CHECK(!answer.Result.HasError, detail);

    const TChargeResult &r = answer.Result;
    (void)PaymentChargeStatusBlock(QStringLiteral("K1"), r.ChargeAmount, r.PrevBalance, r.CurrentBalance);
    (void)UnitChargeStatusBlock(QStringLiteral("K1"), r.PrevBalance, r.CurrentBalance, unitCents);
    const QString units = UnitsText(r.CurrentBalance, unitCents);
    if (unitCents <= 0)
        FUZZ_CHECK(units.isEmpty(), detail);
    return 0;
}
