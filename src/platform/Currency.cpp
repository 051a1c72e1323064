/*
 * An amount is an int64 count of ten-thousandths. parse turns decimal text into that count digit
 * by digit, and fromJson and fromDouble both go through parse. The checked methods use the
 * compiler's overflow builtins and return nothing on overflow, which the operators turn into
 * CurrencyOverflow. Division and percentages use 128-bit intermediates rounded half away from
 * zero, and most text output rounds to cents first.
 */
#include "platform/Currency.h"

#include <QJsonValue>
#include <QLocale>
#include <cmath>
#include <cstdlib>

namespace {

// Rounds a / b to the nearest integer, halves away from zero (b > 0).
__int128 divideRounded128(__int128 a, __int128 b)
{
    // b must be positive. For a = -15, b = 10: magnitude 15, q = 1, remainder 5 * 2 >= 10 gives 2,
    // so the result is -2.
    const bool negative = a < 0;
    const __int128 magnitude = negative ? -a : a;
    __int128 q = magnitude / b;
    if ((magnitude % b) * 2 >= b)
        ++q;
    return negative ? -q : q;
}

// The same for results known to fit (a division by at least 1).
int64_t divideRounded(__int128 a, __int128 b)
{
    // Used here with b = 100, where any int64 a gives a quotient that fits.
    return int64_t(divideRounded128(a, b));
}

Currency checkedRaw(__int128 raw)
{
    if (raw < INT64_MIN || raw > INT64_MAX)
        throw CurrencyOverflow();
    return Currency::fromRaw(int64_t(raw));
}

uint64_t magnitudeOf(int64_t v)
{
    // Negating in unsigned arithmetic keeps INT64_MIN defined, giving 2^63.
    return v < 0 ? 0 - uint64_t(v) : uint64_t(v);
}

} // namespace

std::optional<Currency> Currency::parse(const QString &input, QString *error)
{
    auto refuse = [&](const QString &message) -> std::optional<Currency> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const auto notANumber = [&] { return refuse(QStringLiteral("'%1' is geen geldig bedrag").arg(input.trimmed())); };
    QString text = input.trimmed();
    if (text.isEmpty())
        return notANumber();
    // "12,50" becomes "12.50"; text with both a dot and a comma, or with two commas, keeps its
    // commas and fails as not a number.
    if (!text.contains(u'.') && text.count(u',') == 1)
        text.replace(u',', u'.');

    // The digits without leading zeros, and where the decimal point falls among them.
    qsizetype pos = 0;
    bool negative = false;
    // A lone sign reaches the loop with no digits and is refused through anyDigit.
    if (text[pos] == u'+' || text[pos] == u'-') {
        negative = text[pos] == u'-';
        ++pos;
    }
    QByteArray digits;
    qint64 point = 0;           // digits before the point
    bool anyDigit = false;
    bool inFraction = false;
    qint64 exponent = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t ch = text[pos].unicode();
        if (ch >= u'0' && ch <= u'9') {
            anyDigit = true;
            // Leading zeros are dropped; after the point each one moves the point down, so "0.05"
            // gives digits "5" and point -1.
            if (digits.isEmpty() && ch == u'0') {
                if (inFraction)
                    --point;
                continue;
            }
            digits.append(char(ch));
            if (!inFraction)
                ++point;
        } else if (ch == u'.' && !inFraction) {
            inFraction = true;
        } else if ((ch == u'e' || ch == u'E') && anyDigit) {
            ++pos;
            bool negativeExponent = false;
            if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
                negativeExponent = text[pos++] == u'-';
            if (pos >= text.size())
                return notANumber();
            for (; pos < text.size(); ++pos) {
                const char16_t e = text[pos].unicode();
                if (e < u'0' || e > u'9')
                    return notANumber();
                // Beyond a few hundred the amount is zero or out of range either way.
                exponent = std::min<qint64>(exponent * 10 + (e - u'0'), 100000);
            }
            if (negativeExponent)
                exponent = -exponent;
            break;
        } else {
            return notANumber();
        }
    }
    if (!anyDigit)
        return notANumber();

    // The ten-thousandths are the digits up to four places after the point; the next digit
    // decides the rounding, halves away from zero.
    const qint64 kept = point + exponent + 4;
    // The negative limit is one larger, so INT64_MIN can be parsed.
    const unsigned __int128 limit = negative ? (unsigned __int128)(1) << 63 : ((unsigned __int128)(1) << 63) - 1;
    unsigned __int128 magnitude = 0;
    bool outOfRange = false;
    for (qint64 i = 0; i < kept && !outOfRange; ++i) {
        magnitude = magnitude * 10 + (i < digits.size() ? unsigned(digits[i] - '0') : 0u);
        outOfRange = magnitude > limit;     // the first digit is never 0: this ends quickly
    }
    // kept <= 0 means the first digit lies beyond the fourth decimal: "0.00005" (kept 0) rounds up
    // to 1, while "0.000005" (kept -1) stays 0.
    if (!outOfRange && kept >= 0 && kept < digits.size() && digits[kept] >= '5')
        ++magnitude;
    if (outOfRange || magnitude > limit)
        return refuse(QStringLiteral("Het bedrag %1 valt buiten het bereik van %2 tot %3")
                          .arg(input.trimmed(), min().toDutchNumberText(), max().toDutchNumberText()));
    // Negating in unsigned form lets 2^63 become INT64_MIN.
    const int64_t raw = negative ? int64_t(0 - uint64_t(magnitude)) : int64_t(uint64_t(magnitude));
    return fromRaw(raw);
}

std::optional<Currency> Currency::fromJson(const QJsonValue &value)
{
    // Null and undefined mean zero; bools, arrays and objects give nothing.
    if (value.isDouble())
        return fromDouble(value.toDouble());
    if (value.isString())
        return parse(value.toString());
    if (value.isNull() || value.isUndefined())
        return Currency();
    return std::nullopt;
}

std::optional<Currency> Currency::fromDouble(double value)
{
    // The shortest text that reads back as the same double is the decimal the server wrote.
    if (!std::isfinite(value))
        return std::nullopt;
    // 0.1 becomes "0.1", i.e. raw 1000; large values come out as "1e+20", which the exponent
    // branch of parse reads.
    return parse(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

std::optional<Currency> Currency::plus(Currency o) const
{
    int64_t r = 0;
    if (__builtin_add_overflow(m_raw, o.m_raw, &r))
        return std::nullopt;
    return fromRaw(r);
}

std::optional<Currency> Currency::minus(Currency o) const
{
    int64_t r = 0;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &r))
        return std::nullopt;
    return fromRaw(r);
}

std::optional<Currency> Currency::negated() const
{
    // Negating min() fails, since 0 - INT64_MIN overflows.
    return Currency().minus(*this);
}

std::optional<Currency> Currency::times(int64_t n) const
{
    int64_t r = 0;
    if (__builtin_mul_overflow(m_raw, n, &r))
        return std::nullopt;
    return fromRaw(r);
}

namespace {

Currency orOverflow(std::optional<Currency> result)
{
    if (!result)
        throw CurrencyOverflow();
    return *result;
}

} // namespace

Currency Currency::operator-() const { return orOverflow(negated()); }
Currency Currency::operator+(Currency o) const { return orOverflow(plus(o)); }
Currency Currency::operator-(Currency o) const { return orOverflow(minus(o)); }
Currency Currency::operator*(int64_t n) const { return orOverflow(times(n)); }

Currency Currency::roundedToCents() const
{
    // Raw 12345 gives 123 cents, so 12300; raw 12350 gives 124, so 12400.
    return fromRaw(divideRounded(m_raw, 100) * 100);
}

Currency Currency::dividedBy(int64_t n) const
{
    // Division by zero yields zero, not an error.
    if (n == 0)
        return Currency();
    // The signs are moved so the divisor is positive, as divideRounded128 requires; in 128 bits,
    // INT64_MIN times -1 cannot overflow before checkedRaw.
    const int64_t sign = n < 0 ? -1 : 1;
    return checkedRaw(divideRounded128(__int128(m_raw) * sign, __int128(n) * sign));
}

Currency Currency::percentOf(Currency percentage) const
{
    // 100.0000 (raw 1000000) times 21.0000 (raw 210000), divided by 1000000, gives raw 210000,
    // i.e. 21.0000.
    return checkedRaw(divideRounded128(__int128(m_raw) * percentage.m_raw, __int128(100) * Scale));
}

QString Currency::toInvariantText() const
{
    // Rounds to cents first: raw 12345 gives "1.23", raw 12350 gives "1.24".
    const int64_t cents = divideRounded(m_raw, 100);
    const uint64_t magnitude = magnitudeOf(cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString Currency::toPlainText() const
{
    const uint64_t magnitude = magnitudeOf(m_raw);
    QString text = QString::number(magnitude / Scale);
    // Trailing zeros are dropped: raw 12500 gives "1.25", raw 10000 gives "1".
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
    // Written digit by digit: every line of the order panel shows amounts, on every change.
    const int64_t cents = divideRounded(m_raw, 100);
    uint64_t magnitude = magnitudeOf(cents);
    // At most 17 digits of euros with 5 separators, the sign, the comma and two cents.
    char16_t buffer[32];
    char16_t *end = buffer + 32;
    // Filled backwards from the end, so no reversal is needed.
    char16_t *p = end;
    *--p = char16_t(u'0' + magnitude % 10);
    *--p = char16_t(u'0' + magnitude / 10 % 10);
    *--p = u',';
    magnitude /= 100;
    int written = 0;
    do {
        // A dot goes before every third euro digit: 123456789 cents gives "1.234.567,89".
        if (written > 0 && written % 3 == 0)
            *--p = u'.';
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        ++written;
    } while (magnitude > 0);
    // The sign follows the rounded cents, so raw -40 prints "0,00" with no minus.
    if (cents < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), end - p);
}

QString Currency::toDisplayText() const
{
    // The euro sign and a space before the Dutch number.
    return QStringLiteral("€ ") + toDutchNumberText();
}
