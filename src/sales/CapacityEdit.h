#pragma once

// The capacity scheme of a show as the capacity edit reads, totals and sends it: no widgets.

#include "core/VeltrixRest.h"

#include <QByteArray>
#include <QString>

class MemTable;

namespace CapacityEdit {

// "GetCapacities": the scheme rows of the show in the header `showId`.
TRestTableDesign GetCapacitiesDesign();
// "SetCapacities": the whole scheme as the JSON body `capacities`.
TRestTableDesign SetCapacitiesDesign();

struct TTotals {
    int Count = 0;
    int CountInternet = 0;
};
TTotals Totals(const MemTable &capacities);
// "Totaal: 100".
QString TotalText(int sum);

// The rows as the server reads them: an array of objects with Id, RankId, CapacityGroupId,
// Count and CountInternet in that order, all numbers; an empty field (a row added here has no
// id, a row without a group no group) counts as 0.
QByteArray SchemeBody(const MemTable &capacities);

} // namespace CapacityEdit
