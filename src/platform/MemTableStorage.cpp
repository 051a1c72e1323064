// MemTable: our own storage format, for tables kept between runs.
//
// {"table": name, "fields": [{"name", "type", "size", "calculated"[, "default"]}],
//  "rows": [[value, ...], ...]}: all rows, not only the visible ones. Values are typed so a
// round trip is exact: Currency as its exact decimal text, DateTime as wall-clock text,
// LargeInt as a 64-bit integer, Float as the shortest text that reads back the same, nulls
// as null.

#include "platform/MemTable.h"

#include "platform/AtomicFile.h"
#include "platform/MemTableStore.h"
#include "platform/ServerDateTime.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace {

// A null value becomes JSON null whatever the type. Floats that are not finite, including NaN, are
// written as text, which storedFromJson reads back.
QJsonValue storedToJson(const QVariant &stored, FieldType type)
{
    if (storedIsNull(stored))
        return QJsonValue(QJsonValue::Null);
    switch (type) {
    case FieldType::Integer: return QJsonValue(stored.toInt());
    case FieldType::LargeInt: return QJsonValue(stored.toLongLong());
    case FieldType::Boolean: return QJsonValue(stored.toBool());
    case FieldType::Float: {
        const double d = stored.toDouble();
        // JSON has no infinities; keep them as text so they survive.
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QString::number(d));
    }
    case FieldType::Currency: return QJsonValue(stored.value<Currency>().toPlainText());
    case FieldType::DateTime: return QJsonValue(formatServerDateTime(stored.toDateTime()));
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Json: return QJsonValue(stored.toString());
    }
    // Reached only for a type value outside the cases above.
    return QJsonValue(QJsonValue::Null);
}

// The output is reset first, and JSON null is accepted for every type as a null value. Every other
// value must have the JSON kind its type expects, or false is returned.
bool storedFromJson(const QJsonValue &json, FieldType type, QVariant *out)
{
    *out = QVariant();
    if (json.isNull())
        return true;
    switch (type) {
    case FieldType::Integer: {
        if (!json.isDouble())
            return false;
        // toInteger returns the fallback for a non-integral number such as 1.5, and that fallback
        // lies outside int range, so fractions fail the range check along with values like
        // 3000000000.
        const qint64 n = json.toInteger(std::numeric_limits<qint64>::min());
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return false;
        *out = QVariant(int(n));
        return true;
    }
    case FieldType::LargeInt:
        // Accepts only a number that Qt holds as a 64-bit integer, so 2.5 is rejected.
        if (!json.isDouble() || json.toVariant().typeId() != QMetaType::LongLong)
            return false;
        *out = QVariant(json.toInteger());
        return true;
    case FieldType::Boolean:
        if (!json.isBool())
            return false;
        *out = QVariant(json.toBool());
        return true;
    case FieldType::Float:
        // The string form reads back the text that storedToJson writes for values that are not
        // finite.
        if (json.isString()) {
            bool ok = false;
            const double d = json.toString().toDouble(&ok);
            *out = QVariant(d);
            return ok;
        }
        if (!json.isDouble())
            return false;
        *out = QVariant(json.toDouble());
        return true;
    case FieldType::Currency: {
        // toString on a non-string gives an empty text, so the kind check after the parse still
        // rejects it.
        const auto c = Currency::parse(json.toString());
        if (!json.isString() || !c)
            return false;
        *out = QVariant::fromValue(*c);
        return true;
    }
    case FieldType::DateTime: {
        const QDateTime dt = parseServerDateTime(json.toString());
        if (!json.isString() || !dt.isValid())
            return false;
        *out = QVariant(dt);
        return true;
    }
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Json:
        if (!json.isString())
            return false;
        *out = QVariant(json.toString());
        return true;
    }
    return false;
}

// Always returns false so callers can return its result directly. The error pointer may be null.
bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

// Writes every stored row, including those the filter hides, and an "active" flag. A default is
// written only when it is non-null and the defaults list reaches that field.
QByteArray MemTable::saveToJson() const
{
    const QList<FieldDef> &fields = m_store->fields;
    QJsonArray fieldArray;
    for (int i = 0; i < fields.size(); ++i) {
        QJsonObject def{{QStringLiteral("name"), fields[i].name},
                        {QStringLiteral("type"), fieldTypeName(fields[i].type)},
                        {QStringLiteral("size"), fields[i].size},
                        {QStringLiteral("calculated"), fields[i].calculated}};
        if (i < m_store->defaults.size() && !storedIsNull(m_store->defaults[i]))
            def.insert(QStringLiteral("default"), storedToJson(m_store->defaults[i], fields[i].type));
        fieldArray.append(def);
    }
    QJsonArray rowArray;
    for (const auto &row : m_store->rows) {
        QJsonArray values;
        for (int i = 0; i < fields.size(); ++i)
            values.append(storedToJson(row->values[i], fields[i].type));
        rowArray.append(values);
    }
    const QJsonObject root{{QStringLiteral("table"), m_name},
                           {QStringLiteral("active"), m_store->active},
                           {QStringLiteral("fields"), fieldArray},
                           {QStringLiteral("rows"), rowArray}};
    // QJsonDocument reads a U+FEFF that opens a string as a byte order mark and drops it, so
    // a name or text starting with one would come back without it (an empty name, a table
    // that no longer loads). As an escape it reads back as the character it is; in JSON text
    // the character can only stand inside a string, so every one is escaped.
    QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
    json.replace("\xEF\xBB\xBF", "\\ufeff");
    return json;
}

// Fields, defaults and rows are built in locals and handed to replaceRows only after everything
// has been checked, so any failure leaves the table as it was.
bool MemTable::loadFromJson(const QByteArray &data, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failWith(error, parseError.errorString() + QStringLiteral(" at offset %1").arg(parseError.offset));
    // A root that is not an object reads as an empty object and fails the check below.
    const QJsonObject root = document.object();
    if (!root.value(QStringLiteral("fields")).isArray() || !root.value(QStringLiteral("rows")).isArray())
        return failWith(error, QStringLiteral("not a stored memory table"));

    QList<FieldDef> fields;
    QVariantList defaults;
    for (const QJsonValue &value : root.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject def = value.toObject();
        FieldDef field;
        field.name = def.value(QStringLiteral("name")).toString();
        if (field.name.isEmpty() || !fieldTypeFromName(def.value(QStringLiteral("type")).toString(), &field.type))
            return failWith(error, QStringLiteral("invalid field definition %1").arg(fields.size() + 1));
        // A missing size reads as 0 and a missing calculated flag as false.
        field.size = def.value(QStringLiteral("size")).toInt();
        field.calculated = def.value(QStringLiteral("calculated")).toBool();
        QVariant defaultValue;
        if (def.contains(QStringLiteral("default"))
            && !storedFromJson(def.value(QStringLiteral("default")), field.type, &defaultValue))
            return failWith(error, QStringLiteral("invalid default of field %1").arg(field.name));
        fields.append(field);
        defaults.append(defaultValue);
    }

    RowList rows;
    const QJsonArray rowArray = root.value(QStringLiteral("rows")).toArray();
    rows.reserve(size_t(rowArray.size()));
    for (qsizetype r = 0; r < rowArray.size(); ++r) {
        const QJsonArray values = rowArray[r].toArray();
        // Each row must hold exactly one value per field. Row numbers in messages count from 1.
        if (values.size() != fields.size())
            return failWith(error, QStringLiteral("row %1 has %2 values for %3 fields").arg(r + 1).arg(values.size()).arg(fields.size()));
        auto row = std::make_unique<MemTableRow>();
        row->values.resize(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            if (!storedFromJson(values[i], fields[i].type, &row->values[i]))
                return failWith(error, QStringLiteral("row %1: invalid value for field %2").arg(r + 1).arg(fields[i].name));
        rows.push_back(std::move(row));
    }
    // The stored name is used only when the table has no name of its own.
    if (m_name.isEmpty())
        m_name = root.value(QStringLiteral("table")).toString();
    replaceRows(&fields, &defaults, std::move(rows));
    // A file without an "active" key loads as open; otherwise the table is closed after its rows
    // are replaced.
    if (!root.value(QStringLiteral("active")).toBool(true))
        close();
    return true;
}

bool MemTable::saveToFile(const QString &path, QString *error) const
{
    QString reason;
    // The writer's reason is passed to the caller as the error text.
    if (!writeFileAtomically(path, saveToJson(), &reason))
        return failWith(error, reason);
    return true;
}

bool MemTable::loadFromFile(const QString &path, QString *error)
{
    QFile file(path);
    // When the file cannot be opened, QFile's error text is reported; otherwise the whole file is
    // read and parsed.
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, file.errorString());
    return loadFromJson(file.readAll(), error);
}
