// The payment dialog over a host form, through the factory as the main window opens it,
// against the demo member. Card look-ups are played through the cards hook, so each test
// decides what the scanned card is.

#include "core/CardsModuleHook.h"
#include "core/DmMainVisitorSideFixture.h"
#include "payments/PaymentsRegistrations.h"
#include "payments/uFormPaymentTypes.h"
#include "platform/Clock.h"
#include "platform/TMsg.h"
#include "support/WidgetTestSupport.h"
#include "ui/FrameFactory.h"
#include "ui/TLComponents.h"
#include "ui/uFormBarcode.h"
#include "ui/uFormNumberPad.h"
#include "ui/uSimpleTextDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

using testsupport::waitUntil;

namespace {

constexpr int Cash = 1;
constexpr int Credit = 12;   // "Tegoed", a wallet type of the demo member

TCardLookupAnswer walletCard(const char *balance)
{
    TCardLookupAnswer answer;
    answer.TypeId = 2;
    answer.TypeKnown = true;
    answer.CurrentBalance = *Currency::parse(QString::fromLatin1(balance));
    answer.CardIsUsable = true;
    answer.ValidUntil = Clock::now().addYears(1);
    answer.IsRechargable = true;
    return answer;
}

class PaymentTypesDialog : public DmMainVisitorSide {
protected:
    void SetUp() override
    {
        DmMainVisitorSide::SetUp();
        fill(*main->TableOrder, QJsonArray{QJsonObject{{"Id", 4711}, {"Status", 3}}});
        setLines({"12.00"});
        main->TableOrderPaymentTypes->open();
        fillRoles({"Sale"});
        RegisterPaymentsFramesAndDialogs(factory);
        SetCardsLookup([this](TGiftCardKind kind, const QString &code, TCardLookupDone done) {
            lookups << qMakePair(kind, code);
            const TCardLookupAnswer answer = nextCard;
            // Answers later, as the server would.
            QTimer::singleShot(0, [answer, done] { done(answer); });
        });
        bindCard = TMsg::Subscribe<TBindCardMessage>([this](const TBindCardMessage &) { ++bound; });
        commitOrder = TMsg::Subscribe<TCommitCurrentOrderMessage>([this](const TCommitCurrentOrderMessage &) { ++commits; });
    }

    void TearDown() override
    {
        TMsg::Unsubscribe<TBindCardMessage>(bindCard);
        TMsg::Unsubscribe<TCommitCurrentOrderMessage>(commitOrder);
        SetCardsLookup({});
        testsupport::processDeferredDeletes();
        DmMainVisitorSide::TearDown();
    }

    void setLines(const QStringList &prices)
    {
        QJsonArray lines;
        int id = 1;
        for (const QString &price : prices)
            lines.append(QJsonObject{{"OrderItemId", id++}, {"SalePrice", price.toDouble()}, {"IsChecked", true},
                                     {"BookedBackIn", 0}, {"IsRebook", false}});
        fill(*main->TableOrderDetails, lines);
    }

    TfrmPaymentTypes *open(int paymentTypeId = -1, const QString &text = {})
    {
        TDialogRequest request;
        request.Host = host.get();
        request.Args = {{QStringLiteral("PaymentTypeId"), paymentTypeId}, {QStringLiteral("Text"), text}};
        dialog = qobject_cast<TfrmPaymentTypes *>(factory.OpenDialog(TMainDialogKind::PaymentTypes, request));
        EXPECT_TRUE(dialog);
        EXPECT_TRUE(waitUntil([&] { return dialog && !dialog->IsLoadDataBusy(); }));
        return dialog;
    }

    TTLButton *typeButton(int paymentTypeId) const { return dialog->PaymentTypeButton(paymentTypeId); }

    void pay(int paymentTypeId)
    {
        TTLButton *button = typeButton(paymentTypeId);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Scans a code into the open scan dialog and waits until the scan has ended.
    void scan(const QString &code, const TCardLookupAnswer &answer)
    {
        QPointer<TformGetBarcode> scanDialog = dialog->CardScan();
        ASSERT_TRUE(scanDialog);
        nextCard = answer;
        scanDialog->EditBarcode->setText(code);
        QTest::mouseClick(scanDialog->btnYes, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !scanDialog || scanDialog->IsClosing(); }));
        testsupport::processDeferredDeletes();
    }

    void changeAmount(int row, const char *amount)
    {
        MemTable &rows = *main->TableOrderPaymentTypes;
        rows.setRecNo(row + 1);
        QTest::mouseClick(dialog->btnEditAmount, Qt::LeftButton);
        auto *pad = dialog->findChild<TfrmEditNumber *>();
        ASSERT_TRUE(pad);
        pad->EditNumber->setText(QString::fromLatin1(amount));
        pad->DoOk();
        testsupport::processDeferredDeletes();
    }

    // "type:amount:card" per payment row.
    std::string rowsText() const
    {
        QStringList texts;
        const MemTable &rows = *main->TableOrderPaymentTypes;
        for (int row = 0; row < rows.recordCount(); ++row)
            texts << rows.valueAt(row, "PaymentTypeId").toString() + ":"
                         + rows.valueAt(row, "Amount").value<Currency>().toInvariantText() + ":"
                         + rows.valueAt(row, "ExternalRef1").toString();
        return texts.join(QStringLiteral(" | ")).toStdString();
    }

    QString message() const { return dialog->lblMessage->isVisible() ? dialog->lblMessage->text() : QString(); }

    TFrameFactory factory;
    testsupport::HostForm host;
    QPointer<TfrmPaymentTypes> dialog;
    TCardLookupAnswer nextCard;
    QList<QPair<TGiftCardKind, QString>> lookups;
    int bindCard = 0;
    int commitOrder = 0;
    int bound = 0;
    int commits = 0;
};

TEST_F(PaymentTypesDialog, OffersTypesWithoutReservationAndTheWaitingListOnlyForAMemberWithOne)
{
    // With a visitor loaded the list also holds the types that need one.
    main->TablePaymentTypes->setFiltered(false);
    open();
    ASSERT_TRUE(dialog);
    host->resize(1448, 776);
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Kies betaalwijze(n)"));
    EXPECT_FALSE(dialog->btnNo->isVisible());
    EXPECT_EQ(dialog->btnCommitOrder->text(), QStringLiteral("OK + Betalen"));
    EXPECT_FALSE(typeButton(7));
    EXPECT_TRUE(typeButton(10));
    EXPECT_TRUE(typeButton(Cash));
    EXPECT_EQ(typeButton(Cash)->text(), QStringLiteral("Contant"));
    dialog->close();
    testsupport::processDeferredDeletes();

    setMemberOption("HasWaitingList", false);
    open();
    EXPECT_FALSE(typeButton(7));
    EXPECT_FALSE(typeButton(10));
    EXPECT_TRUE(typeButton(Cash));
}

// A new row takes what is still open; exact cover allows OK, a cent off asks the right to pay
// out, and that right is asked again when OK is pressed.
TEST_F(PaymentTypesDialog, TotalLineAndOkFollowTheRowsAndTheRightIsAskedAgainAtOk)
{
    open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->lblTotal->text(), QStringLiteral("Uitbetalen / verrekenen: ") + Currency::parse("-12.00")->toDisplayText());
    EXPECT_FALSE(dialog->btnYes->isEnabled());
    EXPECT_FALSE(dialog->btnEditAmount->isEnabled());

    pay(Cash);
    EXPECT_EQ(rowsText(), "1:12.00:");
    EXPECT_EQ(dialog->lblTotal->text(), QStringLiteral("Nog te verrekenen: ") + Currency().toDisplayText());
    EXPECT_TRUE(dialog->btnYes->isEnabled());
    EXPECT_TRUE(dialog->btnCommitOrder->isEnabled());
    EXPECT_EQ(main->HotPaymentTypeId(), Cash);

    struct Case {
        const char *amount;
        const char *shown;  // the opposite of what is still open
    };
    for (const Case &c : {Case{"11,99", "-0.01"}, Case{"12,01", "0.01"}}) {
        SCOPED_TRACE(c.amount);
        fillRoles({"Sale"});
        changeAmount(0, c.amount);
        EXPECT_EQ(dialog->lblTotal->text(),
                  QStringLiteral("Uitbetalen / verrekenen: ") + Currency::parse(c.shown)->toDisplayText());
        EXPECT_FALSE(dialog->btnYes->isEnabled());
        fillRoles({"Sale", "CanWithdrawExtraCash"});
        ASSERT_TRUE(dialog->SetTotalAndValidate() == false);
        EXPECT_TRUE(dialog->btnYes->isEnabled());
        EXPECT_TRUE(dialog->btnCommitOrder->isEnabled());
    }

    // The right went while the dialog stood open: OK keeps the dialog and tells nobody.
    fillRoles({"Sale"});
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    EXPECT_TRUE(dialog && !dialog->IsClosing());
    EXPECT_EQ(bound, 0);
    QTest::mouseClick(dialog->btnCommitOrder, Qt::LeftButton);
    EXPECT_TRUE(dialog && !dialog->IsClosing());
    EXPECT_EQ(commits, 0);

    // A new row starts with what is open, here a negative amount.
    pay(Cash);
    EXPECT_EQ(rowsText(), "1:12.01: | 1:-0.01:");
    QTest::mouseClick(dialog->btnCommitOrder, Qt::LeftButton);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(bound, 0);
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(main->TableOrderPaymentTypes->recordCount(), 2);
}

TEST_F(PaymentTypesDialog, AHotButtonsTypeIsAddedAtOnceAndOkBindsTheRows)
{
    setLines({"12.00", "8.00"});
    open(Cash, QStringLiteral("Contant"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(rowsText(), "1:20.00:");
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(commits, 0);
    testsupport::processDeferredDeletes();

    // Escape keeps the rows as well, and the order panel is told.
    open();
    ASSERT_TRUE(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(!dialog || dialog->IsClosing());
    EXPECT_EQ(bound, 2);
    EXPECT_EQ(rowsText(), "1:20.00:");
}

// The fault: after a unit card was refused the row went twice, the second time taking the row
// the cursor had moved to. Only the card's row goes, once.
TEST_F(PaymentTypesDialog, AUnitCardTakesOnlyItsOwnRow)
{
    setLines({"20.00"});
    open();
    ASSERT_TRUE(dialog);
    pay(Cash);
    changeAmount(0, "5,00");
    pay(Credit);
    ASSERT_TRUE(dialog->CardScan());
    EXPECT_EQ(rowsText(), "1:5.00: | 12:15.00:");

    TCardLookupAnswer strips = walletCard("7.49");
    strips.TypeId = 1;
    strips.TypeAmountPerUnit = 250;
    scan(QStringLiteral("  U-0501-2208 "), strips);
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups.first().first, TGiftCardKind::VeltrixWalletAsWallet);
    EXPECT_EQ(lookups.first().second, QStringLiteral("U-0501-2208"));
    EXPECT_EQ(rowsText(), "1:5.00:");
    EXPECT_EQ(message(), QStringLiteral("Probeert u een strippenkaart te scannen? U dient een cadeaukaart of wallet "
                                        "hier te scannen."));

    // An unknown card type, and a closed scan without a card: again only the new row goes.
    pay(Credit);
    TCardLookupAnswer strange = walletCard("1.00");
    strange.TypeKnown = false;
    scan(QStringLiteral("W-9"), strange);
    EXPECT_EQ(rowsText(), "1:5.00:");
    EXPECT_EQ(message(), QStringLiteral("De kaart voor: 'Tegoed' is niet gevonden"));

    pay(Credit);
    QPointer<TformGetBarcode> scanDialog = dialog->CardScan();
    ASSERT_TRUE(scanDialog);
    scanDialog->close();
    testsupport::processDeferredDeletes();
    EXPECT_EQ(rowsText(), "1:5.00:");

    // A refused look-up: the server's text, and the row goes with the scan.
    pay(Credit);
    TCardLookupAnswer refused;
    refused.Failed = true;
    refused.FailText = QStringLiteral("Kaart niet gevonden.");
    scan(QStringLiteral("W-404"), refused);
    EXPECT_EQ(rowsText(), "1:5.00:");
    EXPECT_EQ(message(), QStringLiteral("Kaart niet gevonden."));
}

TEST_F(PaymentTypesDialog, AWalletCardPaysUpToItsBalanceOnceAndShowsInTheCardPanel)
{
    setLines({"20.00"});
    open();
    ASSERT_TRUE(dialog);
    pay(Credit);
    scan(QStringLiteral("W-0501-7731"), walletCard("12.50"));
    EXPECT_EQ(rowsText(), "12:12.50:W-0501-7731");
    EXPECT_FALSE(message().isEmpty());  // the cap, told by the data module
    EXPECT_TRUE(dialog->pnlCard->isVisible());
    EXPECT_EQ(dialog->lblCardBalance->text(), Currency::parse("12.50")->toDisplayText());
    EXPECT_EQ(dialog->lblCardBarcode->text(), QStringLiteral("W-0501-7731"));
    EXPECT_EQ(dialog->lblCardActivated->text(), QStringLiteral("Ja"));
    EXPECT_FALSE(dialog->btnYes->isEnabled());

    // The same card in a second row is refused; that row goes with the scan.
    pay(Credit);
    scan(QStringLiteral("W-0501-7731 "), walletCard("12.50"));
    EXPECT_EQ(message(), QStringLiteral("Een kaart met dezelfde barcode kan maar 1 keer worden toegevoegd."));
    EXPECT_EQ(rowsText(), "12:12.50:W-0501-7731");

    pay(Cash);
    EXPECT_EQ(rowsText(), "12:12.50:W-0501-7731 | 1:7.50:");
    EXPECT_FALSE(dialog->pnlCard->isVisible());
    EXPECT_TRUE(dialog->btnYes->isEnabled());

    QTest::mouseClick(dialog->btnClear, Qt::LeftButton);
    EXPECT_EQ(rowsText(), "");
    EXPECT_FALSE(dialog->btnClear->isEnabled());
}

// A row whose money a terminal or a card took, or may have taken, is that money's record: it
// is neither wiped (on its own or with "Alles wissen") nor given another amount.
TEST_F(PaymentTypesDialog, ARowWhoseMoneyWasTakenIsNeitherWipedNorChanged)
{
    const QString refusal =
        QStringLiteral("Deze betaling is al voldaan of de uitkomst is nog niet bekend: de regel kan niet worden gewist of gewijzigd.");
    for (const char *flag : {"ExtenalIsComplete", "ExternalChargeUnknown"}) {
        SCOPED_TRACE(flag);
        setLines({"20.00"});
        open();
        ASSERT_TRUE(dialog);
        pay(Credit);
        scan(QStringLiteral("W-0501-7731"), walletCard("12.50"));
        pay(Cash);
        ASSERT_EQ(rowsText(), "12:12.50:W-0501-7731 | 1:7.50:");
        MemTable &rows = *main->TableOrderPaymentTypes;
        rows.setRecNo(1);
        ASSERT_TRUE(rows.edit() && rows.setValue(QString::fromLatin1(flag), true) && rows.post());

        // Its cell offers the book-back to any cashier (this one holds no right to book back):
        // the question comes first, and without a yes the row stays.
        const QModelIndex cell = dialog->DataGridOrderPayments->model()->index(0, 0);
        EXPECT_EQ(cell.data().toString(), QStringLiteral("Terugboeken"));
        ASSERT_FALSE(main->IsInRole(TRolls::Terugboeken));
        {
            testsupport::ScriptedMessageBoxes boxes;
            boxes.Script({TMessageBoxAnswer::No, TMessageBoxAnswer::No});
            dialog->DataGridOrderPayments->clicked(cell);
            ASSERT_GE(boxes.Shown().size(), 1);
            EXPECT_EQ(boxes.Shown().first().Kind, TMessageBoxKind::Question);
        }
        rows.setRecNo(1);
        rows.edit();
        rows.setValue(QString::fromLatin1(flag), true);  // a "Nee" to an unknown outcome made it an ordinary row
        ASSERT_TRUE(rows.post());
        EXPECT_EQ(rowsText(), "12:12.50:W-0501-7731 | 1:7.50:");

        rows.setRecNo(1);
        QTest::mouseClick(dialog->btnEditAmount, Qt::LeftButton);
        EXPECT_FALSE(dialog->findChild<TfrmEditNumber *>());
        EXPECT_EQ(message(), refusal);

        QTest::mouseClick(dialog->btnClear, Qt::LeftButton);
        EXPECT_EQ(rowsText(), "12:12.50:W-0501-7731");
        EXPECT_EQ(message(), QStringLiteral("Betalingen die al voldaan zijn, blijven bij de bestelling staan."));

        dialog->close();
        testsupport::processDeferredDeletes();
        rows.close();
    }
}

// An unusable card stays in its row, marked, and blocks OK whatever is still open, also for a
// user who may pay out.
TEST_F(PaymentTypesDialog, AnUnusableCardBlocksOkWhateverIsOpen)
{
    setLines({"20.00"});
    fillRoles({"Sale", "CanWithdrawExtraCash"});
    open();
    ASSERT_TRUE(dialog);
    pay(Credit);
    TCardLookupAnswer expired = walletCard("5.00");
    expired.CardIsUsable = false;
    expired.ValidUntil = Clock::now().addMonths(-1);
    scan(QStringLiteral("W-OUD-0001"), expired);
    EXPECT_EQ(rowsText(), "12:5.00:W-OUD-0001");
    auto *notice = dialog->findChild<TSimpleTextDialog *>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->MemoText->toPlainText(), QStringLiteral("Let op: deze kaart is niet (meer) bruikbaar."));
    EXPECT_EQ(message(), QStringLiteral("Verwijder de ongeldige kaart."));
    EXPECT_FALSE(dialog->btnYes->isEnabled());

    pay(Cash);
    EXPECT_EQ(dialog->lblTotal->text(), QStringLiteral("Nog te verrekenen: ") + Currency().toDisplayText());
    EXPECT_FALSE(dialog->btnYes->isEnabled());
    EXPECT_FALSE(dialog->btnCommitOrder->isEnabled());

    // "Wissen" on the card's row: OK again.
    const int deleteColumn = 0;
    const QModelIndex wissen = dialog->DataGridOrderPayments->model()->index(0, deleteColumn);
    EXPECT_EQ(wissen.data().toString(), QStringLiteral("Wissen"));
    dialog->DataGridOrderPayments->clicked(wissen);
    EXPECT_EQ(rowsText(), "1:15.00:");
    // 5,00 too little, but this user may settle it.
    EXPECT_TRUE(dialog->btnYes->isEnabled());
}

} // namespace
