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

using RootShape = JsonRootShape;

// path: the root element split at its dots; empty for the whole document. A path that is
// not there, or leads to something other than an object or array, gives no rows.
// With no fields given, fields are created from the members of the first object, typed so
// every row's value fits: whole numbers -> Integer (LargeInt when any is beyond int), numbers
// with a fraction anywhere -> Currency (exact to four decimals; Float only when a value has
// more), bool -> Boolean, string -> String(255) or Memo when any is longer, object/array ->
// Json, mixed kinds -> String, only nulls -> String(255).
// With `strictTypes`, declared fields are strict: a fraction or out-of-range number in an Integer or LargeInt, a
// number a Currency cannot hold exactly, or a bare value in a Json (record) field fails the
// read with the field named in *error. (A text field takes an object or array as its JSON
// text: tables declare some lists as text on purpose.)
// targetBegin/targetEnd: where the path's value lies in body, when the caller found it in an
// outline of the validated text; only that part is read then.
bool readRows(const QByteArray &body, const QStringList &path, const QList<FieldDef> &fields,
              const QVariantList &defaults, Result *result, QString *error, RootShape shape = RootShape::Any,
              bool strictTypes = false, qsizetype targetBegin = -1, qsizetype targetEnd = -1);

} // namespace jsonfill
