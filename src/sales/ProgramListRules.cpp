/*
 * Pure helpers for the programme list. Each function maps plain values (texts, cell contents,
 * counts, dates) to a row height, title text, colour, grid column, show id, filter text or period.
 * None of them keeps state, so they can be called in any order and give the same result.
 */
#include "sales/ProgramListRules.h"

#include <QStringList>

namespace ProgramListRules {

int RowHeight(const QString &subTitle)
{
    // Only whitespace counts as blank: a subtitle of "  " gives PlainRowHeight (36), while
    // "Matinee" gives SubTitleRowHeight (50).
    return subTitle.trimmed().isEmpty() ? PlainRowHeight : SubTitleRowHeight;
}

QString TitleText(const QString &title, const QString &subTitle)
{
    if (subTitle.trimmed().isEmpty())
        return title;
    // Made in one piece: a list binds thousands of these.
    QString text;
    // Three is the length of the " - " separator, so the buffer is sized once and the appends
    // never reallocate.
    text.reserve(title.size() + 3 + subTitle.size());
    text.append(title).append(QLatin1String(" - ")).append(subTitle);
    return text;
}

std::optional<QColor> RowColour(int available, const QDateTime &start, const QDateTime &now, bool darkStyle)
{
    if (available < 1)
        return darkStyle ? QColor(0xFF, 0xA5, 0x00) : QColor(0xFF, 0x00, 0x00);
    if (start.isValid() && start < now)
        return QColor(0x80, 0x80, 0x80);
    return std::nullopt;
}

static bool groupsOutOfBody(int groupColumn)
{
    // A negative groupColumn means no grouping. Grouping by DateColumn (1) moves the title from 3
    // to 2 and the room map from 4 to 3. Grouping by RoommapColumn (4) moves neither.
    return groupColumn >= 0 && groupColumn <= TitleColumn;
}

int TitleColumnWhenGrouped(int groupColumn)
{
    return groupsOutOfBody(groupColumn) ? TitleColumn - 1 : TitleColumn;
}

int RoommapColumnWhenGrouped(int groupColumn)
{
    return groupsOutOfBody(groupColumn) ? RoommapColumn - 1 : RoommapColumn;
}

std::optional<int> ShowIdOfCell(const QString &cellText)
{
    bool ok = false;
    const int id = cellText.trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

std::optional<QString> PackageShowIds(const QString &description5)
{
    QStringList ids;
    // Empty parts from doubled or trailing commas are skipped, so "12,,15," gives "12,15". An
    // empty description yields an empty list text, not nullopt. A blank part such as " " fails
    // toInt and refuses the whole list.
    for (const QString &part : description5.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        // Rewriting through QString::number normalises each id, so " 015" becomes "15".
        ids.append(QString::number(id));
    }
    return ids.join(QLatin1Char(','));
}

bool SerialDiscountOffered(int currentCount, int minimalCount)
{
    return currentCount >= minimalCount;
}

QString OrderIdHeader(std::optional<int> openOrderId)
{
    return openOrderId ? QString::number(*openOrderId) : QStringLiteral("0");
}

TPickedPeriod PickedPeriod(QDate first, QDate last)
{
    if (last < first)
        std::swap(first, last);
    // If first is after last, the two are swapped above. A range of day 1 to day 3 then loads from
    // day 1 at 03:00 up to day 4 at 03:00.
    const QTime dayStart(3, 0);
    return {QDateTime(first, dayStart), QDateTime(last.addDays(1), dayStart)};
}

QString PickedRangeText(QDate first, QDate last)
{
    const QString format = QStringLiteral("d-M-yy");
    return first.toString(format) + QStringLiteral(" ") + QStringLiteral(" / ") + last.toString(format);
}

} // namespace ProgramListRules
