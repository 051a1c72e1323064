/*
 * Computes the day view of shows: business-day bounds, a tile's style and colors, the short texts
 * on tiles and headers, and the geometry of two views. BuildMatrixLayout puts each show in a grid
 * with time slots as columns and halls as rows. BuildScheduleLayout puts each show on a timeline,
 * with x taken from its start and width from its duration. Both read the shows table row by row
 * and take hall order from the halls table. The pixel helpers all pass the scale through
 * ClampMinPerTick.
 */
#include "sales/DayViewRules.h"

#include "platform/MemTable.h"
#include "platform/ServerDateTime.h"

#include <QSet>

#include <algorithm>

namespace DayViewRules {

namespace {

int intAt(const MemTable &table, int row, const char *field)
{
    return table.valueAt(row, QString::fromLatin1(field)).toInt();
}

QString textAt(const MemTable &table, int row, const char *field)
{
    return table.valueAt(row, QString::fromLatin1(field)).toString();
}

QDateTime dateTimeAt(const MemTable &table, int row, const char *field)
{
    return table.valueAt(row, QString::fromLatin1(field)).toDateTime();
}

int rowCountOf(const MemTable &table)
{
    // A closed table counts as zero rows, so the loops here skip it.
    return table.isActive() ? table.recordCount() : 0;
}

// The halls of the day in the halls table's order, each with its index.
QList<TMatrixRow> hallsOfTheDay(const MemTable &locations, const QSet<int> &used)
{
    QList<TMatrixRow> rows;
    for (int row = 0; row < rowCountOf(locations); ++row) {
        const int id = intAt(locations, row, "id");
        if (used.contains(id))
            rows.append({id, textAt(locations, row, "Name")});
    }
    return rows;
}

} // namespace

QDate BusinessDateOf(const QDateTime &moment)
{
    // A business day runs from 03:00 to 03:00: 02:30 on the 5th belongs to the 4th, and 03:00 on
    // the 5th belongs to the 5th.
    return moment.time().hour() < 3 ? moment.date().addDays(-1) : moment.date();
}

void BusinessDayRange(const QDate &date, QDateTime *start, QDateTime *end)
{
    // Either pointer may be null to skip that bound; the end is 03:00 on the next calendar day.
    if (start)
        *start = QDateTime(date, QTime(3, 0));
    if (end)
        *end = QDateTime(date.addDays(1), QTime(3, 0));
}

QString TileStyleName(const QDateTime &start, const QDateTime &end, int freePlaces, int reserved,
                      const QDateTime &now)
{
    // Later checks overwrite earlier ones, so the last matching rule wins: past beats sold out,
    // and sold out beats future and OK. Busy is the default for a show that has started.
    QString style = QStringLiteral("BusySpeedbuttonstyle");
    if (!(start < now))
        style = QStringLiteral("OKspeedbuttonstyle");
    // A show on a later calendar day than now gets the Future style instead of OK.
    if (start.date() > now.date())
        style = QStringLiteral("FutureSpeedbuttonstyle");
    if (freePlaces <= 0)
        style = reserved > 0 ? QStringLiteral("SoldOutWithReservationsSpeedbuttonstyle")
                             : QStringLiteral("SoldOutNoReservationsSpeedbuttonstyle");
    // For example, a sold-out show that ended before now gets the Past style, not a sold-out one.
    if (end < now)
        style = QStringLiteral("PastSpeedbuttonstyle");
    return style;
}

TTileColors TileColors(const QString &styleName, bool darkStyle)
{
    struct Entry {
        const char *name;
        TTileColors dark;
        TTileColors light;
    };
    static const Entry entries[] = {
        {"BusySpeedbuttonstyle", {0xFF2E7D32, 0xFFFFFFFF}, {0xFFC8E6C9, 0xFF1B5E20}},
        {"OKspeedbuttonstyle", {0xFF33364A, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFF000000}},
        {"FutureSpeedbuttonstyle", {0xFF2A3B55, 0xFFB0C8F0}, {0xFFE3EEFB, 0xFF1A3A6B}},
        {"SoldOutWithReservationsSpeedbuttonstyle", {0xFF8A5A00, 0xFFFFE0A0}, {0xFFFFE0B2, 0xFF8A4B00}},
        {"SoldOutNoReservationsSpeedbuttonstyle", {0xFF8E2424, 0xFFFFD0D0}, {0xFFFFCDD2, 0xFF8E1B1B}},
        {"PastSpeedbuttonstyle", {0xFF2A2C3A, 0xFF6C7086}, {0xFFE6E6E6, 0xFF808080}},
    };
    for (const Entry &entry : entries) {
        if (styleName == QLatin1String(entry.name))
            return darkStyle ? entry.dark : entry.light;
    }
    // An unknown name falls back to the colors of the OK style, which is the second entry.
    return darkStyle ? entries[1].dark : entries[1].light;
}

QString BreaksText(int preShow, int pause, int afterShow)
{
    QString text;
    // Zero or negative breaks are left out: preShow 10, pause 0 and afterShow 5 give "V:10 N:5".
    if (preShow > 0)
        text += QStringLiteral("V:%1 ").arg(preShow);
    if (pause > 0)
        text += QStringLiteral("P:%1 ").arg(pause);
    if (afterShow > 0)
        text += QStringLiteral("N:%1").arg(afterShow);
    return text;
}

QString CountsText(int freePlaces, int sold, int reserved, int scanned)
{
    return QStringLiteral("V:%1 K:%2 R:%3 S:%4").arg(freePlaces).arg(sold).arg(reserved).arg(scanned);
}

QString CountsHint(int freePlaces, int sold, int reserved, int scanned)
{
    return QStringLiteral("Vrij:%1 Verkocht:%2 Gereserveerd:%3 Gescand:%4")
        .arg(freePlaces)
        .arg(sold)
        .arg(reserved)
        .arg(scanned);
}

QString TimeText(const QDateTime &start, const QDateTime &end)
{
    return start.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") + end.toString(QStringLiteral("HH:mm"));
}

TMatrixLayout BuildMatrixLayout(const MemTable &shows, const MemTable &timeSlots, const MemTable &locations)
{
    TMatrixLayout layout;
    const int showCount = rowCountOf(shows);
    QSet<int> usedSlots;
    QSet<int> usedHalls;
    // This first pass collects the slots and halls that any show uses, so unused ones get no
    // column or row.
    for (int row = 0; row < showCount; ++row) {
        usedSlots.insert(intAt(shows, row, "TimeSlotId"));
        usedHalls.insert(intAt(shows, row, "LocationId"));
    }

    QHash<int, int> columnOfSlot;
    for (int row = 0; row < rowCountOf(timeSlots); ++row) {
        const int slotId = intAt(timeSlots, row, "Id");
        // A slot id repeated in the time slots table keeps its first column, so columns follow
        // that table's order.
        if (!usedSlots.contains(slotId) || columnOfSlot.contains(slotId))
            continue;
        int free = 0, sold = 0, reserved = 0, scanned = 0;
        for (int show = 0; show < showCount; ++show) {
            if (intAt(shows, show, "TimeSlotId") != slotId)
                continue;
            // The header sums every show in the slot, and the capacity field is used as the free
            // count.
            free += intAt(shows, show, "capacity");
            sold += intAt(shows, show, "Sold");
            reserved += intAt(shows, show, "Reserved");
            scanned += intAt(shows, show, "scanCount");
        }
        columnOfSlot.insert(slotId, int(layout.Columns.size()));
        layout.Columns.append({slotId, textAt(timeSlots, row, "Name"), CountsText(free, sold, reserved, scanned)});
    }

    QHash<int, int> rowOfHall;
    for (const TMatrixRow &hall : hallsOfTheDay(locations, usedHalls)) {
        if (rowOfHall.contains(hall.LocationId))
            continue;
        rowOfHall.insert(hall.LocationId, int(layout.Rows.size()));
        layout.Rows.append(hall);
    }

    for (int row = 0; row < showCount; ++row) {
        TMatrixTile tile;
        tile.ShowRow = row;
        // A show whose slot or hall is missing from its table gets no column or row of its own and
        // falls to index 0.
        tile.Column = columnOfSlot.value(intAt(shows, row, "TimeSlotId"), 0);
        tile.Row = rowOfHall.value(intAt(shows, row, "LocationId"), 0);
        layout.Tiles.append(tile);
    }
    return layout;
}

int ClampMinPerTick(int minutes)
{
    // Values are held within MinPerTickMin and MinPerTickMax.
    if (minutes < MinPerTickMin)
        return MinPerTickMin;
    return std::min(minutes, MinPerTickMax);
}

QDateTime TimelineStart(const QDateTime &earliestStart)
{
    if (!earliestStart.isValid())
        return {};
    // The start is ten minutes before the earliest show, rounded down to the quarter hour, and
    // exactly on the hour it goes a further quarter back. For example, 20:12 gives 20:00, 20:25
    // gives 20:15, and 20:10 gives 19:45.
    const QDateTime early = earliestStart.addSecs(-10 * 60);
    const QTime time = early.time();
    const int minute = time.minute();
    const QDateTime hour(early.date(), QTime(time.hour(), 0));
    if (minute == 0)
        return hour.addSecs(-15 * 60);
    return hour.addSecs(minute / 15 * 15 * 60);
}

int MinutesToPixels(qint64 minutes, int minPerTick)
{
    // The result is truncated toward zero.
    return int(minutes * PixelsPerTick / ClampMinPerTick(minPerTick));
}

TScheduleLayout BuildScheduleLayout(const MemTable &shows, const MemTable &locations, int minPerTick)
{
    TScheduleLayout layout;
    const int showCount = rowCountOf(shows);
    if (showCount == 0)
        return layout;

    QSet<int> usedHalls;
    QDateTime earliest;
    for (int row = 0; row < showCount; ++row) {
        usedHalls.insert(intAt(shows, row, "LocationId"));
        const QDateTime start = dateTimeAt(shows, row, "DateTimeStart");
        // Invalid starts are ignored when finding the earliest show.
        if (start.isValid() && (!earliest.isValid() || start < earliest))
            earliest = start;
    }
    layout.Start = TimelineStart(earliest);

    QHash<int, int> topOfHall;
    // Rows are stacked HallLabelLength apart from HallLabelTop, with the halls table's order
    // first.
    int position = HallLabelTop;
    for (const TMatrixRow &hall : hallsOfTheDay(locations, usedHalls)) {
        if (topOfHall.contains(hall.LocationId))
            continue;
        topOfHall.insert(hall.LocationId, position);
        layout.Rows.append({hall.LocationId, hall.Name, position});
        position += HallLabelLength;
    }
    // Halls the halls table does not know (yet) still get a row, after the known ones.
    for (int row = 0; row < showCount; ++row) {
        const int hallId = intAt(shows, row, "LocationId");
        if (topOfHall.contains(hallId))
            continue;
        topOfHall.insert(hallId, position);
        layout.Rows.append({hallId, textAt(shows, row, "location"), position});
        position += HallLabelLength;
    }

    int right = 0;
    for (int row = 0; row < showCount; ++row) {
        const QDateTime start = dateTimeAt(shows, row, "DateTimeStart");
        QDateTime end = dateTimeAt(shows, row, "DateTimeEnd");
        // An end before the start means the show runs past midnight, so 23:00 to 01:00 ends at
        // 01:00 on the next day.
        if (start.isValid() && end.isValid() && end < start)
            end = serverWallClock(start.date().addDays(1), end.time());
        // Offsets and lengths are whole minutes and never negative; a show with an invalid start
        // sits at x 0 with the minimum width.
        const qint64 offset = start.isValid() ? std::max<qint64>(0, layout.Start.secsTo(start) / 60) : 0;
        const qint64 length = start.isValid() && end.isValid() ? std::max<qint64>(0, start.secsTo(end) / 60) : 0;
        TScheduleTile tile;
        tile.ShowRow = row;
        const int x = MinutesToPixels(offset, minPerTick);
        const int width = std::max(MinimumTileWidth, MinutesToPixels(length, minPerTick));
        tile.Rect = QRect(x, topOfHall.value(intAt(shows, row, "LocationId")) - TileAboveLabel, width, TileHeight);
        right = std::max(right, tile.Rect.right() + 1);
        layout.Tiles.append(tile);
    }
    // One tick of spare width follows the rightmost tile, and the height stops TileAboveLabel
    // short of the position after the last row.
    layout.ContentWidth = right + PixelsPerTick;
    layout.ContentHeight = position - TileAboveLabel;
    return layout;
}

TDayToolbarLines DayToolbarLines(int width, int dayControlsNeed, int refreshNeeds, int sliderNeeds)
{
    TDayToolbarLines lines;
    // The slider goes to the second line first, and refresh follows only when even the day
    // controls and refresh do not fit. For example, width 500 with needs of 300, 150 and 100 moves
    // the slider but keeps refresh on the first line.
    lines.SliderOnSecondLine = sliderNeeds > 0 && width < dayControlsNeed + refreshNeeds + sliderNeeds;
    lines.RefreshOnSecondLine = width < dayControlsNeed + refreshNeeds;
    return lines;
}

} // namespace DayViewRules
