// Header checks: whatever a value holds, what goes on the wire cannot split a header.

#include "FuzzSupport.h"
#include "platform/HttpHeaderCheck.h"

// Invalid UTF-8 bytes become U+FFFD here, so the checks and the round trip below compare against
// value, not the raw input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool safe = isSafeHeaderValue(value);
    (void)isSafeHeaderName(value);
    (void)isSafeEncodedHeaderValue(value);
    (void)isProtocolHeader(value);
    if (safe) {
        for (const QChar c : value)
            FUZZ_CHECK(c != u'\r' && c != u'\n' && c != u'\0', value);
    }
    // Checked for every value, accepted or not: 0x21 to 0x7E excludes space, controls and high
    // bytes, and percent-decoding must restore the text.
    const QByteArray encoded = encodeHeaderValue(value);
    for (const char c : encoded)
        FUZZ_CHECK(c > 0x20 && c < 0x7F, value);
    FUZZ_CHECK(QString::fromUtf8(QByteArray::fromPercentEncoding(encoded)) == value, value);
    return 0;
}
