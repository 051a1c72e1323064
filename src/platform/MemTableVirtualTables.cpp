/*
 * Lets SQLite read memory tables through a "memtable" virtual-table module. The registry maps
 * case-folded names to entries. synchronise runs DROP TABLE and CREATE VIRTUAL TABLE through
 * run(); SQLite answers the first with destroy, which clears the entry's declared state, and the
 * second with create/connect, which declares a column for each field and records the shape
 * declared. Each scan finds its entry by key again in filter, then steps through the table's
 * visible rows by index in next, eof and column. Every statement run() executes advances the
 * generation count, which tells prepared statements that the schema may have changed.
 */
#include "platform/MemTableVirtualTables.h"

#include "platform/LocalSql.h"
#include "platform/SqlValues.h"

#include <sqlite3.h>

namespace {

// The declared type gives the column its affinity, which decides how SQL compares it with a
// literal or a bound parameter: a numeric column compares numerically even with a text
// parameter (the till binds some ids as text, "3").
const char *sqlColumnType(FieldType type)
{
    // Integer-like types get INTEGER affinity and money and floats get REAL, so SQL compares them
    // numerically.
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean:
        return "INTEGER";
    case FieldType::Float:
    case FieldType::Currency:
        return "REAL";
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Json:
    // Date-times are declared as text, so SQL compares them as text.
    case FieldType::DateTime:
        return "TEXT";
    }
    // Reached only for a FieldType outside the cases above.
    return "TEXT";
}

void setSqlResult(sqlite3_context *context, const QVariant &stored)
{
    // Only 64-bit integers, doubles, strings and byte arrays become SQL values; any other type id,
    // an invalid variant among them, becomes NULL.
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        sqlite3_result_int64(context, stored.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_result_double(context, stored.toDouble());
        return;
    case QMetaType::QString: {
        const QByteArray text = stored.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is a local
        // that is freed on return.
        sqlite3_result_text64(context, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray blob = stored.toByteArray();
        sqlite3_result_blob64(context, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        sqlite3_result_null(context);
    }
}

} // namespace

// Holds the registry and the key rather than a table pointer, so each lookup sees whatever table
// is registered under that name at the time.
struct MemTableVtab : sqlite3_vtab {
    MemTableVirtualTables *owner = nullptr;
    QString key;
};

struct MemTableCursor : sqlite3_vtab_cursor {
    // A QPointer becomes null when the table is deleted while a statement runs, which column()
    // then treats as empty.
    QPointer<MemTable> table;
    // row is a zero-based index into the table's visible rows; rowCount is the count taken when
    // the scan began.
    int row = 0;
    int rowCount = 0;
};

// The sqlite3_module callbacks; a struct so they may reach the registry's entries.
struct MemTableModuleCallbacks {
    static MemTableVirtualTables::Entry *entryOf(sqlite3_vtab *vtab)
    {
        auto *own = static_cast<MemTableVtab *>(vtab);
        // Null when the name has been unregistered since the virtual table was connected.
        auto it = own->owner->m_entries.find(own->key);
        return it == own->owner->m_entries.end() ? nullptr : &it.value();
    }

    static int connect(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **result, char **error)
    {
        auto *owner = static_cast<MemTableVirtualTables *>(aux);
        // argv[2] is the name the virtual table was created under.
        const QString name = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
        MemTableVirtualTables::Entry *entry = owner->entry(name);
        // The entry must exist, still point at a live table and have at least one field, because a
        // declaration without columns is not valid SQL.
        if (!entry || !entry->table || entry->table->fieldCount() == 0) {
            *error = sqlite3_mprintf("no memory table with fields is registered as %s", name.toUtf8().constData());
            return SQLITE_ERROR;
        }
        // The shape is stored with the declaration so synchronise can tell when the table's fields
        // change.
        const MemTableVirtualTables::Shape shape = MemTableVirtualTables::shapeOf(*entry->table);
        QStringList columns;
        for (const auto &[fieldName, type] : shape)
            columns << LocalSql::quoteIdentifier(fieldName) + QLatin1Char(' ') + QLatin1String(sqlColumnType(type));
        // Each field becomes a quoted name and an affinity, for example an Integer field and a
        // String field give two columns, INTEGER and TEXT, in field order. SQLite ignores the
        // table name x in a virtual-table declaration.
        const QByteArray declaration = "CREATE TABLE x(" + columns.join(QLatin1String(", ")).toUtf8() + ")";
        const int rc = sqlite3_declare_vtab(db, declaration.constData());
        if (rc != SQLITE_OK) {
            *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
            return rc;
        }
        auto *vtab = new MemTableVtab;
        // The base fields start zeroed.
        vtab->pModule = nullptr;
        vtab->nRef = 0;
        vtab->zErrMsg = nullptr;
        vtab->owner = owner;
        vtab->key = MemTableVirtualTables::keyOf(name);
        // Marking the entry here covers both a CREATE VIRTUAL TABLE and a later reconnect.
        entry->declared = true;
        entry->declaredShape = shape;
        *result = vtab;
        return SQLITE_OK;
    }

    // Separate from connect: identical pointers would make the module eponymous.
    static int create(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **result, char **error)
    {
        return connect(db, aux, argc, argv, result, error);
    }

    static int disconnect(sqlite3_vtab *vtab)
    {
        delete static_cast<MemTableVtab *>(vtab);
        return SQLITE_OK;
    }

    static int destroy(sqlite3_vtab *vtab)
    {
        // Clears the declaration so the next synchronise declares the table again if it still has
        // fields.
        if (MemTableVirtualTables::Entry *entry = entryOf(vtab)) {
            entry->declared = false;
            entry->declaredShape.clear();
        }
        return disconnect(vtab);
    }

    static int bestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
    {
        // Always a full scan: SQL applies every constraint itself. The row count helps the
        // planner put the smaller table on the outside of a join.
        const MemTableVirtualTables::Entry *entry = entryOf(vtab);
        const MemTable *table = entry ? entry->table.data() : nullptr;
        const int rows = table && table->isActive() ? table->recordCount() : 0;
        // One more than the row count keeps the cost positive for an empty table; 10 rows give a
        // cost of 11.
        info->estimatedCost = double(rows) + 1;
        info->estimatedRows = rows;
        return SQLITE_OK;
    }

    static int open(sqlite3_vtab *, sqlite3_vtab_cursor **result)
    {
        auto *cursor = new MemTableCursor;
        // SQLite sets pVtab itself after xOpen returns.
        cursor->pVtab = nullptr;
        *result = cursor;
        return SQLITE_OK;
    }

    static int close(sqlite3_vtab_cursor *cursor)
    {
        delete static_cast<MemTableCursor *>(cursor);
        return SQLITE_OK;
    }

    static int filter(sqlite3_vtab_cursor *base, int, const char *, int, sqlite3_value **)
    {
        auto *cursor = static_cast<MemTableCursor *>(base);
        const MemTableVirtualTables::Entry *entry = entryOf(base->pVtab);
        // The entry is looked up again on each scan, so a table registered under the same name
        // after the statement was prepared is the one read.
        cursor->table = entry ? entry->table : nullptr;
        cursor->row = 0;
        // The count is taken once per scan; column() checks the live count again on every read.
        cursor->rowCount = cursor->table && cursor->table->isActive() ? cursor->table->recordCount() : 0;
        return SQLITE_OK;
    }

    static int next(sqlite3_vtab_cursor *base)
    {
        ++static_cast<MemTableCursor *>(base)->row;
        return SQLITE_OK;
    }

    static int eof(sqlite3_vtab_cursor *base)
    {
        const auto *cursor = static_cast<MemTableCursor *>(base);
        return cursor->row >= cursor->rowCount;
    }

    static int column(sqlite3_vtab_cursor *base, sqlite3_context *context, int field)
    {
        const auto *cursor = static_cast<MemTableCursor *>(base);
        const MemTable *table = cursor->table.data();
        // Guards against a table emptied or restructured while a statement was running.
        if (!table || !table->isActive() || cursor->row >= table->recordCount() || field >= table->fieldCount()) {
            sqlite3_result_null(context);
            return SQLITE_OK;
        }
        // Column numbers equal field indexes because the declaration lists the fields in order.
        setSqlResult(context, sqlvalues::toSqlStorage(table->valueAt(cursor->row, field)));
        return SQLITE_OK;
    }

    static int rowid(sqlite3_vtab_cursor *base, sqlite3_int64 *result)
    {
        *result = static_cast<MemTableCursor *>(base)->row + 1;
        return SQLITE_OK;
    }

    static const sqlite3_module &module()
    {
        // A function-local static is built once, on first use, even when several threads reach it.
        static const sqlite3_module instance = [] {
            sqlite3_module m{};
            m.iVersion = 1;
            m.xCreate = &create;
            m.xConnect = &connect;
            m.xBestIndex = &bestIndex;
            m.xDisconnect = &disconnect;
            m.xDestroy = &destroy;
            m.xOpen = &open;
            m.xClose = &close;
            m.xFilter = &filter;
            m.xNext = &next;
            m.xEof = &eof;
            m.xColumn = &column;
            m.xRowid = &rowid;
            // No xUpdate: SQL cannot change a memory table; SQLite reports it read-only.
            return m;
        }();
        return instance;
    }
};

MemTableVirtualTables::MemTableVirtualTables(sqlite3 *db)
    : m_db(db)
{
    // this is the aux pointer that SQLite hands to create and connect; the null destructor means
    // SQLite never frees it.
    if (m_db)
        sqlite3_create_module_v2(m_db, "memtable", &MemTableModuleCallbacks::module(), this, nullptr);
}

void MemTableVirtualTables::registerTable(const QString &name, MemTable *table)
{
    // A replaced table with the same fields keeps its declaration: the virtual table finds
    // its memory table by name on every scan. Other fields are re-declared by synchronise().
    Entry &entry = m_entries[keyOf(name)];
    entry.name = name;
    entry.table = table;
}

void MemTableVirtualTables::unregisterTable(const QString &name)
{
    auto it = m_entries.find(keyOf(name));
    if (it == m_entries.end())
        return;
    // Passing null for the error ignores a failed drop; the entry is erased either way.
    drop(it.value(), nullptr);
    m_entries.erase(it);
}

QString MemTableVirtualTables::synchronise()
{
    QStringList problems;
    for (Entry &entry : m_entries) {
        // A deleted table keeps its last declaration and reads as empty.
        if (!entry.table)
            continue;
        const Shape shape = shapeOf(*entry.table);
        // A table that is already declared and has the same fields needs nothing done.
        if (entry.declared && shape == entry.declaredShape)
            continue;
        QString error;
        // Without fields there is nothing to declare: SQL reports the table as unknown
        // until its fields exist.
        if (!drop(entry, &error) || (!shape.isEmpty() && !declare(entry, &error)))
            problems << entry.name + QLatin1String(": ") + error;
    }
    return problems.join(QLatin1String("; "));
}

std::optional<FieldDef> MemTableVirtualTables::sourceField(const QString &tableName, const QString &columnName) const
{
    auto it = m_entries.constFind(keyOf(tableName));
    // Only declared tables answer, since a column SQL could not see has no source field.
    if (it == m_entries.constEnd() || !it->declared || !it->table)
        return std::nullopt;
    const int index = it->table->fieldIndex(columnName);
    if (index < 0)
        return std::nullopt;
    return it->table->fieldDef(index);
}

MemTableVirtualTables::Shape MemTableVirtualTables::shapeOf(const MemTable &table)
{
    Shape shape;
    shape.reserve(table.fieldCount());
    for (int i = 0; i < table.fieldCount(); ++i)
        shape.append({table.fieldDef(i).name, table.fieldDef(i).type});
    return shape;
}

MemTableVirtualTables::Entry *MemTableVirtualTables::entry(const QString &name)
{
    auto it = m_entries.find(keyOf(name));
    return it == m_entries.end() ? nullptr : &it.value();
}

bool MemTableVirtualTables::drop(Entry &entry, QString *error)
{
    // An undeclared entry has nothing to drop; this counts as success and runs no statement.
    if (!entry.declared)
        return true;
    return run(QLatin1String("DROP TABLE main.") + LocalSql::quoteIdentifier(entry.name), error);
}

bool MemTableVirtualTables::declare(Entry &entry, QString *error)
{
    return run(QLatin1String("CREATE VIRTUAL TABLE main.") + LocalSql::quoteIdentifier(entry.name) + QLatin1String(" USING memtable"), error);
}

bool MemTableVirtualTables::run(const QString &sql, QString *error)
{
    // Counted whatever the outcome: a failed statement may still have changed the schema.
    ++m_generation;
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    // sqlite3_free does nothing when message is null.
    sqlite3_free(message);
    return rc == SQLITE_OK;
}
