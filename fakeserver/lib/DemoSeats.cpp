/*
 * Builds the grand hall's seat plan for one show as a grid in which every grid row has one
 * FakeSeat per column. Real seats come from seat() and empty "G" places from place(). The stalls
 * come first, then one blank row, then the balcony. Only after the whole grid is filled does a
 * pass send each seat not marked "G" through dress(). That pass draws from a Dice seeded with the
 * show id, so it repeats for the same show only while the seat order stays as it is.
 */
#include "DemoSeats.h"

#include "DemoProgramme.h"
#include "FakeProgramme.h"

namespace {

using namespace DemoIds;

constexpr int StallsRows = 20;
constexpr int StallsSeatsPerSide = 24;
constexpr int BalconyRows = 16;
constexpr int BalconySeats = 49;
// Gives 51 columns. In the stalls, column 1 is the edge, 2-25 the left side, 26 the aisle, 27-50
// the right side and 51 the edge. The balcony's 49 seats fill columns 2-50.
constexpr int GridColumns = 2 + 2 * StallsSeatsPerSide + 1;   // edge, left, aisle, right, edge

// A small generator of its own, so the same show always gets the same hall.
class Dice
{
public:
    explicit Dice(quint32 seed) : m_state(seed * 2654435761u + 1) {}
    int roll(int sides)
    {
        // A linear congruential step that wraps modulo 2^32. The high bits are taken because the
        // low bits of such a step repeat quickly. The result lies in 0..sides-1, so sides must be
        // above zero.
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 16) % quint32(sides));
    }

private:
    quint32 m_state;
};

const char *const GuestNames[] = {"Jansen", "de Vries", "Bakker", "Visser", "Smit", "Meijer", "de Boer", "Mulder",
                                  "de Groot", "Bos", "Vos", "Peters", "Hendriks", "van Leeuwen", "Dekker"};
const char *const PaymentPatterns[] = {"1", "2", "2", "3", "1,2", "", "4"};

FakeSeat place(int row, int column, int rankId)
{
    FakeSeat seat;
    // Place ids start at 900000 and stay far above seat ids, which reach 31649 at most. A column
    // below 100 keeps the ids of neighbouring rows apart, so row 3, column 51 gives 900351.
    seat.id = 900000 + row * 100 + column;
    seat.row = row;
    seat.column = column;
    seat.rankId = rankId;
    seat.status = QStringLiteral("G");
    return seat;
}

FakeSeat seat(int row, int column, int sectionId, const QString &sectionName, int rowInSection, int number, int rankId,
              int groupId)
{
    FakeSeat s;
    // For example, section 3, row 16, seat 49 gives id 31649.
    s.id = qint64(sectionId) * 10000 + rowInSection * 100 + number;
    s.row = row;
    s.column = column;
    s.rowLabel = QString::number(rowInSection);
    s.seatLabel = QString::number(number);
    s.sectionId = sectionId;
    s.sectionName = sectionName;
    s.rankId = rankId;
    s.capacityGroupId = groupId;
    return s;
}

// Earlier sales the fake has no order of, and a few seats blocked or held by another till.
void dress(FakeSeat &s, Dice &dice, const QDateTime &showStart, bool showIsOver)
{
    // A roll of 0-27 (28%) marks the seat sold, 28-30 (3%) marks it "B", and any other roll leaves
    // it as built. The number of rolls taken per seat varies, so every later seat depends on this
    // one.
    const int roll = dice.roll(100);
    if (roll < 28) {
        s.status = (showIsOver && dice.roll(3) > 0) ? QStringLiteral("i") : QStringLiteral("1");
        s.orderId = 30000 + dice.roll(400);
        s.paymentIds = QString::fromLatin1(PaymentPatterns[dice.roll(int(std::size(PaymentPatterns)))]);
        // Every detail derives from the order id. For 30012, the name index is 12 ("Hendriks"),
        // there is no organisation (30012 % 7 is 3), and there is no account because 30012 % 3 is
        // 0.
        s.lastName = QString::fromUtf8(GuestNames[s.orderId % int(std::size(GuestNames))]);
        if (s.orderId % 7 == 0)
            s.organisation = QStringLiteral("Vereniging Vrienden van het Theater");
        s.accountName = s.orderId % 3 == 0 ? QString() : QStringLiteral("Kees Kassa");
        s.tilloraName = s.accountName.isEmpty() ? QString() : QStringLiteral("Kassa Foyer");
        s.basResult = s.orderId % 5 == 0 ? -10 : 0;
        // Locked 1-20 days before the start plus 0-8 hours. For 30012, that is 13 days before,
        // plus 6 hours.
        s.dateTimeLocked = showStart.addDays(-1 - s.orderId % 20).addSecs(3600 * (s.orderId % 9));
    } else if (roll < 31) {
        s.status = QStringLiteral("B");
    }
}

} // namespace

FakeSeatPlan demoHallSeats(const FakeShow &show)
{
    FakeSeatPlan plan;
    Dice dice(quint32(show.id));
    const bool over = show.end.isValid() && show.end < QDateTime::currentDateTime();
    const auto sectionName = [&show](int id) {
        for (const FakeSection &section : show.sections) {
            if (section.id == id)
                return section.name;
        }
        return QString();
    };
    // A section the show does not list gets an empty name.
    const QString left = sectionName(1), right = sectionName(2), balcony = sectionName(3);

    int gridRow = 0;
    for (int r = 1; r <= StallsRows; ++r) {
        ++gridRow;
        const int rank = r <= 12 ? RankFirst : RankSecond;
        plan.seats.append(place(gridRow, 1, rank));
        for (int n = 1; n <= StallsSeatsPerSide; ++n) {
            // Row 12's two outer seats on each side of the stalls form the wheelchair group.
            const bool wheelchair = r == 12 && (n <= 2 || n > StallsSeatsPerSide - 2);
            plan.seats.append(seat(gridRow, 1 + n, 1, left, r, n, rank, wheelchair ? GroupWheelchair : GroupStalls));
        }
        plan.seats.append(place(gridRow, 2 + StallsSeatsPerSide, 0));
        for (int n = 1; n <= StallsSeatsPerSide; ++n) {
            const bool wheelchair = r == 12 && (n <= 2 || n > StallsSeatsPerSide - 2);
            plan.seats.append(seat(gridRow, 2 + StallsSeatsPerSide + n, 2, right, r, n, rank,
                                   wheelchair ? GroupWheelchair : GroupStalls));
        }
        plan.seats.append(place(gridRow, GridColumns, rank));
    }
    // An empty line of places between the stalls and the balcony.
    ++gridRow;
    for (int c = 1; c <= GridColumns; ++c)
        plan.seats.append(place(gridRow, c, 0));
    for (int r = 1; r <= BalconyRows; ++r) {
        ++gridRow;
        plan.seats.append(place(gridRow, 1, RankSecond));
        for (int n = 1; n <= BalconySeats; ++n)
            plan.seats.append(seat(gridRow, 1 + n, 3, balcony, r, n, RankSecond, GroupBalcony));
        plan.seats.append(place(gridRow, GridColumns, RankSecond));
    }
    // Filtering on "G" skips edges, aisles and the blank row, so only numbered seats consume
    // rolls.
    for (FakeSeat &s : plan.seats) {
        if (s.status != QLatin1String("G"))
            dress(s, dice, show.start, over);
    }
    return plan;
}
