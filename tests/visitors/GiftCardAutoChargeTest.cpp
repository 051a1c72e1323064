// The automatic charging of cards before a commit, against the fake server that counts the
// charges per card: one charge at a time, the flag per row, a stop on the first refusal, and
// a charge whose answer was lost is never sent again without the cashier's word.

#include "VisitorsFixture.h"

#include "FakeServer.h"
#include "FakeState.h"
#include "core/VeltrixRest.h"
#include "visitors/GiftCardChargeRunner.h"
#include "visitors/uFormGiftCardAutoCharge.h"
#include "visitors/VisitorsRegistrations.h"
#include "ui/FrameFactory.h"

#include <QLabel>
#include <QTest>

using namespace visitorstest;
using testsupport::waitUntil;

namespace {

// The one order every test charges against. It is in both the fake server's orders and the local
// TableOrder, and the unit test checks that a charge sends it as the orderId header.
constexpr int OrderId = 7001;

// What a run reported.
struct RunReport {
    // Success stays empty while a run is still going or is waiting for the cashier, and OnDone
    // fills it. Tests tell an ended run from one that asked by checking has_value.
    std::optional<bool> Success;
    // One status text for each card the run charged, in the order they were charged.
    QStringList Blocks;
    // Texts passed to OnError. In every failing run shown here there is exactly one.
    QStringList Errors;
    // Texts passed to OnAskUnknown. Each names a card whose earlier charge has no known outcome.
    QStringList Questions;
};

// Fixture state: a logged-in member with both wallet flags set, and order OrderId with status 3,
// known to the fake server and to the local tables. The helpers add fake cards and local rows, run
// a runner until it ends or asks, and count what the server received.
class GiftCardAutoCharge : public VisitorsFixture {
protected:
    void SetUp() override
    {
        VisitorsFixture::SetUp();
        // Login comes before the member row is edited.
        login();
        MemTable &member = *module->TableMember;
        member.edit();
        member.setValue(QStringLiteral("HasVeltrixWallet"), true);
        member.setValue(QStringLiteral("HasCardCinemaDutch"), true);
        member.post();

        // The order goes into the server's state and into the local TableOrder, so both sides know
        // OrderId with status 3.
        FakeOrder order;
        order.id = OrderId;
        order.status = 3;
        server->state().orders.orders.append(order);
        // The order tables are closed and reopened so they are open before the rows below are
        // appended.
        module->TableOrder->close();
        module->TableOrder->open();
        module->TableOrder->appendRecord({OrderId, false, 3, false, QString()});
        module->TableOrderDetails->close();
        module->TableOrderDetails->open();
        module->TableOrderPaymentTypes->close();
        module->TableOrderPaymentTypes->open();
    }

    // Registers a card on the fake server only. The id is "T-" plus the code, and the balance uses
    // the server's text form, such as "10.00". A payment row or a line must name the same code for
    // a run to charge it.
    void addCard(int kind, const QString &code, const char *balance, int typeId = 2)
    {
        FakeCard card;
        card.kind = kind;
        card.id = QStringLiteral("T-") + code;
        card.code = code;
        card.typeId = typeId;
        card.currentBalance = QString::fromLatin1(balance);
        server->state().cards.cards.append(card);
    }

    // A validated card payment row of the external type.
    void addCardPayment(const QString &code, Currency amount, int externalType = 2)
    {
        // ExternalTypeId decides which run takes the row. A run built with external type 2 skips a
        // row of type 10, as the first test shows. ExternalIsOK marks the row as validated, and a
        // failed post stops the test.
        MemTable &rows = *module->TableOrderPaymentTypes;
        rows.append();
        rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(amount));
        rows.setValue(QStringLiteral("ExternalTypeId"), externalType);
        rows.setValue(QStringLiteral("ExternalRef1"), code);
        rows.setValue(QStringLiteral("ExternalIsOK"), true);
        ASSERT_TRUE(rows.post());
    }

    // A ticket line paid with a validated unit card.
    void addUnitLine(int orderItemId, const QString &code, int unitCents, bool product = false, bool rebookMarked = false)
    {
        // Each line is one unit with nothing booked back. product sets IsProduct and rebookMarked
        // sets CancelExternalType, and the unit run skips both kinds of line. unitCents is the
        // amount charged per unit: 250 goes out as "2.50".
        MemTable &lines = *module->TableOrderDetails;
        lines.append();
        lines.setValue(QStringLiteral("OrderId"), OrderId);
        lines.setValue(QStringLiteral("OrderItemId"), orderItemId);
        lines.setValue(QStringLiteral("Count"), 1);
        lines.setValue(QStringLiteral("BookedBackIn"), 0);
        lines.setValue(QStringLiteral("WalletTypeId"), 1);
        lines.setValue(QStringLiteral("IsProduct"), product);
        lines.setValue(QStringLiteral("CancelExternalType"), rebookMarked);
        lines.setValue(QStringLiteral("InternalCardOk"), true);
        lines.setValue(QStringLiteral("InternalCardAmountPerUnit"), unitCents);
        lines.setValue(QStringLiteral("ExternalRef1"), code);
        ASSERT_TRUE(lines.post());
    }

    // Reads a payment row by index. Rows keep the order the test added them in.
    QVariant paymentValue(int row, const char *field) const
    {
        return module->TableOrderPaymentTypes->valueAt(row, QString::fromLatin1(field));
    }

    // Finds the line by OrderItemId. When no line has that id it returns an invalid QVariant, so
    // toBool reads false.
    QVariant lineValue(int orderItemId, const char *field) const
    {
        MemTable &lines = *module->TableOrderDetails;
        const int row = lines.findRow({QStringLiteral("OrderItemId")}, {orderItemId});
        return row < 0 ? QVariant() : lines.valueAt(row, QString::fromLatin1(field));
    }

    // Starts a run and waits until it ended or waits for the cashier.
    RunReport run(TGiftCardKind kind, int externalType, int timeoutMs = 30000)
    {
        // Each call builds a fresh runner that replaces the previous one. A timeoutMs of 300 makes
        // an answer delayed by 5000 ms arrive too late.
        runner = std::make_unique<TGiftCardChargeRunner>(kind, externalType);
        runner->TimeoutMs = timeoutMs;
        RunReport report;
        // The handlers are attached before Start because a run with nothing to charge reports its
        // end inside Start itself.
        attach(report);
        runner->Start();
        // Returns with Success empty when the runner waits for the cashier. Callers then attach a
        // new report and call ResolveUnknown.
        EXPECT_TRUE(waitUntil([&] { return report.Success.has_value() || runner->IsWaitingForCashier(); }));
        return report;
    }

    void attach(RunReport &report)
    {
        // Each call replaces all four handlers. Later events, such as the ones after
        // ResolveUnknown, then go only to the newly attached report.
        runner->OnCharged = [&report](const QString &block) { report.Blocks << block; };
        runner->OnError = [&report](const QString &text) { report.Errors << text; };
        runner->OnAskUnknown = [&report](const QString &question) { report.Questions << question; };
        runner->OnDone = [&report](bool success) { report.Success = success; };
    }

    // charges counts every ChargeGiftCard request the server recorded, including dropped ones.
    // chargesOf counts only charges the fake applied to a card. In the lost-request test, for
    // example, charges is 1 while chargesOf is 0.
    int charges() const { return requestCount("ChargeGiftCard"); }
    int chargesOf(const QString &code) const { return server->state().cards.chargeCount(code); }

    // Kept as a member so ResolveUnknown can still be called after run has returned.
    std::unique_ptr<TGiftCardChargeRunner> runner;
};

TEST_F(GiftCardAutoCharge, NothingToChargeSendsNothingAndSucceedsAtOnce)
{
    addCard(3, QStringLiteral("GC-1"), "10.00");
    // This row is of external type 10, so runs of type 2 or 1 never take it.
    addCardPayment(QStringLiteral("GC-1"), Currency::fromCents(500), 10);   // another external type
    addCardPayment(QStringLiteral("GC-1"), Currency(), 2);                  // nothing to charge
    // Each run kind is paired with the external type its rows carry.
    const struct {
        TGiftCardKind kind;
        int externalType;
    } kinds[] = {{TGiftCardKind::VeltrixWalletAsWallet, 2}, {TGiftCardKind::VeltrixWalletAsUnit, 1}};
    for (const auto &k : kinds) {
        runner = std::make_unique<TGiftCardChargeRunner>(k.kind, k.externalType);
        RunReport report;
        attach(report);
        runner->Start();
        // No request goes out, so Done has already been reported when Start returns. That is why
        // the check does not wait.
        ASSERT_TRUE(report.Success.has_value());   // no request to wait for
        EXPECT_TRUE(*report.Success);
        EXPECT_TRUE(report.Blocks.isEmpty());
    }
    // Neither run sent a request.
    EXPECT_EQ(charges(), 0);
}

// The second of three cards is refused: the first is charged and flagged, the message names
// the second, the third is never sent, and the run fails.
TEST_F(GiftCardAutoCharge, ARefusalStopsTheRunAfterTheCardsBeforeIt)
{
    for (const char *code : {"GC-1", "GC-2", "GC-3"}) {
        addCard(3, QString::fromLatin1(code), "10.00");
        addCardPayment(QString::fromLatin1(code), Currency::fromCents(400));
    }
    // The fake refuses the second charge request and answers with this refusal text.
    server->state().cards.chargeScript.refuseRequest = 2;
    server->state().cards.chargeScript.refusal = QStringLiteral("Kaart geblokkeerd.");

    const RunReport report = run(TGiftCardKind::VeltrixWalletAsWallet, 2);
    ASSERT_TRUE(report.Success.has_value());
    EXPECT_FALSE(*report.Success);
    // GC-1 was charged and GC-2 was refused, so only two requests were sent and GC-3 was never
    // sent.
    EXPECT_EQ(charges(), 2);
    EXPECT_EQ(chargesOf(QStringLiteral("GC-1")), 1);
    EXPECT_EQ(chargesOf(QStringLiteral("GC-2")), 0);
    EXPECT_EQ(chargesOf(QStringLiteral("GC-3")), 0);
    // Only the charged row is flagged complete. The refused row and the unsent row stay open for
    // the next attempt.
    EXPECT_TRUE(paymentValue(0, "ExtenalIsComplete").toBool());
    EXPECT_FALSE(paymentValue(1, "ExtenalIsComplete").toBool());
    EXPECT_FALSE(paymentValue(2, "ExtenalIsComplete").toBool());
    ASSERT_EQ(report.Errors.size(), 1);
    // The error quotes the refused card's code, then adds the server's refusal after two line
    // breaks.
    EXPECT_EQ(report.Errors.first(),
              QStringLiteral("Controleer de transactie. Een fout heeft plaatsgevonden bij het afwaarderen van kaart: "
                             "\"GC-2\"<br><br>Kaart geblokkeerd."));
    ASSERT_EQ(report.Blocks.size(), 1);
    // 4,00 charged against 10,00 leaves 6,00. Money shows with a comma decimal and a euro sign.
    EXPECT_EQ(report.Blocks.first(),
              QStringLiteral("Afwaardering kaart: GC-1 \nAfwaardering: € 4,00 \nVorig: € 10,00 \nNieuw: € 6,00 \n\n"));

    // The next attempt charges only what is left.
    const RunReport again = run(TGiftCardKind::VeltrixWalletAsWallet, 2);
    // Row 0 is already flagged complete, so GC-1 stays at one charge while GC-2 and GC-3 get one
    // each.
    EXPECT_TRUE(again.Success.value_or(false));
    EXPECT_EQ(chargesOf(QStringLiteral("GC-1")), 1);
    EXPECT_EQ(chargesOf(QStringLiteral("GC-2")), 1);
    EXPECT_EQ(chargesOf(QStringLiteral("GC-3")), 1);
}

// A unit of 250 cents travels as "2.50"; the balance 10,00 -> 7,50 reads as 4 and 3 units.
TEST_F(GiftCardAutoCharge, AUnitCardIsChargedOneUnitAndShownInUnits)
{
    // A card of kind 2 with type id 1, holding 10.00, which is four units of 250.
    addCard(2, QStringLiteral("VXU-T-1"), "10.00", 1);
    addUnitLine(60001, QStringLiteral("VXU-T-1"), 250);

    const RunReport report = run(TGiftCardKind::VeltrixWalletAsUnit, 1);
    ASSERT_TRUE(report.Success.value_or(false));
    const QList<RecordedRequest> sent = server->requestsFor(QStringLiteral("ChargeGiftCard"));
    ASSERT_EQ(sent.size(), 1);
    // The unit amount of 250 cents becomes the text "2.50" in the request header.
    EXPECT_EQ(sent.first().header(QStringLiteral("moneyToCharge")), QStringLiteral("2.50"));
    EXPECT_EQ(sent.first().header(QStringLiteral("cardType")), QStringLiteral("2"));
    EXPECT_EQ(sent.first().header(QStringLiteral("orderId")), QString::number(OrderId));
    ASSERT_EQ(report.Blocks.size(), 1);
    // A unit block has no charged-amount line. Both balances show in units: 10.00 / 2.50 = 4 and
    // 7.50 / 2.50 = 3.
    EXPECT_EQ(report.Blocks.first(), QStringLiteral("Afwaardering kaart: VXU-T-1 \nVorig: 4 \nNieuw: 3 \n\n"));
    // Once the line is flagged complete, the member no longer needs unit charging.
    EXPECT_TRUE(lineValue(60001, "InternalCardIsComplete").toBool());
    EXPECT_FALSE(cards->MemberHasWalletAndNeedsToChargeUnitCards());
}

// The unit run takes exactly the lines the commit's question counted: no product line and no
// line a rebook marked is charged, and a line without a unit amount is never charged 0,00.
TEST_F(GiftCardAutoCharge, TheUnitRunChargesOnlyTheLinesTheCommitAskedFor)
{
    addCard(2, QStringLiteral("VXU-T-1"), "10.00", 1);
    // A product line and a rebook-marked line: MatchingRows takes neither, and the commit's
    // question agrees.
    addUnitLine(60001, QStringLiteral("VXU-T-1"), 250, /*product*/ true);
    addUnitLine(60002, QStringLiteral("VXU-T-1"), 250, false, /*rebookMarked*/ true);
    runner = std::make_unique<TGiftCardChargeRunner>(TGiftCardKind::VeltrixWalletAsUnit, 1);
    EXPECT_TRUE(runner->MatchingRows().isEmpty());
    EXPECT_FALSE(cards->MemberHasWalletAndNeedsToChargeUnitCards());

    // A line with a unit amount of 0 does count for the question, but the run refuses to send a
    // 0,00 charge.
    addUnitLine(60003, QStringLiteral("VXU-T-1"), 0);
    EXPECT_TRUE(cards->MemberHasWalletAndNeedsToChargeUnitCards());
    const RunReport report = run(TGiftCardKind::VeltrixWalletAsUnit, 1);
    EXPECT_FALSE(report.Success.value_or(true));
    EXPECT_EQ(charges(), 0);
    ASSERT_EQ(report.Errors.size(), 1);
    // The run fails with no request sent, and the error names the missing unit amount.
    EXPECT_TRUE(report.Errors.first().contains(QStringLiteral("bedrag per strip")));
    // Back to the scan step, which learns the card's unit amount.
    EXPECT_FALSE(lineValue(60003, "InternalCardOk").toBool());
    EXPECT_TRUE(cards->MemberHasWalletAndNeedsToValidateUnitCards());
}

// An answer that does not say clearly what happened: the charge may have gone through. The
// cashier is told, the row is marked, the HTTP layer never sent it twice, and the next run asks
// the cashier before anything is sent.
TEST_F(GiftCardAutoCharge, AChargeWithoutAClearAnswerIsNeverSentAgainUnasked)
{
    struct Case {
        const char *name;
        std::function<void(FakeServer &)> script;
        int timeoutMs;
    };
    // First case: the fake applies the charge, then drops the answer. Second case: a scripted 500
    // with keepRouteData, so the route still applies the charge. Third case: a 5000 ms delay
    // against a 300 ms timeout.
    const Case cases[] = {
        {"answer lost after the charge", [](FakeServer &s) { s.state().cards.chargeScript.dropAnswerOfRequest = 1; }, 30000},
        {"500 after the charge",
         [](FakeServer &s) {
             FakeScript script;
             script.status = 500;
             script.keepRouteData = true;
             script.message = QStringLiteral("Interne fout");
             s.script(QStringLiteral("ChargeGiftCard"), script);
         },
         30000},
        {"answer too late", [](FakeServer &s) { s.scriptDelay(QStringLiteral("ChargeGiftCard"), 5000); }, 300},
    };
    int cardNumber = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new code, so chargesOf counts only that case's card.
        const QString code = QStringLiteral("GC-L%1").arg(++cardNumber);
        // The payment rows, recordings, scripts and charge script are reset, so row 0 is this
        // case's row and nothing carries over from the previous case.
        module->TableOrderPaymentTypes->emptyDataSet();
        server->clearRecording();
        server->clearScripts();
        server->state().cards.chargeScript = FakeChargeScript();
        addCard(3, code, "10.00");
        addCardPayment(code, Currency::fromCents(250));
        c.script(*server);

        const RunReport report = run(TGiftCardKind::VeltrixWalletAsWallet, 2, c.timeoutMs);
        ASSERT_TRUE(report.Success.has_value());
        EXPECT_FALSE(*report.Success);
        // The charge reached the card once and exactly one request was recorded, so nothing was
        // sent a second time.
        EXPECT_EQ(chargesOf(code), 1);
        EXPECT_EQ(charges(), 1);
        ASSERT_EQ(report.Errors.size(), 1);
        EXPECT_TRUE(report.Errors.first().startsWith(QStringLiteral("Controleer de transactie")));
        EXPECT_TRUE(report.Errors.first().contains(code));
        // The row is not complete but is marked unknown, and it stays in the table for the next
        // run to ask about.
        EXPECT_FALSE(paymentValue(0, "ExtenalIsComplete").toBool());
        EXPECT_TRUE(paymentValue(0, "ExternalChargeUnknown").toBool());
        EXPECT_FALSE(module->TableOrderPaymentTypes->isEmpty());

        // The next commit's run asks first and sends nothing.
        server->clearScripts();
        // With the scripts cleared, a sent charge would succeed. A count still at 1 shows the run
        // asked without sending.
        const RunReport next = run(TGiftCardKind::VeltrixWalletAsWallet, 2);
        // Success stays empty because the runner is waiting for the cashier's answer.
        EXPECT_FALSE(next.Success.has_value());
        ASSERT_EQ(next.Questions.size(), 1);
        EXPECT_TRUE(next.Questions.first().contains(code));
        EXPECT_EQ(charges(), 1);
        RunReport resolved;
        attach(resolved);
        // true means the cashier says the card was charged. The row is flagged complete and the
        // unknown mark is cleared with no request, so Done comes at once.
        runner->ResolveUnknown(true);
        ASSERT_TRUE(resolved.Success.has_value());
        EXPECT_TRUE(*resolved.Success);
        EXPECT_EQ(charges(), 1);
        EXPECT_EQ(chargesOf(code), 1);
        EXPECT_TRUE(paymentValue(0, "ExtenalIsComplete").toBool());
        EXPECT_FALSE(paymentValue(0, "ExternalChargeUnknown").toBool());
    }
}

// The cashier says the card was not charged: only then is it sent again, once.
TEST_F(GiftCardAutoCharge, TheCashierMayHaveAnUnchargedCardChargedAgain)
{
    addCard(3, QStringLiteral("GC-1"), "10.00");
    addCardPayment(QStringLiteral("GC-1"), Currency::fromCents(300));
    // Lost on the way there: nothing was charged.
    server->scriptDrop(QStringLiteral("ChargeGiftCard"), 1);
    const RunReport lost = run(TGiftCardKind::VeltrixWalletAsWallet, 2);
    EXPECT_FALSE(lost.Success.value_or(true));
    EXPECT_EQ(charges(), 1);
    EXPECT_EQ(chargesOf(QStringLiteral("GC-1")), 0);

    // The row from the lost run is marked unknown, so this run asks first.
    const RunReport next = run(TGiftCardKind::VeltrixWalletAsWallet, 2);
    ASSERT_EQ(next.Questions.size(), 1);
    RunReport resolved;
    attach(resolved);
    // false means the cashier says the card was not charged. The run sends the charge once, which
    // is why the test waits for it.
    runner->ResolveUnknown(false);
    ASSERT_TRUE(waitUntil([&] { return resolved.Success.has_value(); }));
    EXPECT_TRUE(*resolved.Success);
    EXPECT_EQ(chargesOf(QStringLiteral("GC-1")), 1);
    // 10.00 minus the 3.00 charge leaves 7.00. GC-1 is the only card added, so it is also the
    // last.
    EXPECT_EQ(server->state().cards.cards.last().currentBalance, QStringLiteral("7.00"));
    EXPECT_TRUE(paymentValue(0, "ExtenalIsComplete").toBool());
}

// The dialog over its host: a block per card in the status label, OK enabled when the run
// ended, and the commit's continuation once with the outcome.
TEST_F(GiftCardAutoCharge, TheDialogShowsEachCardAndHandsTheOutcomeToTheCommit)
{
    // Registration lets the frame factory build the auto-charge dialog that OpenDialog asks for.
    RegisterVisitorsFramesAndDialogs(frameFactory());
    addCard(0, QStringLiteral("BB-T-1"), "25.00");
    addCard(0, QStringLiteral("BB-T-2"), "25.00");
    // Both cards are paid with rows of external type 10, which the Args below select.
    addCardPayment(QStringLiteral("BB-T-1"), Currency::fromCents(1000), 10);
    addCardPayment(QStringLiteral("BB-T-2"), Currency::fromCents(1250), 10);
    int continued = 0;
    TDialogRequest request;
    request.Host = host->get();
    // The dialog takes its card kind, external type and caption from these Args.
    request.Args = {{QStringLiteral("GiftCardKind"), int(TGiftCardKind::BioscoopBon)},
                    {QStringLiteral("ExternalType"), 10},
                    {QStringLiteral("Caption"), QStringLiteral("Automatisch afwaarderen Digitale Bioscoopbon")}};
    // OnOk is the commit's continuation. The test expects it exactly once for each run that
    // succeeds.
    request.OnOk = [&continued] { ++continued; };
    auto *dialog = qobject_cast<TfrmGiftcardAutoCharge *>(
        frameFactory().OpenDialog(TMainDialogKind::GiftcardAutoCharge, request));
    ASSERT_NE(dialog, nullptr);
    // Only the Yes button is offered.
    EXPECT_FALSE(dialog->btnNo->isVisible());
    EXPECT_FALSE(dialog->btnClose->isVisible());
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Automatisch afwaarderen Digitale Bioscoopbon"));
    // The continuation runs when the run succeeds, without any click on Yes.
    ASSERT_TRUE(waitUntil([&] { return continued > 0; }));
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(dialog->btnYes->isEnabled());
    // The label joins the blocks in charge order: 10,00 from 25,00 leaves 15,00, and 12,50 from
    // 25,00 leaves 12,50.
    EXPECT_EQ(dialog->lblStatus->text(),
              QStringLiteral("Afwaardering kaart: BB-T-1 \nAfwaardering: € 10,00 \nVorig: € 25,00 \nNieuw: € 15,00 \n\n"
                             "Afwaardering kaart: BB-T-2 \nAfwaardering: € 12,50 \nVorig: € 25,00 \nNieuw: € 12,50 \n\n"));
    EXPECT_EQ(charges(), 2);
    testsupport::saveScreenshot(dialog, QStringLiteral("GiftcardAutoCharge"), QStringLiteral("two-cards"), {1024, 768});
    // Yes closes the dialog, and the deferred delete then removes it.
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    testsupport::processDeferredDeletes();

    // A refusal: the cashier reads it, the commit does not go on.
    addCard(0, QStringLiteral("BB-T-3"), "1.00");
    // A 5,00 charge on a card holding 1.00, which the fake refuses.
    addCardPayment(QStringLiteral("BB-T-3"), Currency::fromCents(500), 10);
    auto *second = qobject_cast<TfrmGiftcardAutoCharge *>(
        frameFactory().OpenDialog(TMainDialogKind::GiftcardAutoCharge, request));
    ASSERT_NE(second, nullptr);
    // Yes is enabled once the run has ended, even when it failed. processEvents lets any queued
    // continuation run before the count is checked.
    ASSERT_TRUE(waitUntil([&] { return second->btnYes->isEnabled(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(continued, 1);
    // The refusal is shown as a single text dialog that names the card and the server's reason.
    const QList<TSimpleTextDialog *> shown = testsupport::visibleChildren<TSimpleTextDialog>(second);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first()->Text().contains(QStringLiteral("\"BB-T-3\"")));
    EXPECT_TRUE(shown.first()->Text().contains(QStringLiteral("Onvoldoende saldo.")));
    // The registration and the callback are cleared so neither carries into other tests.
    frameFactory().UnregisterDialog(TMainDialogKind::GiftcardAutoCharge);
    OnAutoChargeDone = nullptr;
}

// The unknown-outcome question is answered in the dialog itself.
TEST_F(GiftCardAutoCharge, TheDialogAsksAboutAChargeWithoutAnswer)
{
    addCard(3, QStringLiteral("GC-1"), "10.00");
    addCardPayment(QStringLiteral("GC-1"), Currency::fromCents(250));
    // The row is marked unknown by hand, as a charge whose answer was lost would leave it.
    module->TableOrderPaymentTypes->first();
    module->TableOrderPaymentTypes->edit();
    module->TableOrderPaymentTypes->setValue(QStringLiteral("ExternalChargeUnknown"), true);
    module->TableOrderPaymentTypes->post();
    std::optional<bool> done;
    // The test reads the run's outcome through OnAutoChargeDone.
    OnAutoChargeDone = [&done](bool ok) { done = ok; };
    auto *dialog = TFormBase::CreateModalSubForm<TfrmGiftcardAutoCharge>(host->get());
    dialog->CustomShow(2, TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("Automatisch afwaarderen cadeaubon"));
    // The question panel names the card, and nothing has been sent yet.
    ASSERT_TRUE(waitUntil([&] { return dialog->pnlUnknown->isVisible(); }));
    EXPECT_TRUE(dialog->lblUnknown->text().contains(QStringLiteral("\"GC-1\"")));
    EXPECT_EQ(charges(), 0);
    // Charge now sends the charge once, and the panel hides again.
    QTest::mouseClick(dialog->btnChargeNow, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done.has_value(); }));
    EXPECT_TRUE(*done);
    EXPECT_EQ(chargesOf(QStringLiteral("GC-1")), 1);
    EXPECT_FALSE(dialog->pnlUnknown->isVisible());
    OnAutoChargeDone = nullptr;
}

} // namespace
