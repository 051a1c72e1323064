/*
 * Turns JSON values into the stored values of MemTable fields and decides the types of fields
 * created from JSON members. The byte reader and the fill from a parsed QJsonValue both send
 * scalars through scalarToField and amounts through currencyFromNumber or Currency::parse. Both
 * type created fields by the same rules and widen them with widenCreatedField, so either path
 * stores the same value for the same text. memberReplaces settles which of several same-named
 * members fills a field, independent of member order.
 */
#include "platform/JsonFieldValues.h"

#include "platform/ServerDateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <limits>

namespace jsonfill {

using jsontext::isDigit;

// Exact decimal reading of a JSON number as money, halves away from zero beyond four
// decimals; the unusual forms (exponents, very long numbers) go through Currency::parse.
std::optional<Currency> currencyFromNumber(jsontext::Span raw)
{
    // Reads raw.begin at once: raw is expected to hold a JSON number's text, at least one
    // character long.
    const char *p = raw.begin;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    qint64 whole = 0;
    int digits = 0;
    while (p < raw.end && isDigit(*p)) {
        whole = whole * 10 + (*p++ - '0');
        // More than 14 whole digits goes to Currency::parse with the whole text, which then judges
        // the range; this also bounds whole before it is scaled.
        if (++digits > 14)
            return Currency::parse(QString::fromLatin1(raw.begin, raw.size()));
    }
    qint64 fraction = 0;
    int decimals = 0;
    bool roundUp = false;
    if (p < raw.end && *p == '.') {
        ++p;
        while (p < raw.end && isDigit(*p)) {
            // Only four decimals are kept; the fifth decides rounding and later digits are
            // ignored. So "1.23456" keeps 2345 and rounds up on the 6 to 1.2346, while "1.23449"
            // gives 1.2344.
            if (decimals < 4) {
                fraction = fraction * 10 + (*p - '0');
                ++decimals;
            } else if (decimals == 4) {
                roundUp = *p >= '5';
                ++decimals;
            }
            ++p;
        }
    }
    // Anything left over, such as an exponent, sends the whole text to Currency::parse.
    if (p != raw.end)
        return Currency::parse(QString::fromLatin1(raw.begin, raw.size()));
    // Pads the fraction to four digits: "2.5" has fraction 5 with one decimal, which becomes 5000,
    // so the value is 2 * Scale + 5000.
    for (int i = std::min(decimals, 4); i < 4; ++i)
        fraction *= 10;
    // Rounding adds to the magnitude before the sign is applied, which is what makes a half round
    // away from zero: "-0.00005" becomes -1 in raw units.
    qint64 value = whole * Currency::Scale + fraction + (roundUp ? 1 : 0);
    return Currency::fromRaw(negative ? -value : value);
}

QVariant scalarToField(const QVariant &scalar, FieldType type)
{
    switch (type) {
    case FieldType::Json:
        switch (scalar.typeId()) {
        // A Json field gets booleans and doubles as their JSON text; anything else, a string
        // included, as its toString text.
        case QMetaType::Bool: return QVariant(scalar.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        case QMetaType::Double: return QVariant(QString::fromLatin1(jsontext::doubleText(scalar.toDouble())));
        default: return QVariant(scalar.toString());
        }
    case FieldType::Currency:
        switch (scalar.typeId()) {
        // Doubles go through their shortest text, so the decimal read is the one the JSON wrote
        // rather than the binary expansion of the double. A qint64 or a string is parsed as its
        // text, and booleans or other types give null.
        case QMetaType::Double:
        case QMetaType::LongLong:
        case QMetaType::QString: {
            // Through the number's shortest text, as Currency::fromDouble, but an amount out
            // of range is null rather than zero.
            const auto c = Currency::parse(scalar.typeId() == QMetaType::Double
                                               ? QString::number(scalar.toDouble(), 'g', QLocale::FloatingPointShortest)
                                               : scalar.toString());
            return c ? QVariant::fromValue(*c) : QVariant();
        }
        default: return {};
        }
    case FieldType::DateTime: {
        // Only strings are read, by parseServerDateTime; any other scalar, or a text that does not
        // parse, stores null.
        if (scalar.typeId() != QMetaType::QString)
            return {};
        const QDateTime dt = parseServerDateTime(scalar.toString());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    default:
        return convertToFieldType(scalar, type);
    }
}

// Example: field "Name" with members "name" then "NAME". The incoming spelling differs from the
// current one and from the field name, and the current one is not the field name either. "NAME"
// sorts before "name" ordinally (capitals have lower code units), so "NAME" replaces it. Had the
// current spelling been "Name", it would have stayed.
bool memberReplaces(const QString &current, const QString &incoming, const QString &fieldName)
{
    if (incoming == current || incoming == fieldName)
        return true;
    if (current == fieldName)
        return false;
    return incoming < current;
}

void widenCreatedField(FieldDef &def, const FieldDef &own, bool *seen)
{
    // The first value that is not null sets type and size outright.
    if (!*seen) {
        *seen = true;
        def.type = own.type;
        def.size = own.size;
        return;
    }
    if (def.type == own.type)
        return;
    // Only numeric types rank, Integer < LargeInt < Currency < Float: Integer then Currency gives
    // Currency, and Currency then Float gives Float.
    auto rank = [](FieldType t) {
        switch (t) {
        case FieldType::Integer: return 0;
        case FieldType::LargeInt: return 1;
        case FieldType::Currency: return 2;
        case FieldType::Float: return 3;
        default: return -1;
        }
    };
    if (rank(def.type) >= 0 && rank(own.type) >= 0) {
        if (rank(own.type) > rank(def.type))
            def.type = own.type;
    } else if ((def.type == FieldType::String && own.type == FieldType::Memo)
               || (def.type == FieldType::Memo && own.type == FieldType::String)) {
        // A mix of String and Memo becomes a Memo of size 0, the size inferField gives a memo.
        def.type = FieldType::Memo;
        def.size = 0;
    } else if (def.type != FieldType::Memo) {
        // Any other mix falls back to a String of AutoStringSize, unless the field is already a
        // Memo: Boolean then Integer gives String, while Memo then Integer stays Memo.
        def.type = FieldType::String;
        def.size = AutoStringSize;
    }
}

QString compactJsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Only objects and arrays have a text here; a scalar gives an empty string.
    return {};
}

QVariant fieldValueFromJson(const QJsonValue &value, FieldType type)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // Null and undefined store null whatever the field type.
        return {};
    case QJsonValue::Object:
    case QJsonValue::Array:
        // A container fits only a Json, String or Memo field, as compact text; any other type
        // stores null.
        if (type == FieldType::Json || type == FieldType::String || type == FieldType::Memo)
            return QVariant(compactJsonText(value));
        return {};
    case QJsonValue::Bool:
        // A boolean goes straight into a Boolean field. Any other type gets it through
        // scalarToField, so a Json field gets "true" or "false".
        return type == FieldType::Boolean ? QVariant(value.toBool()) : scalarToField(QVariant(value.toBool()), type);
    case QJsonValue::String:
        return scalarToField(QVariant(value.toString()), type);
    case QJsonValue::Double: {
        // Integers stay integers (QJsonValue keeps 64-bit integers exactly).
        return scalarToField(value.toVariant(), type);
    }
    }
    return {};
}

bool fractionMakesAmount(double value)
{
    // A fraction is a decimal, held exactly (money is never a double), unless it has more
    // decimals than Currency keeps.
    const QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    return !text.contains(u'e') && (point < 0 || text.size() - point - 1 <= 4) && Currency::parse(text).has_value();
}

FieldDef inferField(const QString &name, const QJsonValue &value)
{
    FieldDef def;
    def.name = name;
    switch (value.type()) {
    case QJsonValue::Bool:
        def.type = FieldType::Boolean;
        break;
    case QJsonValue::Double: {
        const QVariant number = value.toVariant();
        // A Double variant is a fraction. Any other variant type is read as a qint64, and a whole
        // number outside int's range, such as 3000000000, makes a LargeInt.
        if (number.typeId() == QMetaType::Double) {
            def.type = fractionMakesAmount(number.toDouble()) ? FieldType::Currency : FieldType::Float;
        } else {
            const qint64 n = number.toLongLong();
            def.type = (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                           ? FieldType::LargeInt : FieldType::Integer;
        }
        break;
    }
    case QJsonValue::String: {
        const qsizetype length = value.toString().size();
        // Length counts UTF-16 code units. Over 255 makes a Memo of size 0; a text of exactly 255
        // still makes a String of AutoStringSize.
        def.type = length > AutoStringSize ? FieldType::Memo : FieldType::String;
        def.size = length > AutoStringSize ? 0 : AutoStringSize;
        break;
    }
    case QJsonValue::Object:
    case QJsonValue::Array:
        def.type = FieldType::Json;
        break;
    default:
        // Null or undefined creates a String of AutoStringSize.
        def.type = FieldType::String;
        def.size = AutoStringSize;
        break;
    }
    return def;
}

} // namespace jsonfill
