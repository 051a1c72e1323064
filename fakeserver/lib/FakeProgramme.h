#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// The venue's programme as the fake server keeps it: shows with their ranks, sections,
// capacities per rank and capacity group, ticket categories and ticket types. Amounts are
// whole cents; the resources write them as JSON numbers.

struct FakeRank
{
    int id = 0;
    QString name;
    int sortOrder = 0;
};

struct FakeSection
{
    int id = 0;
    QString name;
    int sortOrder = 0;
};

// Where a room-map seat is, as the till shows it on an order line.
struct FakeSeatPlace
{
    QString section;          // the section's name; empty when the seat id names none
    QString row;
    QString seat;
};

struct FakeTicketCategory
{
    int id = 0;
    QString name;
    int sortOrder = 0;
};

// Places of one rank in one capacity group.
struct FakeCapacity
{
    int rankId = 0;
    int capacityGroupId = 0;
    QString capacityGroupName;
    int capacity = 0;
    int locked = 0;
    int reserved = 0;
    int sold = 0;
    int countInternet = 0;    // of `capacity`, the places offered on the internet
    int id = 0;               // the scheme row's id; 0 until the scheme is first read

    // Where a place held by a line of an order in this status is counted: an open order locks
    // it, a finished order has sold it, a reservation reserves it. How a waiting-list entry
    // counts is the server's own business; the fake counts it reserved too.
    int &countFor(int orderStatus)
    {
        switch (orderStatus) {
        case 3: return locked;
        case 2:
        case 4: return reserved;
        default: return sold;
        }
    }
};

struct FakeTicketType
{
    int id = 0;
    QString name;
    int salePriceCents = 0;
    int bookingPriceCents = 0;
    int taxCents = 0;
    int rankId = 0;           // 0 for products, which every rank sells
    int capacityGroupId = 0;
    QString categoryIds;      // "1,2": the ticket categories it is offered in
    int prio = 1;             // 1 ticket, 2 product, 4 offered in every category
    int sortOrder = 0;
    int pasId = 0;
    QString intersolveVoucherLeadingDigits;
    QString intersolveIssuedVoucherId;
    // The unit card type (wallet type) whose units pay for a ticket of this type; 0: none.
    int walletTypeId = 0;
    // The characteristic that unlocks the type (the kenmerkId of a promo code): such a type
    // is offered only while the till names that characteristic. 0: offered to everyone.
    int kenmerkId = 0;

    bool isOfferedWith(const QSet<int> &kenmerkIds) const { return kenmerkId == 0 || kenmerkIds.contains(kenmerkId); }
};

// What the show's event tells about itself ("GetEvent"); an empty text is not known.
struct FakeShowEvent
{
    QString performer;
    QString director;
    QString countryOfOrigin;
    QString spokenLanguage;
    QString subtitleLanguage;
    QString subGenres;
    QString watchAdvice;
    QDateTime presaleStart;          // wall clock; invalid: none
    int doorsOpenMinutesBefore = 30;
    int doorsClosedMinutesAfter = 15;
};

struct FakeShow
{
    int id = 0;
    QString title;
    QString subTitle;
    QDateTime start;          // wall clock
    QDateTime end;
    int genreId = 0;
    int locationId = 0;
    QString location;
    int timeSlotId = 0;
    int serieId = 0;
    int roommapId = 0;
    int lengthPreShow = 0;
    int lengthPause = 0;
    int lengthAfterShow = 0;
    QString memo;
    bool hasMemoFile = false;
    FakeShowEvent event;
    // Tickets of the show may not be printed earlier than this many minutes before it starts.
    int minutesBlockagePrinting = 0;
    QList<FakeRank> ranks;
    QList<FakeSection> sections;
    QList<FakeTicketCategory> ticketCategories;
    QList<FakeCapacity> capacities;
    QList<FakeTicketType> ticketTypes;
    int scanCount = 0;
    int scanCountForeignTickets = 0;
    int scanCountPeopleExit = 0;

    int totalCapacity() const;
    int totalSold() const;
    int totalReserved() const;
    // Places still to be had: the places less those sold, locked and reserved.
    int freePlaces() const;
    const FakeTicketType *ticketType(int id) const;
    const FakeRank *rank(int id) const;
    // The fake keeps no seat map: a seat id encodes its place as section * 10000 + row * 100
    // + seat ("10412": section 1, row 4, seat 12). An id that does not decode to a section of
    // this show is shown as it came, without row or section.
    FakeSeatPlace seatPlace(const QString &seatId) const;
    // The places of one rank in one capacity group; null when the show has none there.
    FakeCapacity *capacity(int rankId, int capacityGroupId);
    const FakeCapacity *capacity(int rankId, int capacityGroupId) const;
};

// One line of an order, as far as the resources of the programme need one: the ticket-type
// change of a line reads and rewrites it. The order resources extend it.
struct FakeOrderLine
{
    int orderId = 0;
    int orderItemId = 0;
    QDateTime orderDateTime;
    int showId = 0;
    int rankId = 0;
    int ticketTypeId = 0;
    QString ticketTypeName;
    int count = 1;
    int salePriceCents = 0;
    int bookingPriceCents = 0;
    int vatCents = 0;
    bool isProduct = false;
    int orderStatus = 3;      // an open transaction
    int externalType = 0;
    QString externalRef1;
    QString externalRef2;
};

struct FakeProgramme
{
    QList<FakeShow> shows;
    // The shows behind the till's products: sold like any show, never listed in the programme.
    QList<FakeShow> productShows;
    QList<FakeOrderLine> orderLines;

    const FakeShow *show(int id) const;
    FakeShow *show(int id);
    FakeOrderLine *orderLine(int orderId, int orderItemId);
};
