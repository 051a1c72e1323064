// The card scan before a commit, against the fake server: cards scanned into the grid's code
// editor (a scanner's Enter), the unit card's units shared over the lines, the leading digits of
// an InterSolve line, removed lines and the partial-collection question, the museum card whose
// charge is confirmed later, Cineville visits that must be handed back before Cancel, and the
// automatic OK that never confirms what is no longer valid.

#include "VisitorsFixture.h"

#include "FakeOrders.h"

#include "core/SteppableTimer.h"
#include "platform/TMsg.h"
#include "ui/FrameFactory.h"
#include "visitors/AutoOkCountdown.h"
#include "visitors/VisitorsRegistrations.h"
#include "visitors/uFormScanUnitcards.h"
#include "visitors/uFormScanUnitcardsGrid.h"
#include "visitors/udmScanUnitcards.h"
#include "core/Helpers.h"
#include "core/VeltrixRest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Ticket type ids written into the member record in SetUp, one for each of the three partner-card
// kinds. Order lines in the tests use them as their ticket type.
constexpr int CinevilleType = 9101;
constexpr int MuseumType = 9102;
constexpr int BglType = 9103;

// One order detail row to build. Only orderItemId must be given; the leading digits and voucher id
// stay empty when the line has none.
struct Line {
    int orderItemId;
    int ticketTypeId = 0;
    int walletTypeId = 0;
    QString leadingDigits = {};
    QString voucherId = {};
};

// Drives the scan dialog against the server. SetUp logs in, preloads, loads the wallet card types
// and counts bind messages and continuations. Each test builds an order with order() and opens the
// dialog with open().
class ScanUnitCardsTest : public visitorstest::VisitorsFixture {
protected:
    void SetUp() override
    {
        // The automatic OK runs on virtual time: it fires only when a test lets it.
        timers = std::make_unique<testsupport::ManualTimers>();
        VisitorsFixture::SetUp();
        login();
        preLoad();
        setMember({{"CinevilleCardTicketTypeId", CinevilleType},
                   {"MuseaCard_A_TicketTypeId", MuseumType},
                   {"interSolve_BGL_A_TicketTypeId", BglType}});
        // The wallet card types are fetched and awaited before any test runs; a failed fetch stops
        // the test at once.
        std::optional<bool> done;
        cards->GetGiftCardTypes(TGiftCardKind::VeltrixWalletAsWallet, [&](const TServerResult &r) { done = !r.HasError(); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.has_value(); }));
        ASSERT_TRUE(*done);
        // Each bind message and each continuation of the commit is counted. This lets tests tell
        // how often the dialog notified and whether it let the commit go on.
        listen<TBindCardMessage>([this](const TBindCardMessage &) { ++bindCards; });
        listen<TBindTotalsMessage>([this](const TBindTotalsMessage &) { ++bindTotals; });
        OnScanUnitCardsDone = [this] { ++continued; };
    }

    void TearDown() override
    {
        // The continuation callback captures the fixture, so it is cleared before the fixture is
        // torn down. The manual timers go last, the reverse of SetUp.
        OnScanUnitCardsDone = nullptr;
        VisitorsFixture::TearDown();
        timers.reset();
    }

    // Writes several fields to the single member record in one edit and post.
    void setMember(const QList<QPair<const char *, int>> &values)
    {
        MemTable &member = *module->TableMember;
        member.edit();
        for (const auto &[name, value] : values)
            member.setValue(QString::fromLatin1(name), value);
        member.post();
    }

    // Replaces the order with a single order 7001 whose status and paid flag come from the
    // arguments. Its detail lines are then rebuilt from scratch, so no line from an earlier case
    // remains. Every line is one ticket on show 401 at 15 units.
    void order(const QList<Line> &lines, int status = 3, bool payed = false)
    {
        module->TableOrder->close();
        module->TableOrder->open();
        module->TableOrder->appendRecord({7001, payed, status, false, QString()});
        MemTable &details = *module->TableOrderDetails;
        details.close();
        details.open();
        for (const Line &line : lines) {
            details.append();
            details.setValue(QStringLiteral("OrderId"), 7001);
            details.setValue(QStringLiteral("OrderItemId"), line.orderItemId);
            details.setValue(QStringLiteral("ShowId"), 401);
            details.setValue(QStringLiteral("TicketTypeId"), line.ticketTypeId);
            details.setValue(QStringLiteral("TicketTypeName"), QStringLiteral("Entree"));
            details.setValue(QStringLiteral("WalletTypeId"), line.walletTypeId);
            details.setValue(QStringLiteral("IntersolveVoucherLeadingDigits"), line.leadingDigits);
            details.setValue(QStringLiteral("IntersolveIssuedVoucherId"), line.voucherId);
            details.setValue(QStringLiteral("IsProduct"), false);
            details.setValue(QStringLiteral("CancelExternalType"), false);
            details.setValue(QStringLiteral("BookedBackIn"), 0);
            details.setValue(QStringLiteral("Count"), 1);
            details.setValue(QStringLiteral("SalePrice"), QVariant::fromValue(Currency::fromUnits(15)));
            details.setValue(QStringLiteral("ShowTitle"), QStringLiteral("Het Zwanenmeer"));
            details.post();
        }
    }

    // The dialog is modal on the test host and kept in a QPointer, which goes null once the dialog
    // is deleted. The external type is narrowed to a byte.
    TfrmScanUnitCards *open(TGiftCardKind kind, int externalType = 1)
    {
        dialog = TFormBase::CreateModalSubForm<TfrmScanUnitCards>(host->get());
        dialog->CustomShow(kind, quint8(externalType), QStringLiteral("Kaart(en) invullen."));
        return dialog;
    }

    // What a scanner does: the code typed into the open code editor, then Enter.
    void scan(const QString &code)
    {
        // The editor open at the current cell must be a line edit; anything else fails the scan
        // before any typing.
        auto *editor = qobject_cast<QLineEdit *>(dialog->GridLines->OpenEditor());
        ASSERT_NE(editor, nullptr) << "no code editor open";
        QTest::keyClicks(editor, code);
        QTest::keyClick(editor, Qt::Key_Return);
        // The look-up after Enter runs asynchronously, so the test waits until the dialog is idle
        // before reading results.
        waitIdle();
    }

    void waitIdle()
    {
        // Returns as soon as the dialog is gone or no longer busy. The final event pass lets
        // queued UI updates land before the test looks.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog || !dialog->IsBusy(); }));
        QCoreApplication::processEvents();
    }

    void click(TScanColumn column, int row)
    {
        // Clicks the middle of the button drawn in that cell, as a cashier would, instead of
        // calling the handler directly.
        const QRect cell = dialog->GridLines->ButtonRect(column, row);
        QTest::mouseClick(dialog->GridLines->viewport(), Qt::LeftButton, {}, cell.center());
        waitIdle();
    }

    // The line as the order holds it.
    QVariant lineValue(int orderItemId, const char *field) const
    {
        // A cloned cursor searches the details so the dialog's current record does not move. A
        // missing line yields an invalid QVariant, which reads as false or empty.
        MemTable all;
        all.cloneCursor(*module->TableOrderDetails);
        const int row = all.findRow({QStringLiteral("OrderItemId")}, {orderItemId});
        return row < 0 ? QVariant() : all.valueAt(row, QString::fromLatin1(field));
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        // Only message dialogs that are visible children of the scan dialog count.
        for (TSimpleTextDialog *message : testsupport::visibleChildren<TSimpleTextDialog>(dialog))
            texts << message->Text();
        return texts;
    }

    std::unique_ptr<testsupport::ManualTimers> timers;
    QPointer<TfrmScanUnitCards> dialog;
    int continued = 0;
    int bindCards = 0;
    int bindTotals = 0;
};

TEST_F(ScanUnitCardsTest, OneStripServesOneTicketAndTheScannerEnterMovesOn)
{
    order({{11, 401, 1}, {12, 401, 1}});
    open(TGiftCardKind::VeltrixWalletAsUnit);
    // The lines stand newest first; the focus waits in the first line's code cell.
    ASSERT_EQ(dialog->GridModel->rowCount(), 2);
    EXPECT_FALSE(dialog->btnYes->isEnabled());

    // The lower-case prefix is still cut here: the stored code and the look-up's cardIdentifier
    // header both read "U-0505-0001". Item 12 is the line filled because it stands first.
    scan(QStringLiteral("vxU-0505-0001"));
    EXPECT_EQ(lineValue(12, "ExternalRef1").toString(), "U-0505-0001");
    EXPECT_TRUE(lineValue(12, "InternalCardOk").toBool());
    EXPECT_EQ(lineValue(12, "InternalCardAmountPerUnit").toInt(), 250);
    EXPECT_EQ(lineValue(12, "ExternalType").toInt(), 1);
    // Exactly one look-up is made for the scan.
    ASSERT_EQ(server->requestsFor(QStringLiteral("GetGiftCardInfo")).size(), 1);
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetGiftCardInfo")).first().header(QStringLiteral("cardIdentifier")),
              "U-0505-0001");
    EXPECT_TRUE(dialog->LayoutCard->isVisibleTo(dialog));
    EXPECT_EQ(dialog->lblUnitsLeft->text(), "1");
    // One line is left: OK waits, and the scanner's next code lands in the second line.
    EXPECT_FALSE(dialog->btnYes->isEnabled());
    // After a valid scan the current row moves to the next line, ready for the scanner's next
    // Enter.
    EXPECT_EQ(dialog->GridLines->currentIndex().row(), 1);

    // The same card in upper case is refused for the remaining line with the units message, which
    // leaves that line unvalidated. With OK off, the automatic OK never starts.
    scan(QStringLiteral("VXU-0505-0001"));
    EXPECT_EQ(messageTexts(), QStringList{"Alle strippen van deze kaart opgeteld zijn niet voldoende."});
    EXPECT_FALSE(lineValue(11, "InternalCardOk").toBool());
    EXPECT_FALSE(dialog->btnYes->isEnabled());
    EXPECT_FALSE(dialog->AutoOk->IsRunning());
}

TEST_F(ScanUnitCardsTest, UnitCardRefusalsLeaveTheLineUnvalidated)
{
    struct Case {
        const char *code;
        int walletType;
        const char *label;
        const char *lineMessage;
    };
    const QList<Case> cases = {
        {"VXW-0501-7731", 1, "Probeert u een cadeaukaart of wallet te scannen? U dient een strippenkaart hier te scannen.",
         "Kaart niet correct."},
        {"VXU-0505-0001", 7, "De gekozen kaartsoort hoort niet bij deze strippenkaart.", "Kaart niet correct."},
        {"VXU-0505-0002", 1, "Er staat geen saldo op de kaart.", "Er staat geen saldo op de kaart."},
        {"ONBEKEND", 1, "Ongeldige aanmelding: Kaart niet gevonden.", "Ongeldige aanmelding: Kaart niet gevonden."},
    };
    // Each case builds a fresh one-line order and dialog, then closes it and processes deferred
    // deletes, so nothing carries into the next case.
    for (const Case &c : cases) {
        order({{21, 401, c.walletType}});
        open(TGiftCardKind::VeltrixWalletAsUnit);
        scan(QString::fromLatin1(c.code));
        // The dialog's signal text and the line's own message can differ. The wallet code and the
        // wrong wallet type both leave only the generic card message on the line.
        EXPECT_EQ(dialog->SignalText(), QString::fromUtf8(c.label)) << c.code;
        EXPECT_EQ(lineValue(21, "InternalCardMessage").toString(), QString::fromUtf8(c.lineMessage)) << c.code;
        EXPECT_FALSE(lineValue(21, "InternalCardOk").toBool()) << c.code;
        EXPECT_FALSE(dialog->btnYes->isEnabled()) << c.code;
        dialog->close();
        testsupport::processDeferredDeletes();
    }
}

TEST_F(ScanUnitCardsTest, TheAutomaticOkStopsWheneverOkIsDisabledAgain)
{
    order({{31, 401, 1}});
    open(TGiftCardKind::VeltrixWalletAsUnit);
    // A valid scan that advances with Enter starts the countdown at 5.
    scan(QStringLiteral("VXU-0501-2208"));
    ASSERT_TRUE(dialog->btnYes->isEnabled());
    ASSERT_TRUE(dialog->AutoOk->IsRunning());
    EXPECT_TRUE(dialog->btnAutoOk->isVisibleTo(dialog));
    EXPECT_EQ(dialog->btnAutoOk->text(), "Stop auto Ok (5)");
    // One virtual second lowers the count by two, so each tick lasts 500 ms.
    TSteppableTimer::Advance({dialog->AutoOk->Timer()}, 1000);
    EXPECT_EQ(dialog->btnAutoOk->text(), "Stop auto Ok (3)");

    // The cashier types another code into the validated line: OK goes, and so does the clock.
    dialog->GridModel->setData(dialog->GridModel->index(0, int(TScanColumn::Code)), QStringLiteral("U-0505-0001"));
    EXPECT_FALSE(lineValue(31, "InternalCardOk").toBool());
    EXPECT_FALSE(dialog->btnYes->isEnabled());
    EXPECT_FALSE(dialog->AutoOk->IsRunning());
    EXPECT_FALSE(dialog->btnAutoOk->isVisibleTo(dialog));
    // Five virtual seconds after the stop neither close the dialog nor continue the commit.
    TSteppableTimer::Advance({dialog->AutoOk->Timer()}, 5000);
    EXPECT_TRUE(dialog);
    EXPECT_EQ(continued, 0);

    // Validated again from the row's action: no advance, so no clock; the button stops a
    // running one and the dialog stays.
    click(TScanColumn::Action, 0);
    ASSERT_TRUE(dialog->btnYes->isEnabled());
    EXPECT_FALSE(dialog->AutoOk->IsRunning());
    // Enter in the code editor of the already valid line counts as an advance, so this time the
    // countdown starts.
    dialog->GridLines->EditCode(0);
    QTest::keyClick(dialog->GridLines->OpenEditor(), Qt::Key_Return);
    waitIdle();
    ASSERT_TRUE(dialog->AutoOk->IsRunning());
    // The button stops the clock while OK stays enabled.
    QTest::mouseClick(dialog->btnAutoOk, Qt::LeftButton);
    EXPECT_FALSE(dialog->AutoOk->IsRunning());
    TSteppableTimer::Advance({dialog->AutoOk->Timer()}, 5000);
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(dialog->btnYes->isEnabled());

    // Left alone, the clock confirms after five ticks and the commit goes on once.
    dialog->GridLines->EditCode(0);
    QTest::keyClick(dialog->GridLines->OpenEditor(), Qt::Key_Return);
    waitIdle();
    // Five ticks of 500 ms take 2500 ms. After 2000 ms the commit has not gone on; after 500 more
    // it goes on exactly once and the dialog is deleted.
    TSteppableTimer::Advance({dialog->AutoOk->Timer()}, 2000);
    EXPECT_EQ(continued, 0);
    TSteppableTimer::Advance({dialog->AutoOk->Timer()}, 500);
    EXPECT_EQ(continued, 1);
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(dialog);
}

TEST_F(ScanUnitCardsTest, LeadingDigitsGoInFrontOfTheScannedCode)
{
    // The line carries the leading digits "12". Scanning "34" gets them put in front, while "1234"
    // already starts with them and is kept as it is, so both reach the server and the line as
    // "1234".
    for (const char *scanned : {"34", "1234"}) {
        order({{41, BglType, 0, QStringLiteral("12")}});
        open(TGiftCardKind::InterSolveBGL, 50);
        scan(QString::fromLatin1(scanned));
        EXPECT_EQ(server->lastRequest().header(QStringLiteral("cardIdentifier")), "1234") << scanned;
        EXPECT_EQ(lineValue(41, "ExternalRef1").toString(), "1234") << scanned;
        dialog->close();
        testsupport::processDeferredDeletes();
    }
}

TEST_F(ScanUnitCardsTest, RemovingEveryLineAsksTheCollectionQuestion)
{
    struct Case {
        int status;
        bool payed;
        const char *question;
    };
    // Each pair of status and paid flag expects its own question text.
    const QList<Case> cases = {
        {3, false, "De verwijderde kaarten worden ook verwijderd uit deze transactie. Weet u het zeker?"},
        {0, true, "De verwijderde kaarten worden niet verwijderd uit de transactie. Dit wordt een deelafhaling."},
    };
    for (const Case &c : cases) {
        // The counters are reset for each case because both cases share one fixture.
        continued = 0;
        bindCards = bindTotals = 0;
        order({{51, 401, 1}, {52, 401, 1}}, c.status, c.payed);
        open(TGiftCardKind::VeltrixWalletAsUnit);
        // Removing the first row leaves one unscanned line, so OK stays off.
        click(TScanColumn::Remove, 0);
        EXPECT_FALSE(dialog->btnYes->isEnabled());
        // After both removals no row is left. Both lines are unchecked in the order, and each
        // removal sent one bind message of each kind.
        click(TScanColumn::Remove, 0);
        EXPECT_EQ(dialog->GridModel->rowCount(), 0);
        EXPECT_FALSE(lineValue(51, "IsChecked").toBool());
        EXPECT_FALSE(lineValue(52, "IsChecked").toBool());
        EXPECT_EQ(bindCards, 2);
        EXPECT_EQ(bindTotals, 2);
        ASSERT_TRUE(dialog->btnYes->isEnabled());

        // OK does not continue at once; it raises exactly one question. The commit goes on only
        // after that question's Yes, and then the dialog is deleted.
        QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
        const QList<TSimpleTextDialog *> questions = testsupport::visibleChildren<TSimpleTextDialog>(dialog);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions.first()->Text(), QString::fromUtf8(c.question));
        EXPECT_EQ(continued, 0);
        QTest::mouseClick(questions.first()->btnYes, Qt::LeftButton);
        EXPECT_EQ(continued, 1);
        testsupport::processDeferredDeletes();
        EXPECT_FALSE(dialog);
    }
}

TEST_F(ScanUnitCardsTest, AMuseumChargeConfirmedLaterKeepsRetry)
{
    struct Case {
        const char *code;
        bool retry;
    };
    // The first code's charge is confirmed later, which leaves "RETRY" as the line's second
    // reference. The second code gets a positive numeric reference at once.
    for (const Case &c : {Case{"MUSEUM-LATER-0001", true}, Case{"MUSEUM-0001", false}}) {
        order({{61, MuseumType}});
        open(TGiftCardKind::InterSolveGiftCardMusea, 50);
        scan(QString::fromLatin1(c.code));
        EXPECT_TRUE(lineValue(61, "InternalCardOk").toBool()) << c.code;
        EXPECT_EQ(lineValue(61, "ExternalType").toInt(), 50);
        const QString reference = lineValue(61, "ExternalRef2").toString();
        if (c.retry) {
            EXPECT_EQ(reference, "RETRY");
        } else {
            bool number = false;
            EXPECT_GT(reference.toLongLong(&number), 0) << reference.toStdString();
            EXPECT_TRUE(number);
        }
        // Validation sends a zero charge and states that the card needs no activation.
        EXPECT_TRUE(server->lastRequest().path.endsWith("ValidateGiftCard"));
        EXPECT_EQ(server->lastRequest().header(QStringLiteral("chargeAmount")), "0.00");
        EXPECT_EQ(server->lastRequest().header(QStringLiteral("paramStrings")), "NeedsActivation=False");
        // A validated partner card is handed back before its line may go.
        click(TScanColumn::Remove, 0);
        EXPECT_EQ(messageTexts(),
                  QStringList{"U dient eerst de kaart af te melden voordat u het kan verwijderen."});
        // The refused removal leaves the line checked.
        EXPECT_TRUE(lineValue(61, "IsChecked").toBool());
        dialog->close();
        testsupport::processDeferredDeletes();
    }
}

TEST_F(ScanUnitCardsTest, CancelWaitsUntilTheCinevilleVisitIsHandedBack)
{
    order({{71, CinevilleType}});
    open(TGiftCardKind::Cineville, 51);
    // For this kind the action column shows and the voucher column is hidden.
    EXPECT_FALSE(dialog->GridLines->isColumnHidden(int(TScanColumn::Action)));
    EXPECT_TRUE(dialog->GridLines->isColumnHidden(int(TScanColumn::Voucher)));
    scan(QStringLiteral("CV12345678"));
    ASSERT_TRUE(lineValue(71, "InternalCardOk").toBool());
    // The visit id lands in the second reference and the action turns into a hand-back; the server
    // holds one visit.
    const QString visitId = lineValue(71, "ExternalRef2").toString();
    EXPECT_FALSE(visitId.isEmpty());
    EXPECT_EQ(dialog->GridModel->ActionText(0), "Teruggeven");
    EXPECT_EQ(dialog->lblCinevilleName->text(), "Pieter Jansen");
    ASSERT_EQ(server->state().cards.visits.size(), 1);

    // Cancel is refused while a visit stands: only a message appears and the dialog stays open.
    QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
    EXPECT_EQ(messageTexts(),
              QStringList{"U dient eerst al aangemelde kaarten af te melden voordat u verder kan gaan."});
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());

    // Handing back sends the visit id and marks the server's visit cancelled. It also unvalidates
    // the line and restores the sign-in action.
    click(TScanColumn::Action, 0);
    EXPECT_TRUE(server->lastRequest().path.endsWith("CancelVisitCard"));
    EXPECT_EQ(server->lastRequest().header(QStringLiteral("visitId")), visitId);
    EXPECT_TRUE(server->state().cards.visits.first().cancelled);
    EXPECT_FALSE(lineValue(71, "InternalCardOk").toBool());
    EXPECT_EQ(dialog->GridModel->ActionText(0), "Aanmelden");

    // Now Cancel stops the commit: the line keeps the code of the visit that was made.
    QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(continued, 0);
    EXPECT_EQ(lineValue(71, "ExternalRef1").toString(), "CV12345678");
    // The line's card message is left empty after Cancel.
    EXPECT_TRUE(lineValue(71, "InternalCardMessage").toString().isEmpty());
}

TEST_F(ScanUnitCardsTest, CancelClearsTheCodesOfUnitCards)
{
    order({{81, 401, 1}});
    open(TGiftCardKind::VeltrixWalletAsUnit);
    scan(QStringLiteral("VXU-0501-2208"));
    ASSERT_TRUE(lineValue(81, "InternalCardOk").toBool());
    // Unlike the visit card, Cancel on a unit card clears the scanned code and the validation of
    // its line, and the commit does not go on.
    QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(continued, 0);
    EXPECT_TRUE(lineValue(81, "ExternalRef1").toString().isEmpty());
    EXPECT_FALSE(lineValue(81, "InternalCardOk").toBool());
}

TEST_F(ScanUnitCardsTest, TheCommitOpensTheScanThroughTheFrameFactory)
{
    TFrameFactory factory;
    // The dialog is registered in a frame factory and opened by kind. The card kind, external type
    // and caption are passed as named arguments.
    RegisterVisitorsFramesAndDialogs(factory);
    ASSERT_TRUE(factory.HasDialog(TMainDialogKind::ScanUnitCards));
    order({{91, 401, 1}});
    int commitRuns = 0;
    TDialogRequest request;
    request.Host = host->get();
    request.Args = {{QStringLiteral("GiftCardKind"), int(TGiftCardKind::VeltrixWalletAsUnit)},
                    {QStringLiteral("ExternalType"), 1},
                    {QStringLiteral("Caption"), QStringLiteral("Strippenkaart(en) invullen.")}};
    // OnOk counts how often the request reports OK; a valid scan followed by one click must give
    // exactly one.
    request.OnOk = [&commitRuns] { ++commitRuns; };
    dialog = qobject_cast<TfrmScanUnitCards *>(factory.OpenDialog(TMainDialogKind::ScanUnitCards, request));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Caption(), "Strippenkaart(en) invullen.");
    EXPECT_EQ(dialog->GiftCardKind, TGiftCardKind::VeltrixWalletAsUnit);
    scan(QStringLiteral("VXU-0501-2208"));
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    EXPECT_EQ(commitRuns, 1);
}

} // namespace

namespace {

// A coupon line whose voucher the card does not carry is re-ticketed to the ticket type of the
// voucher the cashier picks; the reloaded line keeps the scanned code and shows the voucher.
TEST_F(ScanUnitCardsTest, AVoucherChoiceReticketsTheLine)
{
    // The first show in "Kleine Zaal" gets two extra ticket types cloned from its first, with ids
    // derived from the show id. One carries voucher V-999; the other costs 20.00 and carries
    // voucher V-101.
    FakeShow *show = nullptr;
    for (FakeShow &candidate : server->state().programme.shows) {
        if (!show && candidate.location == QStringLiteral("Kleine Zaal"))
            show = &candidate;
    }
    ASSERT_NE(show, nullptr);
    FakeTicketType notOnCard = show->ticketTypes.first();
    notOnCard.id = show->id * 100 + 51;
    notOnCard.name = QStringLiteral("Bon museumnacht");
    notOnCard.intersolveIssuedVoucherId = QStringLiteral("V-999");
    FakeTicketType discount = notOnCard;
    discount.id = show->id * 100 + 52;
    discount.name = QStringLiteral("Bon 10% korting");
    discount.salePriceCents = 2000;
    discount.intersolveIssuedVoucherId = QStringLiteral("V-101");
    show->ticketTypes << notOnCard << discount;

    // The order is made on the server with the first added type and loaded through the module.
    // This way the dialog works on a line the server also holds.
    fakeorders::AddItem item;
    item.count = 1;
    item.showId = show->id;
    item.rankId = notOnCard.rankId;
    item.ticketTypeId = notOnCard.id;
    item.salePriceCents = notOnCard.salePriceCents;
    int orderId = 0;
    ASSERT_TRUE(fakeorders::addItem(server->state(), item, &orderId).isEmpty());
    std::optional<bool> loaded;
    module->OrderLoad(orderId, [&](const TServerResult &r) { loaded = !r.HasError(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded);
    const int orderItemId = fakeorders::linesOf(server->state(), orderId).first()->orderItemId;

    open(TGiftCardKind::InterSolveCoupon, 50);
    EXPECT_FALSE(dialog->GridLines->isColumnHidden(int(TScanColumn::Voucher)));
    EXPECT_FALSE(dialog->GridLines->isColumnHidden(int(TScanColumn::TicketType)));
    // The card lacks V-999, so the scan stops with the no-voucher message and sends no validation.
    scan(QStringLiteral("IS-COUPON-0001"));
    EXPECT_EQ(messageTexts(), QStringList{"Geen voucher gevonden op de kaart voor deze kaartsoort."});
    EXPECT_TRUE(server->requestsFor(QStringLiteral("ValidateGiftCard")).isEmpty());

    // The drop-down lists the card's vouchers; picking one changes the line's ticket type.
    const QModelIndex cell = dialog->GridModel->index(0, int(TScanColumn::Voucher));
    // Entering the cell opens its drop-down.
    dialog->GridLines->setCurrentIndex(cell);
    auto *combo = qobject_cast<QComboBox *>(dialog->GridLines->OpenEditor());
    ASSERT_NE(combo, nullptr);
    // The card's two vouchers fill the drop-down. Choosing the second and emitting activated
    // re-tickets the line.
    ASSERT_EQ(combo->count(), 2);
    combo->setCurrentIndex(1);
    Q_EMIT combo->activated(1);
    waitIdle();
    // The ticket type changes only after the order reloads, so the test waits for it before
    // checking the line.
    ASSERT_TRUE(testsupport::waitUntil([&] { return lineValue(orderItemId, "TicketTypeId").toInt() == discount.id; }));
    waitIdle();
    EXPECT_EQ(lineValue(orderItemId, "ExternalRef1").toString(), "IS-COUPON-0001");
    EXPECT_EQ(lineValue(orderItemId, "InterSolveChosenVoucherTitle").toString(), "10% korting");
    EXPECT_EQ(server->state().programme.orderLine(orderId, orderItemId)->ticketTypeId, discount.id);

    // Now the card carries the line's voucher: validated at 10 % on top of the price.
    click(TScanColumn::Action, 0);
    ASSERT_EQ(server->requestsFor(QStringLiteral("ValidateGiftCard")).size(), 1);
    const RecordedRequest validation = server->requestsFor(QStringLiteral("ValidateGiftCard")).first();
    EXPECT_EQ(validation.header(QStringLiteral("voucherId")), "V-101");
    // The 20.00 price plus 10 % gives the 22.00 charge sent with V-101.
    EXPECT_EQ(validation.header(QStringLiteral("chargeAmount")), "22.00");
    EXPECT_TRUE(lineValue(orderItemId, "InternalCardOk").toBool());
    EXPECT_TRUE(dialog->btnYes->isEnabled());
}

} // namespace

namespace {

// The wallets frame's own look-up: always as a wallet ("3"), the units from the card types.
TEST_F(ScanUnitCardsTest, TheCardLookUpOfTheWalletsFrameAsksAsAWallet)
{
    // A look-up object of its own, separate from the cards module used elsewhere in the fixture.
    TdmScanUnitCards lookUp;
    struct Case {
        const char *code;
        bool error;
        int units;
        int requests;
    };
    const QList<Case> cases = {
        {"VXU-0501-2208", false, 10, 1},
        {"ONBEKEND", true, 0, 1},
        // A line break from a scanner never goes into a header.
        {"U-0501\r\n2208", true, 0, 0},
    };
    for (const Case &c : cases) {
        // Requests are counted before each case, so only the ones that case caused are compared.
        const qsizetype before = server->requestsFor(QStringLiteral("GetGiftCardInfo")).size();
        std::optional<TServerResult> answer;
        lookUp.GetGiftCardInfo(QString::fromLatin1(c.code), [&](const TServerResult &r) { answer = r; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); })) << c.code;
        EXPECT_EQ(answer->HasError(), c.error) << c.code;
        const QList<RecordedRequest> asked = server->requestsFor(QStringLiteral("GetGiftCardInfo"));
        ASSERT_EQ(asked.size() - before, c.requests) << c.code;
        if (c.requests > 0) {
            EXPECT_EQ(asked.last().header(QStringLiteral("cardType")), "3");
        }
        if (!c.error) {
            // For the known card, the look-up's own table holds 10 units left at 250 per unit.
            EXPECT_EQ(lookUp.TableCardInfo->asInteger(QStringLiteral("TotalUnitsLeft")), c.units);
            EXPECT_EQ(lookUp.TableCardInfo->asInteger(QStringLiteral("AmountPerUnit")), 250);
        }
    }
    // The cards module's own card stays untouched.
    EXPECT_TRUE(DataSetIsEmpty(cards->TableCardInfo));
}

} // namespace

namespace {

using testsupport::WindowSize;

// Every caption and card text reads whole on the till's own size and on its minimum; the grid
// scrolls sideways rather than cut a column's caption.
class ScanUnitCardsReadTest : public ScanUnitCardsTest, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(ScanUnitCardsReadTest, CaptionsAndCardTextsReadWhole)
{
    // The host takes the size given as the parameter before either kind is opened.
    host->get()->resize(GetParam().width, GetParam().height);
    for (TGiftCardKind kind : {TGiftCardKind::VeltrixWalletAsUnit, TGiftCardKind::InterSolveCoupon}) {
        // The unit kind gets one line. The coupon kind gets two lines, carrying vouchers V-100 and
        // V-101.
        if (kind == TGiftCardKind::VeltrixWalletAsUnit)
            order({{11, 401, 1}});
        else
            order({{11, 401, 0, QString(), QStringLiteral("V-100")}, {12, 401, 0, QString(), QStringLiteral("V-101")}});
        open(kind, 50);
        QCoreApplication::processEvents();
        // The dialog must fit inside the host's size.
        EXPECT_LE(dialog->width(), GetParam().width);
        EXPECT_LE(dialog->height(), GetParam().height);
        EXPECT_EQ(dialog->GridModel->rowCount(), kind == TGiftCardKind::VeltrixWalletAsUnit ? 1 : 2);
        if (kind == TGiftCardKind::VeltrixWalletAsUnit) {
            scan(QStringLiteral("VXU-0501-2208"));
            ASSERT_TRUE(dialog->LayoutCard->isVisible());
            // The card's picture comes from the card service's address in the answer.
            EXPECT_TRUE(testsupport::waitUntil([&] { return dialog->imgCard->isVisible(); }));
            // Every non-empty label on the unit card's page must read whole at its own width.
            for (QLabel *label : dialog->PageUnitCard->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    testsupport::expectReadable(label->objectName(), label, label->text(), label->width());
            }
            ASSERT_TRUE(dialog->btnAutoOk->isVisible());
            // The auto-OK button's text must fit in its width less 8 pixels.
            testsupport::expectReadable(QStringLiteral("btnAutoOk"), dialog->btnAutoOk, dialog->btnAutoOk->text(),
                                        dialog->btnAutoOk->width() - 8);
        }
        const QHeaderView *header = dialog->GridLines->horizontalHeader();
        for (int column = 0; column < int(TScanColumn::Count); ++column) {
            if (dialog->GridLines->isColumnHidden(column))
                continue;
            const QString caption = dialog->GridModel->headerData(column, Qt::Horizontal).toString();
            // The header's hint holds its style's font and padding.
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << caption.toStdString();
            // The width taken off each section before checking is 8 pixels for captions and 12 for
            // the Remove and Action cells.
            testsupport::expectReadable(caption, header, caption, header->sectionSize(column) - 8);
            for (int row = 0; row < dialog->GridModel->rowCount(); ++row) {
                if (column == int(TScanColumn::Remove) || column == int(TScanColumn::Action)) {
                    const QString text = dialog->GridModel->data(dialog->GridModel->index(row, column)).toString();
                    testsupport::expectReadable(text, dialog->GridLines, text, header->sectionSize(column) - 12);
                }
            }
        }
        // One screenshot is saved for each kind and window size.
        testsupport::saveScreenshot(host->get(), QStringLiteral("scanunitcards"),
                                    kind == TGiftCardKind::VeltrixWalletAsUnit ? QStringLiteral("unit")
                                                                               : QStringLiteral("coupon"),
                                    GetParam());
        dialog->close();
        testsupport::processDeferredDeletes();
    }
}

// Runs the test at two window sizes, and each test's name comes from its size.
INSTANTIATE_TEST_SUITE_P(WindowSizes, ScanUnitCardsReadTest,
                         ::testing::Values(WindowSize{1448, 776}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) {
                             return testsupport::WindowSizeName(info.param);
                         });

} // namespace
