/*
 * Helpers for the fake programme's shows. They total a show's capacities, find ticket types,
 * ranks, capacities, shows and order lines by id with linear scans, and split a numeric seat id
 * into section, row and seat. Lookups return pointers into the owning lists, so a pointer is good
 * only until that list changes. The non-const overloads reuse the const scans.
 */
#include "FakeProgramme.h"

#include <utility>

int FakeShow::totalCapacity() const
{
    int total = 0;
    for (const FakeCapacity &c : capacities)
        total += c.capacity;
    return total;
}

int FakeShow::totalSold() const
{
    int total = 0;
    for (const FakeCapacity &c : capacities)
        total += c.sold;
    return total;
}

int FakeShow::totalReserved() const
{
    int total = 0;
    for (const FakeCapacity &c : capacities)
        total += c.reserved;
    return total;
}

int FakeShow::freePlaces() const
{
    int total = 0;
    // Each group is clamped at zero, so an overbooked group cannot lower the free places of the
    // others.
    for (const FakeCapacity &c : capacities)
        total += qMax(0, c.capacity - c.sold - c.locked - c.reserved);
    return total;
}

const FakeTicketType *FakeShow::ticketType(int ticketTypeId) const
{
    for (const FakeTicketType &t : ticketTypes) {
        if (t.id == ticketTypeId)
            return &t;
    }
    return nullptr;
}

const FakeRank *FakeShow::rank(int rankId) const
{
    for (const FakeRank &r : ranks) {
        if (r.id == rankId)
            return &r;
    }
    return nullptr;
}

FakeSeatPlace FakeShow::seatPlace(const QString &seatId) const
{
    const QString id = seatId.trimmed();
    bool isNumber = false;
    // The code packs section, row and seat: 30512 gives section 3, row 5 and seat 12.
    const int code = id.toInt(&isNumber);
    const int sectionId = code / 10000;
    const int row = code / 100 % 100;
    const int seat = code % 100;
    // A non-number, a zero row or seat, or an unknown section returns the trimmed id as the seat,
    // with the section and row empty.
    if (isNumber && row > 0 && seat > 0) {
        for (const FakeSection &section : sections) {
            if (section.id == sectionId)
                return {section.name, QString::number(row), QString::number(seat)};
        }
    }
    return {QString(), QString(), id};
}

const FakeCapacity *FakeShow::capacity(int rankId, int capacityGroupId) const
{
    for (const FakeCapacity &c : capacities) {
        if (c.rankId == rankId && c.capacityGroupId == capacityGroupId)
            return &c;
    }
    return nullptr;
}

FakeCapacity *FakeShow::capacity(int rankId, int capacityGroupId)
{
    return const_cast<FakeCapacity *>(std::as_const(*this).capacity(rankId, capacityGroupId));
}

const FakeShow *FakeProgramme::show(int showId) const
{
    // Regular shows are searched before product shows, and the first id match wins.
    for (const QList<FakeShow> *list : {&shows, &productShows}) {
        for (const FakeShow &s : *list) {
            if (s.id == showId)
                return &s;
        }
    }
    return nullptr;
}

FakeShow *FakeProgramme::show(int showId)
{
    return const_cast<FakeShow *>(std::as_const(*this).show(showId));
}

FakeOrderLine *FakeProgramme::orderLine(int orderId, int orderItemId)
{
    for (FakeOrderLine &line : orderLines) {
        // Both ids must match, so an item id asked for under another order gives null.
        if (line.orderId == orderId && line.orderItemId == orderItemId)
            return &line;
    }
    return nullptr;
}
