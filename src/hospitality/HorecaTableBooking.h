#pragma once

#include "core/ServerResult.h"
#include "core/uCommon.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TdmHorecaAndRetail;

// One running check on a table, as the table plan shows it.
struct TGuest {
    int Id = 0;              // running number within the table
    QString LastName;
    QString Organisation;
    QString Memo;
    int TransactionId = 0;
    int TableId = 0;
    int SeatCount = 0;
    int VisitorId = 0;
};

// One table of the plan with its running checks.
struct THorecaPlanTable {
    int TableId = 0;
    int AreaId = 0;
    QString TableText;
    int SeatCountMax = 0;
    bool IsBlocked = false;
    QString OrganisationAndPersonName;  // the parties at the table, "; " between them
    int TotalTransactions = 0;
    QList<TGuest> Guests;
    // The order of the booking in hand when that booking sits at this table, else 0.
    int TransactionId = 0;

    bool HasGuest() const { return !Guests.isEmpty(); }
    // Seats the checks of other orders take.
    int SeatsOfOtherOrders() const;
};

// The guest's name, organisation and memo as the name page holds them.
struct THorecaGuestNames {
    QString FirstName;
    QString Infix;
    QString LastName;
    QString Organisation;
    QString Memo;
};

// The booking being made or changed in the table plan, without widgets: which tables it takes
// and how many seats at each. The table buttons only show this model, so what the cashier sees
// pressed is what gets booked: a table is pressed exactly when it is in the seat counts.
//
// The booking in hand is the order loaded in the till (or none) with its visitor. When it
// changes, the seat counts start again from that order's own checks; rebuilding the plan for
// another area keeps the choices not yet saved.
class THorecaTableBooking {
public:
    struct TSeatCount {
        int TableId = 0;
        int TransactionId = 0;
        int SeatCount = 0;
        int MaxSeatCount = 0;
    };

    explicit THorecaTableBooking(TdmHorecaAndRetail *dm);

    // The order in hand (-1 or 0: none) and its visitor (0: none).
    void SetBookingInHand(int transactionId, int visitorId);
    int CurrentTransactionId() const { return fCurrentTransactionId; }
    int CurrentVisitorId() const { return fCurrentVisitorId; }

    // Reads the plan from the data module's table count and checks. False when the count
    // cannot be made (the plan is then empty).
    bool Rebuild();
    const QList<THorecaPlanTable> &Tables() const { return fTables; }
    const THorecaPlanTable *Table(int tableId) const;
    // The tables of one area; every table for an area of 0 or less.
    QList<const THorecaPlanTable *> TablesOfArea(int areaId) const;
    // The order in hand already has a check on the plan: the booking is being changed.
    bool BookingWasEdit() const { return fBookingWasEdit; }
    // The check of the order in hand (its id for the server, its names and memo), if any.
    int CheckIdOfBookingInHand() const;
    std::optional<THorecaGuestNames> NamesOfBookingInHand() const;

    // --- Seat counts
    const QList<TSeatCount> &SeatCounts() const { return fSeatCounts; }
    bool IsSelected(int tableId) const { return SeatCountOf(tableId) >= 0; }
    // -1 when the table is not in the booking.
    int SeatCountOf(int tableId) const;
    // The first touch puts the table in the booking with no seat count given (0); every
    // further touch adds a seat, up to the table's seats. The new count; -1 when the table
    // cannot be chosen (unknown or blocked).
    int touch(int tableId);
    // One seat less; below 0 the table leaves the booking. The new count, or -1 when out.
    int minus(int tableId);
    // A chosen count 0..SeatCountMax (0: not given); the table joins the booking. False when
    // refused (unknown or blocked table, count out of range).
    bool setCount(int tableId, int count);
    void remove(int tableId);

    int SelectedCount() const { return int(fSeatCounts.size()); }
    // The table texts of the chosen tables, in the plan's order.
    QStringList SelectedTableTexts() const;
    bool SelectionHasRunningCheck() const;
    // "Er is 1 tafel nu geselecteerd: (Tafel 1). "; empty without a choice.
    QString StatusText() const;
    // The question before saving a new booking; empty when there is none to ask.
    QString SaveQuestion() const;

    // What "SaveHorecaTable" is sent.
    TSaveHorecaTable BookingToSave(const THorecaGuestNames &names) const;
    // Saves the booking; on success the till is told to load the booking's order
    // (TOrderIdMessage). done runs in every case with the server's result; a booking without
    // a table is refused here without a request.
    void save(const THorecaGuestNames &names, std::function<void(const TServerResult &)> done);

    // One column for at most five tables, two otherwise.
    static int Columns(int tableCount);
    // "Tafel(s) voor nieuwe bezoeker: Organisatie: X, Naam: de Vries".
    static QString Title(bool visitorLoaded, const QString &organisation, const QString &infix,
                         const QString &lastName);

private:
    bool RowBelongsToBookingInHand(int transactionId, int visitorId) const;
    TSeatCount *Find(int tableId);
    void SeedFromBookingInHand();

    TdmHorecaAndRetail *fDm = nullptr;
    int fCurrentTransactionId = -1;
    int fCurrentVisitorId = 0;
    bool fBookingWasEdit = false;
    // The booking in hand the seat counts were started from.
    std::optional<std::pair<int, int>> fSeededFor;
    QList<THorecaPlanTable> fTables;
    QList<TSeatCount> fSeatCounts;
};
