#pragma once

// The decisions of the ticket types, products and promo-code panels that need no widget: which
// pickers show, the count box's bounds, the category of a ticket type, which order line a
// delete removes, the product filter and the card buttons. The frames are thin over these.

#include "core/uCommon.h"

#include <QString>
#include <QStringList>

#include <optional>

class MemTable;

// How the ticket categories are offered beside the ticket types.
enum class TCategoryMode { TCatModeNone, TCatModeLeft, TCatModePopUp };

// The setting `CategoryViewMode`: 0 (older settings) and 1 are the list at the left, 2 the
// button with its popup. Anything else falls back to the list, so a damaged setting never
// hides the categories.
TCategoryMode CategoryModeFromSetting(int value);

// A Boolean option of the member record; false while no member is logged in.
bool MemberOptionOf(const MemTable *member, const QString &name);
// An integer field of the member record; 0 while no member is logged in.
int MemberIntegerOf(const MemTable *member, const QString &name);

// "Rangen" only makes sense with a choice: shown for a member with ranks and a show with
// a number of ranks other than 0 and 1.
bool RankButtonVisible(bool memberHasRanks, int rankRows);
// The capacity groups start with the row "Alles": two rows are one real group, nothing to
// choose, so "Cap. Groep" hides; no rows hide it too.
bool CapacityGroupButtonVisible(int capacityGroupRows);

// The count the next add puts into the order: never below 1, never above the order maximum.
int ClampTicketAmount(int amount, int maximum);
// The count button's text: "# 3".
QString TicketCountButtonText(int amount);

// A text that is a whole number, and nothing else ("12"; not "12.0", "1e3" or "12abc"): ids
// read from cells and server values are integers, never floats.
std::optional<int> StrictInteger(const QString &text);

// The first part of a `TicketTypeCategoryIds` text (split on "," and ";") that is an integer;
// 0 when none is.
int FirstCategoryIdOf(const QString &ticketTypeCategoryIds);

// Which order line the delete button of a ticket type removes: the last row of the order lines
// of the show with that ticket type, of the current rank (a product line whatever its rank),
// whose product flag matches. 0 when there is none.
int OrderItemIdToDelete(const MemTable &orderDetails, int showId, int rankId, int ticketTypeId, bool isProduct);

// What one ticket type button shows.
struct TTicketTypeButtonFace {
    int TicketTypeId = 0;
    int Prio = 0;
    QString Name;
    QString PriceText;
    int DetailCount = 0;  // the order's count of the type: the badge

    bool operator==(const TTicketTypeButtonFace &) const = default;
};
// The buttons shown as `shown` can show `wanted` by their badges alone: the same types, in the
// same order, with the same names and prices (the counts may differ).
bool TicketTypeButtonsKeepTheirPlaces(const QList<TTicketTypeButtonFace> &shown,
                                      const QList<TTicketTypeButtonFace> &wanted);

// The typed words of the products filter: split on blanks, empty parts dropped.
QStringList ProductFilterWords(const QString &text);
// Every word occurs in the title, without regard to case. The words are matched as plain
// text: "%", "_" and quotes that the cashier types are no patterns and break nothing.
bool ProductTitleMatches(const QString &title, const QStringList &words);

// The wallet buttons that the till's wallet card types allow: a type without an amount per
// unit is a gift card that can be charged, a type with one a unit card.
struct TWalletButtons {
    bool WalletAsWallet = false;  // "Cadeaubon opladen"
    bool WalletAsUnit = false;    // "Strippenkaart"
};
TWalletButtons WalletButtonsFromCardTypes(const MemTable &availableCardTypes);

// The four card buttons of the products panel, and what each asks the main window for.
enum class TCardButton { DutchCinema, MuseumCard, WalletAsUnit, WalletAsWallet };
TBuyGiveCardMessage CardButtonMessage(TCardButton button, int cardCinemaShowId, int museaCardShowId);
