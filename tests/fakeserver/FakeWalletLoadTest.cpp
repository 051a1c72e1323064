// A wallet sold in a finished order carries its value: the card's balance rises by what was
// paid for its line, a reservation loads nothing, and a line of another card leaves it alone.

#include "RawClientFixture.h"

#include "DemoResources.h"
#include "FakeMoney.h"
#include "FakeOrders.h"
#include "FakeState.h"

#include <gtest/gtest.h>

namespace {

class FakeWalletLoad : public RawClientFixture {
protected:
    void SetUp() override
    {
        RawClientFixture::SetUp();
        registerDemoResources(server);
    }

    FakeState &state() { return server.state(); }

    // The demo's variable-price gift card product (show 303), topped up for `cents`.
    int sellTopUp(int orderId, const QString &cardNumber, int cents, int externalType = 2)
    {
        fakeorders::AddItem item;
        item.orderId = orderId;
        item.count = 1;
        item.showId = 303;
        item.ticketTypeId = 30301;
        item.salePriceCents = cents;
        item.externalTypeId = externalType;
        item.externalRef1 = cardNumber;
        int id = orderId;
        const QString refusal = fakeorders::addItem(state(), item, &id);
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        return id;
    }

    QString commit(int orderId, int paymentTypeId, int cents)
    {
        fakeorders::Commit commit;
        commit.orderId = orderId;
        for (const FakeOrderLine *line : fakeorders::linesOf(state(), orderId))
            commit.orderItemIds.append(line->orderItemId);
        commit.payments.append({paymentTypeId, cents, 0, {}, {}});
        int status = -1;
        return fakeorders::commitOrder(state(), commit, &status);
    }

    QString balance(const char *code) { return state().cards.find(3, QString::fromLatin1(code))->currentBalance; }
};

TEST_F(FakeWalletLoad, AFinishedOrderLoadsWhatWasPaidOntoTheCard)
{
    const QString before = balance("W-0501-7731");
    const int orderId = sellTopUp(0, QStringLiteral("W-0501-7731"), 3000);
    ASSERT_GT(orderId, 0);
    ASSERT_TRUE(commit(orderId, 1, 3000).isEmpty());
    EXPECT_EQ(balance("W-0501-7731"), amountText(*amountCents(before) + 3000));
    EXPECT_FALSE(state().cards.find(3, QStringLiteral("W-0501-7731"))->needsActivation);
}

TEST_F(FakeWalletLoad, AReservationOrAnotherCardsLineLoadsNothing)
{
    const QString before = balance("W-0501-7731");
    const int reserved = sellTopUp(0, QStringLiteral("W-0501-7731"), 3000);
    ASSERT_TRUE(commit(reserved, 7, 0).isEmpty());    // payment type 7: a reservation
    EXPECT_EQ(balance("W-0501-7731"), before);

    const int other = sellTopUp(0, QStringLiteral("W-9999-0000"), 1500);
    ASSERT_TRUE(commit(other, 1, 1500).isEmpty());
    EXPECT_EQ(balance("W-0501-7731"), before);
}

} // namespace
