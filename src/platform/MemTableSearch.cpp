// MemTable: sort order, filters, locate/lookup and bookmarks.

#include "platform/MemTable.h"

#include "platform/FilterExpression.h"
#include "platform/MemTableStore.h"
#include "platform/MemTableValues.h"

#include <QDebug>

// ---------------------------------------------------------------- sorting

bool MemTable::resolveSortKeys(const QString &text, std::vector<SortKey> *keys) const
{
    // Splits the text on semicolons into keys of the form "Name" or "Name:options". For example,
    // "Amount:DN; Name" gives Amount descending and case-insensitive, then Name ascending. On an
    // unknown field or option letter the list is emptied and false is returned, so a caller never
    // gets a partial order.
    keys->clear();
    const QStringList parts = text.split(u';', Qt::SkipEmptyParts);
    for (const QString &rawPart : parts) {
        const QString part = rawPart.trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype colon = part.indexOf(u':');
        const QString name = (colon < 0 ? part : part.left(colon)).trimmed();
        // Each key starts out ascending and case-sensitive. A negative index from fieldIndex means
        // the name matched no field.
        SortKey key{fieldIndex(name), false, false};
        if (key.field < 0) {
            keys->clear();
            return false;
        }
        if (colon >= 0) {
            // Option letters are read in order, in either case, and a later A or D overrides an
            // earlier one, so "AD" sorts descending.
            for (const QChar option : part.mid(colon + 1).trimmed()) {
                switch (option.toUpper().unicode()) {
                case 'A': key.descending = false; break;
                case 'D': key.descending = true; break;
                case 'N': key.caseInsensitive = true; break;
                default:
                    keys->clear();
                    return false;
                }
            }
        }
        keys->push_back(key);
    }
    return true;
}

bool MemTable::setIndexFieldNames(const QString &fields)
{
    // When resolving fails but the table has no fields yet, keys is left empty. The text is still
    // stored, so the view stays unsorted until the names can be resolved.
    std::vector<SortKey> keys;
    // Before the first JSON fill creates the fields the names cannot be checked yet; they
    // are resolved when the structure arrives.
    if (!resolveSortKeys(fields, &keys) && !m_store->fields.isEmpty()) {
        qWarning() << "MemTable" << m_name << ": unknown index field names" << fields;
        return false;
    }
    // Leaves edit mode before the order changes; refreshView then rebuilds the visible rows with
    // the new keys.
    checkBrowseMode();
    m_indexFieldNames = fields;
    m_sortKeys = std::move(keys);
    refreshView();
    return true;
}

QString MemTable::indexFieldNames() const { return m_indexFieldNames; }

// Keys are compared in order and the first unequal one decides, with its result reversed for
// descending keys. Rows that are equal on every key, or any two rows when there are no keys,
// return false, which keeps this a strict ordering.
bool MemTable::lessThan(const MemTableRow *a, const MemTableRow *b) const
{
    for (const SortKey &key : m_sortKeys) {
        const int c = memtablevalues::compareStored(a->values[key.field], b->values[key.field],
                                                    m_store->fields[key.field].type, key.caseInsensitive);
        if (c != 0)
            return key.descending ? c > 0 : c < 0;
    }
    return false;
}

// ---------------------------------------------------------------- filtering

void MemTable::reparseFilter()
{
    // Clears the old expression and error first, so a failed parse leaves nothing stale behind.
    // Empty text, or a table with no fields yet, ends with no expression and no error.
    m_filterExpression.reset();
    m_filterError.clear();
    if (m_filterText.trimmed().isEmpty() || m_store->fields.isEmpty())
        return;   // without fields, parsed once the structure arrives
    QString error;
    auto expression = FilterExpression::parse(m_filterText, m_store->fields, &error);
    if (!expression) {
        m_filterError = error;
        qWarning() << "MemTable" << m_name << ": filter" << m_filterText << ":" << error;
        return;
    }
    m_filterExpression = std::move(expression);
}

bool MemTable::setFilterText(const QString &text)
{
    checkBrowseMode();
    m_filterText = text;
    reparseFilter();
    // The view is rebuilt only while filtering is on. The result is false only when the text
    // failed to parse; text stored before the fields exist still returns true.
    if (m_filtered)
        refreshView();
    return m_filterError.isEmpty();
}

QString MemTable::filterText() const { return m_filterText; }
QString MemTable::filterError() const { return m_filterError; }

void MemTable::setFilterCaseInsensitive(bool caseInsensitive)
{
    // An unchanged setting returns early, so it neither leaves edit mode nor rebuilds the view.
    if (m_filterCaseInsensitive == caseInsensitive)
        return;
    checkBrowseMode();
    m_filterCaseInsensitive = caseInsensitive;
    if (m_filtered)
        refreshView();
}

bool MemTable::filterCaseInsensitive() const { return m_filterCaseInsensitive; }

void MemTable::setFilterPredicate(FilterPredicate predicate)
{
    checkBrowseMode();
    m_filterPredicate = std::move(predicate);
    if (m_filtered)
        refreshView();
}

void MemTable::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    checkBrowseMode();
    m_filtered = filtered;
    refreshView();
}

bool MemTable::filtered() const { return m_filtered; }

// Whitespace-only text with no predicate counts as no filter, even when filtered is on.
bool MemTable::isFiltering() const
{
    return m_filtered && (!m_filterText.trimmed().isEmpty() || m_filterPredicate);
}

bool MemTable::passesFilter(const MemTableRow *row) const
{
    if (!isFiltering())
        return true;
    // When both a text and a predicate are set, a row must pass both.
    if (!m_filterText.trimmed().isEmpty()) {
        // A text that did not parse shows nothing rather than everything.
        if (!m_filterExpression || !m_filterExpression->matches(row->values.constData(), m_filterCaseInsensitive))
            return false;
    }
    if (m_filterPredicate && !m_filterPredicate(RecordView(m_store->fields, row->values.constData())))
        return false;
    return true;
}

// ---------------------------------------------------------------- locate and lookup

namespace {

// A null wanted value matches only a null stored value, and a null stored value never matches a
// non-null one. String, Memo and Json values compare as text, so with PartialKey "Jan" matches
// "Jansen". Other types go through compareStored, always case-sensitive.
bool locateMatches(const QVariant &stored, const QVariant &wanted, FieldType type, LocateOptions options)
{
    if (storedIsNull(wanted))
        return storedIsNull(stored);
    if (storedIsNull(stored))
        return false;
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (type == FieldType::String || type == FieldType::Memo || type == FieldType::Json) {
        const QString text = stored.toString();
        const QString key = wanted.toString();
        if (options.testFlag(LocateOption::PartialKey))
            return text.startsWith(key, cs);
        return text.compare(key, cs) == 0;
    }
    return memtablevalues::compareStored(stored, wanted, type, false) == 0;
}

} // namespace

// Returns the position in the visible rows, in their current order, of the first row where every
// field matches. It returns -1 when the lists differ in length, are empty, name an unknown field,
// or hold a value that cannot be converted to its field's type.
int MemTable::findRow(const QStringList &fields, const QVariantList &values, LocateOptions options) const
{
    if (fields.size() != values.size() || fields.isEmpty())
        return -1;
    std::vector<int> indexes;
    QVariantList wanted;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int field = fieldIndex(fields[i].trimmed());
        if (field < 0) {
            qWarning() << "MemTable" << m_name << ": locate on unknown field" << fields[i];
            return -1;
        }
        const FieldType type = m_store->fields[field].type;
        // Strings are matched as text (prefix, case); other types through the field's type.
        const bool textual = type == FieldType::String || type == FieldType::Memo || type == FieldType::Json;
        bool ok = true;
        QVariant key;
        // A null value stays a null QVariant. Textual fields take the value as a string; other
        // fields convert to their field type, and a failed conversion ends the search.
        if (!storedIsNull(values[i]))
            key = textual ? QVariant(convertToFieldType(values[i], FieldType::String).toString())
                          : convertToFieldType(values[i], type, &ok);
        if (!ok)
            return -1;
        indexes.push_back(field);
        wanted.append(key);
    }
    // A linear scan: the inner loop stops at the first field that does not match.
    for (size_t row = 0; row < m_view.size(); ++row) {
        bool all = true;
        for (size_t k = 0; k < indexes.size() && all; ++k)
            all = locateMatches(m_view[row]->values[indexes[k]], wanted[qsizetype(k)],
                                m_store->fields[indexes[k]].type, options);
        if (all)
            return int(row);
    }
    return -1;
}

// When nothing matches, the cursor and the BOF/EOF flags are left as they were.
bool MemTable::locate(const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    checkBrowseMode();
    const int row = findRow(fields, values, options);
    if (row < 0)
        return false;
    m_cursor = row;
    m_bof = m_eof = false;
    emitCursor();
    return true;
}

bool MemTable::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    return locate(QStringList{field}, QVariantList{value}, options);
}

QVariant MemTable::lookup(const QStringList &fields, const QVariantList &values, const QString &resultField) const
{
    // Uses the default options (exact and case-sensitive) and never moves the cursor. With no
    // matching row it returns a null QVariant.
    const int row = findRow(fields, values, {});
    return row < 0 ? QVariant() : valueAt(row, resultField);
}

// ---------------------------------------------------------------- bookmarks

Bookmark MemTable::bookmark() const
{
    // A bookmark holds the current row's id; with no current row it is empty.
    const MemTableRow *row = currentRow();
    return row ? Bookmark{row->id} : Bookmark{};
}

bool MemTable::gotoBookmark(Bookmark bookmark)
{
    checkBrowseMode();
    // Resolves the id to a position in the current view, so a row that was filtered out or deleted
    // fails, just as a failed locate does.
    const int row = rowOfBookmark(bookmark);
    if (row < 0)
        return false;
    m_cursor = row;
    m_bof = m_eof = false;
    emitCursor();
    return true;
}

// Valid means gotoBookmark would succeed: the row still exists and this view shows it.
bool MemTable::bookmarkValid(Bookmark bookmark) const { return rowOfBookmark(bookmark) >= 0; }
