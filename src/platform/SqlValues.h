#pragma once

#include <QString>
#include <QVariant>

// The values a MemTable holds (or a caller binds) in the storage classes SQLite knows: NULL,
// 64-bit integer, real, text, blob. The way back needs nothing of its own: a result table's
// appendRecord converts a stored value to its field's type like every other path into a table.
namespace sqlvalues {

// The SQL storage form of a Qt value: an invalid QVariant (NULL), qint64, double, QString
// or QByteArray. Booleans become 1/0, Currency a real (an exact amount in ten-thousandths
// survives the trip because the way back rounds to four decimals), date-times wall-clock text
// "yyyy-MM-dd HH:mm:ss.zzz", which sorts and compares as text and parseServerDateTime reads.
QVariant toSqlStorage(const QVariant &value);

} // namespace sqlvalues
