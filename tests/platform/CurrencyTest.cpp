/*
 * Tests Currency, a fixed-point amount kept as a signed 64-bit count of ten-thousandths: "12"
 * reads as raw 120000. Amounts come from text, JSON and doubles, and are written as invariant,
 * display, plain and Dutch number text, with cents rounded half away from zero. Arithmetic stays
 * exact. Its overflow is checked two ways: the named methods (plus, minus, times, negated) return
 * an empty optional, while the operators, dividedBy and percentOf throw CurrencyOverflow. The
 * round-trip tests tie parse to the text writers.
 */
#include "platform/Currency.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One parse case: the input, whether it must be accepted, and the raw ten-thousandths expected
// when it is.
struct ParseCase {
    const char *text;
    bool ok;
    int64_t raw;
};

// Lets gtest show the input text rather than raw bytes when a case fails.
void PrintTo(const ParseCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class CurrencyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CurrencyParse, ReadsExactly)
{
    const ParseCase c = GetParam();
    const auto value = Currency::parse(QString::fromUtf8(c.text));
    // ASSERT stops the case before the optional is dereferenced when it is empty.
    ASSERT_EQ(value.has_value(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(value->raw(), c.raw) << c.text;
    }
}

// Each case is named by caseName from its index and text. The range cases follow from raw = text ×
// 10^4: 922337203685477.5807 gives 9223372036854775807, which is INT64_MAX, while .58075 rounds to
// .5808, one past it, and is refused. "9.22337203685477e14" is 922337203685477 units, so raw
// 9223372036854770000, whereas "1e15" would be 10^19 and is refused.
INSTANTIATE_TEST_SUITE_P(Texts, CurrencyParse, ::testing::Values(
    ParseCase{"12", true, 120000},
    ParseCase{"-12.5", true, -125000},
    ParseCase{"1234.5678", true, 12345678},
    ParseCase{"0.00005", true, 1},          // half a ten-thousandth rounds away from zero
    ParseCase{"-0.00005", true, -1},
    ParseCase{"0.00004", true, 0},
    ParseCase{"1e2", true, 1000000},
    ParseCase{"2.5E-1", true, 2500},
    ParseCase{"12,50", true, 125000},       // Dutch decimal comma
    ParseCase{" 7.49 ", true, 74900},
    ParseCase{"+3", true, 30000},
    ParseCase{"", false, 0},
    ParseCase{"abc", false, 0},
    ParseCase{"1.2.3", false, 0},
    ParseCase{"1,234.50", false, 0},
    ParseCase{"-", false, 0},
    // The range is the stored ten-thousandths', whatever the number of decimals.
    ParseCase{"922337203685477.5807", true, INT64_MAX},
    ParseCase{"-922337203685477.5808", true, INT64_MIN},
    ParseCase{"922337203685477.58074", true, INT64_MAX},
    ParseCase{"922337203685477.5808", false, 0},
    ParseCase{"922337203685477.58075", false, 0},   // rounds up beyond the range
    ParseCase{"922337203685477.5827", false, 0},
    ParseCase{"-922337203685477.5809", false, 0},
    ParseCase{"1000000000000000.0000", false, 0},
    ParseCase{"1000000000000000", false, 0},
    ParseCase{"777777777700000", true, 7777777777000000000},
    ParseCase{"777777777700000.00000", true, 7777777777000000000},
    ParseCase{"9.22337203685477e14", true, 9223372036854770000},
    ParseCase{"1e15", false, 0},
    ParseCase{"1e99999999999", false, 0},
    ParseCase{"0e99999999999", true, 0},
    ParseCase{"1e-99999999999", true, 0},
    ParseCase{"0.0000000000000000000000000000000000000000000000001", true, 0},
    ParseCase{"1.000000000000000000000000000000000000000000000000049", true, 10000},
    ParseCase{"00000000000000000000000000000000000000012.5", true, 125000},
    ParseCase{"1e", false, 0},
    ParseCase{"1e+", false, 0},
    ParseCase{"1e2x", false, 0},
    ParseCase{"e2", false, 0},
    ParseCase{"١٢", false, 0}),                    // digits of another script are not amounts
    [](const ::testing::TestParamInfo<ParseCase> &info) { return testsupport::caseName(info.index, info.param.text); });

// Numbers, strings and null in JSON all read as amounts; a JSON object does not.
TEST(Currency, JsonNumbersKeepTheirDecimalValue)
{
    // 0.1 + 0.2 in doubles is 0.30000000000000004; as money it must be exactly 0.30.
    const QJsonDocument doc = QJsonDocument::fromJson(R"({"a":0.1,"b":0.2,"c":"19.99","d":null,"e":1234567.89})");
    const QJsonObject o = doc.object();
    // 0.1 and 0.2 read as raw 1000 and 2000, so the sum is exactly 3000.
    const Currency sum = *Currency::fromJson(o["a"]) + *Currency::fromJson(o["b"]);
    EXPECT_EQ(sum.raw(), 3000);
    EXPECT_EQ(Currency::fromJson(o["c"])->raw(), 199900);
    // Null reads as zero, not as an empty optional.
    EXPECT_EQ(Currency::fromJson(o["d"])->raw(), 0);
    EXPECT_EQ(Currency::fromJson(o["e"])->raw(), 12345678900);
    EXPECT_FALSE(Currency::fromJson(QJsonValue(QJsonObject())).has_value());
}

TEST(Currency, CentsRoundHalvesAwayFromZero)
{
    struct Case { int64_t raw; int64_t cents; };
    // Cents are raw / 100 rounded half away from zero: 12350 is 123.50 cents and gives 124, and
    // 12349 gives 123.
    for (const Case c : {Case{12350, 124}, Case{12349, 123}, Case{-12350, -124}, Case{-12349, -123}, Case{50, 1}, Case{49, 0}})
        EXPECT_EQ(Currency::fromRaw(c.raw).cents(), c.cents) << c.raw;
}

// Invariant text rounds to cents with a dot, display text adds the euro sign and Dutch grouping,
// and plain text keeps every significant decimal without trailing zeros. Raw 12345 gives 1.23 but
// plain 1.2345, and -49 rounds to a 0.00 with no sign.
TEST(Currency, TextsForServerAndScreen)
{
    struct Case { int64_t raw; const char *invariant; const char *display; const char *plain; };
    const Case cases[] = {
        {12345000, "1234.50", "€ 1.234,50", "1234.5"},
        {0, "0.00", "€ 0,00", "0"},
        {-50000, "-5.00", "€ -5,00", "-5"},
        {12345678900, "1234567.89", "€ 1.234.567,89", "1234567.89"},
        {12345, "1.23", "€ 1,23", "1.2345"},
        {-49, "0.00", "€ 0,00", "-0.0049"},
    };
    for (const Case &c : cases) {
        const Currency value = Currency::fromRaw(c.raw);
        EXPECT_EQ(value.toInvariantText(), QString::fromUtf8(c.invariant)) << c.raw;
        EXPECT_EQ(value.toDisplayText(), QString::fromUtf8(c.display)) << c.raw;
        EXPECT_EQ(value.toPlainText(), QString::fromUtf8(c.plain)) << c.raw;
    }
}

TEST(Currency, DutchNumberTextRoundsGroupsAndSignsEveryAmount)
{
    struct Case { int64_t raw; const char *text; };
    const Case cases[] = {
        {0, "0,00"},
        {49, "0,00"},                   // under half a cent
        {50, "0,01"},                   // half a cent rounds away from zero
        {-50, "-0,01"},
        {-49, "0,00"},                  // no sign on what rounds to nothing
        {4900, "0,49"},
        {-4900, "-0,49"},
        {9999950, "1.000,00"},          // rounding carries into a new group
        {9999949, "999,99"},
        {1000000, "100,00"},
        {10000000, "1.000,00"},
        {-12345678900, "-1.234.567,89"},
        {1234567890123456, "123.456.789.012,35"},
        {INT64_MAX, "922.337.203.685.477,58"},
        {INT64_MIN, "-922.337.203.685.477,58"},
        {INT64_MIN + 1, "-922.337.203.685.477,58"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Currency::fromRaw(c.raw).toDutchNumberText(), QString::fromUtf8(c.text)) << c.raw;

    // Every length of euros, both signs, against the text built from its parts.
    int64_t raw = 7;
    // The comma operator increments digits first, so raw runs 7, 72, 723, 7234 and onward to 18
    // digits, which is still below INT64_MAX.
    for (int digits = 1; digits <= 18; ++digits, raw = raw * 10 + digits % 10) {
        for (const int64_t value : {raw, -raw}) {
            // C++ division truncates toward zero, so moving 50 away from zero first rounds halves
            // away from zero: 723 gives 773 / 100 = 7 cents, and -72 gives -122 / 100 = -1 cent.
            const int64_t cents = (value < 0 ? value - 50 : value + 50) / 100;
            QString euros = QString::number(std::abs(cents) / 100);
            // Dots go in every three digits counted from the right, so 1234567 becomes 1.234.567.
            for (qsizetype i = euros.size() - 3; i > 0; i -= 3)
                euros.insert(i, u'.');
            // The minus sign depends on the rounded cents, so an amount that rounds to zero is
            // written unsigned.
            const QString expected = (cents < 0 ? QStringLiteral("-") : QString()) + euros + u','
                                     + QStringLiteral("%1").arg(std::abs(cents) % 100, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(Currency::fromRaw(value).toDutchNumberText(), expected) << value;
        }
    }
}

TEST(Currency, ArithmeticStaysExact)
{
    const Currency price = *Currency::parse("2.50");
    EXPECT_EQ((price * 3).toInvariantText(), "7.50");
    // dividedBy rounds to the nearest ten-thousandth: 10 / 3 is 3.3333… and gives 33333, while 20
    // / 3 is 6.66666… and gives 66667.
    EXPECT_EQ(Currency::fromUnits(10).dividedBy(3).raw(), 33333);
    EXPECT_EQ(Currency::fromUnits(-10).dividedBy(3).raw(), -33333);
    EXPECT_EQ(Currency::fromUnits(20).dividedBy(3).raw(), 66667);
    // percentOf takes the argument as a percentage of the amount: 21% of 100 is 21.
    EXPECT_EQ(Currency::parse("100")->percentOf(*Currency::parse("21")).toInvariantText(), "21.00");
    // Dividing by zero gives zero instead of throwing.
    EXPECT_EQ(Currency::fromUnits(1).dividedBy(0).raw(), 0);
    EXPECT_LT(*Currency::parse("1.99"), *Currency::parse("2"));
}

TEST(Currency, ReadsBackEveryTextItWrites)
{
    // The list includes both ends of the range and values near the middle of the int64 range.
    const int64_t raws[] = {INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1, 5000000000000000000,
                            -4611686018427387905, 4611686018427387904, 1, -1, 0, 99999, -100000};
    for (const int64_t raw : raws) {
        const Currency value = Currency::fromRaw(raw);
        // Plain text carries every ten-thousandth, so it must read back to the identical raw
        // value, even at INT64_MIN.
        EXPECT_EQ(Currency::parse(value.toPlainText()), value) << value.toPlainText().toStdString();
        // Invariant text drops the digits below a cent, so it reads back as the cent-rounded
        // amount.
        EXPECT_EQ(Currency::parse(value.toInvariantText()), value.roundedToCents()) << raw;
    }
}

TEST(Currency, SaysWhyATextIsRefused)
{
    struct Case { const char *text; const char *error; };
    // The messages are Dutch. The range message quotes the input without its surrounding spaces
    // and gives the limits in Dutch number text.
    const Case cases[] = {
        {"12x", "'12x' is geen geldig bedrag"},
        {" 1000000000000000 ", "Het bedrag 1000000000000000 valt buiten het bereik van "
                               "-922.337.203.685.477,58 tot 922.337.203.685.477,58"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(c.text), &error).has_value()) << c.text;
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

TEST(Currency, ArithmeticNeverWrapsRound)
{
    // Case by case, the optional-returning methods give nullopt where the result leaves the int64
    // range. -max still fits, because INT64_MIN lies one further from zero than INT64_MAX, but
    // -min does not.
    const Currency max = Currency::max(), min = Currency::min(), one = Currency::fromRaw(1);
    struct Case { const char *what; std::optional<Currency> result; std::optional<Currency> expected; };
    const Case cases[] = {
        {"max + 1", max.plus(one), std::nullopt},
        {"min - 1", min.minus(one), std::nullopt},
        {"-min", min.negated(), std::nullopt},
        {"-max", max.negated(), Currency::fromRaw(-INT64_MAX)},
        {"max * 2", max.times(2), std::nullopt},
        {"min * -1", min.times(-1), std::nullopt},
        {"max - max", max.minus(max), Currency()},
        {"min + max", min.plus(max), Currency::fromRaw(-1)},
        {"3 * -2", Currency::fromRaw(3).times(-2), Currency::fromRaw(-6)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    EXPECT_THROW(max + one, CurrencyOverflow);
    EXPECT_THROW(min - one, CurrencyOverflow);
    EXPECT_THROW(-min, CurrencyOverflow);
    EXPECT_THROW(max * 2, CurrencyOverflow);
    // INT64_MIN divided by -1 would be INT64_MAX + 1.
    EXPECT_THROW(min.dividedBy(-1), CurrencyOverflow);
    EXPECT_THROW(max.percentOf(Currency::fromUnits(200)), CurrencyOverflow);
    Currency total = max;
    // A throwing += leaves its target unchanged, as the next check shows.
    EXPECT_THROW(total += one, CurrencyOverflow);
    EXPECT_EQ(total, max);
    // fromDouble refuses NaN and doubles too large for the range.
    EXPECT_FALSE(Currency::fromDouble(std::nan("")).has_value());
    EXPECT_FALSE(Currency::fromDouble(1e300).has_value());
}

} // namespace
