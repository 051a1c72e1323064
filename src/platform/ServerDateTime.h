#pragma once

#include <QDateTime>
#include <QString>

// The server writes local wall-clock times with a "Z" that does not mean UTC. These two are
// the only place the project reads and writes that text; the wall clock is never converted.

// Reads "2026-12-12T20:00:00", "...00.000Z", "...00Z", "2026-12-12 20:00", "2026-12-12" as a
// local date-time with that wall clock. Invalid QDateTime when the text is not readable.
QDateTime parseServerDateTime(const QString &text);
QDateTime parseServerDateTime(const char *text, qsizetype length);

// "yyyy-MM-ddTHH:mm:ss.zzzZ" of the wall clock; "" for an invalid date-time.
QString formatServerDateTime(const QDateTime &dateTime);
