/*
 * Table-driven checks of the payment rules: how much a card payment may post against the card's
 * balance, the text the cashier sees when it is capped, and which payment names and amounts go to
 * the PIN terminal. applyCap chains the card rules as a posting would: it first calls
 * PaymentPaysWithCard to see whether the cap applies, then CardBalanceCap. It then folds the
 * verdict into a posted amount and a reported flag. Amounts are written as decimal strings and
 * turned into Currency with testsupport::euros.
 */
#include "core/PaymentRules.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using testsupport::euros;

// ------------------------------------------------------------------ the card-balance cap

struct CardCapCase {
    const char *description;
    int paymentTypeId;
    bool isWalletType;
    int cardCinemaPaymentTypeId;
    const char *card;
    const char *amount;
    const char *balance;
    const char *posted;   // the amount that is posted; nullptr: the row is refused
    bool reported;        // the cashier is told
};

void PrintTo(const CardCapCase &c, std::ostream *os) { *os << c.description; }

// Everything the cap decides for one row: whether it applies and what it leaves (nullopt:
// nothing may be posted).
std::pair<std::optional<Currency>, bool> applyCap(const CardCapCase &c)
{
    const Currency amount = euros(c.amount);
    // A row the cap does not apply to posts its amount unchanged and is not reported, such as cash
    // with a card number, a wallet type without a card, or type 0 when no card-cinema type is set.
    if (!PaymentPaysWithCard(c.paymentTypeId, c.isWalletType, c.cardCinemaPaymentTypeId, QString::fromLatin1(c.card)))
        return {amount, false};
    const TCardBalanceVerdict verdict = CardBalanceCap(amount, euros(c.balance));
    // Fits posts the amount quietly, Capped posts the verdict's amount and reports it, and Refused
    // posts nothing and reports it.
    switch (verdict.Verdict) {
    case TCardBalanceVerdict::Kind::Fits:
        return {verdict.Amount, false};
    case TCardBalanceVerdict::Kind::Capped:
        return {verdict.Amount, true};
    case TCardBalanceVerdict::Kind::Refused:
        return {std::nullopt, true};
    }
    return {};
}

class CardBalanceCapRule : public ::testing::TestWithParam<CardCapCase> {};

TEST_P(CardBalanceCapRule, PostsWhatTheCardHolds)
{
    const CardCapCase &c = GetParam();
    const auto [posted, reported] = applyCap(c);
    // nullptr means the row must be refused; gtest builds the streamed message only when the check
    // fails, so posted then holds a value to print.
    if (c.posted)
        EXPECT_EQ(posted, std::optional<Currency>(euros(c.posted)));
    else
        EXPECT_FALSE(posted.has_value()) << "posted " << posted->toDutchNumberText().toStdString();
    EXPECT_EQ(reported, c.reported);
}

// For example, 30.00 against a 12.50 balance posts 12.50 and is reported; a zero or negative
// balance is refused, and a -5.00 refund passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    PaymentRules, CardBalanceCapRule,
    ::testing::Values(
        CardCapCase{"wallet pays more than its balance", 12, true, 0, "VXW-1", "30.00", "12.50", "12.50", true},
        CardCapCase{"wallet within its balance", 12, true, 0, "VXW-1", "10.00", "12.50", "10.00", false},
        CardCapCase{"wallet exactly its balance", 12, true, 0, "VXW-1", "12.50", "12.50", "12.50", false},
        CardCapCase{"empty card is refused", 12, true, 0, "VXW-1", "5.00", "0", nullptr, true},
        CardCapCase{"one cent on the card pays one cent", 12, true, 0, "VXW-1", "5.00", "0.01", "0.01", true},
        CardCapCase{"wallet type without a card", 12, true, 0, "", "30.00", "12.50", "30.00", false},
        CardCapCase{"card-cinema type", 9, false, 9, "CC-77", "20.00", "7.25", "7.25", true},
        CardCapCase{"cash with a card number", 1, false, 9, "CC-77", "20.00", "7.25", "20.00", false},
        CardCapCase{"no card-cinema type never matches type 0", 0, false, 0, "CC-77", "20.00", "1.00", "20.00",
                    false},
        CardCapCase{"negative balance is refused, never paid out", 12, true, 0, "VXW-1", "5.00", "-2.00", nullptr, true},
        CardCapCase{"card-cinema card in debt is refused", 9, false, 9, "CC-77", "20.00", "-5.00", nullptr, true},
        CardCapCase{"refund below the balance", 12, true, 0, "VXW-1", "-5.00", "12.50", "-5.00", false}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST(PaymentRules, CapTextIsTheCashiersInstruction)
{
    EXPECT_EQ(CardBalanceCapText(),
              "Het saldo op de kaart is lager dan het te betalen bedrag. Vul aan met andere betaalwijze.");
}

// ------------------------------------------------------------------ PIN payments

struct PinCase {
    const char *description;
    const char *name;
    const char *amount;
    // The payment is already settled on the terminal.
    bool complete;
    bool isPin;
    bool forTerminal;
};

void PrintTo(const PinCase &c, std::ostream *os) { *os << c.description; }

class PinPaymentRule : public ::testing::TestWithParam<PinCase> {};

TEST_P(PinPaymentRule, NameAmountAndStateDecide)
{
    const PinCase &c = GetParam();
    const bool isPin = PaymentNameIsPin(QString::fromUtf8(c.name));
    EXPECT_EQ(isPin, c.isPin);
    // The terminal is used only for a PIN name with an amount above zero that is not yet complete,
    // so 0.01 qualifies while 0 and -4.00 do not.
    EXPECT_EQ(PaymentIsForPinTerminal(isPin, euros(c.amount), c.complete), c.forTerminal);
}

// The name must start with pin, in any case; a leading blank or pin later in the name does not
// count.
INSTANTIATE_TEST_SUITE_P(
    PaymentRules, PinPaymentRule,
    ::testing::Values(PinCase{"upper case", "PIN", "10.00", false, true, true},
                      PinCase{"mixed case with more", "Pinnen Foyer", "0.01", false, true, true},
                      PinCase{"already paid on the terminal", "pin", "10.00", true, true, false},
                      PinCase{"nothing to pay", "Pin", "0", false, true, false},
                      PinCase{"refund", "Pin", "-4.00", false, true, false},
                      PinCase{"pin later in the name", "Creditcard pin", "10.00", false, false, false},
                      PinCase{"leading blank", " pin", "10.00", false, false, false},
                      PinCase{"cash", "Contant", "10.00", false, false, false}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

} // namespace
