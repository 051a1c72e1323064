#include "platform/Currency.h"

#include <QJsonValue>
#include <QLocale>
#include <cstdlib>

namespace {

// Rounds a / b to the nearest integer, halves away from zero (b > 0).
int64_t divideRounded(__int128 a, __int128 b)
{
    const bool negative = a < 0;
    const __int128 magnitude = negative ? -a : a;
    __int128 q = magnitude / b;
    if ((magnitude % b) * 2 >= b)
        ++q;
    return int64_t(negative ? -q : q);
}

QString groupThousands(QString digits, QChar separator)
{
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, separator);
    return digits;
}

} // namespace

std::optional<Currency> Currency::parse(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(u'.') && text.count(u',') == 1)
        text.replace(u',', u'.');

    int pos = 0;
    bool negative = false;
    if (text[pos] == u'+' || text[pos] == u'-') {
        negative = text[pos] == u'-';
        ++pos;
    }
    __int128 mantissa = 0;
    int decimals = 0;
    bool anyDigit = false;
    bool inFraction = false;
    int exponent = 0;
    for (; pos < text.size(); ++pos) {
        const QChar ch = text[pos];
        if (ch.isDigit() && ch.unicode() < 128) {
            anyDigit = true;
            if (mantissa > (__int128(1) << 100))
                return std::nullopt;
            mantissa = mantissa * 10 + (ch.unicode() - '0');
            if (inFraction)
                ++decimals;
        } else if (ch == u'.' && !inFraction) {
            inFraction = true;
        } else if ((ch == u'e' || ch == u'E') && anyDigit) {
            bool ok = false;
            exponent = text.mid(pos + 1).toInt(&ok);
            if (!ok || exponent > 20 || exponent < -40)
                return std::nullopt;
            pos = text.size();
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;

    // value = mantissa * 10^(exponent - decimals); we want value * 10^4.
    int shift = 4 + exponent - decimals;
    int64_t raw = 0;
    if (shift >= 0) {
        __int128 v = mantissa;
        for (int i = 0; i < shift; ++i) {
            v *= 10;
            if (v > (__int128(1) << 62))
                return std::nullopt;
        }
        raw = int64_t(v);
    } else {
        __int128 divisor = 1;
        for (int i = 0; i < -shift && i < 38; ++i)
            divisor *= 10;
        raw = divideRounded(mantissa, divisor);
    }
    return fromRaw(negative ? -raw : raw);
}

std::optional<Currency> Currency::fromJson(const QJsonValue &value)
{
    if (value.isDouble())
        return fromDouble(value.toDouble());
    if (value.isString())
        return parse(value.toString());
    if (value.isNull() || value.isUndefined())
        return Currency();
    return std::nullopt;
}

Currency Currency::fromDouble(double value)
{
    // The shortest text that reads back as the same double is the decimal the server wrote.
    const QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    return parse(text).value_or(Currency());
}

Currency Currency::roundedToCents() const
{
    return fromRaw(divideRounded(m_raw, 100) * 100);
}

Currency Currency::dividedBy(int64_t n) const
{
    if (n == 0)
        return Currency();
    const int64_t sign = n < 0 ? -1 : 1;
    return fromRaw(divideRounded(__int128(m_raw) * sign, __int128(n) * sign));
}

Currency Currency::percentOf(Currency percentage) const
{
    return fromRaw(divideRounded(__int128(m_raw) * percentage.m_raw, __int128(100) * Scale));
}

QString Currency::toInvariantText() const
{
    const int64_t cents = divideRounded(m_raw, 100);
    const uint64_t magnitude = cents < 0 ? uint64_t(-cents) : uint64_t(cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString Currency::toPlainText() const
{
    const uint64_t magnitude = m_raw < 0 ? uint64_t(-m_raw) : uint64_t(m_raw);
    QString text = QString::number(magnitude / Scale);
    uint64_t fraction = magnitude % Scale;
    if (fraction) {
        QString f = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        text += u'.' + f;
    }
    return m_raw < 0 ? u'-' + text : text;
}

QString Currency::toDutchNumberText() const
{
    const int64_t cents = divideRounded(m_raw, 100);
    const uint64_t magnitude = cents < 0 ? uint64_t(-cents) : uint64_t(cents);
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(groupThousands(QString::number(magnitude / 100), u'.'))
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString Currency::toDisplayText() const
{
    return QStringLiteral("€ ") + toDutchNumberText();
}
