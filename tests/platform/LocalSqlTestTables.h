#pragma once

// Small fixture helpers shared by the LocalSql tests: build a memory table in one statement
// and read a result back as plain text, so a failing expectation prints readable values.

#include "platform/Currency.h"
#include "platform/MemTable.h"

#include <string>
#include <vector>

namespace localsqltest {

inline void defineTable(MemTable &table, const QList<FieldDef> &fields, const QList<QVariantList> &rows = {})
{
    table.close();
    table.clearFields();
    for (const FieldDef &field : fields)
        table.addField(field.name, field.type, field.size);
    table.open();
    for (const QVariantList &row : rows)
        table.appendRecord(row);
    table.first();
}

inline std::string text(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return "<null>";
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().toPlainText().toStdString();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? "true" : "false";
    return value.toString().toStdString();
}

// The values of one field over the visible rows, as text.
inline std::vector<std::string> column(const MemTable &table, const QString &field)
{
    std::vector<std::string> values;
    const int index = table.fieldIndex(field);
    if (index < 0)
        return {"<no field " + field.toStdString() + ">"};
    for (int row = 0; row < table.recordCount(); ++row)
        values.push_back(text(table.valueAt(row, index)));
    return values;
}

inline std::string fieldType(const MemTable &table, const QString &field)
{
    const int index = table.fieldIndex(field);
    return index < 0 ? "<no field>" : fieldTypeName(table.fieldDef(index).type).toStdString();
}

inline QVariant money(const char *amount)
{
    return QVariant::fromValue(*Currency::parse(QString::fromLatin1(amount)));
}

} // namespace localsqltest
