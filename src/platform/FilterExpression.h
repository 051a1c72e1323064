#pragma once

#include "platform/MemTableField.h"

#include <memory>

// A memory table's filter text, in the expression syntax the till's filters were written in:
//   (IsChecked = true) and (Count > 0) or [Name] like 'ab%' and Id not in (1, 2)
// Field names plain or in [brackets]; 'strings' with '' for a quote; "text" is a field when
// such a field exists, else a string; numbers; TRUE/FALSE/NULL; = <> != < <= > >=;
// [NOT] LIKE with % and _; IS [NOT] NULL; [NOT] IN (...); AND (binds tighter than) OR; NOT;
// + - * /; || (and + on texts) concatenates; UPPER LOWER TRIM LTRIM RTRIM SUBSTRING/SUBSTR
// LENGTH/LEN IFNULL/COALESCE. Keywords and function names without regard to case.
//
// Comparisons: numbers numerically (a Boolean is 1/0), Currency exactly (a numeric literal
// is read as an exact decimal), DateTime by wall clock against 'yyyy-mm-dd hh:nn:ss' texts,
// texts ordinally or without regard to case when asked. Any comparison involving NULL is
// false, and NOT of it is true: two-valued logic, so "(Ref = '') or (Ref is null)" works.
class FilterExpression {
public:
    // Field names are resolved now; an unknown field is a parse error. Null on error with
    // a message naming the position (1-based).
    static std::unique_ptr<FilterExpression> parse(const QString &text, const QList<FieldDef> &fields,
                                                   QString *error);
    ~FilterExpression();

    // values: one stored value per field, as in the row the expression was parsed for.
    bool matches(const QVariant *values, bool caseInsensitive) const;

    struct Node;

private:
    explicit FilterExpression(std::unique_ptr<Node> root);
    std::unique_ptr<Node> m_root;
};
