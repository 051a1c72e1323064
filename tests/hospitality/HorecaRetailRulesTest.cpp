/*
 * Checks the pure hospitality rules one function at a time, with no server or widgets: discount
 * rounding, the range of a discount fraction, product search matching, the guest, capacity, area
 * and show texts, category button and matrix cell geometry, and the JSON a saved table sends.
 * Money inputs are written as text and parsed into Currency, so each case reads as the amounts a
 * cashier sees. The parameterised discount cases print as "amount x fraction", so a failing case
 * is named by its numbers.
 */
#include "hospitality/HorecaRetailRules.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// The parse result is dereferenced without a check, so every text passed here must be a valid
// amount.
Currency parsedMoney(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// One DiscountAmount case: the amount and the fraction as text, whether the result is rounded to
// whole cents, and the expected signed discount.
struct DiscountCase {
    const char *amount;
    const char *fraction;
    bool toCents;
    const char *expected;
};

// The case as the test's name shows it.
void PrintTo(const DiscountCase &c, std::ostream *os)
{
    *os << c.amount << " x " << c.fraction << (c.toCents ? " in cents" : "");
}

class DiscountAmountTest : public ::testing::TestWithParam<DiscountCase> {};

// The expected values are negative because the discount line takes money off the bill. For
// example, 12.35 x 0.15 is exactly 1.8525: rounded to cents it gives -1.85, and unrounded it stays
// -1.8525.
TEST_P(DiscountAmountTest, RoundsOnceFromTheExactProduct)
{
    const DiscountCase c = GetParam();
    EXPECT_EQ(DiscountAmount(parsedMoney(c.amount), parsedMoney(c.fraction), c.toCents), parsedMoney(c.expected))
        << c.amount << " x " << c.fraction;
}

// Halves round away from zero: 1.15 x 0.5 = 0.575 gives -0.58, and 2.05 x 0.5 = 1.025 gives -1.03.
// A zero amount gives 0, and a fraction of 1 takes off the whole amount.
INSTANTIATE_TEST_SUITE_P(Cases, DiscountAmountTest,
                         ::testing::Values(DiscountCase{"12.35", "0.15", true, "-1.85"},
                                           DiscountCase{"12.35", "0.15", false, "-1.8525"},
                                           DiscountCase{"3.99", "0.15", true, "-0.60"},
                                           DiscountCase{"1.15", "0.5", true, "-0.58"},
                                           DiscountCase{"2.05", "0.5", true, "-1.03"},
                                           // 0.004999... must not become a cent through 0.0050
                                           DiscountCase{"0.01", "0.4999", true, "0"},
                                           DiscountCase{"0", "0.15", true, "0"},
                                           DiscountCase{"10", "1", true, "-10"}));

// Both ends of the range from 0 to 1 are accepted, and 15 is refused, so a whole-number percentage
// does not pass as a fraction.
TEST(DiscountFractionTest, OnlyZeroToOneIsADiscount)
{
    EXPECT_TRUE(DiscountFraction(parsedMoney("0")));
    EXPECT_TRUE(DiscountFraction(parsedMoney("1")));
    EXPECT_TRUE(DiscountFraction(parsedMoney("0.15")));
    EXPECT_FALSE(DiscountFraction(parsedMoney("1.01")));
    EXPECT_FALSE(DiscountFraction(parsedMoney("-0.1")));
    EXPECT_FALSE(DiscountFraction(parsedMoney("15")));
}

// Runs of blanks split the words and the outer blanks are dropped. Each word must occur, ignoring
// case, in the name or the barcode: the second check passes with "12" found only in the barcode,
// and the third fails because "12" is in neither. An empty word list matches every product.
TEST(ProductSearchTest, WordsBetweenBlanksAllHaveToMatchNameOrBarcode)
{
    const QStringList words = ProductSearchWords(QStringLiteral("  cola   12 "));
    EXPECT_EQ(words, (QStringList{QStringLiteral("cola"), QStringLiteral("12")}));
    EXPECT_TRUE(ProductMatchesSearch(words, QStringLiteral("Cola 12 oz"), QString()));
    EXPECT_TRUE(ProductMatchesSearch(words, QStringLiteral("COLA"), QStringLiteral("5449000000123")));
    EXPECT_FALSE(ProductMatchesSearch(words, QStringLiteral("Cola"), QStringLiteral("999")));
    EXPECT_TRUE(ProductMatchesSearch({}, QStringLiteral("anything"), QString()));
}

// Words match as literal substrings. An apostrophe is plain text, and % or _ match only where the
// text holds those characters, so "c_la" does not match "Cola".
TEST(ProductSearchTest, QuotesAndWildcardsAreTextNotPatterns)
{
    EXPECT_TRUE(ProductMatchesSearch({QStringLiteral("o'neil")}, QStringLiteral("Tas van O'Neil"), QString()));
    EXPECT_FALSE(ProductMatchesSearch({QStringLiteral("%")}, QStringLiteral("Cola"), QString()));
    EXPECT_FALSE(ProductMatchesSearch({QStringLiteral("c_la")}, QStringLiteral("Cola"), QString()));
    EXPECT_TRUE(ProductMatchesSearch({QStringLiteral("50%")}, QStringLiteral("Korting 50%"), QString()));
}

// The first text is trimmed and comes first; the other two are joined by a space and follow after
// a comma. Missing parts drop out together with their separator, and an all-blank first text alone
// gives an empty result.
TEST(HorecaTextsTest, GuestOfACheck)
{
    EXPECT_EQ(CheckGuestText(QStringLiteral(" Acme "), QStringLiteral("van"), QStringLiteral("Dijk")),
              QStringLiteral("Acme, van Dijk"));
    EXPECT_EQ(CheckGuestText(QStringLiteral("Acme"), QString(), QString()), QStringLiteral("Acme"));
    EXPECT_EQ(CheckGuestText(QString(), QString(), QStringLiteral("Jansen")), QStringLiteral("Jansen"));
    EXPECT_EQ(CheckGuestText(QStringLiteral("  "), QString(), QString()), QString());
}

// The free count is the second number minus the third, so 6 - 2 = 4. An invalid date-time gives
// the title alone.
TEST(HorecaTextsTest, CapacitiesAreasAndShows)
{
    EXPECT_EQ(MatrixCapacityText(false, 12), QStringLiteral("Bs: 12"));
    EXPECT_EQ(MatrixCapacityText(true, 12), QString());
    EXPECT_EQ(ProductCapacityText(false, 0), QStringLiteral("Bes: 0"));
    EXPECT_EQ(AreaNameLabel(QStringLiteral(" Terras "), 6, 2), QStringLiteral("Terras / 4 vrij"));
    EXPECT_EQ(ShowStartTitle(QDateTime(), QStringLiteral("Standaard")), QStringLiteral("Standaard"));
    EXPECT_EQ(ShowStartTitle(QDateTime(QDate(2026, 3, 6), QTime(20, 15)), QStringLiteral("Hamlet")),
              QStringLiteral("vr 6-3-26 20:15 Hamlet"));
}

// Rows are the button count divided by the columns, rounded up, so 8 buttons over 2 columns take 4
// rows. A column count of 0 is treated as 1.
TEST(MatrixGeometryTest, CategoryRowsAndCells)
{
    EXPECT_EQ(CategoryButtonRows(7), 2);
    EXPECT_EQ(CategoryButtonRows(5), 1);
    EXPECT_EQ(CategoryButtonRows(0), 0);
    EXPECT_EQ(CategoryButtonRows(8, 2), 4);
    EXPECT_EQ(CategoryButtonRows(8, 0), 8) << "never fewer than one column";
    // A row of 681 with spacing 6 and chrome 50: five buttons leave 81 for a word each.
    EXPECT_EQ(CategoryButtonColumns(681, 6, 50, 81), 5);
    // Asking one pixel more per button than in the case above no longer fits five buttons, so the
    // result drops to four: the count is the largest that still gives every button the asked
    // width.
    EXPECT_EQ(CategoryButtonColumns(681, 6, 50, 82), 4);
    // The window at its minimum: a long word leaves two buttons in a row.
    EXPECT_EQ(CategoryButtonColumns(356, 6, 50, 85), 2);
    EXPECT_EQ(CategoryButtonColumns(100, 6, 50, 85), 1) << "one, even when it does not hold the word";
    // Columns run from 1 to 5 and rows from 1 to MatrixMaxRows, both counted from 1, so 0 lies
    // outside on either axis.
    EXPECT_TRUE(MatrixCellIsValid(5, 1));
    EXPECT_FALSE(MatrixCellIsValid(6, 1));
    EXPECT_FALSE(MatrixCellIsValid(0, 1));
    EXPECT_FALSE(MatrixCellIsValid(1, 0));
    EXPECT_FALSE(MatrixCellIsValid(1, MatrixMaxRows + 1));
}

TEST(SaveHorecaTableJsonTest, MembersInTheServersOrderWithUnicodeEscapes)
{
    TSaveHorecaTable info;
    info.Id = 7;
    info.TableIds = {{301, 2}, {302, 3}};
    info.TransactionId = 20001;
    info.VisitorId = 5;
    info.SeatCount = 5;
    info.Memo = QStringLiteral("Allergie: noten\nraam");
    info.LastName = QStringLiteral("Müller");
    info.FirstName = QStringLiteral("Zoë");
    info.Infix = QStringLiteral("van");
    info.Organisation = QStringLiteral("\"Acme\"\t€");
    EXPECT_EQ(SaveHorecaTableJson(info),
              QByteArray(R"({"Id":7,"TableIds":[{"TableId":301,"SeatCount":2},{"TableId":302,"SeatCount":3}],)"
                         R"("TransactionId":20001,"VisitorId":5,"SeatCount":5,"Memo":"Allergie: noten\u000araam",)"
                         R"("LastName":"M\u00fcller","FirstName":"Zo\u00eb","Infix":"van",)"
                         R"("Organisation":"\"Acme\"\u0009\u20ac"})"));
}

} // namespace
