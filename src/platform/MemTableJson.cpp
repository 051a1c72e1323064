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

// Created fields widen to what every row keeps, and the rows are stored again in those types.
void takeTypesOfEveryRow(QList<FieldDef> &fields, std::vector<std::unique_ptr<MemTableRow>> &rows, const std::vector<std::vector<QJsonValue>> &kept)
{
    for (qsizetype f = 0; f < fields.size(); ++f) {
        bool seen = false;
        for (const auto &values : kept) {
            if (size_t(f) < values.size() && !values[size_t(f)].isNull() && !values[size_t(f)].isUndefined())
                jsonfill::widenCreatedField(fields[f], jsonfill::inferField(fields[f].name, values[size_t(f)]), &seen);
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        auto &values = rows[r]->values;
        for (size_t f = 0; f < kept[r].size(); ++f) {
            if (!kept[r][f].isUndefined())
                values[qsizetype(f)] = jsonfill::fieldValueFromJson(kept[r][f], fields[qsizetype(f)].type);
        }
    }
}

} // namespace

bool MemTable::fillFromJson(const QByteArray &body, const QString &rootElement, QString *error, JsonRootShape shape,
                            bool strictTypes)
{
    return fillFromJsonAt(body, rootElement, -1, -1, error, shape, strictTypes);
}

int MemTable::rowsTakenUnchanged() const { return m_store->rowsTaken; }

void MemTable::setKeepUnchangedRows(bool keep)
{
    m_store->keepUnchangedRows = keep;
    m_store->fillSource = QByteArray();
}

bool MemTable::fillFromJsonAt(const QByteArray &body, const QString &rootElement, qsizetype begin, qsizetype end,
                              QString *error, JsonRootShape shape, bool strictTypes)
{
    MemTableStore &store = *m_store;
    // Rows are taken again only when read under the rules of the last fill; fields the fill
    // creates are other rules each time.
    const bool keep = store.keepUnchangedRows && !store.fields.isEmpty();
    jsonfill::Unchanged unchanged;
    if (keep && store.active && !store.fillSource.isNull() && store.fillStructureVersion == store.structureVersion
        && store.fillStrictTypes == strictTypes && store.fillDefaults == store.defaults) {
        unchanged.source = &store.fillSource;
        unchanged.rows = &store.rows;
    }
    jsonfill::Result result;
    result.rows = std::move(store.spareRowList);
    QString message;
    if (!jsonfill::readRows(body, rootPath(rootElement), store.fields, store.defaults, &result, &message, shape,
                            strictTypes, begin, end, keep ? &unchanged : nullptr)) {
        if (error)
            *error = message;
        return false;
    }
    store.rowsTaken = 0;
    if (keep) {
        for (size_t i = 0; i < result.rows.size(); ++i) {
            if (!result.rows[i]) {
                result.rows[i] = std::move(store.rows[size_t(result.takenFrom[i])]);
                ++store.rowsTaken;
            }
            result.rows[i]->sourceBegin = result.spans[i].first;
            result.rows[i]->sourceLength = result.spans[i].second;
        }
        // The rows' texts are compared with this answer next time: kept as an answer of its
        // own, not as a view of a buffer its caller may reuse.
        store.fillSource = body;
        if (!store.fillSource.data_ptr().d_ptr())
            store.fillSource = QByteArray(body.constData(), body.size());
        store.fillStructureVersion = store.structureVersion;
        store.fillStrictTypes = strictTypes;
        store.fillDefaults = store.defaults;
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
    // While fields are created: per row, the value each field keeps; together they decide the
    // created types, as on the byte path.
    std::vector<std::vector<QJsonValue>> kept;
    for (const QJsonValue &element : std::as_const(objects)) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        auto row = std::make_unique<MemTableRow>();
        row->values = defaults;
        const qsizetype rowNumber = qsizetype(rows.size());
        if (autoCreate)
            kept.emplace_back();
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
            if (autoCreate) {
                if (size_t(field) >= kept.back().size())
                    kept.back().resize(size_t(fields.size()));
                kept.back()[size_t(field)] = it.value();
            }
        }
        rows.push_back(std::move(row));
        firstObject = false;
    }
    if (autoCreate)
        takeTypesOfEveryRow(fields, rows, kept);
    if (error)
        error->clear();
    replaceRows(autoCreate && !fields.isEmpty() ? &fields : nullptr, nullptr, std::move(rows));
    return true;
}
