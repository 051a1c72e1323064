/*
 * Keeps a seat plan per show and lays the orders over it. seatsNow copies the plan, marks the
 * seats that order lines hold, and then drops or greys out what the till did not ask for. The
 * checks read that view or the lines directly and return a refusal text, empty on success;
 * lockSeats, unlockSeats, unreserve and blockSeats change nothing until their checks pass. A line
 * keeps its seat only as texts (section name, row, seat) in its FakeOrderLineState. lockSeats
 * writes those texts through FakeShow::seatPlace, and lineSeatId turns them back into the numeric
 * id the plan uses.
 */
#include "FakeSeats.h"

#include "DemoSeats.h"
#include "FakeOrders.h"
#include "FakeState.h"

#include <QSet>

#include <algorithm>

namespace {

// The seat a line was sold on, as its id; 0 when the line has none.
qint64 lineSeatId(const FakeShow &show, const FakeOrderLineState &s)
{
    if (s.seat.isEmpty())
        return 0;
    // This reverses FakeShow::seatPlace. An id that named no section came back as the bare seat
    // text, which is the id itself. Otherwise section, row and seat rebuild the id: section id 1,
    // row "4", seat "12" give 10000 + 400 + 12 = 10412. A section name the show lacks gives 0.
    if (s.seatSection.isEmpty() && s.seatRow.isEmpty())
        return s.seat.toLongLong();
    for (const FakeSection &section : show.sections) {
        if (section.name == s.seatSection)
            return qint64(section.id) * 10000 + s.seatRow.toLongLong() * 100 + s.seat.toLongLong();
    }
    return 0;
}

// A line holds a seat only while it is a non-product line with a positive count, is not booked
// back, is not a rebooking and has a seat text. seatsNow, checkSeatsNotTaken, lockSeats'
// candidates and the unlock functions all go by this.
bool lineHoldsSeat(const FakeOrderLine &line, const FakeOrderLineState &s)
{
    return !line.isProduct && line.count > 0 && s.bookedBackIn == 0 && !s.isRebook && !s.seat.isEmpty();
}

// Gives the distinct payment type ids of the order, in the order they were paid. Payments of types
// 3, 5 and 3 give "3,5"; an order without payments gives an empty text.
QString paymentIdsOf(const FakeState &state, int orderId)
{
    QStringList ids;
    for (const FakeOrderPayment &payment : state.orderPayments) {
        const QString id = QString::number(payment.paymentTypeId);
        if (payment.orderId == orderId && !ids.contains(id))
            ids.append(id);
    }
    return ids.join(u',');
}

void clearSeat(FakeOrderLineState &s)
{
    s.seat.clear();
    s.seatRow.clear();
    s.seatSection.clear();
}

// Returns pointers into the state, so callers can clear the seat texts of these lines in place.
QList<FakeOrderLine *> seatedLinesOf(FakeState &state, int showId, int orderId)
{
    QList<FakeOrderLine *> lines;
    for (FakeOrderLine *line : fakeorders::linesOf(state, orderId)) {
        if (line->showId == showId && lineHoldsSeat(*line, fakeorders::lineState(state, line->orderItemId)))
            lines.append(line);
    }
    return lines;
}

} // namespace

// Linear search by id. The pointer points into seats and holds only until that list changes.
FakeSeat *FakeSeatPlan::seat(qint64 id)
{
    for (FakeSeat &s : seats) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

namespace fakeseats {

FakeSeatPlan *planOf(FakeState &state, int showId)
{
    // A plan is built once per show from the demo hall and then kept, so blocks made on it persist
    // across requests. A show without a room map gets no plan, and nothing is stored for it.
    auto it = state.seatPlans.byShow.find(showId);
    if (it != state.seatPlans.byShow.end())
        return &it.value();
    const FakeShow *show = state.programme.show(showId);
    if (!show || show->roommapId <= 0)
        return nullptr;
    return &state.seatPlans.byShow.insert(showId, demoHallSeats(*show)).value();
}

QList<FakeSeat> seatsNow(FakeState &state, int showId, int rankId, int sectionId)
{
    FakeSeatPlan *plan = planOf(state, showId);
    const FakeShow *show = state.programme.show(showId);
    if (!plan || !show)
        return {};
    // Works on a copy, so the order overlay below never writes into the stored plan.
    QList<FakeSeat> seats = plan->seats;
    QHash<qint64, int> index;
    for (int i = 0; i < seats.size(); ++i)
        index.insert(seats.at(i).id, i);

    // A line that holds a seat overrides what the plan says of that seat. A seat id the plan lacks
    // is passed over.
    for (const FakeOrderLine &line : std::as_const(state.programme.orderLines)) {
        if (line.showId != showId)
            continue;
        const FakeOrderLineState &s = fakeorders::lineState(state, line.orderItemId);
        if (!lineHoldsSeat(line, s))
            continue;
        const auto at = index.constFind(lineSeatId(*show, s));
        if (at == index.constEnd())
            continue;
        const FakeOrder *order = state.orders.order(line.orderId);
        // The order's current status wins over the status copied onto the line; a line whose order
        // is not found keeps its own.
        const int status = order ? order->status : line.orderStatus;
        FakeSeat &seat = seats[at.value()];
        // An open order (3) shows the seat locked, "L". A finished order (0) or a reservation (2)
        // shows it sold, "1", or "i" once a finished order's ticket scan status is "J". Any other
        // status leaves the plan's own state.
        if (status == 3)
            seat.status = QStringLiteral("L");
        else if (status == 0 || status == 2)
            seat.status = (status == 0 && s.ticketScanStatus == QLatin1String("J")) ? QStringLiteral("i") : QStringLiteral("1");
        else
            continue;
        // The buyer fields are all overwritten, so details of the plan's own sale never remain on
        // a seat that an order now holds.
        seat.orderId = line.orderId;
        seat.paymentIds = paymentIdsOf(state, line.orderId);
        seat.lastName = order ? order->visitorName : QString();
        seat.accountName = order ? order->accountName : QString();
        seat.tilloraName = order ? order->tilloraName : QString();
        seat.organisation.clear();
        seat.basResult = 0;
        seat.dateTimeLocked = line.orderDateTime;
    }

    QList<FakeSeat> shown;
    shown.reserve(seats.size());
    for (FakeSeat &seat : seats) {
        // Seats of another section are dropped. Seats of another rank stay, but are blanked to a
        // "G" place that keeps only id, grid position, rank and section. Places of rank 0 always
        // pass as they are.
        if (sectionId != -1 && seat.sectionId != sectionId)
            continue;
        if (rankId != -1 && seat.rankId != rankId && seat.rankId != 0) {
            const FakeSeat place = seat;
            seat = FakeSeat();
            seat.id = place.id;
            seat.row = place.row;
            seat.column = place.column;
            seat.rankId = place.rankId;
            seat.sectionId = place.sectionId;
            seat.status = QStringLiteral("G");
        }
        shown.append(seat);
    }
    // Sorts row first, then column, so the grid comes in reading order; the sort is stable, so
    // equal positions keep plan order.
    std::stable_sort(shown.begin(), shown.end(), [](const FakeSeat &a, const FakeSeat &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return shown;
}

QString checkSeatsFree(FakeState &state, int showId, const QStringList &seatIds)
{
    // An empty list, or a show without a plan, is not refused. Statuses come from seatsNow, so a
    // seat an order holds is not free even while the plan says "0".
    if (seatIds.isEmpty() || !planOf(state, showId))
        return QString();
    QHash<qint64, QString> status;
    for (const FakeSeat &seat : seatsNow(state, showId, -1, -1))
        status.insert(seat.id, seat.status);
    for (const QString &text : seatIds) {
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        // An unparsable id, an id outside the plan and a "G" place are all refused as not
        // existing. Only "0" counts as free, so blocked, locked and sold seats are refused alike.
        // The first failing id decides the message.
        if (!ok || !status.contains(id) || status.value(id) == QLatin1String("G"))
            return QStringLiteral("Stoel %1 bestaat niet in deze zaal.").arg(text.trimmed());
        if (status.value(id) != QLatin1String("0"))
            return QStringLiteral("Stoel %1 is niet vrij.").arg(text.trimmed());
    }
    return QString();
}

QString checkSeatsNotTaken(FakeState &state, int showId, const QStringList &seatIds)
{
    const FakeShow *show = state.programme.show(showId);
    if (seatIds.isEmpty() || !show)
        return QString();
    // Only order lines are consulted, not the plan's own state, so blocked or externally sold
    // seats pass here. Ids that do not parse are skipped.
    QSet<qint64> taken;
    for (const FakeOrderLine &line : std::as_const(state.programme.orderLines)) {
        const FakeOrderLineState &s = fakeorders::lineState(state, line.orderItemId);
        if (line.showId == showId && lineHoldsSeat(line, s))
            taken.insert(lineSeatId(*show, s));
    }
    for (const QString &text : seatIds) {
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        if (ok && taken.contains(id))
            return QStringLiteral("Stoel %1 is niet vrij.").arg(text.trimmed());
    }
    return QString();
}

QString checkSeatsSellable(FakeState &state, int showId, int rankId, const QStringList &seatIds)
{
    // Reads the plan's own state, not the order overlay. Only a blocked seat or a seat of another
    // rank is refused, and a rankId of 0 or less skips the rank test.
    FakeSeatPlan *plan = seatIds.isEmpty() ? nullptr : planOf(state, showId);
    if (!plan)
        return QString();
    for (const QString &text : seatIds) {
        const FakeSeat *seat = plan->seat(text.trimmed().toLongLong());
        if (!seat)
            continue;
        if (seat->status == QLatin1String("B"))
            return QStringLiteral("Stoel %1 is geblokkeerd.").arg(text.trimmed());
        if (rankId > 0 && seat->rankId != rankId)
            return QStringLiteral("Stoel %1 hoort niet bij de rang van deze kaartsoort.").arg(text.trimmed());
    }
    return QString();
}

QString lockSeats(FakeState &state, int showId, int orderId, const QStringList &seatIds)
{
    FakeOrder *order = fakeorders::findOrder(state, orderId);
    if (!order || !fakeorders::isOpen(*order))
        return QStringLiteral("Er is geen open bestelling om stoelen voor vast te houden.");
    FakeSeatPlan *plan = planOf(state, showId);
    const FakeShow *show = state.programme.show(showId);
    if (!plan || !show)
        return QStringLiteral("Deze voorstelling heeft geen zaalplattegrond.");
    if (seatIds.isEmpty())
        return QStringLiteral("Er zijn geen stoelen gekozen.");
    // The order, plan and freedom checks all run before anything is written.
    const QString refusal = checkSeatsFree(state, showId, seatIds);
    if (!refusal.isEmpty())
        return refusal;
    // Candidates are lines that could hold a seat but have none yet; lines already seated keep
    // their seats.
    QList<FakeOrderLine *> seatless;
    for (FakeOrderLine *line : fakeorders::linesOf(state, orderId)) {
        const FakeOrderLineState &s = fakeorders::lineState(state, line->orderItemId);
        if (line->showId == showId && !line->isProduct && line->count > 0 && s.bookedBackIn == 0 && !s.isRebook
            && s.seat.isEmpty())
            seatless.append(line);
    }
    QList<QPair<FakeOrderLine *, qint64>> assignments;
    // Each seat goes to the first remaining candidate of its rank, which is then removed, so two
    // seats never land on one line. For example, two rank-1 seats with only one seatless rank-1
    // line are refused at the second seat.
    for (const QString &text : seatIds) {
        const FakeSeat *seat = plan->seat(text.trimmed().toLongLong());
        auto line = std::find_if(seatless.begin(), seatless.end(),
                                 [seat](const FakeOrderLine *l) { return l->rankId == seat->rankId; });
        if (line == seatless.end())
            return QStringLiteral("Er is geen kaart zonder stoel in de rang van stoel %1.").arg(seat->id);
        assignments.append({*line, seat->id});
        seatless.erase(line);
    }
    // Only now are the seat texts written, so a refusal above leaves every line untouched. They
    // come from seatPlace, so lineSeatId later rebuilds the same id.
    for (const auto &[line, seatId] : assignments) {
        const FakeSeatPlace place = show->seatPlace(QString::number(seatId));
        FakeOrderLineState &s = fakeorders::lineState(state, line->orderItemId);
        s.seat = place.seat;
        s.seatRow = place.row;
        s.seatSection = place.section;
    }
    return QString();
}

QString unlockSeats(FakeState &state, int showId, int orderId, int rankId)
{
    FakeOrder *order = fakeorders::findOrder(state, orderId);
    if (!order || !fakeorders::isOpen(*order))
        return QStringLiteral("Er is geen open bestelling om stoelen van vrij te geven.");
    // Clearing the seat texts is all it takes: seatsNow derives held seats from the lines, so the
    // seat shows free on the next read.
    for (FakeOrderLine *line : seatedLinesOf(state, showId, orderId)) {
        if (rankId == -1 || line->rankId == rankId)
            clearSeat(fakeorders::lineState(state, line->orderItemId));
    }
    return QString();
}

QString unreserve(FakeState &state, int showId, int orderId)
{
    FakeOrder *order = fakeorders::findOrder(state, orderId);
    // Only a reservation (status 2) qualifies; seats of open orders are released through
    // unlockSeats.
    if (!order || order->status != 2)
        return QStringLiteral("Alleen de stoelen van een reservering kunnen worden vrijgegeven.");
    for (FakeOrderLine *line : seatedLinesOf(state, showId, orderId))
        clearSeat(fakeorders::lineState(state, line->orderItemId));
    return QString();
}

QString blockSeats(FakeState &state, int showId, int rankId, int capacityGroupId, const QString &mode,
                   const QStringList &seatIds)
{
    FakeSeatPlan *plan = planOf(state, showId);
    if (!plan)
        return QStringLiteral("Deze voorstelling heeft geen zaalplattegrond.");
    if (mode != QLatin1String("0") && mode != QLatin1String("1"))
        return QStringLiteral("Onbekende blokkeermodus.");
    if (seatIds.isEmpty())
        return QStringLiteral("Er zijn geen stoelen gekozen.");
    FakeShow *show = state.programme.show(showId);
    FakeCapacity *target = show ? show->capacity(rankId, capacityGroupId) : nullptr;
    if (!target)
        return QStringLiteral("Capaciteitsgroep %1 heeft geen plaatsen in deze rang.").arg(capacityGroupId);
    // Mode "0" blocks, so each seat must now be free; mode "1" unblocks, so each must now be
    // blocked. Current statuses come from seatsNow, so a seat an order holds matches neither mode.
    const QString wanted = mode == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("B");
    QHash<qint64, QString> now;
    for (const FakeSeat &seat : seatsNow(state, showId, -1, -1))
        now.insert(seat.id, seat.status);
    QList<FakeSeat *> seats;
    for (const QString &text : seatIds) {
        FakeSeat *seat = plan->seat(text.trimmed().toLongLong());
        // Every seat is checked before any is changed, so one bad id leaves all seats and
        // capacities untouched.
        if (!seat || seat->status == QLatin1String("G"))
            return QStringLiteral("Stoel %1 bestaat niet in deze zaal.").arg(text.trimmed());
        if (seat->rankId != rankId)
            return QStringLiteral("Stoel %1 hoort niet bij deze rang.").arg(seat->id);
        if (now.value(seat->id) != wanted)
            return mode == QLatin1String("0") ? QStringLiteral("Stoel %1 is niet vrij.").arg(seat->id)
                                              : QStringLiteral("Stoel %1 is niet geblokkeerd.").arg(seat->id);
        seats.append(seat);
    }
    // The seat's place moves from the group it was counted in to the chosen one.
    for (FakeSeat *seat : seats) {
        // The place moves between groups. For example, a seat of group 2 moved to group 5 takes
        // group 2 from 40 to 39 and group 5 from 10 to 11. The source never drops below 0, and a
        // seat already in the target group changes no count.
        seat->status = mode == QLatin1String("0") ? QStringLiteral("B") : QStringLiteral("0");
        FakeCapacity *source = show->capacity(seat->rankId, seat->capacityGroupId);
        if (source != target) {
            if (source)
                source->capacity = qMax(0, source->capacity - 1);
            ++target->capacity;
        }
        seat->capacityGroupId = capacityGroupId;
    }
    return QString();
}

} // namespace fakeseats
