#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Field types of a memory table and the conversions every path into a table shares
// (setValue, appendRecord, JSON fill, load), so a value always has its field's type.
//
// Stored value types: Integer -> int, LargeInt -> qint64, String/Memo -> QString,
// Boolean -> bool, Float -> double, Currency -> Currency, DateTime -> QDateTime (local
// wall clock), Json -> QString of compact JSON text. Null is an invalid QVariant.
enum class FieldType { Integer, LargeInt, String, Boolean, Float, Currency, DateTime, Memo, Json };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;              // the declared text length, informational; never truncates
    bool calculated = false;
};

QString fieldTypeName(FieldType type);
// Accepts the names fieldTypeName gives, without regard to case.
bool fieldTypeFromName(const QString &name, FieldType *type);

// Converts a value to the field's stored type. A null/invalid input gives null. Returns
// null and sets *ok false when the value cannot be read as that type (e.g. "abc" into an
// Integer). Currency accepts Currency, integers, numeric texts and doubles (rounded to four
// decimals once). DateTime accepts QDateTime (wall clock kept, never converted), QDate and
// the server's texts.
QVariant convertToFieldType(const QVariant &value, FieldType type, bool *ok = nullptr);

// A stored value as text: null gives "", Boolean "True"/"False",
// Currency its plain text ("1234.5"), DateTime "yyyy-MM-dd HH:mm:ss", Float its shortest text.
QString fieldValueToString(const QVariant &stored, FieldType type);

bool storedIsNull(const QVariant &stored);
