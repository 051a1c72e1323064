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

void JsonRowWriter::member(QLatin1StringView name, qint64 value)
{
    this->name(name);
    m_out += QByteArray::number(value);
}

void JsonRowWriter::member(QLatin1StringView name, bool value)
{
    this->name(name);
    m_out += value ? "true" : "false";
}

void JsonRowWriter::moneyMember(QLatin1StringView name, qint64 cents)
{
    this->name(name);
    if (cents % 100 == 0)
        m_out += QByteArray::number(cents / 100);
    else
        m_out += QByteArray::number(double(cents) / 100, 'g', QLocale::FloatingPointShortest);
}

void JsonRowWriter::appendString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            out += QStringView(text).mid(plainFrom, upTo - plainFrom).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0xd800 && c <= 0xdfff) {
            // Surrogates, paired or not: Qt's own writer decides how they read.
            flushPlain(i);
            const QByteArray wrapped = QJsonDocument(QJsonArray{text.mid(i)}).toJson(QJsonDocument::Compact);
            out += QByteArrayView(wrapped).sliced(2, wrapped.size() - 4);
            out += '"';
            return;
        }
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        flushPlain(i);
        plainFrom = i + 1;
        out += '\\';
        switch (c) {
        case u'"': out += '"'; break;
        case u'\\': out += '\\'; break;
        case u'\b': out += 'b'; break;
        case u'\f': out += 'f'; break;
        case u'\n': out += 'n'; break;
        case u'\r': out += 'r'; break;
        case u'\t': out += 't'; break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    flushPlain(text.size());
    out += '"';
}
