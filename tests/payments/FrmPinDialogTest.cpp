/*
 * Drives the serial PIN dialog against a simulated terminal on a pseudo-terminal. Each test fills
 * a small payments table, opens TFrmPin over a host form and scripts the terminal's ACK, NAK and
 * answers. It then checks the row's complete and unknown flags, how often IsCompleted reported
 * success, the texts shown and how many requests reached the terminal. Several tests open the
 * dialog twice on one row, to show that a row of unknown outcome brings the cashier's question
 * rather than a new request. The terminal and the table outlive the cases of a loop, so request
 * counts are taken from each case's start.
 */
#include "payments/PaymentsRegistrations.h"
#include "payments/PinTerminalSimulator.h"
#include "payments/uFrmPin.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"
#include "payments/PinQuestionRead.h"
#include "ui/FrameFactory.h"
#include "ui/TLComponents.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using testsupport::waitUntil;

namespace {

// Single control bytes the simulator sends back to a request.
const QByteArray kAck(1, PinCtap::ACK);
const QByteArray kNak(1, PinCtap::NAK);

// The serial PIN dialog over a host form, its terminal played on a pseudo-terminal.
class FrmPinDialog : public ::testing::Test {
protected:
    // Only the fields TFrmPin reads and writes, with names matching the dialog's, spelling
    // included.
    void SetUp() override
    {
        payments.addField("IsForPinTerminal", FieldType::Boolean);
        payments.addField("Amount", FieldType::Currency);
        payments.addField("ExtenalIsComplete", FieldType::Boolean);
        payments.addField("ExternalChargeUnknown", FieldType::Boolean);
        payments.addField("TerminalAmount", FieldType::Currency);
        payments.open();
    }

    // Both outcome flags start false, so a test can tell which row the dialog changed.
    void addRow(bool forPin, const char *amount)
    {
        payments.append();
        payments.setValue("IsForPinTerminal", forPin);
        payments.setValue("Amount", QVariant::fromValue(Currency::parse(amount).value()));
        payments.setValue("ExtenalIsComplete", false);
        payments.setValue("ExternalChargeUnknown", false);
        ASSERT_TRUE(payments.post());
    }

    // Ties the dialog to the fixture's table, a fixed order id and the simulator's port. By
    // default the short test timeouts apply. With a clock, the till's default waits run on that
    // clock and end only when the test expires them.
    TFrmPin *open(std::shared_ptr<TPinLinkClock> clock = {})
    {
        auto *dialog = TFormBase::CreateModalSubForm<TFrmPin>(host.get());
        dialog->Payments = &payments;
        dialog->OrderId = 1234567;
        dialog->PortName = terminal.path();
        dialog->Timeouts = ShortPinTimeouts();
        if (clock) {
            dialog->Timeouts = {};  // the till's own waits, on the test's clock
            dialog->Timeouts.Clock = clock;
        }
        // Counts successful completions only, so "recorded once" is a count of exactly 1 and a
        // failure leaves it at 0.
        dialog->IsCompleted = [this](bool ok) { completed += ok ? 1 : 0; };
        dialog->show();
        dialog->StartPinTerminal();
        return dialog;
    }

    bool complete(int row) const { return payments.valueAt(row, "ExtenalIsComplete").toBool(); }
    bool unknown(int row) const { return payments.valueAt(row, "ExternalChargeUnknown").toBool(); }

    // Members are destroyed in reverse order, so the host form and any dialog on it go before the
    // table they point into and before the terminal.
    PinTerminalSimulator terminal;
    MemTable payments{QStringLiteral("Payments")};
    testsupport::HostForm host;
    int completed = 0;
};

} // namespace

TEST_F(FrmPinDialog, OutcomesOnScreenAndOnTheRow)
{
    // Each case pairs a script of the terminal's ACK replies and answers with the expected flags
    // of the PIN row and the message shown. PinAnswer takes cents and a result code, '0' approving
    // and '1' declining; its third argument set to false gives the bad LRC case.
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
        // No ACK: the terminal may have taken the request; its silence is the answer's time-out.
        {"silent terminal", {{}, {}, {}}, false, true,
         "C-Tap protocol sendmessage: Timeout\r\n\r\nTijdslimiet is verstreken. Controleer PIN terminal of er betaald is."},
        {"other amount", {{kAck}, {PinAnswer(1200, '0')}, {}}, false, true,
         "C-Tap protocol sendmessage: OK\r\n\r\nDe PIN terminal antwoordde \u20ac 12,00, het te betalen bedrag is "
         "\u20ac 12,34. Controleer PIN terminal of er betaald is."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Row 0 is a 5.00 row not for the PIN terminal and row 1 the 12.34 PIN row; only row 1 may
        // change.
        payments.emptyDataSet();
        addRow(false, "5.00");
        addRow(true, "12.34");
        completed = 0;
        terminal.setScript(c.script);
        QPointer<TFrmPin> dialog = open();
        EXPECT_EQ(dialog->Caption(), "PIN transactie");
        // On success the dialog deletes itself and the QPointer turns null; on failure its worker
        // stops and it stays open.
        ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->Running(); }));
        EXPECT_EQ(complete(1), c.paid);
        EXPECT_EQ(unknown(1), c.unknown);
        EXPECT_FALSE(complete(0));
        EXPECT_FALSE(unknown(0));
        EXPECT_EQ(completed, c.paid ? 1 : 0);
        // A paid row closes the dialog by itself; a failure leaves it open with the message, the
        // reason and btnYes until the test closes it.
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
        // The simulator keeps every request across cases, so sent() counts only those since this
        // case began.
        const qsizetype before = terminal.requests().size();
        auto sent = [&] { return int(terminal.requests().size() - before); };
        terminal.setScript({{kAck}, {}, {}});
        QPointer<TFrmPin> dialog = open();
        // One request, acknowledged; the scripted answer never comes.
        ASSERT_TRUE(waitUntil([&] { return sent() == 1; }));
        dialog->close();
        EXPECT_TRUE(dialog && dialog->isVisible()) << "no close while the terminal may answer";
        // The answer wait must run out before the worker stops, and the time-out warning must then
        // stay on screen.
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
        // The row is still of unknown outcome, so this open shows the question and sends nothing;
        // lblDetail stays hidden because no amount was answered.
        dialog = open();
        ASSERT_TRUE(dialog->Question->isVisible());
        EXPECT_EQ(dialog->Question->lblQuestion->text(),
                  "Is er op de pinterminal betaald? Controleer de bon of het journaal van de terminal.");
        EXPECT_EQ(dialog->Question->btnWasPaid->text(), "Ja, betaald");
        EXPECT_EQ(dialog->Question->btnPayAgain->text(), "Nee, opnieuw pinnen");
        EXPECT_FALSE(dialog->Question->lblDetail->isVisible()) << "the terminal said nothing";
        dialog->StartPinTerminal();  // a second start while asking sends nothing either
        EXPECT_FALSE(dialog->Running());
        EXPECT_EQ(sent(), 1);

        // "Ja, betaald" completes the row without a request, 1 in all; "Nee, opnieuw pinnen" sends
        // one new transaction, which the script approves, 2 in all. Either way the row ends
        // complete, no longer unknown, at 12.34.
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
    // With no PIN row, IsCompleted fires inside open, the dialog deletes itself and the terminal
    // gets nothing.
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
    // At least three requests show the till resending after each NAK before the close.
    ASSERT_TRUE(waitUntil([&] { return terminal.requests().size() >= 3; }));
    dialog->close();  // refused while the worker runs, but the resending stops
    EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(complete(0));

    // The next open on the same row runs normally, since the stopped run leaves the row neither
    // complete nor blocked.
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
    // The answer arrives after the cashier closed; it still completes the row and then lets the
    // dialog go.
    terminal.send(PinAnswer(1234, '0'));
    EXPECT_TRUE(waitUntil([&] { return complete(0); }));
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
}

TEST_F(FrmPinDialog, TheMainWindowReachesTheDialogsThroughTheFactory)
{
    TFrameFactory factory;
    RegisterPaymentsFramesAndDialogs(factory);
    // Each of these dialog kinds and the PIN monitor frame must be registered for the main window
    // to reach them.
    for (TMainDialogKind kind : {TMainDialogKind::Pin, TMainDialogKind::PinTerminal, TMainDialogKind::PrinterConfig})
        EXPECT_TRUE(factory.HasDialog(kind)) << MainDialogKindName(kind).toStdString();
    EXPECT_TRUE(factory.HasFrame(TMainFrameKind::PinMonitor));
    // Without an order there is no PIN row: the commit goes on at once.
    int ok = 0;
    TDialogRequest request;
    request.Host = host.get();
    request.OnOk = [&] { ++ok; };
    // The request names no order, so OnOk runs before OpenDialog returns.
    factory.OpenDialog(TMainDialogKind::Pin, request);
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(terminal.requests().isEmpty());
}

// The terminal takes the request but its ACK is lost; the cashier tries to close meanwhile.
// The till sends nothing more: the answer that follows is recorded once, a refusal shows as
// one, and silence ends in the answer's time-out with the row of unknown outcome.
TEST_F(FrmPinDialog, ALostAckStartsOneTransactionAndItsAnswerIsRecordedOnce)
{
    const struct {
        const char *name;
        QByteArray answer;  // empty: the terminal stays silent
        bool paid;
        bool unknown;
        const char *message;
    } cases[] = {
        {"then approves", PinAnswer(1234, '0'), true, false, nullptr},
        {"then refuses", PinAnswer(1234, '1'), false, false,
         "C-Tap protocol sendmessage: NotOK\r\n\r\nUitlezen pinpas niet gelukt."},
        {"then stays silent", {}, false, true,
         "C-Tap protocol sendmessage: Timeout\r\n\r\nTijdslimiet is verstreken. Controleer PIN terminal of er betaald is."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        payments.emptyDataSet();
        addRow(true, "12.34");
        completed = 0;
        const qsizetype before = terminal.requests().size();
        PinTerminalSimulator::Script script{{kAck}, {}, {}};
        // DropAck lets the terminal take the request while its ACK never reaches the till;
        // HoldAnswer keeps any answer back until releaseAnswer.
        script.DropAck = true;
        script.HoldAnswer = true;
        if (!c.answer.isEmpty())
            script.Answers = {c.answer};
        terminal.setScript(script);
        // The dialog's waits run on this manual clock; each ExpireNextWait ends the wait the
        // dialog is in.
        auto clock = std::make_shared<ManualPinLinkClock>();
        QPointer<TFrmPin> dialog = open(clock);
        // Once the ACK wait expires the till sends nothing more, which the one-transaction check
        // below confirms.
        ASSERT_TRUE(clock->ExpireNextWait()) << "the ack wait";
        dialog->close();
        EXPECT_TRUE(dialog && dialog->isVisible()) << "no close while the terminal may answer";
        // The silent case lets the answer wait run out; the others release the held answer.
        if (c.answer.isEmpty())
            ASSERT_TRUE(clock->ExpireNextWait()) << "the answer wait";
        else
            ASSERT_TRUE(terminal.releaseAnswer()) << "the terminal took the request";
        ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->Running(); }));
        testsupport::processDeferredDeletes();
        // Gives the simulator time to register the request before it is counted.
        terminal.waitForRequests(before + 1);
        EXPECT_EQ(terminal.requests().size() - before, 1) << "one transaction";
        EXPECT_EQ(complete(0), c.paid);
        EXPECT_EQ(unknown(0), c.unknown);
        EXPECT_EQ(completed, c.paid ? 1 : 0) << "recorded once";
        if (c.paid) {
            EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
            continue;
        }
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->lblMessage->text(), QString::fromUtf8(c.message));
        dialog->close();
        EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
    }
}

// The terminal approves another amount than asked. The next start asks, with the amount the
// terminal answered beside the amount asked; "Ja, betaald" books the terminal's amount (the
// order then shows what is still due or to be paid back), "Nee, opnieuw pinnen" sends one new
// transaction for the amount asked.
TEST_F(FrmPinDialog, AnotherAmountIsShownWithTheQuestionAndPaidBooksWhatTheTerminalSaid)
{
    const struct {
        const char *name;
        int64_t answeredCents;
        bool paid;
        const char *booked;
        int requests;
    } cases[] = {
        {"less, the terminal charged", 1200, true, "12.00", 1},
        {"more, the terminal charged", 1500, true, "15.00", 1},
        {"less, the terminal did not charge", 1200, false, "12.34", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        payments.emptyDataSet();
        addRow(true, "12.34");
        completed = 0;
        const qsizetype before = terminal.requests().size();
        auto sent = [&] { return int(terminal.requests().size() - before); };
        // The terminal approves a different amount from the 12.34 asked.
        terminal.setScript({{kAck}, {PinAnswer(c.answeredCents, '0')}, {}});
        QPointer<TFrmPin> dialog = open();
        ASSERT_TRUE(waitUntil([&] { return !dialog->Running(); }));
        // A different approved amount is not booked: the row stays unknown and TerminalAmount
        // keeps what the terminal answered.
        EXPECT_TRUE(unknown(0));
        EXPECT_FALSE(complete(0));
        EXPECT_EQ(payments.valueAt(0, "TerminalAmount").value<Currency>(), Currency::fromCents(c.answeredCents));
        dialog->close();
        ASSERT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));

        terminal.setScript({{kAck}, {PinAnswer(1234, '0')}, {}});
        dialog = open();
        ASSERT_TRUE(dialog->Question->isVisible());
        const QString answered = Currency::fromCents(c.answeredCents).toDisplayText();
        // The detail shows both amounts and names the terminal's amount as the one "Ja, betaald"
        // would book.
        EXPECT_EQ(dialog->Question->lblDetail->text(),
                  "De PIN terminal antwoordde " + answered + ", het te betalen bedrag is \u20ac 12,34. Met \"Ja, "
                  "betaald\" wordt " + answered + " geboekt.");
        EXPECT_TRUE(dialog->Question->lblDetail->isVisible());
        EXPECT_EQ(sent(), 1);
        // "Ja, betaald" books the terminal's 12.00 or 15.00 with no new request. "Nee, opnieuw
        // pinnen" sends a new transaction for 12.34, which is approved, so two requests in all.
        // Either way TerminalAmount is cleared.
        QTest::mouseClick(c.paid ? dialog->Question->btnWasPaid : dialog->Question->btnPayAgain, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
        EXPECT_TRUE(complete(0));
        EXPECT_FALSE(unknown(0));
        EXPECT_TRUE(payments.valueAt(0, "TerminalAmount").isNull());
        EXPECT_EQ(payments.valueAt(0, "Amount").value<Currency>(), Currency::parse(c.booked).value());
        EXPECT_EQ(sent(), c.requests);
        EXPECT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
        EXPECT_EQ(completed, 1) << "recorded once";
    }
}

namespace {

using testsupport::WindowSize;

// Both answers of the question, and what the terminal said, read whole at the till's own size
// and at its minimum.
class FrmPinQuestionRead : public FrmPinDialog, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(FrmPinQuestionRead, TheAnswersReadWhole)
{
    // The host takes the window size of the case, so the question is laid out at that size.
    host->resize(GetParam().width, GetParam().height);
    addRow(true, "12.34");
    // The row is preset to unknown with a terminal amount of 12.00, so the open goes straight to
    // the question with its detail and sends nothing.
    ASSERT_TRUE(payments.edit());
    payments.setValue("ExternalChargeUnknown", true);
    payments.setValue("TerminalAmount", QVariant::fromValue(Currency::fromCents(1200)));
    ASSERT_TRUE(payments.post());
    QPointer<TFrmPin> dialog = open();
    QCoreApplication::processEvents();
    ExpectPinQuestionReadsWhole(dialog, dialog->Question, GetParam());
    EXPECT_TRUE(dialog->Question->lblDetail->isVisible());
    // One screenshot per window size, named after the size.
    testsupport::saveScreenshot(host.get(), QStringLiteral("pinquestion"), QStringLiteral("serial"), GetParam());
    EXPECT_TRUE(terminal.requests().isEmpty());
    dialog->close();
    testsupport::processDeferredDeletes();
}

// The till's own size, 1448 × 776, and its minimum, 800 × 600; WindowSizeName names each instance.
INSTANTIATE_TEST_SUITE_P(WindowSizes, FrmPinQuestionRead,
                         ::testing::Values(WindowSize{1448, 776}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) {
                             return testsupport::WindowSizeName(info.param);
                         });

} // namespace
