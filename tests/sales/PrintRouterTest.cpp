// Where a commit's print data goes, against the recording spooler and a loopback network
// printer: one table of printer set-ups and what the cashier is told.

#include "support/LoopbackPrinter.h"
#include "payments/RecordingSpooler.h"
#include "sales/PrintRouter.h"
#include "support/TestSupport.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

class RecordingPrintHost : public IPrintRouterHost {
public:
    QStringList Told;
    QStringList PrintErrors;
    QStringList Blocking;
    QStringList Pdfs;
    void Notify(const QString &text, TNotificationType) override { Told << text; }
    void ShowPrintError(const QString &text) override { PrintErrors << text; }
    void ShowBlockingError(const QString &text) override { Blocking << text; }
    void ShowPdf(const QByteArray &, const QString &title) override { Pdfs << title; }
};

const QString Tickets = QStringLiteral("<RC10,10>KAART 1<p><RC10,10>KAART 2<p>");
const QString Bill = QStringLiteral("BON 12,00");
const QString InvoiceBase64 = QString::fromLatin1(QByteArray("%PDF-1.4 factuur").toBase64());

struct RouteCase {
    const char *name;
    int ticketKind;
    int billKind;
    QString billPrinter;
    bool network;       // tickets to the loopback printer (kind 3)
    bool deadNetwork;   // ... which is not listening
    bool invoice;
    int spoolerJobs;    // jobs that reached the spooler
    int networkSends;
    QStringList told;   // notifications, in order
    int printErrors;
    int blocking;
    int pdfs;
    LoopbackPrinter::Conduct printerConduct;
    qsizetype printerReads;  // bytes a misbehaving printer reads first
};

void PrintTo(const RouteCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrintRouterTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(PrintRouterTest, RoutesAndTells)
{
    const RouteCase &c = GetParam();
    ScopedRecordingSpooler spooler;
    LoopbackPrinter printer(c.printerConduct, c.printerReads);
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString deadPort = QString::number(closed.serverPort());
    closed.close();

    TCommitPrintData data;
    data.ClientPrintLineA = Tickets;
    data.ClientPrintLineB = Bill;
    data.ClientDoc = c.invoice ? InvoiceBase64 : QString();
    data.OrderId = 20001;
    TPrintSetup setup;
    setup.TicketKind = c.ticketKind;
    setup.BillKind = c.billKind;
    setup.TicketPrinterName = QStringLiteral("Boca");
    setup.BillPrinterName = c.billPrinter;
    setup.NetworkTimeoutMs = 300;
    if (c.network) {
        setup.PrinterIpAddress = QStringLiteral("127.0.0.1");
        setup.PrinterIpPort = c.deadNetwork ? deadPort : printer.port();
    }
    RecordingPrintHost host;
    StartPrinting(data, setup, host);
    // A printer that stops reading never sees the till close; there is nothing to wait for.
    if (c.network && !c.deadNetwork && (c.printerConduct == LoopbackPrinter::Conduct::ReadsAll
                                          || c.printerConduct == LoopbackPrinter::Conduct::ClosesAfter)) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return printer.allClosed(); }));
    }

    EXPECT_EQ(spooler->Jobs.size(), c.spoolerJobs);
    EXPECT_EQ(printer.received().size(), c.networkSends);
    EXPECT_EQ(host.Told, c.told);
    EXPECT_EQ(host.PrintErrors.size(), c.printErrors);
    EXPECT_EQ(host.Blocking.size(), c.blocking);
    EXPECT_EQ(host.Pdfs.size(), c.pdfs);
}

const QString Start = QStringLiteral("Start printen ticket(s)");
const QString BillDone = QStringLiteral("Klaar met printen van bon.");
const QString Invoice = QStringLiteral("Start printen factuur/facturen.");
constexpr LoopbackPrinter::Conduct ReadsAll = LoopbackPrinter::Conduct::ReadsAll;
constexpr LoopbackPrinter::Conduct ReadsNothing = LoopbackPrinter::Conduct::ReadsNothing;
constexpr LoopbackPrinter::Conduct ClosesAfter = LoopbackPrinter::Conduct::ClosesAfter;

INSTANTIATE_TEST_SUITE_P(
    Routes, PrintRouterTest,
    ::testing::Values(
        // No bill printer: the bill is skipped, tickets and invoice still come out.
        RouteCase{"noBillPrinter", 4, 0, {}, false, false, true, 1, 0,
                  {Start, QStringLiteral("Klaar met printen van 2 kaart(en) en/of product(en)."), Invoice}, 0, 0, 1, ReadsAll, 0},
        // A bill printer that is not installed stops everything after it.
        RouteCase{"billPrinterMissing", 4, 5, QStringLiteral("Nergens"), false, false, true, 0, 0, {}, 1, 0, 0, ReadsAll, 0},
        RouteCase{"billAndBoca", 4, 5, QStringLiteral("EPSON"), false, false, false, 2, 0,
                  {BillDone, Start, QStringLiteral("Klaar met printen van 2 kaart(en) en/of product(en).")}, 0, 0, 0, ReadsAll, 0},
        RouteCase{"network", 3, 0, {}, true, false, false, 0, 1,
                  {Start, QStringLiteral("Klaar met printen van 2 kaart(en) en/of product(en).")}, 0, 0, 0, ReadsAll, 0},
        // An unreachable network printer is told, and never followed by "Klaar met printen".
        RouteCase{"networkDead", 3, 0, {}, true, true, true, 0, 0, {Start, Invoice}, 0, 1, 1, ReadsAll, 0},
        // A printer that took part of the tickets, or none, has not printed them: the same.
        RouteCase{"networkClosesAfter10Bytes", 3, 0, {}, true, false, true, 0, 1, {Start, Invoice}, 0, 1, 1,
                  ClosesAfter, 10},
        RouteCase{"networkReadsNothing", 3, 0, {}, true, false, false, 0, 1, {Start}, 0, 1, 0, ReadsNothing, 0},
        // E-tickets on a regular printer: nothing printed, the invoice still shown.
        RouteCase{"eTicketKind", 1, 0, {}, false, false, true, 0, 0, {Start, Invoice}, 0, 0, 1, ReadsAll, 0}),
    [](const ::testing::TestParamInfo<RouteCase> &info) { return std::string(info.param.name); });

TEST(PrintRouterEmpty, NothingToPrintWarns)
{
    RecordingPrintHost host;
    StartPrinting({}, {}, host);
    EXPECT_EQ(host.Told, QStringList{QStringLiteral("Geen kaarten/factuur voor printen")});
}

} // namespace
