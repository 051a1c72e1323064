/*
 * Turns a stored field value into a typed C++ value and puts two stored values of one field in
 * order. Each read either takes the stored value as it is, when it already holds the field's type
 * (the Integer and Boolean fast paths), or goes through convertedOr. convertedOr maps a null
 * value, and a conversion that comes back null, to the type's default-constructed value.
 * compareStored places nulls before every non-null value, then compares by the field's type and
 * always answers -1, 0 or 1.
 */
#include "platform/MemTableValues.h"

namespace memtablevalues {

namespace {

// A null stored value, or one that convertToFieldType cannot turn into the target type, gives T():
// 0 for int, false for bool, an invalid QDateTime.
template <typename T>
T convertedOr(const QVariant &stored, FieldType target)
{
    if (storedIsNull(stored))
        return T();
    const QVariant converted = convertToFieldType(stored, target);
    return storedIsNull(converted) ? T() : converted.value<T>();
}

// Stored strings are QStrings; the fallback only guards against a foreign value.
const QString &stringOf(const QVariant &v, QString &scratch)
{
    // Borrowing the QString inside the variant saves a string copy on each comparison; scratch
    // holds a converted value only, and the caller must keep it alive as long as the returned
    // reference is used.
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    scratch = v.toString();
    return scratch;
}

template <typename T>
int threeWay(const T &a, const T &b)
{
    // Uses only operator<, so a=2, b=5 gives -1, a=5, b=2 gives 1, and values neither of which is
    // less than the other give 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QString readString(const QVariant &stored, FieldType type) { return fieldValueToString(stored, type); }

int readInteger(const QVariant &stored, FieldType type)
{
    // The fast path needs both an Integer field and a valid variant; an invalid variant goes
    // through convertedOr and reads as 0.
    return type == FieldType::Integer && stored.isValid() ? stored.toInt() : convertedOr<int>(stored, FieldType::Integer);
}

qint64 readLargeInt(const QVariant &stored, FieldType type)
{
    // Always converts to LargeInt, whatever the field's own type is.
    return convertedOr<qint64>(stored, FieldType::LargeInt);
}

bool readBoolean(const QVariant &stored, FieldType type)
{
    return type == FieldType::Boolean && stored.isValid() ? stored.toBool() : convertedOr<bool>(stored, FieldType::Boolean);
}

double readFloat(const QVariant &stored, FieldType type) { return convertedOr<double>(stored, FieldType::Float); }

// A Float read as money is rounded to four decimals once (Currency::fromDouble).
Currency readCurrency(const QVariant &stored, FieldType type) { return convertedOr<Currency>(stored, FieldType::Currency); }

QDateTime readDateTime(const QVariant &stored, FieldType type) { return convertedOr<QDateTime>(stored, FieldType::DateTime); }

int compareStored(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive)
{
    const bool aNull = storedIsNull(a), bNull = storedIsNull(b);
    // Null ordering: a null and b 5 gives -1, a 5 and b null gives 1, and two nulls compare equal
    // before the type is looked at.
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    switch (type) {
    case FieldType::Integer:
        return threeWay(a.toInt(), b.toInt());
    case FieldType::LargeInt:
        return threeWay(a.toLongLong(), b.toLongLong());
    case FieldType::Boolean:
        // Compared as ints, so false sorts before true.
        return threeWay(int(a.toBool()), int(b.toBool()));
    case FieldType::Float:
        return threeWay(a.toDouble(), b.toDouble());
    case FieldType::Currency:
        // Compares the raw() values, not doubles, so two amounts that differ only below double
        // precision still order correctly.
        return threeWay(a.value<Currency>().raw(), b.value<Currency>().raw());
    case FieldType::DateTime:
        return compareWallClock(a.toDateTime(), b.toDateTime());
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Json: {
        QString scratchA, scratchB;
        const int c = QString::compare(stringOf(a, scratchA), stringOf(b, scratchB),
                                       caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        // QString::compare may return any magnitude; it is clamped here to match the -1/0/1 of the
        // other cases.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    // Reached only for a FieldType outside the cases above, which then compares as equal.
    return 0;
}

} // namespace memtablevalues
