#include "ServerDates.h"

namespace {

void putDigits(char16_t *&at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = char16_t(u'0' + value % 10);
    at += width;
}

} // namespace

QString serverDateText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // Every line of a large order carries dates: written digit by digit, they cost a fraction
    // of a formatted toString, which parses its pattern each time. The wall clock's own fields
    // are written, as toString writes them; a year that needs no four digits goes to Qt.
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    if (date.year() < 1000 || date.year() > 9999)
        return dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
    QString text(24, Qt::Uninitialized);
    char16_t *at = reinterpret_cast<char16_t *>(text.data());
    putDigits(at, date.year(), 4);
    *at++ = u'-';
    putDigits(at, date.month(), 2);
    *at++ = u'-';
    putDigits(at, date.day(), 2);
    *at++ = u'T';
    putDigits(at, time.hour(), 2);
    *at++ = u':';
    putDigits(at, time.minute(), 2);
    *at++ = u':';
    putDigits(at, time.second(), 2);
    *at++ = u'.';
    putDigits(at, time.msec(), 3);
    *at = u'Z';
    return text;
}

QDateTime parseServerDate(const QString &text)
{
    QString wallClock = text.trimmed();
    if (wallClock.endsWith(u'Z'))
        wallClock.chop(1);
    QDateTime dateTime = QDateTime::fromString(wallClock, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(wallClock, Qt::ISODate);
    // A wall clock the local zone skips (the hour the clocks go forward) is still a time of
    // the venue: held as UTC, whose date and time read that wall clock.
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(wallClock + u'Z', Qt::ISODateWithMs);
    return dateTime;
}
