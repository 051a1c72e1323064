// Version texts: reading never fails loudly, and comparing is a consistent order.

#include "FuzzSupport.h"
#include "core/VersionCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [first, second] = fuzz::split(data, size);
    const QString a = QString::fromUtf8(first), b = QString::fromUtf8(second);
    const auto va = ParseVersion(a), vb = ParseVersion(b);
    if (va && vb) {
        // Comparing in both directions must give opposite signs, or zero both times.
        const int ab = CompareVersions(*va, *vb), ba = CompareVersions(*vb, *va);
        FUZZ_CHECK((ab > 0) == (ba < 0) && (ab == 0) == (ba == 0), a + QStringLiteral(" / ") + b);
        // A version must compare equal to itself.
        FUZZ_CHECK(CompareVersions(*va, *va) == 0, a);
        // IsNewerVersion on the texts must agree with comparing the parsed versions.
        FUZZ_CHECK(IsNewerVersion(a, b) == (ab > 0), a + QStringLiteral(" / ") + b);
    } else {
        // When either text does not parse, IsNewerVersion must answer false.
        FUZZ_CHECK(!IsNewerVersion(a, b), a + QStringLiteral(" / ") + b);
    }
    return 0;
}
