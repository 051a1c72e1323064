/*
 * Turns a barcode status from the scan service into what the entrance screen shows. DescribeResult
 * looks the processing result up in a table. For each result the table gives the headline, the
 * label and source of the sub-text, a colour class, the detail-row groups and an error flag. The
 * colour class is then passed to StatusColors, and the row groups to DetailRows, which builds the
 * caption/value list. The other functions are standalone helpers for the museum-card refusal, the
 * failure text and function-key passing, and they share no state.
 */
#include "payments/ScanResultRules.h"

#include "platform/DutchDates.h"

namespace ScanResultRules {

namespace {

// Which field of the ticket info fills a row's sub-text; subValue maps each value to its field.
enum class TSub { None, TicketType, ScanTime, DoorsOpen, Location, Buyer, CardType, Scanner };

struct TResultRow {
    const char *Message;
    const char *SubLabel;
    TSub Sub;
    // Index handed to StatusColors, which has cases 0 to 4.
    int ColorClass;
    // A bitwise OR of TRowGroup flags, later handed to DetailRows.
    unsigned Rows;
    // Copied to the display's IsInError; it is true in five rows of the table.
    bool IsInError;
};

// One-letter aliases that keep the Rows column of the table short; each is one TRowGroup bit.
constexpr unsigned D = RowsTicketDetails, G = RowsValidOn, L = RowsLocation, S = RowsSeat, T = RowsScanTime,
                   V = RowsCardValidity;

// Indexed by the service's processing result.
const TResultRow Results[] = {
    {"Kaartje heeft onbekende status", "", TSub::None, 4, 0, true},
    {"Kaartje is correct", "Kaartsoort", TSub::TicketType, 0, D | S, false},
    {"Kaartje al gescand", "Scan tijd", TSub::ScanTime, 1, D | L | S | T, false},
    {"Nog niet geldig", "Kaartje voor ander tijdstip", TSub::DoorsOpen, 1, D | G | L, false},
    {"Kaartje voor andere locatie", "Locatie", TSub::Location, 1, D | G | L, false},
    {"Vertrek geteld", "", TSub::None, 0, 0, false},
    {"Fout bij vertrek-telling", "", TSub::None, 0, 0, false},
    {"Extern kaartje goed", "", TSub::None, 0, 0, false},
    {"Fout bij extern kaartje", "", TSub::None, 1, 0, false},
    {"Geen kaartje gevonden", "", TSub::None, 3, 0, true},
    {"Kaartjesdatabase onbereikbaar", "", TSub::None, 4, 0, true},
    {"Geschorst persoon", "Geschorst persoon", TSub::Buyer, 3, D | G | L | S, false},
    {"Kaartje is nog niet betaald", "", TSub::None, 3, D | G | L | S, false},
    {"Pas ongeldig", "Passoort", TSub::CardType, 3, D | G | L | S | V, false},
    {"CrewCard nodig", "Passoort", TSub::CardType, 3, D | G | L | S, false},
    {"Kaartje nodig", "", TSub::None, 3, D | G | L | S, false},
    {"Oud kaartje", "Kaartje voor ander tijdstip", TSub::DoorsOpen, 1, D | G | L, false},
    {"Instelling aangepast", "", TSub::None, 0, 0, false},
    {"Fout bij aanpassen instelling", "", TSub::None, 4, 0, false},
    {"Kaartje uitgescand", "", TSub::None, 0, D, false},
    {"Niet ingescand", "", TSub::None, 1, D, false},
    {"Locatie aangepast", "Locatie", TSub::Location, 0, L, false},
    {"Scanner onbekend", "Scanner", TSub::Scanner, 1, 0, false},
    {"Locatie onbekend", "", TSub::None, 1, 0, false},
    {"Aankoop kan niet gescand worden", "Kaartsoort", TSub::CardType, 3, D | G | L | S, false},
    {"Alleen kaarten zijn mogelijk.", "", TSub::None, 3, 0, true},
    {"Alleen producten zijn mogelijk.", "", TSub::None, 3, 0, true},
};
// Bound for the range check in DescribeResult. A row appended to the table is accepted with no
// other change, but the table's order must stay that of the service's result codes.
constexpr int ResultCount = int(sizeof(Results) / sizeof(Results[0]));

// Date only, for detail rows. An invalid time gives an empty string, which DetailRows then drops.
QString rowDate(const QDateTime &when)
{
    return when.isValid() ? dutchDateTimeText(when, QStringLiteral("ddd d MMM yyyy")) : QString();
}

// Date with hours and minutes, for sub-texts. An invalid time gives an empty string, and
// SubStatusText then suppresses the whole sub-text.
QString subDate(const QDateTime &when)
{
    return when.isValid() ? dutchDateTimeText(when, QStringLiteral("ddd d MMM yyyy HH:mm")) : QString();
}

// Reads the one field that a row's TSub names. Every enum value has a case, so the final return
// only covers values outside the enum.
QString subValue(TSub sub, const TBarcodeStatus &status)
{
    const TTicketInfoClass &t = status.TicketInfo;
    switch (sub) {
    case TSub::None: return {};
    case TSub::TicketType: return t.TicketTypeName;
    case TSub::ScanTime: return subDate(t.ScanTime);
    case TSub::DoorsOpen: return subDate(t.Act.DoorsOpen);
    case TSub::Location: return t.Act.Location;
    case TSub::Buyer: return t.BuyerName;
    case TSub::CardType: return t.CardTypeName;
    case TSub::Scanner: return QStringLiteral("TODO: location hook");
    }
    return {};
}

} // namespace

// Example: result 2 gives "Kaartje al gescand", colour class 1 and rows D|L|S|T. Its sub-text is
// "Scan tijd: " followed by the scan time, or there is no sub-text when that time is invalid.
TScanResultDisplay DescribeResult(const TBarcodeStatus &status)
{
    const int result = status.ProcessingResult;
    TScanResultDisplay display;
    // A negative or unknown code gets the same colour class as the struct's default and is marked
    // as an error. It has no sub-text and no rows.
    if (result < 0 || result >= ResultCount) {
        display.ScanResultMessage = QStringLiteral("(onvoorziene status)");
        display.ColorClass = 4;
        display.IsInError = true;
        return display;
    }
    const TResultRow &row = Results[result];
    display.ScanResultMessage = QString::fromUtf8(row.Message);
    // Rows with TSub::None get an empty value, so they never produce a sub-text, even when they
    // have a label.
    display.ScanResultSubMessage = SubStatusText(QString::fromUtf8(row.SubLabel), subValue(row.Sub, status));
    display.ColorClass = row.ColorClass;
    display.Rows = row.Rows;
    display.IsInError = row.IsInError;
    return display;
}

// Background first, foreground second. Any class outside 0 to 4 falls through to the default pair.
TStatusColors StatusColors(int colorClass)
{
    switch (colorClass) {
    case 0: return {0xFF008000, 0xFFFFFFFF};
    case 1: return {0xFFFFA500, 0xFF000000};
    case 2: return {0xFFF4A460, 0xFF000000};
    case 3: return {0xFFFF0000, 0xFFFFFFFF};
    case 4: return {0xFFADD8E6, 0xFF000000};
    default: return {0xFFFF00FF, 0xFF000000};
    }
}

QString SubStatusText(const QString &name, const QString &value)
{
    return value.isEmpty() ? QString() : name + QStringLiteral(": ") + value;
}

// Rows come out in a fixed order whatever the bit order: barcode, card validity, scan time, ticket
// details, valid-on, location, seat, then the scan summary. The barcode and summary rows do not
// depend on `rows`.
QList<QPair<QString, QString>> DetailRows(const TBarcodeStatus &status, const QString &barcode, unsigned rows)
{
    const TTicketInfoClass &t = status.TicketInfo;
    QList<QPair<QString, QString>> list;
    // The value is trimmed both for the emptiness test and for storing, so a value of only
    // whitespace leaves no row.
    auto add = [&list](const char *caption, const QString &value) {
        if (!value.trimmed().isEmpty())
            list.append({QString::fromUtf8(caption), value.trimmed()});
    };
    add("Barcode", barcode);
    if (rows & RowsCardValidity) {
        add("Geldig vanaf", rowDate(t.Card.ValidFrom));
        add("Geldig tot", rowDate(t.Card.ValidTo));
    }
    if (rows & RowsScanTime)
        add("Scan tijd", rowDate(t.ScanTime));
    if (rows & RowsTicketDetails) {
        add("Titel", t.Act.Name);
        add("Koper", t.BuyerName);
        add("Passoort", t.CardTypeName);
        add("Kaartsoort", t.TicketTypeName);
    }
    if (rows & RowsValidOn) {
        const QString open = rowDate(t.Act.DoorsOpen);
        const QString closed = rowDate(t.Act.DoorsClosed);
        // With only one valid date the joined text keeps the dash: only the open date gives "open
        // -" after trimming, and only the closed date gives "- closed".
        if (!open.isEmpty() || !closed.isEmpty())
            add("Geldig op", open + QStringLiteral(" - ") + closed);
    }
    if (rows & RowsLocation)
        add("Locatie", t.Act.Location);
    if (rows & RowsSeat) {
        add("Vak", t.Seating.Section);
        add("Rang", t.Seating.Category);
        add("Rij", t.Seating.Row);
        add("Stoel", t.Seating.Seat);
    }
    QString summary = status.ScanShowSummary;
    // Removes every occurrence of the prefix, not just a leading one. A summary that was only the
    // prefix trims to empty and gets no row.
    if (!summary.trimmed().isEmpty())
        summary.remove(QStringLiteral("Scan status show:"));
    add("Scan status", summary);
    return list;
}

bool IsMuseumCard(const QString &input, bool hasInterSolve)
{
    if (!hasInterSolve)
        return false;
    const QString text = input.trimmed();
    // Both conditions must hold: a prefix match with 14 or fewer characters is not treated as a
    // museum card.
    return (text.startsWith(QStringLiteral("6064362010")) || text.startsWith(QStringLiteral("70000011"))) && text.size() > 14;
}

QString ScanFailureText(int httpStatus)
{
    // Zero or below means no HTTP answer came, so no status code is quoted.
    if (httpStatus <= 0)
        return QStringLiteral("Een fout heeft plaatsgevonden. Probeer het opnieuw.");
    return QStringLiteral("Een fout heeft plaatsgevonden. Statuscode: %1. Probeer het opnieuw.").arg(httpStatus);
}

quint16 PassedOnVirtualKey(int qtKey)
{
    constexpr quint16 VkF1 = 0x70;
    // Relies on Qt's F-key codes being consecutive: F4 maps to VkF1 + 3 and F11 to VkF1 + 10. F2
    // and F3 are left out and give 0.
    if (qtKey == Qt::Key_F1 || (qtKey >= Qt::Key_F4 && qtKey <= Qt::Key_F11))
        return quint16(VkF1 + (qtKey - Qt::Key_F1));
    return 0;
}

} // namespace ScanResultRules
