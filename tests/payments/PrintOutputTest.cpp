#include "payments/CupsLibrary.h"
#include "payments/CupsSpooler.h"
#include "payments/PrintOutput.h"
#include "payments/PrivateCupsd.h"
#include "platform/Cp1252.h"
#include "support/LoopbackPrinter.h"
#include "payments/RecordingSpooler.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <list>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::waitUntil;

namespace {

const QString kBoca = QStringLiteral("Boca BIDI");

// A network printer that misbehaves part-way through a job.
struct MisbehavingPrinter {
    const char *what;
    LoopbackPrinter::Conduct conduct;
    qsizetype limit;  // bytes the printer reads before it misbehaves
    qsizetype size;   // bytes the till sends, CR LF included
};

} // namespace

TEST(PrintOutput, OneRawJobPerCallWithTheTicketsCounted)
{
    struct Case {
        const char *what;
        QString data;
        int mode;
        QByteArray job;
        int count;
    } const cases[] = {
        {"three tickets, one closed in upper case", "A<p>B<P>C<p>", 4, "A<p>B<p>C<p>", 3},
        {"a blank piece with a line break", "A<p>  \r\n", 4, "A<p>", 1},
        {"tickets are trimmed of blanks and controls", "\r\n<RC1,1>X \x1b<p><p>\tY\r\n", 4, "<RC1,1>X<p>Y<p>", 2},
        {"only blank pieces still make the one job", " <p>\r\n", 4, "", 0},
        {"mode 2 leaves the text as it is", "A<p>B<P> \r\n", 2, "A<p>B<P> \r\n", 0},
        {"ANSI text on the spooler", QStringLiteral("\u20ac 5,00 caf\u00e9<p>"), 4, "\x80 5,00 caf\xe9<p>", 1},
    };
    for (const Case &c : cases) {
        ScopedRecordingSpooler spooler;
        int count = -1;
        QString message = QStringLiteral("stale");
        EXPECT_TRUE(SendPrintTicketsToPrinter(kBoca, c.data, 4711, c.mode, &count, &message)) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_TRUE(message.isEmpty()) << c.what;
        ASSERT_EQ(spooler->Jobs.size(), 1) << c.what;
        EXPECT_EQ(spooler->Jobs[0].Data, c.job) << c.what;
        EXPECT_EQ(spooler->Jobs[0].Printer, kBoca) << c.what << ": the name exactly as passed in";
        EXPECT_EQ(spooler->Jobs[0].DocName, "Boca ticket [Order ID:4711 - 1/1]") << c.what;
    }
}

TEST(PrintOutput, FailuresReachTheCaller)
{
    struct Case {
        const char *what;
        QString printer;
        std::function<void(RecordingSpooler &)> arrange;
        QString message;
    } const cases[] = {
        {"printer not installed", "Zebra", {}, "Printer not found: Zebra"},
        {"no name never matches", "", {}, "Printer not found: "},
        {"printer list unreadable", kBoca, [](RecordingSpooler &s) { s.TitlesFail = true; }, "Printer not found: Boca BIDI"},
        {"spooler refuses the job", kBoca, [](RecordingSpooler &s) { s.RefuseWith = "Spooler: queue stopped"; },
         "Spooler: queue stopped"},
        {"spooler raises", kBoca, [](RecordingSpooler &s) { s.Throw = true; }, "spooler crashed"},
    };
    for (const Case &c : cases) {
        ScopedRecordingSpooler spooler;
        if (c.arrange)
            c.arrange(*spooler);
        int count = -1;
        QString message;
        EXPECT_FALSE(SendPrintTicketsToPrinter(c.printer, "A<p>B<p>", 1, 4, &count, &message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_TRUE(spooler->Jobs.isEmpty()) << c.what;
    }

    ScopedRecordingSpooler spooler;
    int count = -1;
    QString message;
    EXPECT_TRUE(SendPrintTicketsToPrinter("epson", "", 1, 4, &count, &message));
    EXPECT_EQ(message, "Nothing to print.");
    EXPECT_TRUE(spooler->Jobs.isEmpty());
}

TEST(PrintOutput, PrinterExistsByPartOfTheTitle)
{
    ScopedRecordingSpooler spooler;
    struct Case {
        const char *name;
        bool exists;
    } const cases[] = {{"Boca BIDI FGL 26/46 200 DPI", true}, {"boca", true}, {"TM-T88", true}, {"receipt", true},
                       {"Zebra", false}, {"", false}, {"Boca  BIDI", false}};
    for (const Case &c : cases)
        EXPECT_EQ(PrinterExists(c.name), c.exists) << c.name;
}

TEST(PrintOutput, Windows1252ThroughOurOwnTable)
{
    struct Case {
        QString text;
        QByteArray bytes;
    } const cases[] = {
        {QStringLiteral("\u20ac \u00e9 \u00fc \u2014"), "\x80 \xe9 \xfc \x97"},
        {QStringLiteral("\u201cJa\u201d \u2026 \u0160\u017e\u0178"), "\x93Ja\x94 \x85 \x8a\x9e\x9f"},
        {QStringLiteral("\x1d!\x11\x1b\x64\n"), "\x1d!\x11\x1b\x64\n"},
        {QStringLiteral("\u0133 \u20b9 \U0001F600 \u0081"), "? ? ? ?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToWindows1252(c.text), c.bytes) << c.text.toStdString();
}

// The receipt printer's test print holds command bytes below the blank at both ends: they
// reach the printer exactly, not trimmed and without a ticket marker.
TEST(PrintOutput, TestPrintsReachThePrinterByteExact)
{
    ScopedRecordingSpooler spooler;
    QString message;
    ASSERT_TRUE(SendTestPrintToPrinter(PrinterKind::ReceiptTickets, "EPSON", &message)) << message.toStdString();
    ASSERT_TRUE(SendTestPrintToPrinter(PrinterKind::ReceiptBills, "EPSON", &message)) << message.toStdString();
    ASSERT_TRUE(SendTestPrintToPrinter(PrinterKind::BocaUsb, "Boca", &message)) << message.toStdString();
    EXPECT_FALSE(SendTestPrintToPrinter(PrinterKind::ReceiptBills, "Zebra", &message));
    EXPECT_EQ(message, "Printer not found: Zebra");

    ASSERT_EQ(spooler->Jobs.size(), 3);
    const QByteArray receipt("\x1d\x21\x11\"Veltrix\x1b\x64\x0a\x1d\x56\x42", 17);
    EXPECT_EQ(spooler->Jobs[0].Data, receipt);
    EXPECT_EQ(spooler->Jobs[1].Data, receipt);
    EXPECT_EQ(spooler->Jobs[2].Data, "<RC50,50><F9>VELTRIX TEST<RC200,50><OP8><X3>^TESTING123^<p>");
    EXPECT_EQ(spooler->Jobs[2].DocName, "Boca ticket [Order ID:0 - 1/1]");
}


TEST(NetworkPrinter, OneConnectionOfUtf8ClosedByCrLf)
{
    struct Case {
        const char *what;
        QString data;
        QByteArray sent;
        int count;
    } const cases[] = {
        {"a trailing line break is a piece", "T1<p>T2<p>\n", "T1<p>T2<p>\n<p>\r\n", 3},
        {"upper-case markers, untrimmed pieces", "T1<P>  <p>", "T1<p>  <p>\r\n", 2},
        {"UTF-8 on the wire", QStringLiteral("\u20ac 5<p>"), "\xe2\x82\xac 5<p>\r\n", 1},
    };
    for (const Case &c : cases) {
        LoopbackPrinter printer;
        int count = -1;
        const TNetworkPrintResult result =
            SendPrintTicketsToNetworkPrinter(c.data, &count, " 127.0.0.1 ", " " + printer.port() + " ");
        EXPECT_TRUE(result.Ok) << c.what << ": " << result.Message.toStdString();
        EXPECT_EQ(count, c.count) << c.what;
        ASSERT_TRUE(waitUntil([&] { return printer.allClosed(); })) << c.what;
        ASSERT_EQ(printer.received().size(), 1) << c.what;
        EXPECT_EQ(printer.received()[0], c.sent) << c.what;
    }

    LoopbackPrinter idle;
    int count = -1;
    EXPECT_TRUE(SendPrintTicketsToNetworkPrinter("<p><P>", &count, "127.0.0.1", idle.port()).Ok);
    EXPECT_EQ(count, 0);
    QTest::qWait(0);
    EXPECT_TRUE(idle.received().isEmpty()) << "nothing to send opens no connection";
}

TEST(NetworkPrinter, FailuresAreReportedAndNeverHang)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    struct Case {
        const char *what;
        QString host, port;
    } const cases[] = {
        {"a port that is no number", "127.0.0.1", "91OO"},
        {"a port out of range", "127.0.0.1", "70000"},
        {"no address", " ", "9100"},
        {"nobody listens", "127.0.0.1", QString::number(closedPort)},
    };
    for (const Case &c : cases) {
        const TNetworkPrintResult result = SendPrintToNetworkPrinter(c.host, c.port, "T<p>", 2000);
        EXPECT_FALSE(result.Ok) << c.what;
        EXPECT_FALSE(result.Message.isEmpty()) << c.what;
    }
}

// Printed means the printer took every byte: one that reads nothing, closes part-way or stops
// reading is told as a failure, small job or large, within the time-out and never later.
TEST(NetworkPrinter, APrinterThatDoesNotTakeEveryByteIsAFailure)
{
    using Conduct = LoopbackPrinter::Conduct;
    constexpr qsizetype Small = 71;
    constexpr qsizetype Large = 1080892;
    constexpr int TimeoutMs = 300;
    const MisbehavingPrinter cases[] = {
        {"reads nothing and keeps the connection", Conduct::ReadsNothing, 0, Small},
        {"reads nothing of a large job", Conduct::ReadsNothing, 0, Large},
        {"reads 10 bytes, then closes", Conduct::ClosesAfter, 10, Small},
        {"closes at once", Conduct::ClosesAfter, 0, Small},
        {"reads 50,000 bytes of a large job, then closes", Conduct::ClosesAfter, 50000, Large},
        {"reads 10 bytes, then stalls", Conduct::StallsAfter, 10, Small},
        {"stalls part-way through a large job", Conduct::StallsAfter, 50000, Large},
        {"reads all but the closing line break, then stalls", Conduct::StallsAfter, Small - 1, Small},
    };
    for (const MisbehavingPrinter &c : cases) {
        LoopbackPrinter printer(c.conduct, c.limit);
        QElapsedTimer clock;
        clock.start();
        const TNetworkPrintResult result =
            SendPrintToNetworkPrinter("127.0.0.1", printer.port(), QString(c.size - 2, u'x'), TimeoutMs);
        EXPECT_FALSE(result.Ok) << c.what;
        EXPECT_FALSE(result.Message.isEmpty()) << c.what;
        EXPECT_LT(clock.elapsed(), 10 * TimeoutMs) << c.what << ": given up after the stall, not later";
        const QList<QByteArray> received = printer.received();
        ASSERT_EQ(received.size(), 1) << c.what;
        EXPECT_LE(received[0].size(), c.limit) << c.what;
    }
}

// A printer that stalls past the limit and then carries on gets no more of the job than it
// had when the till gave up: the till resets the connection, so what its own buffer still
// held is dropped rather than printed behind the cashier's back. The cashier is told that
// part of the job may have been printed.
TEST(NetworkPrinter, APrintGivenUpIsBrokenOffAndTheCashierToldToCheck)
{
    using Conduct = LoopbackPrinter::Conduct;
    constexpr int TimeoutMs = 300;
    constexpr int PrinterBuffer = 4096;  // most of the job waits in the till's own buffer
    const MisbehavingPrinter cases[] = {
        {"reads nothing, then carries on", Conduct::ReadsNothing, 0, 60000},
        {"reads 10 bytes, stalls, then carries on", Conduct::StallsAfter, 10, 60000},
        {"reads half, stalls, then carries on", Conduct::StallsAfter, 30000, 60000},
    };
    for (const MisbehavingPrinter &c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackPrinter printer(c.conduct, c.limit, PrinterBuffer);
        const TNetworkPrintResult result =
            SendPrintToNetworkPrinter("127.0.0.1", printer.port(), QString(c.size - 2, u'x'), TimeoutMs);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.MayHavePrinted);
        EXPECT_EQ(NetworkPrintFailureText(result),
                  "De printer reageert niet. Mogelijk is een deel van de opdracht al afgedrukt; controleer dit "
                  "voordat u opnieuw afdrukt.");

        printer.resume();
        ASSERT_TRUE(waitUntil([&] { return printer.allClosed(); }));
        ASSERT_EQ(printer.received().size(), 1);
        EXPECT_LT(printer.received()[0].size(), c.size) << "the rest of the job came after the till gave up";
        EXPECT_EQ(printer.resets(), QList<bool>{true}) << "the connection ended with a clean close";
    }

    // A printer that was never reached printed nothing: the text says to check the address.
    const TNetworkPrintResult unreachable = SendPrintToNetworkPrinter("127.0.0.1", "1", "T<p>", TimeoutMs);
    EXPECT_FALSE(unreachable.MayHavePrinted);
    EXPECT_EQ(NetworkPrintFailureText(unreachable),
              "Een fout heeft plaatsgevonden. Controleer of de printer op het ingevulde ip adres bereikbaar is.");
}

// A large job to a printer that reads it all is printed, however long the kernel buffers hold
// part of it: the till waits for the printer's close, not for its own buffer to empty.
TEST(NetworkPrinter, ALargeJobReadWholeIsPrinted)
{
    LoopbackPrinter printer;
    const QString job(1080890, u'x');
    const TNetworkPrintResult result = SendPrintToNetworkPrinter("127.0.0.1", printer.port(), job, 2000);
    EXPECT_TRUE(result.Ok) << result.Message.toStdString();
    ASSERT_TRUE(waitUntil([&] { return printer.allClosed(); }));
    ASSERT_EQ(printer.received().size(), 1);
    EXPECT_EQ(printer.received()[0].size(), 1080892);
    EXPECT_TRUE(printer.received()[0].endsWith("x\r\n"));
}

// A till without libcups (or with a library that is not CUPS) prints nothing through the
// spooler and says why; it neither crashes nor reports a job as printed.
TEST(CupsSpooler, WithoutCupsJobsAndPrinterListsFailWithTheReason)
{
    struct Case {
        const char *what;
        const char *library;
        int version;
        const char *reason;
    };
    const Case cases[] = {
        {"no such library", "tillora-no-such-cups", 2, "CUPS cannot be loaded: "},
        {"a library without the CUPS functions", "z", 1, "lacks cupsSetServer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        static std::list<TCupsLibrary> libraries;    // outlive the spooler of the run
        const TCupsLibrary &cups = libraries.emplace_back(LoadCupsLibrary(QString::fromLatin1(c.library), c.version));
        ASSERT_TRUE(cups.LoadError.contains(QLatin1String(c.reason))) << cups.LoadError.toStdString();

        TCupsSpooler spooler({}, 1000, &cups);
        QStringList titles{QStringLiteral("old")};
        QString error;
        EXPECT_FALSE(spooler.PrinterTitles(&titles, &error));
        EXPECT_TRUE(titles.isEmpty());
        EXPECT_EQ(error, cups.LoadError);
        const TRawJobResult job = spooler.PrintRaw(QStringLiteral("Boca_BIDI_USB"), QStringLiteral("doc"), "x");
        EXPECT_FALSE(job.Ok);
        EXPECT_EQ(job.Message, QStringLiteral("Spooler: ") + cups.LoadError);

        setRawSpooler(std::make_shared<TCupsSpooler>(QString(), 1000, &cups));
        struct Restore {
            ~Restore() { setRawSpooler(nullptr); }
        } restore;
        EXPECT_FALSE(PrinterExists("Boca_BIDI_USB"));
        QString message;
        EXPECT_FALSE(PrintRaw("Boca_BIDI_USB", "doc", "x", &message));
        EXPECT_TRUE(message.contains(cups.LoadError)) << message.toStdString();
    }
}

// The spooler path through a real CUPS scheduler with a raw queue: the bytes that reach the
// printer are the job's, in Windows-1252, with nothing added.
TEST(CupsSpooler, RawJobsThroughARealScheduler)
{
    LoopbackPrinter device;
    PrivateCupsd cupsd;
    QString why;
    if (!cupsd.start(QStringLiteral("Boca_BIDI_USB"), device.port().toUShort(), &why))
        GTEST_SKIP() << why.toStdString();
    setRawSpooler(std::make_shared<TCupsSpooler>(cupsd.server()));
    struct Restore {
        ~Restore() { setRawSpooler(nullptr); }
    } restore;

    EXPECT_TRUE(PrinterExists("boca_bidi"));
    EXPECT_FALSE(PrinterExists("Zebra"));

    int count = -1;
    QString message;
    ASSERT_TRUE(SendPrintTicketsToPrinter("Boca_BIDI_USB", QStringLiteral("\u20ac A<p>B<P>  \r\n"), 7, 4, &count, &message))
        << message.toStdString();
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(waitUntil([&] { return device.allClosed(); }, 20000)) << cupsd.errorLog().toStdString();
    ASSERT_EQ(device.received().size(), 1);
    EXPECT_EQ(device.received()[0], "\x80 A<p>B<p>");

    ASSERT_TRUE(SendTestPrintToPrinter(PrinterKind::ReceiptTickets, "Boca_BIDI_USB", &message)) << message.toStdString();
    ASSERT_TRUE(waitUntil([&] { return device.received().size() == 2 && device.allClosed(); }, 20000))
        << cupsd.errorLog().toStdString();
    EXPECT_EQ(device.received()[1], ReceiptTestPrintBytes());

    // A queue the scheduler does not know: the spooler's refusal is the caller's failure.
    EXPECT_FALSE(PrintRaw("Not_There", "doc", "x", &message));
    EXPECT_TRUE(message.startsWith("Spooler: ")) << message.toStdString();
}

// A job the spooler takes but then aborts (its printer cannot be reached) has not printed: the
// caller gets a failure with the spooler's reason, not "printed".
TEST(CupsSpooler, AJobTheSpoolerAbortsIsAFailure)
{
    // A port held bound without listening refuses every connection, and no other test can
    // take it while this one runs.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(held, 0);
    struct CloseHeld {
        int fd;
        ~CloseHeld() { ::close(fd); }
    } closeHeld{held};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(held, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const quint16 deadPort = ntohs(address.sin_port);
    PrivateCupsd cupsd;
    QString why;
    if (!cupsd.start(QStringLiteral("Boca_Weg"), deadPort, &why))
        GTEST_SKIP() << why.toStdString();
    setRawSpooler(std::make_shared<TCupsSpooler>(cupsd.server()));
    struct Restore {
        ~Restore() { setRawSpooler(nullptr); }
    } restore;

    int count = -1;
    QString message;
    EXPECT_FALSE(SendPrintTicketsToPrinter("Boca_Weg", QStringLiteral("A<p>B<p>"), 7, 4, &count, &message));
    EXPECT_TRUE(message.startsWith("Spooler: job ")) << message.toStdString();
    EXPECT_TRUE(message.contains("aborted")) << message.toStdString() << cupsd.errorLog().toStdString();
}
