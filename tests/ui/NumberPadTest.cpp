/*
 * Tests the number pad at two levels. Parameterised cases drive TNumberPadInput directly and check
 * its text, its selection and the verdict of a commit. A fixture opens a TfrmEditNumber as a modal
 * sub-form of a host form, then checks clicks, typed keys, focus, messages and commits through the
 * real widgets. Each KeysCase replays its lambda on a fresh input, and each CommitCase sets a text
 * and calls CommitCurrency. The dialog tests collect committed amounts through OnCommitAmount and
 * answer questions through the scripted message boxes.
 */
#include "core/NumberPadInput.h"
#include "ui/uFormNumberPad.h"
#include "ui/uSimpleTextDialog.h"
#include "ui/TLComponents.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using testsupport::HostForm;
using testsupport::ScriptedMessageBoxes;

namespace {

// --- The input rules, without widgets -------------------------------------------------------

struct KeysCase {
    // Printed by PrintTo and used by caseName for the test name, so a failure shows this label and
    // not a dump of the struct.
    const char *name;
    // Calls replayed on a fresh input; some lambdas also check the return of Type, so a refused
    // key fails inside the replay.
    std::function<void(TNumberPadInput &)> keys;
    QString text;
    // Whether the whole text ends selected; a selected text is replaced by the next digit or
    // separator, as DigitReplacesSelection and TypedSeparatorReplacesSelection show.
    bool selected;
};
// gtest finds this overload by argument-dependent lookup, so a failing case prints its name only.
void PrintTo(const KeysCase &c, std::ostream *os) { *os << c.name; }

class NumberPadKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(NumberPadKeysTest, KeysChangeTheBoxAsTheCashierExpects)
{
    // A new input per case, so no text or selection carries over between cases.
    TNumberPadInput input;
    GetParam().keys(input);
    EXPECT_EQ(input.Text(), GetParam().text);
    EXPECT_EQ(input.IsSelected(), GetParam().selected);
}

// 1250 cents, shown as "12,50"; the starting amount of most key cases and of the dialog fixture.
const Currency amount12_5 = Currency::fromCents(1250);

// The expected texts fix the rules: init shows two decimals with a comma, no thousands separator,
// all selected; a second separator is ignored (3, sep, sep, 5 gives "3,5"); both Backspace to
// empty and Clear give "0,00" selected; PlusMin on "-12,50" strips the minus.
INSTANTIATE_TEST_SUITE_P(
    Keys, NumberPadKeysTest,
    ::testing::Values(
        KeysCase{"InitShowsTwoDecimalsSelected", [](auto &in) { in.InitCurrencyInput(amount12_5); }, "12,50", true},
        KeysCase{"InitRoundsToCents", [](auto &in) { in.InitCurrencyInput(Currency::fromRaw(123456)); }, "12,35", true},
        KeysCase{"InitNoThousandsSeparator", [](auto &in) { in.InitCurrencyInput(Currency::fromUnits(1234)); },
                 "1234,00", true},
        KeysCase{"DigitReplacesSelection", [](auto &in) { in.InitCurrencyInput(amount12_5); in.Digit(7); }, "7", false},
        KeysCase{"DigitsAppend",
                 [](auto &in) { in.InitCurrencyInput(amount12_5); in.Digit(7); in.Digit(0); }, "70", false},
        KeysCase{"SeparatorOnce",
                 [](auto &in) { in.InitCurrencyInput(amount12_5); in.Digit(3); in.Separator(); in.Separator(); in.Digit(5); },
                 "3,5", false},
        KeysCase{"FullRestoresInitialAmount",
                 [](auto &in) { in.InitCurrencyInput(amount12_5); in.Digit(9); in.Full(); }, "12,50", true},
        KeysCase{"PlusMinPutsMinusInFront",
                 [](auto &in) { in.InitCurrencyInput(amount12_5); in.PlusMin(); }, "-12,50", false},
        KeysCase{"PlusMinRemovesEveryMinus",
                 [](auto &in) { in.SetText("-12,50"); in.PlusMin(); }, "12,50", false},
        KeysCase{"BackspaceRemovesLast", [](auto &in) { in.SetText("12,50"); in.Backspace(); }, "12,5", false},
        KeysCase{"BackspaceToEmptyClears", [](auto &in) { in.SetText("7"); in.Backspace(); }, "0,00", true},
        KeysCase{"ClearGivesZeroSelected", [](auto &in) { in.SetText("45"); in.Clear(); }, "0,00", true},
        KeysCase{"TypedDotBecomesSeparator",
                 [](auto &in) { in.SetText("4"); in.Type(u'.'); in.Type(u'5'); }, "4,5", false},
        KeysCase{"SecondTypedSeparatorRefused",
                 [](auto &in) { in.SetText("4,5"); EXPECT_FALSE(in.Type(u',')); EXPECT_FALSE(in.Type(u'.')); }, "4,5",
                 false},
        KeysCase{"TypedSeparatorReplacesSelection",
                 [](auto &in) { in.InitCurrencyInput(amount12_5); in.Type(u','); in.Type(u'5'); }, ",5", false},
        KeysCase{"TypedMinusTogglesLeadingMinus",
                 [](auto &in) { in.SetText("12"); in.Type(u'-'); in.Type(u'3'); }, "-123", false},
        KeysCase{"TypedMinusOverSelectionStartsNegative",
                 [](auto &in) { in.InitCurrencyInput(amount12_5); in.Type(u'-'); in.Type(u'4'); }, "-4", false},
        KeysCase{"LettersRefused",
                 [](auto &in) { in.SetText("12"); EXPECT_FALSE(in.Type(u'a')); EXPECT_FALSE(in.Type(u'e')); }, "12",
                 false},
        KeysCase{"NumberModeOnlyDigits",
                 [](auto &in) {
                     // In number mode only digits are accepted, both typed and from the pad keys.
                     in.SetEditType(TEditType::enNumber);
                     EXPECT_TRUE(in.Type(u'4'));
                     EXPECT_FALSE(in.Type(u','));
                     EXPECT_FALSE(in.Type(u'-'));
                     // Separator and PlusMin do nothing here, so the text goes from "4" straight
                     // to "42".
                     in.Separator();
                     in.PlusMin();
                     in.Digit(2);
                 },
                 "42", false},
        KeysCase{"NumberModeClearDoesNothing",
                 [](auto &in) { in.SetEditType(TEditType::enNumber); in.SetText("5"); in.Clear(); }, "5", false}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

// One commit check: the text typed, the verdict, the amount (an empty Currency when refused or
// asking) and the text the box holds afterwards.
struct CommitCase {
    const char *name;
    QString text;
    TNumberPadInput::TCommitKind kind;
    Currency amount;
    // Commit rewrites the box even when it refuses: "12000" becomes "12000,00" and is still
    // refused.
    QString normalised;
};
void PrintTo(const CommitCase &c, std::ostream *os) { *os << c.name; }

class NumberPadCommitTest : public ::testing::TestWithParam<CommitCase> {};

TEST_P(NumberPadCommitTest, CommitNormalisesAndChecksTheAmount)
{
    TNumberPadInput input;
    input.SetText(GetParam().text);
    // One call gives both the verdict and the amount, and normalises the text in place.
    const TNumberPadInput::TCommit commit = input.CommitCurrency();
    EXPECT_EQ(commit.Kind, GetParam().kind);
    EXPECT_EQ(commit.Amount, GetParam().amount);
    EXPECT_EQ(input.Text(), GetParam().normalised);
}

using K = TNumberPadInput::TCommitKind;
// The limit 10000,00 is inclusive: "10000" commits, "10000,01" is refused, and "-12000" is refused
// as well. Zero and minus zero ask for confirmation instead of committing. "1-2" is refused yet
// still padded to "1-2,00". Zeros past the cents are cut ("3,4500" to "3,45"), but a nonzero third
// decimal is refused.
INSTANTIATE_TEST_SUITE_P(
    Amounts, NumberPadCommitTest,
    ::testing::Values(CommitCase{"Plain", "7", K::Commit, Currency::fromUnits(7), "7,00"},
                      // A digit past the cents is part of a cent: refused, never cut to 3,45.
                      CommitCase{"PartOfACentRefused", "3,456", K::Refused, Currency(), "3,456"},
                      CommitCase{"ZerosPastTheCentsCut", "3,4500", K::Commit, Currency::fromCents(345), "3,45"},
                      CommitCase{"DecimalPadded", "3,4", K::Commit, Currency::fromCents(340), "3,40"},
                      CommitCase{"Negative", "-12,50", K::Commit, Currency::fromCents(-1250), "-12,50"},
                      CommitCase{"AtLimit", "10000", K::Commit, Currency::fromUnits(10000), "10000,00"},
                      CommitCase{"AboveLimit", "12000", K::Refused, Currency(), "12000,00"},
                      CommitCase{"JustAboveLimit", "10000,01", K::Refused, Currency(), "10000,01"},
                      CommitCase{"NegativeBeyondLimit", "-12000", K::Refused, Currency(), "-12000,00"},
                      CommitCase{"ZeroAsks", "0,00", K::ConfirmZero, Currency(), "0,00"},
                      CommitCase{"MinusZeroAsks", "-0", K::ConfirmZero, Currency(), "-0,00"},
                      CommitCase{"NotANumber", "1-2", K::Refused, Currency(), "1-2,00"}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

// --- The dialog -----------------------------------------------------------------------------

class NumberPadDialogTest : public ::testing::Test {
protected:
    // Sets the callback before the pad shows, so every test sees its commits; show comes last, so
    // the focus test checks the state after showing.
    void SetUp() override
    {
        // The pad is a modal sub-form of the host form; the first test checks that the host's
        // modal mask is gone after OK.
        pad = TFormBase::CreateModalSubForm<TfrmEditNumber>(host.get());
        pad->InitCurrencyInput(QStringLiteral("Cola"), amount12_5);
        pad->OnCommitAmount = [this](Currency amount) { commits.append(amount); };
        pad->show();
    }

    HostForm host;
    // Records each message box shown; the tests read Shown() and answer the open question with
    // AnswerPending.
    ScriptedMessageBoxes boxes;
    // A QPointer goes null if the pad is deleted; the zero test checks it before using the pad
    // again after answering No.
    QPointer<TfrmEditNumber> pad;
    // Every amount passed to OnCommitAmount, in order; it stays empty while the pad refuses or a
    // question is open.
    QList<Currency> commits;
};

// Init fills the label and the box and selects the whole amount.
TEST_F(NumberPadDialogTest, KeypadSevenReplacesTheAmountAndOkCommitsIt)
{
    EXPECT_EQ(pad->lblProductName->text(), QStringLiteral("Cola"));
    EXPECT_EQ(pad->EditNumber->text(), QStringLiteral("12,50"));
    EXPECT_EQ(pad->EditNumber->selectedText(), QStringLiteral("12,50"));
    EXPECT_TRUE(pad->lblCurrencySymbol->isVisible());
    EXPECT_EQ(pad->btnKeypadCommaSep->text(), QStringLiteral(","));

    // Keypad 7 replaces the selected "12,50".
    QTest::mouseClick(pad->btnKeypad[7], Qt::LeftButton);
    EXPECT_EQ(pad->EditNumber->text(), QStringLiteral("7"));
    // OK commits exactly once and closes the pad.
    QTest::mouseClick(pad->btnKeypadOK, Qt::LeftButton);
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits.first(), Currency::fromUnits(7));
    EXPECT_TRUE(pad->IsClosing());
    EXPECT_FALSE(host->IsFormModalMaskShown());
}

// A name with tags and an ampersand must appear literally; the label's text format is PlainText,
// so no markup or link is rendered.
TEST_F(NumberPadDialogTest, ProductNameFromTheServerIsShownAsWrittenNotAsMarkup)
{
    const QString name = QStringLiteral("<b>Wijn</b> & <a href=\"x\">bier</a>");
    pad->InitCurrencyInput(name, amount12_5);
    EXPECT_EQ(pad->lblProductName->textFormat(), Qt::PlainText);
    EXPECT_EQ(pad->lblProductName->text(), name);
}

// Typing goes through the same input rules as the pad keys.
TEST_F(NumberPadDialogTest, TypingOnTheKeyboardFollowsTheSameRules)
{
    QTest::keyClick(pad->EditNumber, '7');
    EXPECT_EQ(pad->EditNumber->text(), QStringLiteral("7"));
    // The dot becomes the comma and the x is refused, giving "7,45".
    QTest::keyClicks(pad->EditNumber, QStringLiteral(".45x"));
    EXPECT_EQ(pad->EditNumber->text(), QStringLiteral("7,45"));
    // Return acts as OK and commits 745 cents.
    QTest::keyClick(pad->EditNumber, Qt::Key_Return);
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits.first(), Currency::fromCents(745));
}

// Polls, because the focus is read after the window has been shown.
TEST_F(NumberPadDialogTest, ShownThePadHasTheKeyboardWithTheAmountSelected)
{
    // The pad was filled before it showed; the OK button its base focuses must not keep it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == pad->EditNumber; }));
    EXPECT_EQ(pad->EditNumber->selectedText(), QStringLiteral("12,50"));
    QTest::keyClick(QApplication::focusWidget(), '7');
    EXPECT_EQ(pad->EditNumber->text(), QStringLiteral("7"));
    // A key typed while the OK button holds the focus still goes into the amount.
    pad->btnYes->setFocus();
    QTest::keyClick(QApplication::focusWidget(), '5');
    EXPECT_EQ(pad->EditNumber->text(), QStringLiteral("75"));
    EXPECT_EQ(QApplication::focusWidget(), pad->EditNumber);
}

// "15,007" has a third decimal. Return leaves no commit, the pad stays open, the text is kept, and
// one TSimpleTextDialog child shows the message.
TEST_F(NumberPadDialogTest, PartOfACentIsRefusedAndTheTypedTextStays)
{
    QTest::keyClicks(pad->EditNumber, QStringLiteral("15,007"));
    QTest::keyClick(pad->EditNumber, Qt::Key_Return);
    EXPECT_TRUE(commits.isEmpty());
    EXPECT_FALSE(pad->IsClosing());
    EXPECT_EQ(pad->EditNumber->text(), QStringLiteral("15,007"));
    auto messages = pad->findChildren<TSimpleTextDialog *>();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first()->Text(),
              QStringLiteral("Foutieve invoer: een bedrag heeft hoogstens twee cijfers achter de komma."));
    // Typing while the message stands goes to the message, not into the amount.
    QTest::keyClick(messages.first(), '9');
    // The box keeps its text while the message is open.
    EXPECT_EQ(pad->EditNumber->text(), QStringLiteral("15,007"));
}

// An amount above the limit is refused through the pad's own alert dialog, with its caption and
// image. No scripted message box is raised, so the refusal does not pass through the message-box
// path.
TEST_F(NumberPadDialogTest, TooLargeAmountIsRefusedWithAMessageAndThePadStays)
{
    QTest::keyClicks(pad->EditNumber, QStringLiteral("12000"));
    QTest::mouseClick(pad->btnKeypadOK, Qt::LeftButton);
    EXPECT_TRUE(commits.isEmpty());
    EXPECT_FALSE(pad->IsClosing());
    auto messages = pad->findChildren<TSimpleTextDialog *>();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first()->Text(), QStringLiteral("Foutieve invoer: geen bedrag. (max. 10000,00)"));
    EXPECT_EQ(messages.first()->Caption(), QStringLiteral("Invoer fout."));
    EXPECT_TRUE(messages.first()->IsAlertShown());
    EXPECT_TRUE(messages.first()->SVG2LinkedImage1->isVisible());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(NumberPadDialogTest, ZeroNeedsConfirmationAndNoKeepsThePadOpen)
{
    // Clear gives "0,00" selected.
    QTest::mouseClick(pad->btnKeypadClear, Qt::LeftButton);
    EXPECT_EQ(pad->EditNumber->text(), QStringLiteral("0,00"));
    // OK on zero asks a question instead of committing.
    QTest::mouseClick(pad->btnKeypadOK, Qt::LeftButton);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().Kind, TMessageBoxKind::Question);
    EXPECT_EQ(boxes.Shown().first().Text, QStringLiteral("Er is het bedrag 0,00 ingevuld. Weet u dit zeker?"));
    // The question is open: nothing is decided yet.
    EXPECT_TRUE(commits.isEmpty());
    // No: nothing is committed and the pad stays open.
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::No));
    EXPECT_TRUE(commits.isEmpty());
    ASSERT_TRUE(pad);
    EXPECT_FALSE(pad->IsClosing());

    // A second OK asks again; Yes commits a zero amount and closes the pad.
    QTest::mouseClick(pad->btnKeypadOK, Qt::LeftButton);
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Yes));
    ASSERT_EQ(commits.size(), 1);
    EXPECT_TRUE(commits.first().isZero());
    EXPECT_TRUE(pad->IsClosing());
}

// In number mode, OK fires OnOk and not the currency commit.
TEST_F(NumberPadDialogTest, NumberModeIsThePlainDialogOk)
{
    int oks = 0;
    pad->OnOk = [&] { ++oks; };
    pad->SetEditType(TEditType::enNumber);
    pad->EditNumber->clear();
    // The minus and the comma are refused, leaving "42".
    QTest::keyClicks(pad->EditNumber, QStringLiteral("4-2,"));
    EXPECT_EQ(pad->NumberText(), QStringLiteral("42"));
    EXPECT_FALSE(pad->lblCurrencySymbol->isVisible());
    // Enter acts as OK: OnOk fires once, nothing is committed, and the pad closes.
    QTest::keyClick(pad->EditNumber, Qt::Key_Enter);
    EXPECT_EQ(oks, 1);
    EXPECT_TRUE(commits.isEmpty());
    EXPECT_TRUE(pad->IsClosing());
}

} // namespace
