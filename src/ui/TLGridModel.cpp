#include "ui/TLGridModel.h"

#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/DutchDates.h"

#include <QLocale>

#include <algorithm>

const QString TTLGridModel::DefaultDateTimeFormat = QStringLiteral("ddd dd-MM-yy HH:mm");

namespace {

// Orders two stored values of one field type: -1, 0 or 1. Nulls come first.
int compareStored(const QVariant &left, const QVariant &right, FieldType type)
{
    const bool leftNull = storedIsNull(left);
    const bool rightNull = storedIsNull(right);
    if (leftNull || rightNull)
        return leftNull == rightNull ? 0 : (leftNull ? -1 : 1);
    const auto order = [](const auto &a, const auto &b) { return a < b ? -1 : (b < a ? 1 : 0); };
    switch (type) {
    case FieldType::Currency:
        return order(left.value<Currency>(), right.value<Currency>());
    case FieldType::DateTime:
        return order(left.toDateTime(), right.toDateTime());
    case FieldType::Integer:
    case FieldType::LargeInt:
        return order(left.toLongLong(), right.toLongLong());
    case FieldType::Float:
        return order(left.toDouble(), right.toDouble());
    case FieldType::Boolean:
        return order(left.toBool(), right.toBool());
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Json:
        break;
    }
    const int byText = QString::compare(left.toString(), right.toString(), Qt::CaseInsensitive);
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

} // namespace

TTLGridModel::TTLGridModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // The table's own order is the unsorted order: sort(-1) must give it back.
    setDynamicSortFilter(true);
}

void TTLGridModel::setMemTableModel(MemTableModel *model) { setSourceModel(model); }

MemTableModel *TTLGridModel::memTableModel() const { return qobject_cast<MemTableModel *>(sourceModel()); }

void TTLGridModel::setColumnInfo(int column, const TTLGridColumnInfo &info)
{
    m_columnInfo.insert(column, info);
    if (columnCount() > column && rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

void TTLGridModel::clearColumnInfo() { m_columnInfo.clear(); }

void TTLGridModel::setColumnFilter(int column, const QStringList &acceptedTexts)
{
    m_columnFilters.insert(column, acceptedTexts);
    invalidateFilter();
}

void TTLGridModel::clearColumnFilter(int column)
{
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

QStringList TTLGridModel::columnFilter(int column) const { return m_columnFilters.value(column); }

QString TTLGridModel::shownText(int sourceRow, int column) const
{
    const MemTableModel *source = memTableModel();
    if (!source)
        return {};
    const QModelIndex sourceIndex = source->index(sourceRow, column);
    const MemTable *table = source->table();
    const int field = source->fieldOfColumn(column);
    if (table && field >= 0) {
        const FieldType type = table->fieldDef(field).type;
        if (type == FieldType::DateTime || type == FieldType::Boolean)
            return textOf(sourceIndex.data(Qt::EditRole), type, m_columnInfo.value(column).DisplayFormat);
    }
    return sourceIndex.data(Qt::DisplayRole).toString();
}

QString TTLGridModel::textOf(const QVariant &stored, FieldType type, const QString &displayFormat)
{
    if (type == FieldType::DateTime) {
        const QDateTime value = stored.toDateTime();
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
    if (field < 0 || sourceRow < 0 || sourceRow >= source->rowCount())
        return {};
    return textOf(table->valueAt(sourceRow, field), table->fieldDef(field).type, displayFormat);
}

bool TTLGridModel::fieldLess(int sourceRowA, int sourceRowB, const QString &fieldName) const
{
    const MemTableModel *source = memTableModel();
    const MemTable *table = source ? source->table() : nullptr;
    const int field = table ? table->fieldIndex(fieldName) : -1;
    if (field < 0)
        return false;
    return compareStored(table->valueAt(sourceRowA, field), table->valueAt(sourceRowB, field),
                         table->fieldDef(field).type)
        < 0;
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
        return own.isValid() ? own : data(index, Qt::DisplayRole);
    }
    if (role == Qt::TextAlignmentRole) {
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
    for (int row = 0; row < source->rowCount(); ++row) {
        bool passesOthers = true;
        for (auto it = m_columnFilters.cbegin(); it != m_columnFilters.cend() && passesOthers; ++it)
            if (it.key() != column && !it.value().contains(shownText(row, it.key())))
                passesOthers = false;
        if (passesOthers)
            rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return lessThan(source->index(a, column), source->index(b, column));
    });
    QStringList texts;
    for (int row : rows) {
        const QString text = shownText(row, column);
        if (!texts.contains(text))
            texts.append(text);
    }
    return texts;
}

int TTLGridModel::sourceRowOf(int viewRow) const
{
    if (viewRow < 0 || viewRow >= rowCount() || columnCount() == 0)
        return -1;
    return mapToSource(index(viewRow, 0)).row();
}

int TTLGridModel::viewRowOf(int sourceRow) const
{
    if (!sourceModel() || sourceRow < 0 || sourceRow >= sourceModel()->rowCount() || sourceModel()->columnCount() == 0)
        return -1;
    return mapFromSource(sourceModel()->index(sourceRow, 0)).row();
}
