#pragma once

#include "sales/DayViewRules.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QScrollBar;
class TDayViewStrip;
class TfrmCell;

// The day's shows as a matrix: halls as rows, time slots as columns, one tile per show, the
// sums of each slot below. The outer scroll bars drive the tile area and the strips beside it.
class TframeMatrix : public QWidget {
    Q_OBJECT
public:
    explicit TframeMatrix(QWidget *parent = nullptr);
    ~TframeMatrix() override;

    int fSelectedCellPositionY = 0;
    int fSelectedCellPositionX = 0;
    QList<TfrmCell *> fListOfMatrixCells;  // owned through the tile area
    QPointer<TfrmCell> fLastCellClicked;

    QScrollArea *ScrollBoxMatrix = nullptr;
    TDayViewStrip *HeaderTimeSlots = nullptr;
    TDayViewStrip *fFooterSummary = nullptr;
    TDayViewStrip *VertScrollBox1 = nullptr;  // the hall column
    QScrollBar *ScrollBarBottom = nullptr;
    QScrollBar *ScrollBarRight = nullptr;

    // Renders the shows of dmShowsOneDay (RenderMatrix).
    void Bind();
    const DayViewRules::TMatrixLayout &Layout() const { return fLayout; }

private:
    void RenderMatrix();
    void CellMouseDown(TfrmCell *cell);
    void CellClick(TfrmCell *cell);
    void TileAreaScrolled();
    void AlignOuterScrollBars();
    void FreeCells();

    QWidget *fTileArea = nullptr;
    DayViewRules::TMatrixLayout fLayout;
};
