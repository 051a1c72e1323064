// The wallets and passes frame, the pass editor and pass printing against the fake server:
// buttons per pass and wallet, balances asked one code at a time on the main thread, a visitor
// change in the middle of them, the editor's rights, body and status, and the PDF documents.

#include "VisitorsFixture.h"

#include "core/uCommon.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"
#include "ui/uFormPDFViewer.h"
#include "visitors/uFormPassPrinting.h"
#include "visitors/uFormUpdatePass.h"
#include "visitors/uFrameVisitorWalletsAndPasses.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records the id of every TShowPassDetailMessage in passIds and builds the frame lazily on the
// host form, so the fixture's TearDown removes it with the host.
class WalletsAndPassesTest : public visitorstest::VisitorsFixture {
protected:
    void SetUp() override
    {
        VisitorsFixture::SetUp();
        listen<TShowPassDetailMessage>([this](const TShowPassDetailMessage &m) { passIds.append(m.PassId); });
    }

    TFrameVisitorWalletsAndPasses *frame()
    {
        // The QPointer turns null if the frame was deleted, and the next call then builds a fresh
        // one.
        if (!m_frame) {
            m_frame = new TFrameVisitorWalletsAndPasses(host->get());
            m_frame->show();
        }
        return m_frame;
    }

    void bindAndWait()
    {
        // BindPasses returns before the balances arrive. Waiting until IsFetchingBalances is false
        // lets every look-up finish or be dropped before the test reads any button.
        frame()->BindPasses();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !frame()->IsFetchingBalances(); }));
    }

    QPointer<TFrameVisitorWalletsAndPasses> m_frame;
    QList<int> passIds;
};

TEST_F(WalletsAndPassesTest, StripsMoneyAndAFailedLookUpOnTheButtons)
{
    login();
    loadVisitor(DemoVisitorIds::VanDenBerg);
    bindAndWait();
    // This demo visitor has three wallets: one with one strip, one with none, and one code the
    // server does not know.
    ASSERT_EQ(frame()->WalletButtons().size(), 3);
    EXPECT_FALSE(frame()->lblNoWallets->isVisible());
    const auto *one = frame()->WalletButton(QStringLiteral("VXU-0505-0001"));
    const auto *none = frame()->WalletButton(QStringLiteral("VXU-0505-0002"));
    const auto *unknown = frame()->WalletButton(QStringLiteral("VXU-0505-9999"));
    ASSERT_TRUE(one && none && unknown);
    EXPECT_EQ(TFrameVisitorWalletsAndPasses::WalletBalanceLine(one), QStringLiteral("Tegoed: 1 strip"));
    EXPECT_EQ(TFrameVisitorWalletsAndPasses::WalletCaptionLine(one), QStringLiteral("Strippenkaart 10 voorstellingen"));
    // The button's own text stays empty; its balance and caption are read through the frame's
    // static helpers.
    EXPECT_TRUE(one->text().isEmpty());
    EXPECT_FALSE(TFrameVisitorWalletsAndPasses::WalletShowsError(one));
    EXPECT_EQ(TFrameVisitorWalletsAndPasses::WalletBalanceLine(none), QStringLiteral("Tegoed: 0 strippen"));
    // A zero-strip wallet counts as an error, the same rule WalletBalanceIsError applies to a zero
    // balance.
    EXPECT_TRUE(TFrameVisitorWalletsAndPasses::WalletShowsError(none));
    EXPECT_EQ(TFrameVisitorWalletsAndPasses::WalletBalanceLine(unknown), QStringLiteral("Kaart niet gevonden."));
    EXPECT_TRUE(TFrameVisitorWalletsAndPasses::WalletShowsError(unknown));

    // One look-up per code, in button order, each asked with the wallet's ordinal.
    const QList<RecordedRequest> lookUps = server->requestsFor(QStringLiteral("GetGiftCardInfo"));
    // Three look-ups for three buttons, and the third is the unknown code, which is the third
    // button asked for. Both of these hold only if the frame asks one code after the other.
    ASSERT_EQ(lookUps.size(), 3);
    EXPECT_EQ(lookUps[0].header(QStringLiteral("cardIdentifier")), QStringLiteral("VXU-0505-0001"));
    EXPECT_EQ(lookUps[2].header(QStringLiteral("cardIdentifier")), QStringLiteral("VXU-0505-9999"));
    EXPECT_EQ(lookUps[0].header(QStringLiteral("cardType")), QStringLiteral("3"));
}

TEST_F(WalletsAndPassesTest, MoneyOnAWalletAndPassButtons)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    bindAndWait();
    const auto *wallet = frame()->WalletButton(QStringLiteral("VXW-0501-7731"));
    ASSERT_NE(wallet, nullptr);
    // A money wallet shows its amount as euros with a decimal comma.
    EXPECT_EQ(TFrameVisitorWalletsAndPasses::WalletBalanceLine(wallet), QStringLiteral("Tegoed: € 12,50"));
    ASSERT_EQ(frame()->PassButtons().size(), 3);
    EXPECT_FALSE(frame()->lblNoPasses->isVisible());
    // The expired pass is drawn as an error; a click asks the main window for the editor.
    int expired = 0;
    // Exactly one of the three pass buttons carries the error style.
    for (TTLButton *button : frame()->PassButtons())
        expired += button->property("styleLookup").toString() == QStringLiteral("_buttonerrorstyle");
    EXPECT_EQ(expired, 1);
    // The click goes to the listener set up in SetUp. An id above 10 shows a real pass id arrived,
    // not the 0 of a placeholder row.
    QTest::mouseClick(frame()->PassButtons().front(), Qt::LeftButton);
    ASSERT_EQ(passIds.size(), 1);
    EXPECT_GT(passIds.front(), 10);
}

TEST_F(WalletsAndPassesTest, PlaceholderRowsShowTheEmptyTextsAndFetchNothing)
{
    login();
    // After the load, both tables are replaced by hand: one wallet row with an empty code and one
    // pass row with id 0. Neither row may make a button or start a look-up.
    loadVisitor(504);
    module->TableVisitorWallets->close();
    module->TableVisitorWallets->open();
    module->TableVisitorWallets->appendRecord({QString(), QString(), false, false});
    module->TableVisitorPasses->close();
    module->TableVisitorPasses->open();
    module->TableVisitorPasses->append();
    module->TableVisitorPasses->setValue(QStringLiteral("id"), 0);
    module->TableVisitorPasses->post();
    bindAndWait();
    EXPECT_TRUE(frame()->WalletButtons().isEmpty());
    EXPECT_TRUE(frame()->PassButtons().isEmpty());
    EXPECT_TRUE(frame()->lblNoWallets->isVisible());
    EXPECT_TRUE(frame()->lblNoPasses->isVisible());
    EXPECT_EQ(requestCount("GetGiftCardInfo"), 0);
    // The busy indicator stays hidden because no look-up ever started.
    EXPECT_FALSE(frame()->WalletsBusyIndicator->isVisible());
}

TEST_F(WalletsAndPassesTest, AVisitorChangeMidFetchUpdatesNoButtonOfTheNewVisitor)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    // The 60000 ms delay keeps the first look-up unanswered while the test rebinds.
    server->scriptDelay(QStringLiteral("GetGiftCardInfo"), 60000);
    frame()->BindPasses();
    // Exactly one delayed answer means the first code has been asked and is still waiting.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->delayedAnswerCount() == 1; }));
    EXPECT_TRUE(frame()->WalletsBusyIndicator->isVisibleTo(frame()));

    // Another visitor's wallet while Anna's first answer is still out (requests run one at a
    // time, so the new look-up waits behind it).
    module->TableVisitorWallets->close();
    module->TableVisitorWallets->open();
    module->TableVisitorWallets->appendRecord(
        {QStringLiteral("Cadeaukaart"), QStringLiteral("VXW-0503-1190"), false, true});
    // Rebinding replaces the buttons at once, so before any answer arrives only the new visitor's
    // wallet has a button.
    frame()->BindPasses();
    ASSERT_EQ(frame()->WalletButtons().size(), 1);
    // Scripts are cleared before the held answer is released, so the look-up queued behind it is
    // answered without delay.
    server->clearScripts();
    server->releaseDelayedAnswers();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !frame()->IsFetchingBalances(); }));
    const auto *wallet = frame()->WalletButton(QStringLiteral("VXW-0503-1190"));
    ASSERT_NE(wallet, nullptr);
    // The old code's answer came back first, yet the new button shows its own amount from its own
    // look-up.
    EXPECT_EQ(TFrameVisitorWalletsAndPasses::WalletBalanceLine(wallet), QStringLiteral("Tegoed: € 40,00"));
    // Anna's answer was dropped: her second code was never asked.
    const QList<RecordedRequest> lookUps = server->requestsFor(QStringLiteral("GetGiftCardInfo"));
    // Two requests: the held one for the old visitor and the one for the new code.
    ASSERT_EQ(lookUps.size(), 2);
    EXPECT_EQ(lookUps[0].header(QStringLiteral("cardIdentifier")), QStringLiteral("VXW-0501-7731"));
    EXPECT_EQ(lookUps[1].header(QStringLiteral("cardIdentifier")), QStringLiteral("VXW-0503-1190"));
}

// ---- pass editor

class PassEditorTest : public WalletsAndPassesTest {
protected:
    // PassId is set before show, and the wait covers the loading. EXPECT is used here because
    // gtest's ASSERT only works in functions that return void.
    TfrmUpdatePass *openEditor(int passId)
    {
        editor = TFormBase::CreateModalSubForm<TfrmUpdatePass>(host->get());
        editor->PassId = passId;
        editor->show();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !editor->IsLoadDataBusy(); }));
        return editor;
    }
    // A QPointer is used because the editor may delete itself when it closes.
    QPointer<TfrmUpdatePass> editor;
};

TEST_F(PassEditorTest, AMissingPassSaysNotFoundAndItsOkCloses)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    // Id 99999 is not in the demo data, so loading it ends in the not-found message.
    openEditor(99999);
    ASSERT_EQ(messages().size(), 1);
    TSimpleTextDialog *message = messages().front();
    EXPECT_EQ(message->Text(), QStringLiteral("Niet gevonden."));
    EXPECT_EQ(message->Caption(), QStringLiteral("De gekoppelde pas is niet gevonden, wellicht is deze verwijderd."));
    QTest::mouseClick(message->btnYes, Qt::LeftButton);
    // Either outcome passes, since the editor may be deleted at once or only marked as closing.
    EXPECT_TRUE(editor.isNull() || editor->IsClosing());
}

TEST_F(PassEditorTest, WithoutTheRightThePassShowsButCannotBeSaved)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    // The default user gets no extra roles, so the pass is shown but OK, the valid switch and the
    // barcode field are all locked.
    openEditor(11);
    EXPECT_EQ(editor->lblPassType->text(), QStringLiteral("Theaterpas"));
    EXPECT_EQ(editor->tbBarcode->text(), QStringLiteral("PAS0501001"));
    EXPECT_FALSE(editor->btnYes->isEnabled());
    EXPECT_FALSE(editor->SwitchValid->isEnabled());
    EXPECT_TRUE(editor->tbBarcode->isReadOnly());
}

TEST_F(PassEditorTest, OkSendsTheOrderedBodyKeepsAnUnknownStatusAndReloadsTheVisitor)
{
    // The manager user has the right to save.
    login(QStringLiteral("manager"));
    loadVisitor(DemoVisitorIds::VanDenBerg);
    QList<int> reloads;
    listen<TVisitorMessage>([&](const TVisitorMessage &m) { reloads.append(m.VisitorId); });
    openEditor(51);
    // Pass 51 loads with both switches on, and the date field is disabled while the unlimited
    // switch is on. Clicking that switch turns it off and enables the date.
    EXPECT_TRUE(editor->SwitchValid->isChecked());
    EXPECT_TRUE(editor->SwitchUnlimited->isChecked());
    EXPECT_FALSE(editor->deValidFrom->isEnabled());
    editor->SwitchUnlimited->click();
    EXPECT_TRUE(editor->deValidFrom->isEnabled());
    editor->memoNotes->setPlainText(QStringLiteral("Caf\u00e9"));
    // Typed edits stay in the dialog until the server took them.
    EXPECT_EQ(module->TableVisitorPasses->asString(QStringLiteral("notes")), QString());
    QTest::mouseClick(editor->btnYes, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor.isNull() || editor->IsClosing(); }));

    const RecordedRequest request = server->requestsFor(QStringLiteral("UpdatePass")).front();
    // The body keeps the fixed key order, and PasStatus stays 5 because the valid switch was left
    // untouched. NoExpirationDate is false after the unlimited switch was clicked off.
    EXPECT_TRUE(request.body.startsWith("{\"Id\":51,\"Barcode\":\"PAS0505001\",\"PasStatus\":5,\"NoExpirationDate\":false,"
                                        "\"Notes\":\"Caf\\u00e9\",\"ValidFrom\":\""))
        << request.body.toStdString();
    // Only the prefix is compared, so a parameter after the media type still passes.
    EXPECT_TRUE(request.header(QStringLiteral("Content-Type")).startsWith(QStringLiteral("application/json")));
    // The fake server stored the new status and the notes on the last visitor's first pass.
    EXPECT_EQ(server->state().visitors.last().passes.front().pasStatus, 5);
    EXPECT_EQ(server->state().visitors.last().passes.front().notes, QStringLiteral("Caf\u00e9"));
    // Exactly one reload message, for the visitor being edited.
    EXPECT_EQ(reloads, QList<int>{DemoVisitorIds::VanDenBerg});
}

TEST_F(PassEditorTest, ARefusedSaveKeepsTheEditorAndTheRow)
{
    login(QStringLiteral("manager"));
    loadVisitor(DemoHistoryVisitorId);
    openEditor(12);
    // The save is scripted to be refused with a message even though the HTTP status is 200.
    server->scriptStatus(QStringLiteral("UpdatePass"), 200, 2, QStringLiteral("Opslaan mislukt."));
    editor->SwitchValid->click();
    editor->tbBarcode->setText(QStringLiteral("NIEUW"));
    QTest::mouseClick(editor->btnYes, Qt::LeftButton);
    // The request was sent and OK is enabled again, so the refusal has been handled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestCount("UpdatePass") == 1 && editor->btnYes->isEnabled(); }));
    EXPECT_FALSE(editor->IsClosing());
    ASSERT_TRUE(module->TableVisitorPasses->locate(QStringLiteral("id"), 12));
    // The row keeps the loaded barcode and status, not the typed "NIEUW" or the switched-off
    // state.
    EXPECT_EQ(module->TableVisitorPasses->asString(QStringLiteral("barcode")), QStringLiteral("99000501"));
    EXPECT_EQ(module->TableVisitorPasses->asInteger(QStringLiteral("pasStatus")), 10);
    // The blocked switch goes as 0.
    const QJsonObject body = QJsonDocument::fromJson(server->lastRequest().body).object();
    // The switch was clicked off, so the body sends PasStatus 0.
    EXPECT_EQ(body.value(QStringLiteral("PasStatus")).toInt(), 0);
}

// ---- pass printing

TEST_F(PassEditorTest, PrintingShowsTheDocumentOnlyForAWholeAnswer)
{
    login(QStringLiteral("manager"));
    loadVisitor(DemoHistoryVisitorId);
    openEditor(11);
    // Print opens the printing dialog for the editor's pass with three template buttons and a
    // hidden Yes button.
    QTest::mouseClick(editor->btnPrint, Qt::LeftButton);
    ASSERT_FALSE(editor->FrmPassPrinting.isNull());
    TPassPrinting *printing = editor->FrmPassPrinting;
    EXPECT_EQ(printing->TempPassId, 11);
    EXPECT_FALSE(printing->btnYes->isVisible());
    ASSERT_EQ(printing->TemplateButtons.size(), 3);

    // A refused document and a dropped line each say so; the dialog stays for another try.
    const struct {
        // Each row pairs the scripting step for a failure with a piece of the text its message
        // must contain.
        std::function<void()> fail;
        QString says;
    } failures[] = {
        {[&] { server->scriptStatus(QStringLiteral("GetPassTemplate"), 500, 2, QStringLiteral("Kapot")); },
         QStringLiteral("Het document van deze pas kon niet worden opgehaald. Probeer het opnieuw.")},
        {[&] { server->scriptDrop(QStringLiteral("GetPassTemplate")); }, QStringLiteral("verbinding")},
    };
    // sent holds the request count the next wait must reach. It is reset from the server after
    // each round, so a round waits for its own new request and not for an earlier one.
    int sent = 0;
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.says.toStdString());
        failure.fail();
        // Index 1 is the template with Number 1, the one the final request checks.
        QTest::mouseClick(printing->TemplateButtons[1], Qt::LeftButton);
        ++sent;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return requestCount("GetPassTemplate") >= sent && !printing->IsBusyMaskShown(); }));
        // A failed answer must never open a viewer.
        EXPECT_TRUE(printing->findChildren<TFrmPdfViewer *>().isEmpty());
        const QList<TSimpleTextDialog *> shown = testsupport::visibleChildren<TSimpleTextDialog>(printing);
        ASSERT_EQ(shown.size(), 1);
        // The check is a case-insensitive substring, so the dropped-line message only has to name
        // the connection.
        EXPECT_TRUE(shown.front()->Text().contains(failure.says, Qt::CaseInsensitive))
            << shown.front()->Text().toStdString();
        QTest::mouseClick(shown.front()->btnYes, Qt::LeftButton);
        // The closed message must be deleted so the next round finds exactly one visible message.
        testsupport::processDeferredDeletes();
        EXPECT_TRUE(printing->isVisible());
        // Clearing the scripts lets the next click succeed.
        server->clearScripts();
        sent = requestCount("GetPassTemplate");
    }

    QTest::mouseClick(printing->TemplateButtons[1], Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !printing->findChildren<TFrmPdfViewer *>().isEmpty(); }));
    const RecordedRequest request = server->lastRequest();
    // The headers carry the editor's pass id and the Number of the clicked template.
    EXPECT_EQ(request.header(QStringLiteral("passId")), QStringLiteral("11"));
    EXPECT_EQ(request.header(QStringLiteral("passTemplate")), QStringLiteral("1"));
    EXPECT_EQ(request.header(QStringLiteral("Accept")), QStringLiteral("application/pdf"));
    TFrmPdfViewer *viewer = printing->findChildren<TFrmPdfViewer *>().front();
    // The viewer takes the 270° rotation from the template that was clicked.
    EXPECT_EQ(viewer->DefaultPrintRotation, QPdfDocumentRenderOptions::Rotation::Clockwise270);
    EXPECT_EQ(viewer->Caption(), QStringLiteral("Pas"));
    // The document loads after the viewer opens, so the test waits until its single page is there.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer->Document()->pageCount() == 1; }));
}

} // namespace
