#pragma once

// The rules of the order that need no tables and no server: how many lines an order may
// hold, when a show's sale closes, which counter mode an order puts the till in, and how the
// commit chooses its ticket printer. Kept apart so each can be checked as a table of cases.

#include "core/uCommon.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Payment types that put an order "in the future": a reservation or a waiting-list entry.
inline constexpr int PaymentTypeReservation = 7;
inline constexpr int PaymentTypeWaitingList = 10;
// The hot payment type after a reset: none chosen.
inline constexpr int NoHotPaymentTypeId = -2147483647 - 1;

bool PaymentIsInFutureType(int paymentTypeId);

// ---- maximum number of lines

// Room maps make every line a seat the server must place, so those members get fewer.
int OrderMaxItemsFor(bool memberHasRoommap);
// The add would take the order past its maximum.
bool OrderAddExceedsMaximum(int maximum, int selectedLineCount, int itemCount);

// ---- day closure

// A show is set when its start lies after the moment 1200 months before now; a reset puts the
// start 2400 months back so that no show counts as chosen.
bool ShowStartIsSet(const QDateTime &showStart, const QDateTime &now);
// 05:00 on the wall clock of the day after the show's day. Built on the wall clock rather
// than by adding 29 hours, so a daylight-saving change that night does not move it.
QDateTime DayClosureLimit(const QDateTime &showStart);
// The sale of the show has closed: the limit lies before now (a limit equal to now passes).
bool DayClosurePassed(const QDateTime &showStart, const QDateTime &now);

// ---- counter mode

// What the counter mode needs to know of one order line.
struct TOrderLineFacts {
    bool IsProduct = false;
    bool IsShopProduct = false;
    bool TicketTaken = false;
    int Count = 0;
    int BookedBackIn = 0;
    int OrderItemRebookOrderId = 0;
};

// Counts of the lines, as the mode rule reads them.
struct TOrderLineTally {
    int Lines = 0;
    int BookedBack = 0;       // BookedBackIn > 0
    int NegativeCount = 0;    // Count < 0
    int NotTaken = 0;
    int Taken = 0;
};

// Adds one line to the seventeen counters of the sale screen and to the tally.
void CountOrderLine(const TOrderLineFacts &line, TOrderLineCounts *counts, TOrderLineTally *tally);

// The mode of an order with at least one line. `CurrentLineTaken` is the taken flag of the
// line the cashier is on (it decides for reservations); `VisitorLoaded` decides for an open
// transaction.
TTilloraMode TilloraModeForOrder(int orderStatus, const TOrderLineTally &tally, bool currentLineTaken,
                                 bool visitorLoaded);

// The enumeration name the server reads ("VerkopenNormaal").
QString TilloraModeName(TTilloraMode mode);

// ---- commit printer choice

struct TCommitPrinterChoice {
    TTicketManagerType TicketManagerType = TTicketManagerType::NoPrinter;
    // The print flag after the rule: without a printer nothing can be printed.
    bool NeedHardcopy = false;
};

// A till of type 1 prints on its hospitality printer; any other till on its ticket printer,
// or as e-tickets when the tickets are mailed.
TCommitPrinterChoice CommitPrinterChoice(int tilloraType, int printerTicketTypeId, int printerHorecaTypeId,
                                         bool printTickets, bool sendMail);

QString TicketManagerTypeName(TTicketManagerType type);

// ---- deleting lines

// One line as the discount check sees it.
struct TDiscountLink {
    int OrderItemId = 0;
    int DiscountedDealId = 0;  // the line this discount line discounts; 0 for other lines
};

// The discount line that discounts the line `orderItemId` (the first, as a locate finds it);
// 0 when no line does.
int DiscountLineOf(int orderItemId, const QList<TDiscountLink> &lines);

// The discount lines that would be left behind: lines that discount one of the ids while
// not being among the ids themselves, one entry per deleted id that has such a line.
QList<int> DiscountLinesLeftBehind(const QList<int> &idsToDelete, const QList<TDiscountLink> &lines);

// Why a line that carries a product discount is neither taken off nor marked (damaged,
// promotion, own use): its discount would stay behind as money off a line that is gone or
// costs nothing.
QString RemoveProductDiscountFirstText();

// ---- book-back

// The order must be reloaded after a book-back when it was a reservation without hospitality
// tables, or when tables were attached and the order stays.
bool BookbackForcesReload(int orderStatusBefore, bool hadHorecaTables, bool removeOrder);

// ---- JSON lists

// The text from its first "[" up to, not including, its last character: the bare array of a
// serialised list object whose last member is that array.
QString JsonConvertListToArray(const QString &text);
