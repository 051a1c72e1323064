/*
 * Parses dotted release versions into lists of integers, compares two such lists part by part, and
 * uses both steps for the newer-than test.
 */
#include "core/VersionCompare.h"

#include <QStringList>

#include <algorithm>

std::optional<QList<int>> ParseVersion(const QString &text)
{
    QString trimmed = text.trimmed();
    // Only one trailing dot is dropped: "3.2.16." becomes "3.2.16", while "3.2.16.." keeps a dot
    // and then fails on its empty last part.
    if (trimmed.endsWith(QLatin1Char('.')))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<int> parts;
    for (const QString &part : trimmed.split(QLatin1Char('.'))) {
        // toInt would accept "+1" and " 1"; a version part is digits only.
        if (part.isEmpty() || !std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        bool ok = false;
        const int value = part.toInt(&ok);
        // A run of digits too long for an int, such as "9999999999", fails here and makes the
        // whole version unreadable.
        if (!ok)
            return std::nullopt;
        parts.append(value);
    }
    return parts;
}

int CompareVersions(const QList<int> &a, const QList<int> &b)
{
    const qsizetype count = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < count; ++i) {
        const int left = a.value(i, 0);
        const int right = b.value(i, 0);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

bool IsNewerVersion(const QString &candidate, const QString &current)
{
    const std::optional<QList<int>> newer = ParseVersion(candidate);
    const std::optional<QList<int>> running = ParseVersion(current);
    return newer && running && CompareVersions(*newer, *running) > 0;
}
