#pragma once

#include "payments/BarcodeStatus.h"

#include <QList>
#include <QPair>
#include <QString>

// What the entrance sees for a barcode status: the status text, its sub-text, the colours and
// the detail rows. Pure functions, so the whole result table is tested without a screen.
namespace ScanResultRules {

// Detail row groups a result shows.
enum TRowGroup : unsigned {
    RowsNone = 0,
    RowsTicketDetails = 1u << 0,   // "Titel", "Koper", "Passoort", "Kaartsoort"
    RowsValidOn = 1u << 1,         // "Geldig op"
    RowsLocation = 1u << 2,        // "Locatie"
    RowsSeat = 1u << 3,            // "Vak", "Rang", "Rij", "Stoel"
    RowsScanTime = 1u << 4,        // "Scan tijd"
    RowsCardValidity = 1u << 5,    // "Geldig vanaf", "Geldig tot"
};

struct TScanResultDisplay {
    QString ScanResultMessage;
    QString ScanResultSubMessage;
    int ColorClass = 4;
    unsigned Rows = RowsNone;
    bool IsInError = false;
};

struct TStatusColors {
    quint32 Background;   // ARGB
    quint32 Foreground;
};

constexpr quint32 NeutralBackground = 0xFFD3D3D3;   // a failed scan: no ticket status shown

TScanResultDisplay DescribeResult(const TBarcodeStatus &status);
TStatusColors StatusColors(int colorClass);

// Name + ": " + Value; empty when the value is empty.
QString SubStatusText(const QString &name, const QString &value);

// The detail rows (caption, value) in their order, each only when its value is not empty.
QList<QPair<QString, QString>> DetailRows(const TBarcodeStatus &status, const QString &barcode, unsigned rows);

// A museum card cannot be scanned here: for a member with InterSolve, a trimmed input with
// one of the museum card prefixes and more than 14 characters.
bool IsMuseumCard(const QString &input, bool hasInterSolve);
inline const QString MuseumCardRefusal =
    QStringLiteral("Dit lijkt een museumkaart. Museumkaarten kun je niet scannen in dit scherm.");

// "Een fout heeft plaatsgevonden. Statuscode: 404. Probeer het opnieuw." for an HTTP status,
// the text without a status for an exchange that got no answer.
QString ScanFailureText(int httpStatus);
inline const QString ScanFailureTitle = QStringLiteral("Probleem");

// Function keys the dialog hands to the main window (F1, F4 to F11), as the bus's
// virtual-key codes; 0 for any other key.
quint16 PassedOnVirtualKey(int qtKey);

} // namespace ScanResultRules
