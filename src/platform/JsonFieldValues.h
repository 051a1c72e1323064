#pragma once

// Internal to MemTable's JSON fill: how a JSON value becomes a field's stored value, shared
// by the byte reader and the fill from an already parsed QJsonValue so both store the same.

#include "platform/Currency.h"
#include "platform/JsonText.h"
#include "platform/MemTableField.h"

#include <optional>

class QJsonValue;

namespace jsonfill {

constexpr int AutoStringSize = 255;     // String size of a field created from a member

// Exact decimal reading of a JSON number's text as money, halves away from zero beyond
// four decimals; exponents and very long numbers go through Currency::parse.
std::optional<Currency> currencyFromNumber(jsontext::Span raw);
// A JSON scalar (QString, qint64, double or bool, as a JSON reader gives it) as the field's
// stored value; null when it does not fit. Json fields get the JSON text of the scalar,
// except that a string is kept as its text.
QVariant scalarToField(const QVariant &scalar, FieldType type);

QVariant fieldValueFromJson(const QJsonValue &value, FieldType type);
// Whether a number with a fraction makes the field it creates an amount: its shortest
// decimal text has no exponent and at most four decimals. Decided on the number as a double,
// the one form both fill paths have: a text with more digits than a double keeps would
// otherwise make an amount on one path and a floating-point field on the other.
bool fractionMakesAmount(double value);
// The type a field created from a member gets, from the member's first value.
FieldDef inferField(const QString &name, const QJsonValue &value);
// A created field takes the type that holds every row's value: the first value that is not
// null decides (`seen` tells whether one did yet), later ones widen it: numbers to the widest
// number, texts to a memo when one is long, any other mix to text. `own` is the type the
// value would create (inferField).
void widenCreatedField(FieldDef &def, const FieldDef &own, bool *seen);
// Two members of one object naming the same field (a repeated name, or spellings that
// differ only in case): whether the incoming one fills it instead of the current one.
// A repeated spelling replaces itself, as in QJsonObject; otherwise the spelling equal
// to the field's name wins, and among the rest the first in ordinal order. Neither fill
// path can depend on the order of the members, since a parsed object keeps them sorted.
bool memberReplaces(const QString &current, const QString &incoming, const QString &fieldName);
// Compact JSON text as QJsonDocument writes it.
QString compactJsonText(const QJsonValue &value);

} // namespace jsonfill
