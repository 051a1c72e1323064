#pragma once

#include <functional>

class MemTable;

// Walks over a memory table that leave its bound controls alone: notifications are stopped
// while the walk runs and the current row is the same afterwards. A closed table is opened
// first.

// Calls proc once and goes back to the row that was current (a row that is gone by then
// leaves the cursor where proc left it).
void DoWithBookmark(MemTable &dataSet, const std::function<void()> &proc);

// Calls proc for every visible record, first to last, with that record current.
void ForEachRecord(MemTable &dataSet, const std::function<void()> &proc);
