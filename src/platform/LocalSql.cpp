#include "platform/LocalSql.h"

#include "platform/MemTable.h"
#include "platform/MemTableVirtualTables.h"
#include "platform/SqlResultFields.h"
#include "platform/SqlValues.h"

#include <QHash>
#include <sqlite3.h>

#include <vector>

namespace {

// Finalizes on every way out of a query unless released: a statement outlives its call only
// reset, in the cache of read-only statements that every change of the declarations empties,
// so a registered table may be dropped and re-declared at any time between calls.
struct Statement {
    sqlite3_stmt *handle = nullptr;
    Statement() = default;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement() { finalize(); }
    void finalize()
    {
        sqlite3_finalize(handle);
        handle = nullptr;
    }
    sqlite3_stmt *release()
    {
        sqlite3_stmt *released = handle;
        handle = nullptr;
        return released;
    }
};

// Enough for every query the till runs again and again; texts built from data (a group
// name as a column alias) cannot make it grow without end.
constexpr qsizetype MaxKeptStatements = 64;

QString engineMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

int bindStored(sqlite3_stmt *statement, int index, const QVariant &stored)
{
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, stored.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, stored.toDouble());
    case QMetaType::QString: {
        const QByteArray text = stored.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    case QMetaType::QByteArray: {
        const QByteArray blob = stored.toByteArray();
        return sqlite3_bind_blob64(statement, index, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
    }
    default:
        return sqlite3_bind_null(statement, index);
    }
}

// Every parameter of the statement gets a value, NULL when the map has none, so a statement
// never runs with a value left over from an earlier binding.
bool bindParameters(sqlite3_stmt *statement, const QHash<QString, QVariant> &params)
{
    const int count = sqlite3_bind_parameter_count(statement);
    for (int index = 1; index <= count; ++index) {
        const char *name = sqlite3_bind_parameter_name(statement, index);
        // Named parameters come as ":Name" (or "@Name", "$Name"); "?" has no name.
        const QVariant value = name ? params.value(QString::fromUtf8(name + 1).toCaseFolded()) : QVariant();
        if (bindStored(statement, index, sqlvalues::toSqlStorage(value)) != SQLITE_OK)
            return false;
    }
    return true;
}

QHash<QString, QVariant> foldedParameters(const QVariantMap &params)
{
    QHash<QString, QVariant> folded;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        QString key = it.key();
        if (key.startsWith(QLatin1Char(':')))
            key.remove(0, 1);
        folded.insert(key.toCaseFolded(), it.value());
    }
    return folded;
}

QVariant storedColumnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
        return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    default:
        return {};
    }
}

// Keeps views of the result from refreshing once per appended row; one reset at the end,
// on every way out.
class ControlsDisabled {
public:
    explicit ControlsDisabled(MemTable &table) : m_table(table) { m_table.disableControls(); }
    ~ControlsDisabled() { m_table.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    MemTable &m_table;
};

void fillResult(MemTable &result, const QList<FieldDef> &fields, const std::vector<QVariantList> &rows)
{
    ControlsDisabled quiet(result);
    result.close();
    result.clearFields();
    for (const FieldDef &field : fields)
        result.addField(field.name, field.type, field.size);
    result.open();
    // appendRecord converts each stored value to its field's type: a real into a Currency
    // field rounds to four decimals, which makes sums of amounts exact again.
    for (const QVariantList &row : rows)
        result.appendRecord(row);
    result.first();
}

} // namespace

struct LocalSql::Impl {
    sqlite3 *db = nullptr;
    QString openError;
    std::unique_ptr<MemTableVirtualTables> tables;
    // Problems of the last synchronise(); they explain a "no such table" of a query that
    // reads a table that could not be declared.
    QString declarationProblems;
    // Prepared read-only SELECTs of open() by their text, reset: the order side runs the same
    // few after every add, and preparing was most of their cost. Valid for the declarations
    // of keptGeneration only; column names, types and origins are read anew on every use.
    QHash<QString, sqlite3_stmt *> kept;
    quint64 keptGeneration = 0;

    ~Impl()
    {
        forgetStatements();
        // The connection goes first: closing it disconnects the virtual tables, which must
        // still find their registry.
        sqlite3_close_v2(db);
    }

    void synchroniseTables()
    {
        declarationProblems = tables->synchronise();
        if (tables->generation() != keptGeneration) {
            forgetStatements();
            keptGeneration = tables->generation();
        }
    }

    void forgetStatements()
    {
        for (sqlite3_stmt *statement : std::as_const(kept))
            sqlite3_finalize(statement);
        kept.clear();
    }

    // Taken out while in use, so a query run from a result's views never shares it.
    sqlite3_stmt *takeKept(const QString &sql) { return kept.take(sql); }

    void keep(const QString &sql, Statement &statement)
    {
        sqlite3_reset(statement.handle);
        if (!sqlite3_stmt_readonly(statement.handle))
            return;
        if (kept.size() >= MaxKeptStatements)
            forgetStatements();
        kept.insert(sql, statement.release());
    }

    bool prepare(const char *text, const char *end, Statement &statement, const char **tail, QString *error)
    {
        if (sqlite3_prepare_v2(db, text, int(end - text), &statement.handle, tail) == SQLITE_OK)
            return true;
        *error = engineMessage(db);
        if (!declarationProblems.isEmpty())
            *error += QLatin1String(" (memory tables not declared: ") + declarationProblems + QLatin1Char(')');
        return false;
    }

    // The field of each result column whose type the query fixes: by a "Name::TYPE" alias, or
    // by coming straight from a memory table's field (even through a sub-select).
    std::vector<std::optional<FieldDef>> declaredFields(sqlite3_stmt *statement, QStringList *names) const
    {
        const int count = sqlite3_column_count(statement);
        std::vector<std::optional<FieldDef>> fields(static_cast<size_t>(count));
        for (int column = 0; column < count; ++column) {
            const QString name = QString::fromUtf8(sqlite3_column_name(statement, column));
            names->append(name);
            if ((fields[column] = sqlresultfields::fieldFromAlias(name)))
                continue;
            const char *table = sqlite3_column_table_name(statement, column);
            const char *origin = sqlite3_column_origin_name(statement, column);
            if (!table || !origin)
                continue;
            if (std::optional<FieldDef> source = tables->sourceField(QString::fromUtf8(table), QString::fromUtf8(origin))) {
                source->name = name;
                source->calculated = false;
                fields[column] = source;
            }
        }
        return fields;
    }
};

LocalSql::LocalSql()
    : d(std::make_unique<Impl>())
{
    const int rc = sqlite3_open_v2(":memory:", &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY,
                                   nullptr);
    if (rc != SQLITE_OK) {
        d->openError = d->db ? engineMessage(d->db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(d->db);
        d->db = nullptr;
    } else {
        // The till's queries write string literals in double quotes (|| " / " ||).
        sqlite3_db_config(d->db, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    }
    d->tables = std::make_unique<MemTableVirtualTables>(d->db);
}

LocalSql::~LocalSql() = default;

void LocalSql::registerTable(const QString &name, MemTable *table)
{
    d->tables->registerTable(name, table);
}

void LocalSql::unregisterTable(const QString &name)
{
    d->tables->unregisterTable(name);
}

bool LocalSql::open(const QString &sql, MemTable &result, const QVariantMap &params, QString *error)
{
    QString message;
    const auto fail = [&] {
        result.close();
        if (error)
            *error = message;
        return false;
    };
    if (!d->db) {
        message = d->openError;
        return fail();
    }
    d->synchroniseTables();

    Statement statement;
    statement.handle = d->takeKept(sql);
    if (!statement.handle) {
        const QByteArray text = sql.toUtf8();
        const char *end = text.constData() + text.size();
        const char *tail = nullptr;
        if (!d->prepare(text.constData(), end, statement, &tail, &message))
            return fail();
        if (!statement.handle) {
            message = QStringLiteral("The SQL text holds no statement");
            return fail();
        }
        Statement rest;
        if (!d->prepare(tail, end, rest, nullptr, &message))
            return fail();
        if (rest.handle) {
            message = QStringLiteral("Only one statement can give a result, the SQL text holds more");
            return fail();
        }
    }
    const int columnCount = sqlite3_column_count(statement.handle);
    if (columnCount == 0) {
        message = QStringLiteral("The statement gives no result columns");
        return fail();
    }
    if (!bindParameters(statement.handle, foldedParameters(params))) {
        message = engineMessage(d->db);
        return fail();
    }

    QStringList names;
    const std::vector<std::optional<FieldDef>> declared = d->declaredFields(statement.handle, &names);
    std::vector<QVariantList> rows;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columnCount);
        for (int column = 0; column < columnCount; ++column)
            row.append(storedColumnValue(statement.handle, column));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        message = engineMessage(d->db);
        return fail();
    }
    // Done with SQL before the result is touched: the result may itself be a registered
    // table, and its views may run queries of their own when it resets.
    d->keep(sql, statement);
    statement.finalize();

    QList<FieldDef> fields;
    for (int column = 0; column < columnCount; ++column) {
        const std::optional<FieldDef> &field = declared[column];
        fields.append(field ? *field : sqlresultfields::inferredField(names.at(column), rows, column));
    }
    sqlresultfields::makeNamesUnique(fields);
    fillResult(result, fields, rows);
    return true;
}

bool LocalSql::execute(const QString &sql, const QVariantMap &params, QString *error)
{
    QString message;
    const auto fail = [&] {
        if (error)
            *error = message;
        return false;
    };
    if (!d->db) {
        message = d->openError;
        return fail();
    }
    d->synchroniseTables();
    // What runs here may create or drop tables under the kept statements.
    d->forgetStatements();

    const QHash<QString, QVariant> folded = foldedParameters(params);
    const QByteArray text = sql.toUtf8();
    const char *end = text.constData() + text.size();
    const char *next = text.constData();
    while (next < end) {
        Statement statement;
        if (!d->prepare(next, end, statement, &next, &message))
            return fail();
        if (!statement.handle)
            break;                                        // only blanks or comments were left
        if (!bindParameters(statement.handle, folded)) {
            message = engineMessage(d->db);
            return fail();
        }
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            message = engineMessage(d->db);
            return fail();
        }
    }
    return true;
}

QString LocalSql::quoteIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString LocalSql::quoteLiteral(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}
