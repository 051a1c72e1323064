// Money parsing: never wraps, reads back what it writes, and the checked arithmetic agrees
// with wide integer arithmetic.

#include "FuzzSupport.h"
#include "platform/Currency.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    if (const auto value = Currency::parse(text, &error)) {
        // Plain text reads back exactly. Invariant text keeps only cents, so it is compared with
        // the value rounded to cents.
        FUZZ_CHECK(Currency::parse(value->toPlainText()) == value, text);
        FUZZ_CHECK(Currency::parse(value->toInvariantText()) == value->roundedToCents(), text);
        FUZZ_CHECK(!value->toDisplayText().isEmpty(), text);
    } else {
        FUZZ_CHECK(!error.isEmpty(), text);
    }

    // With 16 bytes or more, the first two 8-byte groups become raw values for the arithmetic
    // checks.
    if (size >= 16) {
        int64_t a = 0, b = 0;
        std::memcpy(&a, data, 8);
        std::memcpy(&b, data + 8, 8);
        const Currency ca = Currency::fromRaw(a), cb = Currency::fromRaw(b);
        auto expect = [&](std::optional<Currency> got, __int128 wide, const char *what) {
            // __int128 holds the exact result. The checked operation must return nothing exactly
            // when that result leaves int64, for example INT64_MAX + 1, or negating INT64_MIN.
            const bool fits = wide >= INT64_MIN && wide <= INT64_MAX;
            FUZZ_CHECK(got.has_value() == fits, QString::fromLatin1(what));
            if (fits)
                FUZZ_CHECK(got->raw() == int64_t(wide), QString::fromLatin1(what));
        };
        expect(ca.plus(cb), __int128(a) + b, "plus");
        expect(ca.minus(cb), __int128(a) - b, "minus");
        expect(ca.negated(), -__int128(a), "negated");
        expect(ca.times(b), __int128(a) * b, "times");
        FUZZ_CHECK(Currency::parse(ca.toPlainText()) == ca, ca.toPlainText());
        // Division and percentage may throw CurrencyOverflow. Here they only have to finish
        // without undefined behaviour.
        try {
            (void)ca.dividedBy(b);
            (void)ca.percentOf(cb);
        } catch (const CurrencyOverflow &) {
        }
        (void)Currency::fromDouble(ca.toDouble());
    }
    return 0;
}
