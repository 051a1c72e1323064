/*
 * A sort and filter proxy over a MemTableModel that orders rows by their stored field values and
 * filters them by the text each cell shows. Stored values are ordered by compareStored, which both
 * lessThan and group rules use. Cell text comes from shownText, which filterAcceptsRow and
 * distinctTexts share, so a filter matches exactly what a cell displays. The view-to-table row map
 * is cached lazily in m_sourceRowOfView. Every reset, layout, row or column signal of the proxy or
 * of its current source clears that cache.
 */
#include "ui/TLGridModel.h"

#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/DutchDates.h"

#include <QLocale>

#include <algorithm>

// Used by textOf whenever a column's DisplayFormat is empty.
const QString TTLGridModel::DefaultDateTimeFormat = QStringLiteral("ddd dd-MM-yy HH:mm");

namespace {

// Orders two stored values of one field type: -1, 0 or 1. Nulls come first.
int compareStored(const QVariant &left, const QVariant &right, FieldType type)
{
    // A null and a value compare as -1 or 1, and two nulls tie at 0, before any type conversion is
    // attempted.
    const bool leftNull = storedIsNull(left);
    const bool rightNull = storedIsNull(right);
    if (leftNull || rightNull)
        return leftNull == rightNull ? 0 : (leftNull ? -1 : 1);
    // A three-way result built from operator< alone, so any type that has only < can use it.
    const auto order = [](const auto &a, const auto &b) { return a < b ? -1 : (b < a ? 1 : 0); };
    switch (type) {
    case FieldType::Currency:
        return order(left.value<Currency>(), right.value<Currency>());
    case FieldType::DateTime: {
        // Every stored date-time is a local wall clock: its date and time give its order.
        const QDateTime a = left.toDateTime();
        const QDateTime b = right.toDateTime();
        // The date decides first: 1 March 23:00 sorts before 2 March 08:00, whatever the times
        // are.
        const int byDate = order(a.date(), b.date());
        return byDate != 0 ? byDate : order(a.time(), b.time());
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
        // Both integer kinds go through 64 bits, so large values are not cut short.
        return order(left.toLongLong(), right.toLongLong());
    case FieldType::Float:
        return order(left.toDouble(), right.toDouble());
    case FieldType::Boolean:
        // false orders before true.
        return order(left.toBool(), right.toBool());
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Json:
        break;
    }
    // Text types, and any type that no case returns for, compare case-insensitively. The sign is
    // reduced to -1, 0 or 1: "apple" against "Banana" gives -1.
    const int byText = QString::compare(left.toString(), right.toString(), Qt::CaseInsensitive);
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

} // namespace

TTLGridModel::TTLGridModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // The table's own order is the unsorted order: sort(-1) must give it back.
    setDynamicSortFilter(true);
    // The proxy's own sort and filter changes move rows too, so they must also clear the cached
    // row map.
    forgetSourceRowsOnEveryMoveOf(this);
}

QList<QMetaObject::Connection> TTLGridModel::forgetSourceRowsOnEveryMoveOf(QAbstractItemModel *model)
{
    // The connections are returned so that setSourceModel can cut them when the source changes;
    // the constructor keeps none, since the proxy never stops watching itself.
    QList<QMetaObject::Connection> connections;
    // Only clears; the next sourceRowOf rebuilds the map row by row.
    const auto forget = [this] { m_sourceRowOfView.clear(); };
    for (const auto signal : {&QAbstractItemModel::modelAboutToBeReset, &QAbstractItemModel::modelReset})
        connections.append(connect(model, signal, this, forget));
    for (const auto signal : {&QAbstractItemModel::layoutAboutToBeChanged, &QAbstractItemModel::layoutChanged})
        connections.append(connect(model, signal, this, forget));
    for (const auto signal : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsInserted,
                              &QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsRemoved,
                              &QAbstractItemModel::columnsAboutToBeInserted, &QAbstractItemModel::columnsInserted,
                              &QAbstractItemModel::columnsAboutToBeRemoved, &QAbstractItemModel::columnsRemoved})
        connections.append(connect(model, signal, this, forget));
    for (const auto signal : {&QAbstractItemModel::rowsAboutToBeMoved, &QAbstractItemModel::rowsMoved,
                              &QAbstractItemModel::columnsAboutToBeMoved, &QAbstractItemModel::columnsMoved})
        connections.append(connect(model, signal, this, forget));
    return connections;
}

void TTLGridModel::setSourceModel(QAbstractItemModel *source)
{
    // The old source's signals must no longer clear the map once it is replaced.
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceMoveConnections))
        disconnect(connection);
    m_sourceMoveConnections.clear();
    QSortFilterProxyModel::setSourceModel(source);
    // Cached rows belonged to the previous table.
    m_sourceRowOfView.clear();
    // A table row removed from the view before it leaves the table: the rows after it move
    // up in the proxy's mapping only once the table has removed it, without a word of the
    // proxy. These connections come after the proxy's own.
    if (source)
        m_sourceMoveConnections = forgetSourceRowsOnEveryMoveOf(source);
}

void TTLGridModel::setMemTableModel(MemTableModel *model) { setSourceModel(model); }

// This is null when the source is not a MemTableModel, which is why callers check it.
MemTableModel *TTLGridModel::memTableModel() const { return qobject_cast<MemTableModel *>(sourceModel()); }

void TTLGridModel::setColumnInfo(int column, const TTLGridColumnInfo &info)
{
    m_columnInfo.insert(column, info);
    // Repaints the column so its new format and alignment show; a missing column or an empty grid
    // has nothing to repaint.
    if (columnCount() > column && rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

// No dataChanged is sent; the caller sets the columns' info again afterwards.
void TTLGridModel::clearColumnInfo() { m_columnInfo.clear(); }

void TTLGridModel::setColumnFilter(int column, const QStringList &acceptedTexts)
{
    // An empty accepted list hides every row, because no shown text is contained in it.
    m_columnFilters.insert(column, acceptedTexts);
    invalidateFilter();
}

void TTLGridModel::clearColumnFilter(int column)
{
    // Re-filtering happens only when a filter was actually removed.
    if (m_columnFilters.remove(column))
        invalidateFilter();
}

void TTLGridModel::clearColumnFilters()
{
    if (m_columnFilters.isEmpty())
        return;
    m_columnFilters.clear();
    invalidateFilter();
}

bool TTLGridModel::hasColumnFilter(int column) const { return m_columnFilters.contains(column); }

// An unfiltered column also gives an empty list; hasColumnFilter tells the two cases apart.
QStringList TTLGridModel::columnFilter(int column) const { return m_columnFilters.value(column); }

QString TTLGridModel::shownText(int sourceRow, int column) const
{
    const MemTableModel *source = memTableModel();
    if (!source)
        return {};
    // sourceRow is a table row, not a view row: filterAcceptsRow and distinctTexts pass rows of
    // the source.
    const QModelIndex sourceIndex = source->index(sourceRow, column);
    const MemTable *table = source->table();
    const int field = source->fieldOfColumn(column);
    if (table && field >= 0) {
        const FieldType type = table->fieldDef(field).type;
        // Date-times and booleans are written from the stored value in the column's format; every
        // other type takes the table model's display text.
        if (type == FieldType::DateTime || type == FieldType::Boolean)
            return textOf(sourceIndex.data(Qt::EditRole), type, m_columnInfo.value(column).DisplayFormat);
    }
    return sourceIndex.data(Qt::DisplayRole).toString();
}

QString TTLGridModel::textOf(const QVariant &stored, FieldType type, const QString &displayFormat)
{
    if (type == FieldType::DateTime) {
        const QDateTime value = stored.toDateTime();
        // A null or invalid date-time shows as empty text.
        if (!value.isValid())
            return {};
        return dutchDateTimeText(value, displayFormat.isEmpty() ? DefaultDateTimeFormat : displayFormat);
    }
    if (type == FieldType::Boolean)
        return fieldValueToString(stored, type);
    return MemTableModel::displayText(stored, type);
}

QString TTLGridModel::fieldText(int sourceRow, const QString &fieldName, const QString &displayFormat) const
{
    const MemTableModel *source = memTableModel();
    const MemTable *table = source ? source->table() : nullptr;
    const int field = table ? table->fieldIndex(fieldName) : -1;
    // A non-negative field implies that both the table and the source were found.
    if (field < 0 || sourceRow < 0 || sourceRow >= source->rowCount())
        return {};
    return textOf(table->valueAt(sourceRow, field), table->fieldDef(field).type, displayFormat);
}

TTLGridGroupModel::TGroupRule TTLGridModel::groupRule(const QString &fieldName, const QString &displayFormat) const
{
    const MemTableModel *source = memTableModel();
    const MemTable *table = source ? source->table() : nullptr;
    const int field = table ? table->fieldIndex(fieldName) : -1;
    // An unknown field gives every row an empty key, and a Less that never orders, so all rows
    // fall in one group.
    if (field < 0)
        return {[](int) { return QString(); }, [](int, int) { return false; }};
    const FieldType type = table->fieldDef(field).type;
    // Rows here are view rows of this proxy, after sorting and filtering. The lambda captures the
    // table pointer and field index fixed when the rule is built.
    const auto stored = [this, table, field](int viewRow) { return table->valueAt(sourceRowOf(viewRow), field); };
    TTLGridGroupModel::TGroupRule rule;
    // Groups order exactly as a sort on this field would.
    rule.Less = [stored, type](int a, int b) { return compareStored(stored(a), stored(b), type) < 0; };
    if (type != FieldType::DateTime) {
        rule.Key = [stored, type, displayFormat](int viewRow) { return textOf(stored(viewRow), type, displayFormat); };
        return rule;
    }
    // A season of shows falls on a few hundred days and hours. Every stored date-time is a
    // local wall clock, so its date and time alone decide its text.
    rule.Key = [stored, type, displayFormat, written = QHash<qint64, QString>()](int viewRow) mutable {
        const QVariant value = stored(viewRow);
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            return QString();
        constexpr qint64 MSecsPerDay = 24 * 60 * 60 * 1000;
        // The key counts milliseconds of local wall-clock time: the Julian day times 86,400,000,
        // plus the time of day. For example, 19:30 adds 70,200,000. Equal date and time give an
        // equal key, so the text is written only once.
        const qint64 wallClock = moment.date().toJulianDay() * MSecsPerDay + moment.time().msecsSinceStartOfDay();
        // The cache lives in this copy of the closure and keeps growing for as long as the rule is
        // kept.
        auto found = written.constFind(wallClock);
        if (found == written.cend())
            found = written.insert(wallClock, textOf(value, type, displayFormat));
        return found.value();
    };
    return rule;
}

QVariant TTLGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        const MemTableModel *source = memTableModel();
        const int field = source ? source->fieldOfColumn(column) : -1;
        if (field >= 0 && source->table() && source->table()->fieldDef(field).type == FieldType::DateTime)
            return shownText(mapToSource(index).row(), column);
    }
    // A cell the column is too narrow for is elided; its hint holds the whole text.
    if (role == Qt::ToolTipRole) {
        const QVariant own = QSortFilterProxyModel::data(index, role);
        // Without a tooltip of its own, the cell's tooltip is its display text, which includes a
        // date-time column's formatted text.
        return own.isValid() ? own : data(index, Qt::DisplayRole);
    }
    if (role == Qt::TextAlignmentRole) {
        // Only horizontal bits count. With none set, the source's alignment stands. AlignRight
        // becomes AlignRight|AlignVCenter.
        const Qt::Alignment horizontal = m_columnInfo.value(column).Alignment & Qt::AlignHorizontal_Mask;
        if (horizontal)
            return QVariant::fromValue(Qt::Alignment(horizontal | Qt::AlignVCenter));
    }
    return QSortFilterProxyModel::data(index, role);
}

bool TTLGridModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const MemTableModel *source = memTableModel();
    const int field = source ? source->fieldOfColumn(left.column()) : -1;
    // Columns without a field use the base proxy's comparison.
    if (field < 0 || !source->table())
        return QSortFilterProxyModel::lessThan(left, right);
    const FieldType type = source->table()->fieldDef(field).type;
    return compareStored(left.data(Qt::EditRole), right.data(Qt::EditRole), type) < 0;
}

bool TTLGridModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    for (auto it = m_columnFilters.cbegin(); it != m_columnFilters.cend(); ++it)
        if (!it.value().contains(shownText(sourceRow, it.key())))
            return false;
    return true;
}

QStringList TTLGridModel::distinctTexts(int column) const
{
    const MemTableModel *source = memTableModel();
    if (!source || column < 0 || column >= source->columnCount())
        return {};
    QList<int> rows;
    // Each row is tested against all filters except this column's own, so the drop-down still
    // lists the values that this column's filter is hiding.
    for (int row = 0; row < source->rowCount(); ++row) {
        bool passesOthers = true;
        for (auto it = m_columnFilters.cbegin(); it != m_columnFilters.cend() && passesOthers; ++it)
            if (it.key() != column && !it.value().contains(shownText(row, it.key())))
                passesOthers = false;
        if (passesOthers)
            rows.append(row);
    }
    // The texts are always ascending, whatever the grid's current sort order; the stable sort
    // keeps the table's order among tied values.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return lessThan(source->index(a, column), source->index(b, column));
    });
    QStringList texts;
    for (int row : rows) {
        const QString text = shownText(row, column);
        // Duplicates are dropped, and each text keeps its first position.
        if (!texts.contains(text))
            texts.append(text);
    }
    return texts;
}

int TTLGridModel::sourceRowOf(int viewRow) const
{
    if (viewRow < 0)
        return -1;
    if (m_sourceRowOfView.empty())
        m_sourceRowOfView.assign(size_t(rowCount()), UnknownSourceRow);
    if (viewRow >= int(m_sourceRowOfView.size()))
        return -1;
    int &sourceRow = m_sourceRowOfView[size_t(viewRow)];
    // Without columns the index is invalid and so is its source.
    if (sourceRow == UnknownSourceRow)
        sourceRow = mapToSource(index(viewRow, 0)).row();
    return sourceRow;
}

int TTLGridModel::viewRowOf(int sourceRow) const
{
    if (!sourceModel() || sourceRow < 0 || sourceRow >= sourceModel()->rowCount() || sourceModel()->columnCount() == 0)
        return -1;
    // A row that the filters hide maps to an invalid index, whose row is -1.
    return mapFromSource(sourceModel()->index(sourceRow, 0)).row();
}
