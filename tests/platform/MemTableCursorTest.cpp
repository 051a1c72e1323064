/*
 * Exercises MemTable, an in-memory table read through a cursor. The tests cover bof and eof, the
 * Browse, Insert and Edit states with post and cancel, conversion of set values to field types,
 * locate and lookup, sorting by key lists, bookmarks, filters, cursors cloned over shared rows,
 * copying rows out, calculated fields, and the change signals. Row positions given to valueAt and
 * carried by the row signals count visible rows in the current order, while recNo counts from 1.
 * The ProductsTable fixture loads four products with a case-only name clash, a shared price and
 * one null date, which the locate and sort tests rely on.
 */
#include "platform/MemTable.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Products as the shop grid shows them.
class ProductsTable : public ::testing::Test {
protected:
    // The values are given as text ("2.50", ISO dates) and appendRecord converts them to each
    // field's type. Rows 2 and 4 share a price and differ only in the case of their names, and row
    // 3 has a null Changed.
    void SetUp() override
    {
        table.addField("Id", FieldType::Integer);
        table.addField("Name", FieldType::String, 50);
        table.addField("Price", FieldType::Currency);
        table.addField("Active", FieldType::Boolean);
        table.addField("Changed", FieldType::DateTime);
        table.open();
        table.appendRecord({1, "Cola", "2.50", true, "2026-03-01T10:00:00"});
        table.appendRecord({2, "bier", "3.75", false, "2026-03-02T10:00:00"});
        table.appendRecord({3, "Água", "1.00", true, QVariant()});
        table.appendRecord({4, "Bier", "3.75", true, "2026-03-01T09:00:00"});
        table.first();
    }

    // Reads Id for each visible row in the current order, so the result reflects both the sort and
    // the filter of the table passed in.
    QList<int> ids(const MemTable &t) const
    {
        QList<int> result;
        for (int row = 0; row < t.recordCount(); ++row)
            result.append(t.valueAt(row, "Id").toInt());
        return result;
    }
    QList<int> ids() const { return ids(table); }

    MemTable table{"TableShopProducts"};
};

TEST(MemTableBasics, EmptyAndClosedTablesAreHarmless)
{
    MemTable table;
    EXPECT_FALSE(table.isActive());
    EXPECT_EQ(table.state(), DataSetState::Inactive);
    // Open does nothing on a table with no fields. Every later call must then be a no-op or report
    // failure, not crash.
    table.open();                               // no fields: stays closed
    EXPECT_FALSE(table.isActive());
    table.first();
    table.next();
    table.append();
    EXPECT_FALSE(table.appendRecord({1}));
    EXPECT_FALSE(table.edit());
    EXPECT_EQ(table.recordCount(), 0);
    // An empty table is at both bof and eof at once, with recNo 0.
    EXPECT_TRUE(table.bof());
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(table.recNo(), 0);
    EXPECT_FALSE(table.value("Id").isValid());
    EXPECT_FALSE(table.locate("Id", 1));

    table.addField("Id", FieldType::Integer);
    table.open();
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(table.state(), DataSetState::Browse);
    EXPECT_TRUE(table.bof() && table.eof());
    EXPECT_EQ(table.recNo(), 0);
}

TEST_F(ProductsTable, CursorFollowsTheBofEofRules)
{
    // Right after first, bof is already true even though no move past the start was attempted.
    EXPECT_TRUE(table.bof());
    EXPECT_FALSE(table.eof());
    EXPECT_EQ(table.recNo(), 1);
    table.next();
    EXPECT_FALSE(table.bof());
    EXPECT_EQ(table.recNo(), 2);
    table.last();
    EXPECT_TRUE(table.eof());
    // last itself sets eof, and next at the last row keeps it set without moving.
    table.next();                               // at eof: stays on the last row
    EXPECT_EQ(table.recNo(), 4);
    EXPECT_TRUE(table.eof());
    table.prior();
    EXPECT_FALSE(table.eof());
    EXPECT_EQ(table.recNo(), 3);
    table.first();
    // prior on the first row stays put and keeps bof set.
    table.prior();
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.recNo(), 1);

    int visited = 0;
    for (table.first(); !table.eof(); table.next())
        ++visited;
    // next onto the last row leaves eof false, and only the following next sets it. That is why
    // the loop visits all four rows, not three.
    EXPECT_EQ(visited, 4);
    EXPECT_TRUE(table.setRecNo(2));
    EXPECT_EQ(table.asInteger("Id"), 2);
    // recNo counts from 1, so 5 is past the four rows. The call fails and the cursor stays where
    // it was.
    EXPECT_FALSE(table.setRecNo(5));
    EXPECT_EQ(table.recNo(), 2);
}

TEST_F(ProductsTable, DeleteMovesToTheNextRowOrTheNewLast)
{
    table.setRecNo(2);
    table.deleteRecord();
    // After a delete the cursor lands on the row that moved up, so recNo stays 2 while Id changes
    // from 2 to 3.
    EXPECT_EQ(table.asInteger("Id"), 3);
    EXPECT_EQ(table.recNo(), 2);
    table.last();
    table.deleteRecord();
    EXPECT_EQ(table.asInteger("Id"), 3);
    // Deleting the last row moves the cursor to the new last row and sets eof.
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(ids(), (QList<int>{1, 3}));

    // The usual loop that deletes some rows while walking.
    table.emptyDataSet();
    for (int id = 1; id <= 6; ++id)
        table.appendRecord({id, "x", "1", id % 2 == 0});
    table.first();
    // deleteRecord itself advances the cursor, so the loop only calls next for rows it keeps.
    // Deleting 6, the last row, sets eof and ends the loop.
    while (!table.eof()) {
        if (table.asBoolean("Active"))
            table.deleteRecord();
        else
            table.next();
    }
    EXPECT_EQ(ids(), (QList<int>{1, 3, 5}));
    while (!table.isEmpty())
        table.deleteRecord();
    EXPECT_TRUE(table.bof() && table.eof());
    EXPECT_EQ(table.recNo(), 0);
}

TEST_F(ProductsTable, AppendInsertEditPostCancel)
{
    table.setRecNo(2);
    // insert places the new row in front of the current one, here between Id 1 and Id 2.
    table.insert();
    EXPECT_EQ(table.state(), DataSetState::Insert);
    EXPECT_TRUE(table.setValue("Id", "10"));    // converted to the field's type
    EXPECT_TRUE(table.setValue("Price", 0.1));
    EXPECT_EQ(table.value("Id"), QVariant(10));
    EXPECT_TRUE(table.post());
    EXPECT_EQ(ids(), (QList<int>{1, 10, 2, 3, 4}));
    EXPECT_EQ(table.recNo(), 2);
    // 0.1 is stored as raw 1000, so one raw step of Currency is a ten-thousandth.
    EXPECT_EQ(table.asCurrency("Price"), Currency::fromRaw(1000));

    table.append();
    table.setValue("Id", 11);
    // Cancelling an append drops the new row and returns the cursor to the row it came from, Id
    // 10.
    table.cancel();
    EXPECT_EQ(table.state(), DataSetState::Browse);
    EXPECT_EQ(table.recordCount(), 5);
    EXPECT_EQ(table.asInteger("Id"), 10);

    table.append();
    table.setValue("Id", 12);
    table.next();                               // scrolling posts the edit
    EXPECT_EQ(table.state(), DataSetState::Browse);
    EXPECT_EQ(ids(), (QList<int>{1, 10, 2, 3, 4, 12}));

    table.first();
    EXPECT_TRUE(table.edit());
    table.setValue("Name", "Cola Zero");
    // valueAt reads the stored row, so a pending edit is not visible through it until post.
    EXPECT_EQ(table.valueAt(0, "Name").toString(), "Cola");   // not yet posted
    table.cancel();
    EXPECT_EQ(table.asString("Name"), "Cola");
    table.edit();
    table.setValue("Name", "Cola Zero");
    table.post();
    EXPECT_EQ(table.valueAt(0, "Name").toString(), "Cola Zero");
}

TEST_F(ProductsTable, SetValueNeedsEditStateAndAReadableValue)
{
    // In Browse state setValue fails; edit or insert must come first.
    EXPECT_FALSE(table.setValue("Id", 5));
    table.edit();
    EXPECT_FALSE(table.setValue("Id", "five"));
    EXPECT_FALSE(table.setValue("Nope", 1));
    // Text that does not parse as the field's type is refused, leaving the field unchanged.
    EXPECT_FALSE(table.setValue("Changed", "yesterday"));
    EXPECT_TRUE(table.setValue("Id", QVariant()));
    EXPECT_TRUE(table.isNull("Id"));
    table.post();
    // A null integer reads as 0 through the typed reader.
    EXPECT_EQ(table.asInteger("Id"), 0);
}

TEST(MemTableValues, ConversionsAndTypedReads)
{
    MemTable table;
    table.addField("I", FieldType::Integer);
    table.addField("L", FieldType::LargeInt);
    table.addField("S", FieldType::String);
    table.addField("B", FieldType::Boolean);
    table.addField("F", FieldType::Float);
    table.addField("C", FieldType::Currency);
    table.addField("D", FieldType::DateTime);
    table.addField("J", FieldType::Json);
    // A declared default fills the field when a row is appended, before any setValue.
    table.setFieldDefault("B", false);
    table.open();
    table.append();
    EXPECT_EQ(table.value("B"), QVariant(false));      // declared default
    EXPECT_TRUE(table.isNull("I"));
    EXPECT_EQ(table.asString("I"), "");
    EXPECT_EQ(table.asInteger("I"), 0);
    EXPECT_EQ(table.asCurrency("C"), Currency());
    EXPECT_FALSE(table.asDateTime("D").isValid());

    table.setValue("I", "12");
    table.setValue("L", QVariant(qint64(1) << 40));
    table.setValue("S", 1.5);
    table.setValue("B", "true");
    table.setValue("F", "2.25");
    // 0.1 + 0.2 is slightly above 0.3 as a double. Rounding to four decimals gives raw 3000, and
    // its text is "0.3" with no trailing zeros.
    table.setValue("C", 0.1 + 0.2);                     // a double, rounded to four decimals once
    table.setValue("D", QDateTime(QDate(2026, 12, 12), QTime(20, 0), Qt::UTC));
    table.setValue("J", QVariantMap{{"a", 1}});
    table.post();

    EXPECT_EQ(table.value("I").typeId(), QMetaType::Int);
    EXPECT_EQ(table.asInteger("I"), 12);
    EXPECT_EQ(table.asLargeInt("L"), qint64(1) << 40);
    EXPECT_EQ(table.asString("S"), "1.5");
    // A Boolean stored from the text "true" reads back as text "True".
    EXPECT_EQ(table.asString("B"), "True");
    EXPECT_TRUE(table.asBoolean("B"));
    EXPECT_DOUBLE_EQ(table.asFloat("F"), 2.25);
    EXPECT_EQ(table.asCurrency("C"), Currency::fromRaw(3000));
    EXPECT_EQ(table.asString("C"), "0.3");
    // The wall clock is kept; nothing is converted between UTC and local time.
    EXPECT_EQ(table.asDateTime("D"), QDateTime(QDate(2026, 12, 12), QTime(20, 0)));
    EXPECT_EQ(table.asDateTime("D").timeSpec(), Qt::LocalTime);
    // A map in a Json field reads back as compact JSON text.
    EXPECT_EQ(table.asString("J"), "{\"a\":1}");
    EXPECT_EQ(table.asInteger("F"), 2);                 // a typed read converts across types
    // 2.25 as Currency is raw 22500.
    EXPECT_EQ(table.asCurrency("F"), Currency::fromRaw(22500));
}

TEST_F(ProductsTable, LocateAndLookupWithOptions)
{
    // Matching is exact and case-sensitive by default.
    EXPECT_FALSE(table.locate("Name", "BIER"));
    // The case-insensitive search stops at the first match in visible order: "bier" (Id 2) comes
    // before "Bier" (Id 4).
    EXPECT_TRUE(table.locate("Name", "BIER", LocateOption::CaseInsensitive));
    EXPECT_EQ(table.asInteger("Id"), 2);
    // A partial key matches as a prefix but stays case-sensitive, so "Bi" finds "Bier" and skips
    // "bier".
    EXPECT_TRUE(table.locate("Name", "Bi", LocateOption::PartialKey));
    EXPECT_EQ(table.asInteger("Id"), 4);
    // Several fields must all match; Id 2 shares the price but is not active, so Id 4 is found.
    EXPECT_TRUE(table.locate({"Price", "Active"}, {"3.75", true}));
    EXPECT_EQ(table.asInteger("Id"), 4);
    EXPECT_TRUE(table.locate("Changed", QVariant()));   // null finds null
    EXPECT_EQ(table.asInteger("Id"), 3);
    EXPECT_FALSE(table.locate("Name", "Fanta"));
    EXPECT_EQ(table.asInteger("Id"), 3);                // a failed locate leaves the cursor
    EXPECT_FALSE(table.locate("Nope", 1));

    table.first();
    // lookup matches like locate but returns another field's value and leaves the cursor alone, as
    // the recNo check below confirms.
    EXPECT_EQ(table.lookup({"Id"}, {"4"}, "Name").toString(), "Bier");
    EXPECT_FALSE(table.lookup({"Id"}, {99}, "Name").isValid());
    EXPECT_EQ(table.recNo(), 1);
}

TEST_F(ProductsTable, SortByKeysDescendingNullsFirstStable)
{
    ASSERT_TRUE(table.locate("Id", 3));
    // Keys are separated by semicolons and ":D" makes a key descending. Price 3.75 comes first,
    // and its tie is broken by Name ordinally, where "Bier" (capital B) sorts before "bier".
    ASSERT_TRUE(table.setIndexFieldNames("Price:D;Name"));
    EXPECT_EQ(ids(), (QList<int>{4, 2, 1, 3}));         // ordinal: "Bier" < "bier"
    // Sorting keeps the cursor on the same record, whose position becomes 4.
    EXPECT_EQ(table.asInteger("Id"), 3);                // the cursor stays on its record
    EXPECT_EQ(table.recNo(), 4);

    // Field names match regardless of case, and ":N" compares text case-insensitively. The
    // "bier"/"Bier" tie keeps insertion order, and "Água" sorts after "Cola".
    ASSERT_TRUE(table.setIndexFieldNames("name:N"));
    EXPECT_EQ(ids(), (QList<int>{2, 4, 1, 3}));         // case-insensitive ties keep insertion order
    ASSERT_TRUE(table.setIndexFieldNames("Changed"));
    // Null sorts before every date, and descending reverses the whole order, nulls included.
    EXPECT_EQ(ids(), (QList<int>{3, 4, 1, 2}));         // null first
    ASSERT_TRUE(table.setIndexFieldNames("Changed:D"));
    EXPECT_EQ(ids(), (QList<int>{2, 1, 4, 3}));
    EXPECT_FALSE(table.setIndexFieldNames("Nope"));
    // A key list naming an unknown field is refused and the previous order stays in force.
    EXPECT_EQ(table.indexFieldNames(), "Changed:D");
    // An empty key list restores insertion order.
    ASSERT_TRUE(table.setIndexFieldNames(""));
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4}));
}

TEST_F(ProductsTable, SortedTableKeepsOrderThroughEditsAndAppends)
{
    table.setIndexFieldNames("Price;Id");
    EXPECT_EQ(ids(), (QList<int>{3, 1, 2, 4}));
    // In a sorted table an appended row goes straight to its sorted place: 2.00 sits between 1.00
    // and 2.50, and the cursor follows it.
    table.appendRecord({5, "Thee", "2.00", true});
    EXPECT_EQ(ids(), (QList<int>{3, 5, 1, 2, 4}));
    EXPECT_EQ(table.asInteger("Id"), 5);
    ASSERT_TRUE(table.locate("Id", 3));
    table.edit();
    table.setValue("Price", "9");
    // Posting a changed sort key moves the row (9.00 goes last), and the cursor moves with it.
    table.post();
    EXPECT_EQ(ids(), (QList<int>{5, 1, 2, 4, 3}));
    EXPECT_EQ(table.asInteger("Id"), 3);
    EXPECT_EQ(table.recNo(), 5);
}

TEST_F(ProductsTable, BookmarksSurviveSortFilterAndOtherRows)
{
    ASSERT_TRUE(table.locate("Id", 2));
    // A bookmark names a record, not a position, so sorting and inserting rows must not break it.
    const Bookmark bookmark = table.bookmark();
    ASSERT_TRUE(bookmark.isValid());
    table.setIndexFieldNames("Name:D");
    table.first();
    table.insert();
    table.setValue("Id", 9);
    table.post();
    ASSERT_TRUE(table.gotoBookmark(bookmark));
    EXPECT_EQ(table.asInteger("Id"), 2);

    table.setFilterText("Active = true");
    table.setFiltered(true);
    // While its record is filtered out a bookmark is invalid (Id 2 is inactive). It becomes usable
    // again once the filter is off.
    EXPECT_FALSE(table.bookmarkValid(bookmark));
    EXPECT_FALSE(table.gotoBookmark(bookmark));
    table.setFiltered(false);
    EXPECT_TRUE(table.gotoBookmark(bookmark));
    table.deleteRecord();
    // Deleting the record invalidates the bookmark for good, and a default Bookmark is never
    // valid.
    EXPECT_FALSE(table.bookmarkValid(bookmark));
    EXPECT_FALSE(table.gotoBookmark(bookmark));
    EXPECT_FALSE(table.gotoBookmark(Bookmark{}));
}

TEST_F(ProductsTable, ClonedCursorSharesRowsButNotCursorFilterOrSort)
{
    MemTable clone;
    // The clone shares the table's fields and rows and opens with them, but keeps its own cursor,
    // sort and filter.
    clone.cloneCursor(table);
    EXPECT_TRUE(clone.isActive());
    EXPECT_EQ(clone.fieldCount(), 5);
    clone.setIndexFieldNames("Id:D");
    clone.setFilterText("Active = true");
    clone.setFiltered(true);
    EXPECT_EQ(ids(clone), (QList<int>{4, 3, 1}));
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4}));

    table.setRecNo(3);                                  // Id 3
    clone.last();                                       // Id 1
    clone.append();
    clone.setValue("Id", 7);
    clone.setValue("Active", true);
    clone.post();
    // A row appended through the clone appears in both cursors, each in its own order and filter.
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 7}));
    EXPECT_EQ(ids(clone), (QList<int>{7, 4, 3, 1}));
    EXPECT_EQ(table.asInteger("Id"), 3);                // the other cursor stays on its record
    EXPECT_EQ(clone.asInteger("Id"), 7);

    table.first();
    // A delete through the original also removes the row from the clone, whose cursor stays on Id
    // 7.
    table.deleteRecord();                               // Id 1, the clone's last row
    EXPECT_EQ(ids(clone), (QList<int>{7, 4, 3}));
    EXPECT_EQ(clone.asInteger("Id"), 7);
    ASSERT_TRUE(table.locate("Id", 2));
    table.edit();
    table.setValue("Active", true);
    table.post();
    // Activating Id 2 through the original makes it pass the clone's filter, and it appears in the
    // clone at once.
    EXPECT_EQ(ids(clone), (QList<int>{7, 4, 3, 2}));

    table.emptyDataSet();
    EXPECT_EQ(clone.recordCount(), 0);
    table.close();
    // Closing the table also closes the clone.
    EXPECT_FALSE(clone.isActive());
}

TEST_F(ProductsTable, CopyFromTakesVisibleRows)
{
    table.setFilterText("Active = true");
    table.setFiltered(true);
    table.setIndexFieldNames("Id:D");
    MemTable copy;
    // copyFrom takes the fields and only the visible rows, in visible order: the active rows
    // sorted by Id descending. The copy opens on its first row.
    copy.copyFrom(table);
    EXPECT_EQ(copy.fieldCount(), 5);
    EXPECT_EQ(ids(copy), (QList<int>{4, 3, 1}));
    EXPECT_EQ(copy.recNo(), 1);
    copy.first();
    copy.edit();
    copy.setValue("Name", "changed");
    copy.post();
    // The copy owns its rows, so editing it leaves the source unchanged; the source's first
    // visible row is still Id 4, "Bier".
    EXPECT_EQ(table.valueAt(0, "Name").toString(), "Bier");   // its own rows

    MemTable narrow;
    narrow.addField("name", FieldType::String);
    narrow.addField("Extra", FieldType::Integer);
    // With false the target keeps its own fields. Fields are matched by name regardless of case,
    // and a target field with no match stays null.
    narrow.copyFrom(table, false);
    EXPECT_EQ(narrow.fieldCount(), 2);
    EXPECT_EQ(narrow.recordCount(), 3);
    EXPECT_EQ(narrow.valueAt(0, "name").toString(), "Bier");
    EXPECT_FALSE(narrow.valueAt(0, "Extra").isValid());
}

// Chosen visible rows, in the order asked, into the target's own fields: a field of another
// type is converted, one without a source gets its default.
TEST_F(ProductsTable, CopyRowsFromTakesChosenRowsAndFieldsInTheGivenOrder)
{
    table.setFilterText("Active = true");
    table.setFiltered(true);
    table.setIndexFieldNames("Id:D");                    // visible: 4, 3, 1
    table.setRecNo(2);

    MemTable view;
    view.addField("Price", FieldType::Currency);
    view.addField("Ident", FieldType::LargeInt);
    view.addField("Label", FieldType::String);
    view.addField("Fresh", FieldType::Boolean);
    view.addField("Extra", FieldType::Integer);
    // The calculated field is computed by the handler, never copied.
    view.addCalculatedField("Twice", FieldType::Currency);
    view.setFieldDefault("Fresh", true);
    view.setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue("Twice", QVariant::fromValue(record.asCurrency("Price") * 2));
    });
    MemTable clone;
    clone.cloneCursor(view);
    QSignalSpy reset(&view, &MemTable::dataReset);
    QSignalSpy inserted(&view, &MemTable::rowInserted);
    QSignalSpy activated(&view, &MemTable::activeChanged);
    QSignalSpy cloneReset(&clone, &MemTable::dataReset);

    const int price = table.fieldIndex("Price"), id = table.fieldIndex("Id"), name = table.fieldIndex("Name");
    // Row numbers are positions among the source's visible rows (4, 3, 1), so 2 is Id 1 and 0 is
    // Id 4, taken twice; 9 and -1 are skipped. Field indexes map by position to the target's
    // fields: Fresh gets -1 and so its default, and Extra has no entry and stays null.
    view.copyRowsFrom(table, {2, 0, 9, -1, 0}, {price, id, name, -1});

    ASSERT_TRUE(view.isActive());
    ASSERT_EQ(view.recordCount(), 3);                    // out-of-range rows skipped
    EXPECT_EQ(view.recNo(), 1);
    EXPECT_EQ(clone.recordCount(), 3);
    // The view is opened and refilled with one dataReset, also seen by its clone, and no per-row
    // rowInserted.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(cloneReset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(activated.count(), 1);
    const QList<QVariantList> expected = {
        {QVariant::fromValue(*Currency::parse("2.50")), qint64(1), "Cola", true, QVariant(), QVariant::fromValue(Currency::fromUnits(5))},
        {QVariant::fromValue(*Currency::parse("3.75")), qint64(4), "Bier", true, QVariant(), QVariant::fromValue(*Currency::parse("7.5"))},
        {QVariant::fromValue(*Currency::parse("3.75")), qint64(4), "Bier", true, QVariant(), QVariant::fromValue(*Currency::parse("7.5"))},
    };
    for (int row = 0; row < 3; ++row) {
        for (int field = 0; field < view.fieldCount(); ++field) {
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(row).arg(view.fieldDef(field).name).toStdString());
            const QVariant value = view.valueAt(row, field);
            EXPECT_EQ(value, expected[row][field]);
            EXPECT_EQ(value.typeId(), expected[row][field].typeId());
        }
    }
    EXPECT_EQ(table.recNo(), 2);                         // the source's cursor stays

    // Its own rows: changing one leaves the source alone.
    view.first();
    view.edit();
    view.setValue("Label", "changed");
    view.post();
    EXPECT_EQ(table.valueAt(0, "Name").toString(), "Bier");

    // Nothing chosen: open and empty, one reset, a pending edit posted first as copyFrom does.
    view.last();
    view.edit();
    view.setValue("Label", "pending");
    // An empty row list still reopens the view, empty with recNo 0. The pending edit is posted
    // first, so the state is Browse, and exactly one more reset is sent.
    view.copyRowsFrom(table, {}, {price});
    EXPECT_TRUE(view.isActive());
    EXPECT_EQ(view.state(), DataSetState::Browse);
    EXPECT_EQ(view.recordCount(), 0);
    EXPECT_EQ(view.recNo(), 0);
    EXPECT_EQ(reset.count(), 2);
}

TEST(MemTableCalc, CalculatedFieldsAreStoredAndSeenByFilterAndSort)
{
    MemTable table;
    table.addField("Count", FieldType::Integer);
    table.addField("Price", FieldType::Currency);
    table.addCalculatedField("Total", FieldType::Currency);
    int runs = 0;
    // runs counts handler calls, so the test can show the handler runs once per stored row.
    table.setCalcFieldsHandler([&runs](MemTable &, CalcRecord &record) {
        ++runs;
        record.setValue("Total", QVariant::fromValue(record.asCurrency("Price") * record.asInteger("Count")));
    });
    table.open();
    table.appendRecord({2, "1.25"});
    table.appendRecord({1, "9.99"});
    table.append();
    table.setValue("Count", 3);
    table.setValue("Price", "0.10");
    table.post();
    // Two appendRecord calls and one post make three runs.
    EXPECT_EQ(runs, 3);
    // 2 × 1.25 = 2.50, raw 25000; the third row is 3 × 0.10 = 0.30, raw 3000.
    EXPECT_EQ(table.valueAt(0, "Total").value<Currency>(), Currency::fromRaw(25000));
    EXPECT_EQ(table.valueAt(2, "Total").value<Currency>(), Currency::fromRaw(3000));

    table.setIndexFieldNames("Total");
    // Sorting by the stored Total puts 0.30, with Count 3, first.
    EXPECT_EQ(table.valueAt(0, "Count").toInt(), 3);
    table.setFilterText("Total > 1");
    table.setFiltered(true);
    // Total > 1 keeps 2.50 and 9.99 and hides 0.30.
    EXPECT_EQ(table.recordCount(), 2);

    table.first();
    table.edit();
    table.setValue("Count", 10);
    // The first visible row is the 2.50 row. Count 10 makes 12.50 (raw 125000), which now sorts
    // after 9.99 at position 1.
    table.post();                                        // recalculated, and re-sorted after 9.99
    EXPECT_EQ(table.valueAt(1, "Total").value<Currency>(), Currency::fromRaw(125000));

    table.setCalcFieldsHandler([](MemTable &, CalcRecord &record) { record.setValue("Total", 0); });
    // Totals are stored, so a new handler takes effect only after an explicit refresh. The filter
    // then re-evaluates and hides every row, since all Totals become 0.
    table.refreshCalculatedFields();
    EXPECT_EQ(table.recordCount(), 0);                   // the filter sees the new values
    table.setFiltered(false);
    EXPECT_EQ(table.valueAt(0, "Total").value<Currency>(), Currency());

    EXPECT_TRUE(table.fillFromJson(QByteArray(R"([{"Count":4,"Price":"0.25","Total":"99"}])"), QString()));
    // A calculated field named in the JSON is ignored; the value comes from the handler, which
    // gives 0.
    EXPECT_EQ(table.valueAt(0, "Total").value<Currency>(), Currency());   // computed, not read
}

TEST_F(ProductsTable, DisabledControlsEmitNothingAndOneResetAtTheEnd)
{
    QSignalSpy resets(&table, &MemTable::dataReset);
    QSignalSpy inserted(&table, &MemTable::rowInserted);
    QSignalSpy moved(&table, &MemTable::cursorMoved);
    table.disableControls();
    // The calls nest, so each disable needs its own enable.
    table.disableControls();
    table.appendRecord({5, "x"});
    table.setIndexFieldNames("Name");
    table.last();
    table.enableControls();
    // One enable of two leaves controls disabled and nothing is sent.
    EXPECT_TRUE(table.controlsDisabled());
    EXPECT_EQ(resets.count(), 0);
    table.enableControls();
    EXPECT_FALSE(table.controlsDisabled());
    // The last enable sends one dataReset covering all the changes made meanwhile, and no
    // individual row or cursor signals.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    table.enableControls();                              // unbalanced: ignored
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(ProductsTable, ChangeSignalsNameTheVisibleRow)
{
    table.setIndexFieldNames("Id:D");                    // 4 3 2 1
    QSignalSpy inserted(&table, &MemTable::rowInserted);
    QSignalSpy removed(&table, &MemTable::rowRemoved);
    QSignalSpy changed(&table, &MemTable::rowChanged);
    QSignalSpy moved(&table, &MemTable::cursorMoved);
    table.appendRecord({0, "zero"});
    ASSERT_EQ(inserted.count(), 1);
    // Id 0 sorts last under Id:D, so the new row is visible row 4 (counted from 0). cursorMoved,
    // by contrast, carries the 1-based recNo, 5.
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 4);
    EXPECT_EQ(moved.last().at(0).toInt(), 5);

    table.setRecNo(2);                                   // Id 3
    table.edit();
    table.setValue("Name", "drie");
    table.post();
    ASSERT_EQ(changed.count(), 1);
    // recNo 2 is visible row 1 counted from 0.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);

    table.edit();
    // Id 10 sorts first under Id:D, so the post is reported as a removal from row 1 and an
    // insertion at row 0, and the cursor follows to recNo 1.
    table.setValue("Id", 10);                            // moves to the top
    table.post();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(inserted.last().at(0).toInt(), 0);
    EXPECT_EQ(table.recNo(), 1);

    table.deleteRecord();
    EXPECT_EQ(removed.last().at(0).toInt(), 0);
}

} // namespace

// A field's number reads what its name reads, row after row, whatever the case the number was
// found with; a number the table does not have reads as the empty value.
TEST_F(ProductsTable, ReadsByFieldNumberAsByName)
{
    // fieldIndex finds a field whatever the case of the name, so "id" and "NAME" give the Id and
    // Name columns.
    const int id = table.fieldIndex("id"), name = table.fieldIndex("NAME"), changed = table.fieldIndex("Changed");
    for (table.first(); !table.eof(); table.next()) {
        EXPECT_EQ(table.asInteger(id), table.asInteger("Id"));
        EXPECT_EQ(table.asString(name), table.asString("Name"));
        EXPECT_EQ(table.asString(id), table.asString("Id"));
        EXPECT_EQ(table.asDateTime(changed), table.asDateTime("Changed"));
    }
    table.first();
    // -1, one past the last field and a far-off number all fall outside the fields. Each must read
    // as the empty value of its type: 0, an empty string or an invalid date.
    for (const int missing : {-1, table.fieldCount(), 99}) {
        EXPECT_EQ(table.asInteger(missing), 0) << missing;
        EXPECT_EQ(table.asString(missing), QString()) << missing;
        EXPECT_FALSE(table.asDateTime(missing).isValid()) << missing;
    }
}
