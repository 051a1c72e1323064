/*
 * Routes a committed order's print data to the till's printers in a fixed order: the bill, then
 * the tickets or an e-ticket PDF, then the invoice PDF. Each step reports through the
 * IPrintRouterHost as a notification, a print error or a PDF to show. The bill and ticket steps
 * return false to stop the routing, which leaves the later steps undone; terminal printing answers
 * later through a callback on the host.
 */
#include "sales/PrintRouter.h"

#include "payments/AdyenTerminalPrint.h"
#include "payments/PrintOutput.h"

#include <exception>

namespace {

QByteArray decodedPdf(const QString &base64)
{
    // The PDFs arrive as base64 text; toLatin1 gives the bytes that fromBase64 decodes.
    return QByteArray::fromBase64(base64.toLatin1());
}

// False when the routing stops (the bill could not be printed).
bool printBill(const TCommitPrintData &data, const TPrintSetup &setup, IPrintRouterHost &host)
{
    // No bill text means nothing to print here, and the routing goes on.
    if (data.ClientPrintLineB.trimmed().isEmpty())
        return true;
    // A till without a bill printer prints no bill; its tickets and invoice still come out.
    if (setup.BillKind == PrinterKind::None)
        return true;
    try {
        if (setup.BillKind == PrinterKind::TerminalBills) {
            // The callback keeps a raw pointer to the host, so the host must still exist when the
            // terminal answers; this step returns at once without waiting for the result.
            IPrintRouterHost *target = &host;
            SendPrintHorecaToAdyen(QStringLiteral("B"), setup.TillName, setup.TerminalId,
                                   [target](const TAdyenResult &result) {
                                       if (result.ResultOk)
                                           target->Notify(QStringLiteral("Klaar met printen van bon."),
                                                          TNotificationType::Information);
                                       else
                                           target->Notify(QStringLiteral("Er was een probleem met het printen van de bon."),
                                                          TNotificationType::ErrorPopup);
                                   },
                                   data.ClientPrintLineB, setup.ApiKey);
            return true;
        }
        int count = 0;
        QString error;
        if (SendPrintTicketsToPrinter(setup.BillPrinterName, data.ClientPrintLineB, data.OrderId, 2, &count, &error)) {
            host.Notify(QStringLiteral("Klaar met printen van bon."), TNotificationType::Information);
            return true;
        }
        // A failed bill print shows the printer's error and stops the routing, so no tickets or
        // invoice follow.
        host.ShowPrintError(error);
        return false;
    } catch (const std::exception &e) {
        host.Notify(QString::fromLocal8Bit(e.what()), TNotificationType::Error);
        return false;
    }
}

QString printedCountText(int count)
{
    return QStringLiteral("Klaar met printen van %1 kaart(en) en/of product(en).").arg(count);
}

// False when the routing stops.
bool printTickets(const TCommitPrintData &data, const TPrintSetup &setup, IPrintRouterHost &host)
{
    // Without ticket lines, an e-ticket PDF is shown when one came along; either way the routing
    // continues.
    if (data.ClientPrintLineA.trimmed().isEmpty()) {
        if (!data.ClientProcessByteArray.isEmpty()) {
            host.Notify(QStringLiteral("Start printen E-Ticket(s)."), TNotificationType::Information);
            host.ShowPdf(decodedPdf(data.ClientProcessByteArray), QStringLiteral("E-Ticket: ") + QString::number(data.OrderId));
        }
        return true;
    }
    host.Notify(QStringLiteral("Start printen ticket(s)"), TNotificationType::Information);
    try {
        int count = 0;
        QString error;
        // The ticket printer kind picks the route; a kind not listed prints nothing and lets the
        // routing continue.
        switch (setup.TicketKind) {
        case PrinterKind::ReceiptTickets:
            if (!SendPrintTicketsToPrinter(setup.TicketPrinterName, data.ClientPrintLineA, data.OrderId, 2, &count, &error)) {
                host.ShowPrintError(error);
                return false;
            }
            host.Notify(QStringLiteral("Klaar met printen van kaart(en)"), TNotificationType::Information);
            return true;
        case PrinterKind::BocaNetwork:
            // A network printer with no address set falls through to printing by printer name, as
            // a USB printer does.
            if (!setup.PrinterIpAddress.trimmed().isEmpty()) {
                const TNetworkPrintResult result =
                    SendPrintTicketsToNetworkPrinter(data.ClientPrintLineA, &count, setup.PrinterIpAddress,
                                                     setup.PrinterIpPort, setup.NetworkTimeoutMs);
                // A transmission the printer did not take whole is told as a failure only;
                // "Klaar met printen" would send the cashier away with tickets that never came out.
                if (!result.Ok)
                    host.ShowBlockingError(NetworkPrintFailureText(result));
                else
                    host.Notify(printedCountText(count), TNotificationType::Information);
                // A failed network send is shown as a blocking error but does not stop the
                // routing, so the invoice step still runs.
                return true;
            }
            [[fallthrough]];
        case PrinterKind::BocaUsb:
            if (!SendPrintTicketsToPrinter(setup.TicketPrinterName, data.ClientPrintLineA, data.OrderId, 4, &count, &error)) {
                host.ShowPrintError(error);
                return false;
            }
            host.Notify(printedCountText(count), TNotificationType::Information);
            return true;
        case PrinterKind::TerminalTickets: {
            IPrintRouterHost *target = &host;
            // As with the terminal bill, the result is reported later through the host pointer
            // captured in the callback.
            SendPrintTicketsToAdyen(setup.TillName, setup.TerminalId, setup.ApiKey, data.ClientPrintLineA,
                                    [target](const TAdyenResult &result) {
                                        if (result.ResultOk)
                                            target->Notify(QStringLiteral("Klaar met printen van tickets."),
                                                           TNotificationType::Information);
                                        else
                                            target->Notify(QStringLiteral("Er was een probleem met het printen van de tickets."),
                                                           TNotificationType::ErrorPopup);
                                    });
            return true;
        }
        default:
            return true;
        }
    } catch (const std::exception &e) {
        host.Notify(QString::fromLocal8Bit(e.what()), TNotificationType::Error);
        return true;
    }
}

} // namespace

void StartPrinting(const TCommitPrintData &data, const TPrintSetup &setup, IPrintRouterHost &host)
{
    // Only when all four kinds of output are empty does the cashier get this warning; nothing is
    // routed then.
    if (data.ClientPrintLineA.trimmed().isEmpty() && data.ClientPrintLineB.trimmed().isEmpty()
        && data.ClientProcessByteArray.isEmpty() && data.ClientDoc.isEmpty()) {
        host.Notify(QStringLiteral("Geen kaarten/factuur voor printen"), TNotificationType::Warning);
        return;
    }
    if (!printBill(data, setup, host))
        return;
    if (!printTickets(data, setup, host))
        return;
    // The invoice is shown as a PDF last, and only after both earlier steps let the routing go on.
    if (!data.ClientDoc.isEmpty()) {
        host.Notify(QStringLiteral("Start printen factuur/facturen."), TNotificationType::Information);
        host.ShowPdf(decodedPdf(data.ClientDoc), QStringLiteral("Factuur transactienummer: ") + QString::number(data.OrderId));
    }
}
