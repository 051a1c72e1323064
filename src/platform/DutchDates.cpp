#include "platform/DutchDates.h"

#include <QLocale>

namespace {

const char *const ShortMonths[] = {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
// Monday first, as QDate::dayOfWeek counts.
const char *const ShortDays[] = {"ma", "di", "wo", "do", "vr", "za", "zo"};

} // namespace

QString dutchDateTimeText(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return {};
    // The short month becomes a quoted literal; everything else is Qt's.
    QString rewritten;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            rewritten += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (!quoted && (c == u'M' || c == u'd') && i + run < format.size() && format[i + run] == c)
            ++run;
        if (!quoted && c == u'M' && run == 3)
            rewritten += u'\'' + QString::fromLatin1(ShortMonths[value.date().month() - 1]) + u'\'';
        else if (!quoted && c == u'd' && run == 3)
            rewritten += u'\'' + QString::fromLatin1(ShortDays[value.date().dayOfWeek() - 1]) + u'\'';
        else
            rewritten += format.mid(i, run);
        i += run;
    }
    return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(value, rewritten);
}
