#include "platform/MemTableRowValues.h"

#include <atomic>
#include <vector>

namespace memtable {

quint64 nextRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

namespace {

// Blocks stay well below the size the C library maps fresh pages for.
constexpr qsizetype FullBlock = 48 * 1024 / qsizetype(sizeof(QVariant));
constexpr size_t MaxSpareBlocks = 256;

// Full blocks a refill of a table can take again: the old rows go just after the new ones
// were made, and handing their memory back to the system only to fault it in again on the
// next fill costs more than the fill's own work. All their values are null.
struct SpareBlocks {
    std::vector<QVariant *> blocks;
    ~SpareBlocks();
};

thread_local SpareBlocks spare;
thread_local bool spareGone = false;    // rows outliving the thread's end free their own

SpareBlocks::~SpareBlocks()
{
    spareGone = true;
    for (QVariant *block : blocks)
        delete[] block;
}

QVariant *allocateValues(qsizetype size)
{
    if (size == FullBlock && !spareGone && !spare.blocks.empty()) {
        QVariant *block = spare.blocks.back();
        spare.blocks.pop_back();
        return block;
    }
    return new QVariant[size_t(size)];
}

void releaseValues(QVariant *values, qsizetype size)
{
    if (size == FullBlock && !spareGone && spare.blocks.size() < MaxSpareBlocks)
        spare.blocks.push_back(values);
    else
        delete[] values;
}

} // namespace

struct RowBlock {
    explicit RowBlock(qsizetype size) : values(allocateValues(size)), size(size) {}
    ~RowBlock() { releaseValues(values, size); }
    RowBlock(const RowBlock &) = delete;
    RowBlock &operator=(const RowBlock &) = delete;

    QVariant *values;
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
        m_data[i].clear();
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
    if (values.m_block || !values.m_own.isEmpty())
        values = QVariantList();
    if (count == 0)
        return;
    if (!m_block || m_block->size - m_used < count) {
        if (m_block)
            RowBlock::release(m_block);
        const qsizetype rowsInFull = FullBlock / count;
        qsizetype size = count;         // a row too wide for a full block gets one of its own
        if (rowsInFull > 0)
            size = m_rowsInNext >= rowsInFull ? FullBlock : count * m_rowsInNext;
        m_block = new RowBlock(size);
        m_used = 0;
        m_rowsInNext = std::min<qsizetype>(m_rowsInNext * 2, 256);
    }
    m_block->refs.fetch_add(1, std::memory_order_relaxed);
    values.m_block = m_block;
    values.m_data = m_block->values + m_used;
    values.m_size = count;
    m_used += count;
}

} // namespace memtable
