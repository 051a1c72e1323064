#pragma once

#include "ui/uFormBase.h"

#include <QPointer>

#include <functional>

class QGraphicsOpacityEffect;
class TTLButtonBottomBar;

// Base of every dialog: a child form over its host's mask with OK ("OK") and cancel
// ("Annuleren") in its bottom bar, and the load-data / OK / cancel protocol:
//
//  - when first shown it starts loading: buttons disabled, content see-through (when
//    DataLoadHideShow), the busy overlay up, then LoadData. A descendant's LoadData loads its
//    data (possibly from a request's completion) and then calls the base LoadData, which
//    enables the buttons, drops the overlay and focuses OK.
//  - OK: DoOk (the base closes). OnOk runs, and the dialog closes, only when DoOk accepted by
//    closing the dialog; a DoOk that keeps the dialog open (a refused check, a request still
//    running) does not report OK.
//  - Cancel button: DoCancel, then OnCancel and close. Escape (not while loading, and only when
//    EscapeKeyCanClose): OnCancel, then DoCancel. The title bar's close: OnCancel, then close.
//  - Enter on a focused button of the dialog clicks it; with EnterKeyClicksOk, Enter elsewhere
//    in the dialog clicks OK.
//  - Closing calls OnBeforeClose once, hides the host's mask and frees the dialog, and gives
//    the focus back to the control that had it when the dialog opened, so typing after the
//    dialog goes where it went before (never into the window behind a dialog still open).
class TDialogBase : public TFormBase {
    Q_OBJECT
public:
    explicit TDialogBase(QWidget *parent = nullptr);

    TTLButtonBottomBar *TLButtonBottomBar1 = nullptr;
    TTLButton *btnYes = nullptr;   // "OK"
    TTLButton *btnNo = nullptr;    // "Annuleren"
    QWidget *LayoutContent = nullptr; // the dialog's content; descendants fill it

    bool EscapeKeyCanClose = true;
    bool EnterKeyClicksOk = false;
    bool DataLoadHideShow = true;
    std::function<void()> OnOk;
    std::function<void()> OnCancel;
    std::function<void()> OnBeforeClose;

    bool IsLoadDataBusy() const { return fLoadDataBusy; }
    // Close has begun (OnBeforeClose ran); the dialog is gone at the next event loop turn.
    bool IsClosing() const { return fClosing; }

    // Descendants load their data here and call the base when it is there.
    virtual void LoadData();
    virtual void DoOk();
    virtual void DoCancel();
    void StartLoadData();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // A host that changes its size takes its open dialog along to its new middle.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OkClicked();
    void CancelClicked();
    void SetContentOpacity(double opacity);

    bool fLoadDataBusy = false;
    bool fLoadStarted = false;
    bool fClosing = false;
    QPointer<QWidget> fFocusBefore;
    QGraphicsOpacityEffect *fContentOpacity = nullptr;
};
