/*
 * Builds the day matrix: a scroll area of show tiles, framed by a time-slot header above, a hall
 * column to the left and a sums footer below. RenderMatrix gets the tile positions from
 * DayViewRules::BuildMatrixLayout and creates one TfrmCell per tile from the day's shows table. If
 * the current show is among the tiles, it scrolls back to where that show was last clicked. When
 * the inner area scrolls, the three strips shift by the same offset and the outer bars take the
 * inner range and value. Moving an outer bar sets the inner bar, which then feeds back through
 * that same path.
 */
#include "sales/uFrameMatrix.h"

#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "core/VeltrixRest.h"
#include "platform/MemTable.h"
#include "sales/uDayViewStrip.h"
#include "sales/uFrameCell.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace DV = DayViewRules;

TframeMatrix::TframeMatrix(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frameMatrix"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    HeaderTimeSlots = new TDayViewStrip(this);
    HeaderTimeSlots->setObjectName(QStringLiteral("HeaderTimeSlots"));
    HeaderTimeSlots->setFixedHeight(DV::StripHeight);
    fFooterSummary = new TDayViewStrip(this);
    fFooterSummary->setObjectName(QStringLiteral("HorzScrollBox1"));
    fFooterSummary->setFixedHeight(DV::StripHeight);
    VertScrollBox1 = new TDayViewStrip(this);
    VertScrollBox1->setObjectName(QStringLiteral("VertScrollBox1"));
    VertScrollBox1->setFixedWidth(DV::StripHeight);

    ScrollBoxMatrix = new QScrollArea(this);
    ScrollBoxMatrix->setObjectName(QStringLiteral("ScrollBoxMatrix"));
    ScrollBoxMatrix->setFrameShape(QFrame::NoFrame);
    // The scroll area's own bars stay off; the outer bars in the grid take their place, beside the
    // strips rather than inside the tile view.
    ScrollBoxMatrix->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxMatrix->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tile area keeps the size RenderMatrix gives it, so the area scrolls instead of squeezing
    // the tiles into the view.
    ScrollBoxMatrix->setWidgetResizable(false);
    fTileArea = new QWidget;
    fTileArea->setObjectName(QStringLiteral("MatrixTiles"));
    ScrollBoxMatrix->setWidget(fTileArea);

    ScrollBarBottom = new QScrollBar(Qt::Horizontal, this);
    ScrollBarBottom->setObjectName(QStringLiteral("ScrollBarBottom"));
    ScrollBarRight = new QScrollBar(Qt::Vertical, this);
    ScrollBarRight->setObjectName(QStringLiteral("ScrollBarRight"));
    ScrollBarBottom->hide();
    ScrollBarRight->hide();

    // Header, tiles, footer and bottom bar share column 1, so they share one width; only row 1 and
    // column 1 stretch, so the strips keep their fixed sizes.
    grid->addWidget(HeaderTimeSlots, 0, 1);
    grid->addWidget(VertScrollBox1, 1, 0);
    grid->addWidget(ScrollBoxMatrix, 1, 1);
    grid->addWidget(ScrollBarRight, 1, 2);
    grid->addWidget(fFooterSummary, 2, 1);
    grid->addWidget(ScrollBarBottom, 3, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    QScrollBar *innerH = ScrollBoxMatrix->horizontalScrollBar();
    QScrollBar *innerV = ScrollBoxMatrix->verticalScrollBar();
    connect(innerH, &QScrollBar::valueChanged, this, &TframeMatrix::TileAreaScrolled);
    connect(innerV, &QScrollBar::valueChanged, this, &TframeMatrix::TileAreaScrolled);
    connect(innerH, &QScrollBar::rangeChanged, this, &TframeMatrix::AlignOuterScrollBars);
    connect(innerV, &QScrollBar::rangeChanged, this, &TframeMatrix::AlignOuterScrollBars);
    // Outer bars write into the inner ones; AlignOuterScrollBars blocks the outer signals while it
    // copies back, so this does not loop.
    connect(ScrollBarBottom, &QScrollBar::valueChanged, innerH, &QScrollBar::setValue);
    connect(ScrollBarRight, &QScrollBar::valueChanged, innerV, &QScrollBar::setValue);

    // Fully transparent until the first render, so no empty grid flashes up.
    auto *fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(0.0);
    setGraphicsEffect(fade);
}

TframeMatrix::~TframeMatrix() = default;

void TframeMatrix::Bind()
{
    RenderMatrix();
}

void TframeMatrix::FreeCells()
{
    // Cleared before the cells it may point to are deleted.
    fLastCellClicked = nullptr;
    qDeleteAll(fListOfMatrixCells);
    fListOfMatrixCells.clear();
}

void TframeMatrix::RenderMatrix()
{
    MemTable *shows = dmShowsOneDay ? dmShowsOneDay->TableShows : nullptr;
    MemTable *timeSlots = dmMain ? dmMain->TableTimeSlots : nullptr;
    MemTable *halls = dmMain ? dmMain->TableLocation : nullptr;
    // Repaints stay off while old tiles go and new ones are placed, so the area paints once at the
    // end; both return paths turn them back on.
    fTileArea->setUpdatesEnabled(false);
    FreeCells();
    if (!shows || !timeSlots || !halls) {
        fLayout = {};
        fTileArea->setUpdatesEnabled(true);
        return;
    }

    fLayout = DV::BuildMatrixLayout(*shows, *timeSlots, *halls);
    QList<TDayViewStrip::TItem> header;
    QList<TDayViewStrip::TItem> sums;
    for (int column = 0; column < fLayout.Columns.size(); ++column) {
        // Header and sums use the same rect per column, so each sum sits under its slot; column 2,
        // for example, starts at 2 × TileWidth in both strips.
        const QRect rect(column * DV::TileWidth, 0, DV::TileWidth, DV::StripHeight);
        header.append({rect, fLayout.Columns[column].Name, true});
        sums.append({rect, fLayout.Columns[column].SumsText});
    }
    HeaderTimeSlots->SetItems(header);
    fFooterSummary->SetItems(sums);
    QList<TDayViewStrip::TItem> hallLabels;
    for (int row = 0; row < fLayout.Rows.size(); ++row)
        hallLabels.append({QRect(0, row * DV::TileHeight, DV::StripHeight, DV::TileHeight), fLayout.Rows[row].Name,
                           true, true});
    VertScrollBox1->SetItems(hallLabels);
    // At least 1×1, so a layout with no columns or rows still gives the tile area a valid size.
    fTileArea->resize(qMax(1, fLayout.ContentWidth()), qMax(1, fLayout.ContentHeight()));

    bool currentFound = false;
    // Bound controls are detached while the record pointer jumps from tile to tile; the old
    // position is restored afterwards.
    shows->disableControls();
    const int remembered = shows->recNo();
    for (const DV::TMatrixTile &tile : std::as_const(fLayout.Tiles)) {
        // ShowRow counts from 0 and recNo from 1, so ShowRow 0 reads record 1.
        shows->setRecNo(tile.ShowRow + 1);
        auto *cell = new TfrmCell(fTileArea);
        cell->ReadShow(*shows);
        cell->OnCellMouseDown = [this](TfrmCell *c) { CellMouseDown(c); };
        cell->OnCellClick = [this](TfrmCell *c) { CellClick(c); };
        // A ShowId of 0 never counts as current, even when CurrentShowId is also 0.
        const bool isCurrent = cell->ShowId != 0 && cell->ShowId == CurrentShowId;
        cell->SetPressed(isCurrent);
        if (isCurrent) {
            fLastCellClicked = cell;
            currentFound = true;
        }
        cell->Bind(*shows);
        cell->setGeometry(tile.Rect());
        // Shows of one hall and slot lie on each other, the later one above.
        cell->raise();
        cell->show();
        fListOfMatrixCells.append(cell);
    }
    // Restored only when there was a record position to return to (above 0).
    if (remembered > 0)
        shows->setRecNo(remembered);
    shows->enableControls();
    fTileArea->setUpdatesEnabled(true);

    // Back to the scroll position saved at the last click when that show is still on screen, else
    // to the top-left corner.
    if (currentFound) {
        ScrollBoxMatrix->horizontalScrollBar()->setValue(fSelectedCellPositionX);
        ScrollBoxMatrix->verticalScrollBar()->setValue(fSelectedCellPositionY);
    } else {
        ScrollBoxMatrix->horizontalScrollBar()->setValue(0);
        ScrollBoxMatrix->verticalScrollBar()->setValue(0);
    }
    // Called directly as well, since setValue emits no signal when the value is already there.
    AlignOuterScrollBars();
    TileAreaScrolled();
    // Drops the fade set in the constructor, so the matrix becomes visible after its first render.
    if (graphicsEffect())
        setGraphicsEffect(nullptr);
}

void TframeMatrix::CellMouseDown(TfrmCell *cell)
{
    ReleasePickedCell(fLastCellClicked, cell);
}

void TframeMatrix::CellClick(TfrmCell *cell)
{
    // Saved here so a later RenderMatrix that finds this show current again can restore this view.
    fSelectedCellPositionX = ScrollBoxMatrix->horizontalScrollBar()->value();
    fSelectedCellPositionY = ScrollBoxMatrix->verticalScrollBar()->value();
    PickCell(fLastCellClicked, cell);
}

void TframeMatrix::TileAreaScrolled()
{
    const QPoint offset(ScrollBoxMatrix->horizontalScrollBar()->value(), ScrollBoxMatrix->verticalScrollBar()->value());
    // Header and footer follow only the horizontal offset, the hall column only the vertical one.
    HeaderTimeSlots->SetOffset(QPoint(offset.x(), 0));
    fFooterSummary->SetOffset(QPoint(offset.x(), 0));
    VertScrollBox1->SetOffset(QPoint(0, offset.y()));
    AlignOuterScrollBars();
}

void TframeMatrix::AlignOuterScrollBars()
{
    const auto copy = [](const QScrollBar *inner, QScrollBar *outer) {
        // Keeps the outer bar's valueChanged from writing back into the inner bar during the copy.
        const QSignalBlocker block(outer);
        outer->setRange(inner->minimum(), inner->maximum());
        outer->setPageStep(inner->pageStep());
        outer->setSingleStep(inner->singleStep());
        outer->setValue(inner->value());
        // Shown only while the tiles are larger than the view.
        outer->setVisible(inner->maximum() > inner->minimum());
    };
    copy(ScrollBoxMatrix->horizontalScrollBar(), ScrollBarBottom);
    copy(ScrollBoxMatrix->verticalScrollBar(), ScrollBarRight);
}
