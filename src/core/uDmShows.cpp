/*
 * Loads the shows of a period from the REST resource "shows" into one memory table, fills two
 * derived fields for every record, and narrows the table with a filter built from search words, a
 * genre and a list of show ids. The constructor configures the table once. ShowsLoad binds the
 * current client, sets the period and series parameters and runs the request. Its completion drops
 * the server's "nothing found" row, calls the caller back and then publishes TShowIsLoaded.
 * ShowsSetFilter turns its arguments into filter text through ShowsFilterText and applies it only
 * when every id is an integer. Reset and ShowsClearFilter undo a filter; the destructor unhooks
 * the instance from the two globals.
 */
#include "core/uDmShows.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "platform/ServerDateTime.h"
#include "platform/TMsg.h"

#include <QStringList>

// Each of these is set elsewhere; the destructor nulls the one that points at the instance being
// destroyed.
TdmShows *dmShows = nullptr;
TdmShows *dmShowsOneDay = nullptr;

namespace {

TRestTableDesign showsDesign()
{
    TRestTableDesign design;
    design.Resource = QStringLiteral("shows");
    design.RootElement = QStringLiteral("shows");
    design.Params = {{QStringLiteral("FromDateTime"), {}, TRestParamKind::HttpHeader, true},
                     {QStringLiteral("ToDateTime"), {}, TRestParamKind::HttpHeader, true},
                     {QStringLiteral("SerieId"), {}, TRestParamKind::HttpHeader}};
    // DateShow and Vpn, the two fields ShowCalc writes for each record, are the only fields with
    // the fourth member set.
    design.Fields = {
        {QStringLiteral("Id"), FieldType::Integer},
        {QStringLiteral("DateTimeStart"), FieldType::DateTime},
        {QStringLiteral("Title"), FieldType::String, 250},
        {QStringLiteral("RoommapId"), FieldType::Integer},
        {QStringLiteral("DateTimeEnd"), FieldType::DateTime},
        {QStringLiteral("location"), FieldType::String, 250},
        {QStringLiteral("capacity"), FieldType::Integer},
        {QStringLiteral("Sold"), FieldType::Integer},
        {QStringLiteral("Reserved"), FieldType::Integer},
        {QStringLiteral("scanCount"), FieldType::Integer},
        {QStringLiteral("DateTimeDoorClosed"), FieldType::DateTime},
        {QStringLiteral("DateTimeDoorOpen"), FieldType::DateTime},
        {QStringLiteral("DateTimeStartSale"), FieldType::DateTime},
        {QStringLiteral("HasMemoFile"), FieldType::Boolean},
        {QStringLiteral("SubTitle"), FieldType::String, 250},
        {QStringLiteral("Memo"), FieldType::String, 500},
        {QStringLiteral("GenreId"), FieldType::Integer},
        {QStringLiteral("TimeSlotId"), FieldType::Integer},
        {QStringLiteral("LocationId"), FieldType::Integer},
        {QStringLiteral("LengthPreShow"), FieldType::Integer},
        {QStringLiteral("LengthPause"), FieldType::Integer},
        {QStringLiteral("LengthAfterShow"), FieldType::Integer},
        {QStringLiteral("DateShow"), FieldType::DateTime, 0, true},
        {QStringLiteral("Vpn"), FieldType::String, 25, true},
    };
    return design;
}

// Runs for every show of every load (thousands): field numbers are found once.
struct ShowCalc {
    FieldSlot start{QStringLiteral("DateTimeStart")};
    FieldSlot dateShow{QStringLiteral("DateShow")};
    FieldSlot vpn{QStringLiteral("Vpn")};
    FieldSlot preShow{QStringLiteral("LengthPreShow")};
    FieldSlot pause{QStringLiteral("LengthPause")};
    FieldSlot afterShow{QStringLiteral("LengthAfterShow")};

    // DateShow becomes midnight of the start's date on the server wall clock, or null when the
    // start is not a valid date-time. Vpn joins the three lengths with slashes, and a null length
    // reads as 0: pre-show 15, pause 20 and no after-show give "15/20/0".
    void operator()(MemTable &, CalcRecord &record) const
    {
        const QDateTime startsAt = record.value(start.in(record)).toDateTime();
        record.setValue(dateShow.in(record),
                        startsAt.isValid() ? QVariant(serverWallClock(startsAt.date(), QTime(0, 0))) : QVariant());
        QString lengths = QString::number(record.value(preShow.in(record)).toInt());
        lengths += u'/';
        lengths += QString::number(record.value(pause.in(record)).toInt());
        lengths += u'/';
        lengths += QString::number(record.value(afterShow.in(record)).toInt());
        record.setValue(vpn.in(record), lengths);
    }
};

// Wraps the word in % on both sides and doubles every single quote, so the quote cannot end the
// literal: it's becomes '%it''s%'.
QString quotedLike(const QString &word)
{
    QString text = QStringLiteral("%") + word + QStringLiteral("%");
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

// Publishes TShowIsLoaded when the load's completion ends, also when the caller's
// procedure left by an exception.
struct ShowIsLoadedOnExit {
    // Because it is a destructor, the message goes out on every way out of the enclosing scope.
    ~ShowIsLoadedOnExit() { TMsg::Send(TShowIsLoaded{}); }
};

} // namespace

TdmShows::TdmShows(QObject *parent)
    : QObject(parent)
{
    ConfigureTables();
}

TdmShows::~TdmShows()
{
    // Checked one by one, so destroying one instance never clears a global that points at another.
    if (dmShows == this)
        dmShows = nullptr;
    if (dmShowsOneDay == this)
        dmShowsOneDay = nullptr;
}

void TdmShows::ConfigureTables()
{
    TableShows = new TVXRestFDMemTable(QStringLiteral("TableShows"), this);
    TableShows->setObjectName(QStringLiteral("TableShows"));
    // The client may still be null at this point; ShowsLoad binds the table again when a client
    // exists.
    TableShows->Configure(showsDesign(), mainRestClient());
    TableShows->setCalcFieldsHandler(ShowCalc{});
    // Keeps the records in start order whatever order the server sends them in.
    TableShows->setIndexFieldNames(QStringLiteral("DateTimeStart"));
}

void TdmShows::ShowsLoad(const TShowFilter &ShowFilter, TProc OnFinished)
{
    // The module may be created before the application's client is set up.
    if (RestClient *client = mainRestClient())
        TableShows->RestRequest().Client = client;
    TRestParams &params = TableShows->RestRequestParams();
    // Both bounds go out in the server's date-time format, taken from the filter's start and end
    // date-times.
    params.SetValue(QStringLiteral("FromDateTime"), formatServerDateTime(ShowFilter.StartDateTime));
    params.SetValue(QStringLiteral("ToDateTime"), formatServerDateTime(ShowFilter.EndDateTime));
    params.SetValue(QStringLiteral("SerieId"), ShowFilter.SerieId);

    TableShows->RestRequestExecuteAsync(
        [this, OnFinished = std::move(OnFinished)](const TServerResult &) {
            // Declared before everything else, so its destructor runs after OnFinished has
            // returned and listeners see TShowIsLoaded last.
            const ShowIsLoadedOnExit publishAfterwards;
            // The server answers "nothing found" with one row whose Id is 0. Looked at with the
            // filter off, so a filter that hides that row cannot keep it in the table.
            TableShows->disableControls();
            const bool wasFiltered = TableShows->filtered();
            TableShows->setFiltered(false);
            // Only a table with exactly one record whose Id is 0 is emptied; a real show list
            // never loses a row here.
            if (TableShows->recordCount() == 1 && TableShows->valueAt(0, QStringLiteral("Id")).toInt() == 0)
                TableShows->emptyDataSet();
            // The filter state from before is put back once the table has been checked.
            TableShows->setFiltered(wasFiltered);
            TableShows->enableControls();
            if (OnFinished)
                OnFinished();
        },
        true);
}

// Every word needs all three LIKE tests combined by "and", and the genre and id clauses are added
// with "and". For example, "jazz" with genre 3 and ids "12, 7" gives the word's clause, then " and
// GenreId = 3", then " and ((Id = 12) or (Id = 7))".
std::optional<QString> TdmShows::ShowsFilterText(const QString &SearchText, int GenreId, const QString &showIds,
                                                 QString *badId)
{
    QStringList words;
    // Words are split on spaces only. A word that trims to nothing, such as a lone tab, adds no
    // clause.
    for (const QString &word : SearchText.split(u' ', Qt::SkipEmptyParts)) {
        const QString trimmed = word.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString quoted = quotedLike(trimmed);
        words << QStringLiteral("((Title LIKE ") + quoted + QStringLiteral(")") + QStringLiteral("or (SubTitle LIKE ")
                     + quoted + QStringLiteral(")") + QStringLiteral("or (location LIKE ") + quoted
                     + QStringLiteral("))");
    }
    QString filter = words.join(QStringLiteral(" and "));

    if (GenreId != -1) {
        if (!filter.isEmpty())
            filter += QStringLiteral(" and ");
        filter += QStringLiteral("GenreId = ") + QString::number(GenreId);
    }

    // A list of only blanks adds no id clause.
    if (!showIds.trimmed().isEmpty()) {
        // Ids become part of the filter text, so only integers get in.
        QStringList parts;
        for (const QString &item : showIds.split(u',')) {
            const QString id = item.trimmed();
            if (id.isEmpty())
                continue;
            bool ok = false;
            // Each id is written back through QString::number, so "007" becomes 7 and only digits
            // reach the filter.
            const int value = id.toInt(&ok);
            // The first bad id ends the whole build; clauses already made are dropped and the id
            // is reported through badId.
            if (!ok) {
                if (badId)
                    *badId = id;
                return std::nullopt;
            }
            parts << QStringLiteral("(Id = ") + QString::number(value) + u')';
        }
        // A list such as "," gives no parts, so no empty parentheses reach the filter.
        if (!parts.isEmpty()) {
            if (!filter.isEmpty())
                filter += QStringLiteral(" and ");
            filter += u'(' + parts.join(QStringLiteral(" or ")) + u')';
        }
    }
    return filter;
}

bool TdmShows::ShowsSetFilter(const QString &SearchText, int GenreId, const QString &showIds)
{
    // Only exactly empty arguments clear the filter. A search text of blanks goes on and may
    // produce an empty filter, which is then applied as it stands.
    if (SearchText.isEmpty() && GenreId == -1 && showIds.isEmpty()) {
        ShowsClearFilter();
        return true;
    }
    QString badId;
    const std::optional<QString> filter = ShowsFilterText(SearchText, GenreId, showIds, &badId);
    if (!filter) {
        SendNotification(QStringLiteral("Het voorstellingsnummer '%1' in de selectie is geen geheel getal; "
                                        "de selectie is niet aangepast")
                             .arg(badId),
                         TNotificationType::Error);
        return false;
    }
    // Filtering is switched off while the text changes and on again afterwards, so the new text is
    // applied to all records.
    TableShows->setFiltered(false);
    TableShows->setFilterText(*filter);
    // The LIKE tests then match search words in any letter case.
    TableShows->setFilterCaseInsensitive(true);
    TableShows->setFiltered(true);
    return true;
}

void TdmShows::ShowsClearFilter()
{
    TableShows->setFiltered(false);
    TableShows->setFilterText(QString());
}

void TdmShows::Reset()
{
    ShowsClearFilter();
    // The filter is cleared first, so a later reopen does not start with an old selection.
    TableShows->close();
}

void TdmShows::AddtoVPN(QString &pVpn, const QString &p)
{
    // Either way the result is pVpn followed by p: "15/" and "20" give "15/20".
    if (pVpn.isEmpty())
        pVpn = p;
    else
        pVpn += p;
}

const QList<TFieldDisplay> &TdmShows::ShowsFieldDisplays()
{
    // Built on the first call and shared afterwards; the order of the entries is the order of the
    // columns. Only the date and time fields carry a display format.
    static const QList<TFieldDisplay> displays = {
        {QStringLiteral("DateShow"), QStringLiteral("Datum"), QStringLiteral("ddd d-M-yyyy")},
        {QStringLiteral("DateTimeStart"), QStringLiteral("Aanv."), QStringLiteral("HH:mm")},
        {QStringLiteral("DateTimeEnd"), QStringLiteral("Eind"), QStringLiteral("HH:mm")},
        {QStringLiteral("Title"), QStringLiteral("Titel"), {}},
        {QStringLiteral("location"), QStringLiteral("Zaal"), {}},
        {QStringLiteral("capacity"), QStringLiteral("Bes."), {}},
        {QStringLiteral("Sold"), QStringLiteral("Ver."), {}},
        {QStringLiteral("Reserved"), QStringLiteral("Res."), {}},
        {QStringLiteral("scanCount"), QStringLiteral("Scn."), {}},
        {QStringLiteral("Vpn"), QStringLiteral("V/P/N"), {}},
    };
    return displays;
}
