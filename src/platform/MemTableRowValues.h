#pragma once

// Internal to MemTable: the values of one row.
//
// A fill makes thousands of rows at once, and one allocation per row for its values was most
// of a fill's time. Rows made together take their values from shared blocks (RowValuesPool);
// a block is freed with the last of its rows. A row that changes its number of values, or is
// given a list, keeps its own.

#include <QVariantList>

#include <atomic>
#include <memory>

namespace memtable {

struct RowBlock;

class RowValues {
public:
    RowValues() = default;
    RowValues(const RowValues &) = delete;
    RowValues &operator=(const RowValues &) = delete;
    ~RowValues() { releaseBlock(); }

    RowValues &operator=(const QVariantList &values);
    RowValues &operator=(QVariantList &&values);
    QVariantList toList() const;

    qsizetype size() const { return m_block ? m_size : m_own.size(); }
    void resize(qsizetype size);
    void append(const QVariant &value);
    QVariant *data() { return m_block ? m_data : m_own.data(); }
    const QVariant *constData() const { return m_block ? m_data : m_own.constData(); }
    QVariant &operator[](qsizetype i) { return data()[i]; }
    const QVariant &operator[](qsizetype i) const { return constData()[i]; }

private:
    friend class RowValuesPool;
    void releaseBlock();

    RowBlock *m_block = nullptr;      // when set, the values are m_data[0..m_size) in it
    QVariant *m_data = nullptr;
    qsizetype m_size = 0;
    QVariantList m_own;
};

// Hands out the values of rows made together, `count` null values each.
class RowValuesPool {
public:
    RowValuesPool() = default;
    RowValuesPool(const RowValuesPool &) = delete;
    RowValuesPool &operator=(const RowValuesPool &) = delete;
    ~RowValuesPool();

    void take(RowValues &values, qsizetype count);

private:
    RowBlock *m_block = nullptr;
    qsizetype m_used = 0;
    qsizetype m_rowsInNext = 8;       // blocks grow with the answer, so a short one stays small
};

// A number no row had before, for any table: see MemTableRow::revision.
quint64 nextRevision();

} // namespace memtable
