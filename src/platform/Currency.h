#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class QJsonValue;

// An amount of money as a whole number of ten-thousandths, like the currency type the
// server's amounts were designed around. Never holds money in floating point: a JSON
// number is converted once, by its decimal text, and rounded to four decimals.
class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static constexpr Currency fromCents(int64_t cents) { return fromRaw(cents * 100); }
    static constexpr Currency fromUnits(int64_t units) { return fromRaw(units * Scale); }

    // Exact parse of "12", "-12.5", "1234.5678", "1e2", "12,50" (comma accepted as the decimal
    // separator when there is no dot). More than four decimals round half away from zero.
    static std::optional<Currency> parse(const QString &text);
    // From a JSON value: a number (through its shortest decimal text), a numeric text, or null.
    static std::optional<Currency> fromJson(const QJsonValue &value);
    // The same for a number already read as double by a JSON reader; exactness comes from
    // the shortest round-trip text of the double, which is what the server wrote.
    static Currency fromDouble(double value);

    constexpr int64_t raw() const { return m_raw; }
    bool isZero() const { return m_raw == 0; }

    // Rounded to whole cents, halves away from zero.
    Currency roundedToCents() const;
    int64_t cents() const { return roundedToCents().m_raw / 100; }

    // "1234.50": two decimals, "." separator, no grouping; what the server is sent.
    QString toInvariantText() const;
    // "1234.5": the shortest exact text, up to four decimals.
    QString toPlainText() const;
    // "€ 1.234,50": Dutch display text.
    QString toDisplayText() const;
    // "1.234,50": Dutch number without the euro sign.
    QString toDutchNumberText() const;
    // For the few places that must hand a number to a JSON writer or SQLite.
    double toDouble() const { return double(m_raw) / Scale; }

    Currency operator-() const { return fromRaw(-m_raw); }
    Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency &operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency &operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    // Multiplication by a count is exact; division rounds half away from zero to 1/10000.
    Currency operator*(int64_t n) const { return fromRaw(m_raw * n); }
    Currency dividedBy(int64_t n) const;
    // Amount times a percentage given in ten-thousandths of a percent is not needed yet;
    // percentages as Currency (e.g. 21.0000) give amount * pct / 100, rounded to 1/10000.
    Currency percentOf(Currency percentage) const;

    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
