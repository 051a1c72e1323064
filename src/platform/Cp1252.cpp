/*
 * Converts text code point by code point: ASCII and 0xA0–0xFF keep their value as the byte, other
 * code points are looked up in the 32-entry table whose index plus 0x80 is the byte, and anything
 * else becomes '?'.
 */
#include "platform/Cp1252.h"

#include <QList>

namespace {

// Unicode code points of the bytes 0x80-0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kHighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 98-9F
};

char ByteOf(char32_t codePoint)
{
    // The C1 code points 0x80–0x9F fail this test and match no table entry, so they become '?';
    // U+20AC is at index 0 and gives 0x80.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return char(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (kHighControlRange[i] != 0 && kHighControlRange[i] == codePoint)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray ToWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // toUcs4 joins surrogate pairs, so a character outside the BMP yields a single '?', not two.
    for (const char32_t codePoint : text.toUcs4())
        out.append(ByteOf(codePoint));
    return out;
}
