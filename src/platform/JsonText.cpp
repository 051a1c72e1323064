#include "platform/JsonText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace jsontext {

namespace {

char hexDigit(unsigned v) { return char(v < 10 ? '0' + v : 'a' + v - 10); }

struct StringScan { Span raw; bool plain = true; };
struct NumberScan { Span raw; bool integral = true; };

// The validated string at p (at its opening quote); p moves past the closing quote.
StringScan scanString(const char *&p)
{
    StringScan s;
    s.raw.begin = ++p;
    while (*p != '"') {
        if (*p == '\\') {
            s.plain = false;
            p += 2;
            continue;
        }
        if (static_cast<unsigned char>(*p) >= 0x80)
            s.plain = false;
        ++p;
    }
    s.raw.end = p++;
    return s;
}

// Appends validated UTF-8 as UTF-16 to dst. Written out rather than through QStringDecoder:
// a decoder per run costs more than the run, and QString::fromUtf8 would drop a U+FEFF at
// the start of a run (any run after an escape), where the server's text keeps every character.
char16_t *appendUtf8(char16_t *dst, const char *p, const char *end)
{
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            *dst++ = c;
            ++p;
        } else if (c < 0xE0) {
            *dst++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *dst++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            const char32_t cp = (char32_t(c & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12)
                              | (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
            *dst++ = QChar::highSurrogate(cp);
            *dst++ = QChar::lowSurrogate(cp);
            p += 4;
        }
    }
    return dst;
}

} // namespace

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes validated string contents straight into one string: a UTF-16 text never has more
// units than its UTF-8 has bytes, and an escape is longer than what it stands for.
QString decodeString(Span raw, bool plain)
{
    if (plain)
        return QString::fromLatin1(raw.begin, raw.size());
    QString out(raw.size(), Qt::Uninitialized);
    char16_t *const start = reinterpret_cast<char16_t *>(out.data());
    char16_t *dst = start;
    const char *p = raw.begin;
    const char *end = raw.end;
    while (p < end) {
        const char *run = p;
        while (p < end && *p != '\\')
            ++p;
        dst = appendUtf8(dst, run, p);
        if (p >= end)
            break;
        ++p;    // backslash
        switch (*p++) {
        case '"': *dst++ = u'"'; break;
        case '\\': *dst++ = u'\\'; break;
        case '/': *dst++ = u'/'; break;
        case 'b': *dst++ = u'\b'; break;
        case 'f': *dst++ = u'\f'; break;
        case 'n': *dst++ = u'\n'; break;
        case 'r': *dst++ = u'\r'; break;
        case 't': *dst++ = u'\t'; break;
        case 'u':
            // UTF-16 code units as written: a surrogate pair arrives as two escapes and
            // lands as the same two units.
            *dst++ = char16_t((hexValue(p[0]) << 12) | (hexValue(p[1]) << 8) | (hexValue(p[2]) << 4) | hexValue(p[3]));
            p += 4;
            break;
        default: break;
        }
    }
    out.truncate(dst - start);
    return out;
}

// Writes a string as QJsonDocument does: short escapes, \u00XX for other control
// characters, UTF-8 for the rest, \uXXXX for a lone surrogate.
void appendEscaped(QByteArray &out, const QString &text)
{
    out += '"';
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = src + text.size();
    while (src < end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            if (u < 0x20 || u == '"' || u == '\\') {
                out += '\\';
                switch (u) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '\b': out += 'b'; break;
                case '\f': out += 'f'; break;
                case '\n': out += 'n'; break;
                case '\r': out += 'r'; break;
                case '\t': out += 't'; break;
                default:
                    out += "u00";
                    out += hexDigit(u >> 4);
                    out += hexDigit(u & 0xf);
                }
            } else {
                out += char(u);
            }
        } else if (QChar::isHighSurrogate(u) && src < end && QChar::isLowSurrogate(*src)) {
            const char32_t cp = QChar::surrogateToUcs4(u, *src++);
            out += char(0xf0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3f));
            out += char(0x80 | ((cp >> 6) & 0x3f));
            out += char(0x80 | (cp & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            out += "\\u";
            out += hexDigit((u >> 12) & 0xf);
            out += hexDigit((u >> 8) & 0xf);
            out += hexDigit((u >> 4) & 0xf);
            out += hexDigit(u & 0xf);
        } else if (u < 0x800) {
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else {
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        }
    }
    out += '"';
}

// A double as QJsonDocument writes it: a whole number that fits 64 bits as the exact integer the
// double holds (4444444444444444672, not shortest digits padded with zeros), others in the
// shortest form (17777777777777779000, 1e+19, 2.5e+20).
QByteArray doubleText(double d)
{
    if (!std::isfinite(d))
        return "null";
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::floor(d))
        return QByteArray::number(qint64(d));
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// A number as QJsonDocument would write it back: integers that fit 64 bits as such,
// everything else through the double.
QByteArray normalizedNumber(Span raw, bool integral)
{
    if (integral) {
        qint64 n = 0;
        const auto r = std::from_chars(raw.begin, raw.end, n);
        if (r.ec == std::errc() && r.ptr == raw.end)
            return QByteArray::number(n);
    }
    double d = 0;
    std::from_chars(raw.begin, raw.end, d);
    return doubleText(d);
}

// Re-writes a validated value compactly, as QJsonDocument would.
void writeCompact(const char *&p, QByteArray &out)
{
    auto ws = [&p]() { while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p; };
    ws();
    switch (*p) {
    case '[': {
        out += *p++;
        ws();
        bool firstItem = true;
        while (*p != ']') {
            if (!firstItem)
                out += ',';
            firstItem = false;
            writeCompact(p, out);
            ws();
            if (*p == ',') {
                ++p;
                ws();
            }
        }
        ++p;
        out += ']';
        return;
    }
    case '{': {
        // QJsonObject keeps its members sorted by name, the last of equal names winning;
        // the text follows suit so both fill paths store the same.
        struct Member { QString name; QByteArray text; };
        std::vector<Member> members;
        ++p;
        ws();
        while (*p != '}') {
            Member member;
            member.name = readName(p);
            ws();
            ++p;    // ':'
            writeCompact(p, member.text);
            members.push_back(std::move(member));
            ws();
            if (*p == ',') {
                ++p;
                ws();
            }
        }
        ++p;
        std::stable_sort(members.begin(), members.end(),
                         [](const Member &a, const Member &b) { return a.name < b.name; });
        out += '{';
        bool firstMember = true;
        for (size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i + 1].name == members[i].name)
                continue;
            if (!firstMember)
                out += ',';
            firstMember = false;
            appendEscaped(out, members[i].name);
            out += ':';
            out += members[i].text;
        }
        out += '}';
        return;
    }
    case '"': {
        const StringScan s = scanString(p);
        if (s.plain) {
            out += '"';
            out.append(s.raw.begin, s.raw.size());
            out += '"';
        } else {
            appendEscaped(out, decodeString(s.raw, s.plain));
        }
        return;
    }
    case 't': out += "true"; p += 4; return;
    case 'f': out += "false"; p += 5; return;
    case 'n': out += "null"; p += 4; return;
    default: {
        NumberScan s;
        s.raw.begin = p;
        s.integral = true;
        while (*p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E' || isDigit(*p)) {
            if (*p == '.' || *p == 'e' || *p == 'E')
                s.integral = false;
            ++p;
        }
        s.raw.end = p;
        out += normalizedNumber(s.raw, s.integral);
        return;
    }
    }
}

namespace {

// A plain string at p (at its opening quote): printable ASCII without escapes. On success p
// is past the closing quote.
bool plainStringAt(const char *&p, const char *end, Span *text)
{
    const char *q = p + 1;
    while (q < end && *q != '"') {
        const auto c = static_cast<unsigned char>(*q);
        if (c < 0x20 || c >= 0x7F || c == '\\')
            return false;
        ++q;
    }
    if (q >= end)
        return false;
    *text = Span{p + 1, q};
    p = q + 1;
    return true;
}

bool asciiLess(Span a, Span b)
{
    const int c = memcmp(a.begin, b.begin, size_t(std::min(a.size(), b.size())));
    return c < 0 || (c == 0 && a.size() < b.size());
}

bool compactAsciiAt(const char *&p, const char *end)
{
    if (p >= end)
        return false;
    switch (*p) {
    case '{':
    case '[': {
        const bool object = *p == '{';
        const char close = object ? '}' : ']';
        ++p;
        if (p < end && *p == close) {
            ++p;
            return true;
        }
        Span previous;
        for (;;) {
            if (object) {
                Span name;
                // Members sorted, each name once: as QJsonObject keeps them.
                if (p >= end || *p != '"' || !plainStringAt(p, end, &name)
                    || (previous.begin && !asciiLess(previous, name)) || p >= end || *p != ':')
                    return false;
                previous = name;
                ++p;
            }
            if (!compactAsciiAt(p, end) || p >= end)
                return false;
            if (*p == ',') {
                ++p;
                continue;
            }
            if (*p != close)
                return false;
            ++p;
            return true;
        }
    }
    case '"': {
        Span ignored;
        return plainStringAt(p, end, &ignored);
    }
    case 't': p += 4; return p <= end;
    case 'f': p += 5; return p <= end;
    case 'n': p += 4; return p <= end;
    default: {
        // Whole numbers well inside 64 bits are written back digit for digit; "-0" is not.
        const char *start = p;
        if (*p == '-')
            ++p;
        const char *digits = p;
        while (p < end && isDigit(*p))
            ++p;
        const qsizetype count = p - digits;
        if (count == 0 || count > 18 || (p < end && (*p == '.' || *p == 'e' || *p == 'E')))
            return false;
        return !(*start == '-' && count == 1 && *digits == '0');
    }
    }
}

} // namespace

bool isCompactAscii(Span raw)
{
    const char *p = raw.begin;
    return compactAsciiAt(p, raw.end) && p == raw.end;
}

QString readName(const char *&p)
{
    const StringScan s = scanString(p);
    return decodeString(s.raw, s.plain);
}

} // namespace jsontext
