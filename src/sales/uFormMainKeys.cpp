// The main window's keys: function keys switch the left tabs, the keypad's "+" and "-" change
// the ticket count (and still reach the control they were typed in), and letters and digits
// typed where nothing takes text (a grid, a button, a tile) go to the top search box (or, on the
// hospitality tab, to its own search box), so a barcode scanner works without a field to type
// in. A field that takes text keeps every key typed in it, the scanner's too.

#include "sales/uFormMain.h"

#include "core/uDmMain.h"
#include "ui/EditingControls.h"
#include "ui/PopupKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

// Sees every key press of the application before its receiver does; passes those typed in the
// main window itself (not in a dialog over it) to FormKeyDown.
class TMainKeyRedirector : public QObject {
public:
    explicit TMainKeyRedirector(TfrmMain *window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Wherever it was sent: a control behind an open dialog never takes a key.
        if (m_window->MoveKeyBehindADialog(watched, key))
            return true;
        // A key its receiver does not take travels on to the receiver's parents; it is looked
        // at once, where it was typed: at the focus widget (or the window when none has it).
        QWidget *focus = QApplication::focusWidget();
        if (focus ? watched != focus : !(watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()))
            return false;
        if (!m_window->IsOwnKey(watched))
            return false;
        return m_window->FormKeyDown(key->key(), key->text(), key->modifiers(), qobject_cast<QWidget *>(watched));
    }

private:
    TfrmMain *m_window;
};

void TfrmMain::InstallKeyRedirector()
{
    qApp->installEventFilter(new TMainKeyRedirector(this));
    InstallWheelGuard();
}

bool TfrmMain::IsOwnKey(QObject *receiver) const
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || IsFormModalMaskShown() || IsLoginMaskShown())
        return false;
    // The nearest form around the control: a dialog over the window keeps its own keys.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<const TFormBase *>(w))
            return form == this;
    }
    return false;
}

bool TfrmMain::MoveKeyBehindADialog(QObject *receiver, QKeyEvent *key)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || widget == this || !isAncestorOf(widget) || !(IsFormModalMaskShown() || IsLoginMaskShown()))
        return false;
    // The nearest form around the control, and the topmost dialog over the window.
    const TFormBase *owner = nullptr;
    for (QWidget *w = widget; w && !owner; w = w->parentWidget())
        owner = qobject_cast<const TFormBase *>(w);
    if (owner != this)
        return false;
    QWidget *dialog = TopDialog();
    if (!dialog)
        return false;
    QWidget *target = dialog->focusWidget();
    if (!target || !target->isVisible() || !target->isEnabled())
        target = dialog->nextInFocusChain();
    if (!target || !dialog->isAncestorOf(target))
        target = dialog;
    target->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(target, &copy);
    return true;
}

QWidget *TfrmMain::TopDialog() const
{
    const QObjectList &stack = children();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        auto *form = qobject_cast<TFormBase *>(*it);
        if (form && form->isVisible())
            return form;
    }
    return nullptr;
}

bool TfrmMain::FormKeyDown(int key, const QString &text, Qt::KeyboardModifiers modifiers, QWidget *focused)
{
    // Escape in an open popup is the popup's own: it closes it (the bar's search box would
    // otherwise take it).
    if (key == Qt::Key_Escape && TPopupKeys::OpenPopupAround(focused))
        return false;
    if (const std::optional<TLeftTab> tab = TabForFunctionKey(key)) {
        if (key == Qt::Key_F10)
            HideBusyMask();
        ActivateTabIfVisible(*tab);
        return true;
    }
    if (key == Qt::Key_F12) {
        btnMenuVXPlugInScanClick();
        return true;
    }

    // A field that takes text keeps its keys: what the cashier (or the scanner) types there.
    const bool typedInAField = focused && TakesTypedText(focused);
    if (MemberOption(QStringLiteral("HasBarRegisterModule")) && ActiveLeftTab() == TLeftTab::HorecaRetail
        && FrameHorecaRetail) {
        QLineEdit *box = FrameHorecaRetail->SearchEdit();
        if (typedInAField && focused != box)
            return false;
        return RouteToHorecaSearch(key, text, focused);
    }

    if (modifiers.testFlag(Qt::KeypadModifier) && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        if (FrameTicketTypes)
            FrameTicketTypes->AddAmountTickets(key == Qt::Key_Plus ? 1 : -1);
        // Not used up: a text box with the focus still gets its "+" or "-".
        return false;
    }

    if (text.size() != 1 || !IsRedirectedCharacter(text.at(0)))
        return false;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // A forwarded key carries no character; a search or filter box keeps its own typing.
    if (!focused || typedInAField || KeepsOwnTyping(focused->objectName()))
        return false;
    tbSearch->setText(text);
    tbSearch->setFocus();
    tbSearch->deselect();
    tbSearch->setCursorPosition(1);
    // Used up here: the character is in the search box once, not also where it was typed.
    return true;
}

bool TfrmMain::RouteToHorecaSearch(int key, const QString &text, QWidget *focused)
{
    QLineEdit *box = FrameHorecaRetail->SearchEdit();
    if (!box)
        return false;
    bool usedUp = false;
    if (focused != box && !box->hasFocus()) {
        box->setFocus();
        if (text.size() == 1 && text.at(0).isPrint())
            box->setText((box->text() + text).trimmed());
        box->deselect();
        // The caret after the text, so the scanner's next characters follow in order.
        box->setCursorPosition(box->text().size());
        usedUp = true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        FrameHorecaRetail->AddOrderWhenBarcode();
        usedUp = true;
    }
    return usedUp;
}
