/*
 * Decides which collection list an order line stands in and which lines a drop button removes,
 * builds the Dutch confirmation texts, and splits the list heights; nothing here reads or changes
 * data.
 */
#include "sales/CollectingRules.h"

namespace CollectingRules {

bool AcceptedIn(TCollectList list, bool ticketTaken, int orderStatus)
{
    switch (list) {
    case TCollectList::ToBeTaken: return !ticketTaken && orderStatus != OrderStatusWaitingList;
    case TCollectList::Taken: return ticketTaken;
    case TCollectList::WaitingList: return orderStatus == OrderStatusWaitingList;
    }
    // Reached only for a value outside the enumeration, which then belongs to no list.
    return false;
}

bool DropTakesLine(TDrop drop, bool ticketTaken, int orderStatus, int externalType)
{
    // A line already taken is never dropped, whichever drop is asked for.
    if (ticketTaken)
        return false;
    switch (drop) {
    case TDrop::Reservations: return orderStatus == OrderStatusReservation;
    case TDrop::WaitingList: return orderStatus == OrderStatusWaitingList;
    case TDrop::Cineville: return externalType != 0;
    }
    return false;
}

QString DropQuestion(bool isReservation, const QString &showTitle)
{
    const QString kind = isReservation ? QStringLiteral("reserveringen") : QStringLiteral("wachtrij kaarten");
    return QStringLiteral("Weet u zeker dat u ALLE %1 wil verwijderen van %2").arg(kind, showTitle);
}

QString DropCinevilleQuestion(const QString &showTitle)
{
    return QStringLiteral("Weet u zeker dat u ALLE Cineville bestellingen wil verwijderen van %1").arg(showTitle);
}

TListHeights ListHeights(bool hasWaitingList)
{
    // With a waiting list each of the three lists gets 33, which totals 99; without one the other
    // two lists share the height evenly.
    return hasWaitingList ? TListHeights{33, 33, 33} : TListHeights{50, 50, 0};
}

} // namespace CollectingRules
