#pragma once

#include <QDateTime>
#include <QString>

// The server writes local wall-clock times with a "Z" that does not mean UTC. These two are
// the only place the project reads and writes that text; the wall clock is never converted.

// The date-time that holds a wall clock of the server: a local date-time, except for a wall
// clock the local zone skips (the hour the clocks go forward, 02:00 to 02:59 on the last
// Sunday of March in Europe/Amsterdam). The server still writes such times; a local date-time
// would be invalid, so they are held at the offset in force just before the change: their
// date() and time() read the server's wall clock, and compared with a local time they stand
// in the hour after the change. Valid whenever date and time are.
QDateTime serverWallClock(QDate date, QTime time);

// Reads "2026-12-12T20:00:00", "...00.000Z", "...00Z", "2026-12-12 20:00", "2026-12-12" as a
// wall-clock date-time (serverWallClock). Invalid QDateTime when the text is not readable.
QDateTime parseServerDateTime(const QString &text);
QDateTime parseServerDateTime(const char *text, qsizetype length);

// "yyyy-MM-ddTHH:mm:ss.zzzZ" of the wall clock; "" for an invalid date-time.
QString formatServerDateTime(const QDateTime &dateTime);
