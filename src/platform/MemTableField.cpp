/*
 * Converts any QVariant into the stored type of a memory-table field, and turns stored values back
 * into text. convertToFieldType handles null input and JSON null first, unwraps other QJsonValues,
 * then picks a reader per FieldType (toWholeNumber, toBoolean, toFloat, toCurrency,
 * compactJsonText). A reader that cannot use the input gives nullopt, and that becomes an invalid
 * QVariant with the optional ok flag set false. fieldTypeName and fieldTypeFromName both walk the
 * one typeNames table, so an entry added there serves both directions.
 */
#include "platform/MemTableField.h"

#include "platform/Currency.h"
#include "platform/ServerDateTime.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// Pairs each FieldType with the name that fieldTypeName returns and fieldTypeFromName matches;
// both search it linearly, so order does not matter.
struct TypeName { FieldType type; const char *name; };
constexpr TypeName typeNames[] = {
    {FieldType::Integer, "Integer"}, {FieldType::LargeInt, "LargeInt"}, {FieldType::String, "String"},
    {FieldType::Boolean, "Boolean"}, {FieldType::Float, "Float"}, {FieldType::Currency, "Currency"},
    {FieldType::DateTime, "DateTime"}, {FieldType::Memo, "Memo"}, {FieldType::Json, "Json"},
};

// Reads a value as qint64 without wrapping: unsigned values above the qint64 maximum, and
// non-finite or too-large doubles, give nullopt. Doubles round half away from zero through
// llround, so 2.5 gives 3 and -2.5 gives -3.
std::optional<qint64> toWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULongLong: case QMetaType::ULong: {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    case QMetaType::Double: case QMetaType::Float: {
        const double d = value.toDouble();
        // 9.2e18 lies just below the qint64 maximum (about 9.22e18), so the value llround returns
        // always fits.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(std::llround(d));
    }
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().dividedBy(Currency::Scale).raw();   // halves away from zero
    // The whole-number parse comes first so a long digit string keeps full precision; a double
    // parse follows only when it fails, so "2.5" becomes 3.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (ok)
            return v;
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18)
            return qint64(std::llround(d));
    }
    return std::nullopt;
}

// Text must be one of the fixed words (trimmed, any case) and never falls through to number
// parsing, so the text "2" fails while the number 2 reads as true.
std::optional<bool> toBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"t" || text == u"1" || text == u"yes" || text == u"y" || text == u"ja")
            return true;
        if (text == u"false" || text == u"f" || text == u"0" || text == u"no" || text == u"n" || text == u"nee")
            return false;
        return std::nullopt;
    }
    if (value.metaType() == QMetaType::fromType<Currency>())
        return !value.value<Currency>().isZero();
    if (const auto n = toWholeNumber(value))
        return *n != 0;
    return std::nullopt;
}

// Text is parsed with a dot first. If that fails and the text has no dot and exactly one comma,
// the comma is read as the decimal point: "3,5" gives 3.5, "1,234" gives 1.234, and "1,2,3" still
// fails.
std::optional<double> toFloat(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toDouble();
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        QString text = value.toString().trimmed();
        bool ok = false;
        double d = text.toDouble(&ok);
        if (!ok && !text.contains(u'.') && text.count(u',') == 1)
            d = text.replace(u',', u'.').toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    // Any other type, such as integers, goes through QVariant's own double conversion and its ok
    // flag.
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Booleans are refused outright even though other whole numbers are accepted, so true never
// becomes a currency amount. Integer types go through toWholeNumber and then Currency::fromUnits.
std::optional<Currency> toCurrency(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        return Currency::fromDouble(value.toDouble());
    case QMetaType::QString: case QMetaType::QByteArray:
        return Currency::parse(value.toString());
    case QMetaType::Bool:
        return std::nullopt;
    default:
        break;
    }
    if (const auto n = toWholeNumber(value))
        return Currency::fromUnits(*n);
    return std::nullopt;
}

// Strings pass through unquoted and unchecked, so the text abc is stored as abc and not as a
// quoted JSON string. Objects, arrays, maps and lists are serialized compactly, and a QJsonValue
// is unwrapped and sent back through this function.
QString compactJsonText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QJsonObject:
        return QString::fromUtf8(QJsonDocument(value.toJsonObject()).toJson(QJsonDocument::Compact));
    case QMetaType::QJsonArray:
        return QString::fromUtf8(QJsonDocument(value.toJsonArray()).toJson(QJsonDocument::Compact));
    case QMetaType::QJsonDocument:
        return QString::fromUtf8(value.toJsonDocument().toJson(QJsonDocument::Compact));
    case QMetaType::QVariantMap: case QMetaType::QVariantHash:
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact));
    case QMetaType::QVariantList: case QMetaType::QStringList:
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(value.toList())).toJson(QJsonDocument::Compact));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double: case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QJsonValue: {
        const QJsonValue v = value.toJsonValue();
        if (v.isObject())
            return compactJsonText(QVariant(v.toObject()));
        if (v.isArray())
            return compactJsonText(QVariant(v.toArray()));
        if (v.isString())
            return v.toString();
        if (v.isBool())
            return compactJsonText(QVariant(v.toBool()));
        if (v.isDouble())
            return compactJsonText(v.toVariant());
        // Only JSON null or undefined gets here; convertToFieldType already turns those into null
        // before calling.
        return {};
    }
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toPlainText();
    return value.toString();
}

} // namespace

// An enum value missing from the table gives "String".
QString fieldTypeName(FieldType type)
{
    for (const auto &entry : typeNames)
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("String");
}

// On failure *type is left unchanged; type must not be null.
bool fieldTypeFromName(const QString &name, FieldType *type)
{
    for (const auto &entry : typeNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

bool storedIsNull(const QVariant &stored)
{
    return !stored.isValid() || stored.isNull();
}

// ok is set true first, so the null results below count as success. A QJsonValue is unwrapped for
// every type except Json, which keeps it so compactJsonText can serialize objects and arrays.
QVariant convertToFieldType(const QVariant &value, FieldType type, bool *ok)
{
    if (ok)
        *ok = true;
    if (storedIsNull(value))
        return {};
    if (value.typeId() == QMetaType::QJsonValue) {
        const QJsonValue json = value.toJsonValue();
        if (json.isNull() || json.isUndefined())
            return {};
        if (type != FieldType::Json)
            return convertToFieldType(json.toVariant(), type, ok);
    }

    auto failed = [ok]() {
        if (ok)
            *ok = false;
        return QVariant();
    };

    switch (type) {
    case FieldType::Integer: {
        // When the value already has the stored type it is returned unchanged. Otherwise the range
        // check stops wrapping: 3000000000 fails for Integer but fits LargeInt.
        if (value.typeId() == QMetaType::Int)
            return value;
        const auto n = toWholeNumber(value);
        if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
            return failed();
        return QVariant(int(*n));
    }
    case FieldType::LargeInt: {
        if (value.typeId() == QMetaType::LongLong)
            return value;
        const auto n = toWholeNumber(value);
        return n ? QVariant(qint64(*n)) : failed();
    }
    case FieldType::Boolean: {
        const auto b = toBoolean(value);
        return b ? QVariant(*b) : failed();
    }
    case FieldType::Float: {
        if (value.typeId() == QMetaType::Double)
            return value;
        const auto d = toFloat(value);
        return d ? QVariant(*d) : failed();
    }
    case FieldType::Currency: {
        const auto c = toCurrency(value);
        return c ? QVariant::fromValue(*c) : failed();
    }
    case FieldType::DateTime: {
        if (value.typeId() == QMetaType::QDateTime) {
            // Keep the wall clock whatever time zone the given value carries: never convert.
            const QDateTime dt = value.toDateTime();
            if (!dt.isValid())
                return failed();
            // A value carrying UTC or an offset is rebuilt from its own date and time fields, so
            // 10:00 UTC is stored as 10:00 local wall clock.
            if (dt.timeSpec() == Qt::LocalTime)
                return value;
            return QVariant(serverWallClock(dt.date(), dt.time()));
        }
        if (value.typeId() == QMetaType::QDate) {
            const QDate d = value.toDate();
            return d.isValid() ? QVariant(serverWallClock(d, QTime(0, 0))) : failed();
        }
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
            const QString text = value.toString();
            // Blank text is a null DateTime with ok still true, not a failure.
            if (text.trimmed().isEmpty())
                return {};
            const QDateTime dt = parseServerDateTime(text);
            return dt.isValid() ? QVariant(dt) : failed();
        }
        return failed();
    }
    case FieldType::String:
    case FieldType::Memo:
        if (value.typeId() == QMetaType::QString)
            return value;
        // Booleans become "True"/"False" and DateTimes go through fieldValueToString, so a text
        // field gets the same wording that displaying the typed field would give.
        if (value.typeId() == QMetaType::Bool)
            return QVariant(value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        if (value.metaType() == QMetaType::fromType<Currency>())
            return QVariant(value.value<Currency>().toPlainText());
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(fieldValueToString(value, FieldType::DateTime));
        if (value.canConvert<QString>())
            return QVariant(value.toString());
        return failed();
    case FieldType::Json:
        // Json accepts any non-null value and never fails.
        return QVariant(compactJsonText(value));
    }
    // Reached only for a FieldType value outside the enumerators above.
    return failed();
}

// Expects stored to already hold the field's type, as convertToFieldType produces. Float uses the
// shortest text that reads back to the same double, so 0.1 gives "0.1".
QString fieldValueToString(const QVariant &stored, FieldType type)
{
    if (storedIsNull(stored))
        return {};
    switch (type) {
    case FieldType::Boolean:
        return stored.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Currency:
        return stored.value<Currency>().toPlainText();
    case FieldType::DateTime:
        return stored.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::Float:
        return QString::number(stored.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return stored.toString();
    }
}
