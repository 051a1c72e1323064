/*
 * Turns clock times and picked calendar dates into 03:00-to-03:00 business-day periods for the
 * order history, and reads an order id from a clicked cell's text.
 */
#include "sales/OrderHistoryRules.h"

namespace OrderHistoryRules {

namespace {
const QTime DayStart(3, 0);
} // namespace

TPeriod BusinessDayOf(const QDateTime &moment)
{
    // Before 03:00 the moment belongs to the previous date: 01:30 on 5 March gives 4 March 03:00
    // up to 5 March 03:00.
    const QDate day = moment.time() < DayStart ? moment.date().addDays(-1) : moment.date();
    return {QDateTime(day, DayStart), QDateTime(day.addDays(1), DayStart)};
}

TPeriod TodayPeriod(const QDateTime &now)
{
    return BusinessDayOf(now);
}

TPeriod YesterdayPeriod(const QDateTime &now)
{
    return BusinessDayOf(now.addSecs(-24 * 3600));
}

TPeriod PickedDatesPeriod(QDate from, QDate to)
{
    return {QDateTime(from, DayStart), QDateTime(to.addDays(1), DayStart)};
}

int OrderIdOfCell(const QString &text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

} // namespace OrderHistoryRules
