// Server date-times: both readers agree, and what is written reads back as the same wall clock.

#include "FuzzSupport.h"
#include "platform/ServerDateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Latin-1 maps each byte to exactly one character, so the QString reader and the byte reader
    // see the same input and must agree on validity and value.
    const QDateTime fromText = parseServerDateTime(QString::fromLatin1(bytes));
    const QDateTime fromBytes = parseServerDateTime(bytes.constData(), bytes.size());
    FUZZ_CHECK(fromText.isValid() == fromBytes.isValid(), QString::fromLatin1(bytes));
    if (fromText.isValid()) {
        FUZZ_CHECK(fromText == fromBytes, QString::fromLatin1(bytes));
        const QString written = formatServerDateTime(fromText);
        const QDateTime again = parseServerDateTime(written);
        // Compares date and time separately rather than the whole QDateTime, so the round trip is
        // checked on the wall clock alone.
        FUZZ_CHECK(again.isValid() && again.date() == fromText.date() && again.time() == fromText.time(), written);
    }
    (void)parseServerDateTime(QString::fromUtf8(bytes));
    return 0;
}
