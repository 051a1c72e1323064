#pragma once

#include <QDateTime>
#include <QList>

// Which shows a show list asks for. A new filter covers the current business day's start up
// to ten years ahead, all series, no particular shows.
struct TShowFilter {
    TShowFilter();

    QDateTime StartDateTime;
    QDateTime EndDateTime;
    int SerieId = 0;
    QList<int> IncludedShowIds;
};
