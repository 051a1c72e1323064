/*
 * Tests how TdmMain handles shows. The pure builders of the ticket type filter text, the category
 * match and the capacities view SQL are checked as tables of cases and against LocalSql. A fixture
 * wired to a fake REST server then loads a show's status, which fills ranks, sections, scan
 * status, capacities and ticket types, rebuilds the capacities view and filters the ticket types
 * by rank, capacity group and category. Further tests cover the show, rank, visitor and promo-code
 * cache of GetTicketTypesOnly, the requests and line refill of UpdateTicketTypeInOrder, and the
 * reset steps. A second fixture built on the order fixture checks that a sold line's type change
 * keeps till-only card data, moves its place to the new capacity group, and is refused when that
 * group is full.
 */
#include "DemoProgramme.h"
#include "DemoResources.h"
#include "DmMainOrderFixture.h"
#include "core/RestClientMain.h"
#include "core/ShowStatusTexts.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "platform/LocalSql.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using testsupport::waitUntil;

namespace {

// ------------------------------------------------------------------ the texts, as tables

struct TicketFilterCase {
    // Used only to name and print the case, through PrintTo and caseName.
    const char *description;
    int hotCapacityGroupId;
    int rankId;
    const char *expected;
};

// Lets gtest print a failing case by its description instead of its raw bytes.
void PrintTo(const TicketFilterCase &c, std::ostream *os) { *os << c.description; }

class TicketTypeFilter : public ::testing::TestWithParam<TicketFilterCase> {};

TEST_P(TicketTypeFilter, TextIsExact)
{
    // Any filter ORs in prio > 1 so types of higher priority always pass; ids of 0 or below add no
    // term, and with neither term the text is empty.
    EXPECT_EQ(TicketTypeFilterText(GetParam().hotCapacityGroupId, GetParam().rankId).toStdString(),
              GetParam().expected);
}

// The last argument names each generated test from its index and description.
INSTANTIATE_TEST_SUITE_P(
    DmMainShows, TicketTypeFilter,
    ::testing::Values(TicketFilterCase{"nothing chosen", 0, 0, ""},
                      TicketFilterCase{"rank only", 0, 4, "((RankId=4)) OR (prio > 1)"},
                      TicketFilterCase{"capacity group only", 3, 0, "((CapacityGroupId=3)) OR (prio > 1)"},
                      TicketFilterCase{"both", 3, 4, "((CapacityGroupId=3) and (RankId=4)) OR (prio > 1)"},
                      TicketFilterCase{"negative values count as none", -1, -7, ""}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

struct CategoryCase {
    const char *description;
    const char *categoryIds;
    int categoryId;
    int prio;
    bool offered;
};

void PrintTo(const CategoryCase &c, std::ostream *os) { *os << c.description; }

class TicketCategory : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(TicketCategory, MatchesTheIdAsAWholeWord)
{
    const CategoryCase &c = GetParam();
    // Ids must match whole: 1 is not found in "12", while comma, semicolon and space all separate
    // ids. An empty list still offers prio 2 and prio 4 in any category, but not prio 3.
    EXPECT_EQ(TicketTypeInCategory(QString::fromLatin1(c.categoryIds), c.categoryId, c.prio), c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    DmMainShows, TicketCategory,
    ::testing::Values(CategoryCase{"listed first", "1,12", 1, 1, true},
                      CategoryCase{"listed last", "1,12", 12, 1, true},
                      CategoryCase{"part of another id", "12", 1, 1, false},
                      CategoryCase{"other separators", "2;3 7", 7, 1, true},
                      CategoryCase{"not listed", "2,3", 4, 1, false},
                      CategoryCase{"product in every category", "", 1, 2, true},
                      CategoryCase{"prio 4 in every category", "", 1, 4, true},
                      CategoryCase{"prio 3 only where listed", "", 1, 3, false}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// Expected tail of the view SQL when reservations count: capacity / free / sold (reserved)
// (locked), summed over every group of each rank.
const char *const TotalWithReservations =
    "CAST(sum(Capacity) as varchar) || \" / \"  || CAST(sum(Capacity-Sold) as varchar) || \" / \" || "
    "CAST(sum(sold) as varchar) || \" (\" || CAST(sum(Reserved) as varchar) || \")\" || \" (\" ||  "
    "CAST(sum(Locked) as varchar) || \")\" as Totaal from TableCapacitiesAvailable group by RankName, "
    "RankSortOrder order by RankSortOrder";
// The same tail without the reserved part.
const char *const TotalWithoutReservations =
    "CAST(sum(Capacity) as varchar) || \" / \"  || CAST(sum(Capacity-Sold) as varchar) || \" / \" || "
    "CAST(sum(sold) as varchar) || \" (\" ||  CAST(sum(Locked) as varchar) || \")\" as Totaal from "
    "TableCapacitiesAvailable group by RankName, RankSortOrder order by RankSortOrder";

TEST(CapacitiesViewSql, ColumnsPerGroupThenTheTotal)
{
    // Each group gets its own capacity / free / sold column through a CASE on CapacityGroupId, its
    // alias carrying a ::VARCHAR(250) suffix; the rank column comes first under the given title.
    const QString sql = BuildCapacitiesViewSql({{1, "Parterre"}, {3, "Rolstoel"}}, true, "Rang");
    const QString expected =
        QStringLiteral("select rankname as \"Rang::VARCHAR(250)\", "
                       "CAST(sum(case when CapacityGroupId = 1 then Capacity end) as varchar) || \" / \" || "
                       "CAST(sum(case when CapacityGroupId = 1 then (Capacity-Sold) end) as varchar) || \" / \" || "
                       "CAST(sum(case when CapacityGroupId = 1 then sold end) as varchar) as \"Parterre::VARCHAR(250)\", "
                       "CAST(sum(case when CapacityGroupId = 3 then Capacity end) as varchar) || \" / \" || "
                       "CAST(sum(case when CapacityGroupId = 3 then (Capacity-Sold) end) as varchar) || \" / \" || "
                       "CAST(sum(case when CapacityGroupId = 3 then sold end) as varchar) as \"Rolstoel::VARCHAR(250)\", ")
        + QString::fromLatin1(TotalWithReservations);
    EXPECT_EQ(sql.toStdString(), expected.toStdString());
    // Only the tail is compared when reservations are left out.
    EXPECT_TRUE(BuildCapacitiesViewSql({{1, "Parterre"}}, false, "Rang").endsWith(TotalWithoutReservations));
}

TEST(CapacitiesViewSql, TheTotalAsFirstWrittenWasNoValidSql)
{
    // The reserved part closed its parenthesis and then ran straight into the locked part.
    MemTable capacities(QStringLiteral("TableCapacitiesAvailable"));
    capacities.addField("rankname", FieldType::String, 20);
    capacities.addField("capacity", FieldType::Integer);
    capacities.addField("sold", FieldType::Integer);
    capacities.addField("reserved", FieldType::Integer);
    capacities.addField("locked", FieldType::Integer);
    capacities.addField("rankSortorder", FieldType::Integer);
    capacities.open();
    // One rank with capacity 10, sold 4, reserved 1 and locked 2: the total reads 10 / 6 / 4 (1)
    // (2), free being 10 - 4.
    capacities.appendRecord({"1e rang", 10, 4, 1, 2, 1});
    LocalSql sql;
    sql.registerTable(QStringLiteral("TableCapacitiesAvailable"), &capacities);
    MemTable result;
    const QString asWritten = QStringLiteral(
        "select rankname as Rang, CAST(sum(Capacity) as varchar) || \" / \"  || CAST(sum(Capacity-Sold) as varchar) "
        "|| \" / \" || CAST(sum(sold) as varchar) || \" (\" || CAST(sum(Reserved) as varchar) || \")\" (\" ||  "
        "CAST(sum(Locked) as varchar) || \")\" as Totaal from TableCapacitiesAvailable group by RankName, "
        "RankSortOrder order by RankSortOrder");
    // The text as first written has no || between ")" and " (", so LocalSql refuses it.
    EXPECT_FALSE(sql.open(asWritten, result));
    // An empty group list still gives a valid query with the total column.
    ASSERT_TRUE(sql.open(BuildCapacitiesViewSql({}, true, "Rang"), result));
    EXPECT_EQ(result.asString("Totaal"), "10 / 6 / 4 (1) (2)");
}

TEST(CapacitiesViewSql, EveryColumnHasANameOfItsOwn)
{
    MemTable capacities(QStringLiteral("TableCapacitiesAvailable"));
    capacities.addField("rankname", FieldType::String, 20);
    capacities.addField("capacityGroupId", FieldType::Integer);
    capacities.addField("capacity", FieldType::Integer);
    capacities.addField("sold", FieldType::Integer);
    capacities.addField("reserved", FieldType::Integer);
    capacities.addField("locked", FieldType::Integer);
    capacities.addField("rankSortorder", FieldType::Integer);
    capacities.open();
    // Four groups of the same rank, each with 10 places and 4 sold, give a total of 40 / 24 / 16
    // with 0 locked.
    for (int group = 1; group <= 4; ++group)
        capacities.appendRecord({"1e rang", group, 10, 4, 0, 0, 1});
    LocalSql sql;
    sql.registerTable(QStringLiteral("TableCapacitiesAvailable"), &capacities);
    MemTable result;
    // Group 1 has no name and falls back to Groep 1. Totaal would clash with the total column, and
    // parterre differs from Parterre only by case, so both get their group id in parentheses. No
    // field name carries the ::VARCHAR(250) part of its alias.
    ASSERT_TRUE(sql.open(BuildCapacitiesViewSql({{1, ""}, {2, "Totaal"}, {3, "Parterre"}, {4, "parterre"}}, false, "Rang"),
                         result));
    QStringList names;
    for (const FieldDef &def : result.fieldDefs())
        names << def.name;
    EXPECT_EQ(names, (QStringList{"Rang", "Groep 1", "Totaal (2)", "Parterre", "parterre (4)", "Totaal"}));
    EXPECT_EQ(result.asString("Totaal"), "40 / 24 / 16 (0)");
}

// ------------------------------------------------------------------ the data module

QByteArray rows(const char *root, const QJsonArray &array)
{
    // Wraps the rows under one root key, the shape fillFromJson reads with that same key.
    return QJsonDocument(QJsonObject{{root, array}}).toJson();
}

class DmMainShows : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        // The demo programme is registered on the fake server before main exists, and the client
        // carries the member's bearer token before main is given it as its REST client.
        registerDemoResources(*server);
        main = std::make_unique<TdmMain>();
        client->setHeader(QStringLiteral("Authorization"),
                          QStringLiteral("Bearer ") + server->state().member.bearerToken);
        setMainRestClient(client.get());
        setMember(true, true, true);
        // Reset to 0 so every test starts without a chosen ticket category.
        CurrentCategoryId = 0;
    }
    void TearDown() override
    {
        // main goes first, so it never outlives the REST client it was given or the server behind
        // it.
        main.reset();
        setMainRestClient(nullptr);
        FakeServerFixture::TearDown();
    }

    void setMember(bool hasRanks, bool hasReservations, bool hasTicketCategories)
    {
        const QJsonObject member{{"Name", "Theater De Demo"},
                                 {"HasRanks", hasRanks},
                                 {"HasReservations", hasReservations},
                                 {"HasTicketCategories", hasTicketCategories}};
        // Member flags are read from a clientMemberEnt object; tests call this again to switch
        // ranks, reservations or ticket categories off.
        ASSERT_TRUE(main->TableMember->fillFromJson(QJsonDocument(QJsonObject{{"clientMemberEnt", member}}).toJson(),
                                                    QStringLiteral("clientMemberEnt")));
    }

    void fillCapacities(const QJsonArray &array)
    {
        ASSERT_TRUE(main->TableCapacitiesAvailable->fillFromJson(rows("c", array), "c"));
    }

    static QJsonObject capacity(int groupId, const char *groupName, const char *rank, int rankSort, int places,
                                int sold, int reserved, int locked)
    {
        // rankId and rankSortorder both take rankSort, so in these rows a rank's id equals its
        // sort position.
        return QJsonObject{{"capacityGroupId", groupId}, {"capacityGroupname", groupName}, {"rankname", rank},
                           {"rankId", rankSort},         {"rankSortorder", rankSort},        {"capacity", places},
                           {"sold", sold},               {"reserved", reserved},             {"locked", locked}};
    }

    QStringList column(MemTable &table, const QString &field) const
    {
        QStringList values;
        // Reads every row by index and turns each value into text for comparison.
        for (int row = 0; row < table.recordCount(); ++row)
            values << table.valueAt(row, field).toString();
        return values;
    }

    QList<int> visibleTicketTypeIds(MemTable &table) const
    {
        QList<int> ids;
        for (int row = 0; row < table.recordCount(); ++row)
            ids << table.valueAt(row, QStringLiteral("TicketTypeId")).toInt();
        return ids;
    }

    // The grand-hall show of today in the demo programme: ranks, sections, categories.
    const FakeShow &grandHallToday() const
    {
        // Picks the first show that starts today in the grand hall; failing that, it records a
        // failure and returns the first show so the test can go on.
        for (const FakeShow &show : server->state().programme.shows) {
            if (show.start.date() == QDate::currentDate() && show.locationId == DemoIds::GrandHall)
                return show;
        }
        ADD_FAILURE() << "no grand hall show today";
        return server->state().programme.shows.first();
    }

    TServerResult loadStatus(int showId, bool isTicket = true)
    {
        std::optional<TServerResult> result;
        // ShowLoadStatus answers later: the busy flag must be set right after the call, and the
        // event loop runs until the callback stores its result. A timeout gives a default
        // TServerResult.
        main->ShowLoadStatus(showId, isTicket, [&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(main->ShowStatusLoadingIsBusy);
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    std::unique_ptr<TdmMain> main;
};

TEST_F(DmMainShows, CapacityViewShowsTotalFreeSoldWithReservedAndLockedCounts)
{
    // Rank 1 totals 220 + 6 = 226 places, (220 - 200) + (6 - 1) = 25 free, 201 sold, 6 reserved
    // and 4 locked. Group names with quotes and :: show that they pass through unchanged as column
    // names.
    fillCapacities({capacity(1, "Parterre", "1e rang", 1, 220, 200, 6, 4),
                    capacity(3, "Loge \"Oost\"", "1e rang", 1, 6, 1, 0, 0),
                    capacity(1, "Parterre", "2e rang", 2, 80, 20, 2, 0),
                    capacity(7, "VIP::INT", "2e rang", 2, 10, 0, 0, 0)});
    ASSERT_TRUE(main->TableScanStatus->fillFromJson(
        rows("s", {QJsonObject{{"scanCount", 120}, {"scanCountForeignTickets", 2}, {"scanCountPeopleExit", 5}}}), "s"));

    main->RebuildCapacitiesView();

    MemTable &view = *main->TableCapacitiesView;
    ASSERT_TRUE(view.isActive());
    QStringList names;
    for (const FieldDef &def : view.fieldDefs())
        names << def.name;
    // Group names become column names exactly as the server sent them.
    EXPECT_EQ(names, (QStringList{"Rang", "Parterre", "Loge \"Oost\"", "VIP::INT", "Totaal"}));
    EXPECT_EQ(column(view, "Rang"), (QStringList{"1e rang", "2e rang"}));
    EXPECT_EQ(column(view, "Parterre"), (QStringList{"220 / 20 / 200", "80 / 60 / 20"}));
    // There is no Loge row on rank 2, so its cell there is empty.
    EXPECT_EQ(column(view, "Loge \"Oost\""), (QStringList{"6 / 5 / 1", ""}));
    EXPECT_EQ(column(view, "Totaal"), (QStringList{"226 / 25 / 201 (6) (4)", "90 / 70 / 20 (2) (0)"}));

    // One column entry per view field; the first, the rank column, is visible when the member has
    // ranks.
    ASSERT_EQ(main->CapacitiesViewColumns.size(), 5);
    EXPECT_TRUE(main->CapacitiesViewColumns.first().Visible);
    // The total label carries the scan status counts: people exit (5, shown with a minus), foreign
    // tickets (2) and scans (120).
    EXPECT_EQ(main->CapacitiesViewColumns.last().Label, "Totaal [-5 | 2 | 120]");

    // TableCapacityGroups gets an Alles entry with Id 0 ahead of the groups, each group once
    // although Parterre has two rows.
    EXPECT_EQ(column(*main->TableCapacityGroups, "Name"), (QStringList{"Alles", "Parterre", "Loge \"Oost\"", "VIP::INT"}));
    EXPECT_EQ(column(*main->TableCapacityGroups, "Id"), (QStringList{"0", "1", "3", "7"}));
}

TEST_F(DmMainShows, WithoutReservationsOrRanksTheViewLeavesThemOut)
{
    setMember(false, false, false);
    fillCapacities({capacity(1, "Parterre", "Vrije plaatsing", 1, 120, 30, 3, 2)});
    main->RebuildCapacitiesView();
    // Without reservations the reserved part is dropped: 120 / 90 / 30 with 2 locked. Without
    // ranks the rank column is hidden.
    EXPECT_EQ(column(*main->TableCapacitiesView, "Totaal"), (QStringList{"120 / 90 / 30 (2)"}));
    ASSERT_FALSE(main->CapacitiesViewColumns.isEmpty());
    EXPECT_FALSE(main->CapacitiesViewColumns.first().Visible);
    // No scan status: the counts read 0.
    EXPECT_EQ(main->CapacitiesViewColumns.last().Label, "Totaal [-0 | 0 | 0]");
}

TEST_F(DmMainShows, NoCapacitiesCloseTheView)
{
    fillCapacities({capacity(1, "Parterre", "1e rang", 1, 10, 1, 0, 0)});
    main->RebuildCapacitiesView();
    ASSERT_TRUE(main->TableCapacitiesView->isActive());
    // An empty capacity list closes both the view and the group table.
    fillCapacities({});
    main->RebuildCapacitiesView();
    EXPECT_FALSE(main->TableCapacitiesView->isActive());
    EXPECT_FALSE(main->TableCapacityGroups->isActive());
}

TEST_F(DmMainShows, LoadingAShowsStatusFillsItsTablesAndFiltersTheTicketTypes)
{
    const FakeShow &show = grandHallToday();
    // Set before loading so the loaded category table can be put back on this category.
    CurrentCategoryId = DemoIds::CategoryDiscount;
    const TServerResult result = loadStatus(show.id);

    EXPECT_FALSE(result.HasError());
    EXPECT_FALSE(main->ShowStatusLoadingIsBusy);
    EXPECT_EQ(CurrentShowId, show.id);
    EXPECT_TRUE(main->CurrentStatusLoadIsTicket);
    const RecordedRequest request = server->requestsFor("ShowStatus").last();
    EXPECT_EQ(request.header("ShowId"), QString::number(show.id));
    // The status request sends the show id and visitor 0 as headers and carries a ForcedKenmerkIds
    // header.
    EXPECT_EQ(request.header("VisitorId"), "0");
    EXPECT_TRUE(request.hasHeader("ForcedKenmerkIds"));

    EXPECT_EQ(column(*main->TableRanks, "Name"), (QStringList{"1e rang", "2e rang"}));
    EXPECT_EQ(main->TableSections->recordCount(), 3);
    EXPECT_EQ(main->TableScanStatus->recordCount(), 1);
    EXPECT_EQ(main->TableCapacitiesAvailable->recordCount(), show.capacities.size());
    EXPECT_EQ(column(*main->TableCapacitiesView, "Rang"), (QStringList{"1e rang", "2e rang"}));
    // The category of the previous choice is current again.
    EXPECT_EQ(main->TableTicketCategories->asInteger("Id"), DemoIds::CategoryDiscount);

    // First rank, discount category: its discount types, the complimentary ticket (prio 4)
    // and the products (prio 2), in SortOrder.
    const int base = show.id * 100;
    // After loading, the filter holds the current rank, the first one.
    EXPECT_EQ(main->TableTicketTypes->filterText(), "((RankId=1)) OR (prio > 1)");
    EXPECT_EQ(visibleTicketTypeIds(*main->TableTicketTypes), (QList<int>{base + 2, base + 3, base + 9, base + 20, base + 21}));
    main->TableTicketTypes->first();
    EXPECT_EQ(main->TableTicketTypes->asCurrency("SalePrice"), Currency::fromCents(2450));
    EXPECT_FALSE(main->TableTicketTypes->asBoolean("IsProduct"));
    main->TableTicketTypes->last();
    EXPECT_TRUE(main->TableTicketTypes->asBoolean("IsProduct"));
}

TEST_F(DmMainShows, RankGroupAndCategoryChoicesNarrowTheTicketTypes)
{
    const FakeShow &show = grandHallToday();
    loadStatus(show.id);
    const int base = show.id * 100;

    // Locating only moves the cursors; TicketTypeSetFilter is what applies them.
    ASSERT_TRUE(main->TableTicketCategories->locate("Id", DemoIds::CategoryRegular));
    ASSERT_TRUE(main->TableRanks->locate("Id", DemoIds::RankSecond));
    main->TicketTypeSetFilter();
    // Types with a priority above 1 (the complimentary ticket, the products) pass any rank.
    EXPECT_EQ(visibleTicketTypeIds(*main->TableTicketTypes),
              (QList<int>{base + 6, base + 8, base + 9, base + 20, base + 21}));

    // Capacity group 2 adds a group term ahead of the rank term, and type 8 drops out.
    main->HotCapacityGroupId = DemoIds::GroupBalcony;
    main->TicketTypeSetFilter();
    EXPECT_EQ(main->TableTicketTypes->filterText(), "((CapacityGroupId=2) and (RankId=2)) OR (prio > 1)");
    EXPECT_EQ(visibleTicketTypeIds(*main->TableTicketTypes), (QList<int>{base + 6, base + 9, base + 20, base + 21}));

    // A member without ticket categories sees every category's types.
    setMember(true, true, false);
    main->HotCapacityGroupId = 0;
    main->TicketTypeSetFilter();
    EXPECT_EQ(visibleTicketTypeIds(*main->TableTicketTypes), (QList<int>{base + 6, base + 7, base + 8, base + 9, base + 20, base + 21}));
}

TEST_F(DmMainShows, WithoutRankOrGroupOnlyTheCategoryFilters)
{
    const FakeShow &show = grandHallToday();
    loadStatus(show.id);
    main->TableRanks->close();
    main->TableTicketCategories->locate("Id", DemoIds::CategoryPackage);
    main->TicketTypeSetFilter();
    // With the rank table closed and no group the filter text is empty, yet the package category
    // still limits the types, so the category is applied apart from the filter text.
    EXPECT_TRUE(main->TableTicketTypes->filterText().isEmpty());
    const int base = show.id * 100;
    EXPECT_EQ(visibleTicketTypeIds(*main->TableTicketTypes), (QList<int>{base + 5, base + 9, base + 20, base + 21}));
}

TEST_F(DmMainShows, AStatusErrorLeavesTheTablesAndStillFinishes)
{
    const FakeShow &show = grandHallToday();
    loadStatus(show.id);
    const QStringList ranks = column(*main->TableRanks, "Name");
    const QString filter = main->TableTicketTypes->filterText();
    // Set before the failing load to show that the filter is not rebuilt when the status load
    // fails.
    main->HotCapacityGroupId = DemoIds::GroupStalls;

    // An unknown show id makes the server answer with an error. The tables loaded before stay, the
    // filter text is unchanged and no control is left disabled.
    const TServerResult result = loadStatus(999999);
    EXPECT_TRUE(result.HasError());
    EXPECT_FALSE(main->ShowStatusLoadingIsBusy);
    EXPECT_EQ(column(*main->TableRanks, "Name"), ranks);
    EXPECT_EQ(main->TableTicketTypes->filterText(), filter);
    EXPECT_FALSE(main->TableTicketTypes->controlsDisabled());
    EXPECT_FALSE(main->TableRanks->controlsDisabled());
}

TEST_F(DmMainShows, RankNamesAreLookedUpWithoutMovingTheCursor)
{
    loadStatus(grandHallToday().id);
    main->TableRanks->last();
    // The lookup leaves TableRanks on its last row; an unknown id and a closed table both give an
    // empty name.
    EXPECT_EQ(main->GetRankName(DemoIds::RankFirst), "1e rang");
    EXPECT_EQ(main->GetRankName(12345), "");
    EXPECT_EQ(main->TableRanks->asInteger("Id"), DemoIds::RankSecond);
    main->TableRanks->close();
    EXPECT_EQ(main->GetRankName(DemoIds::RankFirst), "");
}

TEST_F(DmMainShows, TicketTypesOfAShowAreAskedOncePerShowRankAndVisitor)
{
    const FakeShow &show = grandHallToday();
    const int base = show.id * 100;
    int finished = 0;
    // The first call asks the server. Once answered, it filters to the asked rank and puts the
    // cursor on the asked type.
    main->GetTicketTypesOnly(show.id, base + 2, DemoIds::RankFirst, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(main->TableTicketTypesOnly->asInteger("TicketTypeId"), base + 2);
    EXPECT_EQ(main->TableTicketTypesOnly->filterText(), "rankId = 1");
    EXPECT_FALSE(main->TableTicketTypesOnly->controlsDisabled());

    // Same show, rank and visitor: answered from the table at once.
    main->GetTicketTypesOnly(show.id, base + 4, DemoIds::RankFirst, [&] { ++finished; });
    // finished is 2 without waiting, because the cached rows serve the call at once and only the
    // cursor moves to the new type.
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(main->TableTicketTypesOnly->asInteger("TicketTypeId"), base + 4);
    EXPECT_EQ(server->requestsFor("TicketTypes").size(), 1);

    // Another rank asks again.
    main->GetTicketTypesOnly(show.id, base + 6, DemoIds::RankSecond, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 3; }));
    EXPECT_EQ(server->requestsFor("TicketTypes").size(), 2);
    // The second rank's answer holds types 6 to 8 only.
    EXPECT_EQ(visibleTicketTypeIds(*main->TableTicketTypesOnly), (QList<int>{base + 6, base + 7, base + 8}));

    // After a reset the cache is forgotten.
    main->ResetShowsState();
    main->GetTicketTypesOnly(show.id, base + 6, DemoIds::RankSecond, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 4; }));
    EXPECT_EQ(server->requestsFor("TicketTypes").size(), 3);
}

TEST_F(DmMainShows, AFailedTicketTypesAnswerIsNotTakenForTheNewShow)
{
    const QList<FakeShow> &shows = server->state().programme.shows;
    int finished = 0;
    main->GetTicketTypesOnly(shows.at(0).id, 0, DemoIds::RankFree, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));

    // The second show's answer fails with 500. Its failure must not leave the first show's rows
    // standing as the second show's cache, so the third call asks again, making 3 requests.
    server->script500("TicketTypes");
    main->GetTicketTypesOnly(shows.at(1).id, 0, DemoIds::RankFirst, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    server->clearScripts();

    main->GetTicketTypesOnly(shows.at(1).id, 0, DemoIds::RankFirst, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 3; }));
    EXPECT_EQ(server->requestsFor("TicketTypes").size(), 3);
}

TEST_F(DmMainShows, TicketTypesStillOnTheirWayAreNeverTakenFromTheTable)
{
    const QList<FakeShow> &shows = server->state().programme.shows;
    int finished = 0;
    main->GetTicketTypesOnly(shows.at(0).id, 0, DemoIds::RankFree, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));

    // The next show's answer is on its way; a second call for that show must wait for an
    // answer of its own instead of taking the first show's rows still in the table.
    server->scriptDelay("TicketTypes", 5000);
    main->GetTicketTypesOnly(shows.at(1).id, 0, DemoIds::RankFirst, [&] { ++finished; });
    main->GetTicketTypesOnly(shows.at(1).id, 0, DemoIds::RankFirst, [&] { ++finished; });
    // One pass of the event loop: neither delayed answer is in yet, so only the first call has
    // finished.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
    // After release both pending calls finish, and three requests in all show that the second call
    // sent its own.
    server->releaseDelayedAnswers();
    server->clearScripts();
    ASSERT_TRUE(waitUntil([&] { return finished == 3; }));
    EXPECT_EQ(server->requestsFor("TicketTypes").size(), 3);
}

TEST_F(DmMainShows, ChangingALinesTicketTypeRefillsTheOrderLines)
{
    const FakeShow &show = grandHallToday();
    const int base = show.id * 100;
    QStringList events;
    // OnTicketTypeChanged must fire before the finished callback.
    main->OnTicketTypeChanged = [&] { events << "changed"; };
    main->UpdateTicketTypeInOrder(DemoIds::DemoOrderId, 1, base + 2, Currency::fromCents(2450), Currency::fromCents(100),
                                  0, "ref 1", "", true, [&] { events << "finished"; });
    // The order lines' controls are disabled while the request runs and enabled again when it
    // ends.
    EXPECT_TRUE(main->TableOrderDetails->controlsDisabled());
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (QStringList{"changed", "finished"}));
    EXPECT_FALSE(main->TableOrderDetails->controlsDisabled());

    const RecordedRequest request = server->requestsFor("OrderItemUpdateTicketType").last();
    EXPECT_EQ(request.header("orderId"), QString::number(DemoIds::DemoOrderId));
    EXPECT_EQ(request.header("orderItemId"), "1");
    EXPECT_EQ(request.header("ticketTypeId"), QString::number(base + 2));
    // Amounts go as two-decimal text and the ticket flag as True.
    EXPECT_EQ(request.header("salePrice"), "24.50");
    EXPECT_EQ(request.header("bookingPrice"), "1.00");
    EXPECT_EQ(request.header("externalType"), "0");
    EXPECT_EQ(request.header("externalRef1"), "ref 1");
    EXPECT_EQ(request.header("isTicket"), "True");
    EXPECT_TRUE(request.hasHeader("ForcedKenmerkIds"));
    EXPECT_TRUE(request.header("ForcedKenmerkIds").isEmpty());

    // Newest line first; the changed line now carries the new type and price.
    MemTable &lines = *main->TableOrderDetails;
    // The refill holds the order's two lines, newest first, so the changed item 1 is row 1,
    // checked and grouped under the show's title.
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.valueAt(1, "OrderItemId").toInt(), 1);
    EXPECT_EQ(lines.valueAt(1, "TicketTypeName").toString(), "CJP / Student");
    EXPECT_EQ(lines.valueAt(1, "SalePrice").value<Currency>(), Currency::fromCents(2450));
    EXPECT_TRUE(lines.valueAt(1, "IsChecked").toBool());
    EXPECT_TRUE(lines.valueAt(1, "OrderDetailGroupingTitle").toString().startsWith(show.title + " / "));
}

TEST_F(DmMainShows, ARefusedChangeKeepsTheOrderLines)
{
    const FakeShow &show = grandHallToday();
    int finished = 0;
    main->UpdateTicketTypeInOrder(DemoIds::DemoOrderId, 1, show.id * 100 + 2, Currency::fromCents(2450),
                                  Currency::fromCents(100), 0, "", "", true, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    ASSERT_EQ(main->TableOrderDetails->recordCount(), 2);

    // A ticket type of another show: the server refuses with an error envelope (status 200).
    main->UpdateTicketTypeInOrder(DemoIds::DemoOrderId, 1, 42, Currency::fromCents(100), Currency(), 0, "", "", true,
                                  [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    // The refused change leaves both order lines in place.
    EXPECT_EQ(main->TableOrderDetails->recordCount(), 2);
}

TEST_F(DmMainShows, APromoCodeUnlocksTheTicketTypesOfItsCharacteristic)
{
    const FakeShow &show = grandHallToday();
    const int base = show.id * 100;
    const int spring = base + 10;  // bound to the characteristic of the code VOORJAAR
    const int vip = base + 11;     // bound to that of VIPAVOND
    loadStatus(show.id);
    EXPECT_FALSE(visibleTicketTypeIds(*main->TableTicketTypes).contains(spring));

    std::optional<TServerResult> fetched;
    // Fetching the code's characteristics lets later status loads and ticket type requests include
    // the types bound to them.
    main->FetchCollectionOfActionCodes(QStringLiteral("VOORJAAR"), [&](const TServerResult &r) { fetched = r; });
    ASSERT_TRUE(waitUntil([&] { return fetched.has_value(); }));
    ASSERT_FALSE(fetched->HasError());

    // The status is loaded again because the first load's ticket types were asked without the
    // code.
    loadStatus(show.id);
    const QList<int> offered = visibleTicketTypeIds(*main->TableTicketTypes);
    EXPECT_TRUE(offered.contains(spring));
    EXPECT_FALSE(offered.contains(vip));

    bool finished = false;
    main->GetTicketTypesOnly(show.id, spring, DemoIds::RankFirst, [&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(main->TableTicketTypesOnly->asInteger("TicketTypeId"), spring);
    // Only the fetched code's types are added; VIPAVOND's type stays hidden.
    EXPECT_FALSE(visibleTicketTypeIds(*main->TableTicketTypesOnly).contains(vip));
}

TEST_F(DmMainShows, TicketTypesAskedBeforeAPromoCodeAreAskedAgainAfterIt)
{
    const FakeShow &show = grandHallToday();
    const int spring = show.id * 100 + 10;  // bound to the characteristic of the code VOORJAAR
    int finished = 0;
    main->GetTicketTypesOnly(show.id, spring, DemoIds::RankFirst, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    // Without the code the spring type is not among the answered rows.
    EXPECT_FALSE(visibleTicketTypeIds(*main->TableTicketTypesOnly).contains(spring));

    std::optional<TServerResult> fetched;
    main->FetchCollectionOfActionCodes(QStringLiteral("VOORJAAR"), [&](const TServerResult &r) { fetched = r; });
    ASSERT_TRUE(waitUntil([&] { return fetched.has_value(); }));
    ASSERT_FALSE(fetched->HasError());

    // Same show, rank and visitor, but the promo's characteristic is new: the server is asked.
    main->GetTicketTypesOnly(show.id, spring, DemoIds::RankFirst, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    const QList<RecordedRequest> asked = server->requestsFor("TicketTypes");
    ASSERT_EQ(asked.size(), 2);
    // The new request forces the characteristics of the fetched code.
    EXPECT_EQ(asked.last().header("ForcedKenmerkIds"), main->GetActionCodeKenmerkIds());
    EXPECT_FALSE(main->GetActionCodeKenmerkIds().isEmpty());
    EXPECT_TRUE(visibleTicketTypeIds(*main->TableTicketTypesOnly).contains(spring));
    EXPECT_EQ(main->TableTicketTypesOnly->asInteger("TicketTypeId"), spring);

    // Asked once more with the same code: answered from the table.
    main->GetTicketTypesOnly(show.id, spring, DemoIds::RankFirst, [&] { ++finished; });
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(server->requestsFor("TicketTypes").size(), 2);
}

TEST_F(DmMainShows, TicketTypeTotalsCountTheOrderLinesOfShowAndRank)
{
    const FakeShow &show = grandHallToday();
    loadStatus(show.id);
    int finished = 0;
    // Item 1 of the demo order is changed to type base + 1 before the totals are opened.
    main->UpdateTicketTypeInOrder(DemoIds::DemoOrderId, 1, show.id * 100 + 1, Currency::fromCents(3250),
                                  Currency::fromCents(100), 0, "", "", true, [&] { ++finished; });
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));

    ASSERT_TRUE(main->OpenTicketTypesTotals(show.id, DemoIds::RankFirst));
    MemTable &totals = *main->FDQueryTicketTypesTotals;
    ASSERT_TRUE(totals.locate("TicketTypeId", show.id * 100 + 1));
    // Counts are per ticket type for the given show and rank: type base + 1 counts 2 lines on the
    // first rank and 0 on the second.
    EXPECT_EQ(totals.asInteger("DetailCount"), 2);
    ASSERT_TRUE(totals.locate("TicketTypeId", show.id * 100 + 20));
    EXPECT_EQ(totals.asInteger("DetailCount"), 2);  // products count whatever the rank
    ASSERT_TRUE(main->OpenTicketTypesTotals(show.id, DemoIds::RankSecond));
    ASSERT_TRUE(totals.locate("TicketTypeId", show.id * 100 + 1));
    EXPECT_EQ(totals.asInteger("DetailCount"), 0);

    // The loaded show has three capacity groups.
    ASSERT_TRUE(main->OpenCapgroupNamesInLoadedShow());
    EXPECT_EQ(main->QryCapgroupNamesInLoadedShow->recordCount(), 3);
}

TEST_F(DmMainShows, TheResetStepsCloseTheShowTables)
{
    loadStatus(grandHallToday().id);
    main->HotCapacityGroupId = 2;
    // Together the three reset steps close every show table and drop the chosen capacity group and
    // the view's columns.
    main->CloseShowsCapacityAndTicketInfo();
    main->CloseShowsLoadedRequests();
    main->ResetShowsState();
    for (MemTable *table : {main->TableCapacitiesAvailable, main->TableTicketTypes, main->TableTicketCategories,
                            main->TableRanks, main->TableSections, main->TableScanStatus, main->TableCapacityGroups,
                            static_cast<MemTable *>(main->RestShowStatus), main->TableCapacitiesView})
        EXPECT_FALSE(table->isActive()) << table->name().toStdString();
    EXPECT_EQ(main->HotCapacityGroupId, 0);
    EXPECT_TRUE(main->CapacitiesViewColumns.isEmpty());
}

// ------------------------------------------------------------------ a sold line changes type

class DmMainTicketTypeChange : public ordertest::DmMainOrderFixture {
protected:
    // Unlike the fixture above, this variant stops the test on a timeout and does not check the
    // busy flag.
    void loadStatus(int showId)
    {
        std::optional<TServerResult> result;
        main->ShowLoadStatus(showId, true, [&](const TServerResult &r) { result = r; });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    }

    void changeType(int orderItemId, const FakeTicketType &type)
    {
        bool finished = false;
        // Sends the type's own sale and booking prices, external type 0 and no references for the
        // fixture's current order.
        main->UpdateTicketTypeInOrder(main->CurrentOrderId(), orderItemId, type.id,
                                      Currency::fromCents(type.salePriceCents),
                                      Currency::fromCents(type.bookingPriceCents), 0, QString(), QString(), true,
                                      [&] { finished = true; });
        ASSERT_TRUE(waitUntil([&] { return finished; }));
    }

    QVariant lineValue(int orderItemId, const char *field) const
    {
        // Scans by row index; an absent id gives a null QVariant.
        MemTable &lines = *main->TableOrderDetails;
        for (int row = 0; row < lines.recordCount(); ++row) {
            if (lines.valueAt(row, "OrderItemId").toInt() == orderItemId)
                return lines.valueAt(row, QString::fromLatin1(field));
        }
        return {};
    }
};

// A ticket type change of another line (the voucher choice of the unit-card scan is one) and a
// further add both refill every line from the server's answer; what only the till knows of a
// line whose card was charged (the card flags, the unit amount, its code) stays through both.
// The charged line's own type stays what was paid for.
TEST_F(DmMainTicketTypeChange, AChargedLineStaysChargedThroughTypeChangesAndAdds)
{
    const FakeShow &show = eveningShow();
    const ordertest::Added first = addTickets(show, show.id * 100 + 1, 1);
    ASSERT_FALSE(first.result.HasError()) << first.result.Message.toStdString();
    const ordertest::Added second = addTickets(show, show.id * 100 + 1, 1);
    ASSERT_FALSE(second.result.HasError()) << second.result.Message.toStdString();
    ASSERT_NE(second.orderItemId, first.orderItemId);
    MemTable &lines = *main->TableOrderDetails;
    ASSERT_TRUE(lines.locate(QStringLiteral("OrderItemId"), first.orderItemId));
    // The card fields and code are set on the till's row only, through an edit and post.
    lines.edit();
    lines.setValue(QStringLiteral("InternalCardOk"), true);
    lines.setValue(QStringLiteral("InternalCardIsComplete"), true);
    lines.setValue(QStringLiteral("InternalCardAmountPerUnit"), 250);
    lines.setValue(QStringLiteral("ExternalRef1"), QStringLiteral("VXU-0501-2208"));
    lines.post();
    auto expectCharged = [&] {
        EXPECT_EQ(lineValue(first.orderItemId, "TicketTypeId").toInt(), show.id * 100 + 1);
        EXPECT_TRUE(lineValue(first.orderItemId, "InternalCardOk").toBool());
        EXPECT_TRUE(lineValue(first.orderItemId, "InternalCardIsComplete").toBool());
        EXPECT_EQ(lineValue(first.orderItemId, "InternalCardAmountPerUnit").toInt(), 250);
        EXPECT_EQ(lineValue(first.orderItemId, "ExternalRef1").toString(), QStringLiteral("VXU-0501-2208"));
    };

    // The number of type change requests so far; changing the charged line must send none.
    const qsizetype changes = server->requestsFor("OrderItemUpdateTicketType").size();
    changeType(first.orderItemId, *show.ticketType(show.id * 100 + 2));
    EXPECT_EQ(server->requestsFor("OrderItemUpdateTicketType").size(), changes);
    expectCharged();

    // Changing the other line refills every row from the server's answer, yet the charged line
    // keeps its card data.
    changeType(second.orderItemId, *show.ticketType(show.id * 100 + 2));
    EXPECT_EQ(lineValue(second.orderItemId, "TicketTypeId").toInt(), show.id * 100 + 2);
    expectCharged();

    const ordertest::Added third = addTickets(show, show.id * 100 + 1, 1);
    ASSERT_FALSE(third.result.HasError()) << third.result.Message.toStdString();
    expectCharged();
    // The newly added line has no card data and comes in checked.
    EXPECT_FALSE(lineValue(third.orderItemId, "InternalCardOk").toBool());
    EXPECT_TRUE(lineValue(third.orderItemId, "IsChecked").toBool());
}

TEST_F(DmMainTicketTypeChange, ThePlaceMovesToTheNewGroupAndAFullGroupRefuses)
{
    const FakeShow &show = eveningShow();
    const FakeTicketType &wheelchair = *show.ticketType(show.id * 100 + 4);
    loadStatus(show.id);
    // Places taken in the till per rank and group before anything is added.
    const int stalls = takenInTill(DemoIds::RankFirst, DemoIds::GroupStalls);
    const int wheelchairs = takenInTill(DemoIds::RankFirst, DemoIds::GroupWheelchair);

    const ordertest::Added first = addTickets(show, show.id * 100 + 1, 1);
    ASSERT_FALSE(first.result.HasError()) << first.result.Message.toStdString();
    changeType(first.orderItemId, wheelchair);
    EXPECT_EQ(lineValue(first.orderItemId, "TicketTypeName").toString(), wheelchair.name);
    // The line comes back whole, as the order's lines are loaded.
    EXPECT_EQ(lineValue(first.orderItemId, "Barcode").toString(),
              fakeorders::lineState(server->state(), first.orderItemId).barcode);
    loadStatus(show.id);
    // The new line was added in the stalls and then moved to a wheelchair place, so the stalls
    // count is back where it was and wheelchairs rose by one.
    EXPECT_EQ(takenInTill(DemoIds::RankFirst, DemoIds::GroupStalls), stalls);
    EXPECT_EQ(takenInTill(DemoIds::RankFirst, DemoIds::GroupWheelchair), wheelchairs + 1);

    // With the wheelchair places gone the next change is refused and the line stays as it was.
    FakeCapacity *group = server->state().programme.show(show.id)->capacity(DemoIds::RankFirst, DemoIds::GroupWheelchair);
    // Sold is set so that sold plus locked plus reserved equals capacity, leaving no wheelchair
    // place free.
    group->sold = group->capacity - group->locked - group->reserved;
    const ordertest::Added second = addTickets(show, show.id * 100 + 1, 1);
    ASSERT_FALSE(second.result.HasError()) << second.result.Message.toStdString();
    QStringList refusals;
    // Error results are published through TMsg. The subscription collects their messages and is
    // removed right after the change.
    const int subscription = TMsg::Subscribe<TServerResult>([&](const TServerResult &result) {
        if (result.HasError())
            refusals << result.Message;
    });
    changeType(second.orderItemId, wheelchair);
    TMsg::Unsubscribe<TServerResult>(subscription);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Er is geen plaats meer vrij in Rolstoelplaatsen.")});
    // The refused line keeps its type, and the server still counts it in the stalls.
    EXPECT_EQ(lineValue(second.orderItemId, "TicketTypeId").toInt(), show.id * 100 + 1);
    EXPECT_EQ(takenOnServer(show.id, DemoIds::RankFirst, DemoIds::GroupStalls), stalls + 1);
}

} // namespace
