#pragma once

// Internal to MemTable: the row store that a table and its cloned cursors share.

#include "platform/MemTable.h"
#include "platform/MemTableRowValues.h"

#include <memory>
#include <vector>

struct MemTableRow {
    quint64 id = 0;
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

    int fieldIndex(const QString &name) const
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    std::unique_ptr<MemTableRow> newRow(QVariantList values)
    {
        auto row = std::make_unique<MemTableRow>();
        row->id = nextRowId++;
        row->values = std::move(values);
        return row;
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
