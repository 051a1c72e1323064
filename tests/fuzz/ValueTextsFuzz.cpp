// Values that arrive as text: an amount typed in the program's number format, a list of ids
// the server keeps as a JSON array text, a colour text. Any text is read or refused; an amount
// that is read reads back the same from the texts the program writes of it.

#include "FuzzSupport.h"
#include "core/Helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString detail = fuzz::hex(data, size);

    bool ok = true;
    const Currency amount = StrToCurrAsSingle(text, &ok);
    if (!ok) {
        FUZZ_CHECK(amount.isZero(), detail);
    } else {
        QString plain = amount.toPlainText();
        plain.replace(u'.', u',');
        bool again = false;
        FUZZ_CHECK(StrToCurrAsSingle(plain, &again) == amount && again, detail + QStringLiteral(" -> ") + plain);
        const QString dutch = amount.toDutchNumberText();
        FUZZ_CHECK(StrToCurrAsSingle(dutch, &again) == amount.roundedToCents() && again,
                   detail + QStringLiteral(" -> ") + dutch);
    }

    if (const std::optional<QList<int>> ids = JsonArrayToIntegerList(text)) {
        if (!ids->isEmpty())
            FUZZ_CHECK(text.contains(u'['), detail);
    }
    const TAlphaColor colour = ColorTextToAlphaColor(text);
    if (colour != 0)
        FUZZ_CHECK(text.size() <= 9, detail);
    return 0;
}
