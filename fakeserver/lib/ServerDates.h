#pragma once

#include <QDateTime>
#include <QString>

// The ticketing server writes and reads its wall clock with a "Z" that does not mean UTC.
QString serverDateText(const QDateTime &dateTime);
// Without its zone the text reads as local time, which is what the till meant; a wall clock
// the local zone skips reads as UTC with that same wall clock.
QDateTime parseServerDate(const QString &text);
