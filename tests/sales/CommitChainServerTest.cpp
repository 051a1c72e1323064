// The commit chain against the fake server: a sale is paid, committed once, and told.

#include "core/DmMainOrderFixture.h"
#include "sales/CommitChain.h"

using namespace ordertest;
using testsupport::waitUntil;

namespace {

// A host that agrees to nothing and offers no processing mode, with cash (type 1) as the hot
// payment. It records every text it is told and counts busy overlays, print starts and resets
// after a commit. Print keeps the print toggle off.
class ServerHost : public ICommitChainHost {
public:
    QStringList Told;
    int Busy = 0;
    int Printed = 0;
    int Resets = 0;
    bool Print = false;

    bool SelectProductForProcessingModus() const override { return false; }
    int HotButtonPaymentTypeId() const override { return 1; }
    bool PrintToggleEnabled() const override { return true; }
    QString Setting(const QString &) const override { return {}; }
    bool HasRight(TRolls) const override { return false; }
    void ShowSimpleMessage(const QString &text) override { Told << text; }
    void ShowTitledMessage(const QString &text, const QString &) override { Told << text; }
    void ShowConfirm(const QString &text, const QString &, const QString &, std::function<void()>) override { Told << text; }
    void Notify(const QString &text, TNotificationType) override { Told << text; }
    bool OpenDialog(TMainDialogKind, const QVariantHash &, std::function<void()>) override { return false; }
    void ShowBusy() override { ++Busy; }
    void HideBusy() override {}
    bool PrintTogglePressed() const override { return Print; }
    void StartPrinting() override { ++Printed; }
    void ShowPassPrintingIfAny(int) override {}
    void ShowReservationNumber(const QString &text) override { Told << text; }
    void ResetAfterCommit() override { ++Resets; }
};

// Gives the till one payment type, 1 "Contant", which the host's hot button pays with.
class CommitChainServer : public DmMainOrderFixture {
protected:
    void SetUp() override
    {
        DmMainOrderFixture::SetUp();
        ASSERT_TRUE(main->TablePaymentTypes->fillFromJson(
            QJsonValue(QJsonArray{QJsonObject{{"id", 1}, {"name", "Contant"}, {"isInCurrentKassa", true}}}), QString()));
    }
};

// Paid in cash with print off: told twice (processed, then not printed), the cash row reached
// the server with the order, and a second press while the server answers commits nothing more.
TEST_F(CommitChainServer, PaidOrderIsCommittedOnceAndTold)
{
    const FakeShow &show = eveningShow();
    addTickets(show, show.id * 100 + 1, 2);
    const int orderId = main->CurrentOrderId();
    ASSERT_GT(orderId, 0);
    main->OrderCalcTotals();
    const Currency total = main->CurrentSumSelectedOrderDetails;

    ServerHost host;
    TCommitChain chain(host);
    // Both runs stop at the commit step. The second runs while the first commit is still awaiting
    // the server, and the later checks of one busy overlay and one CommitOrder request show that
    // it sent nothing.
    EXPECT_EQ(int(chain.Run({}).Step), int(TCommitStep::Commit));
    EXPECT_EQ(int(chain.Run({}).Step), int(TCommitStep::Commit));
    // The reset after the commit marks the end of the chain.
    ASSERT_TRUE(waitUntil([&] { return host.Resets > 0; }));

    EXPECT_EQ(host.Busy, 1);
    EXPECT_EQ(server->requestsFor("CommitOrder").size(), 1);
    // With printing off, the second message repeats the first and adds that nothing was printed.
    const QStringList expected = {QStringLiteral("Kaarten verwerkt. De bestelling is afgerond."),
                                  QStringLiteral("Kaarten verwerkt. De bestelling is afgerond. Niet geprint.")};
    EXPECT_EQ(host.Told, expected);
    EXPECT_EQ(host.Printed, 0);
    EXPECT_EQ(main->LastCommitedOrderId, orderId);

    // Exactly one payment row of the order reaches the server: type 1 for the whole total, written
    // as invariant text.
    int rows = 0;
    for (const FakeOrderPayment &payment : server->state().orderPayments) {
        if (payment.orderId != orderId)
            continue;
        ++rows;
        EXPECT_EQ(payment.paymentTypeId, 1);
        EXPECT_EQ(payment.amount, total.toInvariantText());
    }
    EXPECT_EQ(rows, 1);
}

} // namespace
