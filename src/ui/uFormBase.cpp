#include "ui/uFormBase.h"
#include "ui/WidgetHelpers.h"
#include "ui/StyleBooks.h"

#include "ui/BusyOverlay.h"
#include "ui/ModalMask.h"
#include "core/SteppableTimer.h"
#include "ui/TLComponents.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "ui/uFormPDFViewer.h"
#include "ui/uSimpleTextDialog.h"
#include "core/uTranslatorHelp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The style book the application carries now; a form applies the chosen one only when it
// differs, so opening a dialog does not restyle the whole application.
QString &appliedStyleName()
{
    static QString name;
    return name;
}

} // namespace

TFormBase::TFormBase(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);

    fFormLayout = new QVBoxLayout(this);
    fFormLayout->setContentsMargins(0, 0, 0, 0);
    fFormLayout->setSpacing(0);

    TLToolbar3 = new TTLToolbar(this);
    TLToolbar3->setObjectName(QStringLiteral("TLToolbar3"));
    TLToolbar3->setFixedHeight(49);
    TLToolbar3->ContentLayout()->setContentsMargins(10, 0, 4, 0);
    // A title longer than its bar leaves it is cut with "…", whole in its hint; it takes its
    // own width while there is room and gives way before the bar's fixed controls do.
    lblTitle = new TElidedLabel(TLToolbar3);
    lblTitle->setSizePolicy(QSizePolicy::Preferred, lblTitle->sizePolicy().verticalPolicy());
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Titles carry names from the server (till, user, product): shown as written, never as markup.
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setProperty("role", QStringLiteral("title"));
    TLToolbar3->AddControl(lblTitle);
    TLToolbar3->AddStretch();

    LayoutLoadingIndicator = new QWidget(TLToolbar3);
    LayoutLoadingIndicator->setObjectName(QStringLiteral("LayoutLoadingIndicator"));
    auto *indicatorLayout = new QHBoxLayout(LayoutLoadingIndicator);
    indicatorLayout->setContentsMargins(0, 0, 0, 0);
    ProgressBarLoadingIndicator = new QProgressBar(LayoutLoadingIndicator);
    ProgressBarLoadingIndicator->setObjectName(QStringLiteral("ProgressBarLoadingIndicator"));
    ProgressBarLoadingIndicator->setRange(0, 30);
    ProgressBarLoadingIndicator->setValue(0);
    ProgressBarLoadingIndicator->setTextVisible(false);
    ProgressBarLoadingIndicator->setFixedSize(100, 8);
    indicatorLayout->addWidget(ProgressBarLoadingIndicator);
    TLToolbar3->AddControl(LayoutLoadingIndicator);

    btnClose = new TTLButton(QString(), TTLButtonType::btToolButtonSmall, TLToolbar3);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setToolTip(QStringLiteral("Sluiten"));
    // The styles size buttons for touch (44 high plus padding); the title bar is 49 high.
    btnClose->setStyleSheet(QStringLiteral("QToolButton#btnClose { min-height: 34px; padding: 2px 6px; }"));
    const QIcon closeIcon = dmHelper ? dmHelper->Icon(QStringLiteral("close")) : QIcon();
    if (closeIcon.isNull()) {
        btnClose->setText(QStringLiteral("\u2715"));
    } else {
        btnClose->setIcon(closeIcon);
        // The icon follows the style's colour when the cashier changes the style.
        connect(dmHelper, &TdmHelper::IconColorsChanged, btnClose, [button = btnClose] {
            if (dmHelper)
                button->setIcon(dmHelper->Icon(QStringLiteral("close")));
        });
    }
    TLToolbar3->AddControl(btnClose);
    connect(btnClose, &QAbstractButton::clicked, this, [this] { close(); });

    fFormLayout->addWidget(TLToolbar3);

    pnlBase = new QWidget(this);
    pnlBase->setObjectName(QStringLiteral("pnlBase"));
    fFormLayout->addWidget(pnlBase, 1);

    Mask = new TModalMask(this);
    MaskBusy = new TBusyMask(this);

    TimeRequestBusy = new TSteppableTimer(2000, this);
    TimeRequestBusy->setObjectName(QStringLiteral("TimeRequestBusy"));
    TimerLoadingInidcator = new TSteppableTimer(50, this);
    TimerLoadingInidcator->setObjectName(QStringLiteral("TimerLoadingInidcator"));
    connect(TimeRequestBusy, &TSteppableTimer::timeout, this, &TFormBase::OnTimeRequestBusy);
    connect(TimerLoadingInidcator, &TSteppableTimer::timeout, this, &TFormBase::OnTimerLoadingIndicator);

    AddDragBar(TLToolbar3);

    LayoutLoadingIndicator->hide();
    TimeRequestBusy->stop();
    TimerLoadingInidcator->stop();
    HideBusyMask();
    HideFormModalMask();
    ApplyChosenStyle();
}

TFormBase::~TFormBase()
{
    HideParentMask();
}

void TFormBase::ApplyChosenStyle()
{
    if (!dmHelper)
        return;
    const TStyleBook &styleBook = dmHelper->ChosenStyleBook();
    if (appliedStyleName() != styleBook.Name || qApp->styleSheet().isEmpty()) {
        ApplyStyleBook(styleBook);
        appliedStyleName() = styleBook.Name;
    } else {
        dmHelper->UpdateIconColors(styleBook);
    }
}

// --- Messages -------------------------------------------------------------------------------

TSimpleTextDialog *TFormBase::ShowTextMessage(const QString &text, const QString &title, bool IsStrongText,
                                              bool IsAlert, bool ShowQuestionMark, std::function<void()> onOk,
                                              std::function<void()> onCancel, const QString &OkButtonText)
{
    TSimpleTextDialog *dialog = CreateModalSubForm<TSimpleTextDialog>(this);
    dialog->Setup(text, title, IsStrongText, IsAlert, ShowQuestionMark, std::move(onOk), std::move(onCancel),
                  OkButtonText);
    dialog->show();
    return dialog;
}

TSimpleTextDialog *TFormBase::ShowSimpleMessage(const QString &text)
{
    return ShowTextMessage(text, QString(), false, false, true);
}

// --- Busy overlay ---------------------------------------------------------------------------

namespace {

// Whether no other child widget of the parent stands above `widget` (objects that are no
// widgets, like timers, do not count).
bool IsTopChildWidget(const QWidget *widget)
{
    const QObjectList &siblings = widget->parentWidget()->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        if (auto *sibling = qobject_cast<const QWidget *>(*it); sibling && !sibling->isWindow())
            return sibling == widget;
    }
    return false;
}

} // namespace

void TFormBase::ShowBusyMask(bool centeredBusyIndicator, const QString &BusyText)
{
    // Moving or raising a shown overlay repaints the whole form under it: only when needed.
    if (MaskBusy->geometry() != rect())
        MaskBusy->setGeometry(rect());
    if (!IsTopChildWidget(MaskBusy))
        MaskBusy->raise();
    MaskBusy->Prepare(centeredBusyIndicator, BusyText);
    MaskBusy->Block();
    TimeRequestBusy->start();
}

void TFormBase::HideBusyMask()
{
    TimeRequestBusy->stop();
    TimerLoadingInidcator->stop();
    MaskBusy->Unblock();
    LayoutLoadingIndicator->hide();
    MaskBusy->Clear();
}

bool TFormBase::IsBusyMaskShown() const
{
    return MaskBusy->IsBlocking();
}

bool TFormBase::IsLoadingIndicatorShown() const
{
    return !LayoutLoadingIndicator->isHidden();
}

void TFormBase::OnTimeRequestBusy()
{
    TimeRequestBusy->stop();
    ProgressBarLoadingIndicator->setValue(0);
    LayoutLoadingIndicator->show();
    TimerLoadingInidcator->start();
}

void TFormBase::OnTimerLoadingIndicator()
{
    if (!fLoadingIndicatorAdvances)
        return;
    if (ProgressBarLoadingIndicator->value() >= ProgressBarLoadingIndicator->maximum())
        ProgressBarLoadingIndicator->setValue(0);
    ProgressBarLoadingIndicator->setValue(ProgressBarLoadingIndicator->value() + 1);
}

void TFormBase::StepBusyTimers(int ms)
{
    TSteppableTimer::Advance({TimeRequestBusy, TimerLoadingInidcator}, ms);
}

// --- Modal mask -----------------------------------------------------------------------------

void TFormBase::ShowFormModalMask(TModalMaskOpacityMode mode)
{
    if (IsFormModalMaskShown())
        return;
    switch (mode) {
    case TModalMaskOpacityMode::mmNormal: Mask->SetOpacity(0.1); break;
    case TModalMaskOpacityMode::mmNone: Mask->SetOpacity(0); break;
    case TModalMaskOpacityMode::mmFull: Mask->SetOpacity(1); break;
    }
    Mask->setGeometry(rect());
    Mask->setEnabled(true);
    Mask->show();
    Mask->raise();
}

void TFormBase::HideFormModalMask()
{
    Mask->hide();
    Mask->lower();
}

bool TFormBase::IsFormModalMaskShown() const
{
    return !Mask->isHidden();
}

// --- Rights, PDF, sub-forms, texts ----------------------------------------------------------

bool TFormBase::IsInRole(TRolls roll) const
{
    return dmMain ? dmMain->IsInRole(roll) : false;
}

TFrmPdfViewer *TFormBase::ShowPDFDocument(const QByteArray &doc, const QString &title,
                                          TPdfRotation defaultPrintRotation)
{
    TFrmPdfViewer *viewer = CreateModalSubForm<TFrmPdfViewer>(this);
    viewer->CustomShow(doc, title, defaultPrintRotation);
    return viewer;
}

void TFormBase::AttachModalSubForm(TFormBase *host, QWidget *form)
{
    if (!host)
        return;
    form->setParent(host);
    host->ShowFormModalMask(TModalMaskOpacityMode::mmNormal);
}

QString TFormBase::GetLang(TLangRes id) const
{
    return Translate(id);
}

void TFormBase::Log(const QString &text, LogLevel level) const
{
    ::Log::write(level, text);
}

// --- Events ---------------------------------------------------------------------------------

void TFormBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    lblTitle->setText(windowTitle());
    if (!fShownOnce) {
        fShownOnce = true;
        CentreInParent();
    }
}

void TFormBase::CentreInParent()
{
    QWidget *host = parentWidget();
    if (!host || isWindow())
        return;
    // A size the dialog sets itself (a fixed height) never makes it larger than its host: on
    // the window's minimum size its layout shares out the host's room.
    setMinimumSize(minimumSize().boundedTo(host->size()));
    QSize size = sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
    size = size.expandedTo(this->size().boundedTo(host->size()));
    size = size.boundedTo(host->size());
    resize(size);
    move((host->width() - width()) / 2, (host->height() - height()) / 2);
    raise();
}

void TFormBase::KeepOnScreen()
{
    QWidget *host = parentWidget();
    const QScreen *screen = host ? host->screen() : nullptr;
    if (!host || isWindow() || !screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect shown = QRect(host->mapFromGlobal(available.topLeft()), available.size()).intersected(host->rect());
    if (shown.isEmpty() || shown.contains(geometry()))
        return;
    setGeometry(CentreWithin(shown, size(), minimumSize()));
}

void TFormBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Mask->setGeometry(rect());
    MaskBusy->setGeometry(rect());
}

void TFormBase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange)
        lblTitle->setText(windowTitle());
}

void TFormBase::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        HideParentMask();
}

void TFormBase::HideParentMask()
{
    if (fParentMaskReleased)
        return;
    // During the host's own destruction it is no TFormBase any more, and its mask is going.
    if (auto *host = qobject_cast<TFormBase *>(parentWidget())) {
        fParentMaskReleased = true;
        host->HideFormModalMask();
    }
}

// --- Dragging by the bars -------------------------------------------------------------------

void TFormBase::AddDragBar(QWidget *bar)
{
    bar->installEventFilter(this);
}

bool TFormBase::event(QEvent *event)
{
    // A window paints settled layouts only. A change deep in nested layouts (a line added to
    // the order) activates one level per pass of the event loop, and a repaint between two
    // levels paints the same widgets again at their next place.
    if (event->type() == QEvent::UpdateRequest && isWindow())
        SettlePendingLayouts();
    return QWidget::event(event);
}

bool TFormBase::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        if (isWindow()) {
            if (QWindow *handle = windowHandle())
                handle->startSystemMove();
            return true;
        }
        fDragging = true;
        fDragStartGlobal = mouse->globalPosition().toPoint();
        fDragStartPos = pos();
        return true;
    }
    case QEvent::MouseMove: {
        if (!fDragging)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        QPoint target = fDragStartPos + (mouse->globalPosition().toPoint() - fDragStartGlobal);
        if (QWidget *host = parentWidget()) {
            // Keep the whole bar reachable: never drag the form out of its host.
            target.setX(qBound(0, target.x(), qMax(0, host->width() - width())));
            target.setY(qBound(0, target.y(), qMax(0, host->height() - height())));
        }
        move(target);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (fDragging) {
            fDragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
