// The entrance scanning dialog against the fake barcode status service over TLS: what a scan
// shows, late and reordered answers, failures, the encoding of the barcode, and what the
// dialog hands to the main window.

#include "DemoCollection.h"
#include "core/SteppableTimer.h"
#include "ui/TLComponents.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "ui/uFormBase.h"
#include "ui/uSimpleTextDialog.h"
#include "payments/BarcodeStatusClient.h"
#include "payments/uFormScanning.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Scripts on this route change how the fake server answers barcode requests.
const QString BarcodeRoute = QStringLiteral("api/barcode/{barcode}");

class ScanningDialogTest : public testsupport::LoggedInTillFixture {
protected:
    // The host is created first so the dialog can open over it. processEvents lets the show and
    // the first layout finish before a test starts.
    void SetUp() override
    {
        LoggedInTillFixture::SetUp();
        host = std::make_unique<testsupport::HostForm>();
        dialog = TFormBase::CreateModalSubForm<TfrmScanning>(host->get());
        dialog->show();
        QCoreApplication::processEvents();
    }

    // The host is destroyed first, then deferred deletions run, and the till fixture tears down
    // last.
    void TearDown() override
    {
        host.reset();
        testsupport::processDeferredDeletes();
        LoggedInTillFixture::TearDown();
    }

    // The recording keeps decoded paths, so a barcode with "/" is found by its prefix.
    QList<RecordedRequest> scanRequests() const
    {
        QList<RecordedRequest> list;
        for (const RecordedRequest &request : server->requests())
            if (request.path.startsWith(QStringLiteral("api/barcode/")))
                list.append(request);
        return list;
    }
    // Counts only barcode requests, so other calls to the fake server do not change before and
    // after comparisons.
    int scans() const { return int(scanRequests().size()); }

    // Types the barcode as a scanner does (the text, then Enter).
    void scan(const QString &barcode)
    {
        dialog->lblBarcodeValue->setText(barcode);
        // The scanner's Enter, sent to the field itself, starts the lookup.
        QTest::keyClick(dialog->lblBarcodeValue, Qt::Key_Return);
    }

    // Waits for a new recorded request and a visible status panel. An ASSERT that fails here
    // leaves only the helper, not the test.
    void scanAndWait(const QString &barcode)
    {
        const int before = scans();
        scan(barcode);
        ASSERT_TRUE(testsupport::waitUntil([&] { return scans() > before && dialog->PanelStatus->isVisible(); }));
    }

    // Returns the first ticket of the order whose result is 1, or an empty string when there is
    // none, which callers check or work around.
    QString demoBarcode(int orderId) const
    {
        for (const FakeScanTicket &ticket : server->state().scanTickets)
            if (ticket.orderId == orderId && ticket.processingResult == 1)
                return ticket.barcode;
        return {};
    }

    TSimpleTextDialog *message() const
    {
        const QList<TSimpleTextDialog *> open = testsupport::visibleChildren<TSimpleTextDialog>(dialog);
        // The most recently created visible message over the dialog, or nullptr when none is open.
        return open.isEmpty() ? nullptr : open.constLast();
    }

    std::unique_ptr<testsupport::HostForm> host;
    // A QPointer, so tests can see the dialog become null once a closing action has deleted it.
    QPointer<TfrmScanning> dialog;
};

TEST_F(ScanningDialogTest, AGoodTicketIsCorrectOnceThenAlreadyScannedAndOpensItsOrder)
{
    // The dialog fills the host both before and after the host is resized to 1448 by 900.
    EXPECT_EQ(dialog->geometry(), host->get()->rect());
    host->get()->resize(1448, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->geometry(), host->get()->rect());
    EXPECT_EQ(dialog->Caption(), QStringLiteral("USB Scannen"));
    EXPECT_FALSE(dialog->PanelStatus->isVisible());
    EXPECT_FALSE(dialog->btnGotoOrder->isEnabled());
    const QString barcode = demoBarcode(DemoCollectionIds::PaidOrderId);
    ASSERT_FALSE(barcode.isEmpty());

    scanAndWait(barcode);
    const RecordedRequest request = scanRequests().constLast();
    EXPECT_EQ(request.header(QStringLiteral("m")), QStringLiteral("DEMO"));
    EXPECT_EQ(request.header(QStringLiteral("d")), QStringLiteral("Tillora"));
    EXPECT_EQ(request.rawHeader("User-Agent"), QByteArray("VX RESTClient/1.0"));
    // The field is emptied after each scan so the next scan starts from nothing.
    EXPECT_TRUE(dialog->lblBarcodeValue->text().isEmpty());
    EXPECT_EQ(dialog->lblStatusTitle->text(), QStringLiteral("Kaartje is correct"));
    EXPECT_EQ(dialog->StatusBackgroundColor, 0xFF008000u);
    EXPECT_EQ(dialog->lblSubStatus->text(), QStringLiteral("Kaartsoort: Volwassene"));
    EXPECT_EQ(dialog->lblScannerOutput->text(), QStringLiteral("OK"));
    ASSERT_FALSE(dialog->DetailRows().isEmpty());
    EXPECT_EQ(dialog->DetailRows().constFirst(), qMakePair(QStringLiteral("Barcode"), barcode));
    EXPECT_TRUE(dialog->btnGotoOrder->isEnabled());

    // The same barcode scanned a second time now comes back as already scanned, with orange.
    scanAndWait(barcode);
    EXPECT_EQ(dialog->lblStatusTitle->text(), QStringLiteral("Kaartje al gescand"));
    EXPECT_EQ(dialog->StatusBackgroundColor, 0xFFFFA500u);

    QList<int> opened;
    listen<TOrderIdMessage>([&](const TOrderIdMessage &m) { opened.append(m.OrderId); });
    // The order's id reaches the listener, and after deferred deletion the dialog is gone.
    QTest::mouseClick(dialog->btnGotoOrder, Qt::LeftButton);
    EXPECT_EQ(opened, QList<int>{DemoCollectionIds::PaidOrderId});
    testsupport::processDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ScanningDialogTest, ResultsWithoutAnOrderOrOutsideTheTableShowAsTheyShould)
{
    struct Case {
        const char *barcode;
        const char *title;
        quint32 background;
        quint32 foreground;
        bool canOpenOrder;
    } cases[] = {
        {"STATUS-9", "Geen kaartje gevonden", 0xFFFF0000, 0xFFFFFFFF, false},
        {"STATUS-12", "Kaartje is nog niet betaald", 0xFFFF0000, 0xFFFFFFFF, true},
        {"STATUS-27", "(onvoorziene status)", 0xFFADD8E6, 0xFF000000, true},
        {"STATUS-MIN", "(onvoorziene status)", 0xFFADD8E6, 0xFF000000, false},
    };
    // Two extra tickets are copied from the last demo ticket: result 27 with an order, and -3
    // without one. The cases show that opening an order follows whether an order exists, not
    // whether the result is in the table: STATUS-27 can open, STATUS-9 cannot.
    FakeScanTicket unexpected = server->state().scanTickets.constLast();
    unexpected.barcode = QStringLiteral("STATUS-27");
    unexpected.processingResult = 27;
    unexpected.orderId = DemoCollectionIds::PaidOrderId;
    server->state().scanTickets.append(unexpected);
    unexpected.barcode = QStringLiteral("STATUS-MIN");
    unexpected.processingResult = -3;
    unexpected.orderId = 0;
    server->state().scanTickets.append(unexpected);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.barcode);
        scanAndWait(QString::fromLatin1(c.barcode));
        EXPECT_EQ(dialog->lblStatusTitle->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(dialog->StatusBackgroundColor, c.background);
        EXPECT_EQ(dialog->StatusForegroundColor, c.foreground);
        EXPECT_EQ(dialog->btnGotoOrder->isEnabled(), c.canOpenOrder);
    }
}

// The colour that most of a label's room shows: what its text stands on.
QRgb groundUnder(const QImage &panel, const QWidget *label, const QWidget *panelWidget)
{
    // The label's rectangle in panel coordinates. Pixels outside the grabbed image are skipped,
    // and alpha is forced to opaque so colours with different alpha count as one. When counts tie,
    // the colour met first in hash order wins, and a label wholly outside the panel gives 0.
    const QRect room(label->mapTo(panelWidget, QPoint(0, 0)), label->size());
    QHash<QRgb, int> counts;
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x)
            if (panel.rect().contains(x, y))
                ++counts[panel.pixel(x, y) | 0xFF000000u];
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    return most;
}

TEST_F(ScanningDialogTest, EveryTextOfTheStatusStandsOnTheStatusColourInItsTextColour)
{
    struct Case {
        const char *barcode;
        const char *title;
        bool hasRows;
    } cases[] = {
        {"STATUS-1", "Kaartje is correct", true},
        {"STATUS-2", "Kaartje al gescand", true},
        {"STATUS-3", "Nog niet geldig", true},
        {"STATUS-0", "Kaartje heeft onbekende status", false},
        {"STATUS-13", "Pas ongeldig", true},
        {"STATUS-10", "Kaartjesdatabase onbereikbaar", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.barcode);
        scanAndWait(QString::fromLatin1(c.barcode));
        ASSERT_EQ(dialog->lblStatusTitle->text(), QString::fromLatin1(c.title));
        // The ticket's rows with the results that show them.
        if (c.hasRows) {
            EXPECT_GT(dialog->DetailRows().size(), 1);
        }
        // The panel is grabbed after each scan, and the expected ground also gets full alpha so it
        // matches what groundUnder returns.
        const QImage panel = dialog->PanelStatus->grab().toImage();
        const QRgb ground = dialog->StatusBackgroundColor | 0xFF000000u;
        // The title is always checked, and the other labels only when they are visible and have
        // text.
        QList<QLabel *> texts{dialog->lblStatusTitle};
        for (QLabel *label : dialog->PanelStatus->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty() && label != dialog->lblStatusTitle)
                texts.append(label);
        for (QLabel *label : texts) {
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_EQ(groundUnder(panel, label, dialog->PanelStatus), ground);
            EXPECT_EQ(label->palette().color(QPalette::WindowText).rgba(), dialog->StatusForegroundColor);
        }
    }
}

TEST_F(ScanningDialogTest, TwoQuickScansAnsweredInReverseOrderShowTheSecondScan)
{
    const QString first = demoBarcode(DemoCollectionIds::PaidOrderId);
    // A 60 s delay holds the first answer, and the wait makes sure the server holds it before the
    // second scan goes out.
    FakeScript late;
    late.delayMs = 60000;
    server->script(BarcodeRoute, late);
    scan(first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->delayedAnswerCount() == 1; }));
    scanAndWait(QStringLiteral("STATUS-9"));
    EXPECT_EQ(dialog->lblStatusTitle->text(), QStringLiteral("Geen kaartje gevonden"));

    // The first scan's answer ("correct") arrives last and is dropped.
    server->releaseDelayedAnswers();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->delayedAnswerCount() == 0; }));
    // Several rounds of events give the released answer's handlers time to run before the checks.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(dialog->lblStatusTitle->text(), QStringLiteral("Geen kaartje gevonden"));
    // hotbarcode still names the second scan, so the late answer did not replace it.
    EXPECT_EQ(dialog->hotbarcode, QStringLiteral("STATUS-9"));
    EXPECT_FALSE(dialog->btnGotoOrder->isEnabled());
}

TEST_F(ScanningDialogTest, AFailedScanClearsThePreviousStatusAndSaysWhy)
{
    struct Case {
        const char *what;
        std::function<void(FakeServer &)> bend;
        QString text;
    } cases[] = {
        {"not found", [](FakeServer &s) { s.scriptStatus(BarcodeRoute, 404, 2); },
         QStringLiteral("Een fout heeft plaatsgevonden. Statuscode: 404. Probeer het opnieuw.")},
        {"server error", [](FakeServer &s) { s.script500(BarcodeRoute); },
         QStringLiteral("Een fout heeft plaatsgevonden. Statuscode: 500. Probeer het opnieuw.")},
        {"connection dropped", [](FakeServer &s) { s.scriptDrop(BarcodeRoute); },
         QStringLiteral("Een fout heeft plaatsgevonden. Probeer het opnieuw.")},
        {"broken body", [](FakeServer &s) { s.scriptBroken(BarcodeRoute); },
         QStringLiteral("Een fout heeft plaatsgevonden. Probeer het opnieuw.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins with a successful scan so that there is a green status and detail rows
        // for the failure to clear.
        server->clearScripts();
        // STATUS-1 is the fallback when the demo data has no good ticket for the paid order.
        scanAndWait(demoBarcode(DemoCollectionIds::PaidOrderId).isEmpty() ? QStringLiteral("STATUS-1")
                                                                        : demoBarcode(DemoCollectionIds::PaidOrderId));
        ASSERT_EQ(dialog->StatusBackgroundColor, 0xFF008000u);
        c.bend(*server);
        const int before = scans();
        scan(QStringLiteral("STATUS-5"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return message() != nullptr; }));
        EXPECT_GT(scans(), before);
        EXPECT_EQ(message()->Text(), c.text);
        EXPECT_EQ(message()->Caption(), QStringLiteral("Probleem"));
        EXPECT_NE(dialog->lblStatusTitle->text(), QStringLiteral("Kaartje is correct"));
        EXPECT_NE(dialog->StatusBackgroundColor, 0xFF008000u);
        EXPECT_TRUE(dialog->DetailRows().isEmpty());
        EXPECT_FALSE(dialog->btnGotoOrder->isEnabled());
        // Closes the message so that message() finds only the next case's box.
        QTest::mouseClick(message()->btnYes, Qt::LeftButton);
        testsupport::processDeferredDeletes();
        server->clearScripts();
        // Tickets that can be scanned only once would answer "already scanned" (orange) next time,
        // so they are reset to 1 so the next case's opening scan is green again.
        for (FakeScanTicket &ticket : server->state().scanTickets)
            if (ticket.scanOnce)
                ticket.processingResult = 1;
    }
}

TEST_F(ScanningDialogTest, TheBarcodeTravelsAsOneEncodedSegment)
{
    struct Case {
        const char *barcode;
        const char *path;
    } cases[] = {
        {"a/b", "/api/barcode/a%2Fb"},
        {"../x", "/api/barcode/..%2Fx"},
        {"%2F", "/api/barcode/%252F"},
        {"a b?c#d", "/api/barcode/a%20b%3Fc%23d"},
        {"TL-1.2_3~", "/api/barcode/TL-1.2_3~"},
    };
    // Built as the server's base URL plus "api", which gives the same base path the recorded
    // requests show.
    const QString base = server->baseUrl().toString() + QStringLiteral("api");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.barcode);
        const std::optional<QUrl> url = TBarcodeStatusClient::BarcodeUrl(base, QString::fromLatin1(c.barcode));
        ASSERT_TRUE(url.has_value());
        // Each barcode becomes exactly one path segment: "/" becomes %2F, "%" becomes %25, and
        // space, "?" and "#" are escaped, while "-", ".", "_" and "~" stay as they are.
        EXPECT_EQ(url->path(QUrl::FullyEncoded), QString::fromLatin1(c.path));
        scanAndWait(QString::fromLatin1(c.barcode));
        const RecordedRequest request = scanRequests().constLast();
        // The server decodes the segment back into the original barcode.
        EXPECT_EQ(request.pathParameter(QStringLiteral("barcode")), QString::fromLatin1(c.barcode));
        EXPECT_EQ(dialog->lblStatusTitle->text(), QStringLiteral("Geen kaartje gevonden"));
    }
    // ".", ".." and the empty string cannot be a safe segment, so no URL is built for them.
    for (const char *refused : {".", "..", ""})
        EXPECT_FALSE(TBarcodeStatusClient::BarcodeUrl(base, QString::fromLatin1(refused)).has_value()) << refused;
}

TEST_F(ScanningDialogTest, MuseumCardsAreRefusedBeforeAnyRequestForInterSolveMembers)
{
    QList<TNotificationItem> notes;
    listen<TNotificationItem>([&](const TNotificationItem &item) { notes.append(item); });
    // Turns on HasInterSolve for the logged-in member, which is the only case in which museum
    // cards are refused.
    MemTable *member = module->TableMember;
    ASSERT_TRUE(member->edit());
    ASSERT_TRUE(member->setValue(QStringLiteral("HasInterSolve"), true));
    ASSERT_TRUE(member->post());
    const int before = scans();
    scan(QStringLiteral("606436201012345"));
    QCoreApplication::processEvents();
    // The 15-character card sends no request, empties the field and raises exactly one
    // notification.
    EXPECT_EQ(scans(), before);
    EXPECT_TRUE(dialog->lblBarcodeValue->text().isEmpty());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].msg.startsWith(QStringLiteral("Dit lijkt een museumkaart")));
    // A 14-character code from the same range is sent like any other barcode.
    scanAndWait(QStringLiteral("60643620101234"));
    EXPECT_EQ(scanRequests().constLast().pathParameter(QStringLiteral("barcode")), QStringLiteral("60643620101234"));
}

TEST_F(ScanningDialogTest, FunctionKeysGoToTheMainWindowAndFocusReturnsToTheInput)
{
    // With manual timers, TimerSetFocus fires only when TSteppableTimer::Advance moves it forward.
    testsupport::ManualTimers timers;
    QApplication::setActiveWindow(host->get());
    dialog->TimerSetFocus()->start();
    dialog->btnGotoOrder->setEnabled(true);
    dialog->btnGotoOrder->setFocus();
    ASSERT_FALSE(dialog->lblBarcodeValue->hasFocus());
    // Moving 1000 ms ahead returns focus from the button to the barcode field.
    TSteppableTimer::Advance({dialog->TimerSetFocus()}, 1000);
    EXPECT_TRUE(dialog->lblBarcodeValue->hasFocus());

    QList<quint16> keys;
    listen<THotKeyMessage>([&](const THotKeyMessage &m) { keys.append(m.Key); });
    // F2 and F12 are not passed on. F5 passes on its key, and the dialog then closes.
    QTest::keyClick(dialog, Qt::Key_F2);
    QTest::keyClick(dialog, Qt::Key_F12);
    EXPECT_TRUE(keys.isEmpty());
    QTest::keyClick(dialog, Qt::Key_F5);
    EXPECT_EQ(keys, QList<quint16>{0x74});
    testsupport::processDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
