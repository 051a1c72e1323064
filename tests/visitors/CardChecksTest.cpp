// The card steps an order still needs, per card kind, as tables of order states.

#include "visitors/CardChecks.h"

#include <gtest/gtest.h>

namespace {

// Builds a checked order line with count 1 of the given ticket type. The card is not validated
// unless cardOk is true. The name "Type N" is the one the rebook refusal quotes.
TCardCheckLine ticket(int ticketTypeId, bool cardOk = false)
{
    TCardCheckLine line;
    line.IsChecked = true;
    line.Count = 1;
    line.TicketTypeId = ticketTypeId;
    line.InternalCardOk = cardOk;
    line.TicketTypeName = QStringLiteral("Type %1").arg(ticketTypeId);
    return line;
}

// A type 5 line on wallet type 3. cardOk and complete move it through the open, validated and
// charged cases below.
TCardCheckLine unitTicket(bool cardOk = false, bool complete = false)
{
    TCardCheckLine line = ticket(5);
    line.WalletTypeId = 3;
    line.InternalCardOk = cardOk;
    line.InternalCardIsComplete = complete;
    return line;
}

// Every card option is on. Type 51 fills Ids.Cineville, 61–63 the museum ids and 71 Ids.BglA. The
// order has status 3 unless a case passes another status, as "paid" does with 0.
TCardChecks checks(QList<TCardCheckLine> lines, int status = 3)
{
    TCardChecks c;
    c.Context.HasVeltrixWallet = c.Context.HasCinevilleCard = c.Context.HasInterSolve = c.Context.HasCardCinemaDutch = true;
    c.Context.Ids.Cineville = 51;
    c.Context.Ids.Musea = {61, 62, 63};
    c.Context.Ids.BglA = 71;
    c.Context.HasOrder = true;
    c.Context.OrderStatus = status;
    c.Lines = std::move(lines);
    return c;
}

// Holds one state and the expected answer to each of the five questions AnswersPerKind asks, in
// the same order.
struct LineCase {
    const char *name;
    TCardChecks state;
    bool validateUnits, chargeUnits, cineville, musea, bgl;
};

// Makes gtest print the case's name, not its bytes, when a case fails.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class CardLineChecks : public ::testing::TestWithParam<LineCase> {};

// Every case asks all five questions, so a state that should answer one question cannot quietly
// answer another.
TEST_P(CardLineChecks, AnswersPerKind)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(c.state.MemberHasWalletAndNeedsToValidateUnitCards(), c.validateUnits);
    EXPECT_EQ(c.state.MemberHasWalletAndNeedsToChargeUnitCards(), c.chargeUnits);
    EXPECT_EQ(c.state.MemberHasCinevilleAndNeedsToCharge(), c.cineville);
    EXPECT_EQ(c.state.MemberHasMuseaCardsToRedeem(), c.musea);
    EXPECT_EQ(c.state.MemberHasBGLCardsToRedeem(), c.bgl);
}

TCardChecks reservation()
{
    // The same lines as "open", but marked as a reservation. The table expects all five answers to
    // be false.
    TCardChecks c = checks({unitTicket(), ticket(51), ticket(62), ticket(71)});
    c.Context.HotIsReservation = true;
    return c;
}

TCardChecks withoutOptions()
{
    // Three of the four options are cleared while HasCardCinemaDutch stays on. The table still
    // expects all five answers to be false for these lines.
    TCardChecks c = checks({unitTicket(), ticket(51), ticket(62), ticket(71)});
    c.Context.HasVeltrixWallet = c.Context.HasCinevilleCard = c.Context.HasInterSolve = false;
    return c;
}

TCardCheckLine unchecked(TCardCheckLine line)
{
    line.IsChecked = false;
    return line;
}

// A museum line with ExternalRef2 set. The "museumWithVoucher" case expects no museum card to be
// asked for it.
TCardCheckLine museumWithRef(TCardCheckLine line)
{
    line.ExternalRef2 = QStringLiteral("V-1");
    return line;
}

// "open" asks for every kind. In "validated" each line's card is ok, so only the unit charge is
// left. In "charged" the unit line is also complete, so nothing is left. "unchecked" lines count
// for nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CardLineChecks,
    ::testing::Values(
        LineCase{"open", checks({unitTicket(), ticket(51), ticket(62), ticket(71)}), true, false, true, true, true},
        LineCase{"validated", checks({unitTicket(true), ticket(51, true), ticket(62, true), ticket(71, true)}), false,
                 true, false, false, false},
        LineCase{"charged", checks({unitTicket(true, true)}), false, false, false, false, false},
        // A paid order asks no unit card, but still Cineville, museum and BGL cards.
        LineCase{"paid", checks({unitTicket(), ticket(51), ticket(62), ticket(71)}, 0), false, false, true, true, true},
        LineCase{"reservation", reservation(), false, false, false, false, false},
        LineCase{"noOptions", withoutOptions(), false, false, false, false, false},
        LineCase{"unchecked", checks({unchecked(unitTicket()), unchecked(ticket(51))}), false, false, false, false, false},
        LineCase{"museumWithVoucher", checks({museumWithRef(ticket(62))}), false, false, false, false, false}),
    [](const ::testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// One payment per row: type 2 answers the wallet question and type 10 the cinema card question. In
// these rows the third question is true for every row with a positive amount, whether or not the
// row was validated or charged.
TEST(CardPaymentChecks, OnlyValidatedUnchargedPositiveRowsOfTheType)
{
    struct Row {
        bool ok, complete;
        int type;
        int cents;
        bool wallet, cinema, toChargeOrRegister;
    };
    const Row rows[] = {
        {true, false, 2, 500, true, false, true},
        {true, false, 10, 500, false, true, true},
        {true, true, 2, 500, false, false, true},    // already charged
        {true, false, 2, 0, false, false, false},    // nothing to charge
        {false, false, 2, 500, false, false, true},  // not validated
    };
    for (const Row &row : rows) {
        TCardChecks c = checks({});
        // The braces fill the payment in the order ok, complete, type id, amount.
        c.Payments = {{row.ok, row.complete, row.type, Currency::fromCents(row.cents)}};
        EXPECT_EQ(c.MemberHasWalletAndNeedsToChargeWallet(), row.wallet) << row.type << " " << row.cents;
        EXPECT_EQ(c.MemberHasDutchCinemaCardAndNeedsToChargeCard(), row.cinema) << row.type;
        EXPECT_EQ(c.MemberHasExternalToChargeOrToRegister(), row.toChargeOrRegister) << row.type;
    }
}

TEST(CardRebookChecks, CountsMarksAndNeverWipesAScannedCard)
{
    // Cineville first, before any count.
    {
        TCardChecks c = checks({ticket(51)});
        QString error;
        // A line of type 51, the id in Ids.Cineville, is refused with that kind's own text before
        // any count is compared.
        EXPECT_FALSE(c.ValidateRebookTicketsOnExternals(true, error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cineville kaarten kunnen niet worden omgeboekt.")));
    }
    // Two unit tickets rebooked to one: refused with the ticket type name.
    {
        TCardCheckLine old1 = unitTicket(), old2 = unitTicket();
        old1.IsRebook = old2.IsRebook = true;
        TCardChecks c = checks({unitTicket()});
        // Two old rows rebooked to one new line of the same type are unequal counts. The refusal
        // quotes the ticket type name built by ticket().
        c.RebookRows = {old1, old2};
        QString error;
        EXPECT_FALSE(c.ValidateRebookTicketsOnExternals(true, error));
        EXPECT_EQ(error, QStringLiteral("Tickets die betaald zijn met externe kaarten, zoals 'Type 5' kunnen alleen "
                                        "worden omgeboekt naar een gelijk aantal kaarten van hetzelfde type."));
    }
    // Equal counts mark the new lines; a second run keeps the marks and a scanned card.
    {
        TCardCheckLine old = unitTicket();
        old.IsRebook = true;
        TCardCheckLine scanned = ticket(62, true);  // a museum card a scan dialog validated
        TCardChecks c = checks({unitTicket(), scanned});
        c.RebookRows = {old};
        QString error;
        // With one old row and one new row of the same type, the new unit line is marked to cancel
        // its external type and counted as validated.
        ASSERT_TRUE(c.ValidateRebookTicketsOnExternals(true, error));
        EXPECT_TRUE(c.Lines[0].CancelExternalType);
        EXPECT_TRUE(c.Lines[0].InternalCardOk);
        // A second run keeps the first run's marks and does not clear the museum line's
        // InternalCardOk set by the scan.
        ASSERT_TRUE(c.ValidateRebookTicketsOnExternals(true, error));
        EXPECT_TRUE(c.Lines[0].InternalCardOk);
        EXPECT_TRUE(c.Lines[1].InternalCardOk);
        // Because the rebooked unit line is now ok, no unit card validation is asked any more.
        EXPECT_FALSE(c.MemberHasWalletAndNeedsToValidateUnitCards());
    }
    // No rebook: nothing is touched.
    {
        TCardChecks c = checks({ticket(62, true)});
        QString error;
        // With false for the first argument there is no rebook: the call succeeds and leaves the
        // validated line as it was.
        EXPECT_TRUE(c.ValidateRebookTicketsOnExternals(false, error));
        EXPECT_TRUE(c.Lines[0].InternalCardOk);
    }
}

} // namespace
