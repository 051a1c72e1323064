/*
 * Two translation tables, Dutch and English, each built once on first call from key and text
 * pairs. buildTable turns the UTF-8 literals into a QHash. Both tables list the same keys in the
 * same order, so a key found in one is found in the other. Texts keep their "%s" placeholders and
 * "#13" markers for the caller to fill and convert.
 */
#include "core/LangTables.h"

#include <initializer_list>
#include <utility>

namespace {

using Line = std::pair<const char *, const char *>;

QHash<QString, QString> buildTable(std::initializer_list<Line> lines)
{
    QHash<QString, QString> table;
    for (const Line &line : lines)
        table.insert(QString::fromUtf8(line.first), QString::fromUtf8(line.second));
    return table;
}

} // namespace

// Information, AreYouSure, TickettypeNotFound, CardIsNotActivatedAndWillBeActivated and
// AuthenticationError have no line: they translate to an empty text, as they always did. The
// two connection texts have one: a cashier whose server cannot be reached must read why.
const QHash<QString, QString> &DutchLangTable()
{
    // A function-local static is initialised once, even with concurrent first callers, and the
    // returned reference stays valid until exit.
    static const QHash<QString, QString> table = buildTable({
        {"WarningChangingMembers", "Member gegevens niet compleet ingevuld."},
        {"ChangeMember", "Verander de Member inlog"},
        {"ValidationMemberLogin", "Member gegevens niet compleet ingevuld."},
        {"ValidationUserLogin", "Gebruiker gegevens niet compleet ingevuld."},
        {"ExceptionreportingUserMessage",
         "Er is helaas een fout opgetreden. Er is hiervan automatisch een bericht verstuurd naar Veltrix. "
         "#13#13U moet de applicatie opnieuw opstarten om verder te gaan."},
        {"NoRightToDoSellOrDoReservation", "De gebruiker heeft geen verkoop of reserverings rechten"},
        {"OK", "OK"},
        {"User", "Gebruiker"},
        {"Tillora", "Kassa"},
        {"Verleden", "Verleden"},
        {"Until_", "Tot"},
        {"CheckUpdate", "Controleren voor een nieuwe update"},
        {"NewVersion",
         "Er is een nieuwe versie gevonden en ge\u00efnstalleerd!  U kunt de kassa afsluiten, deze start automatisch "
         "opnieuw op."},
        {"NoNewVersion", "Deze versie is actueel"},
        {"Rank", "Rang"},
        {"Total", "Totaal"},
        {"TooltipExplainTotalGeneric", "Totaal / vrij / verkocht"},
        {"TooltipReservations", "gereserveerd"},
        {"ToolTipBusyWithTransaction", "in transactie"},
        {"ToolTipScanExplain", "-uitgegaan | externe kaarten | gescand"},
        {"All", "Alles"},
        {"MaxNumberTickets", "U kunt maximaal %s kaarten/producten per transactie aanslaan."},
        {"CannotOrderAfter", "U kunt niet bestellen na"},
        {"Date", "Datum"},
        {"Start", "Aanvang"},
        {"Title", "Titel"},
        {"Location", "Locatie"},
        {"EndP", "Einde"},
        {"Vpn", "VPN"},
        {"Avail", "Vrij"},
        {"Sold", "Verkocht"},
        {"Reserved", "Gereserveerd"},
        {"ConfirmNotAllItemsAreSelected", "Niet alles is aangevinkt, deze zullen worden verwijderd."},
        {"BlockagePrintingInMinutes",
         "Het is alleen mogelijk om kaartsoort '%s' voor '%s' %s minuten voor aanvang af te halen. Deselecteer het "
         "kaartje om eventuele andere kaarten wel af te te halen."},
        {"VisitorRemoved", "Bezoeker losgekoppeld"},
        {"Yes", "Ja"},
        {"No", "Nee"},
        {"Redeem", "Aanmelden"},
        {"UnRedeem", "Teruggeven"},
        {"Validate", "Valideren"},
        {"NothingFound", "Niets gevonden"},
        {"EMail", "E-mail"},
        {"ServerConnectionError",
         "Er kan geen verbinding met de server worden gemaakt. Controleer de netwerkverbinding en probeer het opnieuw."},
        {"GenericConnectionError", "De verbinding met de server is verstoord. Probeer het opnieuw."},
    });
    return table;
}

const QHash<QString, QString> &EnglishLangTable()
{
    // Must stay in step with the Dutch table. Where texts carry several "%s", as
    // BlockagePrintingInMinutes does with three, both languages keep the same count and order, so
    // one set of arguments fits either language.
    static const QHash<QString, QString> table = buildTable({
        {"WarningChangingMembers", "Member details are incomplete."},
        {"ChangeMember", "Change the member login"},
        {"ValidationMemberLogin", "Member details are incomplete."},
        {"ValidationUserLogin", "User details are incomplete."},
        {"ExceptionreportingUserMessage",
         "Unfortunately an error occurred. A report has been sent to Veltrix automatically. "
         "#13#13Please restart the application to continue."},
        {"NoRightToDoSellOrDoReservation", "The user has no sales or reservation rights"},
        {"OK", "OK"},
        {"User", "User"},
        {"Tillora", "Till"},
        {"Verleden", "Past"},
        {"Until_", "Until"},
        {"CheckUpdate", "Checking for a new update"},
        {"NewVersion", "A new version was found and installed!  You can close the till; it restarts by itself."},
        {"NoNewVersion", "This version is up to date"},
        {"Rank", "Rank"},
        {"Total", "Total"},
        {"TooltipExplainTotalGeneric", "Total / available / sold"},
        {"TooltipReservations", "reserved"},
        {"ToolTipBusyWithTransaction", "in transaction"},
        {"ToolTipScanExplain", "-exited | external tickets | scanned"},
        {"All", "All"},
        {"MaxNumberTickets", "You can add at most %s tickets/products per transaction."},
        {"CannotOrderAfter", "You cannot order after"},
        {"Date", "Date"},
        {"Start", "Start"},
        {"Title", "Title"},
        {"Location", "Location"},
        {"EndP", "End"},
        {"Vpn", "VPN"},
        {"Avail", "Available"},
        {"Sold", "Sold"},
        {"Reserved", "Reserved"},
        {"ConfirmNotAllItemsAreSelected", "Not everything is ticked; those items will be removed."},
        {"BlockagePrintingInMinutes",
         "Ticket type '%s' for '%s' can only be collected %s minutes before the start. Deselect the ticket to "
         "collect any other tickets."},
        {"VisitorRemoved", "Visitor unlinked"},
        {"Yes", "Yes"},
        {"No", "No"},
        {"Redeem", "Redeem"},
        {"UnRedeem", "Return"},
        {"Validate", "Validate"},
        {"NothingFound", "Nothing found"},
        {"EMail", "E-mail"},
        {"ServerConnectionError", "The server cannot be reached. Check the network connection and try again."},
        {"GenericConnectionError", "The connection with the server was disturbed. Try again."},
    });
    return table;
}
