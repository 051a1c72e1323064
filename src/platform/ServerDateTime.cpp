#include "platform/ServerDateTime.h"

#include <QHash>

namespace {

bool readDigits(const char *&p, const char *end, int count, int *value)
{
    int v = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (p >= end || *p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
    }
    *value = v;
    return true;
}

bool expect(const char *&p, const char *end, char ch)
{
    if (p >= end || *p != ch)
        return false;
    ++p;
    return true;
}

// A wall clock the local zone skips, held at the offset in force a day before: far enough
// from any change of the zone's offset, which come months apart.
QDateTime skippedWallClock(QDate date, QTime time)
{
    const qint64 asIfUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    constexpr qint64 MSecsPerDay = 86400000LL;
    const int offset = QDateTime::fromMSecsSinceEpoch(asIfUtc - MSecsPerDay, Qt::LocalTime).offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

} // namespace

// Making a local date-time asks the C library for the zone's offset, which checks the zone
// file on disk each time: a table of a few thousand rows would do that for every value. A
// wall-clock time always gets the same answer, so each one is asked once per thread; the
// cache forgets everything when it grows large.
QDateTime serverWallClock(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    constexpr int MaxCached = 8192;
    thread_local QHash<qint64, QDateTime> cache;
    const qint64 key = date.toJulianDay() * 86400000LL + time.msecsSinceStartOfDay();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();
    if (cache.size() >= MaxCached)
        cache.clear();
    QDateTime made(date, time);
    if (!made.isValid())
        made = skippedWallClock(date, time);
    cache.insert(key, made);
    return made;
}

QDateTime parseServerDateTime(const char *text, qsizetype length)
{
    const char *p = text;
    const char *end = text + length;
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;

    int year = 0, month = 0, day = 0;
    if (!readDigits(p, end, 4, &year) || !expect(p, end, '-') || !readDigits(p, end, 2, &month)
        || !expect(p, end, '-') || !readDigits(p, end, 2, &day))
        return {};
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};

    int hour = 0, minute = 0, second = 0, msec = 0;
    if (p < end && (*p == 'T' || *p == ' ')) {
        ++p;
        if (!readDigits(p, end, 2, &hour) || !expect(p, end, ':') || !readDigits(p, end, 2, &minute))
            return {};
        if (p < end && *p == ':') {
            ++p;
            if (!readDigits(p, end, 2, &second))
                return {};
            if (p < end && *p == '.') {
                ++p;
                // Fractions of any length; only milliseconds are kept.
                int digits = 0;
                while (p < end && *p >= '0' && *p <= '9') {
                    if (digits < 3)
                        msec = msec * 10 + (*p - '0');
                    ++digits;
                    ++p;
                }
                if (digits == 0)
                    return {};
                for (int i = digits; i < 3; ++i)
                    msec *= 10;
            }
        }
    }
    // The server's "Z" is decoration on a local wall-clock time: accepted and ignored.
    if (p < end && (*p == 'Z' || *p == 'z'))
        ++p;
    if (p != end)
        return {};
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return {};
    return serverWallClock(date, time);
}

QDateTime parseServerDateTime(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    return parseServerDateTime(latin.constData(), latin.size());
}

QString formatServerDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return dateTime.date().toString(QStringLiteral("yyyy-MM-dd")) + u'T'
        + dateTime.time().toString(QStringLiteral("HH:mm:ss.zzz")) + u'Z';
}
