// A whole sale on the logged-in main window with the real payment dialogs: tickets sold, the
// payment split over cash and the cloud terminal (played by the fake server) or the serial PIN
// terminal (a pseudo-terminal), the order committed and its tickets printed on a network
// printer (a loopback listener). When the terminal's answer is lost, nothing is committed, and
// the retry charges and commits once.

#include "SaleWithTerminalFixture.h"

#include "payments/PinTerminalSimulator.h"
#include "payments/uFormPinExternal.h"
#include "payments/uFrmPin.h"

#include <QLabel>
#include <QLineEdit>

using namespace salestest;
using testsupport::waitUntil;

namespace {

class CommitEndToEnd : public SaleWithTerminal {
protected:
    // The cashier gives up on the PIN dialog and presses the pay button again: the commit's
    // chain runs from the top and opens the PIN dialog anew.
    template <class TPinDialog>
    QPointer<TPinDialog> commitAgainAfterClosing(QPointer<TPinDialog> pin, TTLButton *closeButton)
    {
        QTest::mouseClick(closeButton, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !pin; }));
        QTest::mouseClick(window->SaleScreen()->btnCommitOrder, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] {
            pin = window->findChild<TPinDialog *>();
            return pin && pin->Question->isVisible();
        }));
        return pin;
    }

    // The cloud terminal charges the card, its answer is lost and its status cannot be had (in
    // progress, or not found); then the cashier commits again and answers the question.
    void secondCommitAfterAnUnknownCloudOutcome(bool terminalCharged, bool statusNotFound = false)
    {
        start(true);
        const Currency total = sellTwoTickets();
        const int orderId = module->CurrentOrderId();
        const QString first = QStringLiteral("1%1").arg(orderId);
        FakeTerminalPayment lost;
        lost.loseAnswer = true;
        lost.statusInProgress = !statusNotFound;
        lost.statusNotFound = statusNotFound;
        fakeTerminal().nextPayments << lost;

        splitPayAndCommit();
        QPointer<TFormPinExternal> pin;
        ASSERT_TRUE(waitUntil([&] {
            pin = window->findChild<TFormPinExternal *>();
            return pin && pin->btnRetryPayment->isVisible();
        }));
        EXPECT_EQ(fakeTerminal().chargedServiceIds, QStringList({first}));
        EXPECT_TRUE(server->requestsFor("CommitOrder").isEmpty());

        const qsizetype terminalRequests = server->requestsFor("sync").size();
        pin = commitAgainAfterClosing(pin, pin->btnNo);
        ASSERT_TRUE(pin);
        EXPECT_EQ(server->requestsFor("sync").size(), terminalRequests) << "nothing goes to the terminal first";
        EXPECT_TRUE(server->requestsFor("CommitOrder").isEmpty());

        QTest::mouseClick(terminalCharged ? pin->Question->btnWasPaid : pin->Question->btnPayAgain, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return server->requestsFor("CommitOrder").size() == 1 && printer.allClosed(); }));
        testsupport::processDeferredDeletes();
        if (terminalCharged) {
            EXPECT_EQ(fakeTerminal().chargedServiceIds, QStringList({first}));
            EXPECT_EQ(server->requestsFor("sync").size(), terminalRequests);
        } else {
            EXPECT_EQ(fakeTerminal().chargedServiceIds, QStringList({first, QStringLiteral("2%1").arg(orderId)}));
            EXPECT_EQ(server->requestsFor("sync").size(), terminalRequests + 1);
        }
        const QList<FakeOrderPayment> payments = paymentsOf(orderId);
        ASSERT_EQ(payments.size(), 2);
        EXPECT_EQ(payments[1].paymentTypeId, Pin);
        EXPECT_EQ(payments[1].amount, (total - Currency::fromUnits(20)).toInvariantText());
        EXPECT_EQ(server->requestsFor("CommitOrder").size(), 1);
        EXPECT_FALSE(window->findChild<TFormPinExternal *>());
    }

};

TEST_F(CommitEndToEnd, SplitPaidOverCashAndTheCloudTerminalIsCommittedOnceAndItsTicketsPrinted)
{
    start(true);
    const Currency total = sellTwoTickets();
    ASSERT_GT(total, Currency::fromUnits(20));
    const int orderId = module->CurrentOrderId();
    ASSERT_TRUE(window->SaleScreen()->cbPrint->isChecked());

    splitPayAndCommit();
    ASSERT_TRUE(waitUntil([&] { return server->requestsFor("CommitOrder").size() == 1 && printer.allClosed(); }));
    testsupport::processDeferredDeletes();

    EXPECT_EQ(fakeTerminal().chargedServiceIds.size(), 1);
    const QList<FakeOrderPayment> payments = paymentsOf(orderId);
    ASSERT_EQ(payments.size(), 2);
    EXPECT_EQ(payments[0].paymentTypeId, Cash);
    EXPECT_EQ(payments[0].amount, QStringLiteral("20.00"));
    EXPECT_EQ(payments[1].paymentTypeId, Pin);
    EXPECT_EQ(payments[1].amount, (total - Currency::fromUnits(20)).toInvariantText());
    EXPECT_TRUE(server->state().orders.order(orderId)->isPayed);

    // Both tickets, with their barcodes, in one transmission to the printer.
    ASSERT_EQ(printer.received().size(), 1);
    const QString sent = QString::fromUtf8(printer.received().first());
    EXPECT_EQ(sent.count(QStringLiteral("<p>")), 2) << sent.toStdString();
    for (const FakeOrderLine *line : fakeorders::linesOf(server->state(), orderId))
        EXPECT_TRUE(sent.contains(fakeorders::lineState(server->state(), line->orderItemId).barcode));
    EXPECT_FALSE(window->findChild<TFormPinExternal *>());
    EXPECT_EQ(module->LastCommitedOrderId, orderId);
}

// The payment request is lost on the way: nothing is committed and nothing charged. A status the
// terminal cannot find is no verdict, so the retry asks first; "Nee, opnieuw pinnen" charges once
// and the order is committed once.
TEST_F(CommitEndToEnd, ALostTerminalAnswerCommitsNothingAndTheRetryAsksThenChargesAndCommitsOnce)
{
    start(true);
    sellTwoTickets();
    const int orderId = module->CurrentOrderId();
    server->scriptDrop("sync", 1);

    splitPayAndCommit();
    QPointer<TFormPinExternal> pin;
    ASSERT_TRUE(waitUntil([&] {
        pin = window->findChild<TFormPinExternal *>();
        return pin && pin->btnRetryPayment->isVisible();
    }));
    EXPECT_TRUE(fakeTerminal().chargedServiceIds.isEmpty());
    EXPECT_TRUE(server->requestsFor("CommitOrder").isEmpty());
    EXPECT_TRUE(printer.received().isEmpty());

    // The terminal may have taken the request: "Opnieuw" asks before money moves again.
    QTest::mouseClick(pin->btnRetryPayment, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return pin && pin->Question && pin->Question->btnPayAgain->isVisible(); }));
    EXPECT_TRUE(fakeTerminal().chargedServiceIds.isEmpty());
    QTest::mouseClick(pin->Question->btnPayAgain, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server->requestsFor("CommitOrder").size() == 1 && printer.allClosed(); }));
    testsupport::processDeferredDeletes();
    EXPECT_EQ(fakeTerminal().chargedServiceIds.size(), 1);
    EXPECT_EQ(server->requestsFor("CommitOrder").size(), 1);
    EXPECT_EQ(paymentsOf(orderId).size(), 2);
    EXPECT_EQ(printer.received().size(), 1);
}

// The terminal charges the card but its answer is lost: the payment's status tells the till it
// was paid, so the order is committed once, with one charge and no retry.
TEST_F(CommitEndToEnd, AChargeWhoseAnswerIsLostIsCommittedOnceWithoutASecondCharge)
{
    start(true);
    sellTwoTickets();
    const int orderId = module->CurrentOrderId();
    FakeTerminalPayment lost;
    lost.loseAnswer = true;
    fakeTerminal().nextPayments << lost;

    splitPayAndCommit();
    ASSERT_TRUE(waitUntil([&] { return server->requestsFor("CommitOrder").size() == 1 && printer.allClosed(); }));
    testsupport::processDeferredDeletes();
    EXPECT_EQ(fakeTerminal().chargedServiceIds.size(), 1);
    EXPECT_EQ(fakeTerminal().payments.size(), 1);
    EXPECT_EQ(fakeTerminal().statusServiceIds, fakeTerminal().chargedServiceIds);
    EXPECT_EQ(server->requestsFor("CommitOrder").size(), 1);
    EXPECT_EQ(paymentsOf(orderId).size(), 2);
    EXPECT_TRUE(server->state().orders.order(orderId)->isPayed);
    EXPECT_FALSE(window->findChild<TFormPinExternal *>());
}

// Without the cloud terminal the chain's PIN step opens the serial PIN dialog through the
// factory; the terminal on the pseudo-terminal approves the PIN row and the order is committed.
TEST_F(CommitEndToEnd, TheSerialPinStepOpensThePinDialogAndCommitsWhenPaid)
{
    PinTerminalSimulator pinTerminal;
    setting(QStringLiteral("PIN_COM_Port"), pinTerminal.path());
    start(false);
    const Currency total = sellTwoTickets();
    const int orderId = module->CurrentOrderId();
    const Currency pinAmount = total - Currency::fromUnits(20);
    pinTerminal.setScript({{QByteArray(1, PinCtap::ACK)}, {PinAnswer(pinAmount.cents(), '0')}, {}});

    splitPayAndCommit();
    ASSERT_TRUE(waitUntil([&] { return server->requestsFor("CommitOrder").size() == 1 && printer.allClosed(); }));
    testsupport::processDeferredDeletes();
    EXPECT_TRUE(fakeTerminal().chargedServiceIds.isEmpty());
    EXPECT_EQ(pinTerminal.requests().size(), 1);
    const QList<FakeOrderPayment> payments = paymentsOf(orderId);
    ASSERT_EQ(payments.size(), 2);
    EXPECT_EQ(payments[1].paymentTypeId, Pin);
    EXPECT_EQ(payments[1].amount, pinAmount.toInvariantText());
    EXPECT_FALSE(window->findChild<TFrmPin *>());
}

// The tickets of a paid order go to a printer that reads the first 10 bytes and closes: they
// were not printed whole, so the cashier gets the printer error, which says to check what did
// come out before printing again, and never "Klaar met printen".
TEST_F(CommitEndToEnd, TicketsThePrinterDidNotTakeWholeAreToldAsAPrintError)
{
    LoopbackPrinter broken(LoopbackPrinter::Conduct::ClosesAfter, 10);
    setting(QStringLiteral("PrinterIpPort"), broken.port());
    QStringList told;
    const int listener = TMsg::Subscribe<TNotificationItem>([&told](const TNotificationItem &item) { told << item.msg; });
    struct Unsubscribe {
        int id;
        ~Unsubscribe() { TMsg::Unsubscribe<TNotificationItem>(id); }
    } unsubscribe{listener};
    boxes.Script({TMessageBoxAnswer::Ok});
    start(true);
    sellTwoTickets();
    const int orderId = module->CurrentOrderId();

    splitPayAndCommit();
    ASSERT_TRUE(waitUntil([&] {
        return server->requestsFor("CommitOrder").size() == 1 && broken.allClosed() && !boxes.Shown().isEmpty();
    }));
    testsupport::processDeferredDeletes();
    EXPECT_EQ(fakeTerminal().chargedServiceIds.size(), 1);
    EXPECT_EQ(module->LastCommitedOrderId, orderId);
    ASSERT_EQ(broken.received().size(), 1);
    EXPECT_EQ(broken.received()[0].size(), 10);
    EXPECT_TRUE(printer.received().isEmpty());

    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("De printer reageert niet. Mogelijk is een deel van de opdracht al "
                                                    "afgedrukt; controleer dit voordat u opnieuw afdrukt."));
    EXPECT_TRUE(told.contains(QStringLiteral("Start printen ticket(s)"))) << told.join(u'|').toStdString();
    for (const QString &text : told)
        EXPECT_FALSE(text.startsWith(QStringLiteral("Klaar met printen"))) << text.toStdString();
}

// The terminal charged: "Ja, betaald" commits the order once, and the card is charged once.
TEST_F(CommitEndToEnd, ASecondCommitAfterAnUnknownOutcomeAsksAndYesCommitsWithoutASecondCharge)
{
    secondCommitAfterAnUnknownCloudOutcome(true);
}

// The terminal did not charge: "Nee, opnieuw pinnen" charges once, with a new service id.
TEST_F(CommitEndToEnd, ASecondCommitAfterAnUnknownOutcomeAsksAndNoChargesWithANewServiceId)
{
    secondCommitAfterAnUnknownCloudOutcome(false);
}

// The terminal's status lookup does not find the charged payment: no plain retry, the second
// commit asks, and "Ja, betaald" commits without a second charge.
TEST_F(CommitEndToEnd, ASecondCommitAfterAChargeWhoseStatusIsNotFoundAsksAndYesCommitsWithoutASecondCharge)
{
    secondCommitAfterAnUnknownCloudOutcome(true, true);
}

// The serial terminal approves less than asked. Nothing is committed; the second commit asks,
// showing both amounts, sends nothing to the terminal, and "Ja, betaald" books what the
// terminal approved: the chain then stops at the totals, the rest still due.
TEST_F(CommitEndToEnd, AnotherAmountFromTheSerialTerminalIsBookedAsTheTerminalSaidAndTheRestStaysDue)
{
    PinTerminalSimulator pinTerminal;
    setting(QStringLiteral("PIN_COM_Port"), pinTerminal.path());
    start(false);
    const Currency total = sellTwoTickets();
    const Currency pinAmount = total - Currency::fromUnits(20);
    const Currency approved = pinAmount - Currency::fromUnits(1);
    pinTerminal.setScript({{QByteArray(1, PinCtap::ACK)}, {PinAnswer(approved.cents(), '0')}, {}});

    splitPayAndCommit();
    QPointer<TFrmPin> pin;
    ASSERT_TRUE(waitUntil([&] {
        pin = window->findChild<TFrmPin *>();
        return pin && !pin->Running() && pin->btnYes->isVisible();
    }));
    pin = commitAgainAfterClosing(pin, pin->btnYes);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->Question->lblDetail->text(),
              QStringLiteral("De PIN terminal antwoordde %1, het te betalen bedrag is %2. Met \"Ja, betaald\" wordt %1 "
                             "geboekt.")
                  .arg(approved.toDisplayText(), pinAmount.toDisplayText()));
    QTest::mouseClick(pin->Question->btnWasPaid, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !window->findChild<TFrmPin *>(); }));
    EXPECT_EQ(pinTerminal.requests().size(), 1) << "one transaction";
    EXPECT_TRUE(server->requestsFor("CommitOrder").isEmpty()) << "the order is not paid in full";
    module->OrderCalcTotals();
    EXPECT_EQ(module->CurrentSumSelectedOrderDetails - module->CurrentSumOrderPaymenTypes, Currency::fromUnits(1));
    const MemTable &rows = *module->TableOrderPaymentTypes;
    const int pinRow = rows.recordCount() - 1;
    EXPECT_EQ(rows.valueAt(pinRow, "Amount").value<Currency>(), approved);
    EXPECT_TRUE(rows.valueAt(pinRow, "ExtenalIsComplete").toBool());
}

// The serial terminal takes the request and falls silent: the warning stays, nothing is
// committed, and the second commit asks before the terminal gets a second transaction.
TEST_F(CommitEndToEnd, ASecondCommitAfterASerialAckAndSilenceAsksBeforeASecondTransaction)
{
    PinTerminalSimulator pinTerminal;
    setting(QStringLiteral("PIN_COM_Port"), pinTerminal.path());
    setting(QStringLiteral("PinAckTimeoutMs"), 300);
    setting(QStringLiteral("PinAnswerTimeoutMs"), 600);
    setting(QStringLiteral("PinInterByteTimeoutMs"), 200);
    start(false);
    const Currency total = sellTwoTickets();
    const int orderId = module->CurrentOrderId();
    const Currency pinAmount = total - Currency::fromUnits(20);
    pinTerminal.setScript({{QByteArray(1, PinCtap::ACK)}, {}, {}});

    splitPayAndCommit();
    QPointer<TFrmPin> pin;
    ASSERT_TRUE(waitUntil([&] {
        pin = window->findChild<TFrmPin *>();
        return pin && !pin->Running() && pin->btnYes->isVisible();
    }));
    EXPECT_EQ(pinTerminal.requests().size(), 1);
    EXPECT_TRUE(server->requestsFor("CommitOrder").isEmpty());

    pinTerminal.setScript({{QByteArray(1, PinCtap::ACK)}, {PinAnswer(pinAmount.cents(), '0')}, {}});
    pin = commitAgainAfterClosing(pin, pin->btnYes);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pinTerminal.requests().size(), 1) << "nothing goes to the terminal first";

    QTest::mouseClick(pin->Question->btnPayAgain, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server->requestsFor("CommitOrder").size() == 1 && printer.allClosed(); }));
    testsupport::processDeferredDeletes();
    EXPECT_EQ(pinTerminal.requests().size(), 2);
    const QList<FakeOrderPayment> payments = paymentsOf(orderId);
    ASSERT_EQ(payments.size(), 2);
    EXPECT_EQ(payments[1].amount, pinAmount.toInvariantText());
    EXPECT_EQ(server->requestsFor("CommitOrder").size(), 1);
}

} // namespace
