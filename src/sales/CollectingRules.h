#pragma once

#include <QString>

// Which of the collection lists an order line of a show belongs to, and the questions asked
// before all reservations, waiting-list entries or Cineville tickets of a show are dropped.
namespace CollectingRules {

enum class TCollectList { ToBeTaken, Taken, WaitingList };

constexpr int OrderStatusReservation = 2;
constexpr int OrderStatusWaitingList = 4;

// A collected line of a waiting-list order stands in both the collected list and the
// waiting list; a line not collected stands in exactly one.
bool AcceptedIn(TCollectList list, bool ticketTaken, int orderStatus);

// What one drop button gives up on the server: the lines of the show not collected yet of
// every reservation, of every waiting-list order, or registered on a pass (Cineville).
enum class TDrop { Reservations, WaitingList, Cineville };
// Which pass a line was registered on, the server knows; a line on any external card or
// pass counts as one the pass drop may take.
bool DropTakesLine(TDrop drop, bool ticketTaken, int orderStatus, int externalType);

QString DropQuestion(bool isReservation, const QString &showTitle);
QString DropCinevilleQuestion(const QString &showTitle);

// Row heights of the three lists in percent (the waiting list gets 0 when hidden).
struct TListHeights {
    int ToBeTaken;
    int Taken;
    int WaitingList;
};
TListHeights ListHeights(bool hasWaitingList);

} // namespace CollectingRules
