#pragma once

#include "platform/Currency.h"
#include "platform/MemTableField.h"

#include <QDateTime>
#include <QFlags>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QJsonValue;
class FilterExpression;
class MemTableStore;
struct MemTableRow;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A row's identity: survives sorting, filtering and other rows' inserts and deletes.
struct Bookmark {
    quint64 rowId = 0;
    bool isValid() const { return rowId != 0; }
    friend bool operator==(Bookmark, Bookmark) = default;
};

// Read access to one record by field name or index without moving any cursor; what filter
// predicates and calculated-field handlers see.
class RecordView {
public:
    RecordView(const QList<FieldDef> &fields, const QVariant *values) : m_fields(&fields), m_values(values) {}

    int fieldIndex(const QString &name) const;
    const QList<FieldDef> &fieldDefs() const { return *m_fields; }
    QVariant value(int field) const;
    QVariant value(const QString &name) const;     // null for an unknown name
    bool isNull(const QString &name) const;
    QString asString(const QString &name) const;
    int asInteger(const QString &name) const;
    qint64 asLargeInt(const QString &name) const;
    bool asBoolean(const QString &name) const;
    double asFloat(const QString &name) const;
    Currency asCurrency(const QString &name) const;
    QDateTime asDateTime(const QString &name) const;

protected:
    const QList<FieldDef> *m_fields;
    const QVariant *m_values;
};

// A field's number for code that runs for every row (a calculated-field handler): found by
// name once, and checked against the name on each use, so a changed structure finds it anew
// rather than reading another field.
class FieldSlot {
public:
    explicit FieldSlot(QString name) : m_name(std::move(name)) {}
    int in(const RecordView &record) const;         // -1 when the record has no such field

private:
    QString m_name;
    mutable int m_index = -1;
};

// The record a calculated-field handler fills in.
class CalcRecord : public RecordView {
public:
    CalcRecord(const QList<FieldDef> &fields, QVariant *values) : RecordView(fields, values), m_mutable(values) {}
    // Converts to the field's type; returns false for an unknown field or unreadable value.
    bool setValue(const QString &name, const QVariant &value);
    bool setValue(int field, const QVariant &value);

private:
    QVariant *m_mutable;
};

// The in-memory dataset every data module, REST answer, grid and local SQL view works on.
//
// Rows live in a store that cloned cursors share; each MemTable has its own cursor, sort
// order, filter and edit buffer. Without a sort the order is the store's (insertion) order.
//
// Signals, all suppressed while controls are disabled (enableControls at depth 0 emits one
// dataReset instead):
//  - dataReset(): the visible rows changed as a whole (fill, empty, open/close, sort, filter,
//    enableControls); listeners re-read everything, the cursor included (no cursorMoved follows).
//  - rowInserted(row) / rowRemoved(row) / rowChanged(row): one visible row, emitted after the
//    change; a posted edit that moves the row in the sort order gives removed + inserted.
//  - cursorMoved(recNo): the current row changed (1-based, 0 when empty).
//  - stateChanged(): Browse/Edit/Insert/Inactive changed.
//  - activeChanged(active).
// What a table expects at its root element in a JSON answer; a root of the other kind, or a
// bare value, is refused rather than read as no rows.
enum class JsonRootShape { Any, Object, Array };

class MemTable : public QObject {
    Q_OBJECT
public:
    explicit MemTable(const QString &name = {}, QObject *parent = nullptr);
    ~MemTable() override;

    QString name() const;
    void setName(const QString &name);

    // --- Structure. A field added to an open table is null in the existing rows.
    void addField(const QString &name, FieldType type, int size = 0);
    void addCalculatedField(const QString &name, FieldType type, int size = 0);
    void clearFields();                                   // closes the table first
    int fieldCount() const;
    const FieldDef &fieldDef(int index) const;
    const QList<FieldDef> &fieldDefs() const;
    int fieldIndex(const QString &name) const;            // without regard to case; -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // Value a new row gets (null unless declared), e.g. false for a Boolean.
    void setFieldDefault(const QString &name, const QVariant &value);

    // --- Active state. Shared by cloned cursors: closing drops the rows for all of them.
    // open() without field definitions leaves the table closed (only a JSON fill may create
    // the fields of an empty structure).
    void open();
    void close();
    bool isActive() const;
    DataSetState state() const;

    // --- Visible rows (through filter, in the current order); never move the cursor.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    QVariant valueAt(int row, int field) const;
    QVariant valueAt(int row, const QString &fieldName) const;
    Bookmark bookmarkAt(int row) const;
    // A number that changes whenever the row's values may have changed, to a number no row of
    // any table had before; 0 for no row. Rows a fill takes unchanged (setKeepUnchangedRows) and
    // rows a copy takes again (copyRowsFrom) keep theirs: equal numbers, equal values. For work
    // on a row's values that is worth doing once per revision.
    quint64 revisionAt(int row) const;
    // Visible row (0-based) of a bookmark, -1 when gone or filtered out.
    int rowOfBookmark(Bookmark bookmark) const;

    // --- Cursor: next() on the last row sets eof and stays
    // there; an empty table is bof and eof. Moving while editing posts first.
    void first();
    void next();
    void prior();
    void last();
    bool bof() const;
    bool eof() const;
    int recNo() const;                                    // 1-based, 0 when empty
    bool setRecNo(int recNo);

    // --- Current record. Null reads give the empty/zero value of the type read.
    QVariant value(int field) const;
    QVariant value(const QString &name) const;
    bool isNull(int field) const;
    bool isNull(const QString &name) const;
    QString asString(const QString &name) const;
    int asInteger(const QString &name) const;
    qint64 asLargeInt(const QString &name) const;
    bool asBoolean(const QString &name) const;
    double asFloat(const QString &name) const;
    Currency asCurrency(const QString &name) const;
    QDateTime asDateTime(const QString &name) const;
    // By the field's number, for code that reads the same fields of many rows and finds their
    // numbers once (fieldIndex); an unknown number reads as the empty value, like a null.
    QString asString(int field) const;
    int asInteger(int field) const;
    QDateTime asDateTime(int field) const;
    // Requires Edit or Insert state; converts to the field's type. False (value unchanged)
    // when not editing, for an unknown field or an unreadable value.
    bool setValue(int field, const QVariant &value);
    bool setValue(const QString &name, const QVariant &value);

    // --- Editing
    void append();                                        // new row at the end
    void insert();                                        // new row before the current one
    bool edit();                                          // false when there is no current row
    bool post();                                          // no-op (true) in Browse
    void cancel();
    void deleteRecord();                                  // cursor to the next row, or the new last
    void emptyDataSet();
    // One value per field in field order (calculated fields may be left out at the end).
    bool appendRecord(const QVariantList &values);

    // --- Searching
    bool locate(const QStringList &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});
    QVariant lookup(const QStringList &fields, const QVariantList &values, const QString &resultField) const;
    // Visible row of the first match, -1 when none; what locate and lookup use.
    int findRow(const QStringList &fields, const QVariantList &values, LocateOptions options = {}) const;

    // --- Bookmarks
    Bookmark bookmark() const;                            // invalid when there is no current row
    bool gotoBookmark(Bookmark bookmark);                 // false when gone or filtered out
    bool bookmarkValid(Bookmark bookmark) const;          // true when gotoBookmark would succeed

    // --- Sorting: "Name;Date:D" (":A" ascending, ":D" descending, ":N" case-insensitive,
    // combinable as ":DN"). Stable; nulls first ascending; strings by UTF-16 code unit
    // (ordinal, locale-free), date-times by wall clock. Empty = store order. False (order
    // unchanged) for an unknown field; on a table without fields yet the names are checked
    // once a fill creates them.
    bool setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const;

    // --- Filtering: text and predicate both must pass while filtered() is set. The text's
    // syntax is described in FilterExpression.h. A text that does not parse returns false,
    // sets filterError() and, while filtered, shows no rows. On a table without fields yet
    // the text is parsed once a fill creates them.
    bool setFilterText(const QString &text);
    QString filterText() const;
    QString filterError() const;
    void setFilterCaseInsensitive(bool caseInsensitive);
    bool filterCaseInsensitive() const;
    using FilterPredicate = std::function<bool(const RecordView &)>;
    void setFilterPredicate(FilterPredicate predicate);   // empty function = none
    void setFiltered(bool filtered);
    bool filtered() const;

    // --- Calculated fields: computed into the row after a fill, after post, on load and on
    // refreshCalculatedFields(), so filters, sorting, valueAt and SQL see them.
    using CalcFieldsHandler = std::function<void(MemTable &, CalcRecord &)>;
    void setCalcFieldsHandler(CalcFieldsHandler handler);
    void refreshCalculatedFields();

    // --- Post events of this cursor: before a post of an edited or appended row (the row's
    // values can still be set), and after it stood. Fills and appendRecord raise neither.
    using PostHandler = std::function<void(MemTable &)>;
    void setBeforePostHandler(PostHandler handler) { m_beforePost = std::move(handler); }
    void setAfterPostHandler(PostHandler handler) { m_afterPost = std::move(handler); }
    // A rule that may refuse the row after the before-post handler ran: post() then returns
    // false and the row stays in edit for the caller to correct or cancel.
    using PostCheck = std::function<bool(MemTable &)>;
    void setPostCheck(PostCheck check) { m_postCheck = std::move(check); }

    // --- Controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // --- Sharing and copying
    // Shares the source's rows and field definitions; own cursor, filter and sort.
    void cloneCursor(MemTable &source);
    // Replaces this table's rows with copies of the source's visible rows, in its order.
    // withStructure copies the definitions too; without it fields are matched by name.
    // Opens the table.
    void copyFrom(const MemTable &source, bool withStructure = true);
    // The same for chosen visible rows of the source (row numbers as valueAt takes them, in
    // the order given; a number out of range is skipped) into this table's own structure:
    // field i takes the source's field sourceFields[i], converted only where the two types
    // differ; a field without one (-1, or past the list) gets its default. Opens the table.
    // A row copied before, under the same fields and defaults, from a source row whose
    // revision still stands, is taken again as it is (with its own revision).
    void copyRowsFrom(const MemTable &source, const QList<int> &rows, const QList<int> &sourceFields);

    // --- JSON
    // Fills from a server answer: rootElement is a dotted path ("context.genres"; empty =
    // the whole document; names match exactly) to an array of objects (rows; other array
    // elements are skipped) or one object (one row); anything else, or a missing path, gives
    // an empty open table. Members match fields without regard to case; unknown and
    // calculated members are ignored. A table without fields gets them from the first
    // object's members (see JsonFillReader). Replaces the rows, opens the table, puts the
    // cursor on the first row, runs calculated fields, emits one reset. A body that is not
    // JSON returns false with *error set and leaves the table as it was.
    // Values: DateTime reads the server's wall-clock texts ("Z" ignored); Currency reads
    // numbers and numeric texts exactly; Json keeps objects and arrays as compact JSON text
    // (members sorted by name, as QJsonDocument writes them) and a string as its text.
    // The QJsonValue overload stores the same values (fields it creates come in QJsonObject's
    // sorted member order).
    // `shape`: what the table expects at its root; the other kind fails the fill. With
    // `strictTypes` (server answers) a declared field refuses a value it cannot hold without
    // loss, and the whole fill fails (see JsonFillReader); without, such a value is converted
    // or stored as null.
    bool fillFromJson(const QByteArray &body, const QString &rootElement, QString *error = nullptr,
                      JsonRootShape shape = JsonRootShape::Any, bool strictTypes = false);
    // Off by default. When on, a fill from an answer takes a row of the last fill as it is
    // when its text in the answer is byte for byte the text that row was read from, under the
    // same fields, defaults and strictness, and the row was not posted since: the same text
    // gives the same values. For tables refilled with mostly the same rows (an order's lines,
    // which every add sends whole). The table's calculated-field handler must give the same
    // values when it runs again on a row it filled before: it does not run again on a row taken
    // as it was. Keeps the last answer in memory.
    void setKeepUnchangedRows(bool keep);
    // How many rows the last fill from an answer took as they were.
    int rowsTakenUnchanged() const;
    // The same, when the root's value is known to lie at [begin, end) of a body that was
    // validated whole (jsonoutline): the rest of the text is not read again.
    bool fillFromJsonAt(const QByteArray &body, const QString &rootElement, qsizetype begin, qsizetype end,
                        QString *error = nullptr, JsonRootShape shape = JsonRootShape::Any, bool strictTypes = false);
    bool fillFromJson(const QJsonValue &root, const QString &rootElement, QString *error = nullptr);
    // Own storage format: definitions and all rows, typed for an exact round trip.
    QByteArray saveToJson() const;
    bool loadFromJson(const QByteArray &data, QString *error = nullptr);
    bool saveToFile(const QString &path, QString *error = nullptr) const;
    bool loadFromFile(const QString &path, QString *error = nullptr);

Q_SIGNALS:
    void dataReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void cursorMoved(int recNo);
    void stateChanged();
    void activeChanged(bool active);

private:
    struct SortKey { int field; bool descending; bool caseInsensitive; };
    using RowList = std::vector<std::unique_ptr<MemTableRow>>;

    // Structure and store
    void addFieldDef(const FieldDef &def);
    void structureChanged();
    void attachStore(std::shared_ptr<MemTableStore> store);
    void detachStore();
    // Replaces all rows (and the structure when fields is given), opens the table and puts
    // every cursor sharing the store on its first row with one reset.
    void replaceRows(const QList<FieldDef> *fields, const QVariantList *defaults, RowList rows);

    // What every cursor of a store hears about changes made through any of them.
    void storeRowInserted(MemTableRow *row, qsizetype storeIndex, MemTable *origin);
    void storeRowRemoved(MemTableRow *row, MemTable *origin);
    void storeRowChanged(MemTableRow *row, MemTable *origin);
    void storeRowsReplaced(bool structureChanged, bool activated);
    void storeActiveChanged(bool active);

    // The view: visible rows in display order
    void rebuildView();
    void refreshView();                                   // rebuild, keep the current record, reset
    void moveToFirstAfterReset();
    qsizetype viewIndexOf(const MemTableRow *row) const;
    qsizetype insertionPosition(const MemTableRow *row, qsizetype storeIndex) const;
    void insertIntoView(MemTableRow *row, qsizetype storeIndex, bool makeCurrent);
    void removeFromView(qsizetype index);
    bool resolveSortKeys(const QString &text, std::vector<SortKey> *keys) const;
    bool lessThan(const MemTableRow *a, const MemTableRow *b) const;
    void reparseFilter();
    bool isFiltering() const;
    bool passesFilter(const MemTableRow *row) const;

    // Cursor and editing
    MemTableRow *currentRow() const;
    const QVariant *currentValues() const;
    void setState(DataSetState state);
    void dropEditState();
    bool postBuffer();
    bool checkBrowseMode();                               // posts a pending edit, as scrolling does

    bool signalsOn() const { return m_controlsDisabled == 0; }
    void emitReset();
    void emitCursor();

    QString m_name;
    std::shared_ptr<MemTableStore> m_store;
    std::vector<MemTableRow *> m_view;
    qsizetype m_cursor = -1;                              // index into m_view, -1 when empty
    bool m_bof = true;
    bool m_eof = true;
    DataSetState m_state = DataSetState::Inactive;
    QVariantList m_buffer;                                // the record being edited or inserted
    MemTableRow *m_editRow = nullptr;
    MemTableRow *m_insertBefore = nullptr;                // insert(): store position; null = end

    QString m_indexFieldNames;
    std::vector<SortKey> m_sortKeys;

    QString m_filterText;
    QString m_filterError;
    bool m_filterCaseInsensitive = false;
    bool m_filtered = false;
    FilterPredicate m_filterPredicate;
    PostHandler m_beforePost;
    PostHandler m_afterPost;
    PostCheck m_postCheck;
    std::shared_ptr<FilterExpression> m_filterExpression;

    int m_controlsDisabled = 0;
    int m_lastEmittedRecNo = -1;
    quint64 m_lastEmittedRowId = 0;
};
