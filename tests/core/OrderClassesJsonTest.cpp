/*
 * Checks the JSON the order classes write for the server. Each ToJson result is compared member by
 * member against a list of expected key/value pairs, which fixes both the member names and their
 * order. expectMembers does the comparison, and money builds Currency amounts from decimal text.
 * CurrencyToJson gets its own parameterized suite. Further tests pin the defaults of a fresh item,
 * the compact, ASCII-escaped text that toJsonBody produces, and the wall-clock form of order
 * detail dates.
 */
#include "core/VXClasses.h"
#include "core/uCommon.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Members = std::vector<std::pair<std::string, OrderedJson>>;

// Compares member by member, in order: the server reads some bodies by position.
void expectMembers(const OrderedJson &json, const Members &expected)
{
    // Stops the test if the value is not an object, because iterating members and calling key()
    // only make sense on one.
    ASSERT_TRUE(json.is_object());
    // An ASSERT, so a count mismatch ends the check before the loop could index expected past its
    // end; the dump shows the whole object on failure.
    ASSERT_EQ(json.size(), expected.size()) << json.dump();
    std::size_t i = 0;
    for (auto it = json.begin(); it != json.end(); ++it, ++i) {
        EXPECT_EQ(it.key(), expected[i].first) << "member " << i;
        // Compares dumped text rather than values, so the written form of a number counts too: an
        // amount set from "30" must dump to the same text as the expected 30, not merely to an
        // equal number.
        EXPECT_EQ(it.value().dump(), expected[i].second.dump()) << "member " << it.key();
    }
}

Currency money(const char *text)
{
    // The test amounts are ASCII literals, so the Latin-1 conversion gives the same text; value()
    // takes the parsed amount out of the parse result.
    return Currency::parse(QString::fromLatin1(text)).value();
}

TEST(OrderItemJson, WritesEveryFieldInOrderUnderTheServersNames)
{
    // Every field gets a non-default value, so a member left at its default or written from
    // another field shows up as a mismatch.
    TOrderItem item;
    item.OrderId = 9001;
    item.Count = 2;
    item.TicketTypeId = 100101;
    item.RankId = 1;
    item.ProductPrice = money("32.5");
    item.SalePrice = money("30");
    item.BookPrice = money("1");
    // Four decimals: the expectation checks that the fourth digit is written rather than rounded
    // to cents.
    item.BTW = money("2.6835");
    item.SortOrder = 4;
    item.Ticketname = QStringLiteral("Volwassene");
    item.Prio = 1;
    item.ShowId = 1001;
    item.ShowTitle = QStringLiteral("Romeo en Julia");
    item.ExtraInfo = QStringLiteral("rij 4");
    item.CapacityIsUnlimited = true;
    item.DoUpdateExisting = true;
    item.OrgOrderDetailId = 77;
    item.ExternalTypeId = 3;
    item.ExternalRef1 = QStringLiteral("ref-1");
    item.ExternalRef2 = QStringLiteral("ref-2");
    item.DiscountedDealId = 15;
    item.DiscountedDealIdPercentage = money("12.5");
    item.RevenueType = int(TRevenueType::rtOwnUse);
    // Stored as the enum converted to int; the expected revenueType of 3 is that enum's value.
    item.PasId = 8;
    item.IsShopProduct = true;

    // The keys are lower-camel forms of the field names, odd ones such as bTW included, in the
    // class's own field order.
    expectMembers(item.ToJson(), {
                                     {"orderId", 9001},
                                     {"count", 2},
                                     {"ticketTypeId", 100101},
                                     {"rankId", 1},
                                     {"productPrice", 32.5},
                                     {"salePrice", 30},
                                     {"bookPrice", 1},
                                     {"bTW", 2.6835},
                                     {"sortOrder", 4},
                                     {"ticketname", "Volwassene"},
                                     {"prio", 1},
                                     {"showId", 1001},
                                     {"showTitle", "Romeo en Julia"},
                                     {"extraInfo", "rij 4"},
                                     {"capacityIsUnlimited", true},
                                     {"doUpdateExisting", true},
                                     {"orgOrderDetailId", 77},
                                     {"externalTypeId", 3},
                                     {"externalRef1", "ref-1"},
                                     {"externalRef2", "ref-2"},
                                     {"discountedDealId", 15},
                                     {"discountedDealIdPercentage", 12.5},
                                     {"revenueType", 3},
                                     {"pasId", 8},
                                     {"isShopProduct", true},
                                 });
}

TEST(OrderItemJson, ANewItemIsNoShopProductAndUpdatesNothing)
{
    // A default-constructed item still writes every member, 25 as in the full test, with false
    // flags, a zero price and an empty name rather than missing keys.
    const OrderedJson json = TOrderItem().ToJson();
    EXPECT_EQ(json.at("isShopProduct"), false);
    EXPECT_EQ(json.at("doUpdateExisting"), false);
    EXPECT_EQ(json.at("salePrice"), 0);
    EXPECT_EQ(json.at("ticketname"), "");
    EXPECT_EQ(json.size(), 25u);
}

TEST(OrderItemJson, RevenueTypeAndShopProductGoOutAsNumberAndBoolean)
{
    TOrderItem item;
    item.RevenueType = 2;
    item.IsShopProduct = true;
    // toJsonBody gives the bytes that are sent; finding "revenueType":2 with no space after the
    // colon shows the body is compact and the field is a JSON number, not a quoted string.
    const std::string body = toJsonBody(item.ToJson()).toStdString();
    EXPECT_NE(body.find("\"revenueType\":2"), std::string::npos) << body;
    EXPECT_NE(body.find("\"isShopProduct\":true"), std::string::npos) << body;
}

TEST(OrderItemJson, TextsOutsideAsciiTravelAsEscapes)
{
    TOrderItem item;
    item.Ticketname = QStringLiteral("Caf\u00e9 \u20ac");
    const QByteArray body = toJsonBody(item.ToJson());
    EXPECT_TRUE(body.contains("\"ticketname\":\"Caf\\u00e9 \\u20ac\"")) << body.toStdString();
}

// One parameter of the currency suite: the amount's decimal text and the exact dump expected for
// it.
struct JsonAmountCase {
    const char *amount;
    const char *json;
};

// gtest calls this to print a parameter in failure messages; printing only the amount keeps them
// short.
void PrintTo(const JsonAmountCase &c, std::ostream *os) { *os << c.amount; }

class CurrencyJson : public ::testing::TestWithParam<JsonAmountCase> {};

// Each amount is parsed and written back, and the dump must equal the given text, so 10 goes out
// without a fraction and 1.2345 keeps all four decimals.
TEST_P(CurrencyJson, KeepsTheExactDigits)
{
    EXPECT_EQ(CurrencyToJson(money(GetParam().amount)).dump(), GetParam().json);
}

// The cases cover zero, a whole amount, one and two decimals, a negative, four decimals and a
// nine-digit whole part with cents.
INSTANTIATE_TEST_SUITE_P(OrderClasses, CurrencyJson,
                         ::testing::Values(JsonAmountCase{"0", "0"}, JsonAmountCase{"10", "10"}, JsonAmountCase{"12.5", "12.5"},
                                           JsonAmountCase{"0.1", "0.1"}, JsonAmountCase{"0.07", "0.07"},
                                           JsonAmountCase{"-3.25", "-3.25"}, JsonAmountCase{"1.2345", "1.2345"},
                                           JsonAmountCase{"123456789.99", "123456789.99"}));

// The dates are set without a time zone and expected with the same clock time followed by Z, so
// the wall-clock time is written as it is, not converted; milliseconds go out as three digits, 120
// as .120.
TEST(OrderDetailJson, WritesEveryFieldInOrderWithDatesAsWallClock)
{
    TOrderDetail d;
    d.PriceIsEditable = true;
    d.WalletTypeId = 2;
    d.Location = QStringLiteral("Grote Zaal");
    d.TicketId = 55;
    d.ShowDateTimeStart = QDateTime(QDate(2026, 12, 12), QTime(20, 15));
    d.VAT = money("2.68");
    d.RoommapSection = QStringLiteral("Balkon");
    d.OrderDateTime = QDateTime(QDate(2026, 12, 1), QTime(9, 30, 5, 120));
    d.RoommapRow = QStringLiteral("4");
    d.RankName = QStringLiteral("1e rang");
    d.BookedBackIn = 0;
    d.ShowTitle = QStringLiteral("Romeo en Julia");
    d.ShowId = 1001;
    d.ExternalType = 1;
    d.TicketTypeName = QStringLiteral("Volwassene");
    d.Count = -1;
    d.TicketTaken = true;
    d.MinutesBlockagePrinting = 30;
    d.VisitorHouseNumber = QStringLiteral("12a");
    d.Barcode = QStringLiteral("0042");
    d.OrderItemId = 3;
    d.VisitorName = QStringLiteral("Jansen");
    d.ExtraInfo = QStringLiteral("x");
    d.HasRoommap = true;
    d.TicketScanStatus = QStringLiteral("N");
    d.Note = QStringLiteral("note");
    d.RankId = 1;
    d.IsShopProduct = false;
    d.VisitorEmail = QStringLiteral("j@example.nl");
    d.TotalPrice = money("-32.5");
    d.OrderIsPayed = true;
    d.TicketTypeId = 100101;
    d.VisitorPhone1 = QStringLiteral("0612345678");
    d.VisitorZip = QStringLiteral("1234 AB");
    d.ExternalRef2 = QStringLiteral("r2");
    d.RoommapSeat = QStringLiteral("17");
    d.VistorId = 501;
    d.OrderId = 9001;
    d.ExternalRef1 = QStringLiteral("r1");
    d.SalePrice = money("32.5");
    d.IsProduct = false;
    d.PackageId = 6;
    d.OrderStatus = 3;
    d.IsRebook = true;
    d.CancelExternalType = true;

    // The order differs from TOrderItem's because each class writes its own sequence; vistorId
    // keeps the field's spelling as it stands.
    expectMembers(d.ToJson(), {
                                  {"priceIsEditable", true},
                                  {"walletTypeId", 2},
                                  {"location", "Grote Zaal"},
                                  {"ticketId", 55},
                                  {"showDateTimeStart", "2026-12-12T20:15:00.000Z"},
                                  {"vAT", 2.68},
                                  {"roommapSection", "Balkon"},
                                  {"orderDateTime", "2026-12-01T09:30:05.120Z"},
                                  {"roommapRow", "4"},
                                  {"rankName", "1e rang"},
                                  {"bookedBackIn", 0},
                                  {"showTitle", "Romeo en Julia"},
                                  {"showId", 1001},
                                  {"externalType", 1},
                                  {"ticketTypeName", "Volwassene"},
                                  {"count", -1},
                                  {"ticketTaken", true},
                                  {"minutesBlockagePrinting", 30},
                                  {"visitorHouseNumber", "12a"},
                                  {"barcode", "0042"},
                                  {"orderItemId", 3},
                                  {"visitorName", "Jansen"},
                                  {"extraInfo", "x"},
                                  {"hasRoommap", true},
                                  {"ticketScanStatus", "N"},
                                  {"note", "note"},
                                  {"rankId", 1},
                                  {"isShopProduct", false},
                                  {"visitorEmail", "j@example.nl"},
                                  {"totalPrice", -32.5},
                                  {"orderIsPayed", true},
                                  {"ticketTypeId", 100101},
                                  {"visitorPhone1", "0612345678"},
                                  {"visitorZip", "1234 AB"},
                                  {"externalRef2", "r2"},
                                  {"roommapSeat", "17"},
                                  {"vistorId", 501},
                                  {"orderId", 9001},
                                  {"externalRef1", "r1"},
                                  {"salePrice", 32.5},
                                  {"isProduct", false},
                                  {"packageId", 6},
                                  {"orderStatus", 3},
                                  {"isRebook", true},
                                  {"cancelExternalType", true},
                              });
}

TEST(OrderDetailJson, AnUnsetDateGoesOutAsTheZeroDate)
{
    const OrderedJson json = TOrderDetail().ToJson();
    // An unset date is written as a fixed zero date in the same format, not as null or an empty
    // string.
    EXPECT_EQ(json.at("showDateTimeStart"), "1899-12-30T00:00:00.000Z");
    EXPECT_EQ(json.at("orderDateTime"), "1899-12-30T00:00:00.000Z");
}

TEST(OrderPaymentJson, WritesItsFiveMembersInOrder)
{
    TOrderPayment payment;
    payment.ExternalTypeId = 4;
    payment.PaymentTypeId = 2;
    payment.Amount = money("65.1");
    payment.ExternalRef2 = QStringLiteral("terminal 7");
    payment.ExternalRef1 = QStringLiteral("auth 123");
    // ExternalRef2 goes out before ExternalRef1; the order follows the class, not the numbering in
    // the names.
    expectMembers(payment.ToJson(), {
                                        {"externalTypeId", 4},
                                        {"paymentTypeId", 2},
                                        {"amount", 65.1},
                                        {"externalRef2", "terminal 7"},
                                        {"externalRef1", "auth 123"},
                                    });
}

} // namespace
