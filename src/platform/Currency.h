#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

class QJsonValue;

// An amount of money as a whole number of ten-thousandths, like the currency type the
// server's amounts were designed around. Never holds money in floating point: a JSON
// number is converted once, by its decimal text, and rounded to four decimals.
class Currency {
public:
    static constexpr int64_t Scale = 10000;
    // The whole range of the stored ten-thousandths; a text or a sum beyond it is refused,
    // never wrapped round.
    static constexpr Currency min() { return fromRaw(INT64_MIN); }
    static constexpr Currency max() { return fromRaw(INT64_MAX); }

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static constexpr Currency fromCents(int64_t cents) { return fromRaw(cents * 100); }
    static constexpr Currency fromUnits(int64_t units) { return fromRaw(units * Scale); }

    // Exact parse of "12", "-12.5", "1234.5678", "1e2", "12,50" (comma accepted as the decimal
    // separator when there is no dot). More than four decimals round half away from zero.
    // Nothing on failure, with the reason in error: not a number, or beyond min()..max()
    // (after rounding, so the limit is the same whatever the number of decimals).
    static std::optional<Currency> parse(const QString &text, QString *error = nullptr);
    // From a JSON value: a number (through its shortest decimal text), a numeric text, or null.
    static std::optional<Currency> fromJson(const QJsonValue &value);
    // The same for a number already read as double by a JSON reader; exactness comes from
    // the shortest round-trip text of the double, which is what the server wrote. Nothing
    // for NaN, infinities and amounts out of range.
    static std::optional<Currency> fromDouble(double value);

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

    // Checked arithmetic, for amounts a cashier typed or a server sent: nothing when the
    // result leaves the range.
    std::optional<Currency> plus(Currency o) const;
    std::optional<Currency> minus(Currency o) const;
    std::optional<Currency> negated() const;
    std::optional<Currency> times(int64_t n) const;

    // The operators are for amounts already known to be in range (a line's price times its
    // count, a total of such lines): an overflow throws CurrencyOverflow rather than
    // wrapping round to a wrong amount.
    Currency operator-() const;
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }
    // Multiplication by a count is exact; division rounds half away from zero to 1/10000.
    Currency operator*(int64_t n) const;
    Currency dividedBy(int64_t n) const;
    // Amount times a percentage given in ten-thousandths of a percent is not needed yet;
    // percentages as Currency (e.g. 21.0000) give amount * pct / 100, rounded to 1/10000.
    Currency percentOf(Currency percentage) const;

    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    int64_t m_raw = 0;
};

// An amount beyond Currency's range from arithmetic on amounts that should have been in it.
class CurrencyOverflow : public std::overflow_error {
public:
    CurrencyOverflow() : std::overflow_error("Currency overflow") {}
};

Q_DECLARE_METATYPE(Currency)
