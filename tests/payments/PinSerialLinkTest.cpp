#include "payments/PinSerialLink.h"
#include "payments/PinTerminalSimulator.h"

#include <QSerialPort>

#include "support/TestSupport.h"

#include <QThread>

using testsupport::waitUntil;

namespace {

const QByteArray kLinkAck(1, PinCtap::ACK);
const QByteArray kLinkNak(1, PinCtap::NAK);

TPinTransactionOutcome Pay(PinTerminalSimulator &terminal, const char *amount = "12.34", int64_t order = 1234567)
{
    TPinTransactionControl control;
    return RunPinTransaction(terminal.path(), order, Currency::parse(amount).value(), ShortPinTimeouts(), control);
}

} // namespace

// Each script, the requests that reached the terminal and what the till makes of the answer:
// paid, or of unknown outcome (the terminal took the request without a clear verdict).
TEST(PinSerialLink, ScriptsOfTheTerminal)
{
    const QByteArray good = PinAnswer(1234, '0');
    const struct {
        const char *name;
        PinTerminalSimulator::Script script;
        TTransactionResult send;
        TTransactionResult answer;
        bool paid;
        bool unknown;
        int requests;
        QByteArray handshakes;
    } cases[] = {
        {"ack and good answer", {{kLinkAck}, {good}, {}}, TTransactionResult::OK, TTransactionResult::OK, true, false, 1, kLinkAck},
        {"nak then ack resends", {{kLinkNak, kLinkAck}, {good}, {}}, TTransactionResult::OK, TTransactionResult::OK, true, false, 2,
         kLinkAck},
        {"junk then ack resends", {{"?", kLinkAck}, {good}, {}}, TTransactionResult::OK, TTransactionResult::OK, true, false, 2,
         kLinkAck},
        // Both junk bytes are one bad reply: the line goes quiet, then one resend.
        {"two junk bytes resend once", {{"\x7f\x7f", kLinkAck}, {good}, {}}, TTransactionResult::OK, TTransactionResult::OK,
         true, false, 2, kLinkAck},
        {"junk, nak and junk resend once", {{"?\x15?", kLinkAck}, {good}, {}}, TTransactionResult::OK,
         TTransactionResult::OK, true, false, 2, kLinkAck},
        // The ACK after the junk is the terminal taking the request: no second transaction.
        {"junk then ack takes the request", {{"?\x06"}, {good}, {}}, TTransactionResult::OK, TTransactionResult::OK, true,
         false, 1, kLinkAck},
        // No ACK: the terminal may have taken the request, so none goes again and the silence
        // ends as the answer's time-out, of unknown outcome.
        {"silence", {{}, {}, {}}, TTransactionResult::OK, TTransactionResult::Timeout, false, true, 1, {}},
        {"no answer after ack", {{kLinkAck}, {}, {}}, TTransactionResult::OK, TTransactionResult::Timeout, false, true, 1, {}},
        {"bad lrc is read again", {{kLinkAck}, {PinAnswer(1234, '0', false), good}, {}}, TTransactionResult::OK,
         TTransactionResult::OK, true, false, 1, kLinkNak + kLinkAck},
        {"bad lrc forever is capped", {{kLinkAck}, {PinAnswer(1234, '0', false)}, {}}, TTransactionResult::OK,
         TTransactionResult::Timeout, false, true, 1, kLinkNak + kLinkNak + kLinkNak},
        {"shifted stream resyncs on stx", {{kLinkAck}, {good}, QByteArray("\x15garbage\x06", 9)}, TTransactionResult::OK,
         TTransactionResult::OK, true, false, 1, kLinkAck},
        {"short answer", {{kLinkAck}, {good.left(20)}, {}}, TTransactionResult::OK, TTransactionResult::Timeout, false, true, 1,
         {}},
        {"declined", {{kLinkAck}, {PinAnswer(1234, '1')}, {}}, TTransactionResult::OK, TTransactionResult::NotOK, false, false,
         1, kLinkAck},
        {"non-digit result", {{kLinkAck}, {PinAnswer(1234, 'Z')}, {}}, TTransactionResult::OK, TTransactionResult::Timeout,
         false, true, 1, kLinkAck},
        {"other amount answered", {{kLinkAck}, {PinAnswer(1235, '0')}, {}}, TTransactionResult::OK, TTransactionResult::OK,
         false, true, 1, kLinkAck},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PinTerminalSimulator terminal;
        terminal.setScript(c.script);
        const TPinTransactionOutcome outcome = Pay(terminal);
        EXPECT_EQ(outcome.SendResult, c.send);
        if (c.send == TTransactionResult::OK) {
            EXPECT_EQ(outcome.Response._result, c.answer);
        }
        EXPECT_EQ(outcome.Paid(), c.paid);
        EXPECT_EQ(outcome.OutcomeUnknown(), c.unknown);
        const QList<QByteArray> requests = terminal.requests();
        EXPECT_EQ(requests.size(), c.requests);
        for (const QByteArray &request : requests)
            EXPECT_EQ(request, BuildTransactionRequest(1234567, Currency::parse("12.34").value()));
        // The last handshake byte may still be on its way to the terminal.
        waitUntil([&] { return terminal.handshakes().size() >= c.handshakes.size(); }, 1000);
        EXPECT_EQ(terminal.handshakes(), c.handshakes);
    }
}

TEST(PinSerialLink, NothingIsSentForNoAmountOrNoOrder)
{
    const struct {
        const char *amount;
        int64_t order;
    } cases[] = {{"0", 1234567}, {"0.009", 1234567}, {"-5", 1234567}, {"12.34", 0}, {"12.34", -3}};
    for (const auto &c : cases) {
        PinTerminalSimulator terminal;
        EXPECT_EQ(Pay(terminal, c.amount, c.order).SendResult, TTransactionResult::AmountNotAllowed) << c.amount;
        EXPECT_TRUE(terminal.requests().isEmpty()) << c.amount;
    }
}

TEST(PinSerialLink, PortThatDoesNotOpenIsOther)
{
    for (const QString &name : {QString(), QStringLiteral("/dev/tillora-no-such-port")}) {
        TPinTransactionControl control;
        EXPECT_EQ(RunPinTransaction(name, 1, Currency::fromCents(100), ShortPinTimeouts(), control).SendResult,
                  TTransactionResult::Other)
            << name.toStdString();
    }
}

TEST(PinSerialLink, AStaleAckBeforeThePaymentApprovesNothing)
{
    PinTerminalSimulator terminal;
    terminal.setScript({{}, {}, {}});  // the terminal itself stays silent
    terminal.send(QByteArray(3, PinCtap::ACK) + PinAnswer(1234, '0'));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the kernel queue them
    const TPinTransactionOutcome outcome = Pay(terminal);
    EXPECT_TRUE(outcome.AckLost);
    EXPECT_EQ(outcome.Response._result, TTransactionResult::Timeout) << "the stale answer was cleared";
    EXPECT_FALSE(outcome.Paid());
    EXPECT_TRUE(outcome.OutcomeUnknown());
}

// The terminal takes the request but its ACK never reaches the till. Whatever the terminal
// then answers is this transaction's answer, taken once; no second request goes out while an
// answer may still come, and a terminal that stays silent ends in the answer's time-out. The
// link's clock is manual: each time-out is reached only when the test expires that wait.
TEST(PinSerialLink, ALostAckStartsOneTransaction)
{
    enum class Then { AnswersAtOnce, AnswersLater, StaysSilent };
    const struct {
        const char *name;
        Then then;
        QByteArray answer;
        bool paid;
        bool unknown;
        TTransactionResult result;
        QByteArray handshakes;
    } cases[] = {
        {"approval where the ack was due", Then::AnswersAtOnce, PinAnswer(1234, '0'), true, false,
         TTransactionResult::OK, kLinkAck},
        {"approval after the ack wait", Then::AnswersLater, PinAnswer(1234, '0'), true, false, TTransactionResult::OK,
         kLinkAck},
        {"refusal after the ack wait", Then::AnswersLater, PinAnswer(1234, '1'), false, false,
         TTransactionResult::NotOK, kLinkAck},
        {"other amount after the ack wait", Then::AnswersLater, PinAnswer(1200, '0'), false, true,
         TTransactionResult::OK, kLinkAck},
        {"silence", Then::StaysSilent, {}, false, true, TTransactionResult::Timeout, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PinTerminalSimulator terminal;
        PinTerminalSimulator::Script script{{kLinkAck}, {}, {}};
        script.DropAck = true;
        script.HoldAnswer = c.then == Then::AnswersLater;
        if (!c.answer.isEmpty())
            script.Answers = {c.answer};
        terminal.setScript(script);
        auto clock = std::make_shared<ManualPinLinkClock>();
        TPinLinkTimeouts timeouts;  // the Part's own waits, on the manual clock
        timeouts.Clock = clock;
        TPinTransactionControl control;
        TPinTransactionOutcome outcome;
        std::unique_ptr<QThread> running(QThread::create([&] {
            outcome = RunPinTransaction(terminal.path(), 1234567, Currency::fromCents(1234), timeouts, control);
        }));
        running->start();
        if (c.then != Then::AnswersAtOnce) {
            ASSERT_TRUE(clock->ExpireNextWait()) << "the ack wait";
            EXPECT_EQ(clock->NowMs(), timeouts.AckMs);
            // The till waits for the answer now; closing the dialog sends nothing either.
            control.StopResending();
            if (c.then == Then::AnswersLater) {
                ASSERT_TRUE(terminal.releaseAnswer()) << "the terminal took the request";
            } else {
                ASSERT_TRUE(clock->ExpireNextWait()) << "the answer wait";
                EXPECT_EQ(clock->NowMs(), timeouts.AckMs + timeouts.FirstByteMs) << "the Part's answer time-out";
            }
        }
        ASSERT_TRUE(running->wait(10000));
        EXPECT_TRUE(outcome.AckLost);
        EXPECT_EQ(outcome.SendResult, TTransactionResult::OK);
        EXPECT_EQ(outcome.Response._result, c.result);
        EXPECT_EQ(outcome.Paid(), c.paid);
        EXPECT_EQ(outcome.OutcomeUnknown(), c.unknown);
        terminal.waitForRequests(1);
        EXPECT_EQ(terminal.requests().size(), 1) << "one transaction";
        waitUntil([&] { return terminal.handshakes().size() >= c.handshakes.size(); }, 1000);
        EXPECT_EQ(terminal.handshakes(), c.handshakes) << "the answer is taken once";
    }
}

// Which ends leave the outcome unknown: only a frame the terminal plainly refused (NAK) and
// nothing after it keeps a payment that was never sent.
TEST(PinSerialLink, OnlyAPlainRefusalOfTheFrameMeansNothingWasSent)
{
    const struct {
        const char *name;
        QList<QByteArray> replies;
        bool unknown;
    } cases[] = {
        {"naks until stopped", {kLinkNak}, false},
        {"junk, then naks until stopped", {"?", kLinkNak}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PinTerminalSimulator terminal;
        terminal.setScript({c.replies, {}, {}});
        TPinTransactionControl control;
        TPinTransactionOutcome outcome;
        std::unique_ptr<QThread> running(QThread::create([&] {
            outcome = RunPinTransaction(terminal.path(), 1234567, Currency::fromCents(1234), ShortPinTimeouts(), control);
        }));
        running->start();
        ASSERT_TRUE(waitUntil([&] { return terminal.requests().size() >= 3; }));
        control.StopResending();
        ASSERT_TRUE(running->wait(5000));
        EXPECT_TRUE(outcome.StoppedBeforeAccepted);
        EXPECT_FALSE(outcome.Paid());
        EXPECT_EQ(outcome.OutcomeUnknown(), c.unknown);
    }
}

TEST(PinSerialLink, StoppingEndlessNaksEndsTheTaskAndFreesThePort)
{
    PinTerminalSimulator terminal;
    terminal.setScript({{kLinkNak}, {}, {}});
    TPinTransactionControl control;
    TPinTransactionOutcome outcome;
    std::unique_ptr<QThread> running(QThread::create([&] {
        outcome = RunPinTransaction(terminal.path(), 1234567, Currency::fromCents(1234), ShortPinTimeouts(), control);
    }));
    running->start();
    while (terminal.requests().size() < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    control.StopResending();
    ASSERT_TRUE(running->wait(5000));
    EXPECT_EQ(outcome.SendResult, TTransactionResult::Other);
    EXPECT_TRUE(outcome.StoppedBeforeAccepted);

    QSerialPort again;
    again.setPortName(terminal.path());
    EXPECT_TRUE(again.open(QIODevice::ReadWrite)) << again.errorString().toStdString();
}
