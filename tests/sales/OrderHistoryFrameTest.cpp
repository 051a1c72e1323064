// The till's order history against the fake server: the periods the buttons and the range
// picker ask for at different clock times, the search text, and row clicks.

#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "core/VeltrixRest.h"
#include "ui/uDateRangePopup.h"
#include "platform/Clock.h"
#include "sales/uFrameOrderHistory.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shows a history frame on top of the logged-in till and collects, in selected, every order id the
// frame passes to OnOrderSelected, so a test can see which clicks loaded an order and which loaded
// nothing.
class OrderHistoryFrameTest : public testsupport::LoggedInTillFixture {
protected:
    void SetUp() override
    {
        LoggedInTillFixture::SetUp();
        frame = std::make_unique<TframeOrderHistory>();
        frame->OnOrderSelected = [this](int orderId) { selected.append(orderId); };
        frame->resize(1200, 700);
        frame->show();
    }

    void TearDown() override
    {
        // The frame goes first, so it never outlives the logged-in till and fake server that the
        // base teardown removes.
        frame.reset();
        LoggedInTillFixture::TearDown();
    }

    // Waits for the next history request and its completion; returns it.
    RecordedRequest awaitFetch(int before)
    {
        // A fetch counts only once the request count passes before and the table is no longer
        // busy. Callers read fetches() before the action that fetches, so a fetch that was already
        // there can never satisfy the wait.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return server->requestsFor(QStringLiteral("GetOrderHistory")).size() > before && !frame->TableOrderHistory->IsBusy();
        }));
        // The newest recorded request is the one the awaited action caused.
        return server->requestsFor(QStringLiteral("GetOrderHistory")).constLast();
    }

    int fetches() const { return int(server->requestsFor(QStringLiteral("GetOrderHistory")).size()); }

    std::unique_ptr<TframeOrderHistory> frame;
    QList<int> selected;
};

QDateTime dayAt(int day, int hour)
{
    // Fixed March 2025 dates keep the expected header texts the same whatever the real date is.
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0));
}

TEST_F(OrderHistoryFrameTest, TodayAndYesterdayAskForTheBusinessDayOfTheClock)
{
    // The business day turns at 03:00. At 02:00 on 10 March, today is still 9 March 03:00 up to 10
    // March 03:00. At 14:00 it is 10 March 03:00 up to 11 March 03:00. Yesterday is the same
    // period one day earlier.
    struct Case {
        const char *what;
        QDateTime now;
        bool yesterday;
        const char *from;
        const char *to;
    } cases[] = {
        {"Vandaag before 03:00 is still the day before", dayAt(10, 2), false, "2025-03-09T03:00:00.000Z", "2025-03-10T03:00:00.000Z"},
        {"Gisteren before 03:00", dayAt(10, 2), true, "2025-03-08T03:00:00.000Z", "2025-03-09T03:00:00.000Z"},
        {"Vandaag in the afternoon", dayAt(10, 14), false, "2025-03-10T03:00:00.000Z", "2025-03-11T03:00:00.000Z"},
        {"Gisteren in the afternoon", dayAt(10, 14), true, "2025-03-09T03:00:00.000Z", "2025-03-10T03:00:00.000Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The clock holds only for this case and is released at the end of the iteration.
        ScopedFixedClock clock(c.now);
        const int before = fetches();
        // Init asks for today by itself, while yesterday needs its button clicked.
        if (c.yesterday)
            QTest::mouseClick(frame->btnYesterday, Qt::LeftButton);
        else
            frame->Init();
        const RecordedRequest request = awaitFetch(before);
        EXPECT_EQ(request.rawHeader("fromDateTime"), QByteArray(c.from));
        EXPECT_EQ(request.rawHeader("toDateTime"), QByteArray(c.to));
        EXPECT_EQ(request.header(QStringLiteral("visitorId")), QStringLiteral("0"));
        EXPECT_EQ(c.yesterday ? frame->btnYesterday->isChecked() : frame->btnToday->isChecked(), true);
    }
}

TEST_F(OrderHistoryFrameTest, APickedRangeIsWholeBusinessDaysWhateverTheHourAndCancelKeepsThePeriod)
{
    // At 02:00 the clock's own business day is the day before, so the picked range shows that only
    // the picked dates count, not the hour.
    ScopedFixedClock clock(dayAt(10, 2));
    frame->Init();
    awaitFetch(0);
    const QDateTime fromBefore = frame->FromDate();

    // Cancelled: the range box says "Verleden" and nothing is asked.
    QTest::mouseClick(frame->tbShowsRangeSelect, Qt::LeftButton);
    // Opening the range picker checks the past-period button before anything is asked.
    EXPECT_TRUE(frame->btnInPast->isChecked());
    int before = fetches();
    QTest::mouseClick(frame->ControlHistoryDateRange()->btnDateRangeCancel, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->tbShowsRangeSelect->text(), QStringLiteral("Verleden"));
    EXPECT_EQ(fetches(), before);
    EXPECT_EQ(frame->FromDate(), fromBefore);

    // 1 to 5 March picked at 02:00 is 1 March 03:00 up to 6 March 03:00.
    QTest::mouseClick(frame->btnInPast, Qt::LeftButton);
    // The last picked day is taken whole: 5 March ends at 6 March 03:00.
    frame->ControlHistoryDateRange()->SetRange(QDate(2025, 3, 1), QDate(2025, 3, 5));
    before = fetches();
    QTest::mouseClick(frame->ControlHistoryDateRange()->btnDateRangeOk, Qt::LeftButton);
    const RecordedRequest request = awaitFetch(before);
    EXPECT_EQ(request.rawHeader("fromDateTime"), QByteArray("2025-03-01T03:00:00.000Z"));
    EXPECT_EQ(request.rawHeader("toDateTime"), QByteArray("2025-03-06T03:00:00.000Z"));
    EXPECT_EQ(frame->tbShowsRangeSelect->text(), DateRangeText(QDate(2025, 3, 1), QDate(2025, 3, 5)));
    EXPECT_EQ(frame->ControlHistoryDateRange()->MaxDaysDifference, 31);
}

TEST_F(OrderHistoryFrameTest, SearchTextTravelsEncodedEscapeClearsWithoutAskingEnterAsks)
{
    frame->Init();
    awaitFetch(0);
    // The typed text mixes a space, an ampersand, a slash, an accented letter, a percent sequence
    // and a colon. It must come back unchanged, so "%20" must not turn into a space on the way.
    const QString typed = QStringLiteral("Vries & Zn/é%20 x: 1");
    frame->tbSearchEdit->setText(typed);
    int before = fetches();
    QTest::keyClick(frame->tbSearchEdit, Qt::Key_Return);
    RecordedRequest request = awaitFetch(before);
    // One header line whatever was typed; the server reads back exactly the typed text.
    EXPECT_FALSE(request.rawHeader("searchstring").contains(' '));
    EXPECT_FALSE(request.rawHeader("searchstring").contains('&'));
    EXPECT_EQ(request.header(QStringLiteral("searchstring")), typed);

    before = fetches();
    // Escape only empties the edit; processEvents lets any queued handling run before the count is
    // checked.
    QTest::keyClick(frame->tbSearchEdit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->tbSearchEdit->text().isEmpty());
    EXPECT_EQ(fetches(), before);

    frame->tbSearchEdit->setText(QStringLiteral("x"));
    // The clear button both empties the edit and fetches. before still holds the count from before
    // Escape, which asked nothing.
    QTest::mouseClick(frame->btnClearShowSearchEdit, Qt::LeftButton);
    request = awaitFetch(before);
    EXPECT_TRUE(frame->tbSearchEdit->text().isEmpty());
    EXPECT_EQ(request.header(QStringLiteral("searchstring")), QString());
}

TEST_F(OrderHistoryFrameTest, ShowsTheTillsOrdersNewestFirstAndARowClickLoadsItsOrder)
{
    // Late in the day: the demo's orders of this morning are in today's business day.
    ScopedFixedClock clock(QDateTime(QDate::currentDate(), QTime(23, 0)));
    frame->Init();
    awaitFetch(0);
    TTLGrid *grid = frame->GridOrderHistory;
    ASSERT_GT(grid->RowCount(), 1);
    EXPECT_EQ(grid->ColumnCaption(2), QStringLiteral("Stat."));
    EXPECT_EQ(grid->CellRect(1, 0).width(), 0);
    QDateTime previous;
    // Each row's order time may not be later than the row above it; the first row has no row above
    // to compare with.
    for (int row = 0; row < grid->RowCount(); ++row) {
        const QDateTime when = frame->TableOrderHistory->valueAt(row, QStringLiteral("orderDateTime")).toDateTime();
        if (previous.isValid()) {
            EXPECT_LE(when, previous);
        }
        previous = when;
    }
    const int orderId = grid->CellText(0, 0).toInt();
    ASSERT_GT(orderId, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 0).center());
    EXPECT_EQ(selected, QList<int>{orderId});

    // Nothing found: the server's one empty row (order 0) loads nothing.
    frame->tbSearchEdit->setText(QStringLiteral("bestaat-niet"));
    const int before = fetches();
    QTest::keyClick(frame->tbSearchEdit, Qt::Key_Return);
    awaitFetch(before);
    // The search finds nothing and the server sends one empty row for order 0. A click on it
    // leaves selected as it was, so an id of 0 is never passed on.
    ASSERT_EQ(grid->RowCount(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 0).center());
    EXPECT_EQ(selected, QList<int>{orderId});

    // Reset closes the history table.
    frame->Reset();
    EXPECT_FALSE(frame->TableOrderHistory->isActive());
}

} // namespace
