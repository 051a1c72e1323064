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
    // With an Unchanged given: per row, where its text lies in the body (begin, length), and
    // the index in Unchanged::rows of the row it takes as it is (-1: read; the row is null
    // then, for the caller to move in).
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    std::vector<qsizetype> takenFrom;
};

// The rows of a table's last fill and the answer they were read from (null when they may not
// be taken: the caller checked that the fields, defaults and strictness are those of that
// fill). A row is taken when its text is byte for byte the text the old row was read from;
// the old rows looked at are those near where the rows taken before put it (lines added or
// removed shift the rest).
struct Unchanged {
    const QByteArray *source = nullptr;
    const std::vector<std::unique_ptr<MemTableRow>> *rows = nullptr;
};

using RootShape = JsonRootShape;

// path: the root element split at its dots; empty for the whole document. A path that is
// not there, or leads to something other than an object or array, gives no rows.
// With no fields given, fields are created from the members of the first object, typed so
// every row's value fits: whole numbers -> Integer (LargeInt when any is beyond int), numbers
// with a fraction anywhere -> Currency (exact to four decimals; Float only when a value has
// more), bool -> Boolean, string -> String(255) or Memo when any is longer, object/array ->
// Json, mixed kinds -> String, only nulls -> String(255).
// With `strictTypes`, declared fields are strict: a value of another JSON kind than the field
// holds fails the read with the error "veld '<field>': " and what was wrong. Numbers go into
// number and text fields (an Integer or LargeInt takes only whole numbers in range, a Currency
// only what it holds exactly); texts into text and date fields; true and false into Boolean
// and text fields; objects and lists only into Json (record) fields; null into any field.
// targetBegin/targetEnd: where the path's value lies in body, when the caller found it in an
// outline of the validated text; only that part is read then.
// unchanged: given (with fields), the rows' spans are recorded, and rows of the last fill are
// taken where their text is unchanged.
bool readRows(const QByteArray &body, const QStringList &path, const QList<FieldDef> &fields,
              const QVariantList &defaults, Result *result, QString *error, RootShape shape = RootShape::Any,
              bool strictTypes = false, qsizetype targetBegin = -1, qsizetype targetEnd = -1,
              const Unchanged *unchanged = nullptr);

} // namespace jsonfill
