#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

// Compact JSON text written straight into a buffer, byte for byte as QJsonDocument writes the
// same values. Long lists (an order of hundreds of lines) are written this way: building a
// QJsonObject per row and having Qt write it again cost more than the rest of the answer.
class JsonRowWriter
{
public:
    // Writes at the end of `out`. While rows are written the text may hold room not written
    // yet; it is cut to what was written when the outermost list or object closes and when
    // the writer goes.
    explicit JsonRowWriter(QByteArray &out) : m_out(out), m_used(out.size()) {}
    ~JsonRowWriter() { settle(); }
    JsonRowWriter(const JsonRowWriter &) = delete;
    JsonRowWriter &operator=(const JsonRowWriter &) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // Members of the open object, in the order given (the caller keeps QJsonObject's order).
    void member(QLatin1StringView name, const QString &value);
    void member(QLatin1StringView name, qint64 value);
    void member(QLatin1StringView name, int value) { member(name, qint64(value)); }
    void member(QLatin1StringView name, bool value);
    // Whole cents as the server writes money: 12 or 12.5.
    void moneyMember(QLatin1StringView name, qint64 cents);

private:
    // Room for `size` more bytes, written through the pointer: a row has dozens of members of
    // several pieces each, and growing the text piece by piece cost more than writing them.
    char *room(qsizetype size);
    // The text written ends at `end` (inside the last room).
    void wroteUpTo(const char *end) { m_used = end - m_out.constData(); }
    void put(char c) { *room(1) = c; }
    void put(const char *bytes, qsizetype size);
    void settle();
    void separate();
    void name(QLatin1StringView name);
    // A string value as JSON text, quotes included.
    void string(const QString &text);

    QByteArray &m_out;
    qsizetype m_used;  // how much of m_out is written text
    int m_depth = 0;
    bool m_first = true;
};
