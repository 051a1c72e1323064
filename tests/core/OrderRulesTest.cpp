/*
 * Table-driven checks of the pure order rules: the line maximum, the day-closure deadline, the
 * counter mode, line counting, the printer choice at commit, discount lines on delete, the reload
 * after book-back, cutting a list object to its array, and the future payment types. Each
 * parameterised group pairs a case struct with a PrintTo overload, so gtest prints the description
 * rather than raw bytes. Each group also names its instances through testsupport::caseName from
 * the index and the description. The rules are called directly with plain values, so no fixture or
 * server is involved.
 */
#include "core/OrderRules.h"
#include "platform/ServerDateTime.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <set>

namespace {

// ------------------------------------------------------------------ maximum number of lines

struct MaximumCase {
    const char *description;
    // Chooses the limit through OrderMaxItemsFor; the cases expect 300 with a room map and 500
    // without.
    bool roommap;
    int selected;
    // The last case passes 2147483647 so that selected + adding would overflow an int if it were
    // added naively; it must still be refused.
    int adding;
    // Reaching the maximum exactly is allowed and only going past it is refused, e.g. 297 + 3 =
    // 300 passes while 298 + 3 = 301 does not.
    bool refused;
};

// Gives gtest a readable name for the parameter in failure output.
void PrintTo(const MaximumCase &c, std::ostream *os) { *os << c.description; }

class OrderMaximum : public ::testing::TestWithParam<MaximumCase> {};

TEST_P(OrderMaximum, RefusesOnlyWhatGoesPastTheMaximum)
{
    const MaximumCase &c = GetParam();
    EXPECT_EQ(OrderAddExceedsMaximum(OrderMaxItemsFor(c.roommap), c.selected, c.adding), c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    OrderRules, OrderMaximum,
    ::testing::Values(MaximumCase{"room map 298 + 3 refused", true, 298, 3, true},
                      MaximumCase{"room map 297 + 3 reaches 300", true, 297, 3, false},
                      MaximumCase{"room map 300 + 1 refused", true, 300, 1, true},
                      MaximumCase{"without room map 498 + 3 refused", false, 498, 3, true},
                      MaximumCase{"without room map 497 + 3 reaches 500", false, 497, 3, false},
                      MaximumCase{"a huge count does not wrap around", false, 10, 2147483647, true}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// ------------------------------------------------------------------ day closure

struct ClosureCase {
    const char *description;
    // The show starts at 20:00 on this day in Europe/Amsterdam.
    QDate showDay;
    QDate nowDay;
    QTime nowTime;
    // The limit is inclusive: 05:00:00 the next day is still open and 05:00:01 is past.
    bool passed;
};

void PrintTo(const ClosureCase &c, std::ostream *os) { *os << c.description; }

class DayClosure : public ::testing::TestWithParam<ClosureCase> {};

TEST_P(DayClosure, ClosesAtFiveOnTheWallClockOfTheNextDay)
{
    // The venue's own zone, with its daylight-saving changes, whatever zone the machine has.
    const QTimeZone amsterdam("Europe/Amsterdam");
    // Without zone data the QTimeZone is invalid and the times would not follow the Amsterdam wall
    // clock.
    ASSERT_TRUE(amsterdam.isValid());
    const ClosureCase &c = GetParam();
    const QDateTime showStart(c.showDay, QTime(20, 0), amsterdam);
    const QDateTime now(c.nowDay, c.nowTime, amsterdam);
    // Only the wall-clock time of the limit is checked, so it must land on 05:00 across a 23-hour
    // night as well as a 25-hour one.
    EXPECT_EQ(DayClosureLimit(showStart).time(), QTime(5, 0));
    EXPECT_EQ(DayClosurePassed(showStart, now), c.passed);
}

INSTANTIATE_TEST_SUITE_P(
    OrderRules, DayClosure,
    ::testing::Values(
        ClosureCase{"10 March show open at 05:00:00", {2026, 3, 10}, {2026, 3, 11}, {5, 0, 0}, false},
        ClosureCase{"10 March show closed at 05:00:01", {2026, 3, 10}, {2026, 3, 11}, {5, 0, 1}, true},
        ClosureCase{"during the show's own evening", {2026, 3, 10}, {2026, 3, 10}, {23, 59, 59}, false},
        // Clocks go forward at 02:00 in the night after the show: a 23-hour night.
        ClosureCase{"spring change open at 05:00:00", {2026, 3, 28}, {2026, 3, 29}, {5, 0, 0}, false},
        ClosureCase{"spring change closed at 05:00:01", {2026, 3, 28}, {2026, 3, 29}, {5, 0, 1}, true},
        // Clocks go back at 03:00: a 25-hour night.
        ClosureCase{"autumn change open at 05:00:00", {2026, 10, 24}, {2026, 10, 25}, {5, 0, 0}, false},
        ClosureCase{"autumn change still open at 04:30", {2026, 10, 24}, {2026, 10, 25}, {4, 30, 0}, false},
        ClosureCase{"autumn change closed at 05:00:01", {2026, 10, 24}, {2026, 10, 25}, {5, 0, 1}, true},
        ClosureCase{"a week later", {2026, 3, 10}, {2026, 3, 17}, {12, 0, 0}, true}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// A show the server starts in the hour the local clocks skip (Europe/Amsterdam, last Sunday of
// March) closes at 05:00 of the local wall clock the next day, as every other show does.
TEST(OrderRules, AShowInTheSkippedHourClosesAtFiveOnTheLocalClock)
{
    // Makes Europe/Amsterdam the local zone while the guard lives, so the QDateTime values below,
    // built without a zone, are Amsterdam local times.
    testsupport::ScopedTimeZone amsterdam("Europe/Amsterdam");
    // 02:40 on 28 March 2027 falls in the skipped hour, so with real zone data this local time is
    // invalid; a valid result means the zone did not take and the test would prove nothing.
    if (QDateTime(QDate(2027, 3, 28), QTime(2, 40)).isValid())
        GTEST_SKIP() << "no time zone data for Europe/Amsterdam on this machine (scripts/bootstrap installs tzdata)";
    const QDateTime showStart = parseServerDateTime(QStringLiteral("2027-03-28T02:40:00.000Z"));
    ASSERT_TRUE(showStart.isValid());
    const QDate nextDay(2027, 3, 29);
    // The whole limit is compared: the next calendar day at local 05:00, not shifted by the hour
    // the clocks skipped.
    EXPECT_EQ(DayClosureLimit(showStart), QDateTime(nextDay, QTime(5, 0)));
    EXPECT_FALSE(DayClosurePassed(showStart, QDateTime(nextDay, QTime(5, 0))));
    EXPECT_TRUE(DayClosurePassed(showStart, QDateTime(nextDay, QTime(5, 0, 1))));
    // The evening of the show itself lies before the limit.
    EXPECT_FALSE(DayClosurePassed(showStart, QDateTime(QDate(2027, 3, 28), QTime(23, 0))));
}

TEST(OrderRules, AResetShowStartIsNoShowAtAll)
{
    const QDateTime now(QDate(2026, 12, 12), QTime(20, 0));
    // A start 2400 months before now counts as reset, like a null QDateTime, while one five years
    // back counts as set; the test fixes no exact cutoff between the two.
    EXPECT_FALSE(ShowStartIsSet(now.addMonths(-2400), now));
    EXPECT_FALSE(ShowStartIsSet(QDateTime(), now));
    EXPECT_TRUE(ShowStartIsSet(now.addYears(-5), now));
}

// ------------------------------------------------------------------ counter mode

struct Lines {
    int negative = 0;     // lines with Count -1
    int bookedBack = 0;   // lines booked back
    int notTaken = 0;     // lines not taken (of all lines)
    int total = 1;
};

// Taken is derived as total minus notTaken, so the cases never state it; {0, 1, 0, 3} gives Taken
// 3.
TOrderLineTally tallyOf(const Lines &lines)
{
    TOrderLineTally tally;
    tally.Lines = lines.total;
    tally.NegativeCount = lines.negative;
    tally.BookedBack = lines.bookedBack;
    tally.NotTaken = lines.notTaken;
    tally.Taken = lines.total - lines.notTaken;
    return tally;
}

// Lines are written in brace order: negative, booked back, not taken, total.
struct ModeCase {
    const char *description;
    // Raw order status; status 9 stands for one the rule does not know.
    int status;
    Lines lines;
    bool currentLineTaken;
    bool visitorLoaded;
    TTilloraMode expected;
};

void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.description; }

class CounterMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CounterMode, FollowsStatusAndLines)
{
    const ModeCase &c = GetParam();
    const TTilloraMode mode = TilloraModeForOrder(c.status, tallyOf(c.lines), c.currentLineTaken, c.visitorLoaded);
    // Modes are compared by name, so a failure prints names rather than enum numbers.
    EXPECT_EQ(TilloraModeName(mode).toStdString(), TilloraModeName(c.expected).toStdString());
}

using M = TTilloraMode;
// Status 3 picks by visitorLoaded alone, statuses 2 and 4 by currentLineTaken, and 5 and the
// unknown 9 sell normally whatever the line counts say.
INSTANTIATE_TEST_SUITE_P(
    OrderRules, CounterMode,
    ::testing::Values(
        ModeCase{"finished all negative", 0, {2, 0, 0, 2}, false, false, M::TerugboekenBM},
        ModeCase{"finished all negative and booked back", 0, {2, 2, 2, 2}, false, false, M::TerugboekenBM},
        ModeCase{"status 1 all booked back", 1, {0, 3, 0, 3}, false, false, M::IsTeruggeboekt},
        ModeCase{"all booked back and not taken", 0, {0, 2, 2, 2}, false, false, M::IsTeruggeboekt},
        ModeCase{"one booked back one not taken", 0, {0, 1, 1, 2}, false, false, M::IsTeruggeboektAndNietAfgehaald},
        ModeCase{"one booked back rest taken", 0, {0, 1, 0, 3}, false, false, M::Afgehaald},
        ModeCase{"some negative some not taken", 0, {1, 0, 1, 2}, false, false, M::Afhalen},
        ModeCase{"finished one not taken", 0, {0, 0, 1, 3}, false, false, M::Afhalen},
        ModeCase{"finished all taken", 0, {0, 0, 0, 3}, false, false, M::Afgehaald},
        ModeCase{"status 1 all taken", 1, {0, 0, 0, 1}, true, true, M::Afgehaald},
        ModeCase{"reservation current line taken", 2, {0, 0, 1, 2}, true, false, M::TerugboekenReservering},
        ModeCase{"reservation current line not taken", 2, {0, 0, 1, 2}, false, false, M::AfhalenReservering},
        ModeCase{"status 4 current line taken", 4, {0, 0, 0, 1}, true, false, M::TerugboekenReservering},
        ModeCase{"status 4 current line not taken", 4, {0, 0, 1, 1}, false, true, M::AfhalenReservering},
        ModeCase{"open with visitor", 3, {0, 0, 1, 1}, false, true, M::VerkopenOpNaam},
        ModeCase{"open without visitor", 3, {0, 0, 1, 1}, false, false, M::VerkopenNormaal},
        ModeCase{"status 5 sells", 5, {0, 0, 0, 1}, true, true, M::VerkopenNormaal},
        ModeCase{"unknown status sells", 9, {3, 3, 3, 3}, true, true, M::VerkopenNormaal}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST(OrderRules, LineCountersSplitTicketsProductsAndShopProducts)
{
    TOrderLineCounts counts;
    TOrderLineTally tally;
    TOrderLineFacts ticketTaken;
    ticketTaken.TicketTaken = true;
    ticketTaken.Count = 1;
    TOrderLineFacts shopProductBookedBack;
    shopProductBookedBack.IsProduct = true;
    shopProductBookedBack.IsShopProduct = true;
    shopProductBookedBack.BookedBackIn = 77;
    shopProductBookedBack.Count = 1;
    TOrderLineFacts negativeRebookTicket;
    negativeRebookTicket.Count = -1;
    negativeRebookTicket.OrderItemRebookOrderId = 12;
    // Copied from the booked-back shop product, then made a rebook line without a book-back.
    TOrderLineFacts shopProductRebook = shopProductBookedBack;
    shopProductRebook.BookedBackIn = 0;
    shopProductRebook.OrderItemRebookOrderId = 12;

    // All four lines feed the same counts and tally, so both accumulate across the lines.
    for (const TOrderLineFacts &line : {ticketTaken, shopProductBookedBack, negativeRebookTicket, shopProductRebook})
        CountOrderLine(line, &counts, &tally);

    // Both shop products count under Products and under ShopProducts; TicketsAll 2 is the taken
    // ticket plus the negative rebook ticket.
    TOrderLineCounts expected;
    expected.TicketsAll = 2;
    expected.ProductsAll = 2;
    expected.ShopProductsAll = 2;
    expected.TicketsWasBookedBack = 1;
    expected.ProductsBookedBack = 1;
    expected.ShopProductsBookedBack = 1;
    expected.TicketsTaken = 1;
    expected.TicketsNotTaken = 1;
    // Neither product is marked taken, so both count as not taken.
    expected.ProductsNotTaken = 2;
    expected.ShopProductsNotTaken = 2;
    expected.TicketsRebook = 1;
    expected.ProductsRebook = 1;  // shop products are not counted apart among rebook lines
    // Compared as a whole through the type's operator==, so every counter must match at once.
    EXPECT_TRUE(counts == expected);
    EXPECT_EQ(tally.Lines, 4);
    EXPECT_EQ(tally.BookedBack, 1);
    EXPECT_EQ(tally.NegativeCount, 1);
    EXPECT_EQ(tally.Taken, 1);
    // Every line but the taken ticket counts here, products included: 4 lines minus 1 taken gives
    // 3.
    EXPECT_EQ(tally.NotTaken, 3);
}

TEST(OrderRules, EveryModeHasItsOwnName)
{
    std::set<std::string> names;
    // Walks every value up to the last one, which assumes the modes are numbered from 0 without
    // gaps.
    for (int i = 0; i <= int(TTilloraMode::IsTeruggeboektAndNietAfgehaald); ++i)
        names.insert(TilloraModeName(TTilloraMode(i)).toStdString());
    // 13 distinct names, none of them empty, mean no two modes share a name.
    EXPECT_EQ(names.size(), 13u);
    EXPECT_EQ(names.count(""), 0u);
    EXPECT_EQ(TilloraModeName(TTilloraMode::VerkopenNormaal), "VerkopenNormaal");
}

// ------------------------------------------------------------------ commit printer choice

struct PrinterCase {
    const char *description;
    // Till kind; in the cases kind 1 is the hospitality till, which decides by horecaPrinter and
    // ignores mail and the ticket printer.
    int tilloraType;
    int ticketPrinter;
    int horecaPrinter;
    // Whether a hardcopy was asked for; NeedHardcopy follows it only when the chosen kind prints.
    bool print;
    // On a ticket till, mail turns the choice into ETicket whatever the printer is.
    bool mail;
    TTicketManagerType type;
    bool needHardcopy;
};

void PrintTo(const PrinterCase &c, std::ostream *os) { *os << c.description; }

class CommitPrinter : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(CommitPrinter, ChoosesKindAndPrintFlag)
{
    const PrinterCase &c = GetParam();
    const TCommitPrinterChoice choice = CommitPrinterChoice(c.tilloraType, c.ticketPrinter, c.horecaPrinter, c.print, c.mail);
    EXPECT_EQ(TicketManagerTypeName(choice.TicketManagerType).toStdString(), TicketManagerTypeName(c.type).toStdString());
    EXPECT_EQ(choice.NeedHardcopy, c.needHardcopy);
}

using P = TTicketManagerType;
// Printer kinds 3 and 4 both give Boca, while 0 and unlisted kinds such as 9 give NoPrinter and no
// hardcopy even when one is asked for.
INSTANTIATE_TEST_SUITE_P(
    OrderRules, CommitPrinter,
    ::testing::Values(
        PrinterCase{"Boca printer as asked", 0, 3, 0, true, false, P::Boca, true},
        PrinterCase{"Boca printer not asked", 0, 3, 0, false, false, P::Boca, false},
        PrinterCase{"kind 4 is a Boca too", 0, 4, 0, true, false, P::Boca, true},
        PrinterCase{"mail makes e-tickets", 0, 3, 0, true, true, P::ETicket, true},
        PrinterCase{"mail without printer still e-tickets", 0, 0, 0, false, true, P::ETicket, false},
        PrinterCase{"no printer never prints", 0, 0, 5, true, false, P::NoPrinter, false},
        PrinterCase{"unknown printer never prints", 0, 9, 0, true, false, P::NoPrinter, false},
        PrinterCase{"receipt printer", 2, 2, 0, true, false, P::Bon, true},
        PrinterCase{"hospitality receipt on a ticket till", 0, 5, 0, true, false, P::HorecaBon, true},
        PrinterCase{"terminal hospitality printer on a ticket till", 0, 6, 0, true, false, P::AdyenHoreca, true},
        PrinterCase{"terminal receipt printer", 0, 7, 0, true, false, P::AdyenBon, true},
        PrinterCase{"e-ticket printer", 0, 1, 0, true, false, P::ETicket, true},
        PrinterCase{"hospitality till terminal printer", 1, 3, 6, true, false, P::AdyenHoreca, true},
        PrinterCase{"hospitality till receipt printer", 1, 3, 5, true, true, P::HorecaBon, true},
        PrinterCase{"hospitality till ignores mail and ticket printer", 1, 1, 2, true, true, P::NoPrinter, false}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// ------------------------------------------------------------------ deleting, book-back, lists

TEST(OrderRules, ADiscountLineGoesOnlyWithTheLineItDiscounts)
{
    // 12 discounts 10; 13 discounts 11.
    const QList<TDiscountLink> lines = {{13, 11}, {12, 10}, {11, 0}, {10, 0}};
    // Deleting 10 alone leaves its discount 12 behind; deleting a discount line itself, or a line
    // together with its discount, leaves nothing.
    EXPECT_EQ(DiscountLinesLeftBehind({10}, lines), QList<int>{12});
    // The result lists 12 before 13 even though the input lists 13 first.
    EXPECT_EQ(DiscountLinesLeftBehind({10, 11}, lines), (QList<int>{12, 13}));
    EXPECT_TRUE(DiscountLinesLeftBehind({10, 12}, lines).isEmpty());
    EXPECT_TRUE(DiscountLinesLeftBehind({12}, lines).isEmpty());
    EXPECT_TRUE(DiscountLinesLeftBehind({}, lines).isEmpty());
}

TEST(OrderRules, BookbackReloadsReservationsAndOrdersThatKeepTheirTable)
{
    // Among the cases given, status 2 reloads unless both flags are set, and status 0 reloads only
    // when the first flag is set and the second is not.
    EXPECT_TRUE(BookbackForcesReload(2, false, false));
    EXPECT_TRUE(BookbackForcesReload(2, false, true));
    EXPECT_FALSE(BookbackForcesReload(2, true, true));
    EXPECT_TRUE(BookbackForcesReload(0, true, false));
    EXPECT_FALSE(BookbackForcesReload(0, true, true));
    EXPECT_FALSE(BookbackForcesReload(0, false, false));
}

TEST(OrderRules, AListObjectIsCutToItsBareArray)
{
    // The cut keeps nested brackets and a ']' inside a string, so it does not stop at the first
    // closing bracket.
    EXPECT_EQ(JsonConvertListToArray(R"({"count":2,"items":[{"a":[1]},{"b":"]"}]})"), R"([{"a":[1]},{"b":"]"}])");
    EXPECT_EQ(JsonConvertListToArray(R"({"count":0,"items":[]})"), "[]");
    // Text without a list object, or a bracket that never closes, yields an empty string.
    EXPECT_EQ(JsonConvertListToArray("no list"), "");
    EXPECT_EQ(JsonConvertListToArray("["), "");
}

TEST(OrderRules, OnlyReservationAndWaitingListAreFuturePayments)
{
    // Going by the test's name, 7 and 10 are the reservation and waiting-list types; every other
    // id tested, NoHotPaymentTypeId included, is not a future payment.
    EXPECT_TRUE(PaymentIsInFutureType(7));
    EXPECT_TRUE(PaymentIsInFutureType(10));
    EXPECT_FALSE(PaymentIsInFutureType(1));
    EXPECT_FALSE(PaymentIsInFutureType(NoHotPaymentTypeId));
}

} // namespace
