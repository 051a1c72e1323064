#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>

class MemTable;

// SQL over memory tables: one private in-memory SQLite connection per instance. Registered
// memory tables are readable under their names (read-only, their visible rows, without moving
// their cursors); a query's rows land in a MemTable.
//
// Result fields: a column alias "Name::TYPE", written as a double-quoted identifier
// (as "Total::DOUBLE", as "Name::NVARCHAR(250)"), names the field and gives its type: INT,
// INTEGER, SMALLINT -> Integer; BIGINT, INT64, LARGEINT -> LargeInt; DOUBLE, FLOAT, REAL ->
// Float; CURRENCY, MONEY -> Currency; VARCHAR(n), NVARCHAR(n), CHAR(n), STRING -> String of
// size n; TEXT, MEMO -> Memo; JSON -> Json; BOOLEAN, BOOL -> Boolean; DATETIME, TIMESTAMP ->
// DateTime. Without that form a column taken straight from a memory table keeps its field's
// type; any other column is typed by its values (integer, real, text; all NULL -> String).
//
// Parameters are ":Name" in the text, matched without regard to case, always bound and never
// spliced into the text; one missing from the map is NULL. Double-quoted strings that do not
// name a column are string literals, as the till's queries expect.
//
// Errors are values: false and SQLite's message; nothing throws.
class LocalSql {
public:
    LocalSql();
    ~LocalSql();
    LocalSql(const LocalSql &) = delete;
    LocalSql &operator=(const LocalSql &) = delete;

    // The table is not owned; a deleted table reads as empty. A table may be registered before
    // its fields exist, and its fields may change: SQL follows on the next statement.
    void registerTable(const QString &name, MemTable *table);
    void unregisterTable(const QString &name);

    // Runs one SELECT and replaces result's fields and rows with its answer, cursor on the first
    // row, views refreshed once. On failure result is left closed.
    bool open(const QString &sql, MemTable &result, const QVariantMap &params = {}, QString *error = nullptr);
    // Runs statements without a result (several may be separated by ';').
    bool execute(const QString &sql, const QVariantMap &params = {}, QString *error = nullptr);

    // For SQL text built from data (a column alias from a group name): "na""me".
    static QString quoteIdentifier(const QString &name);
    // 'it''s'; binding a parameter is the better choice wherever one fits.
    static QString quoteLiteral(const QString &text);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
