// A ticket paid with a strip of a unit card, on the logged-in main window: the commit stops at
// the card scan, only a scanned card with units lets it go on to the next step, and the strip
// alone pays for the ticket.

#include "MainWindowFixture.h"

#include "visitors/AutoOkCountdown.h"
#include "visitors/uFormGiftCardAutoCharge.h"
#include "visitors/VisitorsRegistrations.h"
#include "visitors/uDmGiftcardAndWallets.h"
#include "visitors/uFormScanUnitcards.h"
#include "visitors/uFormScanUnitcardsGrid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

using namespace salestest;
using testsupport::waitUntil;

namespace {

class UnitCardCommit : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        cards = std::make_unique<TdmCards>();
        RegisterVisitorsFramesAndDialogs(factory);
        useAllTestFrames();
    }

    void TearDown() override
    {
        if (window)
            delete window.data();
        testsupport::processDeferredDeletes();
        cards.reset();
        MainWindowFixture::TearDown();
    }

    // One ticket of the small hall's show that a strip pays for.
    void sellStripTicket()
    {
        const FakeShow *chosen = nullptr;
        const FakeTicketType *strip = nullptr;
        for (const FakeShow &show : server->state().programme.shows) {
            for (const FakeTicketType &type : show.ticketTypes) {
                if (!chosen && type.walletTypeId == 1 && show.start > QDateTime::currentDateTime()
                    && show.freePlaces() > 0) {
                    chosen = &show;
                    strip = &type;
                }
            }
        }
        ASSERT_NE(strip, nullptr);
        CurrentShowId = chosen->id;
        CurrentShowTitle = chosen->title;
        CurrentShowStart = chosen->start;
        window->LoadShowStatus(true);
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
        ASSERT_TRUE(module->TableTicketTypes->locate(QStringLiteral("TicketTypeId"), strip->id));
        window->OrderAddItem(nullptr, true);
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() > 0; }));
        ASSERT_EQ(module->TableOrderDetails->asInteger(QStringLiteral("WalletTypeId")), 1);
    }

    void startAndSellStripTicket()
    {
        createWindow();
        window->resize(1448, 776);
        login();
        sellStripTicket();
    }

    // The scanner's code goes into the current line's code cell, once the card types are in.
    static void scanCard(TfrmScanUnitCards *scan, const QString &code)
    {
        ASSERT_TRUE(waitUntil([&] { return !scan->IsLoadDataBusy(); }));
        auto *editor = qobject_cast<QLineEdit *>(scan->GridLines->OpenEditor());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, code);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return scan->btnYes->isEnabled(); })) << scan->SignalText().toStdString();
    }

    std::unique_ptr<TdmCards> cards;
};

TEST_F(UnitCardCommit, TheCommitWaitsForTheStripCard)
{
    ASSERT_NO_FATAL_FAILURE(startAndSellStripTicket());

    window->CommitCurrentOrder();
    QPointer<TfrmScanUnitCards> scan = window->findChild<TfrmScanUnitCards *>();
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->Caption(), "Strippenkaart(en) invullen.");
    EXPECT_EQ(window->CommitChain().LastStop().Step, TCommitStep::ValidateUnitCards);
    ASSERT_NO_FATAL_FAILURE(scanCard(scan, QStringLiteral("VXU-0501-2208")));
    EXPECT_TRUE(server->requestsFor(QStringLiteral("CommitOrder")).isEmpty());

    // OK runs the chain again: the line is validated, so it moves on to the charge of the strips.
    QTest::mouseClick(scan->btnYes, Qt::LeftButton);
    EXPECT_EQ(window->CommitChain().LastStop().Step, TCommitStep::AutoCharge);
    EXPECT_TRUE(module->TableOrderDetails->asBoolean(QStringLiteral("InternalCardOk")));
    EXPECT_EQ(module->TableOrderDetails->asString(QStringLiteral("ExternalRef1")), "U-0501-2208");
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(scan);
}

// The demo's strip ticket costs nothing besides its strip: the order reaches the server without
// a payment row (not even one of 0,00), no terminal is asked for money, and the strip is charged
// once, apart from the payments.
TEST_F(UnitCardCommit, TheStripAlonePaysTheTicket)
{
    ASSERT_NO_FATAL_FAILURE(startAndSellStripTicket());
    EXPECT_TRUE(module->TableOrderDetails->asCurrency(QStringLiteral("SalePrice")).isZero());
    const int orderId = module->CurrentOrderId();

    window->CommitCurrentOrder();
    QPointer<TfrmScanUnitCards> scan = window->findChild<TfrmScanUnitCards *>();
    ASSERT_TRUE(scan);
    ASSERT_NO_FATAL_FAILURE(scanCard(scan, QStringLiteral("VXU-0501-2208")));
    QTest::mouseClick(scan->btnYes, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !server->requestsFor(QStringLiteral("CommitOrder")).isEmpty(); }))
        << int(window->CommitChain().LastStop().Step);

    const QList<RecordedRequest> charges = server->requestsFor(QStringLiteral("ChargeGiftCard"));
    ASSERT_EQ(charges.size(), 1);
    EXPECT_EQ(charges.first().header(QStringLiteral("cardIdentifier")), QStringLiteral("U-0501-2208"));
    EXPECT_EQ(charges.first().header(QStringLiteral("moneyToCharge")), QStringLiteral("2.50"));
    const QList<RecordedRequest> commits = server->requestsFor(QStringLiteral("CommitOrder"));
    ASSERT_EQ(commits.size(), 1);
    const QString payments = commits.first().header(QStringLiteral("orderPayments"));
    EXPECT_TRUE(QJsonDocument::fromJson(payments.toUtf8()).isArray()) << payments.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(payments.toUtf8()).array().isEmpty()) << payments.toStdString();
    for (const FakeOrderPayment &payment : server->state().orderPayments)
        EXPECT_NE(payment.orderId, orderId) << payment.paymentTypeId << " " << payment.amount.toStdString();
    EXPECT_TRUE(server->state().terminal.chargedServiceIds.isEmpty());
}

// The charging dialog takes the keyboard when it shows: typing and a scan while the strip is
// charged stay out of the search box behind it, and Escape is its OK. The keys come in through
// the window's own key path, as the keyboard's do.
TEST_F(UnitCardCommit, TheChargingDialogTakesTheKeyboardAndEscapeIsItsOk)
{
    ASSERT_NO_FATAL_FAILURE(startAndSellStripTicket());
    window->CommitCurrentOrder();
    QPointer<TfrmScanUnitCards> scan = window->findChild<TfrmScanUnitCards *>();
    ASSERT_TRUE(scan);
    ASSERT_NO_FATAL_FAILURE(scanCard(scan, QStringLiteral("VXU-0501-2208")));
    window->tbSearch->setFocus(Qt::OtherFocusReason);
    // OK goes on to the charging, which waits for the server's answer from here on.
    scan->btnYes->click();
    QPointer<TfrmGiftcardAutoCharge> dialog = window->findChild<TfrmGiftcardAutoCharge *>();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->Caption(), QStringLiteral("Automatisch afwaarderen strippenkaarten."));
    ASSERT_FALSE(dialog->btnYes->isEnabled()) << "the strip is still being charged";
    const auto dialogHasFocus = [&] {
        const QWidget *focus = QApplication::focusWidget();
        return focus && (focus == dialog || dialog->isAncestorOf(focus));
    };
    EXPECT_TRUE(dialogHasFocus()) << "the dialog takes the keyboard when it shows";

    QWindow *keyboard = window->windowHandle();
    ASSERT_NE(keyboard, nullptr);
    for (char c : std::string("VXU0501"))
        QTest::keyClick(keyboard, c);
    EXPECT_TRUE(window->tbSearch->text().isEmpty()) << window->tbSearch->text().toStdString();
    ASSERT_TRUE(dialog);

    ASSERT_TRUE(waitUntil([&] { return dialog->btnYes->isEnabled(); })) << dialog->lblStatus->text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !server->requestsFor(QStringLiteral("CommitOrder")).isEmpty(); }));
    EXPECT_TRUE(dialogHasFocus());
    QTest::keyClick(keyboard, Qt::Key_Escape);
    testsupport::processDeferredDeletes();
    EXPECT_TRUE(!dialog || !dialog->isVisible()) << "Escape is the dialog's OK";
    EXPECT_EQ(server->requestsFor(QStringLiteral("ChargeGiftCard")).size(), 1);
    EXPECT_EQ(server->requestsFor(QStringLiteral("CommitOrder")).size(), 1);
}

} // namespace
