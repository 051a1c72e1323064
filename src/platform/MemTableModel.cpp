/*
 * Shows a MemTable as a flat Qt table model. Columns are the table's fields minus those hidden by
 * name, and rows follow recordCount. The table's signals drive full resets, single-row inserts and
 * removes, and row updates. While such a row signal is being delivered, m_pending makes tableRow
 * shift row numbers. The selection model's current index and the table cursor follow each other,
 * and m_syncing stops each from echoing the other. In refresh-in-place mode a snapshot of every
 * value lets a table reset become dataChanged runs for only the rows that differ.
 */
#include "platform/MemTableModel.h"

#include "platform/MemTable.h"

#include <QItemSelectionModel>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

// Display text differs from fieldValueToString for three types. Currency uses its display text,
// DateTime is day-first without seconds, and Float uses a Dutch decimal comma with no group
// separator (1234.5 gives "1234,5").
QString textOfValue(const QVariant &value, FieldType type)
{
    if (storedIsNull(value))
        return {};
    switch (type) {
    case FieldType::Currency:
        return value.value<Currency>().toDisplayText();
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
    case FieldType::Float: {
        QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
        dutch.setNumberOptions(QLocale::OmitGroupSeparator);
        return dutch.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    default:
        return fieldValueToString(value, type);
    }
}

// Chooses right alignment in data().
bool isNumeric(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Float
        || type == FieldType::Currency;
}

} // namespace

QString MemTableModel::displayText(const QVariant &stored, FieldType type) { return textOfValue(stored, type); }

MemTableModel::MemTableModel(MemTable *table, QObject *parent)
    : QAbstractTableModel(parent)
{
    setTable(table);
}

// The snapshot is dropped before the reset and taken again after it, because the columns and rows
// may change. The row count is 0 while the table's controls are disabled. The destroyed handler
// empties the model so views stop asking a deleted table for cells.
void MemTableModel::setTable(MemTable *table)
{
    if (m_table == table)
        return;
    forgetRowValues();
    beginResetModel();
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (m_table) {
        connect(m_table, &MemTable::dataReset, this, &MemTableModel::onReset);
        connect(m_table, &MemTable::rowInserted, this, &MemTableModel::onRowInserted);
        connect(m_table, &MemTable::rowRemoved, this, &MemTableModel::onRowRemoved);
        connect(m_table, &MemTable::rowChanged, this, &MemTableModel::onRowChanged);
        connect(m_table, &MemTable::cursorMoved, this, &MemTableModel::onCursorMoved);
        connect(m_table, &QObject::destroyed, this, [this]() {
            forgetRowValues();
            beginResetModel();
            m_columns.clear();
            m_rowCount = 0;
            endResetModel();
        });
    }
    rebuildColumns();
    m_rowCount = m_table && !m_table->controlsDisabled() ? m_table->recordCount() : 0;
    endResetModel();
    rememberRowValues();
    syncCurrentFromTable();
}

MemTable *MemTableModel::table() const { return m_table; }

// m_columnNames records the names the views were given; refreshCellsInPlace checks a refill
// against them.
void MemTableModel::rebuildColumns()
{
    m_columns = shownFields();
    m_columnNames.clear();
    for (const int field : std::as_const(m_columns))
        m_columnNames.append(m_table->fieldDef(field).name);
}

// Hidden names are stored lower-cased, so hiding ignores case.
QList<int> MemTableModel::shownFields() const
{
    QList<int> shown;
    if (!m_table)
        return shown;
    for (int field = 0; field < m_table->fieldCount(); ++field)
        if (!m_hidden.contains(m_table->fieldDef(field).name.toLower()))
            shown.append(field);
    return shown;
}

// The label is kept even for a field that is hidden or not yet present; the header is refreshed
// only when the field has a column now.
void MemTableModel::setColumnLabel(const QString &fieldName, const QString &label)
{
    m_labels.insert(fieldName.toLower(), label);
    const int column = columnOfField(fieldName);
    if (column >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void MemTableModel::setFieldHidden(const QString &fieldName, bool hidden)
{
    // Returns early when nothing changes; otherwise there is a full reset, because hiding a field
    // shifts every later column.
    if (hidden == m_hidden.contains(fieldName.toLower()))
        return;
    forgetRowValues();
    beginResetModel();
    if (hidden)
        m_hidden.insert(fieldName.toLower());
    else
        m_hidden.remove(fieldName.toLower());
    rebuildColumns();
    endResetModel();
    rememberRowValues();
    syncCurrentFromTable();
}

bool MemTableModel::isFieldHidden(const QString &fieldName) const { return m_hidden.contains(fieldName.toLower()); }

int MemTableModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

// Gives -1 for an unknown field and for a hidden one, since neither appears in m_columns.
int MemTableModel::columnOfField(const QString &fieldName) const
{
    if (!m_table)
        return -1;
    return int(m_columns.indexOf(m_table->fieldIndex(fieldName)));
}

void MemTableModel::setEditable(bool editable) { m_editable = editable; }

// Turning the mode on or off drops the snapshot; it is taken again at the next reset.
void MemTableModel::setRefreshInPlace(bool inPlace)
{
    m_refreshInPlace = inPlace;
    forgetRowValues();
}
bool MemTableModel::refreshesInPlace() const { return m_refreshInPlace; }

int MemTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rowCount; }
int MemTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

// m_pending is set only while beginInsertRows/beginRemoveRows run, when views may read cells but
// the table has already changed. With an insert pending at 2, model row 2 reads table row 3. With
// a removal pending at 2, model row 2 has no data and model row 3 reads table row 2.
int MemTableModel::tableRow(int modelRow) const
{
    switch (m_pending) {
    case Pending::Insert:
        return modelRow >= m_pendingRow ? modelRow + 1 : modelRow;
    case Pending::Remove:
        return modelRow == m_pendingRow ? -1 : (modelRow > m_pendingRow ? modelRow - 1 : modelRow);
    case Pending::None:
        break;
    }
    return modelRow;
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    const int field = fieldOfColumn(index.column());
    const int row = tableRow(index.row());
    // While the table's controls are disabled its rows may differ from what the views know.
    if (!m_table || field < 0 || row < 0 || row >= m_table->recordCount())
        return {};
    const FieldType type = m_table->fieldDef(field).type;
    const QVariant value = m_table->valueAt(row, field);
    switch (role) {
    case Qt::DisplayRole:
        // Booleans show only their check box, so no display text is given for them.
        return type == FieldType::Boolean ? QVariant() : QVariant(textOfValue(value, type));
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (type != FieldType::Boolean)
            return {};
        return QVariant::fromValue(value.toBool() ? Qt::Checked : Qt::Unchecked);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter | (isNumeric(type) ? Qt::AlignRight : Qt::AlignLeft)));
    default:
        return {};
    }
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = fieldOfColumn(section);
    if (field < 0)
        return {};
    const QString name = m_table->fieldDef(field).name;
    return m_labels.value(name.toLower(), name);
}

// Calculated fields are never editable; Boolean fields are edited through the check box only.
Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int field = fieldOfColumn(index.column());
    if (m_editable && field >= 0 && !m_table->fieldDef(field).calculated)
        flags |= m_table->fieldDef(field).type == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

// The table's record numbers start at 1, hence the +1. A failed setValue cancels the edit so the
// table does not stay in edit mode. The row is used without tableRow, so this must not be called
// while a row change is pending.
bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int field = fieldOfColumn(index.column());
    if (!m_editable || !m_table || field < 0 || index.row() >= m_table->recordCount())
        return false;
    QVariant stored = value;
    if (role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    if (!m_table->setRecNo(index.row() + 1) || !m_table->edit())
        return false;
    if (!m_table->setValue(field, stored)) {
        m_table->cancel();
        return false;
    }
    return m_table->post();
}

void MemTableModel::bindSelectionModel(QItemSelectionModel *selectionModel)
{
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selectionModel;
    if (!m_selection)
        return;
    connect(m_selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
    syncCurrentFromTable();
}

// Changes made while m_syncing is set come from syncCurrentFromTable itself and must not move the
// table cursor back.
void MemTableModel::onCurrentChanged(const QModelIndex &current)
{
    if (m_syncing || !m_table || !current.isValid() || current.model() != this)
        return;
    if (current.row() + 1 != m_table->recNo())
        m_table->setRecNo(current.row() + 1);
}

// The current column is kept while it still exists, and the whole row is selected. The current
// index is cleared when the record number is outside 1..m_rowCount or no column is shown.
void MemTableModel::syncCurrentFromTable()
{
    if (!m_selection || m_selection->model() != this || !m_table)
        return;
    m_syncing = true;
    const int recNo = m_table->recNo();
    if (recNo < 1 || recNo > m_rowCount || m_columns.isEmpty()) {
        m_selection->clearCurrentIndex();
    } else {
        const QModelIndex old = m_selection->currentIndex();
        const int column = old.isValid() && old.column() < m_columns.size() ? old.column() : 0;
        const QModelIndex target = index(recNo - 1, column);
        if (old != target)
            m_selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

// When the in-place path is off or gives up, a full reset runs. m_syncing stays set across it so
// that selection changes made by the views do not move the table cursor.
void MemTableModel::onReset()
{
    if (m_refreshInPlace && refreshCellsInPlace())
        return;
    m_syncing = true;
    beginResetModel();
    rebuildColumns();
    m_rowCount = m_table ? m_table->recordCount() : 0;
    endResetModel();
    m_syncing = false;
    rememberRowValues();
    syncCurrentFromTable();
}

// The views were told of as many rows and columns as the table now shows, under the same
// names: every cell is announced as changed, and nothing else is.
bool MemTableModel::refreshCellsInPlace()
{
    const int rows = m_table ? m_table->recordCount() : 0;
    // The in-place path needs the same, non-zero row count and the same shown column count the
    // views already have.
    if (rows == 0 || rows != m_rowCount || m_columns.isEmpty())
        return false;
    const QList<int> shown = shownFields();
    if (shown.size() != m_columns.size())
        return false;
    // A refill may bring other fields: the names must be those the views were given.
    for (qsizetype column = 0; column < shown.size(); ++column)
        if (m_table->fieldDef(shown[column]).name.compare(m_columnNames.value(column), Qt::CaseInsensitive) != 0)
            return false;
    m_columns = shown;
    const int lastColumn = int(m_columns.size()) - 1;
    const bool known = m_rowValuesKnown;
    // The old snapshot is swapped out before rememberRowValues overwrites it, so the two can be
    // compared.
    const QList<QVariant> before = std::exchange(m_rowValues, {});
    const int width = m_rowValuesWidth;
    rememberRowValues();
    // Without a usable old snapshot (never taken, now too large, or a different field count), the
    // whole grid is announced in one signal.
    if (!known || !m_rowValuesKnown || width != m_rowValuesWidth) {
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, lastColumn));
    } else {
        // The snapshot is row-major, width values per row: with width 3, row 2 spans entries 6 to
        // 8. It includes hidden fields, so a change only in a hidden field still counts as a
        // change.
        const auto rowChanged = [&](int row) {
            return !std::equal(before.cbegin() + qsizetype(row) * width, before.cbegin() + qsizetype(row + 1) * width,
                               m_rowValues.cbegin() + qsizetype(row) * width);
        };
        // Runs of changed rows, each announced once.
        for (int first = 0; first < rows; ++first) {
            // Changed rows 1, 2 and 4 give two signals: rows 1 to 2, then row 4.
            if (!rowChanged(first))
                continue;
            int last = first;
            while (last + 1 < rows && rowChanged(last + 1))
                ++last;
            Q_EMIT dataChanged(index(first, 0), index(last, lastColumn));
            first = last;
        }
    }
    syncCurrentFromTable();
    return true;
}

// Takes every field, hidden ones too, row after row, in the layout refreshCellsInPlace slices.
QList<QVariant> MemTableModel::currentRowValues() const
{
    QList<QVariant> values;
    const int rows = m_table ? m_table->recordCount() : 0;
    const int fields = m_table ? m_table->fieldCount() : 0;
    values.reserve(qsizetype(rows) * fields);
    for (int row = 0; row < rows; ++row)
        for (int field = 0; field < fields; ++field)
            values.append(m_table->valueAt(row, field));
    return values;
}

void MemTableModel::rememberRowValues()
{
    const qint64 count = m_table ? qint64(m_table->recordCount()) * m_table->fieldCount() : 0;
    // The snapshot is kept only in refresh-in-place mode, when the model's row count matches the
    // table and the cell count is within RememberedValuesMax. Otherwise it is dropped, so the next
    // in-place refresh announces every cell.
    if (!m_refreshInPlace || !m_table || m_rowCount != m_table->recordCount() || count > RememberedValuesMax) {
        forgetRowValues();
        return;
    }
    m_rowValues = currentRowValues();
    m_rowValuesWidth = m_table->fieldCount();
    m_rowValuesKnown = true;
}

void MemTableModel::forgetRowValues()
{
    m_rowValues.clear();
    m_rowValuesWidth = 0;
    m_rowValuesKnown = false;
}

void MemTableModel::onRowInserted(int row)
{
    // Rows shift, so the snapshot no longer lines up and is dropped.
    forgetRowValues();
    m_syncing = true;
    m_pending = Pending::Insert;
    m_pendingRow = row;
    beginInsertRows({}, row, row);
    m_pending = Pending::None;
    // The count rises after beginInsertRows and before endInsertRows, so rowCount reports the new
    // row by the time views handle the insertion.
    ++m_rowCount;
    endInsertRows();
    m_syncing = false;
    syncCurrentFromTable();
}

void MemTableModel::onRowRemoved(int row)
{
    forgetRowValues();
    m_syncing = true;
    m_pending = Pending::Remove;
    m_pendingRow = row;
    beginRemoveRows({}, row, row);
    m_pending = Pending::None;
    // As with inserts, the count drops between beginRemoveRows and endRemoveRows.
    --m_rowCount;
    endRemoveRows();
    m_syncing = false;
    syncCurrentFromTable();
}

void MemTableModel::onRowChanged(int row)
{
    // The snapshot is dropped because it still holds this row's old values.
    forgetRowValues();
    if (m_columns.isEmpty())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void MemTableModel::onCursorMoved(int)
{
    syncCurrentFromTable();
}
