// The sale screen's rules as tables: what each counter mode makes of the status lines, the
// toggles, the buttons and the heights of the payment area; the commit texts; the hot buttons.

#include "core/OrderRules.h"
#include "sales/SaleScreenRules.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- ShowOrderState per mode

struct OrderStateCase {
    const char *name;
    TTilloraMode mode;
    TOrderLineCounts counts;
    int orderStatus = 0;
    bool isPayed = false;
    bool rebookPaymentType = false;
    int ticketsAlreadyTaken = 0;
    int hotPaymentType = 1;
    // expected
    const char *status;     // the lines joined by " | "
    const char *orderNr;
    const char *toggles;    // P (print), p (print pressed by default), M, T, A: those asked visible
    const char *buttons;    // C (commit), L (collect), D (delete), B (book back)
    bool saleLayout;
    bool paymentRow;
    bool selectAll;
    int groupHeight;        // pnlGroupPaymentButtons with every asked toggle shown; 0: hidden
};

// Google Test calls a PrintTo overload found next to the parameter type when it prints a failing
// case, so only the case name appears instead of a dump of the struct's bytes.
void PrintTo(const OrderStateCase &c, std::ostream *os) { *os << c.name; }

// Builds a TOrderLineCounts from pairs of member pointer and value; fields not named keep their
// default, and if a field is named twice the later pair wins because the loop assigns in list
// order.
TOrderLineCounts counts(std::initializer_list<std::pair<int TOrderLineCounts::*, int>> values)
{
    TOrderLineCounts c;
    for (const auto &[field, value] : values)
        c.*field = value;
    return c;
}

using C = TOrderLineCounts;

// The group heights follow PaymentAreaHeights: a buttons panel of 50 and a payment row of 50 give
// 110, and a panel alone gives 60, as in TakenWithBookedBack, which shows only B with no toggles
// and no row.
const OrderStateCase orderStateCases[] = {
    {"SaleNormal", TTilloraMode::VerkopenNormaal, {}, 0, false, false, 0, 1, "", "", "PpMT", "CD", true, true, true, 110},
    {"SaleByNameWithReservation", TTilloraMode::VerkopenOpNaam, {}, 0, false, false, 0, PaymentTypeReservation, "", "",
     "MTA", "CD", true, true, true, 110},
    {"SaleByNameWithType8", TTilloraMode::VerkopenOpNaam, {}, 0, false, false, 0, 8, "", "", "PMTA", "CD", true, true,
     true, 110},
    {"SaleByNameWithCash", TTilloraMode::VerkopenOpNaam, {}, 0, false, false, 0, 1, "", "", "PpMTA", "CD", true, true,
     true, 110},
    {"CollectTicketsAndProductsNotPaid", TTilloraMode::Afhalen,
     counts({{&C::TicketsNotTaken, 2}, {&C::ProductsNotTaken, 1}}), 0, false, false, 0, 1,
     "Af te halen kaarten en producten. | Nog niet betaald.", "7001", "PpMA", "LB", false, true, true, 110},
    {"CollectTicketsPaidWithTakenAndRebook", TTilloraMode::Afhalen,
     counts({{&C::TicketsNotTaken, 1}, {&C::TicketsTaken, 2}, {&C::ProductsRebook, 1}, {&C::TicketsRebook, 1}}), 0,
     true, true, 2, 1,
     "Af te halen kaarten. | Zijn al betaald. | Er zijn ook afgehaalde kaarten. | Producten zijn omgeboekt. | "
     "Kaarten zijn omgeboekt. | Dit is een omboek transactie.",
     "7001", "PpMA", "LB", false, true, true, 110},
    {"CollectProductsAuthorised", TTilloraMode::Afhalen, counts({{&C::ProductsNotTaken, 1}}), 1, false, false, 0, 1,
     "Af te halen producten. |  Zijn gemachtigd.", "7001", "PpMA", "LB", false, true, true, 110},
    {"TakenCountsNeedTheAlreadyTakenCount", TTilloraMode::Afhalen,
     counts({{&C::TicketsNotTaken, 1}, {&C::ProductsTaken, 1}}), 0, false, false, 0, 1,
     "Af te halen kaarten. | Nog niet betaald.", "7001", "PpMA", "LB", false, true, true, 110},
    {"BookedBackNotCollected", TTilloraMode::IsTeruggeboektAndNietAfgehaald,
     counts({{&C::TicketsNotTaken, 1}, {&C::ProductsBookedBack, 1}, {&C::TicketsTaken, 1}, {&C::ProductsTaken, 1}}), 0,
     true, false, 3, 1,
     "Af te halen kaarten. | Zijn al betaald. | Er zijn ook teruggeboekte producten. | "
     "Er zijn ook afgehaalde kaarten en producten.",
     "7001", "PpMA", "LB", false, true, true, 110},
    {"CollectReservation", TTilloraMode::AfhalenReservering, counts({{&C::TicketsNotTaken, 2}}), 0, false, false, 0, 1,
     "Af te halen kaarten. | Nog niet betaald.", "7001", "PpMA", "CB", true, true, true, 110},
    {"BookBackBothKinds", TTilloraMode::TerugboekenBM,
     counts({{&C::TicketsWasBookedBack, 1}, {&C::ProductsWasBookedBack, 2}}), 0, false, false, 0, 1,
     "Deze kaarten en producten zijn terugboekingen.", "7001", "", "", false, false, false, 0},
    {"BookBackReservationOfRebook", TTilloraMode::TerugboekenReservering, counts({{&C::ProductsWasBookedBack, 1}}), 0,
     false, true, 0, 1, "Deze producten zijn terugboekingen. | Teruggeboekt als onderdeel van een omboeking.", "7001",
     "", "", false, false, false, 0},
    {"BookedBack", TTilloraMode::IsTeruggeboekt, counts({{&C::TicketsWasBookedBack, 1}}), 0, false, true, 0, 1,
     "Deze transactie is teruggeboekt.", "7001", "", "", false, false, false, 0},
    {"TakenWithBookedBack", TTilloraMode::Afgehaald,
     counts({{&C::TicketsTaken, 1}, {&C::TicketsBookedBack, 1}, {&C::ProductsBookedBack, 1}}), 0, false, false, 0, 1,
     "Deze kaarten zijn afgehaald. | Er zijn ook teruggeboekte kaarten en producten.", "7001", "", "B", false, false,
     false, 60},
};

class OrderStateTable : public ::testing::TestWithParam<OrderStateCase> {};

// Each case fills a TOrderStateInput from its columns with a fixed order id, then folds the view's
// flags into letter strings so one comparison covers all toggles or all buttons.
TEST_P(OrderStateTable, ModeGivesLinesTogglesButtonsAndHeights)
{
    const OrderStateCase &c = GetParam();
    TOrderStateInput in;
    in.Mode = c.mode;
    in.Counts = c.counts;
    // The fixed id lets the orderNr column read "7001" in the modes that show a number; the sale
    // modes expect an empty text despite it.
    in.OrderId = 7001;
    in.OrderStatus = c.orderStatus;
    in.OrderIsPayed = c.isPayed;
    in.OrderHasRebookPaymenttype = c.rebookPaymentType;
    in.CountTicketsAlreadyTaken = c.ticketsAlreadyTaken;
    in.HotPaymentTypeId = c.hotPaymentType;
    const TOrderStateView v = OrderStateView(in);

    // Every mode in this table changes the controls;
    // ModesWithoutARowLeaveTheControlsAndShowNoLines covers the modes that do not.
    EXPECT_TRUE(v.ChangesControls);
    // Joining the lines makes the comparison check their count and order as well as their text.
    EXPECT_EQ(v.StatusLines.join(QStringLiteral(" | ")), QString::fromUtf8(c.status));
    EXPECT_EQ(v.OrderNrText, QString::fromUtf8(c.orderNr));
    // The letters are appended in the fixed order P, p, M, T, A, so an expected string must list
    // them in that order.
    QString toggles;
    if (v.PrintVisible)
        toggles += 'P';
    if (v.PrintPressByDefault)
        toggles += 'p';
    if (v.MailVisible)
        toggles += 'M';
    if (v.TestVisible)
        toggles += 'T';
    if (v.AddressVisible)
        toggles += 'A';
    EXPECT_EQ(toggles, QString::fromUtf8(c.toggles));
    QString buttons;
    if (v.CommitVisible)
        buttons += 'C';
    if (v.CollectVisible)
        buttons += 'L';
    if (v.DeleteVisible)
        buttons += 'D';
    if (v.BookBackVisible)
        buttons += 'B';
    EXPECT_EQ(buttons, QString::fromUtf8(c.buttons));
    EXPECT_EQ(v.SaleLayoutVisible, c.saleLayout);
    EXPECT_EQ(v.PaymentRowVisible, c.paymentRow);
    EXPECT_EQ(v.SelectAllValue, c.selectAll);
    // Only the two sale modes count as sale here: they disable the detail actions and put a delete
    // button on the ticket types, and every other mode does the reverse.
    const bool saleMode = c.mode == TTilloraMode::VerkopenNormaal || c.mode == TTilloraMode::VerkopenOpNaam;
    EXPECT_EQ(v.DetailActionsEnabled, !saleMode);
    EXPECT_EQ(v.TicketTypesHaveDeleteButton, saleMode);

    // The buttons panel counts commit, collect and book back but not delete; any toggle letter, p
    // included, counts as toggles shown.
    const TPaymentAreaLayout layout = PaymentAreaLayout(v.CommitVisible || v.CollectVisible || v.BookBackVisible,
                                                        !toggles.isEmpty(), v.PaymentRowVisible);
    // A height of 0 in the table means the group must be hidden, and any other height means it
    // must be visible.
    EXPECT_EQ(layout.GroupVisible, c.groupHeight != 0);
    EXPECT_EQ(layout.GroupHeight, c.groupHeight);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, OrderStateTable, ::testing::ValuesIn(orderStateCases),
                         [](const ::testing::TestParamInfo<OrderStateCase> &info) { return testsupport::caseName(info.index, info.param.name); });

// Even with an order id and tickets still to collect, these modes report no control changes, no
// lines and no order number, and they leave the detail actions enabled.
TEST(OrderStateRules, ModesWithoutARowLeaveTheControlsAndShowNoLines)
{
    for (TTilloraMode mode : {TTilloraMode::PasScannedAutoSelectOn, TTilloraMode::PasScannedAutoSelectOff,
                              TTilloraMode::PasScannedButInvalid, TTilloraMode::Init}) {
        TOrderStateInput in;
        in.Mode = mode;
        in.OrderId = 5;
        in.Counts.TicketsNotTaken = 3;
        const TOrderStateView v = OrderStateView(in);
        EXPECT_FALSE(v.ChangesControls);
        EXPECT_TRUE(v.StatusLines.isEmpty());
        EXPECT_TRUE(v.OrderNrText.isEmpty());
        EXPECT_TRUE(v.DetailActionsEnabled);
    }
}

TEST(OrderStateRules, PaymentAreaHeights)
{
    // With no buttons, no toggles and no row, the payment group is hidden.
    EXPECT_EQ(PaymentAreaLayout(false, false, false).GroupVisible, false);
    const TPaymentAreaLayout both = PaymentAreaLayout(true, false, true);
    EXPECT_EQ(both.ButtonsPanelHeight, 50);
    EXPECT_EQ(both.PaymentRowHeight, 50);
    EXPECT_EQ(both.GroupHeight, 110);
    // Only toggles: the row still takes its height.
    EXPECT_EQ(PaymentAreaLayout(false, true, false).GroupHeight, 60);
    // A row that is not asked for takes no height, even when the buttons panel is shown.
    EXPECT_EQ(PaymentAreaLayout(true, false, false).PaymentRowHeight, 0);
    // A wrapped row is two lines of 50; a second line needs both the buttons and the toggles.
    const TPaymentAreaLayout wrapped = PaymentAreaLayout(true, true, true, 2);
    EXPECT_EQ(wrapped.PaymentRowHeight, 100);
    EXPECT_EQ(wrapped.GroupHeight, 160);
    // Without toggles the second line is not honoured, so the row stays one line of 50.
    EXPECT_EQ(PaymentAreaLayout(true, true, false, 2).PaymentRowHeight, 50);
}

TEST(PaymentRow, ButtonsKeepTheirWidthWhileTheyFitThenShrinkToTheirCaptionsThenShareEvenly)
{
    // Each entry is the button's own width, then the width its caption needs.
    const QList<TRowButton> line{{120, 70}, {120, 50}, {40, 30}};
    // 280 plus two gaps of 6.
    EXPECT_EQ(FitButtonLine(292, 6, line), (QList<int>{120, 120, 40}));
    // 12 short: the captions' needs (70, 50, 30) fit; the rest goes evenly to those below
    // their own width.
    EXPECT_EQ(FitButtonLine(280, 6, line), (QList<int>{120, 108, 40}));
    // 200 less two gaps leaves 188; the small button keeps its 40, the two captions take 70 and
    // 50, and the remaining 28 splits evenly, giving 84 and 64.
    EXPECT_EQ(FitButtonLine(200, 6, line), (QList<int>{84, 64, 40}));
    // Not even the captions fit: even shares, the small button keeps its own 40.
    EXPECT_EQ(FitButtonLine(132, 6, line), (QList<int>{40, 40, 40}));
    // 152 less 12 leaves 140, below the 150 the captions need; the small button keeps its 40 and
    // the other two share 100 evenly at 50 each.
    EXPECT_EQ(FitButtonLine(152, 6, line), (QList<int>{50, 50, 40}));
    // A caption that needs more than the button's own width asks no more than that width.
    EXPECT_EQ(FitButtonLine(100, 0, {{40, 90}, {60, 90}}), (QList<int>{40, 60}));
}

// PaymentRowPlan takes the total width, the spacing, the hot buttons and the toggles, and returns
// the line count with the widths of each group.
TEST(PaymentRow, TogglesGoOnASecondLineOnlyWhenTheCaptionsDoNotFitOnOne)
{
    const QList<TRowButton> hot{{120, 80}, {120, 50}, {120, 55}};
    const QList<TRowButton> toggles{{120, 50}, {120, 60}, {40, 28}};
    const int spacing = 6;
    // The window's own size: everything at its own width on one line.
    TPaymentRowPlan wide = PaymentRowPlan(714, spacing, hot, toggles);
    EXPECT_EQ(wide.Lines, 1);
    EXPECT_EQ(wide.HotWidths, (QList<int>{120, 120, 120}));
    EXPECT_EQ(wide.ToggleWidths, (QList<int>{120, 120, 40}));
    // Narrower, but the captions still fit side by side: one line of narrower buttons.
    TPaymentRowPlan snug = PaymentRowPlan(500, spacing, hot, toggles);
    EXPECT_EQ(snug.Lines, 1);
    // Six buttons on one line leave five gaps, and the fitted widths plus those gaps must fill the
    // 500 exactly.
    int used = 5 * spacing;
    for (int width : snug.HotWidths + snug.ToggleWidths)
        used += width;
    EXPECT_EQ(used, 500);
    // Too narrow for all captions: the toggles on a line of their own, each line fitted.
    TPaymentRowPlan narrow = PaymentRowPlan(300, spacing, hot, toggles);
    EXPECT_EQ(narrow.Lines, 2);
    // On their own line the toggles need 280 plus two gaps, 292, which fits 300, so they keep
    // their own widths.
    EXPECT_EQ(narrow.ToggleWidths, (QList<int>{120, 120, 40}));
    // The three hot buttons leave two gaps and together fill the 300.
    used = 2 * spacing;
    for (int width : narrow.HotWidths)
        used += width;
    EXPECT_EQ(used, 300);
    // The first hot button is never squeezed below the 80 its caption needs.
    EXPECT_GE(narrow.HotWidths[0], 80);
    // Without toggles there is no second line, however narrow.
    EXPECT_EQ(PaymentRowPlan(200, spacing, hot, {}).Lines, 1);
    EXPECT_EQ(PaymentRowPlan(200, spacing, {}, toggles).Lines, 1);
}

TEST(CapacityGrid, HeightIsRowsPlusHeaderWithAMinimumAndTheScrollBar)
{
    // The heights rise by 36 a row over a base of 36: two rows give 108 and four give 180, while
    // zero or one row would fall below the minimum of 77.
    EXPECT_EQ(CapacityGridHeight(0, 0), 77);
    EXPECT_EQ(CapacityGridHeight(1, 0), 77);  // 72 would cut the row off
    EXPECT_EQ(CapacityGridHeight(2, 0), 108);
    EXPECT_EQ(CapacityGridHeight(4, 0), 180);
    // A second argument of 16 adds 17, at four rows and equally on top of the minimum for one row
    // (77 + 17 = 94).
    EXPECT_EQ(CapacityGridHeight(4, 16), 197);
    EXPECT_EQ(CapacityGridHeight(1, 16), 94);
}

// ---------------------------------------------------------------- ticket categories by width

struct CategoryWidthCase {
    // name labels the generated test and the PrintTo output; the remaining fields feed
    // TTicketTypeRoom and the expected mode.
    const char *name;
    TCategoryMode chosen;
    int panelWidth;
    int nameNeeds;
    int priceNeeds;
    TCategoryMode shown;
};

void PrintTo(const CategoryWidthCase &c, std::ostream *os) { *os << c.name; }

class CategoryModeByWidth : public ::testing::TestWithParam<CategoryWidthCase> {};

// Beside 20 and chrome 42: a panel of P leaves its texts P - P/3 - 62.
TEST_P(CategoryModeByWidth, TheColumnGivesWayToThePopupOnlyWhileTheButtonsBesideItCannotRead)
{
    const CategoryWidthCase &c = GetParam();
    TTicketTypeRoom room;
    room.PanelWidth = c.panelWidth;
    // Beside and Chrome together take 62 from the panel, the constant in the formula above.
    room.Beside = 20;
    room.Chrome = 42;
    room.NameNeeds = c.nameNeeds;
    room.PriceNeeds = c.priceNeeds;
    EXPECT_EQ(CategoryModeAtWidth(c.chosen, room), c.shown);
}

constexpr auto Left = TCategoryMode::TCatModeLeft;
constexpr auto PopUp = TCategoryMode::TCatModePopUp;
constexpr auto None = TCategoryMode::TCatModeNone;

// Only a chosen Left ever gives way; a chosen PopUp or None comes back unchanged at any width. In
// OnePixelShort, 181 / 3 = 60 leaves 181 - 60 - 62 = 59 for the texts, one short of the name's 60.
// In NotLaidOutYet, a width of 0 still gets a column of 1 and leaves a negative room, so the popup
// is shown.
INSTANTIATE_TEST_SUITE_P(
    Widths, CategoryModeByWidth,
    ::testing::Values(CategoryWidthCase{"WideWindow", Left, 480, 60, 55, Left},
                      // 182 - 60 - 62 = 60: just enough for the name.
                      CategoryWidthCase{"JustEnough", Left, 182, 60, 55, Left},
                      CategoryWidthCase{"OnePixelShort", Left, 181, 60, 55, PopUp},
                      // The narrow window: 98 for the texts, less than the widest price.
                      CategoryWidthCase{"NarrowWindow", Left, 240, 60, 100, PopUp},
                      // 250 - 83 - 62 = 105 for the texts: the wider of the two decides.
                      CategoryWidthCase{"BothFit", Left, 250, 105, 105, Left},
                      CategoryWidthCase{"PriceDecides", Left, 250, 40, 106, PopUp},
                      CategoryWidthCase{"NameDecides", Left, 250, 106, 40, PopUp},
                      CategoryWidthCase{"NotLaidOutYet", Left, 0, 60, 55, PopUp},
                      CategoryWidthCase{"PopupStaysWhenWide", PopUp, 900, 60, 55, PopUp},
                      CategoryWidthCase{"NoneStaysWhenNarrow", None, 120, 60, 55, None},
                      CategoryWidthCase{"NoneStaysWhenWide", None, 900, 60, 55, None}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

// The column is the panel width divided by three, raised to at least 1.
TEST(CategoryModeByWidth, TheColumnIsAThirdOfThePanelAndNeverNothing)
{
    EXPECT_EQ(CategoryColumnWidth(900), 300);
    EXPECT_EQ(CategoryColumnWidth(182), 60);
    EXPECT_EQ(CategoryColumnWidth(2), 1);
    // A third of 2 or of 0 rounds down to 0, which is lifted to 1.
    EXPECT_EQ(CategoryColumnWidth(0), 1);
}

// The second argument is the width the widest category needs; the column grows to it but stops at
// half the panel, 185 for 370.
TEST(CategoryModeByWidth, AWideCategoryWidensTheColumnUpToHalfThePanel)
{
    EXPECT_EQ(CategoryColumnWidth(370, 140), 140);  // a third (123) would cut it
    EXPECT_EQ(CategoryColumnWidth(370, 100), 123);  // a third holds it
    EXPECT_EQ(CategoryColumnWidth(370, 400), 185);  // never more than half
    TTicketTypeRoom room;
    room.PanelWidth = 370;
    room.Beside = 20;
    room.Chrome = 42;
    room.NameNeeds = 150;
    room.PriceNeeds = 60;
    EXPECT_EQ(CategoryModeAtWidth(Left, room), Left);  // 370 - 123 - 62 = 185
    room.CategoriesNeed = 160;
    // A wider category need takes room from the texts: 148 is less than the name's 150, so the
    // column gives way to the popup.
    EXPECT_EQ(CategoryModeAtWidth(Left, room), PopUp);  // 370 - 160 - 62 = 148
}

// ---------------------------------------------------------------- commit texts

TEST(CommitButtonTexts, ReservationRebookAndPayment)
{
    // 123450 cents shows as 1.234,50, with a dot grouping the thousands and a comma before the
    // cents.
    const Currency sum = Currency::fromCents(123450);
    EXPECT_EQ(CommitButtonText({1, false, sum, {}, 2}), QStringLiteral("Betaal \u20ac 1.234,50"));
    EXPECT_EQ(CommitButtonText({PaymentTypeReservation, true, sum, {}, 2}), QStringLiteral("Reserveren \u20ac 1.234,50"));
    // A rebook pays the difference with the lines carried over.
    EXPECT_EQ(CommitButtonText({1, true, Currency::fromCents(2500), Currency::fromCents(-1000), 1}),
              QStringLiteral("Boek om + betaal \u20ac 15,00"));
    // When the carried amount cancels the total exactly, nothing is left to pay and the text drops
    // the amount.
    EXPECT_EQ(CommitButtonText({1, true, Currency::fromCents(1000), Currency::fromCents(-1000), 1}),
              QStringLiteral("Omboeken"));
    // With a zero last field and no carried amount, the text is the same as in the previous case
    // despite a total of 25,00.
    EXPECT_EQ(CommitButtonText({1, true, Currency::fromCents(2500), {}, 0}), QStringLiteral("Omboeken"));
    EXPECT_EQ(BookBackButtonText(Currency::fromCents(750)), QStringLiteral("Terugboeken \u20ac 7,50"));
    // A default-made currency prints as 0,00.
    EXPECT_EQ(TakePartialOrderButtonText({}), QStringLiteral("Afhalen \u20ac 0,00"));
}

// ---------------------------------------------------------------- hot payment buttons

struct HotCase {
    const char *name;
    // Each id becomes a payment type entry with the text "Type N".
    QList<int> typeIds;
    bool reservationAllowed;
    // NoHotPaymentTypeId here means that no type had been chosen before.
    int hotBefore;
    int tag1, tag2;
    int hotAfter;
    // 1 or 2 names the pressed button; 0 means neither, as when the hot type stays on a type that
    // neither button carries.
    int pressed;
};

void PrintTo(const HotCase &c, std::ostream *os) { *os << c.name; }

// tag2 0 marks a second button left without a type; tag1 and tag2 both 0 mark no buttons at all,
// and the hot type then stays unchosen.
const HotCase hotCases[] = {
    {"NoVisitorFirstTwoTypes", {1, 2, 3}, false, NoHotPaymentTypeId, 1, 2, 1, 1},
    {"ReservationTypeIsSkipped", {7, 1, 2}, false, NoHotPaymentTypeId, 1, 2, 1, 1},
    // A normal sale never starts as a reservation, also when type 7 comes first.
    {"VisitorReservationFirstButSaleByDefault", {7, 1, 2}, true, NoHotPaymentTypeId, 7, 1, 1, 2},
    {"VisitorReservationChosenStays", {1, 2}, true, PaymentTypeReservation, 7, 1, 7, 1},
    {"ChosenTypeStays", {1, 2}, false, 2, 1, 2, 2, 2},
    {"OneTypeOnly", {7, 4}, false, NoHotPaymentTypeId, 4, 0, 4, 1},
    {"NoTypesWithReservation", {}, true, NoHotPaymentTypeId, 7, 0, 7, 1},
    {"NoTypesWithoutReservation", {}, false, NoHotPaymentTypeId, 0, 0, NoHotPaymentTypeId, 0},
    {"OnlyTheReservationType", {7}, false, NoHotPaymentTypeId, 0, 0, NoHotPaymentTypeId, 0},
    {"ChosenTypeNotOnAButton", {1, 2, 3}, false, 3, 1, 2, 3, 0},
};

class HotButtonTable : public ::testing::TestWithParam<HotCase> {};

TEST_P(HotButtonTable, ButtonsAndHotType)
{
    const HotCase &c = GetParam();
    QList<TPaymentTypeEntry> types;
    for (int id : c.typeIds)
        types.append({id, QStringLiteral("Type %1").arg(id)});
    const THotPaymentChoice choice = ChooseHotPaymentButtons(types, c.reservationAllowed, c.hotBefore);
    EXPECT_EQ(choice.Button1.Tag, c.tag1);
    EXPECT_EQ(choice.Button2.Tag, c.tag2);
    EXPECT_EQ(choice.HotPaymentTypeId, c.hotAfter);
    EXPECT_EQ(choice.PressedButton, c.pressed);
    // The reservation caption is checked only when the first button carries that type; the other
    // captions are not compared.
    if (c.tag1 == PaymentTypeReservation) {
        EXPECT_EQ(choice.Button1.Text, QStringLiteral("Reserveren"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HotButtonTable, ::testing::ValuesIn(hotCases), [](const ::testing::TestParamInfo<HotCase> &info) { return testsupport::caseName(info.index, info.param.name); });

// The arguments are whether a pass is in the cart, the current hot type and the second button's
// type; a value back is the type to switch to, and nullopt means keep the current one.
TEST(HotButtons, APassInTheCartMovesFromTheReservationToTheSecondButton)
{
    EXPECT_EQ(PaymentTypeForPassInCart(true, PaymentTypeReservation, 1), 1);
    EXPECT_EQ(PaymentTypeForPassInCart(false, PaymentTypeReservation, 1), std::nullopt);
    // A type other than the reservation one is never moved, even with a pass in the cart.
    EXPECT_EQ(PaymentTypeForPassInCart(true, 1, 2), std::nullopt);
    // No second type to move to: the choice stays.
    EXPECT_EQ(PaymentTypeForPassInCart(true, PaymentTypeReservation, 0), std::nullopt);
}

// An index past the last known culture (5 here) gives an empty culture; suffix index 0 gives no
// suffix, and index 2 gives " D".
TEST(EmailLanguage, CulturesAndSuffixes)
{
    EXPECT_EQ(EmailCultureForIndex(0), QStringLiteral("nl-NL"));
    EXPECT_EQ(EmailCultureForIndex(4), QStringLiteral("es-ES"));
    EXPECT_EQ(EmailCultureForIndex(5), QString());
    EXPECT_EQ(EmailLanguageSuffix(0), QString());
    EXPECT_EQ(EmailLanguageSuffix(2), QStringLiteral(" D"));
}

} // namespace
