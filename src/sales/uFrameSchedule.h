#pragma once

#include "sales/DayViewRules.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QSlider;
class TDayViewStrip;
class TfrmCell;
class TScheduleCanvas;
class TScheduleTimeScale;

// The day's shows on a time line: one row per hall, a time scale across the top, each show a
// tile whose left edge is its start and whose width its length. The slider sets the minutes
// per tick of the scale (15 to 60) and is kept in the settings.
class TframeSchedule : public QWidget {
    Q_OBJECT
public:
    explicit TframeSchedule(QWidget *parent = nullptr);
    ~TframeSchedule() override;

    QList<TfrmCell *> fListOfMatrixCells;  // owned through the tile area
    QDateTime fminDateTimeStart;
    int fMinPerTickSize = DayViewRules::MinPerTickMin;
    bool fRenderingPlannerInProgress = false;
    QPointer<TfrmCell> fLastCellClicked;

    QScrollArea *ScrollBoxSchedule = nullptr;
    TDayViewStrip *VertScrollBox1 = nullptr;  // the hall column
    TScheduleTimeScale *ScrollBoxTime = nullptr;
    QWidget *LayoutTrackbar = nullptr;         // the day view moves it into its toolbar
    QSlider *TrackBar1 = nullptr;

    // The minutes per tick from the setting `MinPerTickSize`, brought into 15..60.
    void Init();
    void Bind();
    const DayViewRules::TScheduleLayout &Layout() const { return fLayout; }

private:
    void RenderPlanner();
    void TrackBarChange(int value);
    void CellMouseDown(TfrmCell *cell);
    void CellClick(TfrmCell *cell);
    void TileAreaScrolled();

    TScheduleCanvas *fCanvas = nullptr;
    DayViewRules::TScheduleLayout fLayout;
};
