// The bar's right-hand panel as the cashier uses it: the bill copy on the bar printer and the
// discount dialog, against the fake server's demo bar with a recording spooler in place of
// the printers.

#include "HorecaModuleFixture.h"

#include "core/uDmHelper.h"
#include "hospitality/uFormHorecaRetailDiscounts.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "payments/PrintOutput.h"
#include "payments/RecordingSpooler.h"
#include "support/WidgetTestSupport.h"
#include "ui/TLComponents.h"
#include "ui/uFormBase.h"
#include "ui/uSimpleTextDialog.h"

#include <QFrame>
#include <QPushButton>
#include <QTest>

using testsupport::waitUntil;

namespace {

// Both the setting and every recorded job on success carry this name, so the first test can tell
// that the copy went to the bar printer.
const QString BarPrinter = QStringLiteral("EPSON TM-T88V Receipt");

// Each test starts with the bar worker logged in, the bar printer set in the settings and the shop
// products loaded, so addProduct can build order items at once.
class HorecaRightPanelTest : public testsupport::HorecaModuleFixture {
protected:
    void SetUp() override
    {
        HorecaModuleFixture::SetUp();
        helper->LoadSettings();
        setting(QStringLiteral("PrinterHorecaName"), BarPrinter);
        loadProducts();
    }
    void TearDown() override
    {
        // Runs pending deferred deletions before the base fixture's teardown, so widgets closed
        // during a test are destroyed first.
        testsupport::processDeferredDeletes();
        HorecaModuleFixture::TearDown();
    }

    // Each step is a fatal assertion, so a failing edit or post ends this helper; the calling test
    // goes on unless it checks for a fatal failure.
    void setting(const QString &field, const QVariant &value)
    {
        ASSERT_TRUE(helper->TableSettings->edit());
        ASSERT_TRUE(helper->TableSettings->setValue(field, value));
        ASSERT_TRUE(helper->TableSettings->post());
    }

    // The first test binds again after finishOrder so the print button follows the finished order.
    TFrameHorecaRetailRight *boundPanel()
    {
        auto *panel = new TFrameHorecaRetailRight(host.get());
        panel->resize(220, 600);
        panel->show();
        panel->Bind();
        return panel;
    }

    // Pays and commits the order, then loads it again as a finished order: the one a copy
    // of the bill is printed of.
    void finishOrder()
    {
        // The total is the sum of sale price times count over every line, so the single payment
        // row covers the order exactly and the commit can succeed.
        const int orderId = module->CurrentOrderId();
        Currency total;
        MemTable *lines = module->TableOrderDetails;
        for (int row = 0; row < lines->recordCount(); ++row)
            total += lines->valueAt(row, QStringLiteral("SalePrice")).value<Currency>()
                     * lines->valueAt(row, QStringLiteral("Count")).toInt();
        testsupport::addPaymentRow(*module, 1, total);
        std::optional<TServerResult> committed;
        module->OrderCommit(false, false, false, false, [&](const TServerResult &r) { committed = r; });
        ASSERT_TRUE(waitUntil([&] { return committed.has_value(); }));
        ASSERT_FALSE(committed->HasError()) << committed->Message.toStdString();
        std::optional<TServerResult> loaded;
        module->OrderLoad(orderId, [&](const TServerResult &r) { loaded = r; });
        ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
        ASSERT_EQ(module->OrderStatus(), 0);
        // No line checked: the copy checks them all itself.
        module->OrderSelectAllItems(false, 0);
    }

    QList<TSimpleTextDialog *> messages() const { return testsupport::visibleChildren<TSimpleTextDialog>(host.get()); }

    // The order's lines of a ticket type, with their amounts.
    QList<Currency> amountsOf(int ticketTypeId) const
    {
        // Amounts come in line order; the discount lines the tests look for carry negative
        // amounts.
        QList<Currency> amounts;
        MemTable *lines = module->TableOrderDetails;
        for (int row = 0; row < lines->recordCount(); ++row)
            if (lines->valueAt(row, QStringLiteral("TicketTypeId")).toInt() == ticketTypeId)
                amounts.append(lines->valueAt(row, QStringLiteral("SalePrice")).value<Currency>());
        return amounts;
    }

    testsupport::HostForm host;
    ScopedRecordingSpooler spooler;
};

// --- The bill copy ----------------------------------------------------------------------------

TEST_F(HorecaRightPanelTest, TheBillCopyPrintsOneJobOfTheWholeOrderOnTheBarPrinter)
{
    addProduct(Speciaalbier);
    addProduct(Cola);
    TFrameHorecaRetailRight *panel = boundPanel();
    EXPECT_FALSE(panel->btnPrintCurrentSelectedOrder->isEnabled()) << "an open transaction has no bill yet";
    finishOrder();
    panel->Bind();
    ASSERT_TRUE(panel->btnPrintCurrentSelectedOrder->isEnabled());
    const int orderId = module->CurrentOrderId();

    QTest::mouseClick(panel->btnPrintCurrentSelectedOrder, Qt::LeftButton);
    // Printing waits on the server's hardcopy answer, so the test first waits for any job and then
    // requires exactly one.
    ASSERT_TRUE(waitUntil([&] { return !spooler->Jobs.isEmpty(); }));
    ASSERT_EQ(spooler->Jobs.size(), 1);
    const RecordingSpooler::Job &job = spooler->Jobs.first();
    EXPECT_EQ(job.Printer, BarPrinter);
    // The job name is derived from the order id, so it ties the printed copy to this order.
    EXPECT_EQ(job.DocName, RawTicketJobName(orderId));
    // Every line of the order is on the copy, not only those the cashier had checked.
    EXPECT_TRUE(job.Data.startsWith("KOPIE BON\nBestelling " + QByteArray::number(orderId)));
    EXPECT_TRUE(job.Data.contains("1x Speciaalbier")) << job.Data.toStdString();
    EXPECT_TRUE(job.Data.contains("1x Cola")) << job.Data.toStdString();
    EXPECT_TRUE(notifications.contains(QStringLiteral("Klaar met printen van bon.")));
    EXPECT_TRUE(messages().isEmpty());
}

// Declared ahead so that the case struct can hold an arrange step taking the fixture by reference.
class BillCopyFailureTest;

struct BillCopyFailure {
    const char *name;
    // Runs after the order is finished and the panel is bound, and breaks one part of the print
    // path.
    std::function<void(BillCopyFailureTest &)> arrange;
    QString message;  // the text of the "Print fout." dialog; empty: a notification instead
};

void PrintTo(const BillCopyFailure &c, std::ostream *os) { *os << c.name; }

class BillCopyFailureTest : public HorecaRightPanelTest, public ::testing::WithParamInterface<BillCopyFailure> {
public:
    // These helpers are public so the lambdas in the case list can call them: the spooler refuses
    // with a text or throws, the setting names a printer the spooler does not know, or the server
    // answers the hardcopy request with status 500.
    void refuseJobs(const QString &why) { spooler->RefuseWith = why; }
    void throwOnJobs() { spooler->Throw = true; }
    void printerGone() { setting(QStringLiteral("PrinterHorecaName"), QStringLiteral("Bonprinter kelder")); }
    void serverFails() { server->script500(QStringLiteral("GetHorecaHardcopy")); }
};

// Whichever part breaks, no job is recorded and the success notification never appears. Spooler
// and printer failures raise an alert with the failure text, while a server failure only sends a
// notification.
TEST_P(BillCopyFailureTest, SaysWhyAndNeverClaimsThePrint)
{
    const BillCopyFailure c = GetParam();
    addProduct(Speciaalbier);
    finishOrder();
    TFrameHorecaRetailRight *panel = boundPanel();
    c.arrange(*this);
    // Cleared after arranging, so the notification branch waits for one that this click causes.
    notifications.clear();

    panel->btnPrintCurrentSelectedOrder->click();
    if (!c.message.isEmpty()) {
        ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
        TSimpleTextDialog *dialog = messages().first();
        EXPECT_EQ(dialog->Caption(), QStringLiteral("Print fout."));
        EXPECT_EQ(dialog->Text(), c.message);
        EXPECT_TRUE(dialog->IsAlertShown());
    } else {
        // The server's own message, as a notification.
        ASSERT_TRUE(waitUntil([&] { return !notifications.isEmpty(); }));
        EXPECT_TRUE(messages().isEmpty());
    }
    EXPECT_TRUE(spooler->Jobs.isEmpty());
    EXPECT_FALSE(notifications.contains(QStringLiteral("Klaar met printen van bon.")));
}

// ServerFails has an empty message, which selects the notification branch in the test.
INSTANTIATE_TEST_SUITE_P(
    Cases, BillCopyFailureTest,
    ::testing::Values(
        BillCopyFailure{"PrinterRefuses", [](BillCopyFailureTest &t) { t.refuseJobs("Printer offline"); },
                        QStringLiteral("Printer offline")},
        BillCopyFailure{"SpoolerCrashes", [](BillCopyFailureTest &t) { t.throwOnJobs(); },
                        QStringLiteral("spooler crashed")},
        BillCopyFailure{"PrinterNotInstalled", [](BillCopyFailureTest &t) { t.printerGone(); },
                        QStringLiteral("Printer not found: Bonprinter kelder")},
        BillCopyFailure{"ServerFails", [](BillCopyFailureTest &t) { t.serverFails(); },
                        {}}),
    [](const ::testing::TestParamInfo<BillCopyFailure> &info) { return std::string(info.param.name); });

// --- The discount dialog ----------------------------------------------------------------------

TEST_F(HorecaRightPanelTest, TheDiscountDialogListsTheDiscountsAndAChoiceAddsItsLine)
{
    addProduct(Speciaalbier);  // 4,95
    TFrameHorecaRetailRight *panel = boundPanel();
    panel->btnShowDiscountComp->click();
    ASSERT_TRUE(panel->btnDiscount->isVisible());
    panel->btnDiscount->click();

    // The QPointer turns null once the dialog is deleted, which is how the later check sees it
    // closed.
    QPointer<TFormDiscounts> dialog = FormDiscounts;
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Kies uw korting"));
    EXPECT_FALSE(dialog->btnYes->isVisible());
    EXPECT_TRUE(host->IsFormModalMaskShown());
    QStringList names;
    for (QPushButton *button : dialog->DiscountButtons())
        names.append(button->text());
    EXPECT_EQ(names, (QStringList{"Personeel 15%", "Vaste gast 10%", "Happy hour 50%", "Jarig 25%"}));
    EXPECT_TRUE(panel->PopupDiscount->isVisible());  // the popup stays for the next choice

    // The first button is the 15% transaction discount, the one whose line is checked below.
    QTest::mouseClick(dialog->DiscountButtons().first(), Qt::LeftButton);
    waitForAdds();
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(host->IsFormModalMaskShown());
    // The exact product is rounded once to cents and signed, so 0.7425 becomes -0.74.
    EXPECT_EQ(amountsOf(Personeel), QList<Currency>{Currency::fromCents(-74)});  // 4,95 x 0,15 = 0,7425
    EXPECT_EQ(horeca->HotDiscountTypeId(), Personeel);
}

TEST_F(HorecaRightPanelTest, TheDiscountDialogClosesAlsoWhenTheRulesRefuse)
{
    addProduct(Speciaalbier);
    TFrameHorecaRetailRight *panel = boundPanel();

    // A second transaction discount is refused by the rules; the dialog still closes.
    for (int pick : {0, 1}) {
        // The second pass picks button 1, a second transaction discount. The rules refuse it with
        // a notification, yet the dialog is still deleted and the modal mask lifted.
        panel->btnDiscount->click();
        QPointer<TFormDiscounts> dialog = FormDiscounts;
        ASSERT_TRUE(dialog);
        dialog->DiscountButtons().at(pick)->click();
        waitForAdds();
        testsupport::processDeferredDeletes();
        EXPECT_FALSE(dialog);
        EXPECT_FALSE(host->IsFormModalMaskShown());
    }
    // Exactly one line of the first discount remains, so the refused choice added nothing.
    EXPECT_EQ(amountsOf(Personeel).size(), 1);
    EXPECT_TRUE(amountsOf(VasteGast).isEmpty());
    EXPECT_TRUE(notifications.contains(
        QStringLiteral("Een transactie korting kan niet gecombineerd worden met een andere korting.")));

    // A product discount after it: refused too, nothing asked of the order panel.
    panel->btnDiscount->click();
    ASSERT_TRUE(FormDiscounts);
    // Button 2 is a product discount. pickRequests counts the bus message that asks for a product
    // to discount, and it stays 0 because the refusal comes first.
    FormDiscounts->DiscountButtons().at(2)->click();
    testsupport::processDeferredDeletes();
    EXPECT_FALSE(FormDiscounts);
    EXPECT_EQ(pickRequests, 0);
    EXPECT_TRUE(notifications.contains(
        QStringLiteral("Een product korting kan niet gecombineerd worden met een transactie korting.")));
}

TEST_F(HorecaRightPanelTest, TheDiscountDialogDoesNotOpenWithoutBarProductsOrTheRight)
{
    TFrameHorecaRetailRight *panel = boundPanel();
    // With no lines in the order, a single message dialog appears and no discount dialog opens.
    panel->btnDiscount->click();  // an empty order
    EXPECT_FALSE(FormDiscounts);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first()->Text(), QStringLiteral("Sla eerst product(en) aan."));
    // Closed and deleted, so the later check for no messages starts from none.
    messages().first()->close();
    testsupport::processDeferredDeletes();

    // Without the right the operation refuses, whatever button may still be reachable.
    addProduct(Speciaalbier);
    // The role removed on the fake server counts only after the fresh login that follows.
    for (FakeUser &user : server->state().users) {
        if (user.userName == QLatin1String("bar"))
            user.roles.removeAll(QStringLiteral("SecurityUserCanAddDiscountsInTillora"));
    }
    loginUser(QStringLiteral("bar"));
    // Called directly, past any button, to show that the operation itself checks the right:
    // neither the dialog nor a message appears.
    panel->OpenDiscounts();
    EXPECT_FALSE(FormDiscounts);
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
