#include "sales/uFrameOneDay.h"

#include "ui/WidgetHelpers.h"

#include "core/ShowFilter.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "platform/Clock.h"
#include "sales/DayViewRules.h"
#include "sales/TicketPanelRules.h"
#include "sales/uFrameCell.h"
#include "sales/uFrameMatrix.h"
#include "sales/uFrameSchedule.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace DV = DayViewRules;

namespace {

bool memberHas(const char *option)
{
    return MemberOptionOf(dmMain ? dmMain->TableMember : nullptr, QString::fromLatin1(option));
}

QToolButton *toolButton(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setMinimumSize(36, 36);
    return button;
}

} // namespace

TframeOneDay::TframeOneDay(QWidget *parent)
    : TframeBase(parent)
{
    setObjectName(QStringLiteral("frameOneDay"));
    fShows = std::make_unique<TdmShows>();
    dmShowsOneDay = fShows.get();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    ToolbarDay = new QWidget(this);
    ToolbarDay->setObjectName(QStringLiteral("ToolbarDay"));
    fToolbarLayout = new QHBoxLayout(ToolbarDay);
    // Tight: at the window's minimum the day buttons and the date just fit the left half.
    fToolbarLayout->setContentsMargins(2, 4, 2, 0);
    fToolbarLayout->setSpacing(4);
    btnToday = new QPushButton(QStringLiteral("Vandaag"), ToolbarDay);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnToday->setMinimumHeight(36);
    // Its caption reads whole; the gap before the slider gives way first.
    btnToday->setSizePolicy(QSizePolicy::Fixed, btnToday->sizePolicy().verticalPolicy());
    btnPrevious = toolButton("btnPrevious", QStringLiteral("\u25c0"), QStringLiteral("Vorige dag"), ToolbarDay);
    btnNext = toolButton("btnNext", QStringLiteral("\u25b6"), QStringLiteral("Volgende dag"), ToolbarDay);
    cmbToday = new QDateEdit(ToolbarDay);
    cmbToday->setObjectName(QStringLiteral("cmbToday"));
    cmbToday->setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    cmbToday->setDisplayFormat(QStringLiteral("ddd dd-MM-yy"));
    cmbToday->setCalendarPopup(true);
    cmbToday->setMinimumHeight(36);
    // The widest day reads whole beside the calendar button (the style's padding on both sides).
    cmbToday->ensurePolished();
    cmbToday->setMinimumWidth(std::max(cmbToday->sizeHint().width(),
                                       cmbToday->fontMetrics().horizontalAdvance(QStringLiteral("wo 28-08-88")) + 40));
    btnRefresh = toolButton("btnRefresh", QStringLiteral("\u21bb"), QStringLiteral("Verversen"), ToolbarDay);
    fToolbarLayout->addWidget(btnToday);
    fToolbarLayout->addWidget(btnPrevious);
    fToolbarLayout->addWidget(btnNext);
    fToolbarLayout->addWidget(cmbToday);
    fToolbarLayout->addWidget(btnRefresh);
    fToolbarLayout->addStretch(1);
    layout->addWidget(ToolbarDay);
    // A second line under the day buttons for the refresh and the slider, when the left half is
    // too narrow for them beside the day buttons.
    ToolbarDayLine2 = new QWidget(this);
    ToolbarDayLine2->setObjectName(QStringLiteral("ToolbarDayLine2"));
    auto *secondLine = new QHBoxLayout(ToolbarDayLine2);
    secondLine->setContentsMargins(2, 0, 2, 0);
    secondLine->setSpacing(4);
    secondLine->addStretch(1);
    ToolbarDayLine2->hide();
    layout->addWidget(ToolbarDayLine2);

    LayoutFrame = new QWidget(this);
    LayoutFrame->setObjectName(QStringLiteral("LayoutFrame"));
    auto *frameLayout = new QVBoxLayout(LayoutFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    lblNothingFound = new QLabel(QStringLiteral("Niets gevonden."), LayoutFrame);
    lblNothingFound->setObjectName(QStringLiteral("lblNothingFound"));
    lblNothingFound->setAlignment(Qt::AlignCenter);
    lblNothingFound->hide();
    frameLayout->addWidget(lblNothingFound);
    layout->addWidget(LayoutFrame, 1);

    connect(btnToday, &QPushButton::clicked, this, &TframeOneDay::TodayClick);
    connect(btnPrevious, &QToolButton::clicked, this, [this] { StepDays(-1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { StepDays(1); });
    connect(btnRefresh, &QToolButton::clicked, this, &TframeOneDay::ReloadAndBind);
    connect(cmbToday, &QDateEdit::dateChanged, this, &TframeOneDay::DatePicked);

    Reset();
    CreateViews();
}

TframeOneDay::~TframeOneDay()
{
    FreeViews();
    if (dmShowsOneDay == fShows.get())
        dmShowsOneDay = nullptr;
}

void TframeOneDay::CreateViews()
{
    auto *frameLayout = static_cast<QVBoxLayout *>(LayoutFrame->layout());
    if (!fFrameMatrix && memberHas("HasMatrixInSaleScreen")) {
        fFrameMatrix = new TframeMatrix(LayoutFrame);
        fFrameMatrix->hide();
        frameLayout->addWidget(fFrameMatrix, 1);
    }
    if (!fFrameSchedule && memberHas("HasScheduleView")) {
        fFrameSchedule = new TframeSchedule(LayoutFrame);
        fFrameSchedule->hide();
        frameLayout->addWidget(fFrameSchedule, 1);
    }
}

void TframeOneDay::FreeViews()
{
    delete fFrameMatrix;
    fFrameMatrix = nullptr;
    if (fFrameSchedule)
        delete fFrameSchedule->LayoutTrackbar;  // it may sit in the toolbar by now
    delete fFrameSchedule;
    fFrameSchedule = nullptr;
    fTrackbarMoved = false;
}

void TframeOneDay::SetSelectedDate(const QDate &date)
{
    fDate = date;
    const QSignalBlocker block(cmbToday);
    cmbToday->setDate(date);
}

void TframeOneDay::Reset()
{
    SetSelectedDate(DV::BusinessDateOf(Clock::now()));
}

void TframeOneDay::Load(std::function<void()> OnFinished)
{
    TShowFilter filter;
    DV::BusinessDayRange(fDate, &filter.StartDateTime, &filter.EndDateTime);
    ShowBusyMask(true, QString());
    // Only the last load of a quick series of day changes binds; the earlier ones are stale.
    const int generation = ++fLoadGeneration;
    QPointer<TframeOneDay> self(this);
    fShows->ShowsLoad(filter, [self, generation, OnFinished = std::move(OnFinished)] {
        if (!self)
            return;
        self->HideBusyMask();
        if (generation != self->fLoadGeneration)
            return;
        if (OnFinished)
            OnFinished();
    });
}

void TframeOneDay::Load(bool asMatrix)
{
    const TOneDayType type = asMatrix ? TOneDayType::odtMatrix : TOneDayType::odtSchedule;
    Load([this, type] { Bind(type); });
}

void TframeOneDay::RefreshShow(int showId)
{
    if (showId <= 0)
        return;
    Load([this, showId] {
        MemTable *shows = fShows->TableShows;
        if (DataSetIsEmpty(shows))
            return;
        const Bookmark kept = shows->bookmark();
        if (shows->locate(QStringLiteral("Id"), showId)) {
            for (TfrmCell *cell : findChildren<TfrmCell *>()) {
                if (cell->ShowId != showId)
                    continue;
                cell->ReadShow(*shows);
                cell->Bind(*shows);
            }
        }
        shows->gotoBookmark(kept);
    });
}

void TframeOneDay::ReloadAndBind()
{
    Load([this] { Bind(fCurrentOneDayType); });
}

void TframeOneDay::Bind(TOneDayType OneDayType)
{
    fCurrentOneDayType = OneDayType;
    if (fFrameMatrix)
        fFrameMatrix->hide();
    if (fFrameSchedule) {
        fFrameSchedule->hide();
        fFrameSchedule->LayoutTrackbar->setVisible(false);
        PlaceDayControls();
    }
    if (DataSetIsEmpty(fShows->TableShows)) {
        lblNothingFound->show();
        return;
    }
    lblNothingFound->hide();
    if (OneDayType == TOneDayType::odtMatrix && fFrameMatrix) {
        fFrameMatrix->show();
        fFrameMatrix->Bind();
    } else if (OneDayType == TOneDayType::odtSchedule && fFrameSchedule) {
        if (!fTrackbarMoved) {
            // The gap gives way before any button does when the left half is narrow.
            fToolbarLayout->insertSpacerItem(fToolbarLayout->count() - 1,
                                             new QSpacerItem(100, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
            fToolbarLayout->insertWidget(fToolbarLayout->count() - 1, fFrameSchedule->LayoutTrackbar);
            fTrackbarMoved = true;
        }
        fFrameSchedule->LayoutTrackbar->setVisible(true);
        PlaceDayControls();
        fFrameSchedule->show();
        fFrameSchedule->Init();
        fFrameSchedule->Bind();
    }
}

void TframeOneDay::changeEvent(QEvent *event)
{
    TframeBase::changeEvent(event);
    // After the children are polished in the new style, so their sizes are the new ones.
    if (event->type() == QEvent::StyleChange)
        QTimer::singleShot(0, this, &TframeOneDay::PlaceDayControls);
}

void TframeOneDay::resizeEvent(QResizeEvent *event)
{
    TframeBase::resizeEvent(event);
    PlaceDayControls();
}

namespace {

// The width a box layout gives the control at the least.
int leastWidth(QWidget *control)
{
    return QWidgetItem(control).minimumSize().width();
}

} // namespace

void TframeOneDay::PlaceDayControls()
{
    // The style's touch minimum lies below what "Vandaag" needs with its padding, and the toolbar
    // would squeeze the caption before the gap: its own minimum is its whole caption. A style
    // change polishes the style's minimum back in, and places the controls again (changeEvent).
    btnToday->setMinimumWidth(btnToday->sizeHint().width());
    QWidget *slider = fTrackbarMoved && fFrameSchedule ? fFrameSchedule->LayoutTrackbar : nullptr;
    const bool sliderShown = slider && !slider->isHidden();
    const int spacing = fToolbarLayout->spacing();
    const QMargins margins = fToolbarLayout->contentsMargins();
    const int dayNeeds = margins.left() + margins.right() + leastWidth(btnToday) + leastWidth(btnPrevious)
                       + leastWidth(btnNext) + leastWidth(cmbToday) + 3 * spacing;
    const int refreshNeeds = spacing + leastWidth(btnRefresh);
    const int sliderNeeds = sliderShown ? spacing + slider->minimumSizeHint().width() : 0;
    const DV::TDayToolbarLines lines = DV::DayToolbarLines(width(), dayNeeds, refreshNeeds, sliderNeeds);

    auto *secondLine = static_cast<QBoxLayout *>(ToolbarDayLine2->layout());
    if (lines.RefreshOnSecondLine)
        MoveToLine(btnRefresh, ToolbarDayLine2, 0);
    else
        MoveToLine(btnRefresh, ToolbarDay, fToolbarLayout->indexOf(cmbToday) + 1);
    if (slider) {
        // Before the closing stretch of either line; in the toolbar after the gap that gives way.
        if (lines.SliderOnSecondLine)
            MoveToLine(slider, ToolbarDayLine2, secondLine->count() - 1);
        else
            MoveToLine(slider, ToolbarDay, fToolbarLayout->count() - 1);
    }
    ToolbarDayLine2->setVisible(lines.RefreshOnSecondLine || (sliderShown && lines.SliderOnSecondLine));
}

void TframeOneDay::TodayClick()
{
    Reset();
    ReloadAndBind();
}

// By calendar day, so a day with a clock change is still one step.
void TframeOneDay::StepDays(int days)
{
    SetSelectedDate(fDate.addDays(days));
    ReloadAndBind();
}

void TframeOneDay::DatePicked(const QDate &date)
{
    if (!date.isValid() || date == fDate)
        return;
    fDate = date;
    ReloadAndBind();
}
