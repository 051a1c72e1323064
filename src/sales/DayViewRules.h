#pragma once

// The day view's decisions that need no widget: which business day a picked date loads, how a
// show tile looks and what it says, where the matrix puts halls, time slots and tiles, and
// where the schedule's time line starts and puts each tile.

#include "core/Helpers.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

class MemTable;

namespace DayViewRules {

// ---- The day

// The date whose business day (03:00 to 03:00) holds the moment: before 03:00 that is the
// day before. "Vandaag" shows this date, so at 01:00 the night's shows stay in view.
QDate BusinessDateOf(const QDateTime &moment);
// The business day of a date the cashier picked: from 03:00 that day to 03:00 the next. The
// picked date decides, never the hour of the clock.
void BusinessDayRange(const QDate &date, QDateTime *start, QDateTime *end);

// ---- A show tile

inline constexpr int TileWidth = 141;
inline constexpr int TileHeight = 92;
inline constexpr int StripHeight = 30;

// The tile's style name. Later rules win: running ("Busy"), not yet started ("OK"), a later
// day ("Future"), sold out (with or without reservations), ended ("Past").
QString TileStyleName(const QDateTime &start, const QDateTime &end, int freePlaces, int reserved,
                      const QDateTime &now);

// The look of a style in the dark or the light style book.
struct TTileColors {
    TAlphaColor Background = 0;
    TAlphaColor Foreground = 0;
};
TTileColors TileColors(const QString &styleName, bool darkStyle);
// Text colour while the tile is pressed or held down.
inline constexpr TAlphaColor PressedTextColor = 0xFFFFFFFF;

// "V:10 N:5": the lengths before the show, of the interval and after it, those above 0.
QString BreaksText(int preShow, int pause, int afterShow);
// "V:%d K:%d R:%d S:%d" (free, sold, reserved, scanned) and its hint.
QString CountsText(int freePlaces, int sold, int reserved, int scanned);
QString CountsHint(int freePlaces, int sold, int reserved, int scanned);
// "hh:mm - hh:mm".
QString TimeText(const QDateTime &start, const QDateTime &end);

// ---- The matrix: halls as rows, time slots as columns

struct TMatrixColumn {
    int TimeSlotId = 0;
    QString Name;
    QString SumsText;  // "V:%d K:%d R:%d S:%d" summed over the slot's shows
};

struct TMatrixRow {
    int LocationId = 0;
    QString Name;
};

struct TMatrixTile {
    int ShowRow = 0;   // 0-based row of the shows table (its order: by start)
    int Column = 0;    // 0 when the show's time slot has no column
    int Row = 0;       // 0 when the show's hall has no row
    QRect Rect() const { return QRect(Column * TileWidth, Row * TileHeight, TileWidth, TileHeight); }
};

struct TMatrixLayout {
    QList<TMatrixColumn> Columns;
    QList<TMatrixRow> Rows;
    QList<TMatrixTile> Tiles;
    int ContentWidth() const { return int(Columns.size()) * TileWidth; }
    int ContentHeight() const { return int(Rows.size()) * TileHeight; }
};

// Columns in the time slots' order, rows in the halls' order, each only when a show of the
// day uses it; tiles in the shows' order. Reads the tables by row, cursors untouched.
TMatrixLayout BuildMatrixLayout(const MemTable &shows, const MemTable &timeSlots, const MemTable &locations);

// ---- The schedule: halls as rows, a time line across

inline constexpr int PixelsPerTick = 50;
inline constexpr int MinPerTickMin = 15;
inline constexpr int MinPerTickMax = 60;
inline constexpr int HallLabelTop = 80;     // the first hall label's y
inline constexpr int HallLabelLength = 92;
inline constexpr int TileAboveLabel = 65;   // a tile's top lies this far above its hall label
// A tile never gets narrower than this, so a show without a length stays clickable.
inline constexpr int MinimumTileWidth = 30;

// A saved or slid value brought into 15..60 (a broken setting gives 15).
int ClampMinPerTick(int minutes);
// The earliest start minus ten minutes, rounded down to a quarter by its minute; a whole hour
// goes one quarter further back (20:10 -> 19:45, 20:20 -> 20:00).
QDateTime TimelineStart(const QDateTime &earliestStart);
// Whole minutes times 50 per tick.
int MinutesToPixels(qint64 minutes, int minPerTick);

struct TScheduleRow {
    int LocationId = 0;
    QString Name;
    int LabelTop = 0;   // y of the hall label in the hall column
};

struct TScheduleTile {
    int ShowRow = 0;
    QRect Rect;
};

struct TScheduleLayout {
    QDateTime Start;                 // the time line's start (invalid without shows)
    QList<TScheduleRow> Rows;
    QList<TScheduleTile> Tiles;
    int ContentWidth = 0;
    int ContentHeight = 0;
};

// Rows in the halls' order for the halls the day uses; a hall that the halls table lacks
// gets a row of its own after them, named by the show's location, so its tiles stay on the
// canvas. A show whose end lies before its start ends the next day (it runs past midnight).
TScheduleLayout BuildScheduleLayout(const MemTable &shows, const MemTable &locations, int minPerTick);

// ---- The day toolbar

// Which controls leave the toolbar's line for a second line under it. The day buttons and the
// date always stand on the first line; the refresh and the schedule's slider (0 when it is not
// shown) follow them there while the width holds them, the slider giving way first.
struct TDayToolbarLines {
    bool RefreshOnSecondLine = false;
    bool SliderOnSecondLine = false;
};
TDayToolbarLines DayToolbarLines(int width, int dayControlsNeed, int refreshNeeds, int sliderNeeds);

} // namespace DayViewRules
