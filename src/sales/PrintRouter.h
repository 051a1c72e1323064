#pragma once

// Where the print data of a committed order goes: the bill to the bill printer or the cloud
// terminal, the tickets to the ticket printer of the settings (spooler, network, terminal),
// e-tickets and invoices (Base64 PDFs) into the PDF viewer.

#include "core/ServerResult.h"
#include "payments/PrintOutput.h"

#include <QByteArray>
#include <QString>

// The commit answer's print data.
struct TCommitPrintData {
    QString ClientPrintLineA;        // tickets
    QString ClientPrintLineB;        // bill
    QString ClientProcessByteArray;  // e-tickets: a PDF as Base64
    QString ClientDoc;               // invoice: a PDF as Base64
    int OrderId = 0;
};

// The printers of this till (the printer settings and the member's terminal).
struct TPrintSetup {
    int TicketKind = 0;  // PrinterTicketTypeId
    int BillKind = 0;    // PrinterHorecaTypeId
    QString TicketPrinterName;
    QString BillPrinterName;
    QString PrinterIpAddress;
    QString PrinterIpPort;
    QString TillName;
    QString TerminalId;  // ExternalPinUID
    QString ApiKey;      // the member's terminal key; never logged
    int NetworkTimeoutMs = NetworkPrinterTimeoutMs;  // a network printer that takes nothing this long has failed
};

class IPrintRouterHost {
public:
    virtual ~IPrintRouterHost() = default;
    virtual void Notify(const QString &text, TNotificationType type) = 0;
    // "Print fout." dialog: bold, alert frame, question mark.
    virtual void ShowPrintError(const QString &text) = 0;
    // The platform's blocking box (an unreachable network printer).
    virtual void ShowBlockingError(const QString &text) = 0;
    virtual void ShowPdf(const QByteArray &pdf, const QString &title) = 0;
};

// Routes the print data; terminal prints finish later and notify then.
void StartPrinting(const TCommitPrintData &data, const TPrintSetup &setup, IPrintRouterHost &host);
