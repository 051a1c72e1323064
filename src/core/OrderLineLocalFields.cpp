/*
 * Carries a line's local fields across a refill of the lines table. Take records, for each line
 * with a nonzero OrderItemId, its revision and the values of the own and shared fields the table
 * has. It stores them in one flat list, with the values in m_names order. After the refill,
 * Restore writes them back into rows whose revision differs from the one taken. It always writes
 * own fields back when they differ. It writes a shared field back only when the fill left it blank
 * and the kept value was not.
 */
#include "core/OrderLineLocalFields.h"

#include "platform/MemTable.h"

namespace {

const QString IdField = QStringLiteral("OrderItemId");

// Empty text, a zero number and an unknown type all count as blank.
bool isBlank(const QVariant &value)
{
    // The kinds a line's fields hold are told apart without making a text of a number: this
    // runs for every shared field of every line on every refill.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return value.toLongLong() == 0;
    default:
        return value.isNull() || value.toString().isEmpty() || value.toLongLong() == 0;
    }
}

} // namespace

const QStringList &TOrderLineLocalFields::OwnFields()
{
    static const QStringList fields = {
        QStringLiteral("IsChecked"),
        QStringLiteral("InternalCardOk"),
        QStringLiteral("InternalCardMessage"),
        QStringLiteral("InternalCardIsComplete"),
        QStringLiteral("InternalCardAmountPerUnit"),
        QStringLiteral("InternalCardChargeUnknown"),
        QStringLiteral("HandedToServer"),
        QStringLiteral("CardBookBackUnknown"),
        QStringLiteral("InterSolveChosenVoucherTitle"),
        QStringLiteral("CancelExternalType"),
    };
    return fields;
}

const QStringList &TOrderLineLocalFields::SharedFields()
{
    static const QStringList fields = {
        QStringLiteral("ExternalRef1"),
        QStringLiteral("ExternalRef2"),
        QStringLiteral("ExternalType"),
    };
    return fields;
}

void TOrderLineLocalFields::Take(const MemTable &lines)
{
    m_byId.clear();
    m_values.clear();
    m_names.clear();
    m_ownCount = 0;
    // With no active table or no id column nothing is taken, so a later Restore returns 0.
    const int idField = lines.isActive() ? lines.fieldIndex(IdField) : -1;
    if (idField < 0)
        return;
    // Field numbers are looked up once: a long order has hundreds of lines.
    QList<int> fields;
    for (const QStringList *names : {&OwnFields(), &SharedFields()}) {
        for (const QString &name : *names) {
            const int field = lines.fieldIndex(name);
            if (field < 0)
                continue;
            fields.append(field);
            m_names.append(name);
            // Own names are appended before shared ones, so Restore treats an index below
            // m_ownCount as an own field.
            if (names == &OwnFields())
                ++m_ownCount;
        }
    }
    MemTable all;
    all.cloneCursor(const_cast<MemTable &>(lines));
    m_byId.reserve(all.recordCount());
    m_values.reserve(qsizetype(all.recordCount()) * fields.size());
    for (int row = 0; row < all.recordCount(); ++row) {
        const qint64 id = all.valueAt(row, idField).toLongLong();
        // A line without an id could not be matched back in Restore, so it is not kept.
        if (id == 0)
            continue;
        // A line listed twice keeps its last values.
        m_byId.insert(id, TTaken{all.revisionAt(row), m_values.size()});
        for (const int field : std::as_const(fields))
            m_values.append(all.valueAt(row, field));
    }
}

int TOrderLineLocalFields::Restore(MemTable &lines) const
{
    const int idField = lines.isActive() ? lines.fieldIndex(IdField) : -1;
    if (m_byId.isEmpty() || idField < 0)
        return 0;
    // The fill may have made the table anew: its field numbers are its own.
    QList<int> fields;
    fields.reserve(m_names.size());
    for (const QString &name : m_names)
        fields.append(lines.fieldIndex(name));
    MemTable all;
    all.cloneCursor(lines);
    int restored = 0;
    QList<std::pair<int, QVariant>> changes;
    for (int row = 0; row < all.recordCount(); ++row) {
        const auto found = m_byId.constFind(all.valueAt(row, idField).toLongLong());
        // A row still at the revision that was taken is left as it is.
        if (found == m_byId.constEnd() || found->Revision == all.revisionAt(row))
            continue;
        changes.clear();
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i) < 0)
                continue;
            const QVariant &kept = m_values.at(found->First + i);
            const QVariant now = all.valueAt(row, fields.at(i));
            const bool own = i < m_ownCount;
            // A value the fill brought into a shared field wins. ExternalRef1 now "" with "ABC"
            // kept is restored to "ABC", but "XYZ" now stays "XYZ".
            if (own ? now != kept : (isBlank(now) && !isBlank(kept)))
                changes.append({fields.at(i), kept});
        }
        if (changes.isEmpty())
            continue;
        // Record numbers count from 1, rows from 0.
        all.setRecNo(row + 1);
        all.edit();
        for (const auto &[field, value] : std::as_const(changes))
            all.setValue(field, value);
        all.post();
        ++restored;
    }
    // The count of rows that were edited, not of fields.
    return restored;
}
