#include "core/DmMainVisitorSideFixture.h"
#include "ui/TLComponents.h"
#include "core/uDmHelper.h"
#include "payments/PaymentsRegistrations.h"
#include "support/TerminalFixture.h"
#include "payments/uFormPinExternal.h"
#include "support/WidgetTestSupport.h"
#include "payments/PinQuestionRead.h"
#include "ui/FrameFactory.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using testsupport::waitUntil;

namespace {

// The payment dialog as the commit opens it, over a host form, against the demo member with
// its cloud terminal played by the fake server over TLS.
class PinExternalDialog : public DmMainVisitorSide {
protected:
    void SetUp() override
    {
        // The settings first, as the program starts: the module keeps its terminal attempts there.
        startSettings();
        DmMainVisitorSide::SetUp();
        terminal = std::make_unique<TerminalOnFakeServer>(*server);
        loadOrder();
        RegisterPaymentsFramesAndDialogs(factory);
    }

    void startSettings()
    {
        helper = std::make_unique<TdmHelper>(settingsFolder.path());
        MemTable &settings = *helper->TableSettings;
        ASSERT_TRUE(settings.edit());
        settings.setValue("ExternalPinUID", " V400m-346123456 ");
        ASSERT_TRUE(settings.post());
    }

    // Order 4711 as the server gives it, without payments yet.
    void loadOrder()
    {
        setMemberOption("AdyenApiKey", TerminalOnFakeServer::kApiKey + "  ");
        fill(*main->TableOrder, QJsonArray{QJsonObject{{"Id", 4711}, {"Status", 3}}});
        main->TableOrderPaymentTypes->open();
    }

    // The till stopped (a crash, a power cut) and started again over the same settings folder;
    // the cashier loads order 4711 again.
    void restartTill()
    {
        main.reset();
        helper.reset();
        startSettings();
        startModule();
        loadOrder();
    }

    void TearDown() override
    {
        helper.reset();
        terminal.reset();
        DmMainVisitorSide::TearDown();
    }

    void setSetting(const char *name, const QVariant &value)
    {
        MemTable &settings = *helper->TableSettings;
        ASSERT_TRUE(settings.edit());
        settings.setValue(name, value);
        ASSERT_TRUE(settings.post());
    }

    void addPayment(int paymentTypeId, const char *amount)
    {
        MemTable &rows = *main->TableOrderPaymentTypes;
        rows.append();
        rows.setValue("PaymentTypeId", paymentTypeId);
        rows.setValue("Amount", QVariant::fromValue(Currency::parse(amount).value()));
        rows.setValue("ExtenalIsComplete", false);
        ASSERT_TRUE(rows.post());
    }

    TFormPinExternal *open()
    {
        TDialogRequest request;
        request.Host = host.get();
        request.OnOk = [this] { ++completed; };
        request.OnClosed = [this] { ++closed; };
        return qobject_cast<TFormPinExternal *>(factory.OpenDialog(TMainDialogKind::PinExternal, request));
    }

    bool rowComplete(int row = 0) const
    {
        return main->TableOrderPaymentTypes->valueAt(row, "ExtenalIsComplete").toBool();
    }

    FakeTerminal &fake() { return server->state().terminal; }
    // A case of a table starts with no scripts, no recorded requests and a terminal that holds
    // nothing but the member's key.
    // A case of its own: a new terminal, and an order 4711 whose service ids were never sent.
    void startCaseAfresh()
    {
        server->clearScripts();
        server->clearRecording();
        const QString apiKey = fake().apiKey;
        fake() = FakeTerminal();
        fake().apiKey = apiKey;
        main->TerminalAttempts = TTerminalAttempts();
    }

    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TerminalOnFakeServer> terminal;
    TFrameFactory factory;
    testsupport::HostForm host;
    int completed = 0;
    int closed = 0;
};

} // namespace

TEST_F(PinExternalDialog, PaysTheOpenPinRowAndGoesOn)
{
    addPayment(1, "5.00");
    addPayment(2, "12.50");
    server->scriptDelay("sync", 600000);
    QPointer<TFormPinExternal> dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Caption(), "Pin transactie");
    EXPECT_TRUE(dialog->btnYes->isHidden());
    EXPECT_TRUE(dialog->btnNo->isHidden());
    EXPECT_TRUE(dialog->btnClose->isHidden());
    ASSERT_TRUE(waitUntil([&] { return server->delayedAnswerCount() == 1; }));
    EXPECT_EQ(dialog->lblStatus->text(), QStringLiteral("Betaling actief: \u20ac 12,50"));
    EXPECT_TRUE(dialog->lblStatus->isVisible());

    const RecordedRequest sent = server->requestsFor("sync").first();
    EXPECT_EQ(sent.rawHeader("x-api-key"), TerminalOnFakeServer::kApiKey.toUtf8()) << "the key is trimmed";
    const QJsonObject header = sent.jsonObject()["SaleToPOIRequest"].toObject()["MessageHeader"].toObject();
    EXPECT_EQ(header["ServiceID"].toString(), "14711");
    EXPECT_EQ(header["SaleID"].toString(), "Kassa Foyer");
    EXPECT_EQ(header["POIID"].toString(), "V400m-346123456");

    server->releaseDelayedAnswers();
    ASSERT_TRUE(waitUntil([&] { return completed == 1 && closed == 1; }));
    EXPECT_TRUE(rowComplete(1));
    EXPECT_FALSE(rowComplete(0));
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(host->IsFormModalMaskShown());
}

TEST_F(PinExternalDialog, AFailureShowsTheReasonAndRetriesWithTheNextAttempt)
{
    addPayment(2, "20.00");
    fake().nextPayments << refusedPayment("refusalReason=Not%20enough%20balance");
    QPointer<TFormPinExternal> dialog = open();
    ASSERT_TRUE(waitUntil([&] { return dialog->btnRetryPayment->isVisible(); }));
    EXPECT_EQ(dialog->lblStatus->text(), "Aansturen PIN terminal mislukt.");
    EXPECT_EQ(dialog->lblReason->text(), "Not enough balance");
    EXPECT_TRUE(dialog->btnNo->isVisible());
    EXPECT_EQ(completed, 0);

    QTest::mouseClick(dialog->btnRetryPayment, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
    EXPECT_EQ(sentServiceIds(*server), QStringList({"14711", "24711"}));
    EXPECT_TRUE(rowComplete());
    EXPECT_EQ(fake().chargedServiceIds, QStringList({"24711"}));
}

// A refusal told as an event message whose member names come in lower case still says why.
TEST_F(PinExternalDialog, ARefusalWithLowerCaseMembersShowsItsReason)
{
    addPayment(2, "20.00");
    FakeScript refusal;
    refusal.body = QByteArray(R"({"saleToPOIRequest":{"eventNotification":{"eventToNotify":"Reject",)"
                              R"("eventDetails":"message=Kaart%20geweigerd"}}})");
    server->script("sync", refusal);
    QPointer<TFormPinExternal> dialog = open();
    ASSERT_TRUE(waitUntil([&] { return dialog->btnRetryPayment->isVisible(); }));
    EXPECT_EQ(dialog->lblStatus->text(), "Aansturen PIN terminal mislukt.");
    EXPECT_EQ(dialog->lblReason->text(), "message=Kaart geweigerd");
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(rowComplete());
    EXPECT_TRUE(fake().chargedServiceIds.isEmpty());
}

// Escape while the card is on the terminal sends the abort but keeps the dialog; the payment
// went through before the abort, and that late success is recorded once: the row is complete
// and the commit goes on, so the card is never charged a second time.
TEST_F(PinExternalDialog, EscapeAbortsButTheLateSuccessIsRecordedOnce)
{
    addPayment(2, "30.00");
    server->scriptDelay("sync", 600000);
    QPointer<TFormPinExternal> dialog = open();
    ASSERT_TRUE(waitUntil([&] { return server->delayedAnswerCount() == 1; }));

    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return fake().abortedServiceIds.size() == 1; }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(dialog && dialog->isVisible()) << "no close while the payment is on its way";
    EXPECT_EQ(fake().abortedServiceIds, QStringList({"14711"}));
    EXPECT_EQ(completed, 0);

    server->releaseDelayedAnswers();
    ASSERT_TRUE(waitUntil([&] { return completed == 1 && closed == 1; }));
    EXPECT_TRUE(rowComplete());
    EXPECT_EQ(fake().chargedServiceIds, QStringList({"14711"}));
    EXPECT_EQ(sentServiceIds(*server), QStringList({"14711", "14711"})) << "the payment and its abort only";
}

TEST_F(PinExternalDialog, NothingToPayGoesOnAtOnce)
{
    addPayment(1, "10.00");
    QPointer<TFormPinExternal> dialog = open();
    // Opened and closed within the test's own call, outside any event loop: its deferred
    // deletion is run here, as the program's event loop would.
    testsupport::processDeferredDeletes();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(server->requestsFor("sync").isEmpty());
}

namespace {

FakeTerminalPayment lostAnswer(const QString &result = QStringLiteral("Success"))
{
    FakeTerminalPayment payment;
    payment.result = result;
    payment.loseAnswer = true;
    return payment;
}

} // namespace

// The terminal charges the card but its answer never comes back: the dialog asks the terminal
// what became of the payment, finds it paid and goes on, without a second charge.
TEST_F(PinExternalDialog, AChargeWhoseAnswerIsLostIsFoundByItsStatusAndNotChargedAgain)
{
    addPayment(2, "25.00");
    fake().nextPayments << lostAnswer();
    QPointer<TFormPinExternal> dialog = open();
    ASSERT_TRUE(waitUntil([&] { return completed == 1 && closed == 1; }));
    EXPECT_TRUE(rowComplete());
    EXPECT_EQ(fake().chargedServiceIds, QStringList({"14711"}));
    EXPECT_EQ(fake().statusServiceIds, QStringList({"14711"}));
    EXPECT_EQ(fake().payments.size(), 1);
    EXPECT_FALSE(dialog);

    const QJsonObject status = server->requestsFor("sync").last().jsonObject()["SaleToPOIRequest"].toObject();
    const QJsonObject header = status["MessageHeader"].toObject();
    EXPECT_EQ(header["MessageCategory"].toString(), "TransactionStatus");
    EXPECT_EQ(header["ServiceID"].toString(), "14711S1") << "a service id of its own";
    EXPECT_EQ(server->requestsFor("sync").last().rawHeader("x-api-key"), TerminalOnFakeServer::kApiKey.toUtf8());
    EXPECT_EQ(status["TransactionStatusRequest"].toObject()["MessageReference"].toObject()["ServiceID"].toString(),
              "14711");
}

// The payment's answer is unreadable and the terminal's status lookup does not know it: that
// is no verdict, so "Opnieuw" asks the cashier first; "Nee, opnieuw pinnen" charges once.
TEST_F(PinExternalDialog, AnUnreadableAnswerAndAStatusNotFoundAskTheCashierFirst)
{
    addPayment(2, "25.00");
    server->scriptBroken("sync");
    QPointer<TFormPinExternal> dialog = open();
    ASSERT_TRUE(waitUntil([&] { return dialog->btnRetryPayment->isVisible(); }));
    EXPECT_EQ(dialog->lblStatus->text(), "Aansturen PIN terminal mislukt.");
    EXPECT_EQ(dialog->lblReason->text(),
              "De uitkomst van de betaling is onbekend. Controleer de pinterminal voordat u opnieuw pint.");
    EXPECT_EQ(fake().statusServiceIds, QStringList({"14711"}));
    EXPECT_TRUE(fake().chargedServiceIds.isEmpty());

    QTest::mouseClick(dialog->btnRetryPayment, Qt::LeftButton);
    ASSERT_TRUE(dialog->Question->isVisible());
    EXPECT_TRUE(fake().chargedServiceIds.isEmpty());
    QTest::mouseClick(dialog->Question->btnPayAgain, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
    EXPECT_TRUE(rowComplete());
    EXPECT_EQ(fake().chargedServiceIds, QStringList({"24711"}));
}

// The terminal decides the payment, then its answer is no verdict: lost, an HTTP 404, 408 or
// 500, or JSON without a result. Its status lookup then answers NotFound, repeats the charge,
// or repeats a refusal. Only the terminal's own refusal allows a plain retry; a charge it
// repeats is recorded once; every other end asks the cashier before anything reaches the
// terminal again.
TEST_F(PinExternalDialog, OnlyTheTerminalsOwnRefusalAllowsAPlainRetry)
{
    enum class End { Asked, Paid, Refused };
    auto payment = [](bool charged, int httpStatus, const QByteArray &body, bool lose, bool statusNotFound) {
        FakeTerminalPayment p = charged ? FakeTerminalPayment{} : refusedPayment("refusalReason=Declined");
        p.answerHttpStatus = httpStatus;
        p.answerBody = body;
        p.loseAnswer = lose;
        p.statusNotFound = statusNotFound;
        return p;
    };
    const struct {
        const char *name;
        FakeTerminalPayment first;
        End end;
    } cases[] = {
        {"charged, answer lost, status NotFound", payment(true, 0, {}, true, true), End::Asked},
        {"charged, 404, status NotFound", payment(true, 404, {}, false, true), End::Asked},
        {"charged, 408, status NotFound", payment(true, 408, {}, false, true), End::Asked},
        {"charged, 500, status NotFound", payment(true, 500, {}, false, true), End::Asked},
        {"charged, no verdict, status NotFound", payment(true, 0, R"({"SaleToPOIResponse":{}})", false, true),
         End::Asked},
        {"charged, 404, status repeats the charge", payment(true, 404, {}, false, false), End::Paid},
        {"refused, 408, status repeats the refusal", payment(false, 408, {}, false, false), End::Refused},
        {"refused", payment(false, 0, {}, false, false), End::Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startCaseAfresh();
        main->TableOrderPaymentTypes->emptyDataSet();
        addPayment(2, "25.00");
        completed = 0;
        closed = 0;
        fake().nextPayments << c.first;
        QPointer<TFormPinExternal> dialog = open();
        ASSERT_TRUE(waitUntil([&] { return completed == 1 || (dialog && dialog->btnRetryPayment->isVisible()); }));
        const bool charged = c.first.result == "Success";
        EXPECT_EQ(fake().chargedServiceIds, charged ? QStringList({"14711"}) : QStringList());
        if (c.end == End::Paid) {
            ASSERT_TRUE(waitUntil([&] { return completed == 1 && closed == 1; }));
            EXPECT_TRUE(rowComplete());
            EXPECT_EQ(fake().payments.size(), 1) << "one payment reached the terminal";
            continue;
        }
        EXPECT_EQ(dialog->lblStatus->text(), "Aansturen PIN terminal mislukt.");
        EXPECT_EQ(main->TableOrderPaymentTypes->valueAt(0, "ExternalChargeUnknown").toBool(), c.end == End::Asked);
        if (c.end == End::Refused) {
            EXPECT_EQ(dialog->lblReason->text(), "Declined");
        }
        const qsizetype requestsBefore = server->requestsFor("sync").size();
        QTest::mouseClick(dialog->btnRetryPayment, Qt::LeftButton);
        if (c.end == End::Refused) {
            // The terminal's refusal: a plain retry with a new service id.
            ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
            EXPECT_EQ(fake().chargedServiceIds, QStringList({"24711"}));
            EXPECT_EQ(fake().payments.size(), 2);
            EXPECT_TRUE(rowComplete());
            continue;
        }
        EXPECT_EQ(main->TableOrderPaymentTypes->valueAt(0, "ExternalChargeUnknown").toBool(), true);
        ASSERT_TRUE(dialog->Question->isVisible()) << "the cashier is asked";
        EXPECT_EQ(server->requestsFor("sync").size(), requestsBefore) << "nothing reaches the terminal";
        QTest::mouseClick(dialog->Question->btnWasPaid, Qt::LeftButton);
        testsupport::processDeferredDeletes();
        ASSERT_TRUE(waitUntil([&] { return completed == 1 && closed == 1; }));
        EXPECT_TRUE(rowComplete());
        EXPECT_EQ(fake().chargedServiceIds, QStringList({"14711"})) << "charged once";
        EXPECT_EQ(fake().payments.size(), 1) << "one payment reached the terminal";
    }
}

// The service turns a request away at its door when it refuses the till's key (401, here the
// fake terminal's own answer to a wrong key) or its access (403): no terminal saw it, so the
// row stays unpaid and not of unknown outcome, the cashier reads where the key is set, and
// "Opnieuw" sends a new payment without a question. A 404 may come after the request reached
// the terminal: the row is of unknown outcome and "Opnieuw" asks first.
TEST_F(PinExternalDialog, ARefusedKeyIsNotPaidAndAnyOtherErrorStatusIsUnknown)
{
    const QString unknownText =
        QStringLiteral("De uitkomst van de betaling is onbekend. Controleer de pinterminal voordat u opnieuw pint.");
    const struct {
        const char *name;
        std::function<void()> arrange;
        bool unknown;
        QString told;
    } cases[] = {
        {"401: the till's key is not the service's",
         [&] { setMemberOption("AdyenApiKey", QStringLiteral("AQE-old-key")); }, false,
         QStringLiteral("De betaaldienst weigert de sleutel van deze kassa (http 401): de betaling heeft de pinterminal "
                        "niet bereikt en er is niet betaald. Laat de Adyen API-sleutel (AdyenApiKey) in de instellingen "
                        "van de organisatie in Veltrix controleren.")},
        {"403", [&] { server->scriptStatus("sync", 403, 2, QStringLiteral("Forbidden")); }, false,
         AdyenKeyRefusedReason(403)},
        {"404", [&] { server->scriptStatus("sync", 404, 2, QStringLiteral("Not found")); }, true, unknownText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startCaseAfresh();
        setMemberOption("AdyenApiKey", TerminalOnFakeServer::kApiKey);
        main->TableOrderPaymentTypes->emptyDataSet();
        addPayment(2, "25.00");
        completed = 0;
        closed = 0;
        c.arrange();
        QPointer<TFormPinExternal> dialog = open();
        ASSERT_TRUE(waitUntil([&] { return dialog && dialog->btnRetryPayment->isVisible(); }));
        EXPECT_EQ(dialog->lblStatus->text(), "Aansturen PIN terminal mislukt.");
        EXPECT_EQ(dialog->lblReason->text(), c.told);
        EXPECT_FALSE(rowComplete());
        EXPECT_EQ(main->TableOrderPaymentTypes->valueAt(0, "ExternalChargeUnknown").toBool(), c.unknown);
        EXPECT_TRUE(fake().chargedServiceIds.isEmpty());
        // Only an answer that may come from past the door is looked up at the terminal.
        EXPECT_EQ(server->requestsFor("sync").size(), c.unknown ? 2 : 1);

        const qsizetype sent = server->requestsFor("sync").size();
        QTest::mouseClick(dialog->btnRetryPayment, Qt::LeftButton);
        if (c.unknown) {
            ASSERT_TRUE(dialog->Question->isVisible()) << "the cashier is asked";
            EXPECT_EQ(server->requestsFor("sync").size(), sent) << "nothing reaches the terminal";
        } else {
            EXPECT_FALSE(dialog->Question->isVisible()) << "no question";
            // The wrong key is refused again; the service that let the till in this time pays.
            ASSERT_TRUE(waitUntil([&] { return completed == 1 || (dialog && dialog->btnRetryPayment->isVisible()); }));
            EXPECT_EQ(server->requestsFor("sync").size(), sent + 1);
            EXPECT_EQ(sentServiceIds(*server).constLast(), QStringLiteral("24711")) << "a new payment";
            EXPECT_FALSE(main->TableOrderPaymentTypes->valueAt(0, "ExternalChargeUnknown").toBool());
            EXPECT_EQ(rowComplete(), completed == 1);
        }
        if (dialog && dialog->isVisible())
            QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
    }
}

// A terminal that may have charged (the card is charged, its answer lost or late, and its
// status cannot be had) leaves the row of unknown outcome. "Opnieuw" sends nothing: it asks
// the cashier first. "Ja, betaald" records the row once with the amount asked, without a new
// payment; "Nee, opnieuw pinnen" sends one new payment with a new service id.
TEST_F(PinExternalDialog, AnUnknownOutcomeIsSettledByTheCashierBeforeAnythingIsSentAgain)
{
    enum class Fault { DroppedAnswerAndStatus, AnswerAfterTheLimit };
    const struct {
        const char *name;
        Fault fault;
        bool paid;
        QStringList charged;
    } cases[] = {
        {"dropped, the terminal charged", Fault::DroppedAnswerAndStatus, true, {"14711"}},
        {"dropped, the terminal did not charge", Fault::DroppedAnswerAndStatus, false, {"14711", "24711"}},
        {"late, the terminal charged", Fault::AnswerAfterTheLimit, true, {"14711"}},
        {"late, the terminal did not charge", Fault::AnswerAfterTheLimit, false, {"14711", "24711"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startCaseAfresh();
        main->TableOrderPaymentTypes->emptyDataSet();
        addPayment(2, "25.00");
        completed = 0;
        closed = 0;
        QMetaObject::Connection dropStatus;
        if (c.fault == Fault::DroppedAnswerAndStatus) {
            FakeTerminalPayment lost;
            lost.loseAnswer = true;
            fake().nextPayments << lost;
            // The payment's answer is lost, and so is every request after it (its status).
            dropStatus = QObject::connect(server.get(), &FakeServer::requestReceived, server.get(), [&](const FakeRequest &) {
                QObject::disconnect(dropStatus);
                server->scriptDrop("sync");
            });
        } else {
            // The terminal answers after the till's limit, and cannot yet tell the payment's status.
            setSetting("PinTerminalTimeoutMs", 300);
            FakeTerminalPayment late;
            late.statusInProgress = true;
            fake().nextPayments << late;
            server->scriptDelay("sync", 600000);
        }
        QPointer<TFormPinExternal> dialog = open();
        ASSERT_TRUE(waitUntil([&] { return dialog->btnRetryPayment->isVisible(); }, 10000));
        EXPECT_EQ(dialog->lblStatus->text(), "Aansturen PIN terminal mislukt.");
        EXPECT_EQ(dialog->lblReason->text(),
                  "De uitkomst van de betaling is onbekend. Controleer de pinterminal voordat u opnieuw pint.");
        EXPECT_TRUE(dialog->btnNo->isVisible());
        EXPECT_EQ(fake().chargedServiceIds, QStringList({"14711"}));
        EXPECT_TRUE(main->TableOrderPaymentTypes->valueAt(0, "ExternalChargeUnknown").toBool());
        EXPECT_FALSE(rowComplete());
        EXPECT_EQ(completed, 0);

        server->clearScripts();
        const qsizetype requestsBefore = server->requestsFor("sync").size();
        QTest::mouseClick(dialog->btnRetryPayment, Qt::LeftButton);
        ASSERT_TRUE(dialog->Question->isVisible());
        EXPECT_FALSE(dialog->btnRetryPayment->isVisible());
        EXPECT_EQ(server->requestsFor("sync").size(), requestsBefore) << "nothing is sent before the answer";
        QTest::mouseClick(dialog->btnRetryPayment, Qt::LeftButton);
        EXPECT_EQ(server->requestsFor("sync").size(), requestsBefore);

        QTest::mouseClick(c.paid ? dialog->Question->btnWasPaid : dialog->Question->btnPayAgain, Qt::LeftButton);
        // "Ja" closes the dialog within the click, outside any event loop: its deferred
        // deletion is run here, as the program's event loop would.
        testsupport::processDeferredDeletes();
        ASSERT_TRUE(waitUntil([&] { return completed == 1 && closed == 1; }));
        EXPECT_TRUE(rowComplete());
        EXPECT_FALSE(main->TableOrderPaymentTypes->valueAt(0, "ExternalChargeUnknown").toBool());
        EXPECT_EQ(main->TableOrderPaymentTypes->valueAt(0, "Amount").value<Currency>(), Currency::fromUnits(25));
        EXPECT_EQ(fake().chargedServiceIds, c.charged);
        EXPECT_EQ(server->requestsFor("sync").size(), requestsBefore + (c.paid ? 0 : 1));
        setSetting("PinTerminalTimeoutMs", 130000);
    }
}

// The question outlives the dialog: a new dialog for the row (the next commit) asks it before
// anything is sent, and a new payment continues the attempts, so its service id is new.
TEST_F(PinExternalDialog, TheNextDialogAsksAndANewPaymentGetsANewServiceId)
{
    addPayment(2, "25.00");
    FakeTerminalPayment lost;
    lost.loseAnswer = true;
    lost.statusInProgress = true;
    fake().nextPayments << lost;
    QPointer<TFormPinExternal> dialog = open();
    ASSERT_TRUE(waitUntil([&] { return dialog->btnRetryPayment->isVisible(); }));
    QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
    EXPECT_EQ(completed, 0);

    const qsizetype requestsBefore = server->requestsFor("sync").size();
    dialog = open();
    ASSERT_TRUE(dialog->Question->isVisible());
    EXPECT_EQ(server->requestsFor("sync").size(), requestsBefore);
    QTest::mouseClick(dialog->Question->btnPayAgain, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
    EXPECT_EQ(sentServiceIds(*server).last(), "24711");
    EXPECT_EQ(fake().chargedServiceIds, QStringList({"14711", "24711"}));
    EXPECT_TRUE(rowComplete());
}

// A row paid whose commit failed is booked back (refunded on the terminal, the row removed); the
// rest paid again goes out under a service id of its own, so the terminal charges it rather
// than take it for a resend of the refunded payment.
TEST_F(PinExternalDialog, APaymentAfterItsRowWasBookedBackGetsANewServiceId)
{
    addPayment(2, "25.00");
    QPointer<TFormPinExternal> dialog = open();
    ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
    ASSERT_TRUE(rowComplete());
    MemTable &rows = *main->TableOrderPaymentTypes;
    rows.first();
    rows.deleteRecord();
    testsupport::processDeferredDeletes();

    addPayment(2, "25.00");
    dialog = open();
    ASSERT_TRUE(waitUntil([&] { return completed == 2; }));
    EXPECT_EQ(sentServiceIds(*server), QStringList({"14711", "24711"}));
    EXPECT_EQ(fake().chargedServiceIds, QStringList({"14711", "24711"}));
    EXPECT_TRUE(rowComplete());
}

// The till stops halfway through an order it was paying and the order is loaded again after the
// start: the payment the cashier starts goes out under a service id of its own, so the terminal
// charges it rather than answer with the earlier payment's result and charge nothing.
TEST_F(PinExternalDialog, APaymentAfterTheTillStartedAgainGetsANewServiceId)
{
    struct Case {
        const char *name;
        bool answerLost;
    };
    for (const Case &c : {Case{"paid", false}, Case{"the answer never came", true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(QDir(settingsFolder.path()).filePath(TTerminalAttempts::FileName));
        startCaseAfresh();
        restartTill();
        completed = 0;
        addPayment(2, "25.00");
        if (c.answerLost) {
            FakeTerminalPayment lost;
            lost.loseAnswer = true;
            lost.statusInProgress = true;
            fake().nextPayments << lost;
        }
        QPointer<TFormPinExternal> dialog = open();
        if (c.answerLost) {
            ASSERT_TRUE(waitUntil([&] { return dialog->btnRetryPayment->isVisible(); }));
            QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
        }
        ASSERT_TRUE(waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
        ASSERT_EQ(fake().chargedServiceIds, QStringList({"14711"}));

        restartTill();
        completed = 0;
        addPayment(2, "25.00");
        dialog = open();
        ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
        EXPECT_EQ(sentServiceIds(*server).constLast(), "24711");
        EXPECT_EQ(fake().chargedServiceIds, QStringList({"14711", "24711"})) << "charged, not taken for a resend";
        EXPECT_TRUE(rowComplete());
        testsupport::processDeferredDeletes();
    }
}

namespace {

using testsupport::WindowSize;

// Both answers of the question read whole at the till's own size and at its minimum.
class PinExternalQuestionRead : public PinExternalDialog, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(PinExternalQuestionRead, TheAnswersReadWhole)
{
    host->resize(GetParam().width, GetParam().height);
    addPayment(2, "25.00");
    MemTable &rows = *main->TableOrderPaymentTypes;
    ASSERT_TRUE(rows.edit());
    rows.setValue("ExternalChargeUnknown", true);
    ASSERT_TRUE(rows.post());
    QPointer<TFormPinExternal> dialog = open();
    QCoreApplication::processEvents();
    ExpectPinQuestionReadsWhole(dialog, dialog->Question, GetParam());
    testsupport::saveScreenshot(host.get(), QStringLiteral("pinquestion"), QStringLiteral("cloud"), GetParam());
    EXPECT_TRUE(server->requestsFor("sync").isEmpty());
    QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
    testsupport::processDeferredDeletes();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, PinExternalQuestionRead,
                         ::testing::Values(WindowSize{1448, 776}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) {
                             return testsupport::WindowSizeName(info.param);
                         });

} // namespace
