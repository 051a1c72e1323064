// How one answer of a card charge is read, and the units a balance shows.

#include "visitors/GiftCardChargeRules.h"

#include <gtest/gtest.h>

// Only status 200 with a parsed object not flagged hasError counts as Charged, and member names
// match in any letter case. A 200 with hasError true is Refused. Any other status, a transport
// error, a broken body or a JSON list is Unknown.
TEST(GiftCardChargeRules, OnlyAClear200WithoutErrorIsACharge)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QString transportError;
        TChargeOutcome outcome;
    };
    const Case cases[] = {
        {"charged", 200, R"({"chargeAmount":2.5,"prevBalance":10,"currentBalance":7.5,"hasError":false})", {},
         TChargeOutcome::Charged},
        {"members in any case", 200, R"({"CHARGEAMOUNT":2.5,"PrevBalance":10,"currentbalance":7.5})", {},
         TChargeOutcome::Charged},
        {"refused", 200, R"({"hasError":true,"message":"Onvoldoende saldo."})", {}, TChargeOutcome::Refused},
        {"500 after the work", 500, R"({"hasError":false})", {}, TChargeOutcome::Unknown},
        {"404", 404, R"({"hasError":true,"message":"x"})", {}, TChargeOutcome::Unknown},
        {"connection dropped", 0, {}, QStringLiteral("De verbinding is verbroken."), TChargeOutcome::Unknown},
        {"broken body", 200, R"({"hasError":fal)", {}, TChargeOutcome::Unknown},
        {"a list", 200, "[]", {}, TChargeOutcome::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TChargeAnswer answer = ReadChargeAnswer(c.status, c.body, c.transportError);
        EXPECT_EQ(int(answer.Outcome), int(c.outcome));
        // Reason is empty exactly when the charge went through, and set for both refusals and
        // unknown outcomes.
        EXPECT_EQ(answer.Reason.isEmpty(), c.outcome == TChargeOutcome::Charged);
    }
    // Amounts come as numbers and become Currency in cents: 2.5 becomes 250, 10 becomes 1000, 7.5
    // becomes 750.
    const TChargeAnswer charged = ReadChargeAnswer(200, R"({"CHARGEAMOUNT":2.5,"PrevBalance":10,"currentbalance":7.5})", {});
    EXPECT_EQ(charged.Result.ChargeAmount, Currency::fromCents(250));
    EXPECT_EQ(charged.Result.PrevBalance, Currency::fromCents(1000));
    EXPECT_EQ(charged.Result.CurrentBalance, Currency::fromCents(750));
    // For a refusal, Reason is the server's message.
    EXPECT_EQ(ReadChargeAnswer(200, R"({"hasError":true,"message":"Onvoldoende saldo."})", {}).Reason,
              QStringLiteral("Onvoldoende saldo."));
}

// UnitsText divides the balance by the unit amount and writes it with a comma decimal, dropping
// trailing zeros: 875 / 250 gives "3,5" and 100 / 300 gives "0,3333". A unit of zero or below
// gives an empty text.
TEST(GiftCardChargeRules, BalancesReadInUnits)
{
    struct Case {
        qint64 balanceCents;
        int unitCents;
        const char *units;
    };
    const Case cases[] = {{1000, 250, "4"}, {750, 250, "3"}, {875, 250, "3,5"}, {0, 250, "0"},
                          {100, 300, "0,3333"}, {1000, 0, ""}, {1000, -5, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(UnitsText(Currency::fromCents(c.balanceCents), c.unitCents), QString::fromLatin1(c.units));
    }
    // Both balances are shown in units, 1000 / 250 = 4 and 750 / 250 = 3, and there is no
    // charged-amount line.
    EXPECT_EQ(UnitChargeStatusBlock(QStringLiteral("VXU-1"), Currency::fromCents(1000), Currency::fromCents(750), 250),
              QStringLiteral("Afwaardering kaart: VXU-1 \nVorig: 4 \nNieuw: 3 \n\n"));
    // A payment row's block shows money as money, thousands and a balance below zero included.
    EXPECT_EQ(PaymentChargeStatusBlock(QStringLiteral("GC-9"), Currency::fromCents(125000), Currency::fromCents(100000),
                                       Currency::fromCents(-25000)),
              QStringLiteral("Afwaardering kaart: GC-9 \nAfwaardering: € 1.250,00 \nVorig: € 1.000,00 \nNieuw: € -250,00 \n\n"));
}
