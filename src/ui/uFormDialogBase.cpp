#include "ui/uFormDialogBase.h"

#include "ui/TLComponents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TDialogBase::TDialogBase(QWidget *parent)
    : TFormBase(parent)
{
    // A dialog's loading bar shows but stands still.
    fLoadingIndicatorAdvances = false;
    setMinimumSize(430, 400);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setMaximumHeight(qMax(minimumHeight(), screen->availableGeometry().height() - 50));
    setProperty("dialog", true);
    // Room for the edge drawn around the dialog.
    FormLayout()->setContentsMargins(1, 1, 1, 1);

    auto *baseLayout = new QVBoxLayout(pnlBase);
    baseLayout->setContentsMargins(0, 0, 0, 0);
    baseLayout->setSpacing(0);
    LayoutContent = new QWidget(pnlBase);
    LayoutContent->setObjectName(QStringLiteral("LayoutContent"));
    baseLayout->addWidget(LayoutContent, 1);

    TLButtonBottomBar1 = new TTLButtonBottomBar(this);
    TLButtonBottomBar1->setObjectName(QStringLiteral("TLButtonBottomBar1"));
    // Touch-sized buttons (44 high plus padding in the styles) must fit the 60 of the bar.
    TLButtonBottomBar1->ContentLayout()->setContentsMargins(10, 3, 10, 3);
    TLButtonBottomBar1->AddStretch();
    btnYes = new TTLButton(QStringLiteral("OK"), TTLButtonType::btNormalButton, TLButtonBottomBar1);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo = new TTLButton(QStringLiteral("Annuleren"), TTLButtonType::btNormalButton, TLButtonBottomBar1);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    TLButtonBottomBar1->AddControl(btnNo);
    TLButtonBottomBar1->AddControl(btnYes);
    FormLayout()->addWidget(TLButtonBottomBar1);
    AddDragBar(TLButtonBottomBar1);

    connect(btnYes, &QAbstractButton::clicked, this, &TDialogBase::OkClicked);
    connect(btnNo, &QAbstractButton::clicked, this, &TDialogBase::CancelClicked);
    // The title bar's close button cancels.
    disconnect(btnClose, &QAbstractButton::clicked, this, nullptr);
    connect(btnClose, &QAbstractButton::clicked, this, [this] {
        if (OnCancel)
            OnCancel();
        close();
    });
}

void TDialogBase::showEvent(QShowEvent *event)
{
    TFormBase::showEvent(event);
    // Only the first show loads: a child widget is shown again whenever its window is restored.
    if (!fLoadStarted) {
        fLoadStarted = true;
        QWidget *focus = QApplication::focusWidget();
        if (focus && !isAncestorOf(focus))
            fFocusBefore = focus;
        if (parentWidget() && !isWindow())
            parentWidget()->installEventFilter(this);
        StartLoadData();
    }
}

void TDialogBase::StartLoadData()
{
    if (fLoadDataBusy)
        return;
    fLoadDataBusy = true;
    btnYes->setEnabled(false);
    btnNo->setEnabled(false);
    if (DataLoadHideShow)
        SetContentOpacity(0);
    ShowBusyMask(false, QString());
    LoadData();
}

void TDialogBase::LoadData()
{
    btnYes->setEnabled(true);
    btnNo->setEnabled(true);
    fLoadDataBusy = false;
    HideBusyMask();
    if (btnYes->isVisible())
        btnYes->setFocus();
    if (DataLoadHideShow)
        SetContentOpacity(1);
}

void TDialogBase::DoOk()
{
    close();
}

void TDialogBase::DoCancel()
{
    close();
}

void TDialogBase::OkClicked()
{
    DoOk();
    if (fClosing && OnOk)
        OnOk();
}

void TDialogBase::CancelClicked()
{
    DoCancel();
    if (OnCancel)
        OnCancel();
    close();
}

void TDialogBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (!button || !isAncestorOf(button))
            button = EnterKeyClicksOk ? btnYes : nullptr;
        if (button && button->isVisible() && button->isEnabled() && !fLoadDataBusy && !fClosing) {
            event->accept();
            button->click();
            return;
        }
    }
    if (event->key() != Qt::Key_Escape) {
        TFormBase::keyPressEvent(event);
        return;
    }
    // Escape stops here: passed on, it would reach the host and could close that too.
    event->accept();
    if (fLoadDataBusy || !EscapeKeyCanClose || fClosing)
        return;
    if (OnCancel)
        OnCancel();
    DoCancel();
}

void TDialogBase::closeEvent(QCloseEvent *event)
{
    if (fClosing) {
        event->accept();
        return;
    }
    fClosing = true;
    if (OnBeforeClose)
        OnBeforeClose();
    TFormBase::closeEvent(event);
    // Before the dialog hides, or Qt passes the focus on to whatever control comes next in
    // the window behind, which may be the search box under another dialog still open.
    if (event->isAccepted() && fFocusBefore && fFocusBefore->isVisible() && fFocusBefore->isEnabled()
        && (!QApplication::focusWidget() || isAncestorOf(QApplication::focusWidget())))
        fFocusBefore->setFocus(Qt::OtherFocusReason);
}

bool TDialogBase::eventFilter(QObject *watched, QEvent *event)
{
    // Moved only, never raised: dialogs stacked over the same host keep their order.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !fClosing) {
        const QSize room = parentWidget()->size();
        resize(size().boundedTo(room).expandedTo(minimumSize().boundedTo(room)));
        move((room.width() - width()) / 2, (room.height() - height()) / 2);
    }
    return TFormBase::eventFilter(watched, event);
}

void TDialogBase::paintEvent(QPaintEvent *event)
{
    TFormBase::paintEvent(event);
    // A dialog lies on a form of the same colour: a thin edge sets it apart in either style.
    QPainter painter(this);
    painter.setPen(QPen(QColor(128, 128, 128, 170), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TDialogBase::SetContentOpacity(double opacity)
{
    if (!fContentOpacity) {
        fContentOpacity = new QGraphicsOpacityEffect(LayoutContent);
        LayoutContent->setGraphicsEffect(fContentOpacity);
    }
    fContentOpacity->setOpacity(opacity);
    fContentOpacity->setEnabled(opacity < 1);
}
