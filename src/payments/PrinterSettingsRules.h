#pragma once

// What the printer settings screen shows for the stored printer kinds, and the test print of
// each kind, without widgets.

#include <QString>

struct TPrinterSectionsView {
    // Tickets
    int TicketPressedKind = 0;   // the kind whose button is down
    bool TicketPrinterRow = true;
    bool TicketAddressRow = false;
    bool TicketTestEnabled = true;
    // Hospitality bills
    int HorecaPressedKind = 0;
    bool HorecaPrinterRow = false;
    bool HorecaTestEnabled = false;
};

// A kind not of the section (for instance a bill kind stored as the ticket kind) shows the
// section's "none" button; the stored value is kept until a choice is made.
TPrinterSectionsView PrinterSectionsFor(int ticketKind, int horecaKind);

// What a test print of `kind` goes through.
enum class TTestPrintRoute { Terminal, NetworkPrinter, InstalledPrinter };
TTestPrintRoute TestPrintRouteFor(int kind);
