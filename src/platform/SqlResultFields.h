#pragma once

#include "platform/MemTable.h"

#include <QVariantList>
#include <optional>
#include <vector>

// How the columns of a query's answer become MemTable fields (see LocalSql.h for the rules).
namespace sqlresultfields {

// "Total::DOUBLE" -> Total, Float; "Name::NVARCHAR(250)" -> Name, String of 250. A column name
// without that form, or with a type word not listed, gives nullopt: it is then a plain name.
std::optional<FieldDef> fieldFromAlias(const QString &columnName);

// The field of a column typed only by its values, in SQL storage form (see SqlValues.h):
// the first non-null value's class decides; integers that do not all fit an int make a
// LargeInt, texts longer than 255 characters a Memo; a column of only NULLs is a String.
FieldDef inferredField(const QString &name, const std::vector<QVariantList> &rows, int column);

// Makes the names unique without regard to case, as field names must be: the second "Id"
// becomes "Id_1".
void makeNamesUnique(QList<FieldDef> &fields);

} // namespace sqlresultfields
