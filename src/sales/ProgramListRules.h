#pragma once

// The programme list's decisions that need no widget: how a show's row looks, which grid
// column a click landed on, and which texts and periods the toolbar and side lists produce.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace ProgramListRules {

// Columns of the ungrouped show grid. The grid has no fixed leading column: the id column
// comes first and stays hidden (every click reads it), the room-map column follows the title.
inline constexpr int IdColumn = 0;
inline constexpr int DateColumn = 1;
inline constexpr int StartColumn = 2;
inline constexpr int TitleColumn = 3;
inline constexpr int RoommapColumn = 4;
inline constexpr int SubTitleRowHeight = 50;
inline constexpr int PlainRowHeight = 36;

// A row with a (non-blank) subtitle is higher, so the title cell can carry both.
int RowHeight(const QString &subTitle);
// "Title - SubTitle", or the title alone when the subtitle is blank.
QString TitleText(const QString &title, const QString &subTitle);

// The font colour of a show's row: sold out wins over past (a sold-out past show still warns),
// a show that already started is grey, others keep the grid's colour (nullopt).
std::optional<QColor> RowColour(int available, const QDateTime &start, const QDateTime &now, bool darkStyle);

// Grouping by a column up to the title takes it out of the body; the title and room-map
// columns after it move one place to the left.
int TitleColumnWhenGrouped(int groupColumn);
int RoommapColumnWhenGrouped(int groupColumn);

// The show id of a clicked row's id cell; nullopt for a group header or an empty cell.
std::optional<int> ShowIdOfCell(const QString &cellText);

// A package's show ids ("12, 15,18") as the comma list the show filter takes ("12,15,18").
// nullopt when one of them is no integer, so a bad server value never reaches a filter text.
std::optional<QString> PackageShowIds(const QString &description5);

// The apply-discount button is offered once the order holds enough shows of the series.
bool SerialDiscountOffered(int currentCount, int minimalCount);

// The `orderId` header: the open order's id, "0" without an order.
QString OrderIdHeader(std::optional<int> openOrderId);

// The period a range picked in the calendar loads: from 03:00 of the first day up to 03:00
// after the last day (the business days of both). The picked days decide, never the clock,
// so a range picked between 00:00 and 03:00 loads the days that were picked.
struct TPickedPeriod {
    QDateTime From;
    QDateTime To;
};
TPickedPeriod PickedPeriod(QDate first, QDate last);
// "1-2-25  / 3-2-25": what the range box shows for a picked range.
QString PickedRangeText(QDate first, QDate last);

} // namespace ProgramListRules
