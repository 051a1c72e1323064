#include "DemoProgramme.h"

#include <algorithm>

namespace {

using namespace DemoIds;

struct Title
{
    const char *title;
    const char *subTitle;
    int genreId;
    int serieId;
    const char *memo;
};

// Evenings in the grand hall, one per day in turn.
const Title EveningTitles[] = {
    {"Romeo en Julia", "Het Zuidelijk Toneel", 1, 1, "Inclusief inleiding om 19:30 in de foyer."},
    {"Het Zwanenmeer", "Dansgroep Noord", 4, 0, ""},
    {"Lachen met Lotte", "Try-out nieuwe voorstelling", 3, 0, "Let op: geen pauze."},
    {"De Vrek", "Toneelgroep Maastricht & Co", 1, 1, ""},
    {"Mozart bij kaarslicht", "Kamerorkest De Linde", 2, 0, ""},
};

const Title AfternoonTitles[] = {
    {"Pluk van de Petteflet", "Jeugdtheater Hofplein", 5, 0, "Geschikt vanaf 4 jaar."},
    {"Kikker en zijn vriendjes", "Theater Terra", 5, 0, ""},
};

// The characteristics the demo promo codes VOORJAAR and VIPAVOND carry.
constexpr int SpringPromoKenmerkId = 7;
constexpr int VipPromoKenmerkId = 8;

int taxOf(int priceCents)
{
    // 9% VAT included in the price, rounded to whole cents.
    return (priceCents * 9 + 54) / 109;
}

FakeTicketType ticket(int id, const char *name, int priceCents, int rankId, int groupId, const char *categories,
                      int sortOrder)
{
    FakeTicketType t;
    t.id = id;
    t.name = QString::fromUtf8(name);
    t.salePriceCents = priceCents;
    t.bookingPriceCents = priceCents > 0 ? 100 : 0;
    t.taxCents = taxOf(priceCents);
    t.rankId = rankId;
    t.capacityGroupId = groupId;
    t.categoryIds = QString::fromLatin1(categories);
    t.prio = 1;
    t.sortOrder = sortOrder;
    return t;
}

FakeTicketType product(int id, const char *name, int priceCents, int sortOrder)
{
    FakeTicketType t = ticket(id, name, priceCents, 0, 0, "", sortOrder);
    t.bookingPriceCents = 0;
    t.prio = 2;
    return t;
}

// The event's facts the demo knows: the company is the performer, the language Dutch.
FakeShowEvent eventOf(const Title &title, const QDate &day, const char *watchAdvice)
{
    FakeShowEvent event;
    event.performer = QString::fromUtf8(title.subTitle);
    event.countryOfOrigin = QStringLiteral("Nederland");
    event.spokenLanguage = title.genreId == 2 || title.genreId == 4 ? QString() : QStringLiteral("Nederlands");
    event.watchAdvice = QString::fromLatin1(watchAdvice);
    event.presaleStart = QDateTime(day.addMonths(-2), QTime(10, 0));
    return event;
}

FakeShow grandHallShow(int id, const QDate &day, const Title &title, int soldPercent)
{
    FakeShow show;
    show.id = id;
    show.title = QString::fromUtf8(title.title);
    show.subTitle = QString::fromUtf8(title.subTitle);
    show.event = eventOf(title, day, "12");
    show.genreId = title.genreId;
    show.serieId = title.serieId;
    show.memo = QString::fromUtf8(title.memo);
    show.hasMemoFile = !show.memo.isEmpty();
    show.start = QDateTime(day, QTime(20, 15));
    show.end = QDateTime(day, QTime(22, 45));
    show.locationId = GrandHall;
    show.location = QStringLiteral("Grote Zaal");
    show.timeSlotId = 2;
    show.roommapId = 1;
    show.lengthPreShow = 15;
    show.lengthPause = 20;
    show.lengthAfterShow = 10;
    show.ranks = {{RankFirst, QStringLiteral("1e rang"), 1}, {RankSecond, QStringLiteral("2e rang"), 2}};
    show.sections = {{1, QStringLiteral("Parterre links"), 1},
                     {2, QStringLiteral("Parterre rechts"), 2},
                     {3, QStringLiteral("Balkon"), 3}};
    show.ticketCategories = {{CategoryRegular, QStringLiteral("Regulier"), 1},
                             {CategoryDiscount, QStringLiteral("Korting"), 2},
                             {CategoryPackage, QStringLiteral("Arrangementen"), 3}};
    auto capacity = [soldPercent](int rank, int group, const char *name, int places, int locked, int reserved) {
        return FakeCapacity{rank, group, QString::fromUtf8(name), places, locked, reserved, places * soldPercent / 100};
    };
    show.capacities = {
        capacity(RankFirst, GroupStalls, "Parterre", 220, 4, 6),
        capacity(RankFirst, GroupWheelchair, "Rolstoelplaatsen", 6, 0, 0),
        capacity(RankSecond, GroupStalls, "Parterre", 80, 0, 2),
        capacity(RankSecond, GroupBalcony, "Balkon", 150, 10, 4),
    };
    const int base = id * 100;
    show.ticketTypes = {
        ticket(base + 1, "Volwassene", 3250, RankFirst, GroupStalls, "1", 1),
        ticket(base + 2, "CJP / Student", 2450, RankFirst, GroupStalls, "2", 2),
        ticket(base + 3, "65+", 2950, RankFirst, GroupStalls, "2", 3),
        ticket(base + 4, "Rolstoelplaats + begeleider", 3250, RankFirst, GroupWheelchair, "1", 4),
        ticket(base + 5, "Theaterarrangement (diner)", 5950, RankFirst, GroupStalls, "3", 5),
        ticket(base + 6, "Volwassene", 2450, RankSecond, GroupBalcony, "1", 6),
        ticket(base + 7, "CJP / Student", 1850, RankSecond, GroupBalcony, "2", 7),
        ticket(base + 8, "Volwassene parterre", 2650, RankSecond, GroupStalls, "1", 8),
        product(base + 20, "Pauzedrankje", 350, 20),
        product(base + 21, "Programmaboekje", 250, 21),
    };
    // A complimentary ticket, offered whatever category the cashier has chosen.
    FakeTicketType free = ticket(base + 9, "Vrijkaart", 0, RankFirst, GroupStalls, "", 9);
    free.prio = 4;
    show.ticketTypes.append(free);
    // Offered only while the till has applied the promo code that carries the characteristic
    // (the demo codes VOORJAAR and VIPAVOND), in every ticket category.
    FakeTicketType spring = ticket(base + 10, "Voorjaarsactie", 2250, RankFirst, GroupStalls, "1,2,3", 10);
    spring.kenmerkId = SpringPromoKenmerkId;
    FakeTicketType vip = ticket(base + 11, "VIP-avond (incl. drankje)", 4500, RankFirst, GroupStalls, "1,2,3", 11);
    vip.kenmerkId = VipPromoKenmerkId;
    show.ticketTypes << spring << vip;
    return show;
}

FakeShow smallHallShow(int id, const QDate &day, const Title &title, int soldPercent)
{
    FakeShow show;
    show.id = id;
    show.title = QString::fromUtf8(title.title);
    show.subTitle = QString::fromUtf8(title.subTitle);
    show.event = eventOf(title, day, "AL");
    show.genreId = title.genreId;
    show.memo = QString::fromUtf8(title.memo);
    show.start = QDateTime(day, QTime(14, 30));
    show.end = QDateTime(day, QTime(15, 45));
    show.locationId = SmallHall;
    show.location = QStringLiteral("Kleine Zaal");
    show.timeSlotId = 1;
    show.lengthPreShow = 10;
    show.lengthAfterShow = 5;
    show.ranks = {{RankFree, QStringLiteral("Vrije plaatsing"), 1}};
    const int places = 120;
    show.capacities = {{RankFree, GroupStalls, QStringLiteral("Parterre"), places, 0, 0, places * soldPercent / 100}};
    const int base = id * 100;
    show.ticketTypes = {
        ticket(base + 1, "Entree", 1500, RankFree, GroupStalls, "", 1),
        ticket(base + 2, "Kind t/m 12", 950, RankFree, GroupStalls, "", 2),
        product(base + 20, "Limonade", 200, 20),
    };
    // Paid with one strip of the demo's unit card ("Strippenkaart 10 voorstellingen") and
    // nothing besides: the till asks for the card before the commit and charges one strip per
    // ticket apart from the order's payments, so the ticket itself costs nothing.
    FakeTicketType strip = ticket(base + 3, "Strippenkaart", 0, RankFree, GroupStalls, "", 3);
    strip.walletTypeId = 1;
    show.ticketTypes.append(strip);
    return show;
}

FakeShow foyerShow(int id, const QDate &day)
{
    FakeShow show;
    show.id = id;
    show.title = QStringLiteral("Jazz op zondag");
    show.subTitle = QStringLiteral("Kwartet Van Dijk");
    show.event.performer = show.subTitle;
    show.event.doorsOpenMinutesBefore = 15;
    show.genreId = 2;
    show.serieId = 2;
    show.start = QDateTime(day, QTime(16, 0));
    show.end = QDateTime(day, QTime(17, 30));
    show.locationId = Foyer;
    show.location = QStringLiteral("Foyer");
    show.timeSlotId = 1;
    show.ranks = {{RankFree, QStringLiteral("Vrije plaatsing"), 1}};
    show.capacities = {{RankFree, GroupStalls, QStringLiteral("Parterre"), 60, 0, 3, 21}};
    const int base = id * 100;
    show.ticketTypes = {
        ticket(base + 1, "Entree", 1250, RankFree, GroupStalls, "", 1),
        ticket(base + 2, "Entree + consumptie", 1500, RankFree, GroupStalls, "", 2),
        product(base + 20, "Koffie", 250, 20),
    };
    return show;
}

// A cabaret evening in the small hall, in the same time slot as the grand hall's show.
FakeShow smallHallEvening(int id, const QDate &day, int soldPercent)
{
    FakeShow show = smallHallShow(id, day, AfternoonTitles[0], soldPercent);
    show.title = QStringLiteral("Kleinkunstavond");
    show.subTitle = QStringLiteral("Liedjes en verhalen");
    show.event.performer = QStringLiteral("Anne de Wit");
    show.event.watchAdvice = QStringLiteral("12");
    show.genreId = 3;
    show.memo.clear();
    show.start = QDateTime(day, QTime(20, 30));
    show.end = QDateTime(day, QTime(22, 0));
    show.timeSlotId = 2;
    show.lengthPreShow = 0;
    show.lengthPause = 15;
    show.lengthAfterShow = 0;
    return show;
}

// A late set in the foyer that runs past midnight, in the night slot.
FakeShow lateFoyerShow(int id, const QDate &day)
{
    FakeShow show = foyerShow(id, day);
    show.title = QStringLiteral("Nachtjazz");
    show.subTitle = QStringLiteral("Jamsessie");
    show.serieId = 0;
    show.start = QDateTime(day, QTime(23, 0));
    show.end = QDateTime(day.addDays(1), QTime(0, 30));
    show.timeSlotId = 3;
    show.capacities.first().sold = 12;
    show.capacities.first().reserved = 0;
    return show;
}

// A product of the till's product list: a show of its own, without places, that sells one
// product line.
FakeShow productShow(int id, const char *title, int priceCents, const QDate &today)
{
    FakeShow show;
    show.id = id;
    show.title = QString::fromUtf8(title);
    show.start = QDateTime(today.addYears(1), QTime(23, 59));
    show.end = show.start;
    show.locationId = Foyer;
    show.location = QStringLiteral("Foyer");
    show.ticketTypes = {product(id * 100 + 1, title, priceCents, 1)};
    return show;
}

} // namespace

FakeProgramme demoProgramme(const QDate &today)
{
    FakeProgramme programme;
    QList<FakeShow> shows;
    int nextId = 1001;
    // Sold shares by day, so the list shows quiet, busy and sold-out days.
    const int eveningSold[] = {96, 62, 35, 100, 18, 44, 8};
    const int afternoonSold[] = {80, 100, 40, 15, 0, 55, 30};
    for (int offset = -1; offset <= 5; ++offset) {
        const QDate day = today.addDays(offset);
        const int index = offset + 1;
        if (index % 2 == 1 || offset == -1)
            shows.append(smallHallShow(nextId++, day, AfternoonTitles[index % 2], afternoonSold[index]));
        if (offset == 2 || offset == 5)
            shows.append(foyerShow(nextId++, day));
        shows.append(grandHallShow(nextId++, day, EveningTitles[index % 5], eveningSold[index]));
    }
    // Busier days: several halls in one slot, and a late show that ends after midnight. Numbered
    // after the week's base so the shows above keep their ids.
    shows.append(smallHallEvening(nextId++, today, 70));
    shows.append(lateFoyerShow(nextId++, today));
    shows.append(smallHallEvening(nextId++, today.addDays(2), 100));
    shows.append(lateFoyerShow(nextId++, today.addDays(3)));
    // The programme stands in start order, as the server answers it.
    std::stable_sort(shows.begin(), shows.end(), [](const FakeShow &a, const FakeShow &b) { return a.start < b.start; });
    // Yesterday's shows were played: their tickets were scanned.
    for (FakeShow &show : shows) {
        if (show.start.date() < today) {
            show.scanCount = show.totalSold() - 3;
            show.scanCountForeignTickets = 2;
            show.scanCountPeopleExit = 5;
        }
    }
    programme.shows = shows;
    // The products of the pre-load, by the same ids.
    programme.productShows = {productShow(301, "Koffie", 250, today), productShow(302, "Programmaboekje", 500, today),
                              productShow(303, "Cadeaubon", 0, today), productShow(304, "Strippenkaart", 2500, today),
                              productShow(305, "Reserveringskosten", 100, today)};

    // An open order on today's evening show: two adults and two interval drinks. It was placed
    // at the day's start, so an order opened during the run is always the newer one.
    for (const FakeShow &show : std::as_const(programme.shows)) {
        if (show.start.date() == today && show.locationId == GrandHall) {
            const FakeTicketType &adult = show.ticketTypes.at(0);
            const FakeTicketType &drink = *show.ticketType(show.id * 100 + 20);
            auto line = [&](int orderItemId, const FakeTicketType &type) {
                FakeOrderLine l;
                l.orderId = DemoOrderId;
                l.orderItemId = orderItemId;
                l.orderDateTime = QDateTime(today, QTime(0, 0));
                l.showId = show.id;
                l.rankId = type.rankId;
                l.ticketTypeId = type.id;
                l.ticketTypeName = type.name;
                l.count = 2;
                l.salePriceCents = type.salePriceCents;
                l.bookingPriceCents = type.bookingPriceCents;
                l.vatCents = type.taxCents;
                l.isProduct = type.prio == 2;
                return l;
            };
            programme.orderLines.append(line(1, adult));
            programme.orderLines.append(line(2, drink));
            break;
        }
    }
    return programme;
}
