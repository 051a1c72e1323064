// The rules of the card scan: how a scanned code is read, when a unit card may serve a line,
// what an InterSolve card is charged, and the card state of the scanned lines.

#include "platform/MemTable.h"
#include "visitors/ScanUnitCardsRules.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanUnitCardsRules, ScannedCodes)
{
    struct Case {
        TGiftCardKind kind;
        const char *code;
        const char *leadingDigits;
        const char *expected;
    };
    const QList<Case> cases = {
        // A unit card loses its printed prefix in any case.
        {TGiftCardKind::VeltrixWalletAsUnit, "VXU-0505-0001", "", "U-0505-0001"},
        {TGiftCardKind::VeltrixWalletAsUnit, "vxU-0505-0001", "", "U-0505-0001"},
        {TGiftCardKind::VeltrixWalletAsUnit, "vXu-1", "", "u-1"},
        {TGiftCardKind::VeltrixWalletAsUnit, "  VX12 ", "", "12"},
        {TGiftCardKind::VeltrixWalletAsUnit, "U-1", "", "U-1"},
        // Only unit cards carry it; other kinds keep the letters.
        {TGiftCardKind::InterSolveBGL, "vx34", "", "vx34"},
        {TGiftCardKind::Cineville, "VX34", "", "VX34"},
        // Leading digits go in front unless the code already starts with them.
        {TGiftCardKind::InterSolveCoupon, "34", "12", "1234"},
        {TGiftCardKind::InterSolveCoupon, "1234", "12", "1234"},
        {TGiftCardKind::InterSolveCoupon, "34", " 12 ", "1234"},
        {TGiftCardKind::InterSolveCoupon, "34", "  ", "34"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ScannedCardCode(c.kind, QString::fromLatin1(c.code), QString::fromLatin1(c.leadingDigits)),
                  QString::fromLatin1(c.expected))
            << c.code << " / " << c.leadingDigits;
    }
}

TEST(ScanUnitCardsRules, UnitCardVerdicts)
{
    auto scan = [](bool found, int perUnit, int cardType, int lineType, const char *balance, int lines) {
        TUnitCardScan s;
        s.TypeFound = found;
        s.AmountPerUnit = perUnit;
        s.CardTypeId = cardType;
        s.LineWalletTypeId = lineType;
        s.Balance = *Currency::parse(QString::fromLatin1(balance));
        s.LinesWithThisCode = lines;
        return s;
    };
    struct Case {
        TUnitCardScan scan;
        TUnitCardVerdict verdict;
        int units;
    };
    const QList<Case> cases = {
        {scan(false, 250, 1, 1, "10.00", 1), TUnitCardVerdict::TypeNotFound, 4},
        // A gift card's type has no unit amount: never divided by, never a unit card.
        {scan(true, 0, 2, 2, "12.50", 1), TUnitCardVerdict::NotAUnitCard, 0},
        {scan(true, -5, 2, 2, "12.50", 1), TUnitCardVerdict::NotAUnitCard, 0},
        {scan(true, 250, 1, 3, "10.00", 1), TUnitCardVerdict::WrongWalletType, 4},
        {scan(true, 250, 1, 1, "0.00", 1), TUnitCardVerdict::NoUnits, 0},
        {scan(true, 250, 1, 1, "2.49", 1), TUnitCardVerdict::NoUnits, 0},
        // One unit serves one ticket; a second line with the same card is refused.
        {scan(true, 250, 1, 1, "2.50", 1), TUnitCardVerdict::Ok, 1},
        {scan(true, 250, 1, 1, "2.50", 2), TUnitCardVerdict::UnitsInsufficient, 1},
        {scan(true, 250, 1, 1, "7.49", 2), TUnitCardVerdict::Ok, 2},
        {scan(true, 250, 1, 1, "10.00", 4), TUnitCardVerdict::Ok, 4},
        {scan(true, 250, 1, 1, "7.50", 4), TUnitCardVerdict::UnitsInsufficient, 3},
    };
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(CheckUnitCard(cases[i].scan), cases[i].verdict) << "case " << i;
        EXPECT_EQ(UnitCardUnits(cases[i].scan), cases[i].units) << "case " << i;
    }
    EXPECT_EQ(UnitCardRefusalLabel(TUnitCardVerdict::UnitsInsufficient),
              "Alle strippen van deze kaart opgeteld zijn niet voldoende.");
    EXPECT_EQ(UnitCardRefusalLineMessage(TUnitCardVerdict::NotAUnitCard), "Kaart niet correct.");
    EXPECT_EQ(UnitCardRefusalLineMessage(TUnitCardVerdict::WrongWalletType), "Kaart niet correct.");
    EXPECT_EQ(UnitCardRefusalLineMessage(TUnitCardVerdict::NoUnits), "Er staat geen saldo op de kaart.");
    EXPECT_TRUE(UnitCardRefusalLabel(TUnitCardVerdict::Ok).isEmpty());
}

TEST(ScanUnitCardsRules, InterSolveChargeAmounts)
{
    auto money = [](const char *text) { return *Currency::parse(QString::fromLatin1(text)); };
    struct Case {
        TGiftCardKind kind;
        const char *sale;
        const char *booking;
        TCouponVoucher voucher;
        const char *balance;
        const char *expected;
    };
    const QList<Case> cases = {
        // A fixed voucher's value is in cents, on top of the price.
        {TGiftCardKind::InterSolveCoupon, "10.00", "1.00", {false, 350}, "0", "13.50"},
        // A percentage in hundredths of a percent: 10 %.
        {TGiftCardKind::InterSolveCoupon, "20.00", "1.00", {true, 1000}, "0", "22.00"},
        {TGiftCardKind::InterSolveCoupon, "3.33", "1.00", {true, 1250}, "0", "3.7463"},
        // A free line with a 100 % voucher counts from its booking price.
        {TGiftCardKind::InterSolveCoupon, "0.00", "1.50", {true, 10000}, "0", "3.00"},
        {TGiftCardKind::InterSolveCoupon, "0.00", "1.50", {true, 5000}, "0", "0.00"},
        {TGiftCardKind::InterSolveGiftCardMusea, "15.00", "1.00", {}, "27.50", "27.50"},
        {TGiftCardKind::InterSolveBGL, "12.75", "1.00", {}, "99.00", "12.75"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InterSolveChargeAmount(c.kind, money(c.sale), money(c.booking), c.voucher, money(c.balance)),
                  money(c.expected))
            << c.sale << " " << c.expected;
    }
}

class ScanLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : {"ExternalRef1", "ExternalRef2", "InternalCardMessage", "InterSolveChosenVoucherTitle"})
            table.addField(QString::fromLatin1(name), FieldType::String, 250);
        for (const char *name : {"OrderItemId", "InternalCardAmountPerUnit", "ExternalType"})
            table.addField(QString::fromLatin1(name), FieldType::Integer);
        for (const char *name : {"InternalCardOk", "IsChecked"})
            table.addField(QString::fromLatin1(name), FieldType::Boolean);
        table.open();
    }

    void add(int id, const char *code, const char *reference, bool ok)
    {
        table.append();
        table.setValue(QStringLiteral("OrderItemId"), id);
        table.setValue(QStringLiteral("ExternalRef1"), QString::fromLatin1(code));
        table.setValue(QStringLiteral("ExternalRef2"), QString::fromLatin1(reference));
        table.setValue(QStringLiteral("InternalCardOk"), ok);
        table.setValue(QStringLiteral("IsChecked"), true);
        table.post();
    }

    MemTable table;
    TScanUnitCardsLines lines{table};
};

TEST_F(ScanLinesTest, MarkingKeepsWhatTheServerHolds)
{
    add(1, "CV1", "V9001", true);
    add(2, " CV1 ", "", false);
    add(3, "U-1", "", false);
    EXPECT_EQ(lines.CountWithCode(QStringLiteral("CV1 ")), 2);
    EXPECT_EQ(lines.CountWithCode(QString()), 0);
    EXPECT_FALSE(lines.AllValidated());
    EXPECT_TRUE(lines.AnyValidated());

    // A failure never undoes a validation the server made.
    ASSERT_TRUE(lines.Locate(1));
    lines.MarkFailed(QStringLiteral("Fout"));
    EXPECT_TRUE(lines.CurrentValidated());
    EXPECT_EQ(table.asString(QStringLiteral("InternalCardMessage")), "Fout");

    ASSERT_TRUE(lines.Locate(3));
    lines.MarkValidated(QString(), 250, true, QString(), 1);
    EXPECT_EQ(table.asInteger(QStringLiteral("InternalCardAmountPerUnit")), 250);
    EXPECT_EQ(table.asInteger(QStringLiteral("ExternalType")), 1);

    // Cancel: the code of a line with a reference stays, the others are cleared.
    lines.ResetAllForCancel();
    EXPECT_FALSE(lines.AnyValidated());
    ASSERT_TRUE(lines.Locate(1));
    EXPECT_EQ(lines.CurrentCode(), "CV1");
    ASSERT_TRUE(lines.Locate(3));
    EXPECT_EQ(lines.CurrentCode(), "");
    EXPECT_EQ(table.asInteger(QStringLiteral("InternalCardAmountPerUnit")), 0);
    EXPECT_FALSE(lines.Locate(4));
}

TEST_F(ScanLinesTest, RemovingEveryLineLeavesNothingToValidate)
{
    add(1, "", "", false);
    table.setFilterText(QStringLiteral("IsChecked = 1"));
    table.setFiltered(true);
    EXPECT_FALSE(lines.AllValidated());
    lines.RemoveCurrent();
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(lines.AllValidated());
    EXPECT_FALSE(lines.AnyValidated());
}

} // namespace
