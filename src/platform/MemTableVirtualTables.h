#pragma once

#include "platform/MemTable.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

struct sqlite3;

// Makes memory tables readable by one SQLite connection as read-only virtual tables (module
// "memtable"), so SQL reads the rows where they live instead of copying them in before each
// query. SQL sees a table's visible rows (through its filter, in its order) and never moves
// its cursor; a closed or deleted table reads as empty.
//
// Declaration is lazy: a table may be registered before its fields exist (a JSON fill creates
// them later), and its fields may change when it is refilled. synchronise(), called before
// every statement, (re)declares each table whose fields differ from what SQLite last saw.
class MemTableVirtualTables {
public:
    // Installs the module on the connection; the connection must be closed before this
    // object is destroyed.
    explicit MemTableVirtualTables(sqlite3 *db);
    MemTableVirtualTables(const MemTableVirtualTables &) = delete;
    MemTableVirtualTables &operator=(const MemTableVirtualTables &) = delete;

    // SQL names are case-insensitive, so are these. Registering a taken name replaces it.
    void registerTable(const QString &name, MemTable *table);
    void unregisterTable(const QString &name);

    // Keeps going past a table that cannot be declared (its name taken by a table made with
    // SQL, say), so one such table does not break queries that never read it; returns what
    // went wrong, empty when every table is declared.
    QString synchronise();

    // The field behind a result column that comes straight from a registered table.
    std::optional<FieldDef> sourceField(const QString &tableName, const QString &columnName) const;

    // Counts the declarations and drops made so far: a statement prepared before the count
    // last changed may describe tables that no longer are what it was prepared against.
    quint64 generation() const { return m_generation; }

private:
    using Shape = QList<QPair<QString, FieldType>>;
    struct Entry {
        QString name;                // as registered, the name SQL knows it by
        QPointer<MemTable> table;
        bool declared = false;       // a virtual table of this name exists in the connection
        Shape declaredShape;
    };
    friend struct MemTableModuleCallbacks;

    static Shape shapeOf(const MemTable &table);
    static QString keyOf(const QString &name) { return name.toCaseFolded(); }
    Entry *entry(const QString &name);
    bool drop(Entry &entry, QString *error);
    bool declare(Entry &entry, QString *error);
    bool run(const QString &sql, QString *error);

    sqlite3 *m_db;
    QHash<QString, Entry> m_entries;
    quint64 m_generation = 0;
};
