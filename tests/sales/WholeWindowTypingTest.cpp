// The whole program's main window under a keyboard and a mouse wheel: every subsystem
// registered as the program does it, logged in against the fake server, keys sent through the
// application to the control with the focus (so every filter of the window and the
// application sees them first). A control that takes text keeps what is typed in it; letters
// and digits typed where nothing takes text still go to the top search box; the wheel turns
// no value the cashier is not editing.

#include "MainWindowFixture.h"

#include "sales/uFrameProducts.h"
#include "sales/uFrameTicketTypes.h"
#include "visitors/uFrameVisitor.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace salestest {
namespace {

// Counts the key presses that reach a control itself, after every filter in front of it.
class KeyArrivals : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++count;
        return false;
    }
};

struct TillCase {
    const char *name;
    int tillId;
    const char *user;
};

class WholeWindowTypingTest : public MainWindowFixture, public ::testing::WithParamInterface<TillCase> {
protected:
    TNoCamera noCamera;

    // As the program body builds it: the cards module, every subsystem, then the window.
    void startProgram(int tillId, const QString &user)
    {
        startWholeWindow(tillId, user);
        ASSERT_FALSE(window->IsFormModalMaskShown()) << "no dialog stands over the window";
    }

    void showTab(TLeftTab tab)
    {
        ASSERT_TRUE(window->ActivateTabIfVisible(tab));
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
        QCoreApplication::processEvents();
    }

    // The controls under a page that take what is typed, found by their kind (the editor
    // inside a spin or combo box counts with its box).
    static QList<QWidget *> typingControls(QWidget *page)
    {
        QList<QWidget *> found;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
                continue;
            QWidget *parent = w->parentWidget();
            if (parent && (qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent)))
                continue;
            auto *edit = qobject_cast<QLineEdit *>(w);
            auto *box = qobject_cast<QAbstractSpinBox *>(w);
            auto *memo = qobject_cast<QPlainTextEdit *>(w);
            auto *rich = qobject_cast<QTextEdit *>(w);
            auto *combo = qobject_cast<QComboBox *>(w);
            if ((edit && !edit->isReadOnly()) || (box && !box->isReadOnly()) || (memo && !memo->isReadOnly())
                || (rich && !rich->isReadOnly()) || (combo && combo->isEditable()))
                found.append(w);
        }
        return found;
    }

    static QString textOf(QWidget *w)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            return edit->text();
        if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
            return box->text();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            return memo->toPlainText();
        if (auto *rich = qobject_cast<QTextEdit *>(w))
            return rich->toPlainText();
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->currentText();
        return {};
    }

    // Focuses the control and types into whatever has the focus, one key after the other,
    // through the application (as a keyboard or a scanner does).
    void typeInto(QWidget *control, const QString &text)
    {
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
        window->tbSearch->clear();
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == control; }))
            << control->objectName().toStdString();
        KeyArrivals arrivals;
        control->installEventFilter(&arrivals);
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        control->removeEventFilter(&arrivals);
        const std::string name = control->metaObject()->className() + std::string(" ") + control->objectName().toStdString();
        EXPECT_EQ(arrivals.count, int(text.size())) << name << ": every key reaches the control";
        EXPECT_EQ(QApplication::focusWidget(), control) << name;
        EXPECT_TRUE(window->tbSearch->text().isEmpty()) << name << " gave " << window->tbSearch->text().toStdString();
    }

};

// Every control of every tab that takes text, on a ticket till and on a bar till.
TEST_P(WholeWindowTypingTest, EveryFieldOfEveryTabKeepsWhatIsTypedInIt)
{
    startProgram(GetParam().tillId, QString::fromLatin1(GetParam().user));
    int typedInto = 0;
    for (TLeftTab tab : visibleTabs()) {
        SCOPED_TRACE(LeftTabName(tab).toStdString());
        showTab(tab);
        for (QWidget *control : typingControls(window->LeftTabPage(tab))) {
            const QString before = textOf(control);
            if (auto *edit = qobject_cast<QLineEdit *>(control))
                edit->clear();
            else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
                memo->clear();
            typeInto(control, QStringLiteral("4k"));
            // What a field with its own rules (a validator, a mask) accepts is its business.
            auto *edit = qobject_cast<QLineEdit *>(control);
            if ((edit && !edit->validator() && edit->inputMask().isEmpty()) || qobject_cast<QPlainTextEdit *>(control)) {
                EXPECT_EQ(textOf(control), QStringLiteral("4k")) << control->objectName().toStdString();
            }
            if (auto *edit = qobject_cast<QLineEdit *>(control))
                edit->setText(before);
            else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
                memo->setPlainText(before);
            ++typedInto;
        }
    }
    EXPECT_GT(typedInto, 0);

    // Where nothing takes text, a scan still lands in the top search box.
    QWidget *tabs = window->TabControlMainLeft;
    tabs->setFocus();
    ASSERT_TRUE(waitUntil([&] {
        QWidget *focused = QApplication::focusWidget();
        return focused && (focused == tabs || tabs->isAncestorOf(focused)) && !typingControls(tabs).contains(focused);
    }));
    window->tbSearch->clear();
    if (window->ActiveLeftTab() != TLeftTab::HorecaRetail) {
        // Each key goes to whatever has the focus at that moment, as a scanner's keys do: the
        // first one moves the focus to the search box.
        for (char c : QByteArray("8712"))
            QTest::keyClick(QApplication::focusWidget(), c);
        EXPECT_EQ(window->tbSearch->text(), QStringLiteral("8712"));
        EXPECT_EQ(QApplication::focusWidget(), window->tbSearch);
    }
}

INSTANTIATE_TEST_SUITE_P(Tills, WholeWindowTypingTest,
                         ::testing::Values(TillCase{"TicketTill", 18, "kassa"}, TillCase{"BarTill", 20, "bar"}),
                         [](const ::testing::TestParamInfo<TillCase> &info) { return std::string(info.param.name); });

class WholeWindowTest : public WholeWindowTypingTest {};

// The count box beside the ticket types takes "4" and keeps it; the search box stays empty.
TEST_F(WholeWindowTest, TheTicketCountBoxTakesTheTypedCount)
{
    startProgram(18, QStringLiteral("kassa"));
    loadEveningShow();
    auto *ticketTypes = window->findChild<TFrameTicketTypes *>();
    ASSERT_TRUE(ticketTypes);
    // The cashier opens "Aantal kaarten" with the count button; the box comes up focused with
    // its count selected, so the typed digit replaces it.
    QToolButton *countButton = ticketTypes->CountButton();
    ASSERT_TRUE(countButton && countButton->isVisible());
    QTest::mouseClick(countButton, Qt::LeftButton);
    QSpinBox *count = ticketTypes->AmountBox();
    ASSERT_TRUE(waitUntil([&] { return count->isVisible() && QApplication::focusWidget() == count; }));
    typeInto(count, QStringLiteral("4"));
    EXPECT_EQ(count->value(), 4);
    EXPECT_EQ(ticketTypes->AmountTickets(), 4);
}

// The visitor form scrolls under the wheel; its date of birth does not turn while the cashier
// types in the memo, and turns once the cashier is in it.
TEST_F(WholeWindowTest, TheWheelOverAnUnfocusedDateScrollsTheFormAndLeavesTheDate)
{
    startProgram(18, QStringLiteral("kassa"));
    window->resize(800, 600);
    showTab(TLeftTab::Visitor);
    auto *form = window->findChild<TFrameVisitor *>();
    ASSERT_TRUE(form);
    form->TabControl->setCurrentIndex(int(TVisitorTab::Normal));
    QCoreApplication::processEvents();
    QDateEdit *date = form->dateBirth->Edit;
    ASSERT_TRUE(date->isVisible());
    form->dateBirth->SetDate(QDate(1984, 5, 17));
    form->FieldList->ensureWidgetVisible(date);
    QCoreApplication::processEvents();
    form->memoNotes->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == form->memoNotes; }));
    QScrollBar *scroll = form->FieldList->verticalScrollBar();
    const int scrolledBefore = scroll->value();

    // A notch as the window system delivers it: to the widget under the pointer, spontaneous,
    // so the application's wheel focus and propagation rules apply.
    const auto notch = [&](int angle) {
        const QPoint centre = date->rect().center();
        QWidget *under = date->childAt(centre);
        QWidget *receiver = under ? under : date;
        const QPoint local = receiver->mapFrom(date, centre);
        QWheelEvent wheel(local, receiver->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(receiver, &wheel);
    };
    notch(scrolledBefore > 0 ? 120 : -120);
    EXPECT_EQ(form->dateBirth->Date(), QDate(1984, 5, 17));
    EXPECT_EQ(QApplication::focusWidget(), form->memoNotes) << "the wheel gives the date no focus";
    if (scroll->maximum() > 0) {
        EXPECT_NE(scroll->value(), scrolledBefore) << "the form scrolls instead";
    }

    date->setFocus();
    ASSERT_TRUE(waitUntil([&] { return date->hasFocus(); }));
    form->FieldList->ensureWidgetVisible(date);
    QCoreApplication::processEvents();
    notch(120);
    EXPECT_NE(form->dateBirth->Date(), QDate(1984, 5, 17)) << "the date in hand turns";
}

} // namespace
} // namespace salestest
