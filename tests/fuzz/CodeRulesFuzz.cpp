// The rules that read codes a cashier scans or types: card codes and header values, promo
// code lists and the ticket type ids that come with them.

#include "FuzzSupport.h"
#include "core/PromoCodeRules.h"
#include "visitors/CardRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)MaskCardCode(text);
    (void)CardHeaderValueRefusal(text, QStringLiteral("Kaartcode"));
    (void)CardCodeFromTypeId(int(size), text);
    const QStringList codes = SplitActionCodes(text);
    for (const QString &code : codes)
        FUZZ_CHECK(!code.isEmpty(), text);
    (void)PromoCodeTicketTypeIds(text);
    (void)JoinTicketTypeIds(PromoCodeTicketTypeIds(text));
    return 0;
}
