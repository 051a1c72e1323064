#include "core/ShowStatusTexts.h"

#include "platform/LocalSql.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A column name of the result: the "::VARCHAR" suffix fixes the type, and since the last "::"
// is the one read as the type marker, a name that itself holds "::" stays as it is.
QString textColumnAlias(const QString &name)
{
    return LocalSql::quoteIdentifier(name + QStringLiteral("::VARCHAR(250)"));
}

} // namespace

QString BuildCapacitiesViewSql(const QList<TCapacityGroupColumn> &groups, bool hasReservations,
                               const QString &rankCaption)
{
    QStringList columns;
    // Every column needs a name of its own: a group without a name, or with the name of
    // another column (the rank, the total, an earlier group), gets its id to tell it apart.
    QStringList taken = {rankCaption.toLower(), QStringLiteral("totaal")};
    for (const TCapacityGroupColumn &group : groups) {
        const QString id = QString::number(group.Id);
        QString caption = group.Name.trimmed().isEmpty() ? QStringLiteral("Groep ") + id : group.Name;
        if (taken.contains(caption.toLower()))
            caption += QStringLiteral(" (") + id + u')';
        taken.append(caption.toLower());
        columns << QStringLiteral("CAST(sum(case when CapacityGroupId = %1 then Capacity end) as varchar) || \" / \" || "
                                  "CAST(sum(case when CapacityGroupId = %1 then (Capacity-Sold) end) as varchar) || "
                                  "\" / \" || CAST(sum(case when CapacityGroupId = %1 then sold end) as varchar) as ")
                           .arg(id)
                       + textColumnAlias(caption);
    }

    QString sql = QStringLiteral("select rankname as ") + textColumnAlias(rankCaption);
    if (!columns.isEmpty())
        sql += QStringLiteral(", ") + columns.join(QStringLiteral(", ")) + QStringLiteral(", ");
    else
        sql += QStringLiteral(", ");
    sql += QStringLiteral("CAST(sum(Capacity) as varchar) || \" / \"  || CAST(sum(Capacity-Sold) as varchar) || "
                          "\" / \" || CAST(sum(sold) as varchar) || ");
    // The reserved count is a parenthesised part of its own, between the counts and the locked
    // count: "total / free / sold (reserved) (locked)".
    if (hasReservations)
        sql += QStringLiteral("\" (\" || CAST(sum(Reserved) as varchar) || \")\" || ");
    sql += QStringLiteral("\" (\" ||  CAST(sum(Locked) as varchar) || \")\" as Totaal");
    sql += QStringLiteral(" from TableCapacitiesAvailable group by RankName, RankSortOrder");
    sql += QStringLiteral(" order by RankSortOrder");
    return sql;
}

QString TicketTypeFilterText(int hotCapacityGroupId, int rankId)
{
    QStringList parts;
    if (hotCapacityGroupId > 0)
        parts << QStringLiteral("(CapacityGroupId=") + QString::number(hotCapacityGroupId) + u')';
    if (rankId > 0)
        parts << QStringLiteral("(RankId=") + QString::number(rankId) + u')';
    if (parts.isEmpty())
        return QString();
    return u'(' + parts.join(QStringLiteral(" and ")) + u')' + QStringLiteral(" OR (prio > 1)");
}

bool TicketTypeInCategory(const QString &ticketTypeCategoryIds, int categoryId, int prio)
{
    if (prio == 2 || prio == 4)
        return true;
    const QRegularExpression wholeWord(QStringLiteral("\\b") + QString::number(categoryId) + QStringLiteral("\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return wholeWord.match(ticketTypeCategoryIds).hasMatch();
}

QString CapacitiesTotalLabel(const QString &columnName, int scanCountPeopleExit, int scanCountForeignTickets,
                             int scanCount)
{
    return columnName + QStringLiteral(" [-%1 | %2 | %3]").arg(scanCountPeopleExit).arg(scanCountForeignTickets).arg(scanCount);
}

QString DoubleAmpersands(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'&', QStringLiteral("&&"));
    return doubled;
}
