/*
 * Shows the source model's rows as a flat table. Ungrouped, each source row passes through one to
 * one; with a grouping rule, rows that share a key gather under a header row that can be opened or
 * closed. Everything shown comes from one Layout value (the groups, the shown rows and a
 * source-to-shown map): buildLayout rebuilds it from the source, and layOutRows redoes the rows
 * from each group's open state. Grouped source changes become a whole layout change, with
 * onSourceLayoutAboutToBeChanged recording persistent indexes and finishLayoutChange moving them
 * by source row or group key. The collapsed keys outlive rebuilds until the grouping is replaced.
 */
#include "ui/TLGridGroupModel.h"

#include <QFont>
#include <QHash>

#include <algorithm>

TTLGridGroupModel::TTLGridGroupModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

QString TTLGridGroupModel::GroupText(const QString &key, int count, bool expanded)
{
    // A triangle pointing down for an open group, right for a closed one.
    const QChar mark = expanded ? QChar(0x25BE) : QChar(0x25B8);
    // Key "A" with 3 rows, closed, gives the right-pointing mark, a space, then "A (3)".
    return QStringLiteral("%1 %2 (%3)").arg(mark).arg(key).arg(count);
}

void TTLGridGroupModel::setSourceModel(QAbstractItemModel *source)
{
    // One reset covers the swap, and its endResetModel comes only after the new layout is built at
    // the end.
    beginResetModel();
    // Drops the old source's connections so it no longer drives this model.
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Each connection is kept so the next setSourceModel can undo it.
        auto hook = [this, source](auto signal, auto slot) {
            m_sourceConnections.append(connect(source, signal, this, slot));
        };
        // A source reset is relayed as a reset of this model, with the layout rebuilt between the
        // begin and the end.
        hook(&QAbstractItemModel::modelAboutToBeReset, [this]() { beginResetModel(); });
        hook(&QAbstractItemModel::modelReset, [this]() {
            m_layout = buildLayout();
            endResetModel();
        });
        // Ungrouped, rows come and go as they do in the source; grouped, a row may open or close
        // a group anywhere, so the rows are laid out anew.
        hook(&QAbstractItemModel::rowsAboutToBeInserted, [this](const QModelIndex &, int first, int last) {
            // Ungrouped, a shown row equals its source row, so first and last can be passed on
            // unchanged.
            if (isGrouped())
                onSourceLayoutAboutToBeChanged();
            else
                beginInsertRows({}, first, last);
        });
        hook(&QAbstractItemModel::rowsInserted, [this]() {
            if (isGrouped()) {
                onSourceLayoutChanged();
            } else {
                // The layout must hold the new rows before endInsertRows, because views ask for
                // rows and data as soon as it returns.
                m_layout = buildLayout();
                endInsertRows();
            }
        });
        hook(&QAbstractItemModel::rowsAboutToBeRemoved, [this](const QModelIndex &, int first, int last) {
            if (isGrouped())
                onSourceLayoutAboutToBeChanged();
            else
                beginRemoveRows({}, first, last);
        });
        hook(&QAbstractItemModel::rowsRemoved, [this]() {
            if (isGrouped()) {
                onSourceLayoutChanged();
            } else {
                m_layout = buildLayout();
                endRemoveRows();
            }
        });
        // Moves and source layout changes are always handled as a full relayout, since any source
        // row may have shifted.
        hook(&QAbstractItemModel::rowsAboutToBeMoved, [this]() { onSourceLayoutAboutToBeChanged(); });
        hook(&QAbstractItemModel::rowsMoved, [this]() { onSourceLayoutChanged(); });
        hook(&QAbstractItemModel::layoutAboutToBeChanged, [this]() { onSourceLayoutAboutToBeChanged(); });
        hook(&QAbstractItemModel::layoutChanged, [this]() { onSourceLayoutChanged(); });
        // Columns pass straight through because columnCount reads the source's count.
        hook(&QAbstractItemModel::columnsAboutToBeInserted,
             [this](const QModelIndex &, int first, int last) { beginInsertColumns({}, first, last); });
        hook(&QAbstractItemModel::columnsInserted, [this]() { endInsertColumns(); });
        hook(&QAbstractItemModel::columnsAboutToBeRemoved,
             [this](const QModelIndex &, int first, int last) { beginRemoveColumns({}, first, last); });
        hook(&QAbstractItemModel::columnsRemoved, [this]() { endRemoveColumns(); });
        // A column move becomes a reset rather than being mapped.
        hook(&QAbstractItemModel::columnsAboutToBeMoved, [this]() { beginResetModel(); });
        hook(&QAbstractItemModel::columnsMoved, [this]() {
            m_layout = buildLayout();
            endResetModel();
        });
        hook(&QAbstractItemModel::dataChanged, &TTLGridGroupModel::onSourceDataChanged);
        // Only horizontal header changes are relayed; the vertical header is numbered by this
        // model in headerData.
        hook(&QAbstractItemModel::headerDataChanged, [this](Qt::Orientation orientation, int first, int last) {
            if (orientation == Qt::Horizontal)
                Q_EMIT headerDataChanged(orientation, first, last);
        });
    }
    // With no source the layout is empty: no rows.
    m_layout = buildLayout();
    endResetModel();
}

// ------------------------------------------------------------------------------ the layout

TTLGridGroupModel::Layout TTLGridGroupModel::buildLayout() const
{
    Layout layout;
    // Without a source there are no rows, so the layout comes out empty.
    const int count = sourceModel() ? sourceModel()->rowCount() : 0;
    // Every source row starts as not shown (-1); only rows placed below get a shown row.
    layout.RowOfSource.fill(-1, count);
    // Ungrouped: the identity mapping, with no group (-1) on each row.
    if (!isGrouped()) {
        layout.Rows.reserve(count);
        for (int row = 0; row < count; ++row) {
            layout.Rows.append(Row{-1, row});
            layout.RowOfSource[row] = row;
        }
        return layout;
    }
    // The rule is made once per build, so what it looks up holds for this layout only.
    const TGroupRule rule = m_rule();
    QHash<QString, int> groupOfKey;
    // Groups are created in order of their first row. Keys A, B, A give group A with rows 0 and 2,
    // then group B with row 1.
    for (int row = 0; row < count; ++row) {
        const QString key = rule.Key(row);
        auto found = groupOfKey.constFind(key);
        if (found == groupOfKey.cend()) {
            found = groupOfKey.insert(key, int(layout.Groups.size()));
            // A group is open unless its key was collapsed before, so a collapse survives the rows
            // being rebuilt.
            layout.Groups.append(Group{key, {}, !m_collapsedKeys.contains(key)});
        }
        layout.Groups[found.value()].SourceRows.append(row);
    }
    // Groups are compared by their first rows; the stable sort keeps first-appearance order among
    // groups the rule ranks as equal.
    if (rule.Less) {
        const auto before = [&rule](const Group &a, const Group &b) {
            return rule.Less(a.SourceRows.first(), b.SourceRows.first());
        };
        // Rows usually come in the grouping's order already, and then so do their groups.
        if (!std::is_sorted(layout.Groups.cbegin(), layout.Groups.cend(), before))
            std::stable_sort(layout.Groups.begin(), layout.Groups.end(), before);
    }
    layOutRows(layout);
    return layout;
}

void TTLGridGroupModel::layOutRows(Layout &layout)
{
    // RowOfSource keeps its size (the source's row count); only its entries are reset to -1.
    layout.Rows.clear();
    layout.RowOfSource.fill(-1);
    for (int group = 0; group < layout.Groups.size(); ++group) {
        // Each group gets a header row, open or closed; its rows follow only when it is open.
        // Group A (rows 0, 2) open and B (row 1) closed give header A, 0, 2, header B, and
        // RowOfSource [1, -1, 2].
        layout.Rows.append(Row{group, -1});
        if (!layout.Groups[group].Expanded)
            continue;
        for (int sourceRow : std::as_const(layout.Groups[group].SourceRows)) {
            layout.RowOfSource[sourceRow] = int(layout.Rows.size());
            layout.Rows.append(Row{group, sourceRow});
        }
    }
}

// Records, in three parallel lists, where each persistent index pointed: a source row for data
// rows, a group key for headers. finishLayoutChange uses them to find each index's new row.
void TTLGridGroupModel::onSourceLayoutAboutToBeChanged()
{
    // Columns never change with the rows: the hint keeps the horizontal header as it is.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_layoutProxyIndexes.clear();
    m_layoutSourceIndexes.clear();
    m_layoutGroupKeys.clear();
    for (const QModelIndex &index : persistentIndexList()) {
        // value() gives a default Row for an index past the end, which records neither a source
        // row nor a key.
        const Row row = m_layout.Rows.value(index.row());
        m_layoutProxyIndexes.append(index);
        if (row.SourceRow >= 0 && sourceModel()) {
            // Kept as a persistent source index so the source moves it along with its own inserts,
            // removals and moves before the new layout is read.
            m_layoutSourceIndexes.append(QPersistentModelIndex(sourceModel()->index(row.SourceRow, index.column())));
            m_layoutGroupKeys.append(std::nullopt);
        } else {
            m_layoutSourceIndexes.append(QPersistentModelIndex());
            m_layoutGroupKeys.append(row.Group >= 0 ? std::optional<QString>(m_layout.Groups.value(row.Group).Key)
                                                    : std::nullopt);
        }
    }
}

void TTLGridGroupModel::onSourceLayoutChanged() { finishLayoutChange(buildLayout()); }

void TTLGridGroupModel::finishLayoutChange(Layout next)
{
    QModelIndexList from;
    QModelIndexList to;
    QHash<QString, int> headerRowOfKey;   // filled when a header row is first asked for
    for (int i = 0; i < m_layoutProxyIndexes.size(); ++i) {
        const QModelIndex &old = m_layoutProxyIndexes[i];
        const QPersistentModelIndex &source = m_layoutSourceIndexes[i];
        int row = -1;
        if (source.isValid()) {
            row = next.RowOfSource.value(source.row(), -1);
        } else if (m_layoutGroupKeys[i]) {
            // The map from key to header row is filled on the first header index that needs it,
            // not once per index.
            if (headerRowOfKey.isEmpty())
                for (int at = 0; at < next.Rows.size(); ++at)
                    if (next.Rows[at].SourceRow < 0)
                        headerRowOfKey.insert(next.Groups[next.Rows[at].Group].Key, at);
            row = headerRowOfKey.value(*m_layoutGroupKeys[i], -1);
        }
        from.append(old);
        // An index whose row is now hidden in a collapsed group, or whose group is gone, becomes
        // invalid.
        to.append(row >= 0 ? createIndex(row, old.column()) : QModelIndex());
    }
    // The new layout is installed before the indexes are changed and layoutChanged is emitted, so
    // views read the new rows.
    m_layout = std::move(next);
    changePersistentIndexList(from, to);
    m_layoutProxyIndexes.clear();
    m_layoutSourceIndexes.clear();
    m_layoutGroupKeys.clear();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TTLGridGroupModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                            const QList<int> &roles)
{
    // Ungrouped, shown rows match source rows, so the range maps straight across.
    if (!isGrouped()) {
        Q_EMIT dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
        return;
    }
    // A changed value may move a row to another group.
    const Layout next = buildLayout();
    // Same means equal row and group counts, the same group and source row on every shown row, and
    // the same key on every group.
    bool same = next.Rows.size() == m_layout.Rows.size() && next.Groups.size() == m_layout.Groups.size();
    for (int i = 0; same && i < next.Rows.size(); ++i)
        same = next.Rows[i].Group == m_layout.Rows[i].Group && next.Rows[i].SourceRow == m_layout.Rows[i].SourceRow;
    for (int i = 0; same && i < next.Groups.size(); ++i)
        same = next.Groups[i].Key == m_layout.Groups[i].Key;
    // The rows changed groups or order: treated as a full layout change.
    if (!same) {
        onSourceLayoutAboutToBeChanged();
        onSourceLayoutChanged();
        return;
    }
    // The whole table is reported because the changed source range need not map to one contiguous
    // range of shown rows.
    if (!m_layout.Rows.isEmpty() && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), roles);
}

// ------------------------------------------------------------------------------ grouping

void TTLGridGroupModel::setGrouping(TGroupRuleMaker rule)
{
    // The old layout is recorded before the rule changes. Clearing the collapsed keys starts every
    // group of the new grouping open; an empty rule leaves the rows passed through.
    onSourceLayoutAboutToBeChanged();
    m_rule = std::move(rule);
    m_collapsedKeys.clear();
    onSourceLayoutChanged();
}

void TTLGridGroupModel::clearGrouping()
{
    // No layout change is emitted when there is no grouping to end.
    if (!isGrouped())
        return;
    setGrouping(nullptr);
}

bool TTLGridGroupModel::isGroupRow(int row) const
{
    // Row numbers out of range count as no header.
    return row >= 0 && row < m_layout.Rows.size() && m_layout.Rows[row].SourceRow < 0;
}

QString TTLGridGroupModel::groupKey(int row) const
{
    return isGroupRow(row) ? m_layout.Groups[m_layout.Rows[row].Group].Key : QString();
}

int TTLGridGroupModel::groupSize(int row) const
{
    return isGroupRow(row) ? int(m_layout.Groups[m_layout.Rows[row].Group].SourceRows.size()) : 0;
}

bool TTLGridGroupModel::isExpanded(int row) const
{
    return isGroupRow(row) && m_layout.Groups[m_layout.Rows[row].Group].Expanded;
}

// Linear scan over the shown rows; -1 when the group has no header row.
int TTLGridGroupModel::headerRowOf(int group) const
{
    for (int row = 0; row < m_layout.Rows.size(); ++row)
        if (m_layout.Rows[row].Group == group && m_layout.Rows[row].SourceRow < 0)
            return row;
    return -1;
}

void TTLGridGroupModel::setExpanded(int row, bool expanded)
{
    // No change for a non-header row or a group already in the asked state.
    if (!isGroupRow(row) || isExpanded(row) == expanded)
        return;
    const int group = m_layout.Rows[row].Group;
    Group &g = m_layout.Groups[group];
    // The group's rows appear or vanish directly below its header: a header at row 4 with 3 rows
    // inserts or removes rows 5 to 7.
    const int size = int(g.SourceRows.size());
    if (expanded)
        m_collapsedKeys.remove(g.Key);
    else
        m_collapsedKeys.insert(g.Key);
    // A group with no rows has nothing to insert or remove, so only the header is updated.
    if (size > 0) {
        if (expanded)
            beginInsertRows({}, row + 1, row + size);
        else
            beginRemoveRows({}, row + 1, row + size);
    }
    // Set before layOutRows, which reads each group's Expanded flag.
    g.Expanded = expanded;
    // The groups stay as they are; only the rows below this one shift.
    layOutRows(m_layout);
    if (size > 0) {
        if (expanded)
            endInsertRows();
        else
            endRemoveRows();
    }
    // The header's text shows the open or closed mark, so its row is reported changed across all
    // columns.
    const QModelIndex header = index(row, 0);
    Q_EMIT dataChanged(header, index(row, std::max(columnCount() - 1, 0)));
}

void TTLGridGroupModel::collapseAll() { setAllExpanded(false); }

void TTLGridGroupModel::expandAll() { setAllExpanded(true); }

void TTLGridGroupModel::setAllExpanded(bool expanded)
{
    if (!isGrouped())
        return;
    // One change of the whole layout: a long list with many groups opens or closes at once.
    onSourceLayoutAboutToBeChanged();
    // The copy is changed and handed to finishLayoutChange, which moves persistent indexes from
    // the old rows to the new ones.
    Layout next = m_layout;
    for (Group &group : next.Groups) {
        group.Expanded = expanded;
        if (expanded)
            m_collapsedKeys.remove(group.Key);
        else
            m_collapsedKeys.insert(group.Key);
    }
    layOutRows(next);
    finishLayoutChange(std::move(next));
}

void TTLGridGroupModel::expandGroupOf(int sourceRow)
{
    // Returns for out-of-range rows and for rows already shown (RowOfSource not -1).
    if (!isGrouped() || sourceRow < 0 || sourceRow >= m_layout.RowOfSource.size()
        || m_layout.RowOfSource[sourceRow] >= 0)
        return;
    // Linear search of every group for the row.
    for (int group = 0; group < m_layout.Groups.size(); ++group)
        if (m_layout.Groups[group].SourceRows.contains(sourceRow)) {
            setExpanded(headerRowOf(group), true);
            return;
        }
}

int TTLGridGroupModel::sourceRowOf(int row) const
{
    return row >= 0 && row < m_layout.Rows.size() ? m_layout.Rows[row].SourceRow : -1;
}

// value() gives -1 for a source row out of range.
int TTLGridGroupModel::rowOfSource(int sourceRow) const { return m_layout.RowOfSource.value(sourceRow, -1); }

// ------------------------------------------------------------------------------ the model

QModelIndex TTLGridGroupModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const int sourceRow = sourceRowOf(proxyIndex.row());
    // Header rows map to an invalid source index.
    return sourceRow < 0 ? QModelIndex() : sourceModel()->index(sourceRow, proxyIndex.column());
}

QModelIndex TTLGridGroupModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = rowOfSource(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QModelIndex TTLGridGroupModel::index(int row, int column, const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TTLGridGroupModel::parent(const QModelIndex &) const { return {}; }

int TTLGridGroupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_layout.Rows.size());
}

int TTLGridGroupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

bool TTLGridGroupModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QVariant TTLGridGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_layout.Rows.size())
        return {};
    const Row &row = m_layout.Rows[index.row()];
    // Data rows forward every role but GroupRowRole to the source row.
    if (row.SourceRow >= 0)
        return role == GroupRowRole ? QVariant(false) : mapToSource(index).data(role);
    // Header rows show their text in bold and left-aligned; other roles give nothing.
    const Group &group = m_layout.Groups[row.Group];
    switch (role) {
    case Qt::DisplayRole:
        return GroupText(group.Key, int(group.SourceRows.size()), group.Expanded);
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case GroupRowRole:
        return true;
    default:
        return {};
    }
}

QVariant TTLGridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
    // The vertical header numbers shown rows from 1, header rows included.
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
}

Qt::ItemFlags TTLGridGroupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A header row answers clicks (to open or close) but is never selected.
    if (isGroupRow(index.row()))
        return Qt::ItemIsEnabled;
    // Data rows take the source's flags, so editing and selection follow the source.
    return mapToSource(index).flags();
}
