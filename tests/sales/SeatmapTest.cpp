// The seat model without widgets: layout, labels, colours, clicks, the rubber band, hover and
// the block action's checks, as tables of cases over small halls built from a seat table.

#include "platform/MemTable.h"
#include "sales/RoommapRules.h"
#include "sales/Seatmap.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// One seat row as the tests write it. orderId, rankId, the labels and the payment ids have
// defaults, so most rows need only position, status and id. The statuses below are "0" free, "B"
// blocked, "1" sold, "i" scanned, "L" locked and "G" a place without a seat.
struct SeatRow {
    int row;
    int column;
    const char *status;
    int id;
    int orderId = 0;
    int rankId = 1;
    const char *rowLabel = "";
    const char *seatLabel = "";
    const char *paymentIds = "";
};

// The seat table as the server fills it, ordered on row;column.
class SeatTable {
public:
    // Fields are added in the same order in which add passes its values, so a new field needs a
    // matching value at the same place in appendRecord.
    SeatTable()
    {
        table.addField(QStringLiteral("row"), FieldType::Integer);
        table.addField(QStringLiteral("column"), FieldType::Integer);
        table.addField(QStringLiteral("Status"), FieldType::String);
        table.addField(QStringLiteral("Id"), FieldType::LargeInt);
        table.addField(QStringLiteral("orderId"), FieldType::Integer);
        table.addField(QStringLiteral("rankId"), FieldType::Integer);
        table.addField(QStringLiteral("rowLabel"), FieldType::String);
        table.addField(QStringLiteral("seatLabel"), FieldType::String);
        table.addField(QStringLiteral("paymentIds"), FieldType::String);
        table.open();
        table.setIndexFieldNames(QStringLiteral("row;column"));
    }
    void add(const SeatRow &s)
    {
        // ASSERT_TRUE in a void helper returns from add only; the calling test goes on with the
        // row missing and fails later on counts or lookups.
        ASSERT_TRUE(table.appendRecord({s.row, s.column, QString::fromLatin1(s.status), s.id, s.orderId, s.rankId,
                                        QString::fromLatin1(s.rowLabel), QString::fromLatin1(s.seatLabel),
                                        QString::fromLatin1(s.paymentIds)}));
    }
    MemTable table;
};

// A grid of seats: `rows` lines of `columns` seats, ids row * 100 + column, all free.
std::unique_ptr<TSeatmap> freeGrid(int rows, int columns, TSeatColorType mode = TSeatColorType::Status)
{
    SeatTable seats;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c)
            seats.add({r, c, "0", r * 100 + c});
    }
    // Every test here calls ClearSeatmap({1}) before BuildSeats; the {1} lists rank 1, which every
    // SeatRow gets by default.
    auto map = std::make_unique<TSeatmap>(mode);
    map->ClearSeatmap({1});
    map->BuildSeats(seats.table);
    return map;
}

// The centre keeps a click inside the seat's 15 by 15 rect, whichever corner X and Y name.
QPointF centreOf(const TSeat &seat)
{
    return seat.Rect().center();
}

// Searches Seats linearly and returns nullptr for an unknown id, so callers check the result
// before use.
TSeat *seatById(TSeatmap &map, quint32 id)
{
    for (const auto &seat : map.Seats) {
        if (seat->id == id)
            return seat.get();
    }
    return nullptr;
}

TEST(SeatmapLayout, LinesFollowTheColumnsNotTheRowNumbersAndGapsLeaveNoSpace)
{
    SeatTable seats;
    seats.add({1, 1, "G", 901, 0, 1, "", ""});
    seats.add({1, 2, "0", 11, 0, 1, "A", "1"});
    seats.add({1, 5, "0", 12, 0, 1, "A", "2"});   // a gap in the numbers: the next step, no space
    seats.add({1, 6, "1", 13, 0, 1, "A", "3"});
    seats.add({2, 1, "G", 902, 0, 1, "", ""});
    seats.add({2, 2, "G", 903, 0, 1, "", ""});
    seats.add({2, 5, "0", 21, 0, 1, "B", "x"});
    seats.add({7, 3, "0", 31, 0, 1, "C", "9"});    // row 7 follows at once
    TSeatmap map;
    map.ClearSeatmap({1});
    map.BuildSeats(seats.table);
    ASSERT_EQ(map.Seats.size(), 8u);

    struct Expected {
        quint32 id;
        int x;
        int y;
    };
    for (const Expected &e : {Expected{901, 30, 30}, Expected{11, 48, 30}, Expected{12, 66, 30}, Expected{13, 84, 30},
                              Expected{902, 30, 48}, Expected{903, 48, 48}, Expected{21, 66, 48}, Expected{31, 30, 66}}) {
        const TSeat *seat = seatById(map, e.id);
        ASSERT_NE(seat, nullptr) << e.id;
        EXPECT_EQ(seat->X, e.x) << e.id;
        EXPECT_EQ(seat->Y, e.y) << e.id;
        // A size of 15 on an 18 step leaves a gap of 3 between neighbours.
        EXPECT_EQ(seat->Rect().size(), QSizeF(15, 15));
    }

    // Row labels at x -10, two above the line, from the first seat of the line that is no
    // "G"; column labels over the first line from the first seat below that is no "G".
    QStringList rows, columns;
    for (const TSeatLabel &label : map.Labels) {
        if (label.IsRowLabel) {
            EXPECT_EQ(label.Position.x(), -10);
            rows.append(QStringLiteral("%1@%2").arg(label.Text).arg(label.Position.y()));
        } else {
            EXPECT_EQ(label.Position.y(), 5);
            columns.append(QStringLiteral("%1@%2").arg(label.Text).arg(label.Position.x()));
        }
    }
    EXPECT_EQ(rows, (QStringList{"A@28", "B@46", "C@64"}));
    EXPECT_EQ(columns, (QStringList{"9@30", "1@48", "2@66", "3@84"}));
}

// One click scenario: seat 11, which has order 4711, gets the given status and is clicked `clicks`
// times. hot and fill are the expected end state.
struct ClickCase {
    const char *description;
    const char *status;
    int clicks;
    bool hot;
    quint32 fill;
    int selectedOrders;   // OnClickSeat of a seat with an order: the frame selects that order
};

// The case as the test's name shows it.
void PrintTo(const ClickCase &c, std::ostream *os)
{
    *os << c.description;
}

class SeatmapClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(SeatmapClick, TogglesOnlyWhatMayBePicked)
{
    const ClickCase &c = GetParam();
    SeatTable seats;
    seats.add({1, 1, c.status, 11, 4711, 1});
    seats.add({1, 2, "0", 12});
    TSeatmap map;
    map.ClearSeatmap({1});
    map.BuildSeats(seats.table);
    int orders = 0;
    int lastCount = -1;
    // Only seats with an order are counted. selectedOrders equals clicks in every case, so each
    // click on seat 11 reaches OnClickSeat whatever its status, sold and "G" included.
    map.OnClickSeat = [&](TSeat *seat) { orders += seat->OrderId > 0 ? 1 : 0; };
    map.SelectedSeatCountChanged = [&](int count) { lastCount = count; };
    TSeat *seat = map.Seats.front().get();
    for (int i = 0; i < c.clicks; ++i)
        map.OnClick(centreOf(*seat));
    EXPECT_EQ(seat->HotStatus(), c.hot);
    EXPECT_EQ(seat->Fill, c.fill);
    EXPECT_EQ(orders, c.selectedOrders);
    // A sold seat ends with 0, not -1, so the count is reported after a click even when nothing
    // toggled.
    EXPECT_EQ(lastCount, c.hot ? 1 : 0);
    EXPECT_EQ(map.GetHotSeatIdsCsv(), c.hot ? QStringLiteral("11") : QString());
}

// Names become "free" or "s" plus the case's index, because parameter names must be unique and may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SeatmapClick,
                         ::testing::Values(ClickCase{"free once", "0", 1, true, SeatColors::Selected, 1},
                                           ClickCase{"free twice", "0", 2, false, SeatColors::Free, 2},
                                           ClickCase{"blocked once", "B", 1, true, SeatColors::BlockedSelected, 1},
                                           ClickCase{"sold", "1", 1, false, SeatColors::Sold, 1},
                                           ClickCase{"scanned", "i", 2, false, SeatColors::Scanned, 2},
                                           ClickCase{"no seat", "G", 1, false, SeatColors::Transparent, 1}),
                         [](const auto &info) { return std::string(info.param.status == std::string("0") ? "free" : "s") + std::to_string(info.index); });

TEST(SeatmapClick, AClickBesideEverySeatPicksNothing)
{
    auto map = freeGrid(2, 2);
    int count = -1;
    map->SelectedSeatCountChanged = [&](int n) { count = n; };
    map->OnClick(QPointF(46.5, 30));   // between two seats of the 18 step
    // The count is still reported, as 0, when the click hits no seat.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(map->HotSeatCount(), 0);
}

TEST(SeatmapBand, OnlyFreeAndBlockedSeatsBecomeHotAndCtrlKeepsTheOthers)
{
    SeatTable seats;
    const char *statuses[] = {"0", "B", "1", "i", "L", "G"};
    for (int c = 1; c <= 6; ++c)
        seats.add({1, c, statuses[c - 1], 10 + c, c == 5 ? 77 : 0});
    for (int c = 1; c <= 6; ++c)
        seats.add({2, c, "0", 20 + c});
    TSeatmap map;
    map.ClearSeatmap({1});
    map.BuildSeats(seats.table);
    int count = -1;
    map.SelectedSeatCountChanged = [&](int n) { count = n; };

    // Across the whole first line.
    map.BeginRubberBand();
    map.MapSelect(QRectF(QPointF(25, 25), QPointF(140, 40)), false);
    EXPECT_EQ(map.GetHotSeatIdsCsv(), QStringLiteral("11,12"));
    EXPECT_EQ(count, 2);

    // A new band over the second line drops the first line's seats, unless Ctrl is held.
    map.BeginRubberBand();
    // With Ctrl held, seats 21 and 22 at x 30 and 48 join the hot seats kept from the first band.
    map.MapSelect(QRectF(QPointF(25, 45), QPointF(60, 60)), true);
    EXPECT_EQ(map.GetHotSeatIdsCsv(), QStringLiteral("11,12,21,22"));
    EXPECT_EQ(count, 4);
    map.BeginRubberBand();
    map.MapSelect(QRectF(QPointF(25, 45), QPointF(60, 60)), false);
    EXPECT_EQ(map.GetHotSeatIdsCsv(), QStringLiteral("21,22"));
}

// A band is evaluated only when its width or height differs by 5 or more from the stored size.
// Traced: after 30 x 10, a 34.9 x 14.9 band differs by 4.9 both ways and is skipped. A 35 x 10
// band differs by 5 in width and is evaluated. A 75 x 10 band reaches the seats at x 30 to 84,
// inside 25 to 100.
TEST(SeatmapBand, ChangesUnderFiveInBothDirectionsAreNotEvaluated)
{
    auto map = freeGrid(1, 10);
    map->BeginRubberBand();
    map->MapSelect(QRectF(25, 25, 30, 10), false);   // evaluated: 30 x 10
    ASSERT_EQ(map->HotSeatCount(), 2);
    struct Step {
        QRectF rect;
        int hot;
    };
    for (const Step &step : {Step{QRectF(25, 25, 34.9, 14.9), 2},   // both under 5: nothing
                             Step{QRectF(25, 25, 35, 10), 2},       // width 5 more: evaluated, same seats
                             Step{QRectF(25, 25, 75, 10), 4}}) {
        map->MapSelect(step.rect, false);
        EXPECT_EQ(map->HotSeatCount(), step.hot) << step.rect.width();
    }
    // _oldDeltaX holds the width of the last evaluated band.
    EXPECT_EQ(map->_oldDeltaX, 75.0f);
}

TEST(SeatmapBand, ASmallMoveAfterABigDragDropsNothing)
{
    auto map = freeGrid(4, 10);
    map->BeginRubberBand();
    // 200 x 80 from (25,25) covers all 10 seats of all 4 lines, x 30 to 192 and y 30 to 84.
    map->MapSelect(QRectF(25, 25, 200, 80), false);
    const int hot = map->HotSeatCount();
    ASSERT_EQ(hot, 40);
    // The next mouse-down starts afresh: a 2 by 1 move is below the threshold, not a new band
    // that would keep only the seat under the mouse.
    map->BeginRubberBand();
    map->MapSelect(QRectF(30, 30, 2, 1), false);
    EXPECT_EQ(map->HotSeatCount(), hot);
    // The selection stayed whole, and a click on a hot seat still takes it back out.
    map->OnClick(centreOf(*map->Seats.front()));
    EXPECT_EQ(map->HotSeatCount(), hot - 1);
}

// One fill case: the seat's status and order, the map's open order and colour mode, the seat's
// payment ids and whether the map has no payment colours, plus the fill expected after BuildSeats.
struct ColorCase {
    const char *description;
    const char *status;
    int orderId;
    int openOrderId;
    TSeatColorType mode;
    const char *paymentIds;
    bool noPaymentColors;
    quint32 fill;
};

// The case as the test's name shows it.
void PrintTo(const ColorCase &c, std::ostream *os)
{
    *os << c.description;
}

class SeatColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(SeatColor, FollowsStatusModeAndOrder)
{
    const ColorCase &c = GetParam();
    TSeatmap map(c.mode);
    map.OpenOrderId = c.openOrderId;
    // In payment mode a single id takes its own entry, several ids take the -10 entry, a blank
    // list takes the 7 entry and an unknown id gives fill 0.
    if (!c.noPaymentColors)
        map.PaymentColors = {{-10, 0xFF9C27B0}, {3, 0xFFFF7A5C}, {7, 0xFFB32851}};
    SeatTable seats;
    seats.add({1, 1, c.status, 11, c.orderId, 1, "", "", c.paymentIds});
    map.ClearSeatmap({1});
    map.BuildSeats(seats.table);
    EXPECT_EQ(map.Seats.front()->Fill, c.fill);
}

// A lock shows as own only when the seat's order equals the open order and is not 1. Status mode
// shows sold and scanned whatever the payments, and the capacity view leaves a sold seat
// transparent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeatColor,
    ::testing::Values(
        ColorCase{"own lock", "L", 500, 500, TSeatColorType::Status, "", false, SeatColors::OwnLock},
        ColorCase{"other lock", "L", 501, 500, TSeatColorType::Status, "", false, SeatColors::OtherLock},
        ColorCase{"lock without open order", "L", 500, -1, TSeatColorType::Status, "", false, SeatColors::OtherLock},
        ColorCase{"order id 1 is never own", "L", 1, 1, TSeatColorType::Status, "", false, SeatColors::OtherLock},
        ColorCase{"sold", "1", 9, -1, TSeatColorType::Status, "3", false, SeatColors::Sold},
        ColorCase{"scanned", "i", 9, -1, TSeatColorType::Status, "3", false, SeatColors::Scanned},
        ColorCase{"two payments", "1", 9, -1, TSeatColorType::PaymentType, "3,5", false, 0xFF9C27B0},
        ColorCase{"empty parts do not count", "i", 9, -1, TSeatColorType::PaymentType, "3,,", false, 0xFFFF7A5C},
        ColorCase{"no payment", "1", 9, -1, TSeatColorType::PaymentType, " ", false, 0xFFB32851},
        ColorCase{"unknown payment", "1", 9, -1, TSeatColorType::PaymentType, "42", false, 0u},
        ColorCase{"no payment colours at all", "1", 9, -1, TSeatColorType::PaymentType, "3", true, SeatColors::NoPaymentColors},
        ColorCase{"capacity view keeps the fill", "1", 9, -1, TSeatColorType::CapacityGroup, "3", false, SeatColors::Transparent},
        ColorCase{"free in payment view", "0", 0, -1, TSeatColorType::PaymentType, "", false, SeatColors::Free}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// Places marked "G" get a transparent fill and an outline taken from their rank. ClearSeatmap({20,
// 30}) lists the ranks, so rank 99, which is not listed, gets a transparent outline.
TEST(SeatColor, GhostPlacesAreOutlinedInTheirRanksColour)
{
    SeatTable seats;
    seats.add({1, 1, "G", 1, 0, 20});
    seats.add({1, 2, "G", 2, 0, 30});
    seats.add({1, 3, "G", 3, 0, 99});
    TSeatmap map;
    map.ClearSeatmap({20, 30});
    map.BuildSeats(seats.table);
    EXPECT_EQ(map.Seats[0]->Stroke, 0xFFA0A0A0u);
    EXPECT_EQ(map.Seats[1]->Stroke, 0xFF2080C0u);
    EXPECT_EQ(map.Seats[2]->Stroke, SeatColors::Transparent) << "a rank the show does not have";
    for (const auto &seat : map.Seats)
        EXPECT_EQ(seat->Fill, SeatColors::Transparent);
}

// The palette index wraps at RankPaletteSize, 54, so index 54 gives index 0's colour. The loop
// checks that every entry's top byte, its alpha, is 0xFF.
TEST(SeatColor, RankPaletteHasFiftyFourOpaqueColoursAndStartsOver)
{
    EXPECT_EQ(RankPaletteColor(4), 0xFF60A0E0u);
    EXPECT_EQ(RankPaletteColor(5), 0xFF800000u);    // red 80
    EXPECT_EQ(RankPaletteColor(11), 0xFF808080u);   // grey 80
    EXPECT_EQ(RankPaletteColor(12), 0xFFC00000u);   // red C0
    EXPECT_EQ(RankPaletteColor(53), 0xFFE0E0E0u);
    EXPECT_EQ(RankPaletteColor(54), RankPaletteColor(0));
    for (int i = 0; i < RankPaletteSize; ++i)
        EXPECT_EQ(RankPaletteColor(i) >> 24, 0xFFu) << i;
}

// Seats 11 and 12 share order 300, seat 13 has order 301 and seat 14 is free with no order.
// OnMouseOver returns true only when colours changed and need a repaint, while OnHoverSeat fires
// for every hovered seat, free ones too.
TEST(SeatmapHover, SeatsOfTheSameOrderTurnOrangeUntilAnotherOrderIsHovered)
{
    SeatTable seats;
    seats.add({1, 1, "1", 11, 300});
    seats.add({1, 2, "1", 12, 300});
    seats.add({1, 3, "1", 13, 301});
    seats.add({1, 4, "0", 14});
    TSeatmap map;
    map.ClearSeatmap({1});
    map.BuildSeats(seats.table);
    TSeat *hovered = nullptr;
    map.OnHoverSeat = [&](TSeat *seat) { hovered = seat; };

    EXPECT_TRUE(map.OnMouseOver(centreOf(*map.Seats[0])));
    EXPECT_EQ(hovered, map.Seats[0].get());
    // The other seat of the hovered order takes SameOrder for both fill and outline; the hovered
    // seat does too, as the move to seat 13 shows.
    EXPECT_EQ(map.Seats[1]->Fill, SeatColors::SameOrder);
    EXPECT_EQ(map.Seats[1]->Stroke, SeatColors::SameOrder);
    EXPECT_EQ(map.Seats[2]->Fill, SeatColors::Sold);
    EXPECT_FALSE(map.OnMouseOver(centreOf(*map.Seats[1]))) << "the same order: nothing to repaint";

    EXPECT_TRUE(map.OnMouseOver(centreOf(*map.Seats[2])));
    // Moving to order 301 gives order 300's seats back their sold fill and a transparent outline.
    EXPECT_EQ(map.Seats[0]->Fill, SeatColors::Sold);
    EXPECT_EQ(map.Seats[0]->Stroke, SeatColors::Transparent) << "no stale outline of the last order";
    EXPECT_EQ(map.Seats[2]->Fill, SeatColors::SameOrder);

    // A free seat shows its place but changes no colour.
    EXPECT_FALSE(map.OnMouseOver(centreOf(*map.Seats[3])));
    EXPECT_EQ(hovered, map.Seats[3].get());
}

// ---- rules of the frame --------------------------------------------------------------------

struct BlockCase {
    // groupChosen and hot are the inputs. refusal is the expected message, and rankId, mode and
    // seats are checked only when refusal is empty.
    const char *description;
    bool groupChosen;
    QList<SeatRow> hot;
    const char *refusal;
    int rankId;
    const char *mode;
    const char *seats;
};

void PrintTo(const BlockCase &c, std::ostream *os) { *os << c.description; }

class BlockSeats : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockSeats, ChecksInOrderThenNamesWhatToSend)
{
    const BlockCase &c = GetParam();
    TSeatmap map;
    // owned keeps the detached seats alive through the call, while hot lists them as the const
    // pointers the rule takes.
    std::vector<std::unique_ptr<TSeat>> owned;
    QList<const TSeat *> hot;
    for (const SeatRow &row : c.hot) {
        auto seat = std::make_unique<TSeat>(&map);
        seat->id = quint32(row.id);
        seat->Status = QString::fromLatin1(row.status);
        seat->RankId = row.rankId;
        hot.append(seat.get());
        owned.push_back(std::move(seat));
    }
    // The checks run in a fixed order, and each refusal hides the later ones. A group must be
    // chosen even when no seat is, then at least one seat is needed, then one rank only, then all
    // free or all blocked.
    const TBlockSeatsRequest request = RoommapBlockSeatsRequest(c.groupChosen, hot);
    EXPECT_EQ(request.Refusal, QString::fromUtf8(c.refusal));
    if (request.Refusal.isEmpty()) {
        EXPECT_EQ(request.RankId, c.rankId);
        EXPECT_EQ(request.SeatingBlockingMode, QString::fromLatin1(c.mode));
        EXPECT_EQ(request.Seats, QString::fromLatin1(c.seats));
    }
}

// Traced: free seats 11 and 12 of rank 2 give mode "0", rank 2 and seats "11,12"; the blocked seat
// 15 gives mode "1".
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockSeats,
    ::testing::Values(
        BlockCase{"no group even without seats", false, {}, "U dient een geldige capaciteitsgroep te kiezen.", 0, "", ""},
        BlockCase{"no seat", true, {}, "U dient plaatsen in de zaalplattegrond te selecteren.", 0, "", ""},
        BlockCase{"two ranks", true, {{1, 1, "0", 11, 0, 1}, {1, 2, "0", 12, 0, 1}, {1, 3, "0", 13, 0, 2}},
                  "U kunt maximaal 1 rang per keer (de)blokkeren.", 0, "", ""},
        BlockCase{"two ranks before mixed states", true, {{1, 1, "0", 11, 0, 1}, {1, 2, "B", 12, 0, 2}},
                  "U kunt maximaal 1 rang per keer (de)blokkeren.", 0, "", ""},
        BlockCase{"free and blocked", true, {{1, 1, "0", 11, 0, 1}, {1, 2, "B", 12, 0, 1}},
                  "Selecteer alleen vrije stoelen of alleen geblokkeerde stoelen.", 0, "", ""},
        BlockCase{"only free", true, {{1, 1, "0", 11, 0, 2}, {1, 2, "0", 12, 0, 2}}, "", 2, "0", "11,12"},
        BlockCase{"only blocked", true, {{1, 1, "B", 15, 0, 1}}, "", 1, "1", "15"}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(RoommapRules, SeatAndOrderTextsLeaveOutBlankParts)
{
    TSeatmap map;
    TSeat seat(&map);
    seat.SectionName = QStringLiteral("Balkon");
    seat.RowLabel = QStringLiteral("4");
    seat.ColumnLabel = QStringLiteral("12");
    // The parts are joined with " / ", and the rank part appears only when the flag is true.
    EXPECT_EQ(RoommapSeatText(seat, true, QStringLiteral("2e rang")), QStringLiteral("Vak: Balkon / Rang: 2e rang / Rij: 4 / Stoel: 12"));
    EXPECT_EQ(RoommapSeatText(seat, false, QString()), QStringLiteral("Vak: Balkon / Rij: 4 / Stoel: 12"));
    // With OrderId left at 0, the order text is empty.
    EXPECT_EQ(RoommapOrderInfoText(seat), QString());

    seat.OrderId = 30125;
    seat.LastName = QStringLiteral("Jansen");
    seat.BasResult = -10;
    seat.DateTimeLocked = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9));
    // Without an account name the bracket shows "Web". BasResult -10 shows "geen BAS" and 0 shows
    // "via Bas". The lock time is written day-month-year with unpadded day and month.
    EXPECT_EQ(RoommapOrderInfoText(seat), QStringLiteral("Transactie: 30125 / Naam: Jansen [Web, geen BAS, 7-3-2026 14:05:09]"));
    seat.AccountName = QStringLiteral("Kees Kassa");
    seat.Organisation = QStringLiteral("De Vrienden");
    // Setting an organisation adds an "Org" part after the order number.
    seat.BasResult = 0;
    EXPECT_EQ(RoommapOrderInfoText(seat),
              QStringLiteral("Transactie: 30125 / Org: De Vrienden / Naam: Jansen [Kees Kassa, via Bas, 7-3-2026 14:05:09]"));
}

TEST(RoommapRules, SavedZoomAndRankValues)
{
    struct Case {
        double saved;
        double scale;
    };
    // Zero, negative and NaN settings fall back to 1; other values are clamped to the range 0.05
    // to 2.
    for (const Case &c : {Case{0, 1}, Case{-3, 1}, Case{std::numeric_limits<double>::quiet_NaN(), 1}, Case{0.01, 0.05},
                          Case{0.3, 0.3}, Case{7, 2}}) {
        EXPECT_DOUBLE_EQ(RoommapScaleFromSetting(c.saved), c.scale) << c.saved;
    }
    // Integer values come back as they are, -1 included; a non-numeric string or an empty QVariant
    // gives -1.
    EXPECT_EQ(RoommapRankIdFromValue(QVariant(-1)), -1);
    EXPECT_EQ(RoommapRankIdFromValue(QVariant(2)), 2);
    EXPECT_EQ(RoommapRankIdFromValue(QVariant(QStringLiteral("x"))), -1);
    EXPECT_EQ(RoommapRankIdFromValue(QVariant()), -1);
}

} // namespace
