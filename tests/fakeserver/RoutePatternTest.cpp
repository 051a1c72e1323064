/*
 * Tests the fake server's routing and compression helpers. RoutePattern matches path segments
 * case-sensitively and binds {name} segments to parameters. RouteTable chooses among patterns per
 * method, prefers literal segments, and reports whether a path is known under another method. The
 * gzip helpers are checked for the gzip wrapper, round trips, refusal of broken input and reading
 * Accept-Encoding.
 */
#include "Gzip.h"
#include "RoutePattern.h"
#include "RouteTable.h"

#include <gtest/gtest.h>

// Resource names are the server's own words: another case is another (unknown) resource.
TEST(RoutePattern, MatchesLiteralsInTheirCaseAndBindsPlaceholders)
{
    struct Case
    {
        const char *pattern;
        const char *path;
        bool matches;
        QHash<QString, QString> parameters;
    };
    const Case cases[] = {
        {"Loginmember", "Loginmember", true, {}},
        {"Loginmember", "loginmember", false, {}},
        {"Loginmember", "LOGINMEMBER", false, {}},
        {"ShowStatus", "Show/Status", false, {}},
        {"barcode/{barcode}", "barcode/4711", true, {{"barcode", "4711"}}},
        {"barcode/{barcode}", "BarCode/4711", false, {}},
        {"barcode/{barcode}", "barcode", false, {}},
        {"barcode/{barcode}", "barcode/1/2", false, {}},
        {"shows/{showId}/ranks/{rankId}", "shows/7/ranks/3", true, {{"showId", "7"}, {"rankId", "3"}}},
        {"shows/{showId}/ranks/{rankId}", "Shows/7/RANKS/3", false, {}},
        {"shows/{showId}/ranks/{rankId}", "shows/7/seats/3", false, {}},
        {"{}/x", "{}/x", true, {}},  // "{}" names nothing, so it is a literal
    };
    for (const Case &c : cases) {
        // The path is split into segments first. match returns the bound parameters, or nothing
        // when the pattern does not fit.
        const auto result = RoutePattern(QString::fromUtf8(c.pattern)).match(RoutePattern::segmentsOf(QString::fromUtf8(c.path)));
        EXPECT_EQ(result.has_value(), c.matches) << c.pattern << " vs " << c.path;
        // Parameters are compared only when both sides agree on a match, so a match failure is
        // reported once.
        if (result && c.matches) {
            EXPECT_EQ(*result, c.parameters) << c.pattern << " vs " << c.path;
        }
    }
}

TEST(RoutePattern, DecodesSegmentsAfterSplittingSoAnEncodedSlashStaysInside)
{
    // Splitting happens on raw slashes before percent-decoding, so %2F stays inside "AB/12 x".
    EXPECT_EQ(RoutePattern::segmentsOfEncodedPath(QStringLiteral("/barcode/AB%2F12%20x")),
              (QStringList{QStringLiteral("barcode"), QStringLiteral("AB/12 x")}));
    // Empty segments from doubled, leading or trailing slashes are dropped, so "/" gives no
    // segments.
    EXPECT_EQ(RoutePattern::segmentsOfEncodedPath(QStringLiteral("//shows/")), QStringList{QStringLiteral("shows")});
    EXPECT_EQ(RoutePattern::segmentsOfEncodedPath(QStringLiteral("/")), QStringList{});
}

class RouteTableTest : public ::testing::Test
{
protected:
    void add(const char *method, const char *pattern, const char *name)
    {
        table.add(QString::fromUtf8(method), QString::fromUtf8(pattern), [name](const FakeRequest &) {
            return FakeResponse::raw(name, "text/plain");
        });
    }
    // The name of the handler the table picks, empty when none.
    QByteArray pick(const char *method, const char *path)
    {
        const auto match = table.find(QString::fromUtf8(method), RoutePattern::segmentsOf(QString::fromUtf8(path)));
        // The handler is called with an empty request, and its body is the name given to add. No
        // match gives an empty QByteArray.
        return match.handler ? (*match.handler)(FakeRequest{}).body : QByteArray();
    }
    RouteTable table;
};

TEST_F(RouteTableTest, PrefersLiteralSegmentsWhateverTheOrderOfRegistration)
{
    // The generic pattern is registered first, yet shows/active still goes to the literal route.
    // orders/active only fits {resource}/active.
    add("GET", "shows/{id}", "one show");
    add("GET", "shows/active", "active shows");
    add("GET", "{resource}/active", "anything active");

    EXPECT_EQ(pick("GET", "shows/active"), "active shows");
    EXPECT_EQ(pick("GET", "shows/12"), "one show");
    EXPECT_EQ(pick("GET", "orders/active"), "anything active");
}

TEST_F(RouteTableTest, SameMethodAndShapeReplacesMethodsStaySeparate)
{
    add("GET", "barcode/{barcode}", "first");
    // A lower-case method is the same method, and a renamed placeholder keeps the same shape, so
    // this replaces "first". "Barcode" is another literal and a separate route.
    add("get", "barcode/{code}", "second");
    add("GET", "Barcode/{code}", "another resource");
    add("POST", "barcode/{barcode}", "post");

    EXPECT_EQ(pick("GET", "barcode/1"), "second");
    EXPECT_EQ(pick("GET", "Barcode/1"), "another resource");
    EXPECT_EQ(pick("post", "barcode/1"), "post");
    // DELETE finds no handler, yet pathKnown is set because the path matches under another method.
    // A path matching nothing has pathKnown unset.
    const auto wrongMethod = table.find(QStringLiteral("DELETE"), {QStringLiteral("barcode"), QStringLiteral("1")});
    EXPECT_EQ(wrongMethod.handler, nullptr);
    EXPECT_TRUE(wrongMethod.pathKnown);
    EXPECT_FALSE(table.find(QStringLiteral("GET"), {QStringLiteral("nothing")}).pathKnown);
}

TEST(Gzip, RoundTripsAndWritesTheGzipWrapper)
{
    QByteArray plain;
    // i*7919%1000 gives repeating numbers from 0 to 999, so the text compresses.
    for (int i = 0; i < 5000; ++i)
        plain += QByteArray::number(i * 7919 % 1000) + ',';
    // The explicit length 9 keeps the NUL and 0xff bytes, which would otherwise end the literal.
    plain += QByteArray("\0\xff binary", 9);

    const QByteArray packed = gzip::compress(plain);
    // A gzip stream has at least a 10-byte header and an 8-byte trailer, so 18 bytes.
    ASSERT_GE(packed.size(), 18);
    EXPECT_EQ(quint8(packed[0]), 0x1f);  // gzip magic, not a zlib or raw deflate stream
    EXPECT_EQ(quint8(packed[1]), 0x8b);
    EXPECT_LT(packed.size(), plain.size());
    EXPECT_EQ(gzip::decompress(packed), plain);
    // Empty input compresses and comes back empty.
    EXPECT_EQ(gzip::decompress(gzip::compress({})), QByteArray());
    // The compressor is used again for the next answer: nothing of the last one carries over.
    EXPECT_EQ(gzip::compress(plain), packed);
    EXPECT_EQ(gzip::decompress(gzip::compress("short")), QByteArray("short"));
}

TEST(Gzip, RefusesTruncatedOrForeignInput)
{
    const QByteArray packed = gzip::compress(QByteArray(10000, 'x'));
    // Cutting off the last 4 bytes, the trailer's length field, must make decompression fail.
    EXPECT_FALSE(gzip::decompress(packed.left(packed.size() - 4)).has_value());
    // Plain JSON lacks the gzip magic, so it is refused.
    EXPECT_FALSE(gzip::decompress("{\"plain\":true}").has_value());
}

TEST(Gzip, ReadsAcceptEncoding)
{
    struct Case { const char *header; bool accepted; };
    // Matching ignores case. A q=0 weight means not acceptable, and x-gzip or an empty header is
    // not taken.
    const Case cases[] = {
        {"gzip, deflate", true}, {"deflate, GZIP", true}, {"br, gzip;q=0.5", true},
        {"gzip;q=0", false},     {"deflate", false},      {"x-gzip", false}, {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gzip::accepted(c.header), c.accepted) << c.header;
}
