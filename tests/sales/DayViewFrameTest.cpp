// The day view against the fake server on a fixed clock: the day's shows as matrix and
// schedule, the day choice, and what the tiles publish.

#include "DayViewFixture.h"
#include "DemoProgramme.h"
#include "core/uDmShows.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/ServerDateTime.h"
#include "sales/uDayViewStrip.h"
#include "sales/uFrameCell.h"
#include "sales/uFrameMatrix.h"
#include "sales/uFrameOneDay.h"
#include "sales/uFrameSchedule.h"

#include <QDateEdit>

#include <algorithm>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QDate Day(2026, 3, 14);

FakeShow show(int id, const QDateTime &start, int minutes, int slot, int hall, const char *location)
{
    FakeShow s;
    s.id = id;
    s.title = QStringLiteral("Show %1").arg(id);
    s.start = start;
    s.end = start.addSecs(qint64(minutes) * 60);
    s.timeSlotId = slot;
    s.locationId = hall;
    s.location = QString::fromUtf8(location);
    s.ranks = {{DemoIds::RankFree, QStringLiteral("Vrije plaatsing"), 1}};
    s.capacities = {{DemoIds::RankFree, DemoIds::GroupStalls, QStringLiteral("Parterre"), 100, 0, 0, 10}};
    return s;
}

class DayViewFrameTest : public DayViewFixture {
protected:
    void SetUp() override
    {
        DayViewFixture::SetUp();
        clock = std::make_unique<ScopedFixedClock>(QDateTime(Day, QTime(19, 0)));
        login(QStringLiteral("kassa"));
        if (HasFatalFailure())
            return;
        QList<FakeShow> shows;
        // Sold out with reservations, running.
        FakeShow afternoon = show(1, QDateTime(Day, QTime(18, 45)), 75, 1, DemoIds::SmallHall, "Kleine Zaal");
        afternoon.capacities.first().sold = 97;
        afternoon.capacities.first().reserved = 3;
        afternoon.lengthPreShow = 10;
        afternoon.lengthAfterShow = 5;
        shows << afternoon;
        // Running now, with a memo and a document.
        FakeShow running = show(2, QDateTime(Day, QTime(18, 30)), 120, 2, DemoIds::GrandHall, "Grote Zaal");
        running.memo = QStringLiteral("Inleiding in de foyer");
        running.hasMemoFile = true;
        shows << running;
        // Not yet started, in a slot the till does not know.
        shows << show(3, QDateTime(Day, QTime(20, 0)), 90, 9, DemoIds::Foyer, "Foyer");
        // The next day.
        shows << show(4, QDateTime(Day.addDays(1), QTime(20, 0)), 90, 2, DemoIds::GrandHall, "Grote Zaal");
        server->state().programme.shows = shows;

        frame = std::make_unique<TframeOneDay>();
        frame->resize(1200, 700);
        frame->show();
    }

    void TearDown() override
    {
        frame.reset();
        clock.reset();
        DayViewFixture::TearDown();
    }

    void loadAs(bool matrix)
    {
        server->clearRecording();
        frame->Load(matrix);
        waitLoaded();
    }

    void waitLoaded()
    {
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !server->requestsFor(QStringLiteral("shows")).isEmpty() && !dmShowsOneDay->TableShows->IsBusy();
        }));
        QCoreApplication::processEvents();
    }

    QString requestedFrom() const { return server->requestsFor(QStringLiteral("shows")).last().header("FromDateTime"); }

    TfrmCell *cellOf(const QList<TfrmCell *> &cells, int showId) const
    {
        for (TfrmCell *cell : cells)
            if (cell->ShowId == showId)
                return cell;
        return nullptr;
    }

    std::unique_ptr<ScopedFixedClock> clock;
    std::unique_ptr<TframeOneDay> frame;
};

TEST_F(DayViewFrameTest, MatrixShowsTheBusinessDayInHallsAndSlots)
{
    loadAs(true);
    EXPECT_EQ(requestedFrom(), formatServerDateTime(QDateTime(Day, QTime(3, 0))));
    EXPECT_EQ(server->requestsFor(QStringLiteral("shows")).last().header("ToDateTime"),
              formatServerDateTime(QDateTime(Day.addDays(1), QTime(3, 0))));
    TframeMatrix *matrix = frame->fFrameMatrix;
    ASSERT_NE(matrix, nullptr);
    EXPECT_TRUE(matrix->isVisible());
    EXPECT_FALSE(frame->lblNothingFound->isVisible());
    EXPECT_EQ(frame->cmbToday->text(), QDate(Day).toString("dd-MM-yy").prepend("za "));

    // "Nacht" has no show: no column; the unknown slot's show sits in the first one.
    EXPECT_EQ(matrix->HeaderTimeSlots->Texts(), (QStringList{"Middag", "Avond"}));
    EXPECT_EQ(matrix->fFooterSummary->Texts(), (QStringList{"V:0 K:97 R:3 S:0", "V:90 K:10 R:0 S:0"}));
    EXPECT_EQ(matrix->VertScrollBox1->Texts(), (QStringList{"Grote Zaal", "Kleine Zaal", "Foyer"}));

    ASSERT_EQ(matrix->fListOfMatrixCells.size(), 3);
    struct Expected {
        int id;
        QPoint at;
        const char *style;
        QString vpn;
    } expected[] = {{1, {0, 92}, "SoldOutWithReservationsSpeedbuttonstyle", "V:10 N:5"},
                    {2, {141, 0}, "BusySpeedbuttonstyle", ""},
                    {3, {0, 184}, "OKspeedbuttonstyle", ""}};
    for (const Expected &e : expected) {
        TfrmCell *cell = cellOf(matrix->fListOfMatrixCells, e.id);
        ASSERT_NE(cell, nullptr) << e.id;
        EXPECT_EQ(cell->geometry(), QRect(e.at, QSize(141, 92))) << e.id;
        EXPECT_EQ(cell->StyleName(), e.style) << e.id;
        EXPECT_EQ(cell->lblVpn->text(), e.vpn) << e.id;
        EXPECT_EQ(cell->lblVpn->isVisible(), !e.vpn.isEmpty()) << e.id;
    }
    TfrmCell *afternoon = cellOf(matrix->fListOfMatrixCells, 1);
    EXPECT_EQ(afternoon->lblCapacity->text(), "V:0 K:97 R:3 S:0");
    EXPECT_EQ(afternoon->lblCapacity->toolTip(), "Vrij:0 Verkocht:97 Gereserveerd:3 Gescand:0");
    EXPECT_EQ(afternoon->lblTime->text(), "18:45 - 20:00");

    // An hour later the running show has ended.
    clock->set(QDateTime(Day, QTime(20, 45)));
    frame->ReloadAndBind();
    waitLoaded();
    EXPECT_EQ(cellOf(matrix->fListOfMatrixCells, 2)->StyleName(), "PastSpeedbuttonstyle");
    EXPECT_EQ(cellOf(matrix->fListOfMatrixCells, 3)->StyleName(), "BusySpeedbuttonstyle");
}

TEST_F(DayViewFrameTest, TilesPickTheShowButMemoAndDocumentLeaveItAlone)
{
    loadAs(true);
    int statusLoads = 0;
    QStringList memos;
    QList<int> documents;
    listen<TShowStatusMessage>([&](const TShowStatusMessage &) { ++statusLoads; });
    listen<TShowMemoMessage>([&](const TShowMemoMessage &m) { memos << m.Memo; });
    listen<TShowMemoFileMessage>([&](const TShowMemoFileMessage &m) { documents << m.ShowId; });

    TframeMatrix *matrix = frame->fFrameMatrix;
    TfrmCell *first = cellOf(matrix->fListOfMatrixCells, 1);
    TfrmCell *running = cellOf(matrix->fListOfMatrixCells, 2);
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(CurrentShowId, 1);
    EXPECT_EQ(CurrentShowTitle, "Show 1");
    EXPECT_EQ(CurrentShowLocation, "Kleine Zaal");
    EXPECT_EQ(statusLoads, 1);
    EXPECT_TRUE(first->IsPressed());

    ASSERT_TRUE(running->_btnNote->isVisible());
    ASSERT_TRUE(running->_btnNoteFile->isVisible());
    EXPECT_FALSE(first->_btnNote->isVisible());
    QTest::mouseClick(running->_btnNote, Qt::LeftButton);
    QTest::mouseClick(running->_btnNoteFile, Qt::LeftButton);
    EXPECT_EQ(memos, QStringList{"Inleiding in de foyer"});
    EXPECT_EQ(documents, QList<int>{2});
    // The sale screen still sells the show it loaded.
    EXPECT_EQ(CurrentShowId, 1);
    EXPECT_EQ(statusLoads, 1);
    EXPECT_TRUE(first->IsPressed());
    EXPECT_FALSE(running->IsPressed());

    // The picked show is pressed again after a new render.
    frame->ReloadAndBind();
    waitLoaded();
    EXPECT_TRUE(cellOf(matrix->fListOfMatrixCells, 1)->IsPressed());
    EXPECT_FALSE(cellOf(matrix->fListOfMatrixCells, 2)->IsPressed());
}

TEST_F(DayViewFrameTest, DayChoiceLoadsTheChosenBusinessDay)
{
    // Ten past one at night: "Vandaag" is still the evening's business day.
    clock->set(QDateTime(Day.addDays(1), QTime(1, 10)));
    frame->Reset();
    EXPECT_EQ(frame->SelectedDate(), Day);

    struct Step {
        const char *name;
        std::function<void()> act;
        QDate loaded;
    } steps[] = {
        {"next", [&] { QTest::mouseClick(frame->btnNext, Qt::LeftButton); }, Day.addDays(1)},
        {"next again", [&] { QTest::mouseClick(frame->btnNext, Qt::LeftButton); }, Day.addDays(2)},
        {"previous", [&] { QTest::mouseClick(frame->btnPrevious, Qt::LeftButton); }, Day.addDays(1)},
        // A date picked between midnight and three loads that date, not the day before it.
        {"picked", [&] { frame->cmbToday->setDate(QDate(2026, 3, 29)); }, QDate(2026, 3, 29)},
        // Across the spring clock change: one calendar day each way.
        {"next over the clock change", [&] { QTest::mouseClick(frame->btnNext, Qt::LeftButton); }, QDate(2026, 3, 30)},
        {"refresh", [&] { QTest::mouseClick(frame->btnRefresh, Qt::LeftButton); }, QDate(2026, 3, 30)},
        {"today", [&] { QTest::mouseClick(frame->btnToday, Qt::LeftButton); }, Day},
    };
    for (const Step &step : steps) {
        server->clearRecording();
        step.act();
        waitLoaded();
        EXPECT_EQ(requestedFrom(), formatServerDateTime(QDateTime(step.loaded, QTime(3, 0)))) << step.name;
        EXPECT_EQ(frame->cmbToday->date(), step.loaded) << step.name;
    }

    // A day without shows says so and shows no view.
    QTest::mouseClick(frame->btnPrevious, Qt::LeftButton);
    waitLoaded();
    EXPECT_TRUE(frame->lblNothingFound->isVisible());
    EXPECT_EQ(frame->lblNothingFound->text(), "Niets gevonden.");
    EXPECT_FALSE(frame->fFrameMatrix->isVisible());
}

TEST_F(DayViewFrameTest, ScheduleDrawsTheTimeLineAndKeepsTheTickSize)
{
    // A broken saved value is brought back into the slider's range.
    helper->TableSettings->edit();
    helper->TableSettings->setValue("MinPerTickSize", 0);
    helper->TableSettings->post();
    loadAs(false);
    TframeSchedule *schedule = frame->fFrameSchedule;
    ASSERT_NE(schedule, nullptr);
    EXPECT_TRUE(schedule->isVisible());
    EXPECT_TRUE(schedule->LayoutTrackbar->isVisible());
    EXPECT_EQ(schedule->LayoutTrackbar->parentWidget(), frame->ToolbarDay);
    EXPECT_EQ(schedule->fMinPerTickSize, 15);
    EXPECT_EQ(schedule->TrackBar1->value(), 15);
    // The first show starts 18:30: the line starts 18:15.
    EXPECT_EQ(schedule->fminDateTimeStart, QDateTime(Day, QTime(18, 15)));

    schedule->TrackBar1->setValue(30);
    EXPECT_EQ(helper->TableSettings->asInteger("MinPerTickSize"), 30);
    TfrmCell *first = cellOf(schedule->fListOfMatrixCells, 1);
    TfrmCell *evening = cellOf(schedule->fListOfMatrixCells, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(evening, nullptr);
    // 30 minutes after the line's start, 75 long; the evening show 105 after it, 90 long.
    EXPECT_EQ(first->geometry(), QRect(50, 80 + 92 - 65, 125, 92));
    EXPECT_EQ(evening->geometry(), QRect(175, 80 + 2 * 92 - 65, 150, 92));
    EXPECT_EQ(schedule->VertScrollBox1->Texts(), (QStringList{"Grote Zaal", "Kleine Zaal", "Foyer"}));

    // Back to the matrix: the slider leaves the toolbar's view.
    loadAs(true);
    EXPECT_FALSE(schedule->isVisible());
    EXPECT_FALSE(schedule->LayoutTrackbar->isVisible());
    EXPECT_TRUE(frame->fFrameMatrix->isVisible());
}

// A left half too narrow for the day buttons, the refresh and the slider side by side gives
// the slider, then the refresh, a second line; every day button still stands whole and none
// covers another. Wide again, they come back beside the day buttons.
TEST_F(DayViewFrameTest, ANarrowDayViewPutsTheRefreshAndTheSliderOnASecondLine)
{
    loadAs(false);
    TframeSchedule *schedule = frame->fFrameSchedule;
    ASSERT_NE(schedule, nullptr);
    QWidget *slider = schedule->LayoutTrackbar;
    // Inside a host, as in the main window's left half: the host decides the width, also below
    // what the frame would ask.
    frame->hide();
    QWidget host;
    host.resize(1300, 720);
    frame->setParent(&host);
    // Shown on its own before, the frame kept its layout's minimum as its own.
    frame->setMinimumSize(0, 0);
    frame->show();
    host.show();
    const QList<QWidget *> dayControls{frame->btnToday, frame->btnPrevious, frame->btnNext, frame->cmbToday};
    // The widths follow what the controls need in whatever style is applied: just the day
    // buttons, those and the refresh, and everything.
    QCoreApplication::processEvents();
    // "Vandaag" reads whole: it needs its whole caption, whatever minimum a style gives it.
    const auto least = [&](QWidget *control) {
        const int least = QWidgetItem(control).minimumSize().width();
        return control == frame->btnToday ? std::max(least, control->sizeHint().width()) : least;
    };
    const int spacing = frame->ToolbarDay->layout()->spacing();
    const QMargins margins = frame->ToolbarDay->layout()->contentsMargins();
    int dayOnly = margins.left() + margins.right() + 3 * spacing;
    for (QWidget *control : dayControls)
        dayOnly += least(control);
    const int withRefresh = dayOnly + spacing + least(frame->btnRefresh);
    const int everything = withRefresh + spacing + slider->minimumSizeHint().width();
    struct Step {
        int width;
        bool refreshDown;
        bool sliderDown;
    };
    for (const Step step : {Step{dayOnly, true, true}, Step{everything, false, false}, Step{everything - 1, false, true},
                            Step{withRefresh, false, true}, Step{withRefresh - 1, true, true}, Step{1200, false, false},
                            Step{dayOnly, true, true}}) {
        SCOPED_TRACE(step.width);
        frame->setGeometry(0, 0, step.width, 700);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->btnRefresh->parentWidget(), step.refreshDown ? frame->ToolbarDayLine2 : frame->ToolbarDay);
        EXPECT_EQ(slider->parentWidget(), step.sliderDown ? frame->ToolbarDayLine2 : frame->ToolbarDay);
        EXPECT_TRUE(slider->isVisible());
        EXPECT_TRUE(frame->btnRefresh->isVisible());
        EXPECT_EQ(frame->ToolbarDayLine2->isVisible(), step.sliderDown);
        for (QWidget *control : dayControls) {
            EXPECT_GE(control->width(), control->minimumWidth()) << control->objectName().toStdString();
            for (QWidget *other : dayControls)
                if (other != control) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << control->objectName().toStdString() << " covers " << other->objectName().toStdString();
                }
        }
    }

    // Back to the matrix: the slider goes; the refresh keeps its second line while it is narrow.
    loadAs(true);
    EXPECT_FALSE(slider->isVisible());
    EXPECT_TRUE(frame->btnRefresh->isVisible());
    frame->setGeometry(0, 0, 1200, 700);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->btnRefresh->parentWidget(), frame->ToolbarDay);
    EXPECT_FALSE(frame->ToolbarDayLine2->isVisible());
    frame->setParent(nullptr);
}

} // namespace
