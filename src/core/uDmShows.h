#pragma once

#include "core/FieldDisplay.h"
#include "core/ShowFilter.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TVXRestFDMemTable;

// The shows of a period (resource "shows") with a text, genre and id filter. Several
// instances live at once: the global one of the programme list, the day view's own, and the
// hospitality module's.
class TdmShows : public QObject {
    Q_OBJECT
public:
    using TProc = std::function<void()>;

    explicit TdmShows(QObject *parent = nullptr);
    ~TdmShows() override;

    // Kept in DateTimeStart order. Bound to the application's REST client.
    TVXRestFDMemTable *TableShows = nullptr;

    // Loads the filter's period and series (its show ids are not sent). OnFinished runs
    // whatever the result; TShowIsLoaded is published after it.
    void ShowsLoad(const TShowFilter &ShowFilter, TProc OnFinished);

    // GenreId -1 means every genre; showIds a comma list of show ids, or empty. Returns false,
    // with an Error notification and the filter left as it was, when an id is no integer.
    bool ShowsSetFilter(const QString &SearchText, int GenreId, const QString &showIds);
    void ShowsClearFilter();
    // Clears the filter and closes TableShows.
    void Reset();

    // p appended to pVpn, or p alone when pVpn is empty.
    static void AddtoVPN(QString &pVpn, const QString &p);

    // The filter text ShowsSetFilter applies; empty when nothing filters. std::nullopt with
    // *badId set when a show id is no integer.
    static std::optional<QString> ShowsFilterText(const QString &SearchText, int GenreId, const QString &showIds,
                                                  QString *badId = nullptr);

    // Captions and formats of TableShows' shown fields.
    static const QList<TFieldDisplay> &ShowsFieldDisplays();

private:
    void ConfigureTables();
};

// The programme list's instance, created at program start.
extern TdmShows *dmShows;
// The day view's instance (matrix and schedule), created by the day-view frame.
extern TdmShows *dmShowsOneDay;
