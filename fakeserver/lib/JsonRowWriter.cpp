#include "JsonRowWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

void JsonRowWriter::beginObject()
{
    separate();
    m_out += '{';
    m_first = true;
}

void JsonRowWriter::endObject()
{
    m_out += '}';
    m_first = false;
}

void JsonRowWriter::beginArray()
{
    separate();
    m_out += '[';
    m_first = true;
}

void JsonRowWriter::endArray()
{
    m_out += ']';
    m_first = false;
}

void JsonRowWriter::separate()
{
    if (!m_first)
        m_out += ',';
    m_first = false;
}

void JsonRowWriter::name(QLatin1StringView name)
{
    separate();
    m_out += '"';
    m_out += QByteArrayView(name.data(), name.size());
    m_out += "\":";
}

void JsonRowWriter::member(QLatin1StringView name, const QString &value)
{
    this->name(name);
    appendString(m_out, value);
}

namespace {

// Decimal digits of a whole number straight into the text: QByteArray::number would make a
// buffer of its own for each of the dozens of numbers in every row.
void appendInteger(QByteArray &out, qint64 value)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *at = end;
    // Negated as unsigned, so the most negative value has its digits too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--at = '-';
    out.append(at, end - at);
}

} // namespace

void JsonRowWriter::member(QLatin1StringView name, qint64 value)
{
    this->name(name);
    appendInteger(m_out, value);
}

void JsonRowWriter::member(QLatin1StringView name, bool value)
{
    this->name(name);
    m_out += value ? "true" : "false";
}

// Up to here a double holds the amount so finely that its shortest text is the amount's own
// decimals; beyond it Qt decides how the double reads.
constexpr quint64 exactDecimalCents = 10'000'000'000'000;

void JsonRowWriter::moneyMember(QLatin1StringView name, qint64 cents)
{
    this->name(name);
    // The shortest text of the double cents / 100 is the amount's own decimals without their
    // trailing zero: "12", "12.5", "12.05", "-0.05".
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    if (magnitude % 100 != 0 && magnitude >= exactDecimalCents) {
        m_out += QByteArray::number(double(cents) / 100, 'g', QLocale::FloatingPointShortest);
        return;
    }
    if (cents < 0)
        m_out += '-';
    appendInteger(m_out, qint64(magnitude / 100));
    const int fraction = int(magnitude % 100);
    if (fraction == 0)
        return;
    m_out += '.';
    m_out += char('0' + fraction / 10);
    if (fraction % 10 != 0)
        m_out += char('0' + fraction % 10);
}

void JsonRowWriter::appendString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    // The worst case (every character escaped as \u00XX) is room enough, so the text is
    // written through a pointer without a check or a buffer of its own per character.
    const qsizetype start = out.size();
    out.resize(start + 6 * text.size() + 2);
    char *at = out.data() + start;
    *at++ = '"';
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = chars[i];
        if (c >= 0xd800 && c <= 0xdfff) {
            // Surrogates, paired or not: Qt's own writer decides how they read.
            out.truncate(at - out.constData());
            const QByteArray wrapped = QJsonDocument(QJsonArray{text.mid(i)}).toJson(QJsonDocument::Compact);
            out += QByteArrayView(wrapped).sliced(2, wrapped.size() - 4);
            out += '"';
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
    out.truncate(at - out.constData());
}
