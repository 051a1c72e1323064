#pragma once

// The order in which the order panel shows the order's lines, worked out in place of a local
// SQL query that ran on every refresh of the panel.

#include <QList>
#include <QString>

class MemTable;

// The visible rows of `lines` (0-based) in display order. First by DefaultSortOrder descending
// (none counts as 0), so rebook lines (-1) come last; then the lines of one show (ShowId, none
// counting as 0) together, the show with the newest line (highest OrderItemId) first; within a
// show the newest line first. Values compare as SQL compares them: none below every number,
// numbers by value, texts above numbers. Rows equal in all three keep their table order.
// False and *error when the table lacks one of the three columns.
bool GroupedOrderRows(const MemTable &lines, QList<int> *rows, QString *error = nullptr);
