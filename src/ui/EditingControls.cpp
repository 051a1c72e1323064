/*
 * Decides whether a control takes typed text, and stops the mouse wheel from changing spin and
 * combo boxes that lack the focus. TakesTypedText checks the control itself, then its parent box,
 * through EditsText. InstallWheelGuard puts a single TWheelGuard on the application as an event
 * filter and lowers wheel focus on boxes that already exist. The guard does the same for boxes
 * polished or shown later, and sends an unfocused box's wheel events to the viewport of the
 * nearest scroll area around it.
 */
#include "ui/EditingControls.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

bool EditsText(const QWidget *control)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return !edit->isReadOnly();
    if (auto *box = qobject_cast<const QAbstractSpinBox *>(control))
        return !box->isReadOnly();
    if (auto *memo = qobject_cast<const QTextEdit *>(control))
        return !memo->isReadOnly();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return !memo->isReadOnly();
    // A combo box takes typed text only when it is editable.
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->isEditable();
    if (auto *grid = qobject_cast<const QAbstractItemView *>(control)) {
        const QModelIndex cell = grid->currentIndex();
        // A grid takes typed text only when any key opens its editor and there is a current cell
        // that can be edited; with no current cell it takes none.
        return grid->editTriggers().testFlag(QAbstractItemView::AnyKeyPressed) && cell.isValid()
            && cell.flags().testFlag(Qt::ItemIsEditable);
    }
    return false;
}

// A box whose value the wheel turns.
bool TurnsUnderTheWheel(const QObject *object)
{
    return qobject_cast<const QAbstractSpinBox *>(object) || qobject_cast<const QComboBox *>(object);
}

// The wheel passing over a box must not make it the one being edited.
void KeepWheelFocusAway(QWidget *box)
{
    // Only wheel focus is lowered; a box set to click, tab or no focus keeps its policy.
    if (box->focusPolicy() == Qt::WheelFocus)
        box->setFocusPolicy(Qt::StrongFocus);
}

class TWheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box polished before the guard came, or given its policy again later, is caught
        // when it shows.
        if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && TurnsUnderTheWheel(watched)) {
            KeepWheelFocusAway(static_cast<QWidget *>(watched));
            // The polish or show event itself goes on to the box unchanged.
            return false;
        }
        if (event->type() != QEvent::Wheel || !TurnsUnderTheWheel(watched))
            return false;
        auto *box = static_cast<QWidget *>(watched);
        // A box with the focus takes the wheel as usual.
        if (box->hasFocus())
            return false;
        // The form around the box scrolls instead.
        for (QWidget *w = box->parentWidget(); w; w = w->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(w);
            if (!area)
                continue;
            auto *wheel = static_cast<QWheelEvent *>(event);
            QWidget *viewport = area->viewport();
            const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
            // The copy stands at the pointer's position in the viewport and keeps the deltas,
            // buttons, modifiers and phase, so the area scrolls as if the wheel were over it.
            QWheelEvent copy(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                             wheel->modifiers(), wheel->phase(), wheel->inverted());
            QCoreApplication::sendEvent(viewport, &copy);
            break;
        }
        // The event is eaten even when no scroll area encloses the box, so the box's value never
        // turns.
        return true;
    }
};

} // namespace

bool TakesTypedText(const QWidget *control)
{
    if (!control)
        return false;
    if (EditsText(control))
        return true;
    // The editor inside a spin or combo box stands for its box.
    const QWidget *parent = control->parentWidget();
    // Only the direct parent is checked, and it must take text itself: the editor of a read-only
    // spin box does not count.
    return parent && (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent))
        && EditsText(parent);
}

void InstallWheelGuard()
{
    static QPointer<TWheelGuard> guard;
    // The guard is a child of the application, so the QPointer goes null when it is destroyed and
    // a later application gets a guard of its own; until then, repeated calls do nothing.
    if (guard || !qApp)
        return;
    guard = new TWheelGuard(qApp);
    qApp->installEventFilter(guard);
    for (QWidget *widget : QApplication::allWidgets()) {
        if (TurnsUnderTheWheel(widget))
            KeepWheelFocusAway(widget);
    }
}
