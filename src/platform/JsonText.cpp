#include "platform/JsonText.h"

#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>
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

// QString::fromUtf8 drops a U+FEFF at the start of its input, which here is any run after
// an escape; the server's text keeps every character.
QString utf8Text(const char *begin, qsizetype size)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(QByteArrayView(begin, size));
}

} // namespace

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes validated string contents.
QString decodeString(Span raw, bool plain)
{
    if (plain)
        return QString::fromLatin1(raw.begin, raw.size());
    QString out;
    out.reserve(raw.size());
    const char *p = raw.begin;
    const char *end = raw.end;
    while (p < end) {
        const char *run = p;
        while (p < end && *p != '\\')
            ++p;
        if (p > run)
            out += utf8Text(run, p - run);
        if (p >= end)
            break;
        ++p;    // backslash
        switch (*p++) {
        case '"': out += u'"'; break;
        case '\\': out += u'\\'; break;
        case '/': out += u'/'; break;
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
            // UTF-16 code units as written: a surrogate pair arrives as two escapes and
            // lands as the same two units.
            const char16_t unit = char16_t((hexValue(p[0]) << 12) | (hexValue(p[1]) << 8) | (hexValue(p[2]) << 4) | hexValue(p[3]));
            out += QChar(unit);
            p += 4;
            break;
        }
        default: break;
        }
    }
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

QString readName(const char *&p)
{
    const StringScan s = scanString(p);
    return decodeString(s.raw, s.plain);
}

} // namespace jsontext
