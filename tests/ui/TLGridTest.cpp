/*
 * Tests the TTLGrid widget bound to an in-memory table of four shows. The behaviour covered is
 * clicks, Enter and arrow keys after a user sort, the header's three-step sort cycle, reselecting
 * the last clicked key after a rebind, column widths saved and loaded through the bind options'
 * callbacks, the stretched last column, column batches, refresh in place, given field lists, the
 * row procedure and per-column filters. The fixture fills the table, names and shows the grid, and
 * binds through options(), whose callbacks record every load and save in fields the tests check.
 * Real mouse and key events are sent at cell and header coordinates, so the grid must be shown and
 * laid out.
 */
#include "ui/TLGridModel.h"
#include "ui/TLGrids.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace {

// Counts the events of one type an object receives.
class EventCount : public QObject {
public:
    // The filter is installed in the constructor, so only events sent after this object exists are
    // counted.
    EventCount(QObject *watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        // Returning false passes every event on, so counting never changes what the watched object
        // does.
        return false;
    }

private:
    QEvent::Type m_type;
};

// Builds one record in the field order fillShows declares: Id, Title, Price as a Currency value,
// Start. Some tests pass an invalid QVariant as the start of a show without a date.
QVariantList show(int id, const char *title, qint64 cents, const QVariant &start)
{
    return {id, QString::fromUtf8(title), QVariant::fromValue(Currency::fromCents(cents)), start};
}

// A small programme: ids, titles whose text order differs from their case-blind order,
// amounts whose text order differs from their value order, and dates out of order.
void fillShows(MemTable &table)
{
    // Several tests call fillShows again on a bound table to refill it, so it starts from
    // clearFields and ends with the same four fields each time.
    table.clearFields();
    table.addField("Id", FieldType::Integer);
    table.addField("Title", FieldType::String, 100);
    table.addField("Price", FieldType::Currency);
    table.addField("Start", FieldType::DateTime);
    table.open();
    // The expected ids below follow from these rows. Case-blind title order is 2, 4, 1, 3. Price
    // order (200, 900, 1250, 10000) is 4, 2, 1, 3. Start order is 4, 2, 1, 3, since id 4 falls in
    // the year before the others.
    table.appendRecord(show(1, "banana", 1250, QDateTime(QDate(2024, 3, 5), QTime(19, 30))));
    table.appendRecord(show(2, "Apple", 900, QDateTime(QDate(2024, 3, 4), QTime(20, 0))));
    table.appendRecord(show(3, "cherry", 10000, QDateTime(QDate(2024, 3, 12), QTime(14, 0))));
    table.appendRecord(show(4, "apple pie", 200, QDateTime(QDate(2023, 12, 31), QTime(23, 0))));
    // Leaves the cursor on id 1, which is the state tests such as the arrow-key test check
    // against.
    table.first();
}

// Builds one entry for the Fields list of the bind options. A tag of -1 is used further down to
// mark a column that gets no filter button.
TTLGridField gridField(const QString &name, const QString &label = {}, int width = 100, Qt::Alignment alignment = {},
                       int tag = 0)
{
    TTLGridField field;
    field.FieldName = name;
    field.DisplayLabel = label;
    field.DisplayWidth = width;
    field.Alignment = alignment;
    field.Tag = tag;
    return field;
}

// One call to SaveAppSettings as captured by options(): the grid id and the full list it was
// given.
struct SavedCall {
    QString gridId;
    QList<TAppSetting> list;
};

class TLGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is filled before the grid is shown. The object name is the id the settings
        // callbacks receive, as the width tests check against "GridShowList".
        fillShows(table);
        grid.setObjectName("GridShowList");
        grid.resize(700, 300);
        grid.show();
    }

    TTLGridBindOptions options()
    {
        TTLGridBindOptions o;
        // Returns saved as it is at the moment of the call, so a test must set saved before it
        // binds. The counter lets tests check that the list is loaded only once.
        o.LoadAppSettings = [this](const QString &id) {
            ++loads;
            loadedFor = id;
            return saved;
        };
        // Each save is appended rather than kept as the last one, so a test can check that a whole
        // drag produced exactly one save.
        o.SaveAppSettings = [this](const QString &id, const QList<TAppSetting> &list) { saves.append({id, list}); };
        // With "Id" as key field the grid remembers the clicked record's id in LastKeyValue.
        // Without a stretched last column, widths stay exactly as set.
        o.KeyFields = "Id";
        o.StretchLastColumn = false;
        return o;
    }

    void bind() { grid.BindGrid(&table, options()); }

    // Every test binds all fields, so grid columns are the model's columns.
    QPoint cellCentre(int column, int row) { return grid.visualRect(grid.model()->index(row, column)).center(); }

    // Clicks the Title column of the given view row, a spot that lies inside the cell whatever the
    // sort.
    void clickRow(int row) { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, row)); }

    void clickHeader(int column)
    {
        QHeaderView *header = grid.horizontalHeader();
        // Ten pixels into the section keeps the click inside the section and away from its edges,
        // so it counts as a sort click rather than the start of a resize.
        const int x = header->sectionViewportPosition(column) + 10;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    QStringList column(int column)
    {
        QStringList texts;
        // CellText reads by view row, so the list follows the displayed order after any sort or
        // filter.
        for (int row = 0; row < grid.RowCount(); ++row)
            texts.append(grid.CellText(column, row));
        return texts;
    }

    MemTable table;
    TTLGrid grid;
    QList<TAppSetting> saved;
    QList<SavedCall> saves;
    int loads = 0;
    QString loadedFor;
};

// --- A click after the user sorted lands on the clicked record --------------------------

struct SortedClickCase {
    const char *description;
    int column;          // 1 Title, 2 Price, 3 Start
    int headerClicks;    // 1 ascending, 2 descending
    // A row as displayed after the sort, not the table's row number.
    int viewRow;
    int expectedId;
};

// Lets gtest name a failing case by its description instead of dumping the struct's bytes.
void PrintTo(const SortedClickCase &c, std::ostream *os) { *os << c.description; }

class TLGridSortedClickTest : public TLGridTest, public ::testing::WithParamInterface<SortedClickCase> {};

TEST_P(TLGridSortedClickTest, MovesTheTableToTheClickedRecord)
{
    const SortedClickCase c = GetParam();
    bind();
    // Per the sort cycle, one header click sorts ascending and two sort descending.
    for (int i = 0; i < c.headerClicks; ++i)
        clickHeader(c.column);
    // Created after the header clicks, so the spy sees only the cell click below.
    QSignalSpy clicks(&grid, &TTLGrid::CellClick);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(c.column, c.viewRow));

    // The table must land on the record shown at the clicked view row, not on the table row of
    // that number. For example, with titles ascending view row 1 is "apple pie", id 4, while table
    // row 1 is id 2.
    EXPECT_EQ(table.asInteger("Id"), c.expectedId);
    EXPECT_EQ(grid.LastKeyValue.toInt(), c.expectedId);
    ASSERT_EQ(clicks.size(), 1);
    // The second argument of CellClick is the view row; the first is the column.
    EXPECT_EQ(clicks[0][1].toInt(), c.viewRow);
    EXPECT_EQ(grid.CellText(0, c.viewRow), QString::number(c.expectedId));
}

// Example: "amounts ascending last" clicks view row 3 of price order 4, 2, 1, 3, and so expects id
// 3, the 10000 show.
INSTANTIATE_TEST_SUITE_P(
    Sorts, TLGridSortedClickTest,
    ::testing::Values(
        SortedClickCase{"titles ascending ignore case", 1, 1, 0, 2},
        SortedClickCase{"titles ascending second", 1, 1, 1, 4},
        SortedClickCase{"titles descending", 1, 2, 0, 3},
        // By text "100,00" would come before "12,50" and "2,00": amounts sort by value.
        SortedClickCase{"amounts ascending", 2, 1, 0, 4},
        SortedClickCase{"amounts descending", 2, 2, 0, 3},
        SortedClickCase{"amounts ascending last", 2, 1, 3, 3},
        // By text "di 05-03-24" would not be in time order.
        SortedClickCase{"dates ascending", 3, 1, 0, 4},
        SortedClickCase{"dates descending", 3, 2, 0, 3}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST_F(TLGridTest, EnterOnTheSelectedRowActsAsAClickOnItAfterASort)
{
    bind();
    clickHeader(2);   // price ascending: 4, 2, 1, 3
    grid.setFocus();
    // Row 2 in price order is id 1, the 1250 show, so Enter must move the table there and report
    // column 0, row 2 as a click would.
    grid.SelectRow(2);
    QSignalSpy clicks(&grid, &TTLGrid::CellClick);

    QTest::keyClick(&grid, Qt::Key_Return);

    EXPECT_EQ(table.asInteger("Id"), 1);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 0);
    EXPECT_EQ(clicks[0][1].toInt(), 2);
    EXPECT_EQ(grid.LastRowClicked(), 2);
}

TEST_F(TLGridTest, ArrowKeysMoveTheSelectionButNotTheTable)
{
    bind();
    table.first();
    grid.setFocus();
    grid.SelectRow(0);
    // Down moves only the current index. The table stays on id 1 because only a click or Enter
    // moves it.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(table.asInteger("Id"), 1);
}

TEST_F(TLGridTest, WithoutKeyAClickStillMovesTheTableAndIsReported)
{
    TTLGridBindOptions o = options();
    // Without key fields a click still moves the table to the record at the view row, but no key
    // is kept, so LastKeyValue stays invalid.
    o.KeyFields.clear();
    grid.BindGrid(&table, o);
    clickHeader(1);
    QSignalSpy clicks(&grid, &TTLGrid::CellClick);

    clickRow(3);   // titles ascending: Apple, apple pie, banana, cherry

    EXPECT_EQ(table.asString("Title"), "cherry");
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_FALSE(grid.LastKeyValue.isValid());
}

// --- Sort cycle ----------------------------------------------------------------------------

TEST_F(TLGridTest, HeaderClicksCycleAscendingDescendingAndBackToTheTablesOrder)
{
    bind();
    // Before any header click the view shows the table's own record order.
    const QStringList unsorted = column(1);
    ASSERT_EQ(unsorted, (QStringList{"banana", "Apple", "cherry", "apple pie"}));

    clickHeader(1);
    EXPECT_EQ(column(1), (QStringList{"Apple", "apple pie", "banana", "cherry"}));
    // Both the grid and its header's sort mark report the sorted column.
    EXPECT_EQ(grid.GridHeader()->sortMarkSection(), 1);
    EXPECT_EQ(grid.SortOrder(), Qt::AscendingOrder);

    clickHeader(1);
    // Descending is the reverse of the case-blind ascending order, so "Apple" comes last.
    EXPECT_EQ(column(1), (QStringList{"cherry", "banana", "apple pie", "Apple"}));
    EXPECT_EQ(grid.SortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(grid.GridHeader()->sortMarkOrder(), Qt::DescendingOrder);

    // The third click ends the sort: SortColumn is -1, the header shows no mark and the rows are
    // back in the table's order.
    clickHeader(1);
    EXPECT_EQ(column(1), unsorted);
    EXPECT_EQ(grid.SortColumn(), -1);
    EXPECT_EQ(grid.GridHeader()->sortMarkSection(), -1);
}

TEST_F(TLGridTest, ClickingAnotherColumnStartsItAscending)
{
    bind();
    clickHeader(1);
    clickHeader(1);
    // After two clicks on Title leave it descending, a click on Price starts that column at
    // ascending instead of carrying on the cycle; price order gives ids 4, 2, 1, 3.
    clickHeader(2);
    EXPECT_EQ(grid.SortColumn(), 2);
    EXPECT_EQ(grid.SortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(column(0), (QStringList{"4", "2", "1", "3"}));
}

TEST_F(TLGridTest, SortingSwitchedOffIgnoresHeaderClicks)
{
    bind();
    // With sorting off, a header click leaves no sort column and the rows stay in table order.
    grid.setSortingOn(false);
    clickHeader(1);
    EXPECT_EQ(grid.SortColumn(), -1);
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4"}));
}

TEST_F(TLGridTest, TheUserSortSurvivesARebind)
{
    bind();
    clickHeader(2);
    clickHeader(2);
    // After the refill and rebind, the descending price sort still applies: 10000, 1250, 900, 200
    // gives ids 3, 1, 2, 4.
    fillShows(table);
    bind();
    EXPECT_EQ(grid.SortColumn(), 2);
    EXPECT_EQ(column(0), (QStringList{"3", "1", "2", "4"}));
}

// --- Reselect by key after a rebind --------------------------------------------------------

TEST_F(TLGridTest, TheLastClickedRecordIsSelectedAgainAfterARebindThatMovedIt)
{
    bind();
    // Clicking the cherry row keeps its key, 3, in LastKeyValue.
    clickRow(2);   // id 3
    ASSERT_EQ(grid.LastKeyValue.toInt(), 3);

    // The answer comes back in another order, with a row more in front.
    table.emptyDataSet();
    table.appendRecord(show(7, "new", 100, QDateTime(QDate(2024, 1, 1), QTime(10, 0))));
    table.appendRecord(show(3, "cherry", 10000, QDateTime(QDate(2024, 3, 12), QTime(14, 0))));
    table.appendRecord(show(1, "banana", 1250, QDateTime(QDate(2024, 3, 5), QTime(19, 30))));
    table.first();
    // The grid looks key 3 up in the new data and finds it at row 1, behind id 7. It makes that
    // row current and selected, rather than row 2 where the click was.
    bind();

    ASSERT_TRUE(grid.currentIndex().isValid());
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.CellText(0, grid.currentIndex().row()), "3");
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(1, {}));
}

TEST_F(TLGridTest, ReselectFollowsTheUserSort)
{
    bind();
    clickHeader(2);   // price ascending: 4, 2, 1, 3
    clickRow(0);      // id 4
    fillShows(table);
    // The kept price sort is applied before the key is looked up, so id 4 is found again at view
    // row 0.
    bind();
    EXPECT_EQ(grid.CellText(0, grid.currentIndex().row()), "4");
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(TLGridTest, NoRowIsSelectedWhenTheLastKeyIsGoneAndEnterActsOnTheFirstRow)
{
    bind();
    // Unsorted, view row 3 is id 4, which the new data below does not contain.
    clickRow(3);   // id 4
    table.emptyDataSet();
    table.appendRecord(show(1, "banana", 1250, QVariant()));
    table.appendRecord(show(2, "Apple", 900, QVariant()));
    // Key 4 is missing from the two new rows, so nothing is selected, though row 0 becomes the
    // current index.
    bind();
    EXPECT_TRUE(grid.selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // Enter reaches the first row of the new data, never the fourth row clicked before.
    QSignalSpy clicks(&grid, &TTLGrid::CellClick);
    // The table is moved to its last record first, so the check below shows that Enter moved it
    // back to id 1 at row 0.
    table.last();
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.first().at(1).toInt(), 0);
    EXPECT_EQ(table.asInteger("Id"), 1);
}

// --- Column widths ---------------------------------------------------------------------------

TEST_F(TLGridTest, DraggingAColumnEdgeSavesEveryColumnsWidthUnderTheGridsName)
{
    bind();
    ASSERT_TRUE(saves.isEmpty()) << "binding is no user choice";
    QHeaderView *header = grid.horizontalHeader();
    // The last pixel of the Title section, on its right edge, where a press starts a resize
    // instead of a sort click.
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    const int y = header->height() / 2;

    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 20, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    EXPECT_TRUE(saves.isEmpty()) << "nothing is written while the edge moves";
    // The 40-pixel drag takes Title from 100 to 140. The one save comes on release and holds an
    // entry for each of the four columns: field name, "Visible" and the width as text.
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));

    ASSERT_EQ(saves.size(), 1) << "one save for the whole drag";
    const SavedCall last = saves.last();
    EXPECT_EQ(last.gridId, "GridShowList");
    ASSERT_EQ(last.list.size(), 4);
    EXPECT_EQ(last.list[0], (TAppSetting{"Id", "Visible", "100"}));
    EXPECT_EQ(last.list[1], (TAppSetting{"Title", "Visible", "140"}));
    EXPECT_EQ(last.list[2].Id, "Price");
    EXPECT_EQ(grid.SortColumn(), -1) << "a drag of the edge is no sort click";
}

TEST_F(TLGridTest, SavedWidthsComeBackOnTheNextRunAndAreLoadedOnce)
{
    // Title "150,5" reads with a comma decimal and rounds to 150, and the later Title entry is
    // ignored because the first one wins. Price 20 is raised to the minimum of 50. "Gone" matches
    // no field. Start "abc" is no number, so the field's own width stays.
    saved = {{"Title", "Visible", "150,5"}, {"Price", "Visible", "20"}, {"Gone", "Visible", "300"},
             {"Start", "Visible", "abc"}, {"Title", "Visible", "999"}};
    TTLGridBindOptions o = options();
    o.MaxColumnWidth = 200;
    grid.BindGrid(&table, o);

    EXPECT_EQ(loads, 1);
    EXPECT_EQ(loadedFor, "GridShowList");
    const auto width = [&](int column) { return grid.columnWidth(column); };
    EXPECT_EQ(width(0), 100);   // nothing saved
    EXPECT_EQ(width(1), 150);   // the first entry wins; 150,5 rounds to even
    EXPECT_EQ(width(2), 50);    // at least the minimum
    EXPECT_EQ(width(3), 100);   // no number: the field's own width

    // Clearing saved and binding again still gives 150 with no new load, which shows the first
    // loaded list is kept in memory.
    saved.clear();
    grid.BindGrid(&table, o);
    EXPECT_EQ(loads, 1) << "later binds reuse the list in memory";
    EXPECT_EQ(width(1), 150);
}

TEST_F(TLGridTest, WidthsStayWhenTheTableIsRefilledWithoutARebind)
{
    saved = {{"Title", "Visible", "180"}};
    bind();
    fillShows(table);   // a refill resets the view's columns
    EXPECT_EQ(grid.columnWidth(1), 180);
    EXPECT_EQ(grid.ColumnCaption(1), "Title");
}

// Columns widened by the host reach the view's scroll range at once, not on a timer after
// the next paint (which then costs a repaint of its own), and survive a refill.
TEST_F(TLGridTest, AWiderColumnReachesTheScrollBarAtOnceAndSurvivesARefill)
{
    bind();
    // Four columns of 100 fit in the 700-pixel grid, so there is nothing to scroll yet.
    ASSERT_EQ(grid.horizontalScrollBar()->maximum(), 0);
    // 650 for Title plus three columns of 100 is wider than the viewport. The scroll range must
    // grow without any event processing in between.
    grid.SetColumnMinWidth(1, 650);
    EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0);
    fillShows(table);
    EXPECT_EQ(grid.columnWidth(1), 650);
    EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0);
}

// A batch's widths reach the view once, when the batch ends: the stretched last column that
// the header lays out after them is laid out within the batch too. A resize the header
// reported after the batch would have the view repaint the column on a timer, after the paint.
TEST_F(TLGridTest, TheStretchedLastColumnIsLaidOutWithinTheBatch)
{
    TTLGridBindOptions o = options();
    o.StretchLastColumn = true;
    grid.BindGrid(&table, o);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy resized(grid.horizontalHeader(), &QHeaderView::sectionResized);
    // The logical index of the visually last section, which is the one the header stretches.
    const int last = grid.horizontalHeader()->logicalIndex(grid.horizontalHeader()->count() - 1);
    const int stretchedBefore = grid.horizontalHeader()->sectionSize(last);
    {
        // The batch is a scope object: widths set while it lives reach the view when it is
        // destroyed at the closing brace.
        const TTLGrid::TColumnBatch batch(&grid);
        grid.SetColumnMinWidth(0, grid.columnWidth(0) + 40);
    }
    // The spy counts from before the batch, so no sectionResized signal came at all. The stretched
    // column gave up exactly the 40 pixels that column 0 gained.
    EXPECT_EQ(resized.count(), 0) << "nothing left for the header to report after the batch";
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(last), stretchedBefore - 40) << "the last column gave way";
}

// A stretched last column that needs more room than is left keeps its minimum and the grid
// scrolls sideways; given room, it stretches again. However the header is laid out later (a
// rebind, a refill, a resize), it is never narrowed below what its texts need.
TEST_F(TLGridTest, TheStretchedLastColumnNeverGoesBelowItsMinimum)
{
    TTLGridBindOptions o = options();
    o.StretchLastColumn = true;
    grid.BindGrid(&table, o);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *header = grid.horizontalHeader();
    const int last = header->logicalIndex(header->count() - 1);
    // Sums every section except the stretched one, so the room left for it can be worked out.
    auto others = [&] {
        int width = 0;
        for (int logical = 0; logical < header->count(); ++logical)
            width += logical == last ? 0 : header->sectionSize(logical);
        return width;
    };
    auto scrollRange = [&] {
        // Processing pending events first lets any queued layout reach the scroll bar before its
        // maximum is read.
        QCoreApplication::processEvents();
        return grid.horizontalScrollBar()->maximum();
    };
    // The width the stretched column would get if it just filled the viewport.
    const int room = grid.viewport()->width() - others();
    ASSERT_GT(room, 100);

    // A minimum 80 pixels wider than that room forces the column past the viewport, so the grid
    // must scroll.
    grid.SetColumnMinWidth(grid.ColumnCount() - 1, room + 80);
    EXPECT_EQ(header->sectionSize(last), room + 80);
    EXPECT_GT(scrollRange(), 0);

    // Each lambda lays the header out again in its own way: a rebind, which sets the minimum
    // again, a refill, or a one-pixel resize. After each, the column must keep room + 80 and the
    // grid must still scroll.
    for (const auto &layOutAgain : std::initializer_list<std::function<void()>>{
             [&] { grid.BindGrid(&table, o); grid.SetColumnMinWidth(grid.ColumnCount() - 1, room + 80); },
             [&] { fillShows(table); },
             [&] { grid.resize(grid.width() + 1, grid.height()); }}) {
        layOutAgain();
        EXPECT_EQ(header->sectionSize(last), room + 80);
        EXPECT_GT(scrollRange(), 0);
    }

    // Wide enough: the column fills the room again, and nothing scrolls.
    grid.resize(grid.width() + 200, grid.height());
    // With 200 more pixels the room exceeds the minimum, so the column fills exactly the viewport
    // minus the other sections.
    EXPECT_EQ(header->sectionSize(last), grid.viewport()->width() - others());
    EXPECT_GE(header->sectionSize(last), room + 80);
    EXPECT_EQ(scrollRange(), 0);

    // Narrow again: back to its minimum.
    grid.resize(grid.width() - 200, grid.height());
    EXPECT_EQ(header->sectionSize(last), room + 80);
    EXPECT_GT(scrollRange(), 0);
}

// A grid rebound after every change (the capacities of the current show): the counts change
// in place, and a grid the cashier scrolled sideways stays where it was, its scroll bar up.
TEST_F(TLGridTest, AGridThatRefreshesInPlaceKeepsItsSidewaysScrollOverARefillAndARebind)
{
    // In this mode a rebind updates the rows without a model reset, as the reset count below
    // checks.
    grid.SetRefreshInPlace(true);
    TTLGridBindOptions o = options();
    o.StretchLastColumn = true;
    // The last column's minimum is set to the whole grid width, so the grid keeps a sideways
    // scroll range after every rebind.
    const auto rebind = [&] {
        const TTLGrid::TColumnBatch widths(&grid);
        grid.BindGrid(&table, o);
        grid.SetColumnMinWidth(grid.ColumnCount() - 1, grid.width());
    };
    rebind();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    QScrollBar *bar = grid.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Scrolls to the far end; the checks below require the bar to keep this value through the
    // refill and rebind.
    bar->setValue(bar->maximum());
    const int scrolledTo = bar->value();

    // Counting Hide events catches the bar being hidden even briefly, which isVisible alone at the
    // end would miss.
    EventCount barHides(bar, QEvent::Hide);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    // The counts change: the table is refilled with as many rows, then the grid is bound again.
    table.disableControls();
    table.setRecNo(1);
    table.edit();
    table.setValue("Title", "banana split");
    table.post();
    table.enableControls();
    rebind();
    QCoreApplication::processEvents();

    // The edited text reaches the view with no modelReset and with the bar never hidden or moved.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(barHides.count, 0);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), scrolledTo);
    EXPECT_EQ(grid.CellText(1, 0), "banana split");
}

// In a grid that refreshes in place (bound again after every add), a column batch that leaves
// every column where it stood repaints none of the rows; one that moved a column repaints them.
TEST_F(TLGridTest, AColumnBatchRepaintsTheRowsOnlyWhenAColumnMoved)
{
    grid.SetRefreshInPlace(true);
    bind();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    // Counts viewport paints from this point on, after the first paint has been handled.
    EventCount paints(grid.viewport(), QEvent::Paint);
    const int width = grid.columnWidth(1);
    {
        const TTLGrid::TColumnBatch batch(&grid);
        // Widening and restoring within one batch leaves every column where it stood, so no rows
        // are repainted.
        grid.setColumnWidth(1, width + 40);
        grid.setColumnWidth(1, width);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    {
        const TTLGrid::TColumnBatch batch(&grid);
        // Widening Title by 40 shifts the two columns after it, so the rows must be repainted when
        // the batch ends.
        grid.setColumnWidth(1, width + 40);
    }
    QCoreApplication::processEvents();
    EXPECT_GE(paints.count, 1);
    EXPECT_EQ(grid.columnWidth(1), width + 40);
}

struct WidthTextCase {
    const char *text;
    // std::nullopt where the text does not read as a number.
    std::optional<int> width;
};

void PrintTo(const WidthTextCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class SavedWidthTextTest : public ::testing::TestWithParam<WidthTextCase> {};

TEST_P(SavedWidthTextTest, ReadsTheNumberRoundedTiesToEven)
{
    EXPECT_EQ(TTLGrid::ParseSavedWidth(GetParam().text), GetParam().width);
}

// Ties round to even: "120,5" gives 120 and "121,5" gives 122. Comma and dot both work as decimal
// marks, and in "1.234,5" the dot is a thousands separator, so it reads 1234.5 and rounds to 1234.
// Trailing text such as "px" rejects the whole value.
INSTANTIATE_TEST_SUITE_P(Texts, SavedWidthTextTest,
                         ::testing::Values(WidthTextCase{"120", 120}, WidthTextCase{"120,5", 120},
                                           WidthTextCase{"121,5", 122}, WidthTextCase{"121.5", 122},
                                           WidthTextCase{"99,49", 99}, WidthTextCase{"1.234,5", 1234},
                                           WidthTextCase{"", std::nullopt}, WidthTextCase{"abc", std::nullopt},
                                           WidthTextCase{"12px", std::nullopt}),
                         [](const auto &info) { return testsupport::caseName(info.index, info.param.text); });

// --- Fields, texts and the row procedure -----------------------------------------------------

TEST(TLGridFontTest, CellsAreLaidOutWithoutKerningAndTheGridFollowsTheFontOfItsScreen)
{
    QWidget screen;
    // As a child of screen the grid inherits its font whenever the parent's font changes.
    TTLGrid grid(&screen);
    EXPECT_TRUE(grid.font().styleStrategy() & QFont::PreferNoShaping);

    QFont larger = screen.font();
    larger.setFamily(QStringLiteral("DejaVu Serif"));
    // Both family and point size change, so the checks see the whole font reach the grid and its
    // header, with the grid's style strategy kept.
    larger.setPointSize(larger.pointSize() + 5);
    screen.setFont(larger);
    EXPECT_EQ(grid.font().family(), larger.family());
    EXPECT_EQ(grid.font().pointSize(), larger.pointSize());
    EXPECT_TRUE(grid.font().styleStrategy() & QFont::PreferNoShaping);
    EXPECT_EQ(grid.horizontalHeader()->font().pointSize(), larger.pointSize());
}

TEST_F(TLGridTest, GivenFieldsAreShownInTheirOrderWithTheirCaptionsAndFormats)
{
    TTLGridBindOptions o = options();
    // The list's order differs from the table's and leaves out Id, so the grid shows three columns
    // in this order with these labels.
    o.Fields = {gridField("Start", "Aanvang", 120), gridField("Title", "Titel", 200),
                gridField("Price", "Prijs", 80, Qt::AlignLeft)};
    grid.BindGrid(&table, o);

    ASSERT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.ColumnCaption(0), "Aanvang");
    // logicalIndex(0) is the visually first section, and the model's header text for it is the
    // given label.
    EXPECT_EQ(grid.model()->headerData(grid.horizontalHeader()->logicalIndex(0), Qt::Horizontal).toString(),
              "Aanvang");
    // Row 0 is banana, id 1, so its start cell shows that date and time in the grid's date format.
    EXPECT_EQ(grid.CellText(0, 0), "di 05-03-24 19:30");
    EXPECT_EQ(grid.CellText(1, 0), "banana");
    EXPECT_EQ(grid.CellText(2, 1), Currency::fromCents(900).toDisplayText());
    // The Price column is found by field name in the underlying model, because model columns need
    // not match the grid's visual order.
    const QModelIndex priceCell = grid.model()->index(0, grid.GridModel()->memTableModel()->columnOfField("Price"));
    EXPECT_EQ(priceCell.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

TEST_F(TLGridTest, TheRowProcedureSeesEachRecordAndTheCursorStaysPut)
{
    table.setRecNo(3);
    TTLGridBindOptions o = options();
    QStringList seen;
    QList<int> rows;
    // The procedure runs once per row with the table cursor on that row's record, so it can read
    // the record's fields.
    o.OnDataRow = [&](int row) {
        rows.append(row);
        seen.append(table.asString("Title"));
    };
    grid.BindGrid(&table, o);
    EXPECT_EQ(rows, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(seen, (QStringList{"banana", "Apple", "cherry", "apple pie"}));
    // The cursor is put back on record 3, where it stood before the bind.
    EXPECT_EQ(table.recNo(), 3);
}

TEST_F(TLGridTest, AClosedTableGivesTheColumnsWithoutRows)
{
    // A closed table still defines the columns, but it has no rows to show.
    table.close();
    bind();
    EXPECT_EQ(grid.ColumnCount(), 4);
    EXPECT_EQ(grid.ColumnCaption(3), "Start");
    EXPECT_EQ(grid.RowCount(), 0);
    QSignalSpy clicks(&grid, &TTLGrid::CellClick);
    // A click on the empty viewport hits no cell, so no CellClick is emitted.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(clicks.isEmpty());
}

// --- Per-column filter -------------------------------------------------------------------------

TEST_F(TLGridTest, AColumnFilterKeepsTheMatchingRowsAndClicksStillLandRight)
{
    bind();
    // The filter keeps rows whose Title text is in the list. They stay in table order, so Apple
    // comes before cherry.
    grid.SetColumnFilter(1, {"cherry", "Apple"});
    EXPECT_EQ(column(1), (QStringList{"Apple", "cherry"}));

    // In the filtered view, row 1 is cherry, id 3, which is table row 2.
    clickRow(1);
    EXPECT_EQ(table.asInteger("Id"), 3);

    grid.ClearColumnFilter(1);
    EXPECT_EQ(grid.RowCount(), 4);
}

TEST_F(TLGridTest, FiltersOfSeveralColumnsAllApplyAndSurviveARebind)
{
    // This fifth row shares the title of id 2 and the price of id 1, so only both filters together
    // single out id 5.
    table.appendRecord(show(5, "Apple", 1250, QVariant()));
    bind();
    grid.SetColumnFilter(1, {"Apple"});
    grid.SetColumnFilter(2, {Currency::fromCents(1250).toDisplayText()});
    EXPECT_EQ(column(0), (QStringList{"5"}));

    // Both filters are reapplied after the rebind.
    bind();
    EXPECT_EQ(column(0), (QStringList{"5"}));
    grid.ClearFilters();
    EXPECT_EQ(grid.RowCount(), 5);
}

TEST_F(TLGridTest, TheFilterDropDownOffersTheColumnsTextsAndFiltersOnTheChosenOne)
{
    bind();
    // The price filter leaves only id 2 (900) and id 3 (10000).
    grid.SetColumnFilter(2, {Currency::fromCents(900).toDisplayText(), Currency::fromCents(10000).toDisplayText()});

    // The header's filter button opens the drop-down of its column.
    auto *header = grid.GridHeader();
    // The filter button in Title's header section.
    const QRect button = header->filterButtonRect(1);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_NE(grid.FilterDropDown(), nullptr);
    EXPECT_EQ(grid.SortColumn(), -1) << "the filter button is no sort click";

    QStringList offered;
    QAction *cherry = nullptr;
    for (QAction *action : grid.FilterDropDown()->actions())
        if (!action->isSeparator()) {
            offered.append(action->text());
            if (action->text() == "cherry")
                cherry = action;
        }
    // Only what the other column's filter leaves, in the column's order.
    EXPECT_EQ(offered, (QStringList{"(Alles tonen)", "Apple", "cherry"}));
    ASSERT_NE(cherry, nullptr);
    // Choosing cherry filters Title on top of the price filter, which leaves only id 3.
    cherry->trigger();
    EXPECT_EQ(column(0), (QStringList{"3"}));

    grid.FilterDropDown()->actions().first()->trigger();   // show all of this column again
    EXPECT_EQ(column(0), (QStringList{"2", "3"}));
    grid.FilterDropDown()->close();
}

TEST_F(TLGridTest, AColumnTaggedMinusOneHasNoFilterButton)
{
    TTLGridBindOptions o = options();
    // The tag of -1 on Id is what removes its filter button; Title keeps the default tag and gets
    // a button.
    o.Fields = {gridField("Id", "Id", 100, {}, -1), gridField("Title")};
    grid.BindGrid(&table, o);
    EXPECT_TRUE(grid.GridHeader()->filterButtonRect(grid.GridModel()->memTableModel()->columnOfField("Id")).isEmpty());
    EXPECT_FALSE(grid.GridHeader()->filterButtonRect(grid.GridModel()->memTableModel()->columnOfField("Title")).isEmpty());
    // Switching the drop-down off removes the button from Title as well.
    grid.setFilterDropDown(false);
    EXPECT_TRUE(grid.GridHeader()->filterButtonRect(grid.GridModel()->memTableModel()->columnOfField("Title")).isEmpty());
}

} // namespace
