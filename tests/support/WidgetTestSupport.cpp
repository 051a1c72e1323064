/*
 * Test helpers for widget tests. ScriptedMessageBoxes swaps in a message-box service whose answers
 * come from a queue. ManualTimers and HostForm set up, and later undo, global timer mode and a
 * host window. The free functions flush Qt's posted events, check whether a control can be reached
 * and read, and save screenshots. The scripted service and its owner share one State through a
 * shared_ptr, so the recorded requests and queues stay alive whichever of the two is destroyed
 * first. Each of these objects puts back the previous global service or mode when it is destroyed.
 */
#include "support/WidgetTestSupport.h"

#include "core/SteppableTimer.h"
#include "ui/uFormBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QScrollArea>
#include <QEvent>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace testsupport {

// Answers waiting to be used, the callbacks of boxes still waiting for an answer (both first in,
// first out), and every request shown.
struct ScriptedMessageBoxes::State {
    std::deque<TMessageBoxAnswer> scripted;
    std::deque<TMessageBoxDone> pending;
    QList<TMessageBoxRequest> shown;
};

namespace {

class ScriptedService final : public TMessageBoxService {
public:
    explicit ScriptedService(std::shared_ptr<ScriptedMessageBoxes::State> state)
        : m_state(std::move(state))
    {
    }

    void Show(QWidget *, const TMessageBoxRequest &request, TMessageBoxDone done) override
    {
        // The request is recorded before any answer is given, so Shown() also lists boxes that are
        // still pending.
        m_state->shown.append(request);
        if (m_state->scripted.empty()) {
            m_state->pending.push_back(std::move(done));
            return;
        }
        const TMessageBoxAnswer answer = m_state->scripted.front();
        // The scripted answer is removed before done runs, so a callback that opens another box
        // gets the next scripted answer.
        m_state->scripted.pop_front();
        if (done)
            done(answer);
    }

private:
    std::shared_ptr<ScriptedMessageBoxes::State> m_state;
};

} // namespace

ScriptedMessageBoxes::ScriptedMessageBoxes()
    : m_state(std::make_shared<State>())
{
    // setMessageBoxService hands back the service it replaces; that service is kept and restored
    // in the destructor. The scripted service that comes back then is dropped.
    m_previous = setMessageBoxService(std::make_unique<ScriptedService>(m_state));
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    setMessageBoxService(std::move(m_previous));
}

void ScriptedMessageBoxes::Script(std::initializer_list<TMessageBoxAnswer> answers)
{
    for (TMessageBoxAnswer a : answers)
        m_state->scripted.push_back(a);
}

bool ScriptedMessageBoxes::AnswerPending(TMessageBoxAnswer answer)
{
    if (m_state->pending.empty())
        return false;
    // The callback is taken off the queue before it is called, so a callback that opens a new box
    // adds it behind any boxes already pending and is never answered twice.
    TMessageBoxDone done = std::move(m_state->pending.front());
    m_state->pending.pop_front();
    if (done)
        done(answer);
    return true;
}

const QList<TMessageBoxRequest> &ScriptedMessageBoxes::Shown() const
{
    return m_state->shown;
}

int ScriptedMessageBoxes::PendingCount() const
{
    return int(m_state->pending.size());
}

ManualTimers::ManualTimers()
    : m_previous(TSteppableTimer::ManualMode())
{
    TSteppableTimer::SetManualMode(true);
}

ManualTimers::~ManualTimers()
{
    TSteppableTimer::SetManualMode(m_previous);
}

HostForm::HostForm()
    : m_form(new TFormBase)
{
    m_form->SetCaption(QStringLiteral("Host"));
    m_form->resize(1024, 768);
    m_form->show();
}

HostForm::~HostForm()
{
    // m_form is a QPointer: it is null if the form already deleted itself, and deleting null does
    // nothing. The deferred deletes run next, freeing dialogs that closed with deleteLater.
    delete m_form.data();
    processDeferredDeletes();
}

void processDeferredDeletes()
{
    // A null receiver flushes the DeferredDelete events of every object, without running the event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void scrollIntoSight(QWidget *control)
{
    // A layout not yet run would put the control at its default place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Walks outward from the control, so each enclosing scroll area in turn scrolls with zero
    // margins. An area counts only when its content widget holds the control.
    for (QWidget *above = control->parentWidget(); above; above = above->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(above); area && area->widget() && area->widget()->isAncestorOf(control))
            area->ensureWidgetVisible(control, 0, 0);
    }
}

bool clickReaches(const QWidget *control)
{
    if (!control->isVisible())
        return false;
    const QWidget *top = control->window();
    // childAt returns the topmost visible widget at the control's centre, in window coordinates. A
    // hit on a child of the control, such as a label inside a button, still counts.
    const QWidget *hit = top->childAt(control->mapTo(top, control->rect().center()));
    return hit == control || control->isAncestorOf(hit);
}

} // namespace testsupport

void testsupport::expectReadable(const QString &what, const QWidget *control, const QString &text, int room)
{
    const int needed = control->fontMetrics().horizontalAdvance(text);
    // Passes when the text fits, or when the control's tool tip holds the whole text. For example,
    // needing 120 pixels with a room of 100 passes only if toolTip() == text.
    EXPECT_TRUE(needed <= room || control->toolTip() == text)
        << what.toStdString() << ": \"" << text.toStdString() << "\" needs " << needed << ", has " << room;
}

std::ostream &testsupport::operator<<(std::ostream &os, const WindowSize &size)
{
    return os << size.width << "x" << size.height;
}

std::string testsupport::WindowSizeName(const WindowSize &size)
{
    return "W" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

QString testsupport::screenshotFolder()
{
    const QString chosen = qEnvironmentVariable("TILLORA_SCREENSHOT_DIR");
    return chosen.isEmpty() ? QStringLiteral(TILLORA_SCREENSHOT_DIR_DEFAULT) : chosen;
}

void testsupport::saveScreenshot(QWidget *widget, const QString &prefix, const QString &name, const WindowSize &size)
{
    // Processes pending events first, so layouts and paints already queued show in the grab. With
    // prefix "x", name "y" and size 1448 by 776 the file is "x-y-1448x776.png".
    QCoreApplication::processEvents();
    const QString folder = screenshotFolder();
    QDir().mkpath(folder);
    widget->grab().save(
        QDir(folder).filePath(QStringLiteral("%1-%2-%3x%4.png").arg(prefix, name).arg(size.width).arg(size.height)));
}
