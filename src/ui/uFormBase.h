#pragma once

#include "core/uCommon.h"
#include "platform/Log.h"

#include <QByteArray>
#include <QPdfDocumentRenderOptions>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class TBusyMask;
class TFrmPdfViewer;
class TModalMask;
class TSimpleTextDialog;
class TSteppableTimer;
class TTLButton;
class TTLToolbar;

// The rotation the PDF viewer shows and prints pages with.
using TPdfRotation = QPdfDocumentRenderOptions::Rotation;

// Base of every window of the till but the debug window: its own title bar (drag to move,
// close button, a small loading bar), a modal mask that covers the form while a dialog is
// shown over it, a busy overlay whose loading bar appears only after two seconds, text
// messages, the rights check, the PDF viewer and the creation of child dialogs.
//
// Closing a form frees it (create forms with new). Dialogs are child widgets of their host
// form, raised over the host's mask; they never run a nested event loop, so whatever the
// caller does after opening one runs at once, and the dialog answers through callbacks.
class TFormBase : public QWidget {
    Q_OBJECT
public:
    explicit TFormBase(QWidget *parent = nullptr);
    ~TFormBase() override;

    // --- Components (named as the style sheets and tests find them)
    TTLToolbar *TLToolbar3 = nullptr;          // title bar, 49 high
    QLabel *lblTitle = nullptr;                // shows the caption (windowTitle)
    QWidget *LayoutLoadingIndicator = nullptr; // at the right of the title bar
    QProgressBar *ProgressBarLoadingIndicator = nullptr; // maximum 30
    TTLButton *btnClose = nullptr;
    QWidget *pnlBase = nullptr;                // the form's content; descendants fill it
    TModalMask *Mask = nullptr;
    TBusyMask *MaskBusy = nullptr;
    TSteppableTimer *TimeRequestBusy = nullptr;       // 2000 ms: the wait before the loading bar
    TSteppableTimer *TimerLoadingInidcator = nullptr; // 50 ms: the loading bar's step

    // A procedure descendants may set for their own closing; the base never calls it.
    std::function<void()> DoClose;

    // --- Messages. Both open a TSimpleTextDialog over this form and return it (it frees
    // itself on close). "<br>" and "</br>" in the text are line breaks. Without onCancel the
    // dialog has only its OK button.
    TSimpleTextDialog *ShowTextMessage(const QString &text, const QString &title = {},
                                       bool IsStrongText = false, bool IsAlert = false,
                                       bool ShowQuestionMark = false,
                                       std::function<void()> onOk = {},
                                       std::function<void()> onCancel = {},
                                       const QString &OkButtonText = {});
    // A plain notice: no title, a question mark, no alert frame, only OK.
    TSimpleTextDialog *ShowSimpleMessage(const QString &text);

    // --- Busy overlay. While shown it catches the mouse over the whole form; the title bar's
    // loading bar appears once it has been up for 2000 ms.
    void ShowBusyMask(bool centeredBusyIndicator, const QString &BusyText);
    void HideBusyMask();
    bool IsBusyMaskShown() const;
    bool IsLoadingIndicatorShown() const;

    // --- Modal mask. Showing it while it is up changes nothing (not even its opacity); it is
    // not counted, so the first dialog that closes hides it.
    void ShowFormModalMask(TModalMaskOpacityMode mode);
    void HideFormModalMask();
    bool IsFormModalMaskShown() const;

    // The logged-in user holds this right (asks the main data module; none without one).
    bool IsInRole(TRolls roll) const;

    // Opens the PDF viewer over this form with the document's bytes.
    TFrmPdfViewer *ShowPDFDocument(const QByteArray &doc, const QString &title,
                                   TPdfRotation defaultPrintRotation = TPdfRotation::None);

    // Creates a child form of class T over AHost: T is built from `args`, becomes a child
    // widget of AHost, and AHost's modal mask goes up (mmNormal). The caller fills the form
    // and shows it; it appears centred over the host and frees itself when closed.
    template <class T, class... Args>
    static T *CreateModalSubForm(TFormBase *AHost, Args &&...args)
    {
        static_assert(std::is_base_of_v<QWidget, T>, "a sub-form is a widget");
        T *form = new T(std::forward<Args>(args)...);
        AttachModalSubForm(AHost, form);
        return form;
    }

    QString GetLang(TLangRes id) const;
    void Log(const QString &text, LogLevel level = LogLevel::Info) const;

    // The caption; the title bar shows it.
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }

    // Lets `ms` of time pass for the busy overlay's two timers (tests switch the timers to
    // manual mode with TSteppableTimer::SetManualMode and never wait on the clock).
    void StepBusyTimers(int ms);

protected:
    // The loading bar's step: back to 0 once it reached its maximum, then one further.
    // Dialogs switch it off (their loading bar shows but stands still).
    bool fLoadingIndicatorAdvances = true;

    // The form's vertical layout: title bar first, then pnlBase. Dialogs add their bottom bar.
    QVBoxLayout *FormLayout() const { return fFormLayout; }
    // The bars by which the form can be dragged (the title bar from the start).
    void AddDragBar(QWidget *bar);

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // A child form is placed in the middle of its host when it is first shown.
    void CentreInParent();
    // A child form of a host larger than the screen moves (and shrinks when it must) into the
    // part of the host the screen shows.
    void KeepOnScreen();

private:
    static void AttachModalSubForm(TFormBase *host, QWidget *form);
    void ApplyChosenStyle();
    void OnTimeRequestBusy();
    void OnTimerLoadingIndicator();
    void HideParentMask();

    QVBoxLayout *fFormLayout = nullptr;
    bool fShownOnce = false;
    bool fParentMaskReleased = false;
    bool fDragging = false;
    QPoint fDragStartGlobal;
    QPoint fDragStartPos;
};
