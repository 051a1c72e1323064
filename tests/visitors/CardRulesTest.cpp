// The cards module's pure rules: units on a unit card, new card codes, masking and refusing
// codes, the order-line filters and the card body of "SaveCard".

#include "platform/Currency.h"
#include "platform/MemTable.h"
#include "support/TestSupport.h"
#include "visitors/CardRules.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The balance is text so Currency::parse decides the rounding. amountPerUnit is in cents.
struct UnitsCase {
    const char *description;
    const char *balance;
    int amountPerUnit;
    int units;
};

// Prints the description when a case fails.
void PrintTo(const UnitsCase &c, std::ostream *os) { *os << c.description; }

class CardUnitsLeftTest : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(CardUnitsLeftTest, BalanceInCentsDividedByTheUnit)
{
    const UnitsCase &c = GetParam();
    // parse returns an optional, which is dereferenced because each case's text is valid. The
    // balance in cents is divided by the unit with the remainder dropped, so 1250 / 250 = 5 and
    // 749 / 250 = 2.
    EXPECT_EQ(CardUnitsLeft(*Currency::parse(QString::fromLatin1(c.balance)), c.amountPerUnit), c.units);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CardUnitsLeftTest,
    ::testing::Values(UnitsCase{"12.50 at 250 gives 5", "12.50", 250, 5},
                      UnitsCase{"7.49 at 250 gives 2, the part unit dropped", "7.49", 250, 2},
                      UnitsCase{"a unit of 0 gives 0", "12.50", 0, 0},
                      UnitsCase{"a negative unit gives 0", "12.50", -250, 0},
                      UnitsCase{"half a cent rounds to the even cent upwards", "4.995", 250, 2},
                      UnitsCase{"half a cent rounds to the even cent, also down", "2.485", 1, 248},
                      UnitsCase{"more than half a cent rounds up", "2.4951", 250, 1},
                      UnitsCase{"an empty card has no units", "0", 250, 0}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// The type id is zero-padded to at least four digits. The GUID follows with its hyphens removed
// and its braces kept, so 4 + 34 = 38 characters.
TEST(CardCode, TypeIdPaddedToFourDigitsThenTheGuidWithoutHyphens)
{
    const QString guid = QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    const QString code = CardCodeFromTypeId(7, guid);
    EXPECT_EQ(code, QStringLiteral("0007{0A1B2C3D4E5F60718293A4B5C6D7E8F9}"));
    EXPECT_EQ(code.size(), 38);
    // Five-digit ids are not cut.
    EXPECT_EQ(CardCodeFromTypeId(12345, guid).size(), 39);
    EXPECT_TRUE(CardCodeFromTypeId(12345, guid).startsWith(QStringLiteral("12345{")));
}

// Every character but the last four becomes '*'. "VXW-0501-7731" has 13 characters, so it gives 9
// stars and the last four. Four characters or fewer become all stars, and empty stays empty. In
// the shown tail, CR and LF become '?'.
TEST(CardCode, NeverLoggedInFull)
{
    EXPECT_EQ(MaskCardCode(QStringLiteral("VXW-0501-7731")), QStringLiteral("*********7731"));
    EXPECT_EQ(MaskCardCode(QStringLiteral("1234")), QStringLiteral("****"));
    EXPECT_EQ(MaskCardCode(QString()), QString());
    EXPECT_EQ(MaskCardCode(QStringLiteral("VXW-0501\r\n")), QStringLiteral("******01??"));
}

// Printable text passes, non-ASCII letters included. CR, LF, tab and DEL are each refused with a
// text that starts with the label the caller passed, followed by "bevat".
TEST(CardCode, ControlCharactersAreRefusedWithADutchText)
{
    EXPECT_TRUE(CardHeaderValueRefusal(QStringLiteral("VXW-0501-7731"), QStringLiteral("De kaartcode")).isEmpty());
    EXPECT_TRUE(CardHeaderValueRefusal(QStringLiteral("kaart é"), QStringLiteral("De kaartcode")).isEmpty());
    for (const QString &bad : {QStringLiteral("VXW\r\nX-Evil: 1"), QStringLiteral("VXW\n"), QStringLiteral("VX\tW"),
                               QStringLiteral("VX") + QChar(0x7f)}) {
        const QString refusal = CardHeaderValueRefusal(bad, QStringLiteral("De kaartcode"));
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("De kaartcode bevat"))) << refusal.toStdString();
    }
}

// Order lines as the filters see them.
class CardOrderLineFilterTest : public ::testing::Test {
protected:
    // Builds the order-line table with just the fields the filter text names, in the column order
    // of the rows added below.
    void SetUp() override
    {
        for (const auto &[name, type] : std::initializer_list<std::pair<const char *, FieldType>>{
                 {"Name", FieldType::String},        {"IsChecked", FieldType::Boolean},
                 {"IsProduct", FieldType::Boolean},  {"CancelExternalType", FieldType::Boolean},
                 {"BookedBackIn", FieldType::Integer}, {"Count", FieldType::Integer},
                 {"TicketTypeId", FieldType::Integer}, {"WalletTypeId", FieldType::Integer},
                 {"IntersolveIssuedVoucherId", FieldType::String}})
            lines.addField(QString::fromLatin1(name), type);
        // The table is opened before any record is appended.
        lines.open();
        //         name            checked product cancel bookedBack count ticketType wallet voucher
        add({"cineville", true, false, false, 0, 1, 11, 0, QVariant()});
        add({"unit", true, false, false, 0, 1, 20, 1, QVariant()});
        add({"coupon", true, false, false, 0, 1, 21, 0, "V-100"});
        // An empty voucher string, unlike the coupon's "V-100", is not picked by the coupon
        // filter.
        add({"empty voucher", true, false, false, 0, 1, 21, 0, ""});
        add({"museum B", true, false, false, 0, 1, 32, 0, QVariant()});
        add({"bgl", true, false, false, 0, 1, 41, 0, QVariant()});
        // Each of the last five rows breaks exactly one common condition: unchecked, product,
        // booked back, cancelled or count 0. No filter may pick any of them.
        add({"unchecked unit", false, false, false, 0, 1, 20, 1, QVariant()});
        add({"unit product", true, true, false, 0, 1, 20, 1, QVariant()});
        add({"booked back unit", true, false, false, 7, 1, 20, 1, QVariant()});
        add({"cancelled unit", true, false, true, 0, 1, 20, 1, QVariant()});
        add({"no count unit", true, false, false, 0, 0, 20, 1, QVariant()});
    }

    // ASSERT in a void helper only ends this call. The fatal failure is still recorded on the
    // test.
    void add(const QVariantList &values) { ASSERT_TRUE(lines.appendRecord(values)); }

    // Sets the filter text and records a parse error with its reason. It then lists the Name of
    // each row that passes and switches filtering off again, so the next call starts from all
    // rows.
    QStringList selected(const QString &filter)
    {
        EXPECT_TRUE(lines.setFilterText(filter)) << filter.toStdString() << ": " << lines.filterError().toStdString();
        lines.setFiltered(true);
        QStringList names;
        for (int row = 0; row < lines.recordCount(); ++row)
            names << lines.valueAt(row, QStringLiteral("Name")).toString();
        lines.setFiltered(false);
        return names;
    }

    MemTable lines;
    // The first-kind id 11, museum ids 31–33 and last-kind id 41. Only 11, 32 and 41 occur among
    // the rows, which is how the museum filter's single hit is told apart.
    TCardTicketTypeIds member{11, {31, 32, 33}, 41};
};

TEST_F(CardOrderLineFilterTest, EachKindSelectsItsOwnOpenLines)
{
    // Each kind picks only its own open row. The museum filter lists three ids, but only type 32
    // ("museum B") is present.
    EXPECT_EQ(selected(CardOrderLineFilter(TGiftCardKind::Cineville, member)), QStringList{"cineville"});
    EXPECT_EQ(selected(CardOrderLineFilter(TGiftCardKind::VeltrixWalletAsUnit, member)), QStringList{"unit"});
    EXPECT_EQ(selected(CardOrderLineFilter(TGiftCardKind::InterSolveCoupon, member)), QStringList{"coupon"});
    EXPECT_EQ(selected(CardOrderLineFilter(TGiftCardKind::InterSolveGiftCardMusea, member)),
              QStringList{"museum B"});
    EXPECT_EQ(selected(CardOrderLineFilter(TGiftCardKind::InterSolveBGL, member)), QStringList{"bgl"});
}

TEST_F(CardOrderLineFilterTest, TheTextAsTheServerSideFiltersWroteIt)
{
    // Five common conditions joined with "and", then the kind's own condition with its ids joined
    // by commas and no spaces.
    EXPECT_EQ(CardOrderLineFilter(TGiftCardKind::InterSolveGiftCardMusea, member),
              QStringLiteral("(IsChecked = 1) and (IsProduct = 0) and (CancelExternalType = false) and "
                             "(BookedBackIn = 0) and (Count > 0) and (TicketTypeId in (31,32,33))"));
}

TEST_F(CardOrderLineFilterTest, AMemberWithoutIdsGivesAValidFilterThatSelectsNothing)
{
    // With all ids 0, and with a default-built id set, each filter still parses but selects
    // nothing, because no row has type 0.
    const TCardTicketTypeIds none{0, {0, 0, 0}, 0};
    for (TGiftCardKind kind : {TGiftCardKind::Cineville, TGiftCardKind::InterSolveGiftCardMusea,
                               TGiftCardKind::InterSolveBGL})
        EXPECT_TRUE(selected(CardOrderLineFilter(kind, none)).isEmpty());
    EXPECT_TRUE(selected(CardOrderLineFilter(TGiftCardKind::InterSolveGiftCardMusea, TCardTicketTypeIds{})).isEmpty());
}

TEST_F(CardOrderLineFilterTest, KindsWithoutAConditionGiveTheCommonPartAlone)
{
    // A kind with no condition of its own keeps the common part alone. The six open rows pass and
    // the five rows that break it stay out.
    EXPECT_EQ(selected(CardOrderLineFilter(TGiftCardKind::VeltrixWalletAsWallet, member)),
              (QStringList{"cineville", "unit", "coupon", "empty voucher", "museum B", "bgl"}));
}

TEST(GiftCardBody, MembersInTheOrderTheServerReadsThem)
{
    TGiftCardInfo card;
    card.Id = QStringLiteral("W-1001");
    card.typeId = 2;
    card.vxProductId = 303;
    card.voucherId = QStringLiteral("0");
    card.vxVisitorId = 501;
    card.refPos = 9007199254740993LL;  // beyond a double's exact integers
    card.minActivationValue = Currency::fromUnits(10);
    card.maxActivationValue = Currency::fromUnits(250);
    card.minReloadValue = *Currency::parse(QStringLiteral("5.5"));
    card.maxReloadValue = Currency::fromUnits(500);
    card.maxDevalueAmount = *Currency::parse(QStringLiteral("0.1"));
    card.cardStatusDescription = QStringLiteral("Actief");
    card.message = QStringLiteral("Café \"De Kaart\"\n");
    card.isRechargable = true;
    card.needsActivation = false;
    card.Name = QStringLiteral("Anna");
    card.code = QStringLiteral("VXW-0501-7731");
    card.tagDecimal = 3523459421.0;
    card.hasVouchers = false;
    card.currentBalance = *Currency::parse(QStringLiteral("12.50"));
    card.birthDay = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
    card.validUntil = QDateTime();

    const QByteArray body = toJsonBody(GiftCardInfoToJson(card));
    EXPECT_EQ(body.toStdString(),
              "{\"Id\":\"W-1001\",\"typeId\":2,\"vxProductId\":303,\"voucherId\":\"0\",\"vxVisitorId\":501,"
              "\"refPos\":9007199254740993,\"minActivationValue\":10,\"maxActivationValue\":250,"
              "\"minReloadValue\":5.5,\"maxReloadValue\":500,\"maxDevalueAmount\":0.1,"
              "\"cardStatusDescription\":\"Actief\",\"message\":\"Caf\\u00e9 \\\"De Kaart\\\"\\n\","
              "\"isRechargable\":true,\"needsActivation\":false,\"Name\":\"Anna\",\"code\":\"VXW-0501-7731\","
              "\"tagDecimal\":3523459421,\"hasVouchers\":false,\"currentBalance\":12.5,"
              "\"birthDay\":\"2026-01-02T03:04:05.006Z\",\"validUntil\":\"1899-12-30T00:00:00.000Z\"}");
}

TEST(GiftCardBody, ANewCardHasTheFixedValuesOfACreation)
{
    const QDateTime now(QDate(2026, 12, 12), QTime(20, 30));
    const QDateTime validUntil(QDate(2027, 12, 12), QTime(23, 59, 59));
    // The code is trimmed and Id is empty. voucherId is "0", the card needs activation, is not
    // rechargeable and has balance 0. birthDay takes the passed time. The same 22 members as a
    // full card body are written.
    const OrderedJson json = GiftCardInfoToJson(NewGiftCardInfo(QStringLiteral("  0002{ABC}  "), 2, validUntil, now));
    EXPECT_EQ(json["Id"], "");
    EXPECT_EQ(json["typeId"], 2);
    EXPECT_EQ(json["voucherId"], "0");
    EXPECT_EQ(json["needsActivation"], true);
    EXPECT_EQ(json["isRechargable"], false);
    EXPECT_EQ(json["code"], "0002{ABC}");
    EXPECT_EQ(json["currentBalance"], 0);
    EXPECT_EQ(json["birthDay"], "2026-12-12T20:30:00.000Z");
    EXPECT_EQ(json["validUntil"], "2027-12-12T23:59:59.000Z");
    EXPECT_EQ(json.size(), 22u);
}

// First name, last name, then the trimmed infix, with single spaces. An infix of only blanks adds
// nothing, not even a trailing space.
TEST(CardOwner, FullNameIsFirstLastThenTheInfix)
{
    EXPECT_EQ(CardOwnerFullName(QStringLiteral("Anna"), QStringLiteral(" de "), QStringLiteral("Vries")),
              QStringLiteral("Anna Vries de"));
    EXPECT_EQ(CardOwnerFullName(QStringLiteral("Pieter"), QStringLiteral("  "), QStringLiteral("Jansen")),
              QStringLiteral("Pieter Jansen"));
}

} // namespace
