#include "JsonRowWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cstring>

namespace {

// Decimal digits of a whole number, written backwards from `end`; where they start.
char *digitsBefore(char *end, quint64 magnitude)
{
    do {
        *--end = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return end;
}

// Negated as unsigned, so the most negative value has its digits too.
quint64 magnitudeOf(qint64 value)
{
    return value < 0 ? 0 - quint64(value) : quint64(value);
}

// Amounts stay whole cents and are written digit by digit. The other answers write money as a
// JSON number through Qt; beyond this many cents (10^11 euros) with a fraction, Qt's number text
// no longer shows the cents as they are, and this writer then writes what Qt writes.
constexpr quint64 exactDecimalCents = 10'000'000'000'000;

} // namespace

char *JsonRowWriter::room(qsizetype size)
{
    const qsizetype needed = m_used + size;
    // Within what is allocated already, the room is free: resizing leaves it unwritten.
    if (needed > m_out.size())
        m_out.resize(qMax(needed, m_out.capacity()));
    char *at = m_out.data() + m_used;
    m_used = needed;
    return at;
}

void JsonRowWriter::put(const char *bytes, qsizetype size)
{
    std::memcpy(room(size), bytes, size_t(size));
}

void JsonRowWriter::settle()
{
    if (m_out.size() > m_used)
        m_out.truncate(m_used);
}

void JsonRowWriter::beginObject()
{
    separate();
    put('{');
    ++m_depth;
    m_first = true;
}

void JsonRowWriter::endObject()
{
    put('}');
    m_first = false;
    if (--m_depth == 0)
        settle();
}

void JsonRowWriter::beginArray()
{
    separate();
    put('[');
    ++m_depth;
    m_first = true;
}

void JsonRowWriter::endArray()
{
    put(']');
    m_first = false;
    if (--m_depth == 0)
        settle();
}

void JsonRowWriter::separate()
{
    if (!m_first)
        put(',');
    m_first = false;
}

void JsonRowWriter::name(QLatin1StringView name)
{
    const bool comma = !m_first;
    m_first = false;
    char *at = room(qsizetype(comma) + name.size() + 3);
    if (comma)
        *at++ = ',';
    *at++ = '"';
    std::memcpy(at, name.data(), size_t(name.size()));
    at += name.size();
    *at++ = '"';
    *at = ':';
}

void JsonRowWriter::member(QLatin1StringView name, const QString &value)
{
    this->name(name);
    string(value);
}

void JsonRowWriter::member(QLatin1StringView name, qint64 value)
{
    this->name(name);
    char digits[24];
    char *end = digits + sizeof digits;
    char *begin = digitsBefore(end, magnitudeOf(value));
    if (value < 0)
        *--begin = '-';
    put(begin, end - begin);
}

void JsonRowWriter::member(QLatin1StringView name, bool value)
{
    this->name(name);
    if (value)
        put("true", 4);
    else
        put("false", 5);
}

void JsonRowWriter::moneyMember(QLatin1StringView name, qint64 cents)
{
    this->name(name);
    // Euros, then the cents without a trailing zero, as a JSON number: "12", "12.5", "12.05",
    // "-0.05".
    const quint64 magnitude = magnitudeOf(cents);
    const int fraction = int(magnitude % 100);
    if (fraction != 0 && magnitude >= exactDecimalCents) {
        const QByteArray text = QByteArray::number(double(cents) / 100, 'g', QLocale::FloatingPointShortest);
        put(text.constData(), text.size());
        return;
    }
    char text[28];
    char *end = text + sizeof text;
    if (fraction != 0) {
        if (fraction % 10 != 0)
            *--end = char('0' + fraction % 10);
        *--end = char('0' + fraction / 10);
        *--end = '.';
    }
    char *begin = digitsBefore(end, magnitude / 100);
    if (cents < 0)
        *--begin = '-';
    put(begin, (text + sizeof text) - begin);
}

void JsonRowWriter::string(const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    // The worst case (every character escaped as \u00XX) is room enough, so the text is
    // written through a pointer without a check or a buffer of its own per character.
    char *at = room(6 * text.size() + 2);
    *at++ = '"';
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = chars[i];
        if (c >= 0xd800 && c <= 0xdfff) {
            // Surrogates, paired or not: Qt's own writer decides how they read.
            wroteUpTo(at);
            const QByteArray wrapped = QJsonDocument(QJsonArray{text.mid(i)}).toJson(QJsonDocument::Compact);
            put(wrapped.constData() + 2, wrapped.size() - 4);
            put('"');
            return;
        }
        if (c >= 0x80) {
            // Three bytes at most for a character outside the surrogates, as toUtf8 writes it.
            if (c < 0x800) {
                *at++ = char(0xc0 | (c >> 6));
            } else {
                *at++ = char(0xe0 | (c >> 12));
                *at++ = char(0x80 | ((c >> 6) & 0x3f));
            }
            *at++ = char(0x80 | (c & 0x3f));
            continue;
        }
        if (c >= 0x20 && c != u'"' && c != u'\\') {
            *at++ = char(c);
            continue;
        }
        *at++ = '\\';
        switch (c) {
        case u'"': *at++ = '"'; break;
        case u'\\': *at++ = '\\'; break;
        case u'\b': *at++ = 'b'; break;
        case u'\f': *at++ = 'f'; break;
        case u'\n': *at++ = 'n'; break;
        case u'\r': *at++ = 'r'; break;
        case u'\t': *at++ = 't'; break;
        default:
            *at++ = 'u';
            *at++ = '0';
            *at++ = '0';
            *at++ = hex[c >> 4];
            *at++ = hex[c & 0xf];
        }
    }
    *at++ = '"';
    wroteUpTo(at);
}
