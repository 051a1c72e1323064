#pragma once

#include <QDate>
#include <QDateTime>

// The periods the till's order history asks for. Business days run from 03:00 to 03:00, so a
// sale at 01:30 still belongs to the evening before.
namespace OrderHistoryRules {

struct TPeriod {
    QDateTime From;
    QDateTime To;
    friend bool operator==(const TPeriod &, const TPeriod &) = default;
};

// The business day that holds the moment, read from the moment's own hour.
TPeriod BusinessDayOf(const QDateTime &moment);
// "Vandaag" and "Gisteren" at the given clock time.
TPeriod TodayPeriod(const QDateTime &now);
TPeriod YesterdayPeriod(const QDateTime &now);
// Dates picked on the calendar are whole business days, whatever the hour at the counter:
// 1 to 5 March is 1 March 03:00 up to 6 March 03:00, also when picked at 02:00.
TPeriod PickedDatesPeriod(QDate from, QDate to);

// The order id a clicked history or collection row stands for: the text of its first column
// as a whole number above 0, else 0 (a header row, an empty answer's row, a stray text).
int OrderIdOfCell(const QString &text);

} // namespace OrderHistoryRules
