#pragma once

// Texts built from a show's status: the SQL of the capacity view and the ticket-type filters.
// Pure functions, so the texts can be checked apart from the data module.

#include <QList>
#include <QString>

// One capacity group as a column of the capacity view, in first-seen order.
struct TCapacityGroupColumn {
    int Id = 0;
    QString Name;
};

// The capacity view over TableCapacitiesAvailable: one row per rank (its column named
// rankCaption), one column per capacity group and a total column "Totaal"; each cell reads
// "total / free / sold", the total adds " (reserved)" when the member has reservations and
// " (locked)" always. Group names and the caption become quoted column names, whatever
// characters they hold.
QString BuildCapacitiesViewSql(const QList<TCapacityGroupColumn> &groups, bool hasReservations,
                               const QString &rankCaption);

// The ticket types of the hot capacity group and the current rank, plus every type with a
// priority above 1 (products and the like): "((CapacityGroupId=3) and (RankId=4)) OR (prio >
// 1)". Empty when neither is set (0 or less).
QString TicketTypeFilterText(int hotCapacityGroupId, int rankId);

// Whether a ticket type is offered in the chosen ticket category: its category ids name the
// category as a whole word, or its priority is 2 or 4 (offered in every category).
bool TicketTypeInCategory(const QString &ticketTypeCategoryIds, int categoryId, int prio);

// The label of the capacity view's total column: the column name and the scan counts,
// "Totaal [-5 | 2 | 120]" (people who left, foreign tickets, scanned tickets).
QString CapacitiesTotalLabel(const QString &columnName, int scanCountPeopleExit, int scanCountForeignTickets,
                             int scanCount);

// A name as a caption shows it: a single "&" would otherwise mark a keyboard shortcut.
QString DoubleAmpersands(const QString &text);
