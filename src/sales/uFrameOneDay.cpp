#include "sales/uFrameOneDay.h"

#include "core/ShowFilter.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "platform/Clock.h"
#include "sales/DayViewRules.h"
#include "sales/TicketPanelRules.h"
#include "sales/uFrameMatrix.h"
#include "sales/uFrameSchedule.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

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
    fToolbarLayout->setContentsMargins(4, 4, 4, 0);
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
    cmbToday->setMinimumSize(150, 36);
    btnRefresh = toolButton("btnRefresh", QStringLiteral("\u21bb"), QStringLiteral("Verversen"), ToolbarDay);
    fToolbarLayout->addWidget(btnToday);
    fToolbarLayout->addWidget(btnPrevious);
    fToolbarLayout->addWidget(btnNext);
    fToolbarLayout->addWidget(cmbToday);
    fToolbarLayout->addWidget(btnRefresh);
    fToolbarLayout->addStretch(1);
    layout->addWidget(ToolbarDay);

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
            fToolbarLayout->insertSpacerItem(fToolbarLayout->indexOf(btnRefresh) + 1,
                                             new QSpacerItem(100, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
            fToolbarLayout->insertWidget(fToolbarLayout->indexOf(btnRefresh) + 2, fFrameSchedule->LayoutTrackbar);
            fTrackbarMoved = true;
        }
        fFrameSchedule->LayoutTrackbar->setVisible(true);
        fFrameSchedule->show();
        fFrameSchedule->Init();
        fFrameSchedule->Bind();
    }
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
