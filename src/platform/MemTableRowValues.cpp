#include "platform/MemTableRowValues.h"

namespace memtable {

struct RowBlock {
    explicit RowBlock(qsizetype size) : values(new QVariant[size_t(size)]), size(size) {}
    std::unique_ptr<QVariant[]> values;
    qsizetype size;
    std::atomic<int> refs{1};

    static void release(RowBlock *block)
    {
        if (block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete block;
    }
};

void RowValues::releaseBlock()
{
    if (!m_block)
        return;
    // What the row held goes now, not when the last row of its block does.
    for (qsizetype i = 0; i < m_size; ++i)
        m_data[i] = QVariant();
    RowBlock::release(m_block);
    m_block = nullptr;
    m_data = nullptr;
    m_size = 0;
}

RowValues &RowValues::operator=(const QVariantList &values)
{
    releaseBlock();
    m_own = values;
    return *this;
}

RowValues &RowValues::operator=(QVariantList &&values)
{
    releaseBlock();
    m_own = std::move(values);
    return *this;
}

QVariantList RowValues::toList() const
{
    if (!m_block)
        return m_own;
    return QVariantList(m_data, m_data + m_size);
}

void RowValues::resize(qsizetype size)
{
    if (m_block) {
        if (size == m_size)
            return;
        QVariantList own;
        own.reserve(size);
        for (qsizetype i = 0; i < std::min(size, m_size); ++i)
            own.append(std::move(m_data[i]));
        own.resize(size);
        *this = std::move(own);
        return;
    }
    m_own.resize(size);
}

void RowValues::append(const QVariant &value)
{
    resize(size() + 1);
    data()[size() - 1] = value;
}

RowValuesPool::~RowValuesPool()
{
    if (m_block)
        RowBlock::release(m_block);
}

void RowValuesPool::take(RowValues &values, qsizetype count)
{
    values = QVariantList();
    if (count == 0)
        return;
    if (!m_block || m_block->size - m_used < count) {
        if (m_block)
            RowBlock::release(m_block);
        // Blocks stay well below the size the C library maps pages for: fresh pages on
        // every block cost more than the allocations they save.
        constexpr qsizetype MaxBlockBytes = 48 * 1024;
        const qsizetype rows = std::max<qsizetype>(1, std::min<qsizetype>(m_rowsInNext, MaxBlockBytes / qsizetype(sizeof(QVariant) * size_t(count))));
        m_block = new RowBlock(count * rows);
        m_used = 0;
        m_rowsInNext = std::min<qsizetype>(m_rowsInNext * 2, 256);
    }
    m_block->refs.fetch_add(1, std::memory_order_relaxed);
    values.m_block = m_block;
    values.m_data = m_block->values.get() + m_used;
    values.m_size = count;
    m_used += count;
}

} // namespace memtable
