#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The room maps the fake server keeps: per show with a room map, the seats of its hall in
// row;column order. What the seats show is what the orders hold: a seat on a line of an open
// order is locked for it, on a finished order or a reservation it is sold (scanned once its
// ticket was scanned). Beyond the orders a seat keeps its own state: blocked into a capacity
// group, sold to a guest the fake has no order of (the demo's earlier sales), or "G", a place
// in the grid that is no seat (aisles, the hall's edges).

struct FakeState;
struct FakeShow;

struct FakeSeat
{
    qint64 id = 0;                 // section * 10000 + row * 100 + seat (FakeShow::seatPlace); "G" places 900000 +
    int row = 0;                   // the grid's row and column
    int column = 0;
    QString rowLabel;
    QString seatLabel;
    int sectionId = 0;
    QString sectionName;
    int rankId = 0;                // 0 for a "G" place outside every rank
    int capacityGroupId = 0;
    // The seat's own state: "0" free, "B" blocked, "G", or "1" sold outside the fake's orders
    // (then the fields below tell to whom).
    QString status = QStringLiteral("0");
    int orderId = 0;
    QString paymentIds;
    QString organisation;
    QString lastName;
    QString accountName;
    QString tilloraName;
    int basResult = 0;
    QDateTime dateTimeLocked;
};

struct FakeSeatPlan
{
    QList<FakeSeat> seats;

    FakeSeat *seat(qint64 id);
};

// Seat plans by show id, made the first time a show's seats are asked for.
struct FakeSeatPlans
{
    QHash<int, FakeSeatPlan> byShow;
};

namespace fakeseats {

// The plan of a show; null for an unknown show or one without a room map.
FakeSeatPlan *planOf(FakeState &state, int showId);

// The seats as the till sees them now: the plan with the orders laid over it. rankId and
// sectionId -1 mean all; seats of another rank come as "G" (outlined in their rank's colour),
// seats of another section are left out.
QList<FakeSeat> seatsNow(FakeState &state, int showId, int rankId, int sectionId);

// The refusal when one of the seat ids is no free seat of the show; empty when all are.
QString checkSeatsFree(FakeState &state, int showId, const QStringList &seatIds);
// The refusal when a line of an order already holds one of the seats: what "AddOrderItem"
// checks, so a seat is never sold twice. Ids the plan does not know are left to the line.
QString checkSeatsNotTaken(FakeState &state, int showId, const QStringList &seatIds);

// The refusal when one of the seats is blocked or lies in another rank than the line's; ids the
// plan does not know are left to the line.
QString checkSeatsSellable(FakeState &state, int showId, int rankId, const QStringList &seatIds);

// Gives the seats to the order's lines of the show that have none, a seat to a line of its
// rank. A refusal changes nothing.
QString lockSeats(FakeState &state, int showId, int orderId, const QStringList &seatIds);
// Takes the seats off the order's lines of the show (of one rank, unless rankId is -1).
QString unlockSeats(FakeState &state, int showId, int orderId, int rankId);
// Takes the seats off the lines of a reservation for the show.
QString unreserve(FakeState &state, int showId, int orderId);
// Blocks free seats into a capacity group ("0"), or gives blocked seats back ("1").
QString blockSeats(FakeState &state, int showId, int rankId, int capacityGroupId, const QString &mode,
                   const QStringList &seatIds);

} // namespace fakeseats
