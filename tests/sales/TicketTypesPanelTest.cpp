// The ticket types panel: its pure rules, and the panel itself over show statuses that the fake
// server answers (ranks, capacity groups, order counts, the count box, categories).

#include "MainWindowFixture.h"

#include "DemoResources.h"
#include "core/AppConfig.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "sales/TicketPanelRules.h"
#include "sales/uFrameTicketTypes.h"
#include "ui/WidgetHelpers.h"
#include "ui/TLGrids.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"
#include "ui/uFormBase.h"
#include "support/WidgetTestSupport.h"

#include <QLabel>
#include <QSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// ------------------------------------------------------------------------------------ rules

struct PickerCase {
    // Case label, printed by PrintTo and used by caseName to name each instantiated test.
    const char *name;
    bool memberHasRanks;
    int rows;
    bool rankShown;
    bool capacityGroupShown;
};

// Found by googletest through argument-dependent lookup, so failure messages show the case name
// instead of the struct's bytes.
void PrintTo(const PickerCase &c, std::ostream *os) { *os << c.name; }

class PickerVisibility : public ::testing::TestWithParam<PickerCase> {};

TEST_P(PickerVisibility, ShowsAPickerOnlyWhenThereIsAChoice)
{
    const PickerCase &c = GetParam();
    // Traced through the table: the rank button needs ranks for the member and at least two rows,
    // so "ThreeWithoutRanks" hides it. The capacity-group button shows for one and three rows, but
    // not for none or two.
    EXPECT_EQ(RankButtonVisible(c.memberHasRanks, c.rows), c.rankShown);
    EXPECT_EQ(CapacityGroupButtonVisible(c.rows), c.capacityGroupShown);
}

// Capacity groups count the row "Alles": two rows are one real group.
INSTANTIATE_TEST_SUITE_P(Rows, PickerVisibility,
                         ::testing::Values(PickerCase{"None", true, 0, false, false},
                                           PickerCase{"One", true, 1, false, true},
                                           PickerCase{"Two", true, 2, true, false},
                                           PickerCase{"Three", true, 3, true, true},
                                           PickerCase{"ThreeWithoutRanks", false, 3, false, true}),
                         [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

// A count below 1 is raised to 1, and one above the maximum is lowered to it; with a maximum of 0
// the result is still 1, so the lower bound wins.
TEST(TicketPanelRules, AmountStaysWithinOneAndTheMaximum)
{
    EXPECT_EQ(ClampTicketAmount(0, 500), 1);
    EXPECT_EQ(ClampTicketAmount(-4, 500), 1);
    EXPECT_EQ(ClampTicketAmount(501, 500), 500);
    EXPECT_EQ(ClampTicketAmount(300, 300), 300);
    EXPECT_EQ(ClampTicketAmount(3, 0), 1);
    // The count button's caption is "# " followed by the count.
    EXPECT_EQ(TicketCountButtonText(12), QStringLiteral("# 12"));
}

// Both "," and ";" split parts: in "abc,12;7" the first whole-number part is 12 (a comma-only
// split would leave "12;7", a semicolon-only one "abc,12"). "1.5;x" has no such part and gives 0.
TEST(TicketPanelRules, FirstCategoryIsTheFirstIntegerPart)
{
    EXPECT_EQ(FirstCategoryIdOf(QStringLiteral("abc,12;7")), 12);
    EXPECT_EQ(FirstCategoryIdOf(QStringLiteral("3")), 3);
    EXPECT_EQ(FirstCategoryIdOf(QStringLiteral("1.5;x")), 0);
    EXPECT_EQ(FirstCategoryIdOf(QString()), 0);
}

// Surrounding spaces are allowed, as " 7 " shows; decimals, exponents, trailing letters, hex and a
// value beyond int range all give no value.
TEST(TicketPanelRules, IdsAreWholeNumbersOnly)
{
    EXPECT_EQ(StrictInteger(QStringLiteral("42")), 42);
    EXPECT_EQ(StrictInteger(QStringLiteral(" 7 ")), 7);
    for (const char *text : {"12.0", "1e3", "12abc", "", "0x10", "99999999999"})
        EXPECT_FALSE(StrictInteger(QString::fromLatin1(text)).has_value()) << text;
}

// Only 2 selects the popup; 0, 1 and an unknown 9 all fall back to the left column.
TEST(TicketPanelRules, CategoryViewModeSetting)
{
    EXPECT_EQ(CategoryModeFromSetting(0), TCategoryMode::TCatModeLeft);
    EXPECT_EQ(CategoryModeFromSetting(1), TCategoryMode::TCatModeLeft);
    EXPECT_EQ(CategoryModeFromSetting(2), TCategoryMode::TCatModePopUp);
    EXPECT_EQ(CategoryModeFromSetting(9), TCategoryMode::TCatModeLeft);
}

// Builds an in-memory order-lines table; line() appends values in the same order as the fields are
// added here, with Count always 1.
class DeleteTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : {"OrderItemId", "ShowId", "RankId", "TicketTypeId", "Count"})
            lines.addField(QString::fromLatin1(name), FieldType::Integer);
        lines.addField(QStringLiteral("IsProduct"), FieldType::Boolean);
        lines.open();
    }
    void line(int orderItemId, int showId, int rankId, int ticketTypeId, bool isProduct)
    {
        // An ASSERT in a void helper ends only the helper, not the test.
        ASSERT_TRUE(lines.appendRecord({orderItemId, showId, rankId, ticketTypeId, 1, isProduct}));
    }
    MemTable lines;
};

// Order items 11 and 14 both match show 5, rank 1 and type 100 as tickets; expecting 14 shows that
// the later row wins. Rank 3 has no line, so the result is 0.
TEST_F(DeleteTarget, TicketOfTheCurrentRankLastRowWins)
{
    line(11, 5, 1, 100, false);
    line(12, 5, 2, 100, false);  // another rank
    line(13, 6, 1, 100, false);  // another show
    line(14, 5, 1, 100, false);
    line(15, 5, 1, 101, false);  // another ticket type
    EXPECT_EQ(OrderItemIdToDelete(lines, 5, 1, 100, false), 14);
    EXPECT_EQ(OrderItemIdToDelete(lines, 5, 3, 100, false), 0);
}

// With isProduct true, item 21 matches despite rank 2, and item 22, with the asked rank, is
// skipped because it is not a product line.
TEST_F(DeleteTarget, ProductWhateverItsRankButOnlyProductLines)
{
    line(21, 5, 2, 120, true);
    line(22, 5, 1, 120, false);  // same id, not a product line
    EXPECT_EQ(OrderItemIdToDelete(lines, 5, 1, 120, true), 21);
}

// ------------------------------------------------------------------- the panel on a show

TEST(ButtonList, AResetKeepsButtonsThatShowTheRowsAndPressesTheFirstAgain)
{
    // Three rows, the first with Id 0, bound below by key field and text field.
    MemTable groups(QStringLiteral("Groups"));
    groups.addField(QStringLiteral("Id"), FieldType::Integer);
    groups.addField(QStringLiteral("Name"), FieldType::String, 50);
    groups.open();
    groups.appendRecord({0, QStringLiteral("Alle")});
    groups.appendRecord({3, QStringLiteral("Parterre")});
    groups.appendRecord({4, QStringLiteral("Balkon")});
    TFrameButtonList list(QStringLiteral("Groups"));
    list.DataSet = &groups;
    list.KeyField = QStringLiteral("Id");
    list.TextField = QStringLiteral("Name");
    // The first Reset builds one button per row.
    list.Reset();
    const QList<QToolButton *> first = list.Buttons();
    ASSERT_EQ(first.size(), 3);
    // Checking the third button forces the next Reset to move the pressed state back.
    first.at(2)->click();
    ASSERT_TRUE(first.at(2)->isChecked());

    // With the rows unchanged, Reset keeps the same button objects, compared by pointer, and
    // checks the first one again.
    list.Reset();
    EXPECT_EQ(list.Buttons(), first);
    EXPECT_EQ(list.ButtonPressed(), first.first());
    EXPECT_TRUE(first.first()->isChecked());
    EXPECT_FALSE(first.at(2)->isChecked());

    // A renamed or another group: the buttons are made again from the rows.
    const std::function<void()> changes[] = {
        [&] { groups.last(); groups.edit(); groups.setValue(QStringLiteral("Name"), QStringLiteral("Loge")); groups.post(); },
        [&] { groups.last(); groups.edit(); groups.setValue(QStringLiteral("Id"), 5); groups.post(); },
        [&] { groups.appendRecord({6, QStringLiteral("Staan")}); },
    };
    // The changes build on one another: a rename of the last row, then a new Id for it, then a
    // fourth row.
    for (const auto &change : changes) {
        const QList<QToolButton *> before = list.Buttons();
        change();
        list.Reset();
        // Flushes deferred deletions so only the rebuilt buttons remain when they are counted.
        testsupport::processDeferredDeletes();
        ASSERT_EQ(list.Buttons().size(), groups.recordCount());
        // A different last pointer shows the buttons were rebuilt rather than reused.
        EXPECT_NE(list.Buttons().last(), before.last());
        for (int row = 0; row < groups.recordCount(); ++row) {
            EXPECT_EQ(list.Buttons().at(row)->text(), groups.valueAt(row, QStringLiteral("Name")).toString());
            // Each button keeps its row's Id in the dynamic property "Tag" and shows its Name.
            EXPECT_EQ(list.Buttons().at(row)->property("Tag").toInt(), groups.valueAt(row, QStringLiteral("Id")).toInt());
        }
        EXPECT_TRUE(list.Buttons().first()->isChecked());
    }
}

// Fixture with a fake server serving demo data, an app config aimed at it, and a helper and data
// module whose settings live in a temporary folder; tests reshape the chosen show, then call
// loginAndLoad.
class TicketTypesPanel : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        ASSERT_TRUE(settingsFolder.isValid());
        AppConfig config;
        config.Folder = testsupport::certDir();
        config.TrustedCertificateFile = QStringLiteral("ca.pem");
        config.SetupHost = server->baseUrl().toString();
        // Global configuration, set back to a default AppConfig in TearDown.
        setAppConfig(config);
        helper = std::make_unique<TdmHelper>(settingsFolder.path());
        module = std::make_unique<TdmMain>();
        module->RESTClientMain->setBaseUrl(server->baseUrl().toString());
        module->ServerMarkerFolder = settingsFolder.path();
        // A show of the large hall: two ranks, three capacity groups, products and a
        // complimentary ticket.
        for (FakeShow &candidate : server->state().programme.shows) {
            // Keeps the first show with two ranks. show points into the fake server's state, so
            // tests edit it before loading.
            if (candidate.ranks.size() == 2 && !show)
                show = &candidate;
        }
        ASSERT_TRUE(show);
    }

    // Destroys the panel first and flushes deferred deletions while the module still exists, then
    // the module and the helper. CurrentShowId and CurrentCategoryId go back to 0, so no test sees
    // another's choice.
    void TearDown() override
    {
        frame.reset();
        testsupport::processDeferredDeletes();
        module.reset();
        helper.reset();
        setAppConfig(AppConfig());
        CurrentShowId = 0;
        CurrentCategoryId = 0;
        FakeServerFixture::TearDown();
    }

    // Signs in the member and then the account user, waiting on each callback, and loads the show
    // status. It then builds a shown, reset and bound panel whose callbacks feed adds, deleted and
    // categoryClicks. As a void helper with ASSERTs, it is called inside ASSERT_NO_FATAL_FAILURE
    // so a failure stops the test.
    void loginAndLoad()
    {
        std::optional<bool> member;
        module->LoginAndSetMember(QStringLiteral("DEMO"), QStringLiteral("demo"), [&](bool ok) { member = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return member.has_value(); }));
        ASSERT_TRUE(*member);
        ASSERT_TRUE(module->TableTilloras->locate(QStringLiteral("id"), 18));
        std::optional<bool> account;
        module->LoginAccountUser(QStringLiteral("kassa"), QStringLiteral("kassa"),
                                 [&](bool ok, const QString &) { account = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return account.has_value(); }));
        ASSERT_TRUE(*account);
        loadShow();
        frame = std::make_unique<TFrameTicketTypes>();
        frame->resize(600, 500);
        frame->OnAddTicketType = [this] { ++adds; };
        frame->OnDeleteTicketType = [this](int orderItemId) { deleted.append(orderItemId); };
        frame->OnCategoryClick = [this] { ++categoryClicks; };
        // Shown before binding so isVisible checks reflect the real state; a widget never shown
        // reports every child as invisible.
        frame->show();
        frame->Reset(true);
        frame->BindTicketTypes();
    }

    void loadShow()
    {
        std::optional<bool> done;
        // done becomes true on success and false on a server error; waitUntil only waits for it to
        // be set.
        module->ShowLoadStatus(show->id, true, [&](const TServerResult &result) { done = !result.HasError(); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.has_value(); }));
        ASSERT_TRUE(*done);
    }

    // Replaces the show's ranks and capacities: rank r is named "Rang r" and gets groupCount
    // capacity rows, so (2, 1) gives two ranks and two capacity rows.
    void setRanksAndGroups(int rankCount, int groupCount)
    {
        show->ranks.clear();
        show->capacities.clear();
        for (int r = 1; r <= rankCount; ++r) {
            show->ranks.append({r, QStringLiteral("Rang %1").arg(r), r});
            for (int g = 1; g <= groupCount; ++g)
                show->capacities.append({r, g, QStringLiteral("Groep %1").arg(g), 100, 0, 0, 10});
        }
    }

    // Appends straight into the module's order-details table for the fixture's show, opening the
    // table first if it is closed.
    void orderLine(int orderItemId, int rankId, int ticketTypeId, int count, bool isProduct)
    {
        MemTable *lines = module->TableOrderDetails;
        if (!lines->isActive())
            lines->open();
        lines->append();
        lines->setValue(QStringLiteral("OrderItemId"), orderItemId);
        lines->setValue(QStringLiteral("ShowId"), show->id);
        lines->setValue(QStringLiteral("RankId"), rankId);
        lines->setValue(QStringLiteral("TicketTypeId"), ticketTypeId);
        lines->setValue(QStringLiteral("Count"), count);
        lines->setValue(QStringLiteral("IsProduct"), isProduct);
        ASSERT_TRUE(lines->post());
    }

    // Looks a button up by its Tag, which holds the ticket type id; returns nullptr when no button
    // has it.
    TFrameTicketType *buttonOf(int ticketTypeId) const
    {
        for (TFrameTicketType *button : frame->TicketTypeButtons()) {
            if (button->Tag == ticketTypeId)
                return button;
        }
        return nullptr;
    }

    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    std::unique_ptr<TFrameTicketTypes> frame;
    FakeShow *show = nullptr;
    int adds = 0;
    int categoryClicks = 0;
    QList<int> deleted;
};

struct ShowPickerCase {
    const char *name;
    int ranks;
    int groups;
    bool rankShown;
    bool capacityGroupShown;
};

void PrintTo(const ShowPickerCase &c, std::ostream *os) { *os << c.name; }

// Parameterised form of the fixture, with one instance per ShowPickerCase.
class TicketTypesPanelPickers : public TicketTypesPanel, public ::testing::WithParamInterface<ShowPickerCase> {};

TEST_P(TicketTypesPanelPickers, RankAndCapacityGroupButtonsFollowTheShow)
{
    const ShowPickerCase &c = GetParam();
    setRanksAndGroups(c.ranks, c.groups);
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    // isHidden reports the button's own hidden flag, independent of whether its parents are shown.
    EXPECT_EQ(!frame->RanksButton()->isHidden(), c.rankShown);
    EXPECT_EQ(!frame->CapacityGroupButton()->isHidden(), c.capacityGroupShown);
    if (c.rankShown) {
        EXPECT_EQ(frame->RanksButton()->text(), QStringLiteral("Rang 1"));
        EXPECT_EQ(frame->RankList()->Buttons().size(), c.ranks);
    }
    if (c.capacityGroupShown) {
        // One button more than the groups, for the extra row that the capacity-group rule counts.
        EXPECT_EQ(frame->CapacityGroupList()->Buttons().size(), c.groups + 1);
    }
}

// OneRankOneGroup hides both pickers. Two ranks with two groups give three capacity rows and show
// both; three ranks with one group give two rows and show only the rank button.
INSTANTIATE_TEST_SUITE_P(Shows, TicketTypesPanelPickers,
                         ::testing::Values(ShowPickerCase{"OneRankOneGroup", 1, 1, false, false},
                                           ShowPickerCase{"TwoRanksTwoGroups", 2, 2, true, true},
                                           ShowPickerCase{"ThreeRanksOneGroup", 3, 1, true, false}),
                         [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

// With two ranks and one group, the rank button shows and the capacity-group button does not; the
// open rank list must close along with the toolbar.
TEST_F(TicketTypesPanel, HiddenToolbarComesBackWithThePickersOfTheShow)
{
    setRanksAndGroups(2, 1);
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    ASSERT_TRUE(frame->RanksButton()->isVisible());
    ASSERT_FALSE(frame->CapacityGroupButton()->isVisible());
    frame->RanksButton()->click();
    ASSERT_TRUE(frame->RankList()->isVisible());

    // Kept so the category button's state after the toolbar returns can be compared with its state
    // before hiding, whatever the show's mode.
    const bool categoryShown = frame->CategoryButton()->isVisible();

    frame->SetToolbarVisible(false);
    for (QToolButton *button : {frame->CategoryButton(), frame->RanksButton(), frame->CountButton()})
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
    EXPECT_FALSE(frame->RankList()->isVisible());

    frame->SetToolbarVisible(true);
    EXPECT_EQ(frame->CategoryButton()->isVisible(), categoryShown);
    EXPECT_TRUE(frame->RanksButton()->isVisible());
    EXPECT_TRUE(frame->CountButton()->isVisible());
    // The capacity-group rule still holds: one group is no choice.
    EXPECT_FALSE(frame->CapacityGroupButton()->isVisible());
}

// Prio 1 types go to rank 2 when their id is even and to rank 1 otherwise, so after the second
// rank is chosen, every remaining button with TagFloat 1 must have an even Tag.
TEST_F(TicketTypesPanel, ChoosingARankShowsItsCountsAndFiltersItsTypes)
{
    setRanksAndGroups(2, 1);
    for (FakeTicketType &type : show->ticketTypes) {
        if (type.prio == 1)
            type.rankId = type.id % 2 == 0 ? 2 : 1;
    }
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    ASSERT_EQ(frame->CurrentRankId(), 1);
    QToolButton *second = frame->RankList()->Buttons().at(1);
    second->click();
    EXPECT_EQ(frame->CurrentRankId(), 2);
    EXPECT_EQ(frame->RanksButton()->text(), QStringLiteral("Rang 2"));
    for (TFrameTicketType *button : frame->TicketTypeButtons()) {
        if (button->TagFloat == 1) {
            EXPECT_EQ(button->Tag % 2, 0) << button->lblTitle->text().toStdString();
        }
    }
}

// Traced: order item 501 gives the adult badge 2, and 502 is in another rank and skipped. 503 is a
// product, so its 3 counts whatever the rank. 504 is a type above prio 2, whose price panel and
// delete button stay hidden.
TEST_F(TicketTypesPanel, CountsDeletesAndRowsNeverCounted)
{
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    const int rank = frame->CurrentRankId();
    const int adult = show->ticketTypes.first().id;
    const FakeTicketType *drink = nullptr;
    // drink is the first prio-2 type; free ends up as the last type above prio 2.
    const FakeTicketType *free = nullptr;
    for (const FakeTicketType &type : show->ticketTypes) {
        if (type.prio == 2 && !drink)
            drink = &type;
        if (type.prio > 2)
            free = &type;
    }
    ASSERT_TRUE(drink && free) << "the demo show sells a product and a complimentary ticket";
    // Global that the panel reads; set before the lines are added so they count for this show.
    CurrentShowId = show->id;
    orderLine(501, rank, adult, 2, false);
    orderLine(502, rank + 100, adult, 5, false);      // another rank: not counted
    orderLine(503, rank + 100, drink->id, 3, true);   // a product counts whatever the rank
    orderLine(504, rank, free->id, 1, false);         // never counted
    frame->BindTicketTypes();

    TFrameTicketType *adultButton = buttonOf(adult);
    ASSERT_TRUE(adultButton);
    EXPECT_FALSE(adultButton->PanelPrice->isHidden());
    EXPECT_EQ(adultButton->lblCount->text(), QStringLiteral("2"));
    EXPECT_EQ(adultButton->lblCurrency->text(),
              Currency::fromCents(show->ticketTypes.first().salePriceCents).toDisplayText());

    TFrameTicketType *drinkButton = buttonOf(drink->id);
    ASSERT_TRUE(drinkButton);
    EXPECT_EQ(drinkButton->lblCount->text(), QStringLiteral("3"));
    drinkButton->btnDeleteTicketType->click();
    // Deleting the product reports its order item 503 through OnDeleteTicketType.
    EXPECT_EQ(deleted, QList<int>{503});

    TFrameTicketType *freeButton = buttonOf(free->id);
    ASSERT_TRUE(freeButton);
    EXPECT_TRUE(freeButton->PanelPrice->isHidden());
    EXPECT_TRUE(freeButton->btnDeleteTicketType->isHidden());

    // A type without lines keeps its delete button, which does nothing.
    TFrameTicketType *unsold = nullptr;
    // Ends with the last prio-1 button that is not the adult type.
    for (TFrameTicketType *button : frame->TicketTypeButtons()) {
        if (button->TagFloat == 1 && button->Tag != adult)
            unsold = button;
    }
    ASSERT_TRUE(unsold);
    EXPECT_TRUE(unsold->PanelPrice->isHidden());
    EXPECT_FALSE(unsold->btnDeleteTicketType->isHidden());
    // There is no line to delete, so deleted keeps its single entry.
    unsold->btnDeleteTicketType->click();
    EXPECT_EQ(deleted.size(), 1);
}

// The panel reuses its buttons when only counts change, and builds new ones when a type's price,
// name or presence changes.
TEST_F(TicketTypesPanel, ACountChangeKeepsTheButtonsAndAnyOtherChangeRebuildsThem)
{
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    const int rank = frame->CurrentRankId();
    CurrentShowId = show->id;
    const QList<TFrameTicketType *> before = frame->TicketTypeButtons();
    ASSERT_GE(before.size(), 2);
    TFrameTicketType *adult = buttonOf(show->ticketTypes.first().id);
    ASSERT_TRUE(adult);
    // Pressed before the rebind so the test can see the pressed state survive it.
    adult->btnAddTicketTypes->click();
    ASSERT_TRUE(adult->btnAddTicketTypes->isChecked());

    // An add: the same buttons, the badge and the delete button follow the count.
    orderLine(601, rank, adult->Tag, 2, false);
    frame->BindTicketTypes();
    testsupport::processDeferredDeletes();
    // Pointer equality: the count change reused every button.
    ASSERT_EQ(frame->TicketTypeButtons(), before);
    EXPECT_FALSE(adult->PanelPrice->isHidden());
    EXPECT_EQ(adult->lblCount->text(), QStringLiteral("2"));
    EXPECT_TRUE(adult->btnAddTicketTypes->isChecked());
    adult->btnDeleteTicketType->click();
    EXPECT_EQ(deleted, QList<int>{601});

    // The line deleted: the badge goes and the delete button does nothing again.
    module->TableOrderDetails->emptyDataSet();
    // With the line gone, the badge hides and the delete button no longer reports anything.
    frame->BindTicketTypes();
    ASSERT_EQ(frame->TicketTypeButtons(), before);
    EXPECT_TRUE(adult->PanelPrice->isHidden());
    adult->btnDeleteTicketType->click();
    EXPECT_EQ(deleted.size(), 1);

    // A new price, a new name or a type less: built anew, showing what the types say now.
    struct Change {
        const char *what;
        std::function<void(MemTable &)> apply;
    };
    // Applied in order to the row that first() selects: price and name change the same type, then
    // that type is deleted.
    const Change changes[] = {
        {"price", [](MemTable &types) { types.edit(); types.setValue(QStringLiteral("SalePrice"), QVariant::fromValue(Currency::fromCents(4321))); types.post(); }},
        {"name", [](MemTable &types) { types.edit(); types.setValue(QStringLiteral("Name"), QStringLiteral("Nieuwe naam")); types.post(); }},
        {"type gone", [](MemTable &types) { types.deleteRecord(); }},
    };
    for (const Change &change : changes) {
        const QList<TFrameTicketType *> shown = frame->TicketTypeButtons();
        MemTable &types = *module->TableTicketTypes;
        types.first();
        const int changedId = types.asInteger(QStringLiteral("TicketTypeId"));
        change.apply(types);
        frame->BindTicketTypes();
        // Flushed so replaced buttons are gone before the new list is checked.
        testsupport::processDeferredDeletes();
        const QList<TFrameTicketType *> rebuilt = frame->TicketTypeButtons();
        EXPECT_EQ(rebuilt.size(), types.recordCount()) << change.what;
        // None of the rebuilt buttons may be one shown before the change.
        for (TFrameTicketType *button : rebuilt)
            EXPECT_FALSE(shown.contains(button)) << change.what;
        TFrameTicketType *changed = buttonOf(changedId);
        const QLatin1String what(change.what);
        // A deleted type must have no button, and there is nothing more to check for it.
        if (what == QLatin1String("type gone")) {
            EXPECT_EQ(changed, nullptr);
            continue;
        }
        ASSERT_TRUE(changed) << change.what;
        if (what == QLatin1String("price")) {
            EXPECT_EQ(changed->lblCurrency->text(), Currency::fromCents(4321).toDisplayText());
        } else {
            EXPECT_EQ(changed->lblTitle->FullText(), QStringLiteral("Nieuwe naam"));
        }
    }
}

TEST_F(TicketTypesPanel, ClickAddsTheLocatedTypeAndStaysPressedAfterARebind)
{
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    ASSERT_FALSE(frame->TicketTypeButtons().isEmpty());
    // Uses the second button, whose id is kept to find it again after the rebind.
    TFrameTicketType *button = frame->TicketTypeButtons().at(1);
    const int id = button->Tag;
    button->btnAddTicketTypes->click();
    EXPECT_EQ(adds, 1);
    // The click also moves the ticket-types table onto the clicked type's row.
    EXPECT_EQ(module->TableTicketTypes->asInteger(QStringLiteral("TicketTypeId")), id);
    frame->BindTicketTypes();
    testsupport::processDeferredDeletes();
    // Found by id, since the rebind may have made a new button; it must come back pressed.
    TFrameTicketType *again = buttonOf(id);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->btnAddTicketTypes->isChecked());
}

TEST_F(TicketTypesPanel, EmptyTicketTypesLeaveAnEmptyPanel)
{
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    ASSERT_FALSE(frame->TicketTypeButtons().isEmpty());
    module->TableTicketTypes->emptyDataSet();
    frame->BindTicketTypes();
    testsupport::processDeferredDeletes();
    EXPECT_TRUE(frame->TicketTypeButtons().isEmpty());
    // No TFrameTicketType child remains at all, not merely none in the list.
    EXPECT_TRUE(frame->findChildren<TFrameTicketType *>().isEmpty());
}

// The box is bounded by 1 and the module's OrderMaxItems, whether it is changed by a delta or set
// directly.
TEST_F(TicketTypesPanel, CountBoxStaysWithinOneAndTheOrderMaximum)
{
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    const int maximum = module->OrderMaxItems();
    frame->SetAmountTickets(1);
    // 1 minus 1 would be 0, which is raised back to 1.
    frame->AddAmountTickets(-1);
    EXPECT_EQ(frame->AmountTickets(), 1);
    EXPECT_EQ(frame->CountButton()->text(), QStringLiteral("# 1"));

    // maximum - 1 plus two steps of 1 stops at maximum; setting ten times the maximum is also
    // lowered to it.
    frame->SetAmountTickets(maximum - 1);
    frame->AddAmountTickets(1);
    frame->AddAmountTickets(1);
    EXPECT_EQ(frame->AmountTickets(), maximum);
    EXPECT_EQ(frame->CountButton()->text(), QStringLiteral("# %1").arg(maximum));
    frame->SetAmountTickets(maximum * 10);
    EXPECT_EQ(frame->AmountTickets(), maximum);

    // The popup's Enter closes it and shows the typed count on the button.
    frame->CountButton()->click();
    QSpinBox *box = frame->AmountBox();
    ASSERT_TRUE(box->isVisible());
    box->setValue(7);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Delivered synchronously, so the popup state can be checked right after.
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(frame->CountButton()->text(), QStringLiteral("# 7"));
}

TEST_F(TicketTypesPanel, CategoryOfATicketTypeIsItsFirstNumericPart)
{
    // A category with id 12, and a first ticket type whose category field yields 12 by the
    // FirstCategoryIdOf rule.
    show->ticketCategories.append({12, QStringLiteral("Twaalf"), 4});
    show->ticketTypes.first().categoryIds = QStringLiteral("abc,12;7");
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    frame->InitCategoryMode(true);
    EXPECT_EQ(frame->CategoryMode(), TCategoryMode::TCatModeLeft);
    // Selects the type's category: sets the global CurrentCategoryId, fires OnCategoryClick once
    // and moves the categories table to id 12.
    frame->SetCategoryOfTicketTypeId(show->ticketTypes.first().id);
    EXPECT_EQ(CurrentCategoryId, 12);
    EXPECT_EQ(categoryClicks, 1);
    EXPECT_EQ(module->TableTicketCategories->asInteger(QStringLiteral("Id")), 12);

    // The setting's button mode: the categories open from "Categorie".
    ASSERT_TRUE(helper->TableSettings->edit());
    // Setting 2 selects the popup mode, as CategoryModeFromSetting expects.
    ASSERT_TRUE(helper->TableSettings->setValue(QStringLiteral("CategoryViewMode"), 2));
    ASSERT_TRUE(helper->TableSettings->post());
    frame->InitCategoryMode(true);
    EXPECT_EQ(frame->CategoryMode(), TCategoryMode::TCatModePopUp);
    EXPECT_FALSE(frame->CategoryButton()->isHidden());
    EXPECT_FALSE(frame->CategoriesLayout()->isVisible());
    // The category button toggles the categories open and closed.
    frame->CategoryButton()->click();
    EXPECT_TRUE(frame->CategoriesLayout()->isVisible());
    frame->CategoryButton()->click();
    EXPECT_FALSE(frame->CategoriesLayout()->isVisible());

    // Products show no categories.
    frame->InitCategoryMode(false);
    // Product mode has no categories, so the layout is hidden.
    EXPECT_EQ(frame->CategoryMode(), TCategoryMode::TCatModeNone);
    EXPECT_TRUE(frame->CategoriesLayout()->isHidden());
}

// The categories' column gives way to the "Categorie" button while the panel is too narrow for
// the buttons beside it, and comes back when it is wide again; the cashier's choice stays.
TEST_F(TicketTypesPanel, ANarrowPanelShowsItsCategoriesBehindTheButtonUntilItIsWideAgain)
{
    ASSERT_NO_FATAL_FAILURE(loginAndLoad());
    frame->InitCategoryMode(true);
    ASSERT_EQ(frame->CategoryMode(), TCategoryMode::TCatModeLeft);
    EXPECT_EQ(frame->ShownCategoryMode(), TCategoryMode::TCatModeLeft);
    EXPECT_TRUE(frame->CategoriesLayout()->isVisible());
    // The left column is 200 pixels wide at the 600-pixel width that loginAndLoad sets.
    EXPECT_EQ(frame->CategoriesLayout()->width(), 200);

    // Waits for the new width to take effect, then processes pending events so the panel can
    // react; an ASSERT inside leaves only the lambda.
    const auto resizeTo = [this](int width) {
        frame->resize(width, 500);
        ASSERT_TRUE(testsupport::waitUntil([&] { return frame->width() == width; }));
        QCoreApplication::processEvents();
    };
    // Flushes layout requests so geometry is current, then checks that each price's full text fits
    // its label, so none is cut short.
    const auto expectPricesWhole = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (TFrameTicketType *button : frame->TicketTypeButtons()) {
            TElidedLabel *price = button->lblCurrency;
            EXPECT_LE(price->fontMetrics().horizontalAdvance(price->FullText()), price->contentsRect().width())
                << price->FullText().toStdString();
        }
    };
    // At 160 pixels the configured mode is still Left, while the shown mode switches to PopUp.
    resizeTo(160);
    EXPECT_EQ(frame->CategoryMode(), TCategoryMode::TCatModeLeft);
    EXPECT_EQ(frame->ShownCategoryMode(), TCategoryMode::TCatModePopUp);
    EXPECT_FALSE(frame->CategoryButton()->isHidden());
    EXPECT_FALSE(frame->CategoriesLayout()->isVisible());
    expectPricesWhole();
    // The button opens the categories, in a popup that shows them and stays inside the panel.
    frame->CategoryButton()->click();
    EXPECT_TRUE(frame->CategoriesLayout()->isVisible());
    QWidget *popup = frame->CategoriesLayout()->parentWidget();
    // The popup stays within the panel, below the toolbar's bottom edge, and is big enough for a
    // header and one 36-pixel row.
    EXPECT_TRUE(frame->rect().contains(popup->geometry()));
    EXPECT_GT(popup->y(), frame->Toolbar()->geometry().bottom()) << "under the toolbar, not over its buttons";
    EXPECT_GE(frame->CategoriesGrid()->height(), 2 * 36) << "the header and a category at least";
    EXPECT_GE(frame->CategoriesGrid()->width(), 100);
    // A category chosen there filters as in the column, and the popup makes way for the types.
    TTLGrid *grid = frame->CategoriesGrid();
    // Row 1, column 1 is the second category in the grid; it is clicked at its centre on the
    // viewport.
    const QModelIndex second = grid->model()->index(1, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    EXPECT_EQ(categoryClicks, 1);
    EXPECT_EQ(CurrentCategoryId, show->ticketCategories.at(1).id);
    // Choosing a category closes the popup.
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(frame->CategoriesLayout()->isVisible());
    frame->CategoryButton()->click();
    EXPECT_TRUE(frame->CategoriesLayout()->isVisible());

    // Wide again while the popup is open: the column is back, the popup closed.
    resizeTo(600);
    // Back at 600 pixels, the column returns at 200 wide inside the panel's own window, and the
    // category button hides.
    EXPECT_EQ(frame->ShownCategoryMode(), TCategoryMode::TCatModeLeft);
    EXPECT_TRUE(frame->CategoryButton()->isHidden());
    EXPECT_TRUE(frame->CategoriesLayout()->isVisible());
    EXPECT_EQ(frame->CategoriesLayout()->width(), 200);
    EXPECT_EQ(frame->CategoriesLayout()->parentWidget()->window(), frame.get());
    expectPricesWhole();
    // A click on the hidden button must not open anything.
    frame->CategoryButton()->click();  // hidden: nothing opens
    EXPECT_TRUE(frame->CategoriesLayout()->isVisible());

    // A rebind at a narrow width keeps the decision; the popup chosen stays at every width.
    resizeTo(160);
    // A rebind while narrow keeps the popup; once the mode itself is set to PopUp, it stays so
    // even at 900 pixels.
    frame->BindTicketTypes();
    EXPECT_EQ(frame->ShownCategoryMode(), TCategoryMode::TCatModePopUp);
    frame->SetCategoryMode(TCategoryMode::TCatModePopUp);
    resizeTo(900);
    EXPECT_EQ(frame->ShownCategoryMode(), TCategoryMode::TCatModePopUp);
    EXPECT_FALSE(frame->CategoriesLayout()->isVisible());
}

// In the sale screen: the panel's click reaches the main window, which adds the count of the
// box to the order and binds the panel again with the new count on the badge.
class TicketTypesInTheSaleScreen : public salestest::MainWindowFixture {};

TEST_F(TicketTypesInTheSaleScreen, ATicketTypeButtonPutsTheBoxCountIntoTheOrder)
{
    // Registers the real panel for the ticket-types kind before the window is created, so the
    // window builds that panel.
    factory.RegisterFrame(TMainFrameKind::TicketTypes,
                          [](QWidget *parent) -> TMainFrame * { return new TFrameTicketTypes(parent); });
    createWindow();
    ASSERT_NO_FATAL_FAILURE(login());
    const FakeShow *show = nullptr;
    for (const FakeShow &candidate : server->state().programme.shows) {
        // Picks the first show with two ranks that starts after today.
        if (!show && candidate.ranks.size() == 2 && candidate.start.date() > QDate::currentDate())
            show = &candidate;
    }
    ASSERT_TRUE(show);
    CurrentShowId = show->id;
    bool loaded = false;
    window->LoadShowStatus(true, [&] { loaded = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded; }));
    // frameOf gives the panel that the window created for this kind.
    auto *panel = frameOf<TFrameTicketTypes>(TMainFrameKind::TicketTypes);
    ASSERT_TRUE(panel);
    ASSERT_FALSE(panel->TicketTypeButtons().isEmpty());

    // Sets the box to 3 so the added count can be told apart from the default 1.
    panel->SetAmountTickets(3);
    TFrameTicketType *first = panel->TicketTypeButtons().first();
    const int ticketTypeId = first->Tag;
    first->btnAddTicketTypes->click();
    // Returns the badge of the clicked type's button, looked up anew on each call since the panel
    // may rebuild; gives an empty string when the price panel is hidden.
    auto badgeOf = [&] {
        for (TFrameTicketType *button : panel->TicketTypeButtons()) {
            if (button->Tag == ticketTypeId)
                return button->PanelPrice->isHidden() ? QString() : button->lblCount->text();
        }
        return QString();
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return badgeOf() == QStringLiteral("3"); }));
    // After the add, the box is back at 1.
    EXPECT_EQ(panel->AmountTickets(), 1);
    bool inOrder = false;
    // Any order line carrying the clicked type id counts.
    for (int row = 0; row < module->TableOrderDetails->recordCount(); ++row)
        inOrder = inOrder || module->TableOrderDetails->valueAt(row, QStringLiteral("TicketTypeId")).toInt() == ticketTypeId;
    EXPECT_TRUE(inOrder);
}

} // namespace
