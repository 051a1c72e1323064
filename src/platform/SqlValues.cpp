/*
 * Maps a Qt value to an SQLite storage class by its runtime type id. The registered Currency type
 * is checked before the switch, because a user type has no case of its own there.
 */
#include "platform/SqlValues.h"

#include "platform/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <limits>

namespace sqlvalues {

QVariant toSqlStorage(const QVariant &value)
{
    // An invalid QVariant and a null one both become NULL, so a null QString or QDateTime never
    // reaches the switch.
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    if (type == qMetaTypeId<Currency>())
        return value.value<Currency>().toDouble();
    switch (type) {
    case QMetaType::Bool:
        return qint64(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        // A value above qint64's maximum, such as 2^63, would turn negative as qint64, so it is
        // stored as a real, which is not exact past 2^53.
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return double(unsignedValue);
        return qint64(unsignedValue);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // The wall clock as written, never converted between zones.
        return dateTime.isValid() ? QVariant(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))) : QVariant();
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QString:
        return value.toString();
    // Any type without a case is stored as QVariant's text conversion, which is an empty string
    // for a type it cannot convert.
    default:
        return value.toString();
    }
}

} // namespace sqlvalues
