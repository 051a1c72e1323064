/*
 * Tests the printer settings rules and the printer configuration dialog. The first test feeds
 * pairs of ticket and horeca printer kinds to PrinterSectionsFor and checks which kind each
 * section shows as pressed, which rows appear and whether each test button is enabled. The fixture
 * gives each dialog test its own settings store in a temporary folder, a recording spooler
 * installed for the fixture's life, and a host form. set() writes one settings field through edit,
 * setValue and post, and open() creates and shows the dialog over the host. The tests then click
 * buttons or call SendTestPrint, and check the saved settings, the spooled jobs, the bytes a
 * loopback listener received and the message boxes shown.
 */
#include "core/uDmHelper.h"
#include "platform/MemTable.h"
#include "support/LoopbackPrinter.h"
#include "payments/PrintOutput.h"
#include "payments/PrinterSettingsRules.h"
#include "payments/RecordingSpooler.h"
#include "payments/uFormPrinterConfig.h"
#include "payments/uFramePrinters.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"
#include "ui/TLComponents.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using testsupport::waitUntil;

TEST(PrinterSettings, RowsShownPerKind)
{
    // Each row gives the two input kinds, then what the view must show. For example, {2, 6}:
    // ticket kind 2 is pressed with its printer row and an enabled test button but no address row,
    // and horeca kind 6 is pressed with no horeca printer row but an enabled test. {5, 2} gives
    // each section a kind that belongs to the other, so both fall back to 0 with nothing shown,
    // and {99, 99} does the same for unknown kinds.
    const struct {
        int ticket, horeca;
        int ticketPressed;
        bool printerRow, addressRow, ticketTest;
        int horecaPressed;
        bool horecaPrinterRow, horecaTest;
    } cases[] = {
        {0, 0, 0, false, false, false, 0, false, false},
        {1, 5, 1, true, false, false, 5, true, true},
        {2, 6, 2, true, false, true, 6, false, true},
        {3, 0, 3, false, true, true, 0, false, false},
        {4, 0, 4, true, false, true, 0, false, false},
        {7, 0, 7, false, false, true, 0, false, false},
        {5, 2, 0, false, false, false, 0, false, false},  // kinds of the other section
        {99, 99, 0, false, false, false, 0, false, false},
    };
    for (const auto &c : cases) {
        const TPrinterSectionsView v = PrinterSectionsFor(c.ticket, c.horeca);
        // Labels each failure with "ticket/horeca" so the failing row can be found in the table.
        SCOPED_TRACE(testing::Message() << c.ticket << "/" << c.horeca);
        EXPECT_EQ(v.TicketPressedKind, c.ticketPressed);
        EXPECT_EQ(v.TicketPrinterRow, c.printerRow);
        EXPECT_EQ(v.TicketAddressRow, c.addressRow);
        EXPECT_EQ(v.TicketTestEnabled, c.ticketTest);
        EXPECT_EQ(v.HorecaPressedKind, c.horecaPressed);
        EXPECT_EQ(v.HorecaPrinterRow, c.horecaPrinterRow);
        EXPECT_EQ(v.HorecaTestEnabled, c.horecaTest);
    }
}

namespace {

class PrinterConfigDialog : public ::testing::Test {
protected:
    // Each test gets a fresh store on its own folder. The folder is declared before helper, so it
    // is destroyed after it.
    void SetUp() override { helper = std::make_unique<TdmHelper>(folder.path()); }

    // An ASSERT_TRUE that fails inside this void helper leaves only the helper, so the test goes
    // on and reports the failure.
    void set(const char *field, const QVariant &value)
    {
        MemTable &settings = *helper->TableSettings;
        ASSERT_TRUE(settings.edit());
        settings.setValue(field, value);
        ASSERT_TRUE(settings.post());
    }
    // Reads the field as a string wrapped in a QVariant, and callers convert it with toInt or
    // toString.
    QVariant setting(const char *field) const { return helper->TableSettings->asString(field); }

    TfrmPrinterConfig *open()
    {
        // Shown at once, because isVisible checks on the frame's rows and sections only hold for a
        // shown window.
        auto *dialog = TFormBase::CreateModalSubForm<TfrmPrinterConfig>(host.get());
        dialog->show();
        return dialog;
    }

    // Matches the exact caption, including any trailing space. Callers dereference the result
    // directly, so a caption that no longer matches crashes the test instead of failing an
    // expectation.
    static TTLButton *button(const QList<TTLButton *> &buttons, const QString &text)
    {
        for (TTLButton *b : buttons)
            if (b->text() == text)
                return b;
        return nullptr;
    }

    QTemporaryDir folder;
    std::unique_ptr<TdmHelper> helper;
    // While the fixture lives, every spooled test print lands in spooler->Jobs instead of a real
    // printer.
    ScopedRecordingSpooler spooler;
    testsupport::HostForm host;
};

} // namespace

// The stored ticket kind 5 is a horeca kind, and the stored printer name is not among the
// spooler's titles.
TEST_F(PrinterConfigDialog, ButtonsAndSavingOnEveryChange)
{
    set("PrinterTicketTypeId", 5);
    set("PrinterTicketName", "Gone printer");
    TfrmPrinterConfig *dialog = open();
    TfrPrinters *frame = dialog->frPrinters;
    EXPECT_EQ(dialog->windowTitle(), "Keuze printer");
    EXPECT_EQ(dialog->btnYes->text(), "Sluiten");
    QStringList texts;
    for (TTLButton *b : frame->TicketButtons)
        texts << b->text() + "=" + b->property("tag").toString();
    // Each button's "tag" property holds the kind it stands for. The receipt printer's caption
    // ends in a space, and the expected text keeps it.
    EXPECT_EQ(texts, QStringList({"Deze kassa heeft geen ticket printer=0", "Een reguliere printer (E-Tickets)=1",
                                  "Bonnenprinter (Meestal een Epson of een Citizen) =2", "Boca printer via het netwerk=3",
                                  "Boca via USB aangesloten=4", "Bonnenprinter van Adyen pin terminal=7"}));
    texts.clear();
    for (TTLButton *b : frame->HorecaButtons)
        texts << b->text() + "=" + b->property("tag").toString();
    EXPECT_EQ(texts, QStringList({"Deze kassa heeft geen horeca/retail printer=0",
                                  "Bonnenprinter (Meestal een Epson of een Citizen) =5",
                                  "Bonnenprinter van Adyen pin terminal=6"}));
    // No member with the bar register module or a cloud terminal here.
    EXPECT_FALSE(frame->HorecaSection->isVisible());
    // The Adyen ticket option is present but disabled in this setup.
    EXPECT_FALSE(button(frame->TicketButtons, "Bonnenprinter van Adyen pin terminal")->isEnabled());

    // A stored bill kind shows "none" and keeps its value until a choice is made.
    EXPECT_TRUE(button(frame->TicketButtons, "Deze kassa heeft geen ticket printer")->isChecked());
    EXPECT_FALSE(frame->btnTicketTest->isEnabled());
    EXPECT_EQ(setting("PrinterTicketTypeId").toInt(), 5);
    // The two entries are the recording spooler's two Titles. No entry is selected because the
    // stored name is not one of them.
    EXPECT_EQ(frame->cbTicketPrinter->count(), 2);
    EXPECT_EQ(frame->cbTicketPrinter->currentIndex(), -1);

    // A click saves at once: the kind becomes 3, and the stored printer name is cleared.
    QTest::mouseClick(button(frame->TicketButtons, "Boca printer via het netwerk"), Qt::LeftButton);
    EXPECT_EQ(setting("PrinterTicketTypeId").toInt(), 3);
    EXPECT_EQ(setting("PrinterTicketName").toString(), "");  // the missing printer is not kept
    EXPECT_TRUE(frame->TicketAddressRow->isVisible());
    EXPECT_FALSE(frame->TicketPrinterRow->isVisible());

    frame->edIpAddress->setText("127.0.0.1");
    frame->edIpPort->setText("9101");
    // setText does not emit editingFinished, so the signal is sent by hand to trigger the save
    // that follows an edit.
    emit frame->edIpPort->editingFinished();
    // A second helper opens the same folder, which proves the values were written to storage and
    // are not only held in memory.
    TdmHelper reread(folder.path());  // what the file holds now
    EXPECT_EQ(reread.TableSettings->asString("PrinterIpPort"), "9101");
    EXPECT_EQ(reread.TableSettings->asInteger("PrinterTicketTypeId"), 3);
}

TEST_F(PrinterConfigDialog, TestPrintsAreByteExact)
{
    // No answers are scripted yet, and the first half expects no box at all.
    testsupport::ScriptedMessageBoxes boxes;
    // The listener stands in for a network printer, and its port is stored as PrinterIpPort before
    // the dialog opens.
    LoopbackPrinter network;
    set("PrinterIpAddress", "127.0.0.1");
    set("PrinterIpPort", network.port());
    TfrmPrinterConfig *dialog = open();
    TfrPrinters *frame = dialog->frPrinters;
    // The exact bytes expected from kinds 2 and 5. The length is given explicitly so every byte of
    // the literal is kept.
    const QByteArray receipt = QByteArray("\x1d\x21\x11\"Veltrix\x1b\x64\x0a\x1d\x56\x42", 17);
    // Expected both as the spooled job for kind 4 and, with CRLF appended, on the network
    // connection for kind 3.
    const QByteArray boca = "<RC50,50><F9>VELTRIX TEST<RC200,50><OP8><X3>^TESTING123^<p>";
    const struct {
        int kind;
        const char *printer;
        QByteArray bytes;
    } cases[] = {
        {2, "EPSON TM-T88V Receipt", receipt},
        {5, "EPSON TM-T88V Receipt", receipt},
        {4, "Boca BIDI FGL 26/46 200 DPI", boca},
    };
    // Jobs is cleared for each case so that each SendTestPrint call is shown to spool exactly one
    // job.
    for (const auto &c : cases) {
        spooler->Jobs.clear();
        frame->SendTestPrint(c.kind, c.printer);
        ASSERT_EQ(spooler->Jobs.size(), 1) << c.kind;
        EXPECT_EQ(spooler->Jobs[0].Printer, c.printer);
        EXPECT_EQ(spooler->Jobs[0].Data, c.bytes) << c.kind;
    }
    // Kind 3 sends over the network to the stored address and port, so no printer name is passed.
    frame->SendTestPrint(3, {});
    // Waits until the listener sees the connection closed, so the whole payload has arrived before
    // it is compared.
    EXPECT_TRUE(waitUntil([&] { return network.allClosed(); }));
    ASSERT_EQ(network.received().size(), 1);
    EXPECT_EQ(network.received()[0], boca + "\r\n");
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // One Ok answer for each of the two error boxes the next two calls raise.
    boxes.Script({TMessageBoxAnswer::Ok, TMessageBoxAnswer::Ok});
    frame->SendTestPrint(2, "Nowhere");
    set("PrinterIpPort", "1");  // nothing listens there
    frame->SendTestPrint(3, {});
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(boxes.Shown()[0].Text, "Print fout: Printer not found: Nowhere");
    EXPECT_EQ(boxes.Shown()[1].Text,
              "Een fout heeft plaatsgevonden. Controleer of de printer op het ingevulde ip adres bereikbaar is.");
}
