// MemTable: keeping each cursor's view (its visible rows, in its order) in step with the
// shared row store, whichever cursor made the change.

#include "platform/MemTable.h"

#include "platform/MemTableStore.h"

#include <algorithm>

qsizetype MemTable::viewIndexOf(const MemTableRow *row) const
{
    // The current row is tried first because most changes concern it; otherwise the search is
    // linear. The result is -1 when this view does not show the row.
    if (m_cursor >= 0 && m_cursor < qsizetype(m_view.size()) && m_view[size_t(m_cursor)] == row)
        return m_cursor;
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    return it == m_view.end() ? -1 : qsizetype(it - m_view.begin());
}

qsizetype MemTable::insertionPosition(const MemTableRow *row, qsizetype storeIndex) const
{
    if (!m_sortKeys.empty()) {
        // upper_bound places the row after every row that sorts equal to it, so equal rows keep
        // the order they arrived in. m_view must already be sorted by lessThan.
        const auto it = std::upper_bound(m_view.begin(), m_view.end(), row,
                                         [this](const MemTableRow *a, const MemTableRow *b) { return lessThan(a, b); });
        return qsizetype(it - m_view.begin());
    }
    // With neither sort keys nor a filter the view holds every store row in store order, so the
    // row's store index is already its view index.
    if (!isFiltering())
        return storeIndex;
    // Store order: in front of the first later store row that this view shows.
    const auto &rows = m_store->rows;
    // Example: the store holds A, B, C, D and the view shows A and D; a row inserted at store
    // index 1 finds D and goes in at view index 1, in front of it.
    for (size_t i = size_t(storeIndex) + 1; i < rows.size(); ++i) {
        if (!passesFilter(rows[i].get()))
            continue;
        const qsizetype at = viewIndexOf(rows[i].get());
        if (at >= 0)
            return at;
    }
    // No later store row is visible, so the row goes at the end of the view.
    return qsizetype(m_view.size());
}

void MemTable::insertIntoView(MemTableRow *row, qsizetype storeIndex, bool makeCurrent)
{
    const qsizetype pos = insertionPosition(row, storeIndex);
    m_view.insert(m_view.begin() + pos, row);
    // When this cursor is not moving onto the row, a row inserted at or before the cursor shifts
    // the cursor by one so it stays on the same row.
    if (makeCurrent || m_cursor < 0)
        m_cursor = pos;
    else if (pos <= m_cursor)
        ++m_cursor;
    m_bof = m_eof = false;
    if (signalsOn())
        Q_EMIT rowInserted(int(pos));
}

void MemTable::removeFromView(qsizetype index)
{
    m_view.erase(m_view.begin() + index);
    // An empty view leaves no current row, and both bof and eof hold.
    if (m_view.empty()) {
        m_cursor = -1;
        m_bof = m_eof = true;
    } else if (index < m_cursor) {
        --m_cursor;
    } else if (index == m_cursor && m_cursor >= qsizetype(m_view.size())) {
        // The last row went: the cursor falls back to the new last row, with nothing after it.
        m_cursor = qsizetype(m_view.size()) - 1;
        m_eof = true;
    }
    if (signalsOn())
        Q_EMIT rowRemoved(int(index));
}

void MemTable::storeRowInserted(MemTableRow *row, qsizetype storeIndex, MemTable *origin)
{
    // Only the cursor that made the insert moves onto the new row; other cursors keep their
    // current row.
    if (passesFilter(row))
        insertIntoView(row, storeIndex, origin == this);
    emitCursor();
}

void MemTable::storeRowRemoved(MemTableRow *row, MemTable *origin)
{
    // The edit state and the insert-before mark must not keep pointing at a row the store has
    // removed.
    if (m_editRow == row)
        dropEditState();
    if (m_insertBefore == row)
        m_insertBefore = nullptr;
    const qsizetype index = viewIndexOf(row);
    if (index >= 0)
        removeFromView(index);
    emitCursor();
}

void MemTable::storeRowChanged(MemTableRow *row, MemTable *origin)
{
    const qsizetype index = viewIndexOf(row);
    const bool visible = passesFilter(row);
    // Four outcomes: the row becomes visible, becomes hidden, has moved out of sort order, or
    // changed in place.
    if (index < 0) {
        if (visible)
            insertIntoView(row, m_store->indexOf(row), false);
    } else if (!visible) {
        removeFromView(index);
    } else if (!m_sortKeys.empty()
               && ((index > 0 && lessThan(row, m_view[size_t(index) - 1]))
                   || (index + 1 < qsizetype(m_view.size()) && lessThan(m_view[size_t(index) + 1], row)))) {
        const bool wasCurrent = index == m_cursor;
        removeFromView(index);
        // Sort keys are set here, so insertionPosition uses upper_bound and the store index of -1
        // is never read. wasCurrent keeps the cursor on the moved row.
        insertIntoView(row, -1, wasCurrent);
    } else if (signalsOn()) {
        Q_EMIT rowChanged(int(index));
    }
    emitCursor();
}

void MemTable::rebuildView()
{
    m_view.clear();
    // An inactive store leaves the view empty.
    if (!m_store->active)
        return;
    m_view.reserve(m_store->rows.size());
    const bool filtering = isFiltering();
    for (const auto &row : m_store->rows)
        if (!filtering || passesFilter(row.get()))
            m_view.push_back(row.get());
    // A stable sort keeps store order among rows whose keys are equal.
    if (!m_sortKeys.empty())
        std::stable_sort(m_view.begin(), m_view.end(),
                         [this](const MemTableRow *a, const MemTableRow *b) { return lessThan(a, b); });
}

void MemTable::moveToFirstAfterReset()
{
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
}

void MemTable::refreshView()
{
    // The current row is remembered across the rebuild; if it is still visible the cursor stays on
    // it, otherwise the cursor goes to the first row.
    const MemTableRow *current = currentRow();
    rebuildView();
    const qsizetype index = current ? viewIndexOf(current) : -1;
    if (index >= 0) {
        m_cursor = index;
        m_bof = m_eof = false;
    } else {
        moveToFirstAfterReset();
    }
    emitReset();
}

