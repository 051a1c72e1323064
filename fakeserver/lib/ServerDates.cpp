#include "ServerDates.h"

QString serverDateText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    return dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QDateTime parseServerDate(const QString &text)
{
    QString wallClock = text.trimmed();
    if (wallClock.endsWith(u'Z'))
        wallClock.chop(1);
    QDateTime dateTime = QDateTime::fromString(wallClock, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(wallClock, Qt::ISODate);
    return dateTime;
}
