// The payment dialog's total line and its OK button, and the payment types it offers.

#include "payments/PaymentDialogRules.h"

#include <gtest/gtest.h>

TEST(PaymentDialogRules, TotalLineAndOk)
{
    struct Case {
        int remainingCents;
        bool right, invalidCard;
        QString text;
        bool positive, ok;
        QString message;
    };
    const Case cases[] = {
        {0, false, false, QStringLiteral("Nog te verrekenen: ") + Currency().toDisplayText(), true, true, {}},
        // One cent short: the difference with the opposite sign; OK only with the right.
        {1, false, false, QStringLiteral("Uitbetalen / verrekenen: ") + Currency::fromCents(-1).toDisplayText(), false,
         false, {}},
        {1, true, false, QStringLiteral("Uitbetalen / verrekenen: ") + Currency::fromCents(-1).toDisplayText(), false,
         true, {}},
        {-1, true, false, QStringLiteral("Uitbetalen / verrekenen: ") + Currency::fromCents(1).toDisplayText(), false,
         true, {}},
        // An unusable card blocks OK whatever is left to pay.
        {0, true, true, QStringLiteral("Nog te verrekenen: ") + Currency().toDisplayText(), true, false,
         QStringLiteral("Verwijder de ongeldige kaart.")},
        {-500, true, true, QStringLiteral("Uitbetalen / verrekenen: ") + Currency::fromCents(500).toDisplayText(), false,
         false, QStringLiteral("Verwijder de ongeldige kaart.")},
    };
    for (const Case &c : cases) {
        const TPaymentTotalState state = PaymentTotalState(Currency::fromCents(c.remainingCents), c.right, c.invalidCard);
        EXPECT_EQ(state.Text, c.text) << c.remainingCents;
        EXPECT_EQ(state.Positive, c.positive) << c.remainingCents;
        EXPECT_EQ(state.OkEnabled, c.ok) << c.remainingCents << c.right << c.invalidCard;
        EXPECT_EQ(state.Message, c.message) << c.remainingCents;
    }
}

TEST(PaymentDialogRules, OfferedTypesSkipReservationAndWaitingListWithoutOne)
{
    const QList<int> all = {1, 2, 7, 10, 4};
    EXPECT_EQ(OfferedPaymentTypeIds(all, false), (QList<int>{1, 2, 4}));
    EXPECT_EQ(OfferedPaymentTypeIds(all, true), (QList<int>{1, 2, 10, 4}));
}
