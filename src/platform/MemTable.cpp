/*
 * Lets several MemTable cursors share one MemTableStore of fields, rows and defaults. Each
 * MemTable keeps its own visible rows (m_view, pointers into the store), cursor position, edit
 * buffer and signal bookkeeping. Every change to the store's rows or structure is made through one
 * cursor and then passed to each cursor in store->cursors through the storeRow* and
 * storeActiveChanged methods, so each view follows. Rows are edited in a buffer
 * (append/insert/edit, then post or cancel). Bulk loads (emptyDataSet, copyFrom, copyRowsFrom) all
 * end in replaceRows, which swaps the whole row list and can reuse rows whose revision still
 * stands. RecordView and CalcRecord read and write one row's values by field.
 */
#include "platform/MemTable.h"

#include "platform/FilterExpression.h"
#include "platform/MemTableRowValues.h"
#include "platform/MemTableStore.h"
#include "platform/MemTableValues.h"

#include <QDebug>
#include <QHash>
#include <algorithm>

// ---------------------------------------------------------------- RecordView

int RecordView::fieldIndex(const QString &name) const { return memtable::fieldNamed(*m_fields, name); }

// An index outside the field list gives an invalid QVariant rather than touching m_values.
QVariant RecordView::value(int field) const
{
    if (field < 0 || field >= m_fields->size())
        return {};
    return m_values[field];
}

QVariant RecordView::value(const QString &name) const { return value(fieldIndex(name)); }
bool RecordView::isNull(const QString &name) const { return storedIsNull(value(name)); }

// For an unknown name each reader returns a default-constructed Type (empty string, 0, false,
// invalid date); otherwise the stored value is converted according to the field's declared type.
#define RECORD_READER(Type, Name, Reader)                                          \
    Type RecordView::Name(const QString &name) const                               \
    {                                                                              \
        const int field = fieldIndex(name);                                        \
        if (field < 0)                                                             \
            return Type();                                                         \
        return memtablevalues::Reader(m_values[field], (*m_fields)[field].type);   \
    }
RECORD_READER(QString, asString, readString)
RECORD_READER(int, asInteger, readInteger)
RECORD_READER(qint64, asLargeInt, readLargeInt)
RECORD_READER(bool, asBoolean, readBoolean)
RECORD_READER(double, asFloat, readFloat)
RECORD_READER(Currency, asCurrency, readCurrency)
RECORD_READER(QDateTime, asDateTime, readDateTime)
#undef RECORD_READER

int FieldSlot::in(const RecordView &record) const
{
    // The cached index is checked on every call: if the field list has changed so that the cached
    // position is out of range or holds another name, the name is looked up again. Example: a slot
    // for "Total" cached at 3 finds "Qty" there after a rebuild and looks "Total" up afresh.
    const QList<FieldDef> &fields = record.fieldDefs();
    if (m_index < 0 || m_index >= fields.size() || !memtable::sameFieldName(fields[m_index].name, m_name))
        m_index = record.fieldIndex(m_name);
    return m_index;
}

// Writes into the calculated record's values only after the value converts to the field's type; an
// out-of-range field or a failed conversion leaves it unchanged and returns false.
bool CalcRecord::setValue(int field, const QVariant &value)
{
    if (field < 0 || field >= m_fields->size())
        return false;
    bool ok = false;
    QVariant converted = convertToFieldType(value, (*m_fields)[field].type, &ok);
    if (!ok)
        return false;
    m_mutable[field] = std::move(converted);
    return true;
}

bool CalcRecord::setValue(const QString &name, const QVariant &value)
{
    return setValue(fieldIndex(name), value);
}

// ---------------------------------------------------------------- construction, structure

MemTable::MemTable(const QString &name, QObject *parent)
    : QObject(parent), m_name(name)
{
    // Every new table starts with a store of its own; cloneCursor later swaps it for another
    // table's store.
    attachStore(std::make_shared<MemTableStore>());
}

MemTable::~MemTable()
{
    // Only this cursor leaves the store; other cursors sharing it keep it alive through their
    // shared_ptr.
    detachStore();
}

QString MemTable::name() const { return m_name; }
void MemTable::setName(const QString &name) { m_name = name; }

void MemTable::detachStore()
{
    if (!m_store)
        return;
    auto &cursors = m_store->cursors;
    cursors.erase(std::remove(cursors.begin(), cursors.end(), this), cursors.end());
    // The calculated-fields handler stays with the store: ownership passes to the first remaining
    // cursor, and the handler is dropped only when no cursor is left.
    if (m_store->calcOwner == this) {
        // The handler was written against this table; the clones keep it with a new owner.
        m_store->calcOwner = cursors.empty() ? nullptr : cursors.front();
        if (!m_store->calcOwner)
            m_store->calcHandler = nullptr;
    }
    m_store.reset();
    m_view.clear();
    m_cursor = -1;
}

// Order matters: the old store is left first so this table is no longer in its cursor list, then
// sort keys and filter are resolved against the new store's fields before the view is built from
// its rows.
void MemTable::attachStore(std::shared_ptr<MemTableStore> store)
{
    detachStore();
    m_store = std::move(store);
    m_store->cursors.push_back(this);
    dropEditState();
    m_state = m_store->active ? DataSetState::Browse : DataSetState::Inactive;
    resolveSortKeys(m_indexFieldNames, &m_sortKeys);
    reparseFilter();
    rebuildView();
    moveToFirstAfterReset();
}

void MemTable::addField(const QString &name, FieldType type, int size)
{
    addFieldDef(FieldDef{name, type, size, false});
}

void MemTable::addCalculatedField(const QString &name, FieldType type, int size)
{
    addFieldDef(FieldDef{name, type, size, true});
}

// Empty or duplicate names are refused. Existing rows get a NULL in the new field and are marked
// changed, and cursors in Edit or Insert get a matching buffer slot so that posting does not write
// a row one value short.
void MemTable::addFieldDef(const FieldDef &def)
{
    if (def.name.isEmpty() || m_store->fieldIndex(def.name) >= 0) {
        qWarning() << "MemTable" << m_name << ": field name empty or already defined:" << def.name;
        return;
    }
    m_store->fields.append(def);
    m_store->defaults.append(QVariant());
    for (auto &row : m_store->rows) {
        row->values.append(QVariant());
        MemTableStore::changed(*row);
    }
    for (MemTable *cursor : m_store->cursors)
        if (cursor->m_state == DataSetState::Edit || cursor->m_state == DataSetState::Insert)
            cursor->m_buffer.append(QVariant());
    structureChanged();
}

void MemTable::clearFields()
{
    // Closing first drops every row, so no row keeps values for fields that no longer exist.
    close();
    m_store->fields.clear();
    m_store->defaults.clear();
    m_store->hasDefaults = false;
    structureChanged();
}

void MemTable::structureChanged()
{
    // The version bump makes copyRowsFrom's CopyOrigin differ, so rows copied under the old
    // structure are not taken again.
    ++m_store->structureVersion;
    const auto cursors = m_store->cursors;
    for (MemTable *cursor : cursors) {
        cursor->resolveSortKeys(cursor->m_indexFieldNames, &cursor->m_sortKeys);
        cursor->reparseFilter();
        cursor->refreshView();
    }
}

int MemTable::fieldCount() const { return int(m_store->fields.size()); }

const FieldDef &MemTable::fieldDef(int index) const
{
    static const FieldDef none;
    if (index < 0 || index >= m_store->fields.size())
        return none;
    return m_store->fields[index];
}

const QList<FieldDef> &MemTable::fieldDefs() const { return m_store->fields; }
int MemTable::fieldIndex(const QString &name) const { return m_store->fieldIndex(name); }

void MemTable::setFieldDefault(const QString &name, const QVariant &value)
{
    const int field = fieldIndex(name);
    if (field < 0)
        return;
    // The default is converted to the field type; hasDefaults lets copyRowsFrom skip writing
    // defaults when none is set.
    m_store->defaults[field] = convertToFieldType(value, m_store->fields[field].type);
    m_store->hasDefaults = std::any_of(m_store->defaults.cbegin(), m_store->defaults.cend(),
                                       [](const QVariant &v) { return v.isValid(); });
}

// ---------------------------------------------------------------- active state

void MemTable::open()
{
    // Opening an open table does nothing; a table without fields cannot open. Every cursor sharing
    // the store becomes active.
    if (m_store->active)
        return;
    if (m_store->fields.isEmpty()) {
        qWarning() << "MemTable" << m_name << ": cannot open a table without fields";
        return;
    }
    m_store->active = true;
    const auto cursors = m_store->cursors;
    for (MemTable *cursor : cursors)
        cursor->storeActiveChanged(true);
}

void MemTable::close()
{
    if (!m_store->active)
        return;
    // The rows outlive the views' pointers until every cursor has let go of them.
    auto oldRows = std::move(m_store->rows);
    m_store->rows.clear();
    m_store->active = false;
    // A cleared fillSource means the next fill cannot treat the store as already holding its rows.
    m_store->fillSource = QByteArray();
    const auto cursors = m_store->cursors;
    for (MemTable *cursor : cursors)
        cursor->storeActiveChanged(false);
}

void MemTable::storeActiveChanged(bool active)
{
    // Any unposted edit is dropped, not posted, because the rows it refers to are gone or new.
    dropEditState();
    m_state = active ? DataSetState::Browse : DataSetState::Inactive;
    rebuildView();
    moveToFirstAfterReset();
    if (!signalsOn())
        return;
    Q_EMIT activeChanged(active);
    Q_EMIT stateChanged();
    emitReset();
}

bool MemTable::isActive() const { return m_store->active; }
DataSetState MemTable::state() const { return m_state; }

// ---------------------------------------------------------------- visible rows

int MemTable::recordCount() const { return int(m_view.size()); }

quint64 MemTable::revisionAt(int row) const
{
    // Returns 0 for a row outside the view, a value a real row does not carry once nextRevision
    // has run for it.
    return row >= 0 && row < int(m_view.size()) ? m_view[size_t(row)]->revision : 0;
}

QVariant MemTable::valueAt(int row, int field) const
{
    if (row < 0 || row >= int(m_view.size()) || field < 0 || field >= m_store->fields.size())
        return {};
    return m_view[size_t(row)]->values[field];
}

QVariant MemTable::valueAt(int row, const QString &fieldName) const
{
    return valueAt(row, fieldIndex(fieldName));
}

Bookmark MemTable::bookmarkAt(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        return {};
    return Bookmark{m_view[size_t(row)]->id};
}

int MemTable::rowOfBookmark(Bookmark bookmark) const
{
    // A linear search of the visible rows only: a row that exists in the store but is filtered out
    // gives -1, as does an invalid bookmark.
    if (!bookmark.isValid())
        return -1;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == bookmark.rowId)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------- cursor

void MemTable::first()
{
    // Each move posts a pending edit first. On an empty view the cursor is -1 and bof and eof are
    // both true.
    checkBrowseMode();
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    emitCursor();
}

void MemTable::last()
{
    checkBrowseMode();
    // On an empty view size-1 makes the cursor -1 and both flags true.
    m_cursor = qsizetype(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    emitCursor();
}

void MemTable::next()
{
    checkBrowseMode();
    // An empty view sets both flags without a signal.
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_eof)
        return;
    m_bof = false;
    // At the last row the cursor stays put and only eof is set. Example: three rows, cursor 2:
    // next sets eof with the cursor still 2; a second next returns early.
    if (m_cursor < qsizetype(m_view.size()) - 1)
        ++m_cursor;
    else
        m_eof = true;
    emitCursor();
}

void MemTable::prior()
{
    checkBrowseMode();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_bof)
        return;
    m_eof = false;
    // Mirror of next: at row 0 only bof is set.
    if (m_cursor > 0)
        --m_cursor;
    else
        m_bof = true;
    emitCursor();
}

bool MemTable::bof() const { return m_bof; }
bool MemTable::eof() const { return m_eof; }
// One-based; an empty view gives 0.
int MemTable::recNo() const { return m_view.empty() ? 0 : int(m_cursor) + 1; }

bool MemTable::setRecNo(int recNo)
{
    checkBrowseMode();
    // Only 1 to recordCount is accepted; a valid number clears both bof and eof.
    if (recNo < 1 || recNo > int(m_view.size()))
        return false;
    m_cursor = recNo - 1;
    m_bof = m_eof = false;
    emitCursor();
    return true;
}

MemTableRow *MemTable::currentRow() const
{
    if (m_cursor < 0 || m_cursor >= qsizetype(m_view.size()))
        return nullptr;
    return m_view[size_t(m_cursor)];
}

const QVariant *MemTable::currentValues() const
{
    // During Edit or Insert the unposted buffer is read, so value() and the readers see changes
    // before post.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_buffer.constData();
    const MemTableRow *row = currentRow();
    return row ? row->values.constData() : nullptr;
}

// ---------------------------------------------------------------- current record

QVariant MemTable::value(int field) const
{
    const QVariant *values = currentValues();
    if (!values || field < 0 || field >= m_store->fields.size())
        return {};
    return values[field];
}

QVariant MemTable::value(const QString &name) const { return value(fieldIndex(name)); }
bool MemTable::isNull(int field) const { return storedIsNull(value(field)); }
bool MemTable::isNull(const QString &name) const { return isNull(fieldIndex(name)); }

// The named readers warn about an unknown field; the numbered readers below return the default
// silently.
#define CURRENT_READER(Type, Name, Reader)                                               \
    Type MemTable::Name(const QString &name) const                                       \
    {                                                                                    \
        const int field = fieldIndex(name);                                              \
        if (field < 0) {                                                                 \
            qWarning() << "MemTable" << m_name << ": no field" << name;                  \
            return Type();                                                               \
        }                                                                                \
        return memtablevalues::Reader(value(field), m_store->fields[field].type);        \
    }
CURRENT_READER(QString, asString, readString)
CURRENT_READER(int, asInteger, readInteger)
CURRENT_READER(qint64, asLargeInt, readLargeInt)
CURRENT_READER(bool, asBoolean, readBoolean)
CURRENT_READER(double, asFloat, readFloat)
CURRENT_READER(Currency, asCurrency, readCurrency)
CURRENT_READER(QDateTime, asDateTime, readDateTime)
#undef CURRENT_READER

#define NUMBERED_READER(Type, Name, Reader)                                              \
    Type MemTable::Name(int field) const                                                 \
    {                                                                                    \
        if (field < 0 || field >= m_store->fields.size())                                \
            return Type();                                                               \
        return memtablevalues::Reader(value(field), m_store->fields[field].type);        \
    }
NUMBERED_READER(QString, asString, readString)
NUMBERED_READER(int, asInteger, readInteger)
NUMBERED_READER(QDateTime, asDateTime, readDateTime)
#undef NUMBERED_READER

bool MemTable::setValue(int field, const QVariant &value)
{
    // Values can only be set while editing or inserting, and only after conversion to the field's
    // type; a failed conversion leaves the buffer as it was.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) {
        qWarning() << "MemTable" << m_name << ": setValue outside edit or insert";
        return false;
    }
    if (field < 0 || field >= m_store->fields.size())
        return false;
    bool ok = false;
    QVariant converted = convertToFieldType(value, m_store->fields[field].type, &ok);
    if (!ok) {
        qWarning() << "MemTable" << m_name << ": value" << value << "does not fit field"
                   << m_store->fields[field].name;
        return false;
    }
    m_buffer[field] = std::move(converted);
    return true;
}

bool MemTable::setValue(const QString &name, const QVariant &value)
{
    const int field = fieldIndex(name);
    if (field < 0) {
        qWarning() << "MemTable" << m_name << ": no field" << name;
        return false;
    }
    return setValue(field, value);
}

// ---------------------------------------------------------------- editing

void MemTable::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (signalsOn())
        Q_EMIT stateChanged();
}

void MemTable::dropEditState()
{
    // Clears the buffer and edit targets; setState below emits stateChanged only when the state
    // really changes.
    m_buffer.clear();
    m_editRow = nullptr;
    m_insertBefore = nullptr;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        setState(DataSetState::Browse);
}

bool MemTable::checkBrowseMode()
{
    // A pending edit is posted; if post fails (postCheck veto or no buffer state) callers such as
    // append and insert stop.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return post();
    return true;
}

void MemTable::append()
{
    if (!m_store->active || !checkBrowseMode())
        return;
    // The new row's buffer starts from the store's defaults; a null m_insertBefore places it at
    // the end on post.
    m_buffer = m_store->defaultValues();
    m_insertBefore = nullptr;
    setState(DataSetState::Insert);
}

void MemTable::insert()
{
    if (!m_store->active || !checkBrowseMode())
        return;
    m_buffer = m_store->defaultValues();
    // The row will go before the current row in store order; with no current row it goes at the
    // end.
    m_insertBefore = currentRow();
    setState(DataSetState::Insert);
}

bool MemTable::edit()
{
    // Already editing or inserting counts as success and keeps the buffer as it is.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return true;
    MemTableRow *row = currentRow();
    if (!m_store->active || !row)
        return false;
    m_editRow = row;
    // The buffer is a copy, so cancel leaves the stored row untouched.
    m_buffer = row->values.toList();
    setState(DataSetState::Edit);
    return true;
}

bool MemTable::post()
{
    if (m_state == DataSetState::Browse)
        return true;
    if (m_state == DataSetState::Inactive)
        return false;
    // beforePost may still change the buffer; postCheck can veto, leaving the table in Edit or
    // Insert with its buffer; afterPost runs after every cursor has been told.
    if (m_beforePost)
        m_beforePost(*this);
    if (m_postCheck && !m_postCheck(*this))
        return false;
    if (!postBuffer())
        return false;
    if (m_afterPost)
        m_afterPost(*this);
    return true;
}

bool MemTable::postBuffer()
{
    if (m_state != DataSetState::Insert && m_state != DataSetState::Edit)
        return false;

    if (m_state == DataSetState::Insert) {
        // The calculated fields are worked out before the row enters the store. The raw pointer is
        // taken before ownership moves into the row list.
        auto owned = m_store->newRow(std::move(m_buffer));
        m_store->runCalc(*owned);
        MemTableRow *row = owned.get();
        // If the row to insert before is no longer in the store, indexOf gives a negative index
        // and the row goes at the end.
        qsizetype storeIndex = m_insertBefore ? m_store->indexOf(m_insertBefore) : -1;
        if (storeIndex < 0)
            storeIndex = qsizetype(m_store->rows.size());
        m_store->rows.insert(m_store->rows.begin() + storeIndex, std::move(owned));
        // Edit state is dropped before notifying, so every cursor, this one included, sees Browse
        // when it updates its view.
        dropEditState();
        const auto cursors = m_store->cursors;
        for (MemTable *cursor : cursors)
            cursor->storeRowInserted(row, storeIndex, this);
        return true;
    }

    MemTableRow *row = m_editRow;
    // The buffer replaces the row's values in place; changed() marks the new values and runCalc
    // refreshes calculated fields before cursors are told.
    row->values = std::move(m_buffer);
    MemTableStore::changed(*row);
    m_store->runCalc(*row);
    dropEditState();
    const auto cursors = m_store->cursors;
    for (MemTable *cursor : cursors)
        cursor->storeRowChanged(row, this);
    return true;
}

void MemTable::cancel()
{
    dropEditState();
}

void MemTable::deleteRecord()
{
    // In Insert there is no stored row yet, so deleting only discards the buffer; in Edit the edit
    // is discarded and the current row deleted.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    MemTableRow *row = currentRow();
    if (!row)
        return;
    const qsizetype storeIndex = m_store->indexOf(row);
    // The row stays owned here until the function ends, so cursors can still look it up by pointer
    // while removing it from their views.
    auto owned = std::move(m_store->rows[size_t(storeIndex)]);
    m_store->rows.erase(m_store->rows.begin() + storeIndex);
    const auto cursors = m_store->cursors;
    for (MemTable *cursor : cursors)
        cursor->storeRowRemoved(row, this);
}

void MemTable::emptyDataSet()
{
    if (!m_store->active)
        return;
    // An empty row list under the same structure; replaceRows keeps the table active.
    replaceRows(nullptr, nullptr, {});
}

bool MemTable::appendRecord(const QVariantList &values)
{
    if (!m_store->active || !checkBrowseMode())
        return false;
    QVariantList rowValues = m_store->defaultValues();
    bool allConverted = true;
    // Values past the field count are ignored, and fields past the values keep their defaults.
    const qsizetype count = std::min<qsizetype>(values.size(), m_store->fields.size());
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        rowValues[i] = convertToFieldType(values[i], m_store->fields[i].type, &ok);
        // A value that does not convert is reported, the row is still appended, and the call
        // returns false.
        if (!ok) {
            allConverted = false;
            qWarning() << "MemTable" << m_name << ": value" << values[i] << "does not fit field"
                       << m_store->fields[i].name;
        }
    }
    auto owned = m_store->newRow(std::move(rowValues));
    m_store->runCalc(*owned);
    MemTableRow *row = owned.get();
    const qsizetype storeIndex = qsizetype(m_store->rows.size());
    m_store->rows.push_back(std::move(owned));
    const auto cursors = m_store->cursors;
    for (MemTable *cursor : cursors)
        cursor->storeRowInserted(row, storeIndex, this);
    return allConverted;
}

// The one bulk path for rows. Pending edits in every cursor are dropped, not posted. With fields
// given, the structure and defaults are replaced, defaults padded or cut to the field count. Each
// row gets a fresh id and is padded to the field count, and the store becomes active.
void MemTable::replaceRows(const QList<FieldDef> *fields, const QVariantList *defaults,
                           std::vector<std::unique_ptr<MemTableRow>> rows)
{
    MemTableStore &store = *m_store;
    for (MemTable *cursor : store.cursors)
        cursor->dropEditState();
    const bool structureChanged = fields != nullptr;
    if (fields) {
        store.fields = *fields;
        store.defaults = defaults ? *defaults : QVariantList();
        store.defaults.resize(store.fields.size());
        store.hasDefaults = std::any_of(store.defaults.cbegin(), store.defaults.cend(),
                                        [](const QVariant &v) { return v.isValid(); });
        ++store.structureVersion;
    }
    for (auto &row : rows) {
        row->id = store.nextRowId++;
        // A row taken again keeps its revision: the same values under the same structure. In a
        // table that keeps unchanged rows its calculated fields stand too, as the handler gives
        // the same values for the same row (see setKeepUnchangedRows); elsewhere they are worked
        // out again and may differ.
        const bool takenAgain = row->revision != 0 && !structureChanged;
        const bool calculatedStand = takenAgain && store.keepUnchangedRows;
        if (!takenAgain || (store.calcHandler && !calculatedStand))
            row->revision = memtable::nextRevision();
        row->values.resize(store.fields.size());
        if (!calculatedStand)
            store.runCalc(*row);
    }
    const bool activated = !store.active;
    auto oldRows = std::move(store.rows);
    store.rows = std::move(rows);
    store.active = true;
    const auto cursors = store.cursors;
    for (MemTable *cursor : cursors)
        cursor->storeRowsReplaced(structureChanged, activated);
    // Old rows are freed only after every cursor has rebuilt its view away from their pointers.
    oldRows.clear();
    // The larger list allocation is kept as the spare that copyRowsFrom fills next.
    if (oldRows.capacity() > store.spareRowList.capacity())
        store.spareRowList = std::move(oldRows);
}

void MemTable::storeRowsReplaced(bool structureChanged, bool activated)
{
    // Sort keys and filter name fields, so they are resolved again only when the structure
    // changed; the view is rebuilt either way.
    if (structureChanged) {
        resolveSortKeys(m_indexFieldNames, &m_sortKeys);
        reparseFilter();
    }
    m_state = DataSetState::Browse;
    rebuildView();
    moveToFirstAfterReset();
    if (!signalsOn())
        return;
    if (activated) {
        Q_EMIT activeChanged(true);
        Q_EMIT stateChanged();
    }
    emitReset();
}

// ---------------------------------------------------------------- controls and signals

void MemTable::disableControls() { ++m_controlsDisabled; }

void MemTable::enableControls()
{
    // Calls nest; extra enables are ignored, and only the enable that brings the count back to
    // zero emits one reset.
    if (m_controlsDisabled == 0)
        return;
    if (--m_controlsDisabled == 0)
        emitReset();
}

bool MemTable::controlsDisabled() const { return m_controlsDisabled > 0; }

void MemTable::emitReset()
{
    if (!signalsOn())
        return;
    // Recording the emitted position lets emitCursor skip a signal that would repeat it.
    m_lastEmittedRecNo = recNo();
    const MemTableRow *row = currentRow();
    m_lastEmittedRowId = row ? row->id : 0;
    Q_EMIT dataReset();
}

void MemTable::emitCursor()
{
    if (!signalsOn())
        return;
    const int current = recNo();
    const MemTableRow *row = currentRow();
    const quint64 rowId = row ? row->id : 0;
    // Both record number and row id are compared: after a delete another row can sit at the same
    // number. Example: next at the last row only sets eof, so no signal follows.
    if (current == m_lastEmittedRecNo && rowId == m_lastEmittedRowId)
        return;
    m_lastEmittedRecNo = current;
    m_lastEmittedRowId = rowId;
    Q_EMIT cursorMoved(current);
}

// ---------------------------------------------------------------- calculated fields

void MemTable::setCalcFieldsHandler(CalcFieldsHandler handler)
{
    // Rows calculated by another handler are not what the next fill would make.
    m_store->fillSource = QByteArray();
    m_store->calcHandler = std::move(handler);
    // The setting cursor becomes the owner; clearing the handler leaves no owner.
    m_store->calcOwner = m_store->calcHandler ? this : nullptr;
}

void MemTable::refreshCalculatedFields()
{
    if (!m_store->calcHandler)
        return;
    m_store->fillSource = QByteArray();
    // Every stored row is recalculated and marked changed, filtered-out rows included, before the
    // cursors refresh their views.
    for (auto &row : m_store->rows) {
        m_store->runCalc(*row);
        MemTableStore::changed(*row);
    }
    const auto cursors = m_store->cursors;
    for (MemTable *cursor : cursors)
        cursor->refreshView();
}

// ---------------------------------------------------------------- sharing and copying

void MemTable::cloneCursor(MemTable &source)
{
    // Sharing the same store already is a no-op. A pending edit is posted on the old store before
    // leaving it.
    if (&source == this || source.m_store == m_store)
        return;
    checkBrowseMode();
    const bool wasActive = isActive();
    attachStore(source.m_store);
    if (!signalsOn())
        return;
    // activeChanged is emitted only when the new store's active state differs; stateChanged and a
    // reset always follow.
    if (wasActive != isActive())
        Q_EMIT activeChanged(isActive());
    Q_EMIT stateChanged();
    emitReset();
}

void MemTable::copyFrom(const MemTable &source, bool withStructure)
{
    if (&source == this)
        return;
    checkBrowseMode();
    // With the structure, the source's fields and defaults are copied and values taken by position
    // without conversion; without it, this table's fields stay and values are matched by name and
    // converted.
    const QList<FieldDef> fields = withStructure ? source.fieldDefs() : fieldDefs();
    // Target field -> source field; by position with the structure, by name without it.
    std::vector<int> sourceField(size_t(fields.size()), -1);
    // Example: target fields Id, Name and source fields Name, Price, Id give sourceField 2, 0; a
    // target field the source lacks gets -1 and keeps its default.
    for (int i = 0; i < fields.size(); ++i)
        sourceField[size_t(i)] = withStructure ? i : source.fieldIndex(fields[i].name);

    std::vector<std::unique_ptr<MemTableRow>> rows;
    rows.reserve(source.m_view.size());
    const QVariantList defaults = withStructure ? source.m_store->defaults : m_store->defaults;
    // Only the source's visible rows are copied, in view order.
    for (const MemTableRow *sourceRow : source.m_view) {
        auto row = std::make_unique<MemTableRow>();
        row->values = defaults;
        row->values.resize(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            const int from = sourceField[size_t(i)];
            if (from >= 0)
                row->values[i] = withStructure ? sourceRow->values[from]
                                               : convertToFieldType(sourceRow->values[from], fields[i].type);
        }
        rows.push_back(std::move(row));
    }
    // With no fields to copy into, nothing is replaced and the built rows are discarded.
    if (fields.isEmpty())
        return;
    replaceRows(withStructure ? &fields : nullptr, withStructure ? &defaults : nullptr, std::move(rows));
}

void MemTable::copyRowsFrom(const MemTable &source, const QList<int> &rows, const QList<int> &sourceFields)
{
    // sourceFields[i] names the source field for target field i; a missing, negative or
    // out-of-range entry uses the default. Conversion runs only where the two field types differ.
    if (&source == this || m_store->fields.isEmpty())
        return;
    checkBrowseMode();
    const QList<FieldDef> &fields = m_store->fields;
    struct Column {
        int from;
        bool convert;
    };
    std::vector<Column> columns;
    columns.reserve(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        int from = i < sourceFields.size() ? sourceFields[i] : -1;
        if (from >= source.fieldCount())
            from = -1;
        columns.push_back({from, from >= 0 && source.fieldDef(from).type != fields[i].type});
    }

    // Copied under the same rules as the rows this table holds: a row copied from a source row
    // whose revision stands is that row's copy still, and is taken again as it is.
    MemTableStore::CopyOrigin origin{source.m_store->serial, source.m_store->structureVersion, sourceFields,
                                     m_store->structureVersion, m_store->defaults};
    RowList &held = m_store->rows;
    // Rows are taken again only while the store is active and the source, its structure, the field
    // mapping, this structure and the defaults all match the last copy.
    const bool takeAgain = m_store->active && origin == m_store->copyOrigin;
    // Rows mostly come in the order they were copied in: the copy of a source row is looked
    // for where the last one taken stood, and only elsewhere through an index made then.
    size_t expected = 0;
    QHash<quint64, size_t> copyOf;
    bool indexed = false;
    // Example: held copies of revisions a, b, c requested as a, b, c hit at the expected position
    // each time with no index; requesting c first builds the index once. A taken slot is left
    // null, so later lookups check for that. Revision 0 never matches.
    const auto takeCopyOf = [&](quint64 revision) -> std::unique_ptr<MemTableRow> {
        if (!takeAgain || revision == 0)
            return nullptr;
        size_t at = expected;
        if (at >= held.size() || !held[at] || held[at]->copiedFrom != revision) {
            if (!indexed) {
                copyOf.reserve(qsizetype(held.size()));
                for (size_t i = 0; i < held.size(); ++i)
                    if (held[i] && held[i]->copiedFrom != 0)
                        copyOf.insert(held[i]->copiedFrom, i);   // a later copy of one row wins
                indexed = true;
            }
            const auto found = copyOf.constFind(revision);
            if (found == copyOf.cend() || !held[found.value()])
                return nullptr;
            at = found.value();
        }
        expected = at + 1;
        return std::move(held[at]);
    };

    // The list of the rows the last refill replaced, and values in shared blocks: a fill's way.
    RowList copies = std::move(m_store->spareRowList);
    copies.clear();
    copies.reserve(size_t(rows.size()));
    memtable::RowValuesPool pool;
    const qsizetype visible = qsizetype(source.m_view.size());
    for (const int r : rows) {
        // Row numbers outside the source's visible rows are skipped.
        if (r < 0 || r >= visible)
            continue;
        const MemTableRow &from = *source.m_view[size_t(r)];
        if (auto copy = takeCopyOf(from.revision)) {
            copies.push_back(std::move(copy));
            continue;
        }
        auto row = std::make_unique<MemTableRow>();
        // Recording the source revision lets the next copy recognise this row as that source row's
        // copy.
        row->copiedFrom = from.revision;
        pool.take(row->values, fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            const Column &column = columns[size_t(i)];
            if (column.from < 0) {
                // Defaults are written only when some default is set; otherwise an unmapped field
                // keeps what the pool gave it.
                if (m_store->hasDefaults)
                    row->values[i] = m_store->defaults[i];
            } else if (column.convert) {
                row->values[i] = convertToFieldType(from.values[column.from], fields[i].type);
            } else {
                row->values[i] = from.values[column.from];
            }
        }
        copies.push_back(std::move(row));
    }
    // Rows not taken again (their place in m_store->rows is empty when taken) go with the refill.
    replaceRows(nullptr, nullptr, std::move(copies));
    // Recorded after the refill so the next call compares against this copy.
    m_store->copyOrigin = std::move(origin);
}
