#include "payments/PaymentsRegistrations.h"
#include "payments/PinTerminalSimulator.h"
#include "payments/uFrmPin.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"
#include "ui/FrameFactory.h"
#include "ui/TLComponents.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using testsupport::waitUntil;

namespace {

const QByteArray kAck(1, PinCtap::ACK);
const QByteArray kNak(1, PinCtap::NAK);

// The serial PIN dialog over a host form, its terminal played on a pseudo-terminal.
class FrmPinDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        payments.addField("IsForPinTerminal", FieldType::Boolean);
        payments.addField("Amount", FieldType::Currency);
        payments.addField("ExtenalIsComplete", FieldType::Boolean);
        payments.addField("ExternalChargeUnknown", FieldType::Boolean);
        payments.open();
    }

    void addRow(bool forPin, const char *amount)
    {
        payments.append();
        payments.setValue("IsForPinTerminal", forPin);
        payments.setValue("Amount", QVariant::fromValue(Currency::parse(amount).value()));
        payments.setValue("ExtenalIsComplete", false);
        payments.setValue("ExternalChargeUnknown", false);
        ASSERT_TRUE(payments.post());
    }

    TFrmPin *open()
    {
        auto *dialog = TFormBase::CreateModalSubForm<TFrmPin>(host.get());
        dialog->Payments = &payments;
        dialog->OrderId = 1234567;
        dialog->PortName = terminal.path();
        dialog->Timeouts = {300, 600, 200, 3};
        dialog->IsCompleted = [this](bool ok) { completed += ok ? 1 : 0; };
        dialog->show();
        dialog->StartPinTerminal();
        return dialog;
    }

    bool complete(int row) const { return payments.valueAt(row, "ExtenalIsComplete").toBool(); }
    bool unknown(int row) const { return payments.valueAt(row, "ExternalChargeUnknown").toBool(); }

    PinTerminalSimulator terminal;
    MemTable payments{QStringLiteral("Payments")};
    testsupport::HostForm host;
    int completed = 0;
};

} // namespace

TEST_F(FrmPinDialog, OutcomesOnScreenAndOnTheRow)
{
    const struct {
        const char *name;
        PinTerminalSimulator::Script script;
        bool paid;
        bool unknown;
        const char *message;
    } cases[] = {
        {"paid after a nak", {{kNak, kAck}, {PinAnswer(1234, '0')}, {}}, true, false, nullptr},
        {"paid after a bad lrc", {{kAck}, {PinAnswer(1234, '0', false), PinAnswer(1234, '0')}, {}}, true, false, nullptr},
        {"declined", {{kAck}, {PinAnswer(1234, '1')}, {}}, false, false,
         "C-Tap protocol sendmessage: NotOK\r\n\r\nUitlezen pinpas niet gelukt."},
        {"no answer", {{kAck}, {}, {}}, false, true,
         "C-Tap protocol sendmessage: Timeout\r\n\r\nTijdslimiet is verstreken. Controleer PIN terminal of er betaald is."},
        {"short answer", {{kAck}, {PinAnswer(1234, '0').left(25)}, {}}, false, true,
         "C-Tap protocol sendmessage: Timeout\r\n\r\nTijdslimiet is verstreken. Controleer PIN terminal of er betaald is."},
        {"silent terminal", {{}, {}, {}}, false, false, "C-Tap protocol sendmessage: Timeout"},
        {"other amount", {{kAck}, {PinAnswer(1200, '0')}, {}}, false, true,
         "C-Tap protocol sendmessage: OK\r\n\r\nDe PIN terminal antwoordde \u20ac 12,00, het te betalen bedrag is "
         "\u20ac 12,34. Controleer PIN terminal of er betaald is."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        payments.emptyDataSet();
        addRow(false, "5.00");
        addRow(true, "12.34");
        completed = 0;
        terminal.setScript(c.script);
        QPointer<TFrmPin> dialog = open();
        EXPECT_EQ(dialog->Caption(), "PIN transactie");
        ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->Running(); }));
        EXPECT_EQ(complete(1), c.paid);
        EXPECT_EQ(unknown(1), c.unknown);
        EXPECT_FALSE(complete(0));
        EXPECT_FALSE(unknown(0));
        EXPECT_EQ(completed, c.paid ? 1 : 0);
        if (c.paid) {
            EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
            continue;
        }
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->lblMessage->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(dialog->lblReason->text(), "Aansturen PIN terminal mislukt.");
        EXPECT_TRUE(dialog->lblMessage->isVisible());
        EXPECT_TRUE(dialog->btnYes->isVisible());
        dialog->close();
        EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
    }
}

// The terminal takes the request and falls silent while the cashier tries to close: the close
// is refused, the warning stays until the cashier closes it, and the row is of unknown outcome.
// The next start sends nothing before the cashier's answer: "Ja, betaald" records the row once,
// "Nee, opnieuw pinnen" sends one new transaction.
TEST_F(FrmPinDialog, AckThenSilenceIsSettledByTheCashierBeforeAnythingIsSentAgain)
{
    const struct {
        const char *name;
        bool paid;
        int requests;
    } cases[] = {{"the terminal charged", true, 1}, {"the terminal did not charge", false, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        payments.emptyDataSet();
        addRow(true, "12.34");
        completed = 0;
        const qsizetype before = terminal.requests().size();
        auto sent = [&] { return int(terminal.requests().size() - before); };
        terminal.setScript({{kAck}, {}, {}});
        QPointer<TFrmPin> dialog = open();
        ASSERT_TRUE(waitUntil([&] { return sent() == 1; }));
        dialog->close();
        EXPECT_TRUE(dialog && dialog->isVisible()) << "no close while the terminal may answer";
        ASSERT_TRUE(waitUntil([&] { return !dialog->Running(); }));
        testsupport::processDeferredDeletes();
        ASSERT_TRUE(dialog && dialog->isVisible()) << "the warning is not swallowed";
        EXPECT_TRUE(dialog->lblMessage->isVisible());
        EXPECT_TRUE(dialog->btnYes->isVisible());
        EXPECT_TRUE(unknown(0));
        EXPECT_FALSE(complete(0));
        EXPECT_EQ(completed, 0);
        dialog->close();
        EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));

        // The next commit: the question, and nothing on the line.
        terminal.setScript({{kAck}, {PinAnswer(1234, '0')}, {}});
        dialog = open();
        ASSERT_TRUE(dialog->Question->isVisible());
        EXPECT_EQ(dialog->Question->lblQuestion->text(),
                  "Is er op de pinterminal betaald? Controleer de bon of het journaal van de terminal.");
        EXPECT_EQ(dialog->Question->btnWasPaid->text(), "Ja, betaald");
        EXPECT_EQ(dialog->Question->btnPayAgain->text(), "Nee, opnieuw pinnen");
        dialog->StartPinTerminal();  // a second start while asking sends nothing either
        EXPECT_FALSE(dialog->Running());
        EXPECT_EQ(sent(), 1);

        QTest::mouseClick(c.paid ? dialog->Question->btnWasPaid : dialog->Question->btnPayAgain, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
        EXPECT_TRUE(complete(0));
        EXPECT_FALSE(unknown(0));
        EXPECT_EQ(payments.valueAt(0, "Amount").value<Currency>(), Currency::parse("12.34").value());
        EXPECT_EQ(sent(), c.requests);
        EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
        EXPECT_EQ(completed, 1) << "recorded once";
    }
}

TEST_F(FrmPinDialog, NoPinRowCompletesAtOnceAndSendsNothing)
{
    addRow(false, "5.00");
    QPointer<TFrmPin> dialog = open();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
    EXPECT_TRUE(terminal.requests().isEmpty());
}

TEST_F(FrmPinDialog, ClosingDuringEndlessNaksStopsAndTheNextPaymentRuns)
{
    addRow(true, "12.34");
    terminal.setScript({{kNak}, {}, {}});
    QPointer<TFrmPin> dialog = open();
    ASSERT_TRUE(waitUntil([&] { return terminal.requests().size() >= 3; }));
    dialog->close();  // refused while the worker runs, but the resending stops
    EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(complete(0));

    terminal.setScript({{kAck}, {PinAnswer(1234, '0')}, {}});
    dialog = open();
    EXPECT_TRUE(waitUntil([&] { return complete(0); }));
    EXPECT_EQ(completed, 1);
}

TEST_F(FrmPinDialog, AnAnswerAfterTheCashierClosedIsStillRecorded)
{
    addRow(true, "12.34");
    terminal.setScript({{kAck}, {}, {}});  // the cardholder is still typing
    QPointer<TFrmPin> dialog = open();
    ASSERT_TRUE(waitUntil([&] { return terminal.requests().size() == 1; }));
    dialog->close();
    EXPECT_TRUE(dialog);  // stays while the terminal may answer
    terminal.send(PinAnswer(1234, '0'));
    EXPECT_TRUE(waitUntil([&] { return complete(0); }));
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
}

TEST_F(FrmPinDialog, TheMainWindowReachesTheDialogsThroughTheFactory)
{
    TFrameFactory factory;
    RegisterPaymentsFramesAndDialogs(factory);
    for (TMainDialogKind kind : {TMainDialogKind::Pin, TMainDialogKind::PinTerminal, TMainDialogKind::PrinterConfig})
        EXPECT_TRUE(factory.HasDialog(kind)) << MainDialogKindName(kind).toStdString();
    EXPECT_TRUE(factory.HasFrame(TMainFrameKind::PinMonitor));
    // Without an order there is no PIN row: the commit goes on at once.
    int ok = 0;
    TDialogRequest request;
    request.Host = host.get();
    request.OnOk = [&] { ++ok; };
    factory.OpenDialog(TMainDialogKind::Pin, request);
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(terminal.requests().isEmpty());
}
