#pragma once

// Internal to MemTable: reads a server answer straight into rows, without building a
// QJsonDocument first (filling the products list is the hot path). Handles all of JSON,
// including \u escapes and surrogate pairs, and rejects what is not JSON.

#include "platform/MemTableStore.h"

#include <QByteArray>
#include <QStringList>

namespace jsonfill {

struct Result {
    QList<FieldDef> fields;     // the fields rows were built for (created when none were given)
    bool fieldsCreated = false;
    std::vector<std::unique_ptr<MemTableRow>> rows;
};

// path: the root element split at its dots; empty for the whole document. A path that is
// not there, or leads to something other than an object or array, gives no rows.
// With no fields given, fields are created from the members of the first object, typed by
// its values: whole number -> Integer (LargeInt beyond int), other number -> Float, bool ->
// Boolean, string -> String(255) or Memo when longer, object/array -> Json, null -> String(255).
bool readRows(const QByteArray &body, const QStringList &path, const QList<FieldDef> &fields,
              const QVariantList &defaults, Result *result, QString *error);

} // namespace jsonfill
