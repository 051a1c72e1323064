#pragma once

#include "core/MessageBoxService.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <ostream>
#include <string>
#include <memory>
#include <optional>

class TFormBase;

namespace testsupport {

// Replaces the platform message box for the lifetime of the object. Every box shown is
// recorded; it is answered at once with the next scripted answer, or stays pending (so the
// test can look at the screen while it is open) until AnswerPending. Unanswered boxes are
// dropped when the object goes.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();

    // Answers for the next boxes, in order.
    void Script(std::initializer_list<TMessageBoxAnswer> answers);
    // Answers the oldest pending box; false when none is pending.
    bool AnswerPending(TMessageBoxAnswer answer);

    const QList<TMessageBoxRequest> &Shown() const;
    int PendingCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<TMessageBoxService> m_previous;
};

// Busy timers and other TSteppableTimers run on virtual time while the object lives.
class ManualTimers {
public:
    ManualTimers();
    ~ManualTimers();

private:
    bool m_previous;
};

// A shown top-level form to host dialogs (1024 by 768); deleted when the object goes, unless
// it closed itself earlier.
class HostForm {
public:
    HostForm();
    ~HostForm();
    TFormBase *operator->() const { return m_form; }
    TFormBase *get() const { return m_form; }

private:
    QPointer<TFormBase> m_form;
};

// A text the cashier reads whole: it fits the room its control gives it, or the control elides
// it and holds the whole text in its hint. A failure names `what`.
void expectReadable(const QString &what, const QWidget *control, const QString &text, int room);

// The main window's own size and its minimum, for screens that must read whole at both.
struct WindowSize {
    int width;
    int height;
};
std::ostream &operator<<(std::ostream &os, const WindowSize &size);
// "W1448x776": the name of a parameterised test's case.
std::string WindowSizeName(const WindowSize &size);
// Where screen tests save their pictures: TILLORA_SCREENSHOT_DIR, else "tests/screenshots" in
// the build folder, wherever the test runs from (never the source tree).
QString screenshotFolder();
// Saves the widget as "<prefix>-<name>-<width>x<height>.png" for people to look at (never
// compared) in screenshotFolder().
void saveScreenshot(QWidget *widget, const QString &prefix, const QString &name, const WindowSize &size);

// Runs the deferred deletions (closed dialogs free themselves with deleteLater).
void processDeferredDeletes();

// Scrolls each scroll area the control lies in until the control shows whole (as far as the
// area's viewport allows), as a cashier scrolls a list to the card he wants.
void scrollIntoSight(QWidget *control);
// Whether a click at the control's centre reaches it: QTest delivers a mouse click to whatever
// the window shows at that point, so a control scrolled out of sight or covered by another
// gets no click. False while the control is hidden.
bool clickReaches(const QWidget *control);

// The visible child widgets of a type, in creation order.
template <class T>
QList<T *> visibleChildren(const QWidget *parent)
{
    QList<T *> result;
    for (T *child : parent->findChildren<T *>()) {
        if (child->isVisible())
            result.append(child);
    }
    return result;
}

} // namespace testsupport
