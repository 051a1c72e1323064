/*
 * Checks how version strings are compared when deciding whether an offered update is newer than
 * the running program. Each NewerCase passes its candidate and current text to IsNewerVersion and
 * expects its boolean. Two plain tests cover the pieces underneath: ParseVersion reads dotted text
 * into a list of ints, and CompareVersions orders two such lists. Every case's description is both
 * its printed form and, through testsupport::caseName with the case index, its generated test
 * name.
 */
#include "core/VersionCompare.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One comparison: newer is what IsNewerVersion(candidate, current) must return, and description is
// what a failure shows.
struct NewerCase {
    const char *description;
    QString candidate;
    QString current;
    bool newer;
};

// GoogleTest calls this to print a parameter; without it a failing case would print as raw bytes
// instead of its description.
void PrintTo(const NewerCase &c, std::ostream *os)
{
    *os << c.description;
}

class IsNewerVersionTest : public ::testing::TestWithParam<NewerCase> {};

TEST_P(IsNewerVersionTest, ComparesPartByPart)
{
    const NewerCase &c = GetParam();
    // Text that does not read as a version gives false on either side, as the letters, empty,
    // negative, plus-sign and unreadable-current cases expect, so a bad string never counts as an
    // update.
    EXPECT_EQ(IsNewerVersion(c.candidate, c.current), c.newer);
}

// The running program's version comes as its prefix with a final dot ("3.2.16.").
INSTANTIATE_TEST_SUITE_P(
    Versions, IsNewerVersionTest,
    ::testing::Values(
        // Joining the digits would read 330 < 3216 and skip this update.
        NewerCase{"minor step beats a longer patch", QStringLiteral("3.3.0"), QStringLiteral("3.2.16."), true},
        NewerCase{"next patch", QStringLiteral("3.2.17"), QStringLiteral("3.2.16."), true},
        NewerCase{"two digit minor", QStringLiteral("3.10.0"), QStringLiteral("3.9.9."), true},
        NewerCase{"major step", QStringLiteral("4.0.0"), QStringLiteral("3.99.99."), true},
        NewerCase{"same version", QStringLiteral("3.2.16"), QStringLiteral("3.2.16."), false},
        NewerCase{"same with blanks", QStringLiteral(" 3.2.16 "), QStringLiteral("3.2.16."), false},
        // Joining the digits would read 3210 > 329 and install an older program.
        NewerCase{"older patch with fewer digits", QStringLiteral("3.2.9"), QStringLiteral("3.2.10."), false},
        NewerCase{"older", QStringLiteral("3.1.99"), QStringLiteral("3.2.0."), false},
        NewerCase{"missing part counts as zero", QStringLiteral("3.2"), QStringLiteral("3.2.0."), false},
        NewerCase{"extra part", QStringLiteral("3.2.0.1"), QStringLiteral("3.2.0."), true},
        NewerCase{"leading zeros", QStringLiteral("3.02.017"), QStringLiteral("3.2.16."), true},
        NewerCase{"letters", QStringLiteral("3.x.0"), QStringLiteral("3.2.16."), false},
        NewerCase{"empty candidate", QString(), QStringLiteral("3.2.16."), false},
        NewerCase{"empty part", QStringLiteral("3..1"), QStringLiteral("3.0.0."), false},
        NewerCase{"negative part", QStringLiteral("4.-1.0"), QStringLiteral("3.0.0."), false},
        NewerCase{"plus sign", QStringLiteral("+4.0.0"), QStringLiteral("3.0.0."), false},
        NewerCase{"unreadable current", QStringLiteral("9.9.9"), QStringLiteral("unknown"), false}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST(ParseVersion, ReadsPartsAndIgnoresOneFinalDot)
{
    // One final dot is dropped, so "3.2.16." and "3.2.16" read the same.
    EXPECT_EQ(ParseVersion(QStringLiteral("3.2.16.")), (QList<int>{3, 2, 16}));
    EXPECT_EQ(ParseVersion(QStringLiteral("3.2.16")), (QList<int>{3, 2, 16}));
    EXPECT_EQ(ParseVersion(QStringLiteral("7")), (QList<int>{7}));
    // Two final dots, a lone dot, and a part above the int range (99999999999 > 2147483647) all
    // give no result.
    EXPECT_FALSE(ParseVersion(QStringLiteral("3.2.16..")));
    EXPECT_FALSE(ParseVersion(QStringLiteral(".")));
    EXPECT_FALSE(ParseVersion(QStringLiteral("99999999999.0")));
}

TEST(CompareVersions, IsAnOrderOverDifferentLengths)
{
    // Trailing zero parts do not count, so {3, 2} equals {3, 2, 0, 0}, but a non-zero extra part
    // does.
    EXPECT_EQ(CompareVersions({3, 2}, {3, 2, 0, 0}), 0);
    EXPECT_LT(CompareVersions({3, 2}, {3, 2, 0, 1}), 0);
    // The first differing part decides before length: 3 > 2 wins even though {3, 2, 99} is longer.
    EXPECT_GT(CompareVersions({3, 3}, {3, 2, 99}), 0);
    // An empty list equals {0}, because each missing part reads as zero.
    EXPECT_EQ(CompareVersions({}, {0}), 0);
}

} // namespace
