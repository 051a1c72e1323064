/*
 * Tests DoWithBookmark and ForEachRecord on an in-memory table holding ids 1 to 5. DoWithBookmark
 * runs a callback with controls disabled, then re-enables them and returns the cursor to where it
 * started. ForEachRecord calls its callback once per visible row in index order, then restores the
 * position. Both are checked on a deleted row, a closed table, an empty table and nested walks
 * over two tables.
 */
#include "core/uDataHelper.h"
#include "platform/MemTable.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class DataHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.addField("Id", FieldType::Integer);
        table.addField("Name", FieldType::String, 50);
        table.open();
        for (int id = 1; id <= 5; ++id)
            table.appendRecord({id, QStringLiteral("rij %1").arg(id)});
        // Record numbers count from 1 here, so this lands on id 3, the row every test expects to
        // return to.
        table.setRecNo(3);
    }

    MemTable table;
};

TEST_F(DataHelperTest, DoWithBookmarkReturnsToTheRowAndKeepsControlsQuiet)
{
    // Observers must see no cursor movement, although the callback moves to the last row and back.
    QSignalSpy moved(&table, &MemTable::cursorMoved);
    bool quietInside = false;
    DoWithBookmark(table, [&] {
        quietInside = table.controlsDisabled();
        table.last();
        table.edit();
        table.setValue("Name", "gewijzigd");
        table.post();
    });
    EXPECT_TRUE(quietInside);
    EXPECT_FALSE(table.controlsDisabled());
    EXPECT_EQ(table.asInteger("Id"), 3);
    // valueAt counts rows from 0, so row 4 is id 5, the row table.last() reached inside the
    // callback.
    EXPECT_EQ(table.valueAt(4, "Name").toString(), "gewijzigd");
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(DataHelperTest, DoWithBookmarkSurvivesTheRowBeingDeleted)
{
    // The row to return to is gone; the helper must still re-enable controls and leave a valid
    // bookmark on a remaining row.
    DoWithBookmark(table, [&] { table.deleteRecord(); });
    EXPECT_FALSE(table.controlsDisabled());
    EXPECT_EQ(table.recordCount(), 4);
    EXPECT_TRUE(table.bookmark().isValid());
}

TEST_F(DataHelperTest, DoWithBookmarkOpensAClosedTable)
{
    table.close();
    bool activeInside = false;
    // A closed table is opened before the callback runs.
    DoWithBookmark(table, [&] { activeInside = table.isActive(); });
    EXPECT_TRUE(activeInside);
}

TEST_F(DataHelperTest, ForEachRecordVisitsEveryVisibleRowInOrderAndReturns)
{
    // The descending index makes the visit order 5 to 1; the cursor started on id 2 and must end
    // there.
    table.setIndexFieldNames("Id:D");
    table.locate("Id", 2);
    QList<int> visited;
    ForEachRecord(table, [&] { visited.append(table.asInteger("Id")); });
    EXPECT_EQ(visited, (QList<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(table.asInteger("Id"), 2);
    EXPECT_FALSE(table.controlsDisabled());

    // With the filter, only the ids above 3 are visible, so only 5 and 4 are visited.
    table.setFilterText("Id > 3");
    table.setFiltered(true);
    visited.clear();
    ForEachRecord(table, [&] { visited.append(table.asInteger("Id")); });
    EXPECT_EQ(visited, (QList<int>{5, 4}));
}

TEST_F(DataHelperTest, ForEachRecordOverNothingCallsNothing)
{
    table.emptyDataSet();
    int calls = 0;
    ForEachRecord(table, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(table.controlsDisabled());
}

TEST_F(DataHelperTest, WalksNestWithoutLosingEitherPosition)
{
    MemTable other;
    other.addField("Id", FieldType::Integer);
    other.open();
    other.appendRecord({10});
    other.appendRecord({20});
    other.first();

    // 5 outer rows times 2 inner rows gives 10 pairs. Each cursor comes back: the table to id 3,
    // other to its first row, id 10.
    int pairs = 0;
    ForEachRecord(table, [&] {
        DoWithBookmark(other, [&] {
            ForEachRecord(other, [&] { ++pairs; });
        });
    });
    EXPECT_EQ(pairs, 10);
    EXPECT_EQ(table.asInteger("Id"), 3);
    EXPECT_EQ(other.asInteger("Id"), 10);
    EXPECT_FALSE(table.controlsDisabled());
    EXPECT_FALSE(other.controlsDisabled());
}

} // namespace
