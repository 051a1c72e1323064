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
    explicit JsonRowWriter(QByteArray &out) : m_out(out) {}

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

    // A string value as JSON text, quotes included.
    static void appendString(QByteArray &out, const QString &text);

private:
    void separate();
    void name(QLatin1StringView name);

    QByteArray &m_out;
    bool m_first = true;
};
