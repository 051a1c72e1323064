#pragma once

// Internal to MemTable: the row store that a table and its cloned cursors share.

#include "platform/MemTable.h"
#include "platform/MemTableRowValues.h"

#include <memory>
#include <vector>

namespace memtable {
// A field's name matches without regard to case. Names of a different length never match and
// the exact spelling (the usual case) is checked before the slower case-blind comparison, so a
// look-up by name costs little even in a table of many fields.
inline bool sameFieldName(const QString &fieldName, const QString &name)
{
    return fieldName.size() == name.size()
           && (fieldName == name || fieldName.compare(name, Qt::CaseInsensitive) == 0);
}

inline int fieldNamed(const QList<FieldDef> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (sameFieldName(fields[i].name, name))
            return i;
    return -1;
}
} // namespace memtable

struct MemTableRow {
    quint64 id = 0;
    // Changes whenever the row's values may have changed, to a number no row had before; a row
    // a fill takes unchanged, or a copy takes again, keeps its own. 0 until it joins a store.
    quint64 revision = 0;
    // In a table filled by copyRowsFrom: the revision of the source row this row is a copy of,
    // while the row is as copied (0 once changed).
    quint64 copiedFrom = 0;
    memtable::RowValues values;     // one per field, in the field's stored type
    // Where the row stands in the answer of its table's last fill (the store's fillSource),
    // in a table that keeps unchanged rows; length 0 when it was not read from that answer
    // or was changed since.
    qsizetype sourceBegin = 0;
    qsizetype sourceLength = 0;
};

class MemTableStore {
public:
    QList<FieldDef> fields;
    QVariantList defaults;      // per field; null unless declared
    bool hasDefaults = false;
    std::vector<std::unique_ptr<MemTableRow>> rows;   // store (insertion) order
    // The emptied list of the rows a refill replaced, for the next fill to take: freeing so
    // large a block makes the C library merge every small free block it holds, which then
    // makes each allocation of the next fill slow.
    std::vector<std::unique_ptr<MemTableRow>> spareRowList;
    quint64 nextRowId = 1;
    // Tells stores apart for as long as the program runs (an address may be reused).
    const quint64 serial = memtable::nextRevision();
    // What the rows of a table filled by copyRowsFrom were copied under: the source store and
    // its structure, the field mapping, and this store's structure and defaults. A copy under
    // the same takes again the rows it copied from rows whose revision stands.
    struct CopyOrigin {
        quint64 sourceSerial = 0;
        quint64 sourceStructureVersion = 0;
        QList<int> sourceFields;
        quint64 structureVersion = 0;
        QVariantList defaults;
        friend bool operator==(const CopyOrigin &, const CopyOrigin &) = default;
    };
    CopyOrigin copyOrigin;
    bool active = false;
    quint64 structureVersion = 1;
    MemTable::CalcFieldsHandler calcHandler;
    MemTable *calcOwner = nullptr;
    // A table that keeps unchanged rows: the answer its rows were last read from (null when
    // they may not be taken again) and the rules they were read by.
    bool keepUnchangedRows = false;
    QByteArray fillSource;
    quint64 fillStructureVersion = 0;
    QVariantList fillDefaults;
    bool fillStrictTypes = false;
    int rowsTaken = 0;
    std::vector<MemTable *> cursors;

    int fieldIndex(const QString &name) const { return memtable::fieldNamed(fields, name); }

    std::unique_ptr<MemTableRow> newRow(QVariantList values)
    {
        auto row = std::make_unique<MemTableRow>();
        row->id = nextRowId++;
        row->revision = memtable::nextRevision();
        row->values = std::move(values);
        return row;
    }

    // The row's values changed (or may have) after it joined the store.
    static void changed(MemTableRow &row)
    {
        row.revision = memtable::nextRevision();
        row.copiedFrom = 0;
        row.sourceLength = 0;   // no longer what its answer says
    }

    QVariantList defaultValues() const
    {
        if (hasDefaults)
            return defaults;
        QVariantList values;
        values.resize(fields.size());
        return values;
    }

    qsizetype indexOf(const MemTableRow *row) const
    {
        for (qsizetype i = qsizetype(rows.size()) - 1; i >= 0; --i)
            if (rows[size_t(i)].get() == row)
                return i;
        return -1;
    }

    const MemTableRow *findById(quint64 id) const
    {
        for (const auto &row : rows)
            if (row->id == id)
                return row.get();
        return nullptr;
    }

    void runCalc(MemTableRow &row)
    {
        if (!calcHandler || !calcOwner)
            return;
        CalcRecord record(fields, row.values.data());
        calcHandler(*calcOwner, record);
    }

};
