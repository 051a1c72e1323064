/*
 * Tests BarcodeForCardKind, which drops a leading upper-case VX from a scanned code only for the
 * two wallet card kinds. It also tests TformGetBarcode, the scan dialog that applies that rule
 * when Enter is pressed in its box or OK is clicked. The fixture opens the dialog as a modal
 * sub-form of a host form and collects each code passed to OnGetBarcode. The tests can then check
 * what was handed on and that the dialog stays open.
 */
#include "ui/uFormBarcode.h"
#include "ui/TLComponents.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::HostForm;

namespace {

// One table row: the code as scanned, the card kind, and the code expected back.
struct PrefixCase {
    const char *name;
    QString scanned;
    TGiftCardKind kind;
    QString handedOn;
};
// Lets gtest print the case name in failure messages instead of the struct's bytes.
void PrintTo(const PrefixCase &c, std::ostream *os) { *os << c.name; }

class BarcodePrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(BarcodePrefixTest, OnlyWalletCardsLoseTheirVxPrefix)
{
    EXPECT_EQ(BarcodeForCardKind(GetParam().scanned, GetParam().kind), GetParam().handedOn);
}

// The rows pin the rule's edges: the prefix match is case-sensitive, counts only at the start, and
// is kept for the non-wallet kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BarcodePrefixTest,
    ::testing::Values(PrefixCase{"WalletAsUnit", "VX1234", TGiftCardKind::VeltrixWalletAsUnit, "1234"},
                      PrefixCase{"WalletAsWallet", "VX1234", TGiftCardKind::VeltrixWalletAsWallet, "1234"},
                      PrefixCase{"CinevilleUnchanged", "VX1234", TGiftCardKind::Cineville, "VX1234"},
                      PrefixCase{"LowerCaseKept", "vx1234", TGiftCardKind::VeltrixWalletAsUnit, "vx1234"},
                      PrefixCase{"PrefixOnlyAtStart", "12VX34", TGiftCardKind::VeltrixWalletAsUnit, "12VX34"},
                      PrefixCase{"NoPrefix", "1234", TGiftCardKind::VeltrixWalletAsWallet, "1234"}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

class BarcodeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held in a QPointer so a test would see null if the dialog were freed; OnGetBarcode
        // appends each handed-on code to codes.
        dialog = TFormBase::CreateModalSubForm<TformGetBarcode>(host.get());
        dialog->GiftCardKind = TGiftCardKind::VeltrixWalletAsUnit;
        dialog->SetTitle(QStringLiteral("Wallet"));
        dialog->OnGetBarcode = [this](const QString &code) { codes.append(code); };
        dialog->show();
    }

    HostForm host;
    QPointer<TformGetBarcode> dialog;
    QStringList codes;
};

TEST_F(BarcodeDialogTest, ScannerEnterHandsOnTheStrippedCodeAndTheDialogStays)
{
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Scan barcode: Wallet"));
    EXPECT_EQ(dialog->lblScanText->text(), QStringLiteral("Scan uw barcode"));
    EXPECT_EQ(dialog->EditBarcode->placeholderText(), QStringLiteral("Barcode"));
    EXPECT_FALSE(dialog->lblMessage->isVisible());
    EXPECT_EQ(dialog->focusWidget(), dialog->EditBarcode);

    QTest::keyClicks(dialog->EditBarcode, QStringLiteral("VX1234"));
    EXPECT_TRUE(codes.isEmpty()) << "nothing is handed on before Enter";
    QTest::keyClick(dialog->EditBarcode, Qt::Key_Return);
    EXPECT_EQ(codes, QStringList{QStringLiteral("1234")});
    // The box is rewritten with the stripped code rather than cleared.
    EXPECT_EQ(dialog->EditBarcode->text(), QStringLiteral("1234"));
    // Handing on a code does not close the dialog; closing is left to whoever receives it.
    EXPECT_FALSE(dialog->IsClosing());
}

TEST_F(BarcodeDialogTest, OkHandsOnTheCodeByTheSameRule)
{
    dialog->EditBarcode->setText(QStringLiteral("VX777"));
    // The OK button goes through the same stripping, so VX777 arrives as 777.
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    EXPECT_EQ(codes, QStringList{QStringLiteral("777")});
    EXPECT_FALSE(dialog->IsClosing()) << "the caller closes the dialog";
}

} // namespace
