/*
 * Maps the stored ticket and hospitality printer kinds to the buttons held down and the rows and
 * test buttons shown, and maps a kind to the path its test print takes.
 */
#include "payments/PrinterSettingsRules.h"

#include "payments/PrintOutput.h"

TPrinterSectionsView PrinterSectionsFor(int ticketKind, int horecaKind)
{
    TPrinterSectionsView view;
    switch (ticketKind) {
    case PrinterKind::RegularETickets:
        // Regular e-tickets keep the printer row but have no test print.
        view.TicketPressedKind = ticketKind;
        view.TicketTestEnabled = false;
        break;
    case PrinterKind::ReceiptTickets:
    case PrinterKind::BocaUsb:
        view.TicketPressedKind = ticketKind;
        break;
    case PrinterKind::BocaNetwork:
        view.TicketPressedKind = ticketKind;
        view.TicketPrinterRow = false;
        view.TicketAddressRow = true;
        break;
    // Terminal tickets hide the installed-printer row yet keep the test enabled.
    case PrinterKind::TerminalTickets:
        view.TicketPressedKind = ticketKind;
        view.TicketPrinterRow = false;
        break;
    // None, bill kinds and unknown values all show "none" with the row hidden and the test off.
    default:
        view.TicketPressedKind = PrinterKind::None;
        view.TicketTestEnabled = false;
        view.TicketPrinterRow = false;
        break;
    }
    // Any other hospitality kind keeps the defaults: nothing pressed, row hidden, test disabled.
    if (horecaKind == PrinterKind::ReceiptBills) {
        view.HorecaPressedKind = horecaKind;
        view.HorecaPrinterRow = true;
        view.HorecaTestEnabled = true;
    } else if (horecaKind == PrinterKind::TerminalBills) {
        view.HorecaPressedKind = horecaKind;
        view.HorecaTestEnabled = true;
    }
    return view;
}

TTestPrintRoute TestPrintRouteFor(int kind)
{
    if (kind == PrinterKind::TerminalBills || kind == PrinterKind::TerminalTickets)
        return TTestPrintRoute::Terminal;
    if (kind == PrinterKind::BocaNetwork)
        return TTestPrintRoute::NetworkPrinter;
    // All remaining kinds, including None and unknown values, go to an installed printer.
    return TTestPrintRoute::InstalledPrinter;
}
