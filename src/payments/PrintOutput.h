#pragma once

// Ticket and bill print output to the printers of this computer and of the network. The
// server composes every ticket and bill as printer-language text; the till only cuts it at the
// "<p>" ticket markers, counts the tickets and hands the text on:
//  - to an installed printer as one raw spooler job (Windows-1252 bytes, see Cp1252.h);
//  - to a network ticket printer as one TCP transmission (UTF-8, closed by CR LF) that counts
//    as printed only when the printer took every byte and closed the connection cleanly.
// The cloud terminal's printer is AdyenTerminalPrint.h. All of it runs on the calling thread.
//
// Every failure comes back as a failure (false with a message) and is logged at Error level;
// a caller shows "Klaar met printen..." only after success.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Printer kinds as the printer settings store them (PrinterTicketTypeId / PrinterHorecaTypeId).
namespace PrinterKind {
constexpr int None = 0;
constexpr int RegularETickets = 1;
constexpr int ReceiptTickets = 2;
constexpr int BocaNetwork = 3;
constexpr int BocaUsb = 4;
constexpr int ReceiptBills = 5;
constexpr int TerminalBills = 6;
constexpr int TerminalTickets = 7;
} // namespace PrinterKind

// --- Pure pieces of the print data

// Mode 4 (Boca on USB): the tickets of `data`, split at "<p>" / "<P>", each trimmed of blanks
// and control characters at both ends; empty tickets are dropped. Each kept ticket is closed by
// "<p>"; `count` is their number.
QString NormaliseBocaTickets(const QString &data, int *count);
// For a network printer: the pieces of `data` between markers, empty ones dropped but not
// trimmed (a trailing line break is a piece of its own), each closed by "<p>".
QString JoinNetworkTickets(const QString &data, int *count);
// "Boca ticket [Order ID:<id> - 1/1]": one job always holds all tickets of an order.
QString RawTicketJobName(int orderId);

// --- Installed printers (the spooler of RawSpooler.h)

// True when an installed printer's title, lower-cased, contains `name` lower-cased; an empty
// name never matches.
bool PrinterExists(const QString &name);

// Sends `data` (the server's text) as one raw job: mode 4 normalises the Boca tickets first,
// every other mode sends the text unchanged. `count` is the number of tickets in mode 4 and 0
// otherwise. False when the printer is not installed ("Printer not found: <name>"), the spooler
// refuses the job, or anything else goes wrong; `message` then says why. Empty text prints
// nothing and succeeds with "Nothing to print.".
bool SendPrintTicketsToPrinter(const QString &printerName, const QString &data, int orderId, int mode,
                               int *count, QString *message);

// One raw job of `data` in Windows-1252 under the ticket job name of the order.
bool PrintRawTicketJob(const QString &printerName, const QString &data, int orderId, QString *message);
// One raw job of `data` in Windows-1252.
bool PrintRaw(const QString &printerName, const QString &docName, const QString &data, QString *message);
// One raw job of the bytes exactly as given (test prints in a printer's own command bytes).
bool PrintRawBytes(const QString &printerName, const QString &docName, const QByteArray &bytes, QString *message);

// --- Network ticket printers

struct TNetworkPrintResult {
    bool Ok = false;
    QString Message;  // why it failed (bad port, unreachable, stalled, closed before the end)
    // Part of the job left the till before it failed: the printer may have printed some of it.
    bool MayHavePrinted = false;
};

// What the cashier is told when a network print fails. After part of the job went out the
// text says so: printing again blindly would print those tickets twice.
QString NetworkPrintFailureText(const TNetworkPrintResult &result);

// The network printer's port when the settings leave it blank.
constexpr int DefaultNetworkPrinterPort = 9100;
// A printer that takes nothing for this long (connecting, reading, or closing after the last
// byte) is given up, so a dead or stuck printer never holds the screen.
constexpr int NetworkPrinterTimeoutMs = 5000;

// The tickets of `data` (JoinNetworkTickets) in one transmission; nothing is sent, and the
// call succeeds, when there are no pieces. `count` is the number of pieces.
TNetworkPrintResult SendPrintTicketsToNetworkPrinter(const QString &data, int *count, const QString &host,
                                                     const QString &port, int timeoutMs = NetworkPrinterTimeoutMs);
// `data` as UTF-8 followed by CR LF over one TCP connection to host:port (both trimmed; a blank
// port is 9100), closed in every case. Ok only when the printer read every byte and closed
// the connection in turn (TcpDelivery.h): a printer that reads nothing, closes part-way or
// stalls past `timeoutMs` is a failure.
TNetworkPrintResult SendPrintToNetworkPrinter(const QString &host, const QString &port, const QString &data,
                                              int timeoutMs = NetworkPrinterTimeoutMs);

// --- Test prints of the printer settings

// The Boca test ticket (kinds 3 and 4).
QString BocaTestPrintText();
// The receipt printer's test bytes (kinds 2 and 5): double size, "\"Veltrix", feed, cut.
QByteArray ReceiptTestPrintBytes();
// The terminal printer's test line (kinds 6 and 7).
QString TerminalTestPrintLine();

// A test print on an installed printer: the Boca ticket through mode 4 for kind 4, otherwise
// the receipt bytes exactly as they are (no trimming, no ticket marker).
bool SendTestPrintToPrinter(int kind, const QString &printerName, QString *message);
