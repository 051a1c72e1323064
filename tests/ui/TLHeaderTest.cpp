/*
 * Drives a three-column header with simulated mouse input and checks several behaviours: the sort
 * cycle of a column, joining columns with Ctrl, the loading and sorting-off switches, the filler
 * after the last column, splitter resizing, drag reordering and a control that follows a column's
 * width. SetUp builds a fresh 600-pixel header for each test. It holds two columns with field
 * names and one without, each 100 wide, so the filler starts at x 300. Each test acts only through
 * the click, drag and dragSplitter helpers. It reads the outcome from the items' geometry and sort
 * state and from QSignalSpy on the header's signals.
 */
#include "ui/TLHeader.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TLHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 600 wide with three 100-wide items leaves 600 - 3×100 = 300 pixels for the filler, the
        // numbers TheFillerTakesTheRest checks.
        header.resize(600, 30);
        name = header.AddItem("Naam", 100);
        name->setFieldName("name");
        date = header.AddItem("Datum", 100);
        date->setFieldName("date");
        plain = header.AddItem("Zonder veld", 100);
        header.show();
    }

    void click(TTLHeaderItem *item, Qt::KeyboardModifiers modifiers = {})
    {
        // The click lands on the item's centre in item coordinates, with no modifier unless Ctrl
        // is passed.
        QTest::mouseClick(item, Qt::LeftButton, modifiers, item->rect().center());
    }

    // Presses inside the item, drags with the button held and releases at x in header coordinates.
    void drag(TTLHeaderItem *item, int toHeaderX)
    {
        const QPoint start = item->rect().center();
        QTest::mousePress(item, Qt::LeftButton, {}, start);
        // The target is given in header coordinates and turned into item-local ones by subtracting
        // the item's x. For example, name at x 0 dragged to 260 ends at local x 260.
        const QPoint end(toHeaderX - item->x(), start.y());
        // A short 5-pixel move comes first, so the drag starts from beside the press point before
        // it jumps to the target.
        QTest::mouseMove(item, QPoint(start.x() + 5, start.y()));
        QTest::mouseMove(item, end);
        QTest::mouseRelease(item, Qt::LeftButton, {}, end);
    }

    void dragSplitter(QWidget *splitter, int dx)
    {
        // The press lands one pixel in from the splitter's left edge at half its height, so the
        // drag moves the edge by exactly dx.
        const QPoint at(1, splitter->height() / 2);
        QTest::mousePress(splitter, Qt::LeftButton, {}, at);
        QTest::mouseMove(splitter, at + QPoint(dx, 0));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, at + QPoint(dx, 0));
    }

    TTLHeader header;
    TTLHeaderItem *name = nullptr;
    TTLHeaderItem *date = nullptr;
    TTLHeaderItem *plain = nullptr;
};

TEST_F(TLHeaderTest, ClicksCycleAnItemsSortAndReportTheSortOrderText)
{
    // Each update carries the whole sort text as its first argument, and the test reads that text
    // per click.
    QSignalSpy updates(&header, &TTLHeader::OnHeaderSortUpdate);
    click(name);
    EXPECT_EQ(name->SortOrder(), THeaderSortOrder::sohAscending);
    click(name);
    EXPECT_EQ(name->SortOrder(), THeaderSortOrder::sohDescending);
    click(name);
    EXPECT_EQ(name->SortOrder(), THeaderSortOrder::sohNone);
    // Three clicks on one item give three updates: ascending "name;", then descending "name
    // DESC;", then no sort, which gives an empty text.
    ASSERT_EQ(updates.size(), 3);
    EXPECT_EQ(updates[0][0].toString(), "name;");
    EXPECT_EQ(updates[1][0].toString(), "name DESC;");
    EXPECT_EQ(updates[2][0].toString(), "");
}

TEST_F(TLHeaderTest, WithoutCtrlAClickSortsByThatItemAloneWithCtrlItJoins)
{
    click(name);
    // A click without Ctrl on another item drops the sort of every other item.
    click(date);
    EXPECT_EQ(name->SortOrder(), THeaderSortOrder::sohNone);
    EXPECT_EQ(header.BuildSortOrderString(), "date;");

    click(date);
    // Ctrl adds name after date in click order. plain has no field name, so it sits in SortedItems
    // but adds nothing to the text.
    click(name, Qt::ControlModifier);
    click(plain, Qt::ControlModifier);
    EXPECT_EQ(header.BuildSortOrderString(), "date DESC;name;") << "an item without field name adds nothing";
    EXPECT_EQ(header.SortedItems(), (QList<TTLHeaderItem *>{date, name, plain}));

    // A plain click on name, ascending inside the group, moves it on to descending and leaves it
    // as the only sorted item.
    click(name);
    EXPECT_EQ(header.SortedItems(), (QList<TTLHeaderItem *>{name}));
    EXPECT_EQ(date->SortOrder(), THeaderSortOrder::sohNone);
    EXPECT_EQ(plain->SortOrder(), THeaderSortOrder::sohNone);
    EXPECT_EQ(header.BuildSortOrderString(), "name DESC;");
}

TEST_F(TLHeaderTest, WhileLoadingOrWithSortingOffNoSortIsReported)
{
    QSignalSpy updates(&header, &TTLHeader::OnHeaderSortUpdate);
    // While loading, the click still moves the sort order, but no update signal is sent.
    header.setLoading(true);
    click(name);
    EXPECT_EQ(name->SortOrder(), THeaderSortOrder::sohAscending);
    EXPECT_TRUE(updates.isEmpty());
    header.setLoading(false);

    // With sorting off, a click leaves the sort at none.
    header.setSortingEnabled(false);
    QSignalSpy clicks(&header, &TTLHeader::OnItemClick);
    click(date);
    EXPECT_EQ(date->SortOrder(), THeaderSortOrder::sohNone);
    EXPECT_EQ(clicks.size(), 1) << "the click itself is still reported";
}

TEST_F(TLHeaderTest, TheFillerTakesTheRestNeitherSortsNorCanBeRemoved)
{
    EXPECT_EQ(header.Count(), 3);
    // Index 3 is past the three items: the filler is not counted and cannot be reached by index.
    EXPECT_EQ(header.GetHeaderItem(3), nullptr);
    TLastItem *filler = header.LastItem();
    // The filler starts after 3×100 and takes the other 300 of the 600 pixels.
    EXPECT_EQ(filler->x(), 300);
    EXPECT_EQ(filler->width(), 300);

    click(filler);
    EXPECT_EQ(filler->SortOrder(), THeaderSortOrder::sohNone);

    QString error;
    // The filler is refused with an error text. Removing date then moves plain to x 100 and the
    // filler grows to 600 - 2×100 = 400.
    EXPECT_FALSE(header.RemoveItem(filler, &error));
    EXPECT_EQ(error, "You cannot delete a column by default");
    EXPECT_TRUE(header.RemoveItem(date, &error));
    EXPECT_EQ(header.Count(), 2);
    EXPECT_EQ(plain->x(), 100);
    EXPECT_EQ(filler->width(), 400);
}

TEST_F(TLHeaderTest, SplittersSizeTheItemOrItsLeftNeighbourNotBelowTheMinimum)
{
    QSignalSpy resized(&header, &TTLHeader::OnHeaderItemResized);
    // name's right splitter moved +40 gives 100 + 40 = 140, and date moves along to x 140. One
    // resize signal names the item that changed.
    dragSplitter(name->RightSplitter(), 40);
    EXPECT_EQ(name->width(), 140);
    EXPECT_EQ(date->x(), 140);
    ASSERT_EQ(resized.size(), 1);
    EXPECT_EQ(resized[0][0].value<TTLHeaderItem *>(), name);

    // A left splitter sizes the left neighbour. 140 - 200 would be negative, so name stops at
    // MinimalWidth and date follows it.
    dragSplitter(date->LeftSplitter(), -200);
    EXPECT_EQ(name->width(), TTLHeaderItem::MinimalWidth);
    EXPECT_EQ(date->x(), TTLHeaderItem::MinimalWidth);

    // With sizing off, a splitter drag changes no width.
    header.setSizing(false);
    dragSplitter(name->RightSplitter(), 40);
    EXPECT_EQ(name->width(), TTLHeaderItem::MinimalWidth);
}

TEST_F(TLHeaderTest, DraggingAnItemReordersWithoutSorting)
{
    QSignalSpy moved(&header, &TTLHeader::OnRealignItem);
    // The third item spans 200–300, so 260 is past its middle 250. name lands at index 2, x 200,
    // and the signal's second and third arguments are the old and new index.
    drag(name, 260);   // past the middle of the third item
    EXPECT_EQ(header.GetHeaderItem(0), date);
    EXPECT_EQ(header.GetHeaderItem(2), name);
    EXPECT_EQ(name->x(), 200);
    EXPECT_EQ(name->SortOrder(), THeaderSortOrder::sohNone);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][1].toInt(), 0);
    EXPECT_EQ(moved[0][2].toInt(), 2);

    // With drag reorder off, dragging name back to x 10 leaves the order as it was.
    header.setDragReorder(false);
    drag(name, 10);
    EXPECT_EQ(header.GetHeaderItem(2), name);
}

TEST_F(TLHeaderTest, AnAssociatedControlFollowsTheItemsWidth)
{
    QWidget control;
    // Binding the control sets its width at once to the item's 100. A +25 splitter drag then
    // carries it to 125.
    name->setAssociatedControl(&control);
    EXPECT_EQ(control.width(), 100);
    dragSplitter(name->RightSplitter(), 25);
    EXPECT_EQ(control.width(), 125);
}

} // namespace
