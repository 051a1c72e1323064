/*
 * Checks the search box's routing and its helpers against tables of expected results. Each
 * SearchCase fills a TSearchInput, ClassifySearch turns it into a TSearchRoute, and the test
 * compares the chosen step, the cleaned text and the order id. The other tests call
 * IsCardOrPassCode, NormalizeOrderNumber and FirstPromotedTicketTypeId directly with edge cases.
 */
#include "sales/SearchBoxRules.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the four flags and the text go into the input, while step, routedText and
// orderId are what the route must hold. orderId stays 0 for every step but LoadOrder.
struct SearchCase {
    const char *what;
    QString text;
    bool hasPromoCode;
    bool promoLookedUp;
    bool noVisitorData;
    bool hasPassen;
    TSearchStep step;
    QString routedText;
    int orderId;
};

const QStringList PassPrefixes = {QStringLiteral("PAS"), QStringLiteral("88")};

TEST(SearchBoxRules, EachTextTakesItsRouteInTheTillsOrder)
{
    // The rows trace the precedence: blank text gives Nothing, then a promo code not yet looked up
    // wins even over digits, then missing visitor access stops, then pass barcodes, then order
    // numbers. An order number must fit a signed 32-bit int with no sign and no leading zero:
    // 2147483647 loads, while 2147483648, "0123" and "-5" go to the dialog. Tabs, line breaks and
    // inner control characters are dropped first, so "\t4711\r\n" loads 4711.
    const SearchCase cases[] = {
        {"blank text", "  \r\n", true, false, false, true, TSearchStep::Nothing, "", 0},
        {"promo look-up first", "VOORJAAR", true, false, false, true, TSearchStep::PromoCode, "VOORJAAR", 0},
        {"promo look-up even for a number", "123", true, false, false, true, TSearchStep::PromoCode, "123", 0},
        {"no visitor data stops", "PAS123", true, true, true, true, TSearchStep::Stop, "PAS123", 0},
        {"no visitor data stops an order number", "123", false, false, true, true, TSearchStep::Stop, "123", 0},
        {"pass barcode", "pas0042", false, false, false, true, TSearchStep::PassBarcode, "pas0042", 0},
        {"pass prefix without passes", "PAS0042", false, false, false, false, TSearchStep::SearchDialog, "PAS0042", 0},
        {"pass prefix but an e-mail address", "pas1@x.nl", false, false, false, true, TSearchStep::SearchDialog,
         "pas1@x.nl", 0},
        {"cp$ code", "CP$ABC", false, false, false, false, TSearchStep::SearchDialog, "CP$ABC", 0},
        {"60643, 19 characters", "6064312345678901234", false, false, false, false, TSearchStep::SearchDialog,
         "6064312345678901234", 0},
        {"70000, 19 characters", "7000012345678901234", false, false, false, false, TSearchStep::SearchDialog,
         "7000012345678901234", 0},
        {"60643, 18 characters: beyond 32 bits", "606431234567890123", false, false, false, false,
         TSearchStep::SearchDialog, "606431234567890123", 0},
        {"leading zero", "0123", false, false, false, false, TSearchStep::SearchDialog, "0123", 0},
        {"order number", "4711", false, false, false, false, TSearchStep::LoadOrder, "4711", 4711},
        {"largest order number", "2147483647", false, false, false, false, TSearchStep::LoadOrder, "2147483647",
         2147483647},
        {"one beyond 32 bits", "2147483648", false, false, false, false, TSearchStep::SearchDialog, "2147483648", 0},
        {"printed order number", "vx123$TID", false, false, false, false, TSearchStep::LoadOrder, "123", 123},
        {"printed order number, two markers", "VX$TID77$TID", false, false, false, false, TSearchStep::LoadOrder,
         "77", 77},
        {"VX and no number", "VXabc", false, false, false, false, TSearchStep::SearchDialog, "VXabc", 0},
        {"hexadecimal is no number", "$FF", false, false, false, false, TSearchStep::SearchDialog, "$FF", 0},
        {"a sign is no order number", "-5", false, false, false, false, TSearchStep::SearchDialog, "-5", 0},
        {"visitor name", "Jansen", false, false, false, true, TSearchStep::SearchDialog, "Jansen", 0},
        {"a scan's line break and tab go", "\t4711\r\n", false, false, false, false, TSearchStep::LoadOrder, "4711",
         4711},
        {"a control character inside goes", QStringLiteral("Jan\u0007sen"), false, false, false, false,
         TSearchStep::SearchDialog, "Jansen", 0},
        {"promo code already looked up", "Jansen", true, true, false, false, TSearchStep::SearchDialog, "Jansen", 0},
    };
    // SCOPED_TRACE prints the case's label with any failed expectation, since all rows run inside
    // one test.
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.what);
        TSearchInput input;
        input.Text = c.text;
        input.HasPromoCode = c.hasPromoCode;
        input.PromoCodeLookedUp = c.promoLookedUp;
        input.UserCannotAccessVisitorData = c.noVisitorData;
        input.HasPassen = c.hasPassen;
        input.PassPrefixes = PassPrefixes;
        const TSearchRoute route = ClassifySearch(input);
        EXPECT_EQ(route.Step, c.step);
        EXPECT_EQ(route.Text, c.routedText);
        EXPECT_EQ(route.OrderId, c.orderId);
    }
}

// A "cp$" prefix passes in any case and at any length. A code starting 60643 passes only at
// exactly 19 characters: 16 and 20 fail, and so does the same length starting 61643.
TEST(SearchBoxRules, CardCodesNeedTheirExactLength)
{
    EXPECT_TRUE(IsCardOrPassCode("cp$"));
    EXPECT_TRUE(IsCardOrPassCode("Cp$1"));
    EXPECT_FALSE(IsCardOrPassCode("6064312345678901"));
    EXPECT_FALSE(IsCardOrPassCode("60643123456789012345"));
    EXPECT_FALSE(IsCardOrPassCode("6164312345678901234"));
}

// A printed number loses its "VX" head in either case, its "$TID" tail and its leading zeros, so
// "Vx00012$TID" becomes "12". The text is left whole when a letter sits among the digits or when
// the "VX" head is missing.
TEST(SearchBoxRules, OrderNumbersLoseTheirPrintedDress)
{
    QString text = QStringLiteral("Vx00012$TID");
    NormalizeOrderNumber(text);
    EXPECT_EQ(text, "12");
    text = QStringLiteral("VX12a$TID");
    NormalizeOrderNumber(text);
    EXPECT_EQ(text, "VX12a$TID");
    text = QStringLiteral("12$TID");
    NormalizeOrderNumber(text);
    EXPECT_EQ(text, "12$TID");
}

// The first run of digits wins whatever surrounds it: "[12,13]" gives 12, the leading "x;" is
// skipped to give 13, and empty text gives 0.
TEST(SearchBoxRules, FirstPromotedTicketType)
{
    EXPECT_EQ(FirstPromotedTicketTypeId("[12,13]"), 12);
    EXPECT_EQ(FirstPromotedTicketTypeId("x;13"), 13);
    EXPECT_EQ(FirstPromotedTicketTypeId(""), 0);
}

} // namespace
