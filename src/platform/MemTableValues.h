#pragma once

// Internal to MemTable: typed reads and ordering of stored values, shared by the table,
// its record views and the filter evaluator.

#include "platform/Currency.h"
#include "platform/MemTableField.h"

#include <QDateTime>

namespace memtablevalues {

// Typed reads of a stored value: null gives the empty/zero value; other types are converted.
QString readString(const QVariant &stored, FieldType type);
int readInteger(const QVariant &stored, FieldType type);
qint64 readLargeInt(const QVariant &stored, FieldType type);
bool readBoolean(const QVariant &stored, FieldType type);
double readFloat(const QVariant &stored, FieldType type);
Currency readCurrency(const QVariant &stored, FieldType type);
QDateTime readDateTime(const QVariant &stored, FieldType type);

// Orders two stored values of one field: nulls first, strings ordinal (optionally without
// regard to case), date-times by wall clock.
int compareStored(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive);

// Wall-clock order of two local date-times, without a time-zone lookup per comparison.
inline int compareWallClock(const QDateTime &a, const QDateTime &b)
{
    const QDate da = a.date(), db = b.date();
    if (da != db)
        return da < db ? -1 : 1;
    const QTime ta = a.time(), tb = b.time();
    return ta == tb ? 0 : (ta < tb ? -1 : 1);
}

} // namespace memtablevalues
