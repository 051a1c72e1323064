/*
 * Draws one day's shows as a schedule: a scrolling tile area, a time scale above it and a strip of
 * row names on its left, kept in step as the tiles scroll. RenderPlanner gets the layout from
 * DayViewRules, built from the day's shows and the halls at the current minutes per tick. It then
 * replaces every cell widget on the canvas, one per tile. The slider sets the minutes per tick:
 * Init puts the saved value on it without firing it, and TrackBarChange redraws and saves the new
 * value. Cell presses and clicks go to ReleasePickedCell and PickCell together with the last
 * clicked cell.
 */
#include "sales/uFrameSchedule.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "platform/MemTable.h"
#include "sales/uDayViewStrip.h"
#include "sales/uFrameCell.h"
#include "ui/PaintedText.h"
#include "ui/WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace DV = DayViewRules;

// The tile area's content: paints a vertical line at every tick behind the tiles.
class TScheduleCanvas : public QWidget {
public:
    explicit TScheduleCanvas(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setPen(QPen(QColor::fromRgba(GetPanelColor()), 0.5));
        const QRect area = event->rect();
        // Starts at the last tick at or left of the exposed area, one pixel in, so a partial
        // repaint keeps the lines where a full one puts them; with 40-pixel ticks and area.left()
        // 95, x starts at 1 + 2 * 40 = 81.
        for (int x = 1 + (area.left() / DV::PixelsPerTick) * DV::PixelsPerTick; x <= area.right();
             x += DV::PixelsPerTick)
            painter.drawLine(QPointF(x, 10), QPointF(x, height()));
    }
};

// The time scale above the tiles: the time of every tick, shifted with the tile area.
class TScheduleTimeScale : public QWidget, public IPaintsTexts {
public:
    explicit TScheduleTimeScale(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ScrollBoxTime"));
        setFixedHeight(DV::StripHeight);
    }
    QDateTime Start;
    int MinPerTick = DV::MinPerTickMin;
    int ScrollX = 0;
    int LeftMargin = 0;  // the hall column's width, so ticks stand above their lines
    // A time's room: from just right of its line to just before the next time.
    static constexpr int TickRoom = DV::PixelsPerTick - 5;

    struct TTick {
        QRect Rect;
        QString Text;
    };
    // The ticks in sight, left to right, each with the rect its time is written in: a tick
    // scrolled past the tile area's left edge is no longer shown.
    QList<TTick> Ticks() const
    {
        QList<TTick> ticks;
        if (!Start.isValid())
            return ticks;
        QDateTime t = Start;
        // x is measured from the tile area's visible left edge. The time still advances for ticks
        // scrolled out of sight, so the first shown tick carries its own time.
        for (int x = 1 - ScrollX; x < width() - LeftMargin; x += DV::PixelsPerTick) {
            // A tick stays while any of its span up to the next tick is in view. With ScrollX 50
            // and 40-pixel ticks, x = -49 is dropped (-49 + 40 = -9) and x = -9 is kept (-9 + 40 =
            // 31).
            if (x + DV::PixelsPerTick > 0)
                ticks.append({QRect(LeftMargin + x + 3, 1, TickRoom, DV::StripHeight - 1),
                              t.toString(QStringLiteral("HH:mm"))});
            // Widened to qint64 before multiplying by 60 so the seconds are computed in 64 bits.
            t = t.addSecs(qint64(MinPerTick) * 60);
        }
        return ticks;
    }

    // The texts the scale shows now, left to right.
    QStringList Texts() const
    {
        QStringList texts;
        for (const TTick &tick : Ticks())
            texts.append(tick.Text);
        return texts;
    }

    // A time is written in its tick's room up to the next tick, a little smaller where the
    // font is too wide for it (every time is as wide as "00:00").
    QFont TickFont() const
    {
        return FontFittingText(font(), QStringLiteral("00:00"), TickRoom, SmallestReadablePointSize);
    }

    QList<TPaintedText> PaintedTexts() const override
    {
        QList<TPaintedText> texts;
        const QFont tickFont = TickFont();
        const QFontMetrics metrics(tickFont);
        for (const TTick &tick : Ticks())
            texts.append({tick.Text, tickFont, tick.Rect, metrics.horizontalAdvance(tick.Text) > tick.Rect.width(), {}});
        return texts;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QColor::fromRgba(GetTextColor()));
        painter.setFont(TickFont());
        for (const TTick &tick : Ticks())
            painter.drawText(tick.Rect, Qt::AlignLeft | Qt::AlignVCenter, tick.Text);
    }
};

TframeSchedule::TframeSchedule(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frameSchedule"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    ScrollBoxTime = new TScheduleTimeScale(this);
    // The scale spans both grid columns, so this shift by the strip's width puts each time above
    // its line in the tile area.
    ScrollBoxTime->LeftMargin = DV::StripHeight;
    VertScrollBox1 = new TDayViewStrip(this);
    VertScrollBox1->setObjectName(QStringLiteral("VertScrollBox1"));
    VertScrollBox1->setFixedWidth(DV::StripHeight);
    ScrollBoxSchedule = new QScrollArea(this);
    ScrollBoxSchedule->setObjectName(QStringLiteral("ScrollBoxSchedule"));
    ScrollBoxSchedule->setFrameShape(QFrame::NoFrame);
    ScrollBoxSchedule->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollBoxSchedule->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The canvas keeps the size RenderPlanner gives it, so a layout larger than the view scrolls
    // instead of being squeezed.
    ScrollBoxSchedule->setWidgetResizable(false);
    fCanvas = new TScheduleCanvas;
    fCanvas->setObjectName(QStringLiteral("ScheduleTiles"));
    ScrollBoxSchedule->setWidget(fCanvas);

    grid->addWidget(ScrollBoxTime, 0, 0, 1, 2);
    grid->addWidget(VertScrollBox1, 1, 0);
    grid->addWidget(ScrollBoxSchedule, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    LayoutTrackbar = new QWidget(this);
    LayoutTrackbar->setObjectName(QStringLiteral("LayoutTrackbar"));
    auto *track = new QHBoxLayout(LayoutTrackbar);
    track->setContentsMargins(0, 0, 0, 0);
    track->addWidget(new QLabel(QStringLiteral("15"), LayoutTrackbar));
    TrackBar1 = new QSlider(Qt::Horizontal, LayoutTrackbar);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(DV::MinPerTickMin, DV::MinPerTickMax);
    TrackBar1->setTickInterval(5);
    TrackBar1->setSingleStep(5);
    TrackBar1->setPageStep(5);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setValue(DV::MinPerTickMin);
    TrackBar1->setMinimumWidth(140);
    TrackBar1->setToolTip(QStringLiteral("Minuten per streep"));
    track->addWidget(TrackBar1);
    track->addWidget(new QLabel(QStringLiteral("60"), LayoutTrackbar));
    LayoutTrackbar->hide();
    connect(TrackBar1, &QSlider::valueChanged, this, &TframeSchedule::TrackBarChange);

    // Both scroll bars feed TileAreaScrolled so the time scale follows horizontal scrolling and
    // the name strip follows vertical scrolling.
    connect(ScrollBoxSchedule->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TframeSchedule::TileAreaScrolled);
    connect(ScrollBoxSchedule->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TframeSchedule::TileAreaScrolled);
}

TframeSchedule::~TframeSchedule() = default;

void TframeSchedule::Init()
{
    // Without a settings row the smallest tick size is used; any stored value is clamped into the
    // slider's range.
    int saved = DV::MinPerTickMin;
    if (dmHelper && !DataSetIsEmpty(dmHelper->TableSettings))
        saved = dmHelper->TableSettings->asInteger(QStringLiteral("MinPerTickSize"));
    fMinPerTickSize = DV::ClampMinPerTick(saved);
    // Blocked so that setting the slider does not run TrackBarChange, which would render and save
    // the value again.
    const QSignalBlocker block(TrackBar1);
    TrackBar1->setValue(fMinPerTickSize);
}

void TframeSchedule::Bind()
{
    RenderPlanner();
    ScrollBoxTime->update();
}

void TframeSchedule::TrackBarChange(int value)
{
    fMinPerTickSize = DV::ClampMinPerTick(value);
    Bind();
    // The value is saved only when a settings row exists and can be put in edit mode; the redraw
    // happens either way.
    if (dmHelper && !DataSetIsEmpty(dmHelper->TableSettings) && dmHelper->TableSettings->edit()) {
        dmHelper->TableSettings->setValue(QStringLiteral("MinPerTickSize"), fMinPerTickSize);
        dmHelper->TableSettings->post();
        dmHelper->SaveSettings();
    }
}

void TframeSchedule::RenderPlanner()
{
    // A call made while a render is running returns at once.
    if (fRenderingPlannerInProgress)
        return;
    // Cleared before the cells are deleted so it never points at a deleted cell; it is set again
    // if the current show gets a tile.
    fLastCellClicked = nullptr;
    fRenderingPlannerInProgress = true;
    qDeleteAll(fListOfMatrixCells);
    fListOfMatrixCells.clear();
    // Painting stays off while the cells are replaced and comes back on once every new cell is
    // placed.
    fCanvas->setUpdatesEnabled(false);

    MemTable *shows = dmShowsOneDay ? dmShowsOneDay->TableShows : nullptr;
    MemTable *halls = dmMain ? dmMain->TableLocation : nullptr;
    if (shows && halls) {
        halls->disableControls();
        fLayout = DV::BuildScheduleLayout(*shows, *halls, fMinPerTickSize);
        halls->enableControls();
    } else
        fLayout = {};
    fminDateTimeStart = fLayout.Start;
    ScrollBoxTime->Start = fLayout.Start;
    ScrollBoxTime->MinPerTick = fMinPerTickSize;

    QList<TDayViewStrip::TItem> labels;
    for (const DV::TScheduleRow &row : std::as_const(fLayout.Rows))
        labels.append({QRect(0, row.LabelTop - DV::TileAboveLabel, DV::StripHeight, DV::HallLabelLength), row.Name,
                       true, true});
    VertScrollBox1->SetItems(labels);
    const QSize view = ScrollBoxSchedule->viewport()->size();
    // The canvas is at least as large as the viewport, so the tick lines fill the view even for a
    // short or empty day.
    fCanvas->resize(qMax(fLayout.ContentWidth, view.width()), qMax(fLayout.ContentHeight, view.height()));

    if (shows) {
        shows->disableControls();
        const int remembered = shows->recNo();
        for (const DV::TScheduleTile &tile : std::as_const(fLayout.Tiles)) {
            // ShowRow counts from 0 and recNo counts from 1, so row 0 is record 1.
            shows->setRecNo(tile.ShowRow + 1);
            auto *cell = new TfrmCell(fCanvas);
            cell->ReadShow(*shows);
            cell->OnCellMouseDown = [this](TfrmCell *c) { CellMouseDown(c); };
            cell->OnCellClick = [this](TfrmCell *c) { CellClick(c); };
            // A ShowId of 0 never counts as current, so with no show open no cell is pressed.
            const bool isCurrent = cell->ShowId != 0 && cell->ShowId == CurrentShowId;
            cell->SetPressed(isCurrent);
            if (isCurrent)
                fLastCellClicked = cell;
            cell->Bind(*shows);
            cell->setGeometry(tile.Rect);
            cell->raise();
            cell->show();
            fListOfMatrixCells.append(cell);
        }
        // The shows' cursor is put back only when it had a record before the loop.
        if (remembered > 0)
            shows->setRecNo(remembered);
        shows->enableControls();
    }

    fCanvas->setUpdatesEnabled(true);
    // The view goes back to the top left after every render. TileAreaScrolled is called directly
    // because setValue emits no signal when a bar already stands at 0.
    ScrollBoxSchedule->horizontalScrollBar()->setValue(0);
    ScrollBoxSchedule->verticalScrollBar()->setValue(0);
    TileAreaScrolled();
    fRenderingPlannerInProgress = false;
}

void TframeSchedule::CellMouseDown(TfrmCell *cell)
{
    ReleasePickedCell(fLastCellClicked, cell);
}

void TframeSchedule::CellClick(TfrmCell *cell)
{
    PickCell(fLastCellClicked, cell);
}

void TframeSchedule::TileAreaScrolled()
{
    // The scale shifts by the horizontal scroll and the strip by the vertical scroll, so times and
    // names stay beside their tiles.
    ScrollBoxTime->ScrollX = ScrollBoxSchedule->horizontalScrollBar()->value();
    VertScrollBox1->SetOffset(QPoint(0, ScrollBoxSchedule->verticalScrollBar()->value()));
    ScrollBoxTime->update();
}
