/*
 * Turns TLangRes ids into display texts. Each id's name is its key in a Dutch and an English
 * table, and a process-wide language setting chooses the table on every lookup. TranslateKey looks
 * a key up and turns "#13" into CR LF. Translate goes through LangResName to reach it, and
 * TranslateFormat then fills the "%s" place holders.
 */
#include "core/uTranslatorHelp.h"

#include "core/LangTables.h"

#include <array>

namespace {

// In the order of TLangRes: the names are the tables' keys.
constexpr std::array<const char *, TLangResCount> LangResNames = {
    "WarningChangingMembers", "ChangeMember", "ValidationMemberLogin", "ValidationUserLogin",
    "ExceptionreportingUserMessage", "NoRightToDoSellOrDoReservation", "OK", "User", "Tillora", "Verleden",
    "Until_", "CheckUpdate", "NewVersion", "NoNewVersion", "Rank", "Total", "TooltipExplainTotalGeneric",
    "TooltipReservations", "ToolTipBusyWithTransaction", "ToolTipScanExplain", "All", "MaxNumberTickets",
    "CannotOrderAfter", "Date", "Start", "Title", "Location", "EndP", "Vpn", "Avail", "Sold", "Reserved",
    "Information", "ConfirmNotAllItemsAreSelected", "AreYouSure", "BlockagePrintingInMinutes", "VisitorRemoved",
    "Yes", "No", "Redeem", "UnRedeem", "Validate", "TickettypeNotFound", "CardIsNotActivatedAndWillBeActivated",
    "NothingFound", "EMail", "ServerConnectionError", "AuthenticationError", "GenericConnectionError",
};

// Read on every lookup, so a SetLanguage call changes the very next translation.
TLanguage g_language = TLanguage::Dutch;

const QHash<QString, QString> &currentTable()
{
    return g_language == TLanguage::English ? EnglishLangTable() : DutchLangTable();
}

} // namespace

void SetLanguage(TLanguage language)
{
    g_language = language;
}

TLanguage CurrentLanguage()
{
    return g_language;
}

QString TranslateKey(const QString &key)
{
    QString text = currentTable().value(key);
    text.replace(QStringLiteral("#13"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    return text;
}

QString Translate(TLangRes id)
{
    return TranslateKey(LangResName(id));
}

QString TranslateFormat(TLangRes id, const QStringList &args)
{
    QString text = Translate(id);
    qsizetype from = 0;
    for (const QString &arg : args) {
        // Searching resumes after the text just put in, so an argument that itself contains "%s"
        // is never filled: "%s-%s" with "%s" and "x" gives "%s-x".
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        // Arguments beyond the last place holder are ignored.
        if (at < 0)
            break;
        text.replace(at, 2, arg);
        from = at + arg.size();
    }
    return text;
}

QString LangResName(TLangRes id)
{
    const auto index = static_cast<std::size_t>(id);
    // An id outside the name list gives an empty name instead of reading past the array.
    if (index >= LangResNames.size())
        return {};
    return QString::fromLatin1(LangResNames[index]);
}
