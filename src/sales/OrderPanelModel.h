#pragma once

// What the order panel shows, worked out from the grouped order lines without any widget: the
// show groups, their ticket lines and (merged) product lines, their texts, states and heights,
// and the payments box. The panel's widgets only lay these out.

#include "platform/Currency.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class MemTable;

// Heights the panel's behaviour depends on.
namespace orderpanel {
constexpr int TitleRowHeight = 36;
constexpr int TimeRowHeight = 24;
constexpr int TicketRowHeight = 26;
constexpr int ProductRowHeight = 36;
constexpr int CollapsedGroupHeight = 88;
} // namespace orderpanel

// One line of a show group: a ticket line, or one shop product (several rows merged).
struct TOrderPanelLine {
    bool IsShopProductLine = false;

    int OrderItemId = 0;
    int RebookOrderId = 0;          // OrderItemRebookOrderId of the (first) row
    int BookedbackInDetailId = 0;   // BookedBackIn of the (first) row
    int ShowId = 0;
    int RankId = 0;
    int TicketTypeId = 0;
    int Count = 0;                  // product lines: the sum of the merged rows' counts
    Currency Amount;                // the unit price (SalePrice)
    Currency Total;                 // product lines: the sum of the merged rows' prices
    int MergedRows = 1;
    // Every row the line stands for (a merged product line: all of its rows).
    QList<int> OrderItemIds;

    QString Name;
    QString PriceText;              // unit price, two decimals
    QString TotalText;              // product lines: Total, two decimals
    QString NumberText;             // tickets: "nr: <barcode>", empty without one
    QString ScanText;               // tickets: "gescand: <status>"
    QString ExtraInfoText;          // empty: the information line is hidden

    // Seating labels of a ticket line (only with a room map, a number or seat, not booked back).
    bool ShowSeatingRow = false;
    QString SectionText;            // "vak: <section>", empty without a section
    QString RankName;
    QString SeatText;               // "stoel: <seat>"
    QString RowText;                // "rij: <row>"
    bool ShowNumber = true;

    bool IsChecked = true;
    bool CheckEnabled = true;
    bool IsTaken = false;
    bool IsRebookLine = false;
    // Booked back or a rebook line: "_labelBookedBackStyle" (it wins over the taken style).
    bool UsesBookedBackStyle = false;

    bool ShowBookedBackIn = false;  // "Teruggeboekt in"
    bool ShowRebookBy = false;      // "Omgeboekt naar"
    bool ShowBookbackBy = false;    // "Terugboeking van"

    // The row under the name: the number and seat of a ticket, the links of either kind.
    bool ShowDetailRow = false;

    // The name row, the detail row when shown and the extra information row when shown; each
    // row is 26 pixels on a ticket line and 36 on a product line.
    int Rows = 1;
    int RowHeight() const;
    int Height() const;
    QString LabelStyleName() const; // "_labelBookedBackStyle", "_labelstyleTaken" or empty

    bool operator==(const TOrderPanelLine &) const = default;
    // Everything but the check mark is the same: a frame showing this line shows `other` once
    // its check button is set, so a change of marks alone rebuilds no frame.
    bool SameApartFromCheck(const TOrderPanelLine &other) const;
};

// One show: its title row, time row and lines, newest first as the grouped view gives them.
struct TOrderPanelGroup {
    int ShowId = 0;
    QString Title;
    QString TimeText;               // "Start:  za 12-dec 20:00 / Zaal 1"
    QDateTime Start;
    QString Location;
    bool ShowTimeRow = false;
    bool HasRoommap = false;
    int Count = 0;                  // the badge: one per row of the show (merged rows each count)
    QList<TOrderPanelLine> Lines;

    // The full (expanded) height: title row, time row when shown, every line.
    int Height() const;
};

// Builds the groups from `grouped` (the columns of vqOrderDetailsGrouped, in its order):
// a group per run of rows of one show; within it consecutive shop-product rows of the same
// ticket type, name and price merge into one line, as long as they also agree on everything
// the line shows and its check would act on (booked back, rebook, taken, checked, links,
// information). The table's cursor is not moved.
//
// With a cache, a row whose revision (MemTable::revisionAt) the last build with that cache saw
// gives the line it gave then, unread: a long order builds only its new and changed lines.
class TOrderPanelLineCache;
QList<TOrderPanelGroup> BuildOrderPanelGroups(const MemTable &grouped, TOrderPanelLineCache *cache = nullptr);

// The line each row of the grouped view gave, by the row's revision; keeps the rows of the
// last build only.
class TOrderPanelLineCache {
public:
    void clear() { m_lines.clear(); }
    qsizetype size() const { return m_lines.size(); }

private:
    friend QList<TOrderPanelGroup> BuildOrderPanelGroups(const MemTable &grouped, TOrderPanelLineCache *cache);
    QHash<quint64, TOrderPanelLine> m_lines;
};

// The information line of a ticket line by its external type (60, 61, 51, 1, 50, other).
QString TicketExtraInfoText(int externalType, const QString &ref1, const QString &ref2, const QString &extraInfo);
// The information line of a product line (external type 2, 1 or 10: the first reference).
QString ProductExtraInfoText(int externalType, const QString &ref1, const QString &extraInfo);

// "Start:  " + start as "ddd d-mmm h:nn" + " / " + location.
QString ShowStartText(const QDateTime &start, const QString &location);
// An amount as the lines show it: two decimals, Dutch, with the euro sign.
QString LineAmountText(Currency amount);

// One payment in the payments box.
struct TOrderPanelPayment {
    int PaymentTypeId = 0;
    QString Name;
    Currency Amount;
    int ExternalTypeId = 0;
    QString ExternalRef1;
    QString ExternalRef2;
    QString ExtraInfo;
    QString DetailText;             // empty: no detail line

    bool operator==(const TOrderPanelPayment &) const = default;
};

struct TOrderPanelPayments {
    bool Visible = false;
    bool ShowDate = false;          // "Betaling op:" and the date
    QString DateText;
    QString TillName;
    QString TotalText;
    QList<TOrderPanelPayment> Payments;

    bool operator==(const TOrderPanelPayments &) const = default;
};

// The detail line of a payment: for external type 2 or 10 "Barcode: <ref1> ref: <ref2>) <info>".
QString PaymentDetailText(int externalTypeId, const QString &ref1, const QString &ref2, const QString &extraInfo);

// The payments box from the payments made (`done`, with their own names) or, when none were
// made, the payments entered (`entered`, named through `paymentTypes` by id).
TOrderPanelPayments BuildOrderPanelPayments(const MemTable *done, const MemTable *entered,
                                            const MemTable *paymentTypes, bool orderIsPayed,
                                            const QString &doneTillName, const QString &currentTillName);
