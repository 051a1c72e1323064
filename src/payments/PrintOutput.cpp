/*
 * Cuts server-composed ticket text at case-insensitive "<p>" markers, counts the tickets and hands
 * them on, either as one raw job to an installed printer or as one TCP delivery to a network
 * printer. Installed-printer paths first check the printer with a lower-cased title substring
 * match against rawSpooler(). They then pass down PrintRawTicketJob, PrintRaw and PrintRawBytes,
 * which add the order's job name, then the Windows-1252 conversion, then the spooler call.
 * Failures go through Fail or NetworkFailure, which log at Error level and return the reason, so
 * every caller gets false, or Ok false, with a message.
 */
#include "payments/PrintOutput.h"

#include "payments/RawSpooler.h"
#include "platform/Cp1252.h"
#include "platform/Log.h"
#include "platform/TcpDelivery.h"

#include <QRegularExpression>

#include <exception>

namespace {

// Empty parts are skipped, so "<p><p>A" gives the single piece "A" and a string of markers only
// gives none; the static expression is built once and reused.
QStringList TicketPieces(const QString &data)
{
    static const QRegularExpression marker(QStringLiteral("<p>"), QRegularExpression::CaseInsensitiveOption);
    return data.split(marker, Qt::SkipEmptyParts);
}

// Blanks and control characters at both ends, as the ticket texts have always been trimmed.
QString TrimControls(const QString &text)
{
    // Any code unit at or below a space (tab, CR, LF and the other control characters) is
    // stripped: "\r\n<F9>A \t" becomes "<F9>A".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Always returns false, so callers can write `return Fail(...)`; a null `message` only skips
// handing back the text.
bool Fail(QString *message, const QString &text)
{
    Log::error(QStringLiteral("Print: ") + text);
    if (message)
        *message = text;
    return false;
}

// MayHavePrinted stays false here; SendPrintToNetworkPrinter sets it afterwards when part of the
// job left.
TNetworkPrintResult NetworkFailure(const QString &text)
{
    Log::error(QStringLiteral("Network print: ") + text);
    return {false, text};
}

} // namespace

// Example: "A<p>  <P>B\r\n" splits into "A", "  " and "B\r\n"; the blank piece trims to empty and
// is dropped, giving "A<p>B<p>" and a count of 2, with every marker written lower-case.
QString NormaliseBocaTickets(const QString &data, int *count)
{
    QString joined;
    int tickets = 0;
    for (const QString &piece : TicketPieces(data)) {
        const QString ticket = TrimControls(piece);
        if (ticket.isEmpty())
            continue;
        ++tickets;
        joined += ticket + QStringLiteral("<p>");
    }
    if (count)
        *count = tickets;
    return joined;
}

// Unlike the Boca path nothing is trimmed and whitespace-only pieces count: "A<p>\r\n" gives
// "A<p>\r\n<p>" with a count of 2.
QString JoinNetworkTickets(const QString &data, int *count)
{
    const QStringList pieces = TicketPieces(data);
    if (count)
        *count = int(pieces.size());
    QString joined;
    for (const QString &piece : pieces)
        joined += piece + QStringLiteral("<p>");
    return joined;
}

QString RawTicketJobName(int orderId)
{
    return QStringLiteral("Boca ticket [Order ID:%1 - %2/%3]").arg(orderId).arg(1).arg(1);
}

bool PrinterExists(const QString &name)
{
    if (name.isEmpty())
        return false;
    QStringList titles;
    QString error;
    // A spooler that cannot list its printers makes the printer count as absent, so callers report
    // "Printer not found".
    if (!rawSpooler().PrinterTitles(&titles, &error)) {
        Log::error(QStringLiteral("Print: the installed printers cannot be read: ") + error);
        return false;
    }
    // A substring match: "boca" matches a title such as "Front Boca 2", and a short name may match
    // several printers.
    const QString wanted = name.toLower();
    for (const QString &title : titles) {
        if (title.toLower().contains(wanted))
            return true;
    }
    return false;
}

bool SendPrintTicketsToPrinter(const QString &printerName, const QString &data, int orderId, int mode,
                               int *count, QString *message)
{
    if (message)
        message->clear();
    if (count)
        *count = 0;
    // Exceptions from the spooler or the conversion become a logged false with their text instead
    // of leaving the call.
    try {
        // The printer is checked before the data, so empty text sent to a missing printer still
        // fails.
        if (!PrinterExists(printerName))
            return Fail(message, QStringLiteral("Printer not found: ") + printerName);
        if (data.isEmpty()) {
            if (message)
                *message = QStringLiteral("Nothing to print.");
            return true;
        }
        if (mode == PrinterKind::BocaUsb) {
            int tickets = 0;
            const QString joined = NormaliseBocaTickets(data, &tickets);
            // The count is set only after the job succeeds, so a failed Boca job reports 0
            // tickets.
            if (!PrintRawTicketJob(printerName, joined, orderId, message))
                return false;
            if (count)
                *count = tickets;
            return true;
        }
        // Every other mode sends the text as given and leaves the count at 0.
        return PrintRawTicketJob(printerName, data, orderId, message);
    } catch (const std::exception &error) {
        return Fail(message, QString::fromUtf8(error.what()));
    } catch (...) {
        return Fail(message, QStringLiteral("Unknown error while printing."));
    }
}

bool PrintRawTicketJob(const QString &printerName, const QString &data, int orderId, QString *message)
{
    return PrintRaw(printerName, RawTicketJobName(orderId), data, message);
}

bool PrintRaw(const QString &printerName, const QString &docName, const QString &data, QString *message)
{
    return PrintRawBytes(printerName, docName, ToWindows1252(data), message);
}

bool PrintRawBytes(const QString &printerName, const QString &docName, const QByteArray &bytes, QString *message)
{
    const TRawJobResult result = rawSpooler().PrintRaw(printerName, docName, bytes);
    // An empty spooler message is replaced, so the caller always gets a reason.
    if (!result.Ok)
        return Fail(message, result.Message.isEmpty() ? QStringLiteral("Spooler error.") : result.Message);
    return true;
}

TNetworkPrintResult SendPrintTicketsToNetworkPrinter(const QString &data, int *count, const QString &host,
                                                     const QString &port, int timeoutMs)
{
    int pieces = 0;
    const QString joined = JoinNetworkTickets(data, &pieces);
    if (count)
        *count = pieces;
    // No pieces means no connection is opened and the call succeeds.
    if (pieces == 0)
        return {true, {}};
    return SendPrintToNetworkPrinter(host, port, joined, timeoutMs);
}

TNetworkPrintResult SendPrintToNetworkPrinter(const QString &host, const QString &port, const QString &data,
                                              int timeoutMs)
{
    const QString address = host.trimmed();
    const QString portText = port.trimmed();
    int portNumber = DefaultNetworkPrinterPort;
    if (!portText.isEmpty()) {
        bool ok = false;
        portNumber = portText.toInt(&ok);
        // The range 1 to 65535 keeps the later quint16 cast exact; the port is checked before the
        // address, so a bad port is reported even when the address is blank.
        if (!ok || portNumber <= 0 || portNumber > 65535)
            return NetworkFailure(QStringLiteral("'%1' is not a valid port.").arg(portText));
    }
    if (address.isEmpty())
        return NetworkFailure(QStringLiteral("No printer address."));

    const TTcpDeliveryResult delivered = DeliverOverTcp(address, quint16(portNumber), data.toUtf8() + "\r\n", timeoutMs);
    if (!delivered.Ok) {
        TNetworkPrintResult failed =
            NetworkFailure(QStringLiteral("%1:%2: %3").arg(address).arg(portNumber).arg(delivered.Message));
        // Only a delivery that sent some bytes before failing marks the job as possibly printed.
        failed.MayHavePrinted = delivered.PartlySent();
        return failed;
    }
    return {true, {}};
}

QString NetworkPrintFailureText(const TNetworkPrintResult &result)
{
    // The text depends only on MayHavePrinted; the failure message itself is not shown here.
    if (result.MayHavePrinted)
        return QStringLiteral("De printer reageert niet. Mogelijk is een deel van de opdracht al afgedrukt; "
                              "controleer dit voordat u opnieuw afdrukt.");
    return QStringLiteral("Een fout heeft plaatsgevonden. Controleer of de printer op het ingevulde ip adres "
                          "bereikbaar is.");
}

QString BocaTestPrintText()
{
    return QStringLiteral("<RC50,50><F9>VELTRIX TEST<RC200,50><OP8><X3>^TESTING123^<p>");
}

QByteArray ReceiptTestPrintBytes()
{
    return QByteArray("\x1d\x21\x11", 3) + "\"Veltrix" + QByteArray("\x1b\x64\x0a", 3) + QByteArray("\x1d\x56\x42", 3);
}

QString TerminalTestPrintLine()
{
    return QStringLiteral(
        "{\"CharacterStyle\": \"Bold\",\"Alignment\": \"Centred\",\"EndOfLineFlag\": true,\"Text\": \"Test print. Working\"}");
}

bool SendTestPrintToPrinter(int kind, const QString &printerName, QString *message)
{
    // The Boca kind takes the full ticket path (normalising and counting) under the job name of
    // order 0.
    if (kind == PrinterKind::BocaUsb) {
        int count = 0;
        return SendPrintTicketsToPrinter(printerName, BocaTestPrintText(), 0, PrinterKind::BocaUsb, &count, message);
    }
    if (message)
        message->clear();
    if (!PrinterExists(printerName))
        return Fail(message, QStringLiteral("Printer not found: ") + printerName);
    // Every other kind sends its command bytes untouched, without conversion, under the same
    // order-0 job name.
    return PrintRawBytes(printerName, RawTicketJobName(0), ReceiptTestPrintBytes(), message);
}
