#pragma once

#include <QList>
#include <QString>

#include <optional>

// Release versions are dotted numbers ("3.2.17"; the running program's prefix "3.2.16." ends
// with a dot). They are compared part by part as numbers, so 3.3.0 is newer than 3.2.16 and
// 3.10.0 newer than 3.9.9; joining the digits into one number would get both wrong.

// The parts of a version text, surrounding blanks and one final "." ignored. nullopt when the
// text is empty or a part is not a whole non-negative number ("3.x.1", "3..1", "-1").
std::optional<QList<int>> ParseVersion(const QString &text);

// <0, 0 or >0 as a is older than, the same as or newer than b. Missing parts count as 0, so
// "3.2" equals "3.2.0".
int CompareVersions(const QList<int> &a, const QList<int> &b);

// The candidate is a readable version and newer than the current one. An unreadable
// candidate is never newer; an unreadable current version makes no candidate newer either,
// so a broken version text never triggers an install.
bool IsNewerVersion(const QString &candidate, const QString &current);
