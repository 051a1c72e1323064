// The visitor search and the visitor's order history against the fake server: what is sent,
// the two lists, where the focus goes, the rights checks, and that a row click takes the key of
// its own record whatever the grid's sorting.

#include "VisitorsFixture.h"

#include "core/uCommon.h"
#include "platform/TMsg.h"
#include "ui/TLGrids.h"
#include "visitors/uFormSearchVisitorsAndOpenOrders.h"
#include "visitors/uFormVisitorOrderHistory.h"

#include <QCheckBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records each order, visitor and new-visitor message the dialog sends, so the tests can check
// what a click chose.
class VisitorSearchDialogTest : public visitorstest::VisitorsFixture {
protected:
    void SetUp() override
    {
        VisitorsFixture::SetUp();
        // Each message adds its id to a list, so a test can also tell when a second message or
        // none came.
        listen<TOrderIdMessage>([this](const TOrderIdMessage &m) { orderIds.append(m.OrderId); });
        listen<TVisitorMessage>([this](const TVisitorMessage &m) { visitorIds.append(m.VisitorId); });
        listen<TNewVisitorMessage>([this](const TNewVisitorMessage &) { ++newVisitors; });
    }

    // Creates the dialog and starts the search with the given text, then waits until loading is
    // done; it uses EXPECT because gtest's ASSERT can only be used in functions returning void.
    TfrmSearchVisitorsAndOpenOrders *search(const QString &text)
    {
        dialog = TFormBase::CreateModalSubForm<TfrmSearchVisitorsAndOpenOrders>(host->get());
        dialog->CustomShow(text);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !dialog->IsLoadDataBusy(); }));
        return dialog;
    }

    // The grid row that shows the record whose field has the value.
    static int rowOf(TTLGrid *grid, const QString &field, const QVariant &value)
    {
        MemTable *table = grid->BindedDataSet();
        for (int row = 0; row < grid->RowCount(); ++row) {
            const int dataRow = grid->DataRowOf(row);
            if (dataRow >= 0 && table->valueAt(dataRow, field) == value)
                return row;
        }
        return -1;
    }

    // The pointer goes null once the dialog is deleted, so the tests accept either null or
    // closing.
    QPointer<TfrmSearchVisitorsAndOpenOrders> dialog;
    QList<int> orderIds;
    QList<int> visitorIds;
    int newVisitors = 0;
};

TEST_F(VisitorSearchDialogTest, BlankSearchSendsNothingAndLeavesTheDialogUsable)
{
    login();
    // Whitespace only counts as blank: no request, no busy mask, no Yes button, and the focus
    // stays in the search box.
    search(QStringLiteral("   "));
    EXPECT_EQ(requestCount("GetVisitorsAndOpenOrders"), 0);
    EXPECT_TRUE(dialog->btnNo->isEnabled());
    EXPECT_FALSE(dialog->IsBusyMaskShown());
    EXPECT_FALSE(dialog->btnYes->isVisible());
    EXPECT_EQ(dialog->focusWidget(), dialog->tbSearch);
}

TEST_F(VisitorSearchDialogTest, OrdersAndVisitorsFoundFocusTheOrders)
{
    login();
    search(QStringLiteral("Jansen"));
    const RecordedRequest request = server->requestsFor(QStringLiteral("GetVisitorsAndOpenOrders")).front();
    EXPECT_EQ(request.header(QStringLiteral("searchstring")), QStringLiteral("Jansen"));
    // The "only actual" check box starts ticked, so True goes out.
    EXPECT_EQ(request.header(QStringLiteral("getonlyActualData")), QStringLiteral("True"));
    ASSERT_TRUE(dialog->GridOrders->isVisible());
    ASSERT_TRUE(dialog->GridVisitors->isVisible());
    EXPECT_FALSE(dialog->lblOrdersNothing->isVisible());
    EXPECT_GT(dialog->GridOrders->RowCount(), 0);
    // When both lists have results, the orders list gets the focus.
    EXPECT_EQ(dialog->focusWidget(), dialog->GridOrders);
    // The hidden columns are there for the colour and the visitor, not for the eye.
    EXPECT_TRUE(dialog->GridOrders->isColumnHidden(dialog->GridOrders->ColumnOfCaption(QStringLiteral("Bez. nr"))));
    EXPECT_GE(dialog->GridOrders->ColumnOfCaption(QStringLiteral("Stat")), 0);
}

TEST_F(VisitorSearchDialogTest, OnlyVisitorsFocusTheVisitorsAndNothingFoundTheBox)
{
    login();
    search(QStringLiteral("berg"));
    // With no orders found, the orders grid gives way to its nothing-found label, and the focus
    // goes to the visitors list.
    EXPECT_FALSE(dialog->GridOrders->isVisible());
    EXPECT_TRUE(dialog->lblOrdersNothing->isVisible());
    ASSERT_TRUE(dialog->GridVisitors->isVisible());
    EXPECT_EQ(dialog->focusWidget(), dialog->GridVisitors);
    const int column = dialog->GridVisitors->ColumnOfCaption(QStringLiteral("Achternaam"));
    ASSERT_GE(column, 0);
    EXPECT_EQ(dialog->GridVisitors->CellText(column, 0), QStringLiteral("Berg, van den"));
    EXPECT_EQ(dialog->GridVisitors->CellText(dialog->GridVisitors->ColumnOfCaption(QStringLiteral("Voornaam")), 0),
              QStringLiteral("Jan"));

    dialog->tbSearch->setText(QStringLiteral("zzzonbekend"));
    // Return in the search box starts a new search, just like the search button.
    QTest::keyClick(dialog->tbSearch, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestCount("GetVisitorsAndOpenOrders") == 2 && !dialog->IsLoadDataBusy(); }));
    EXPECT_TRUE(dialog->lblOrdersNothing->isVisible());
    EXPECT_TRUE(dialog->lblVisitorsNothing->isVisible());
    EXPECT_FALSE(dialog->GridVisitors->isVisible());
    // The focus goes back to the search box with the text selected, so the next thing typed
    // replaces it.
    EXPECT_EQ(dialog->focusWidget(), dialog->tbSearch);
    EXPECT_EQ(dialog->tbSearch->selectedText(), QStringLiteral("zzzonbekend"));

    // The check box goes along.
    dialog->cbOnlyActual->setChecked(false);
    QTest::mouseClick(dialog->btnSearch, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestCount("GetVisitorsAndOpenOrders") == 3; }));
    // The unticked box is sent as False.
    EXPECT_EQ(server->lastRequest().header(QStringLiteral("getonlyActualData")), QStringLiteral("False"));
}

TEST_F(VisitorSearchDialogTest, AClickTakesTheRowsOwnKeyEvenWhenSorted)
{
    login();
    search(QStringLiteral("a"));
    ASSERT_TRUE(dialog->GridVisitors->isVisible());
    ASSERT_GT(dialog->GridVisitors->RowCount(), 2);
    // Sorted by last name, the first cell of the first row is no longer the first record.
    dialog->GridVisitors->setSortingOn(true);
    dialog->GridVisitors->SortClick(dialog->GridVisitors->ColumnOfCaption(QStringLiteral("Achternaam")));
    const int row = rowOf(dialog->GridVisitors, QStringLiteral("Id"), 503);
    ASSERT_GE(row, 0);
    // The argument is the view row that rowOf found, not a record index.
    dialog->VisitorRowClicked(row);
    EXPECT_EQ(visitorIds, QList<int>{503});
    // A chosen row closes the dialog: it is either already deleted or in the middle of closing.
    EXPECT_TRUE(dialog.isNull() || dialog->IsClosing());
}

TEST_F(VisitorSearchDialogTest, AnOrderClickLoadsThatOrderAndCloses)
{
    login();
    search(QStringLiteral("Jansen"));
    ASSERT_TRUE(dialog->GridOrders->isVisible());
    const int row = rowOf(dialog->GridOrders, QStringLiteral("OrderId"), 9801);
    ASSERT_GE(row, 0);
    // The click is aimed at the middle of the title cell inside the grid's viewport, just as a
    // real mouse click would be.
    QTest::mouseClick(dialog->GridOrders->viewport(), Qt::LeftButton, {},
                      dialog->GridOrders->CellRect(dialog->GridOrders->ColumnOfCaption(QStringLiteral("Titel")), row).center());
    EXPECT_EQ(orderIds, QList<int>{9801});
    EXPECT_TRUE(dialog.isNull() || dialog->IsClosing());
}

TEST_F(VisitorSearchDialogTest, ReplacingTheVisitorOfAnActiveOrderNeedsTheRight)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    // The loaded visitor's cart gets a line, which makes it the active transaction the message
    // refers to.
    cartWithLine(3);
    search(QStringLiteral("berg"));
    // Row 0 of the "berg" search is visitor 505, as the next test shows.
    dialog->VisitorRowClicked(0);
    // Without the right, exactly one message appears, no visitor message is sent, and the dialog
    // stays open.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front()->Text().startsWith(QStringLiteral("In een actieve transactie kan de bezoeker niet")));
    EXPECT_TRUE(visitorIds.isEmpty());
    EXPECT_FALSE(dialog.isNull());
    EXPECT_FALSE(dialog->IsClosing());
}

TEST_F(VisitorSearchDialogTest, WithTheRightTheVisitorIsReplaced)
{
    // The right is given to the user at login; with it, the replacement goes through without a
    // message.
    login(QStringLiteral("kassa"), {QStringLiteral("CanEditTicketTypeAndPriceDirectlyTillora")});
    loadVisitor(DemoHistoryVisitorId);
    cartWithLine(3);
    search(QStringLiteral("berg"));
    dialog->VisitorRowClicked(0);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(visitorIds, QList<int>{505});
}

TEST_F(VisitorSearchDialogTest, NewVisitorAndClear)
{
    login();
    search(QStringLiteral("zzz"));
    QTest::mouseClick(dialog->btnClearSearch, Qt::LeftButton);
    EXPECT_TRUE(dialog->tbSearch->text().isEmpty());
    // Clearing empties the box but does not search again, so the count stays at one.
    EXPECT_EQ(requestCount("GetVisitorsAndOpenOrders"), 1);
    QTest::mouseClick(dialog->btnNewVisitor, Qt::LeftButton);
    EXPECT_EQ(newVisitors, 1);
    EXPECT_TRUE(dialog.isNull() || dialog->IsClosing());
}

TEST_F(VisitorSearchDialogTest, AUserKeptFromVisitorDataSearchesNothing)
{
    // The "bar" login is the user the test name calls kept from visitor data: the search sends
    // nothing.
    login(QStringLiteral("bar"));
    search(QStringLiteral("Jansen"));
    EXPECT_EQ(requestCount("GetVisitorsAndOpenOrders"), 0);
}

// ---- order history

class VisitorOrderHistoryTest : public VisitorSearchDialogTest {
protected:
    // Shows the history form and waits until both the load and the busy mask are finished.
    TFormVisitorOrderHistory *open()
    {
        history = TFormBase::CreateModalSubForm<TFormVisitorOrderHistory>(host->get());
        history->show();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !history->IsLoadDataBusy() && !history->IsBusyMaskShown(); }));
        return history;
    }
    QPointer<TFormVisitorOrderHistory> history;
};

TEST_F(VisitorOrderHistoryTest, WithoutAVisitorNothingIsSent)
{
    login();
    open();
    // With no visitor loaded, even a refresh sends nothing and the grid stays empty.
    QTest::mouseClick(history->btnRefresh, Qt::LeftButton);
    EXPECT_EQ(requestCount("GetOrderHistory"), 0);
    EXPECT_EQ(history->GridHistory->RowCount(), 0);
    EXPECT_FALSE(history->btnNo->isVisible());
}

TEST_F(VisitorOrderHistoryTest, TheLastTwelveMonthsAsBusinessDaysAndARowLoadsItsOrder)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    open();
    ASSERT_EQ(requestCount("GetOrderHistory"), 1);
    const RecordedRequest request = server->requestsFor(QStringLiteral("GetOrderHistory")).front();
    EXPECT_EQ(request.header(QStringLiteral("visitorId")), QString::number(DemoHistoryVisitorId));
    // Both ends of the period are sent at 03:00 UTC.
    EXPECT_TRUE(request.header(QStringLiteral("fromDateTime")).endsWith(QStringLiteral("T03:00:00.000Z")));
    EXPECT_TRUE(request.header(QStringLiteral("toDateTime")).endsWith(QStringLiteral("T03:00:00.000Z")));
    // Twelve months after the start lands one day before the end date, so the period is twelve
    // months plus one day.
    EXPECT_EQ(history->FromDate().date().addMonths(12).daysTo(history->ToDate().date()), 1)
        << history->FromDate().toString().toStdString() << " " << history->ToDate().toString().toStdString();
    ASSERT_GT(history->GridHistory->RowCount(), 1);
    // The status column is at index 1 and is hidden.
    EXPECT_EQ(history->GridHistory->ColumnOfCaption(QStringLiteral("Status")), 1);
    EXPECT_TRUE(history->GridHistory->isColumnHidden(1));

    MemTable *table = history->GridHistory->BindedDataSet();
    const int last = history->GridHistory->RowCount() - 1;
    // The expected id is read through the row's own record, the same mapping a click has to use.
    const int expected = table->valueAt(history->GridHistory->DataRowOf(last), QStringLiteral("OrderId")).toInt();
    history->HistoryRowClicked(last);
    EXPECT_EQ(orderIds, QList<int>{expected});
    // A row click loads its order but leaves the history open.
    EXPECT_FALSE(history->IsClosing());

    history->tbSearchEdit->setText(QStringLiteral("Hamlet"));
    QTest::keyClick(history->tbSearchEdit, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestCount("GetOrderHistory") == 2; }));
    EXPECT_EQ(server->lastRequest().header(QStringLiteral("searchstring")), QStringLiteral("Hamlet"));
    // Escape clears the search text and does not close the form.
    QTest::keyClick(history->tbSearchEdit, Qt::Key_Escape);
    EXPECT_TRUE(history->tbSearchEdit->text().isEmpty());
    EXPECT_FALSE(history->IsClosing());
}

TEST_F(VisitorOrderHistoryTest, AUserKeptFromVisitorDataGetsNoHistory)
{
    // With this right the history sends no request, even though a visitor is loaded.
    login(QStringLiteral("kassa"), {QStringLiteral("UserCannotAccessVisitorData")});
    loadVisitor(DemoHistoryVisitorId);
    open();
    EXPECT_EQ(requestCount("GetOrderHistory"), 0);
}

} // namespace
