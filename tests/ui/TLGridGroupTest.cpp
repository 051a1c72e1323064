/*
 * Tests how TTLGrid groups its rows by a table field, using a MemTable of five shows across three
 * halls bound with only Id, Title and Start as columns. Grouping inserts header rows whose text
 * comes from TTLGridGroupModel::GroupText, so grid rows and table rows differ and are translated
 * by DataRowOf and RowOfDataRow. Most tests check that mapping and the visible row list read
 * through rows(). Each test starts from the fixture's filled, shown and bound grid. Several then
 * refill, rebind, filter, sort or edit the table to see that the groups, their open state and
 * hidden columns follow.
 */
#include "ui/TLGridGroupModel.h"
#include "ui/TLGrids.h"
#include "platform/MemTable.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

QVariantList show(int id, const char *title, const char *hall, int day, int hour)
{
    // Builds one record in field order Id, Title, Hall, Start; only the day and the hour of the
    // start vary between shows.
    return {id, QString::fromUtf8(title), QString::fromUtf8(hall), QDateTime(QDate(2026, 12, day), QTime(hour, 0))};
}

void fillShows(MemTable &table, std::initializer_list<QVariantList> shows)
{
    // The fields are cleared first so the helper can refill a table that already has them, as
    // several tests do partway through.
    table.clearFields();
    table.addField("Id", FieldType::Integer);
    table.addField("Title", FieldType::String, 100);
    table.addField("Hall", FieldType::String, 50);
    table.addField("Start", FieldType::DateTime);
    table.open();
    for (const QVariantList &values : shows)
        table.appendRecord(values);
    // Leaves the table on its first record.
    table.first();
}

// Halls in no order, and one hall's shows apart from each other in the table.
void fillHallShows(MemTable &table)
{
    fillShows(table, {show(1, "Hamlet", "Zaal 2", 14, 20), show(2, "Carmen", "Zaal 1", 14, 20),
                      show(3, "Nabucco", "Zaal 2", 15, 20), show(4, "Aida", "Foyer", 15, 14),
                      show(5, "Tosca", "Zaal 2", 16, 20)});
}

TTLGridField widthField(const QString &name, int width = 100)
{
    // Only fields given this way become columns; every other table field is left unshown.
    TTLGridField field;
    field.FieldName = name;
    field.DisplayWidth = width;
    return field;
}

QString header(const char *key, int count, bool open = true)
{
    // The expected header is built by the same GroupText call the grid uses, so tests check the
    // key, the count and the open state, not the wording.
    return TTLGridGroupModel::GroupText(QString::fromUtf8(key), count, open);
}

class TLGridGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillHallShows(table);
        grid.resize(700, 400);
        grid.show();
        bind();
    }

    // The hall has no column of its own: grouping works on any field of the table.
    void bind()
    {
        TTLGridBindOptions options;
        options.KeyFields = "Id";
        // StretchLastColumn off keeps the columns at 40, 100 and 160, so cell rectangles can be
        // compared.
        options.StretchLastColumn = false;
        options.Fields = {widthField("Id", 40), widthField("Title"), widthField("Start", 160)};
        grid.BindGrid(&table, options);
    }

    // Each shown row as the cashier reads it: a header's text, or the title of a show.
    QStringList rows() const
    {
        QStringList shown;
        for (int row = 0; row < grid.RowCount(); ++row)
            shown.append(grid.IsGroupRow(row) ? grid.CellText(0, row) : grid.CellText(1, row));
        return shown;
    }

    void click(int row, int column = 1)
    {
        const QRect cell = grid.CellRect(column, row);
        // An empty rect means the row is not shown, and the assert ends the helper before any
        // click.
        ASSERT_FALSE(cell.isEmpty());
        // The click goes to the viewport at the cell's center, as a user's would.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }

    MemTable table;
    TTLGrid grid;
};

TEST_F(TLGridGroupTest, HeaderRowsShowTheValueAndCountWithGroupsInOrderAndShowsInTableOrder)
{
    grid.GroupByField("Hall");
    // Groups sort by their key text; inside the three-show hall the shows keep table order, ids 1,
    // 3 and 5.
    EXPECT_EQ(rows(), QStringList({header("Foyer", 1), "Aida", header("Zaal 1", 1), "Carmen", header("Zaal 2", 3),
                                   "Hamlet", "Nabucco", "Tosca"}));
    EXPECT_EQ(grid.GroupField(), "Hall");
    // A header row is no record: it maps to no table row, and a record's row is found past it.
    EXPECT_EQ(grid.DataRowOf(0), -1);
    // Row 1 is Aida, data row 3. Hamlet, data row 0, lands on row 5, after three headers, Aida and
    // Carmen.
    EXPECT_EQ(grid.DataRowOf(1), 3);
    EXPECT_EQ(grid.RowOfDataRow(0), 5);
    // Its text reads over the visible columns.
    EXPECT_EQ(grid.CellRect(0, 0).left(), grid.CellRect(0, 1).left());
    // The header's column 0 cell spans from the left of column 0 to the right of column 2 on the
    // record row beneath it.
    EXPECT_EQ(grid.CellRect(0, 0).right(), grid.CellRect(2, 1).right());

    grid.Ungroup();
    // Ungroup drops the headers and restores table order.
    EXPECT_EQ(rows(), QStringList({"Hamlet", "Carmen", "Nabucco", "Aida", "Tosca"}));
}

TEST_F(TLGridGroupTest, DatesGroupByTheirShownTextInTimeOrder)
{
    // The second argument is a display format. The key is the start's text in that format, so
    // shows on one day share a group, while the groups keep the order of their moments.
    grid.GroupByField("Start", "dd-MM-yyyy");
    EXPECT_EQ(rows(), QStringList({header("14-12-2026", 2), "Hamlet", "Carmen", header("15-12-2026", 2), "Nabucco",
                                   "Aida", header("16-12-2026", 1), "Tosca"}));
}

TEST_F(TLGridGroupTest, DatesOutOfOrderGroupInTimeOrderAndATimeInTheFormatKeepsEveryMomentApart)
{
    // The table from the last day to the first, with two moments on one day and one day at
    // two hours.
    fillShows(table, {show(1, "Tosca", "Zaal 2", 16, 20), show(2, "Aida", "Foyer", 15, 14),
                      show(3, "Nabucco", "Zaal 2", 15, 20), show(4, "Carmen", "Zaal 1", 9, 20),
                      show(5, "Hamlet", "Zaal 2", 15, 14)});
    bind();

    grid.GroupByField("Start", "ddd d-M-yyyy");
    // Text order would differ from time order here; the groups still come out earliest first, and
    // within a day the shows keep table order.
    EXPECT_EQ(rows(), QStringList({header("wo 9-12-2026", 1), "Carmen", header("di 15-12-2026", 3), "Aida", "Nabucco",
                                   "Hamlet", header("wo 16-12-2026", 1), "Tosca"}));

    grid.GroupByField("Start", "d-M H:mm");
    // With hours in the format, the day that holds two hours splits into two groups.
    EXPECT_EQ(rows(), QStringList({header("9-12 20:00", 1), "Carmen", header("15-12 14:00", 2), "Aida", "Hamlet",
                                   header("15-12 20:00", 1), "Nabucco", header("16-12 20:00", 1), "Tosca"}));

    // A moment that changes moves its show to the group of its new text.
    table.locate("Id", 5);
    table.edit();
    table.setValue("Start", QDateTime(QDate(2026, 12, 16), QTime(20, 0)));
    table.post();
    // Hamlet lands after Tosca in its new group, because Tosca comes first in the table.
    EXPECT_EQ(rows(), QStringList({header("9-12 20:00", 1), "Carmen", header("15-12 14:00", 1), "Aida",
                                   header("15-12 20:00", 1), "Nabucco", header("16-12 20:00", 2), "Tosca", "Hamlet"}));
}

// Every shown row is the record it shows, whichever way the rows were last moved: the grid
// keeps which record stands on which row between changes of the rows.
TEST_F(TLGridGroupTest, EveryRowMapsToTheRecordItShowsOverSortsFiltersAndChanges)
{
    // Walks every row: headers map to -1, each record row's Title matches the table, and
    // RowOfDataRow maps back to the same row. Rows out of range give -1.
    const auto expectEveryRowItsRecord = [this](const char *after) {
        for (int row = 0; row < grid.RowCount(); ++row) {
            const int dataRow = grid.DataRowOf(row);
            if (grid.IsGroupRow(row)) {
                EXPECT_EQ(dataRow, -1) << after << ", row " << row;
                continue;
            }
            ASSERT_GE(dataRow, 0) << after << ", row " << row;
            EXPECT_EQ(table.valueAt(dataRow, "Title").toString(), grid.CellText(1, row)) << after << ", row " << row;
            EXPECT_EQ(grid.RowOfDataRow(dataRow), row) << after << ", row " << row;
        }
        EXPECT_EQ(grid.DataRowOf(grid.RowCount()), -1) << after;
        EXPECT_EQ(grid.DataRowOf(-1), -1) << after;
    };
    const auto editTitle = [this](int id, const char *title) {
        table.locate("Id", id);
        table.edit();
        table.setValue("Title", QString::fromUtf8(title));
        table.post();
    };

    // Runs the whole sequence once ungrouped and once grouped, refilling and rebinding first so
    // both passes start alike.
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped by hall" : "not grouped");
        fillHallShows(table);
        bind();
        if (grouped)
            grid.GroupByField("Hall");
        else
            grid.Ungroup();
        expectEveryRowItsRecord("the bind");
        grid.SortClick(1);
        expectEveryRowItsRecord("a sort on the titles");
        editTitle(1, "Zauberflöte");   // Hamlet sorts last now
        expectEveryRowItsRecord("a changed title");
        // Filters the Start column to the text shown for data row 2, so only shows with that start
        // remain.
        grid.SetColumnFilter(2, {grid.CellText(2, grid.RowOfDataRow(2))});   // Nabucco's start
        expectEveryRowItsRecord("a filter");
        grid.ClearFilters();
        expectEveryRowItsRecord("the filter cleared");
        // Records added or deleted straight through the table must reach the grid's mapping
        // without any call on the grid.
        table.appendRecord(show(6, "Fidelio", "Zaal 1", 17, 14));
        expectEveryRowItsRecord("a record added");
        table.locate("Id", 2);
        table.deleteRecord();
        expectEveryRowItsRecord("a record deleted");
        grid.ClearSort();
        expectEveryRowItsRecord("the sort cleared");
        fillHallShows(table);
        expectEveryRowItsRecord("a refill");
        table.close();
        EXPECT_EQ(grid.DataRowOf(0), -1) << "a closed table shows no records";
    }
}

TEST_F(TLGridGroupTest, AClickOnAHeaderOpensOrClosesItAndPicksNoRecord)
{
    grid.GroupByField("Hall");
    // CellClick is counted to show that header clicks never emit it.
    QSignalSpy clicks(&grid, &TTLGrid::CellClick);
    // The table is put on Id 1 so the test can see that a header click does not move it.
    table.locate("Id", 1);

    click(4);   // "Zaal 2"
    EXPECT_FALSE(grid.IsGroupExpanded(4));
    EXPECT_EQ(rows(), QStringList({header("Foyer", 1), "Aida", header("Zaal 1", 1), "Carmen",
                                   header("Zaal 2", 3, false)}));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(table.asInteger("Id"), 1) << "the table stays on its record";
    EXPECT_TRUE(grid.selectionModel()->selectedRows().isEmpty());

    click(4);
    EXPECT_TRUE(grid.IsGroupExpanded(4));
    EXPECT_EQ(grid.RowCount(), 8);

    // A show's row still answers as before.
    click(6);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(table.asInteger("Id"), 3);

    // Enter on a header works like a click.
    grid.setCurrentIndex(grid.model()->index(0, 1));
    // Row 0 is the Foyer header: Return toggles it and emits no CellClick.
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_FALSE(grid.IsGroupExpanded(0));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(TLGridGroupTest, CollapseAllClosesEveryGroupAndSelectingARecordOpensItsGroup)
{
    grid.GroupByField("Hall");
    grid.CollapseAllGroups();
    EXPECT_EQ(rows(), QStringList({header("Foyer", 1, false), header("Zaal 1", 1, false), header("Zaal 2", 3, false)}));
    EXPECT_EQ(grid.RowOfDataRow(2), -1) << "a record in a closed group has no row";

    grid.SelectDataRow(2);   // Nabucco
    // SelectDataRow opens the group of data row 2 and selects the record. Nabucco lands on row 4,
    // after two closed headers, the open header and Hamlet.
    EXPECT_EQ(rows(), QStringList({header("Foyer", 1, false), header("Zaal 1", 1, false), header("Zaal 2", 3),
                                   "Hamlet", "Nabucco", "Tosca"}));
    const QModelIndexList selected = grid.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 4);

    grid.ExpandAllGroups();
    EXPECT_EQ(grid.RowCount(), 8);
}

TEST_F(TLGridGroupTest, SortingAnotherColumnSortsWithinEveryGroupAndKeepsTheSelection)
{
    grid.GroupByField("Hall");
    grid.SelectDataRow(0);   // Hamlet
    // Sorting works within each group, while the groups keep their own order, even for a
    // descending sort.
    grid.SortClick(1);       // titles ascending
    EXPECT_EQ(rows(), QStringList({header("Foyer", 1), "Aida", header("Zaal 1", 1), "Carmen", header("Zaal 2", 3),
                                   "Hamlet", "Nabucco", "Tosca"}));
    grid.SortClick(1);       // descending
    EXPECT_EQ(rows(), QStringList({header("Foyer", 1), "Aida", header("Zaal 1", 1), "Carmen", header("Zaal 2", 3),
                                   "Tosca", "Nabucco", "Hamlet"}));
    const QModelIndexList selected = grid.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The selection follows Hamlet's record, not its row, through both sorts.
    EXPECT_EQ(grid.CellText(1, selected.first().row()), "Hamlet");
}

TEST_F(TLGridGroupTest, ClosedGroupsGroupingAndHiddenColumnsSurviveFiltersRefillsAndRebinds)
{
    grid.SetFieldHidden("Id", true);
    grid.GroupByField("Hall");
    // Row 0 is the Foyer header.
    grid.SetGroupExpanded(0, false);   // Foyer

    grid.SetColumnFilter(2, {grid.CellText(2, grid.RowOfDataRow(4))});   // Tosca's start
    // Only Tosca passes the filter: its header counts 1, and the other groups, now empty, show no
    // header.
    EXPECT_EQ(rows(), QStringList({header("Zaal 2", 1), "Tosca"}));
    grid.ClearFilters();
    // Clearing the filter brings Foyer back still closed.
    EXPECT_EQ(rows(), QStringList({header("Foyer", 1, false), header("Zaal 1", 1), "Carmen", header("Zaal 2", 3),
                                   "Hamlet", "Nabucco", "Tosca"}));

    // A refill of the table (a reload of the list) and a rebind keep all of it.
    fillHallShows(table);
    table.appendRecord(show(6, "Fidelio", "Foyer", 17, 14));
    // After the refill, Foyer is still closed and its count follows the added record to 2.
    EXPECT_EQ(rows().first(), header("Foyer", 2, false));
    bind();
    EXPECT_EQ(rows().first(), header("Foyer", 2, false));
    // Column 0 stays hidden after the rebind, so the header's text starts at column 1.
    EXPECT_TRUE(grid.isColumnHidden(0));
    // The first visible column carries the header's text over the rest.
    EXPECT_EQ(grid.CellRect(1, 0).left(), grid.CellRect(1, 1).left());
    EXPECT_EQ(grid.CellRect(1, 0).right(), grid.CellRect(2, 1).right());
}

TEST_F(TLGridGroupTest, ARecordAddedOrChangedLandsInItsGroup)
{
    grid.GroupByField("Hall");
    table.appendRecord(show(6, "Fidelio", "Zaal 1", 17, 14));
    EXPECT_EQ(rows(), QStringList({header("Foyer", 1), "Aida", header("Zaal 1", 2), "Carmen", "Fidelio",
                                   header("Zaal 2", 3), "Hamlet", "Nabucco", "Tosca"}));

    table.locate("Id", 4);   // Aida moves out of the foyer, which then has no shows
    table.edit();
    table.setValue("Hall", "Zaal 1");
    table.post();
    // Aida stands between Carmen and Fidelio in table order, and the Foyer header goes with its
    // last show.
    EXPECT_EQ(rows(), QStringList({header("Zaal 1", 3), "Carmen", "Aida", "Fidelio", header("Zaal 2", 3), "Hamlet",
                                   "Nabucco", "Tosca"}));
}

TEST_F(TLGridGroupTest, RowsTakeTheHostsHeightsAndHeadersTheDefault)
{
    // The callback gets a data row, not a grid row: the record with Id 3 is 50 high and every
    // other record 36.
    grid.SetDataRowHeight([this](int dataRow) { return table.valueAt(dataRow, "Id").toInt() == 3 ? 50 : 36; });
    grid.verticalHeader()->setDefaultSectionSize(30);
    grid.GroupByField("Hall");
    // Row 0 is a header and takes the 30 default.
    EXPECT_EQ(grid.rowHeight(0), 30);
    EXPECT_EQ(grid.rowHeight(grid.RowOfDataRow(2)), 50);
    EXPECT_EQ(grid.rowHeight(grid.RowOfDataRow(0)), 36);

    // Closing and reopening row 4's group rebuilds its rows, so their heights must be asked for
    // again.
    grid.SetGroupExpanded(4, false);
    grid.SetGroupExpanded(4, true);
    EXPECT_EQ(grid.rowHeight(grid.RowOfDataRow(2)), 50) << "rows shown again take their height again";
}

} // namespace
