// MemTable: filling from a server answer.

#include "platform/MemTable.h"

#include "platform/JsonFieldValues.h"
#include "platform/JsonFillReader.h"
#include "platform/MemTableStore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace {

QStringList rootPath(const QString &rootElement)
{
    return rootElement.split(u'.', Qt::SkipEmptyParts);
}

// Field per member name; an answer repeats the same few names thousands of times.
class MemberFields {
public:
    MemberFields(QList<FieldDef> &fields, bool autoCreate) : m_fields(fields), m_autoCreate(autoCreate) {}

    int fieldOf(const QString &member, const QJsonValue &value, bool firstObject)
    {
        const auto it = m_cache.constFind(member);
        if (it != m_cache.constEnd())
            return it.value();
        int field = -1;
        for (int i = 0; i < m_fields.size() && field < 0; ++i)
            if (m_fields[i].name.compare(member, Qt::CaseInsensitive) == 0)
                field = m_fields[i].calculated ? -2 : i;
        // A field needs a name: a member named "" is no column anyone can address or store.
        if (field == -1 && m_autoCreate && firstObject && !member.isEmpty()) {
            m_fields.append(jsonfill::inferField(member, value));
            field = int(m_fields.size()) - 1;
        }
        field = std::max(field, -1);
        m_cache.insert(member, field);
        return field;
    }

private:
    QList<FieldDef> &m_fields;
    bool m_autoCreate;
    QHash<QString, int> m_cache;
};

} // namespace

bool MemTable::fillFromJson(const QByteArray &body, const QString &rootElement, QString *error, JsonRootShape shape,
                            bool strictTypes)
{
    return fillFromJsonAt(body, rootElement, -1, -1, error, shape, strictTypes);
}

bool MemTable::fillFromJsonAt(const QByteArray &body, const QString &rootElement, qsizetype begin, qsizetype end,
                              QString *error, JsonRootShape shape, bool strictTypes)
{
    jsonfill::Result result;
    QString message;
    if (!jsonfill::readRows(body, rootPath(rootElement), m_store->fields, m_store->defaults, &result, &message, shape,
                            strictTypes, begin, end)) {
        if (error)
            *error = message;
        return false;
    }
    replaceRows(result.fieldsCreated ? &result.fields : nullptr, nullptr, std::move(result.rows));
    return true;
}

bool MemTable::fillFromJson(const QJsonValue &root, const QString &rootElement, QString *error)
{
    QJsonValue target = root;
    for (const QString &segment : rootPath(rootElement)) {
        if (!target.isObject()) {
            target = QJsonValue(QJsonValue::Undefined);
            break;
        }
        target = target.toObject().value(segment);
    }
    QJsonArray objects;
    if (target.isArray())
        objects = target.toArray();
    else if (target.isObject())
        objects.append(target);

    QList<FieldDef> fields = m_store->fields;
    const bool autoCreate = fields.isEmpty();
    MemberFields members(fields, autoCreate);
    const QVariantList defaults = m_store->defaultValues();
    RowList rows;
    rows.reserve(size_t(objects.size()));
    bool firstObject = true;
    // Which member filled a field in the current row, for members naming the same field.
    std::vector<qsizetype> filledInRow;
    std::vector<QString> filledBy;
    for (const QJsonValue &element : std::as_const(objects)) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        auto row = std::make_unique<MemTableRow>();
        row->values = defaults;
        const qsizetype rowNumber = qsizetype(rows.size());
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const int field = members.fieldOf(it.key(), it.value(), firstObject);
            if (field < 0)
                continue;
            if (size_t(field) >= filledInRow.size()) {
                filledInRow.resize(size_t(fields.size()), -1);
                filledBy.resize(size_t(fields.size()));
            }
            if (filledInRow[size_t(field)] == rowNumber
                && !jsonfill::memberReplaces(filledBy[size_t(field)], it.key(), fields[field].name))
                continue;
            filledInRow[size_t(field)] = rowNumber;
            filledBy[size_t(field)] = it.key();
            if (field >= row->values.size())
                row->values.resize(fields.size());
            row->values[field] = jsonfill::fieldValueFromJson(it.value(), fields[field].type);
        }
        rows.push_back(std::move(row));
        firstObject = false;
    }
    if (error)
        error->clear();
    replaceRows(autoCreate && !fields.isEmpty() ? &fields : nullptr, nullptr, std::move(rows));
    return true;
}
