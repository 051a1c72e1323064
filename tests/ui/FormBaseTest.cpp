/*
 * Tests the shared parts of TFormBase. These are the modal mask that covers a form while a
 * sub-form is open, the busy overlay with its delayed loading bar and centred box, and the simple
 * and text message dialogs. Also covered are sub-form lifetime and title-bar dragging, the
 * painting of nested layouts, and TframeBase, which passes these calls on to the form around it.
 * Timing tests use ManualTimers and StepBusyTimers to move the busy timers by set amounts instead
 * of waiting. Paint tests install PaintPlaces filters to record where a widget stood each time it
 * was painted.
 */
#include "ui/BusyOverlay.h"
#include "ui/ModalMask.h"
#include "ui/TLComponents.h"
#include "ui/uFormBase.h"
#include "ui/uFormDialogBase.h"
#include "ui/uFrameBase.h"
#include "ui/uSimpleTextDialog.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using testsupport::HostForm;
using testsupport::ManualTimers;
using testsupport::processDeferredDeletes;

namespace {

// --- Modal mask -----------------------------------------------------------------------------

struct MaskCase {
    // The mode shown first, an optional mode shown over it while the mask is still up, and the
    // opacity expected after both.
    const char *name;
    TModalMaskOpacityMode first;
    std::optional<TModalMaskOpacityMode> second;
    double opacity;
};
void PrintTo(const MaskCase &c, std::ostream *os) { *os << c.name; }

class ModalMaskTest : public ::testing::TestWithParam<MaskCase> {};

// A second show never changes the opacity: the first mode holds until HideFormModalMask.
TEST_P(ModalMaskTest, OpacityFollowsTheFirstModeUntilHidden)
{
    HostForm host;
    const MaskCase &c = GetParam();
    host->ShowFormModalMask(c.first);
    if (c.second)
        host->ShowFormModalMask(*c.second);
    EXPECT_TRUE(host->IsFormModalMaskShown());
    EXPECT_DOUBLE_EQ(host->Mask->Opacity(), c.opacity);
    // Whatever the opacity, the mask lies over everything and takes the clicks.
    EXPECT_EQ(host->childAt(host->rect().center()), host->Mask);
    EXPECT_EQ(host->Mask->geometry(), host->rect());

    host->HideFormModalMask();
    EXPECT_FALSE(host->IsFormModalMaskShown());
    // Once hidden, the mask no longer answers childAt, so clicks reach the form again.
    EXPECT_NE(host->childAt(host->rect().center()), host->Mask);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModalMaskTest,
    ::testing::Values(MaskCase{"Normal", TModalMaskOpacityMode::mmNormal, std::nullopt, 0.1},
                      MaskCase{"None", TModalMaskOpacityMode::mmNone, std::nullopt, 0.0},
                      MaskCase{"Full", TModalMaskOpacityMode::mmFull, std::nullopt, 1.0},
                      MaskCase{"FullOverNormalKeepsNormal", TModalMaskOpacityMode::mmNormal,
                               TModalMaskOpacityMode::mmFull, 0.1},
                      MaskCase{"NormalOverNoneKeepsNone", TModalMaskOpacityMode::mmNone,
                               TModalMaskOpacityMode::mmNormal, 0.0}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

TEST(ModalMaskTest, ClickOnTheMaskDoesNotReachTheControlUnderIt)
{
    HostForm host;
    auto *button = new QPushButton(QStringLiteral("Onder"), host->pnlBase);
    button->setGeometry(10, 10, 200, 60);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // mmNone on purpose: the mask is invisible yet still has to swallow the click.
    host->ShowFormModalMask(TModalMaskOpacityMode::mmNone);

    // The button's centre is mapped into host coordinates to find what lies there, then into the
    // target's own coordinates for the click.
    const QPoint inHost = button->mapTo(host.get(), button->rect().center());
    QWidget *target = host->childAt(inHost);
    ASSERT_EQ(target, host->Mask);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(host.get(), inHost));
    EXPECT_EQ(clicks, 0);
}

// --- Busy overlay ---------------------------------------------------------------------------

struct BusyCase {
    // dialog picks a TDialogBase sub-form instead of the host; elapsedMs is how far the timers are
    // stepped; barShown and barValue are the expected bar state.
    const char *name;
    bool dialog;
    int elapsedMs;
    bool barShown;
    int barValue;
};
void PrintTo(const BusyCase &c, std::ostream *os) { *os << c.name; }

class BusyOverlayTest : public ::testing::TestWithParam<BusyCase> {
protected:
    ManualTimers timers;
};

// The bar appears once 2000 ms have passed and then advances only for a plain form. In a dialog it
// stays at its starting value.
TEST_P(BusyOverlayTest, LoadingBarAppearsAfterTwoSecondsAndAdvancesOnlyInForms)
{
    const BusyCase &c = GetParam();
    HostForm host;
    TFormBase *form = host.get();
    if (c.dialog) {
        auto *dialog = TFormBase::CreateModalSubForm<TDialogBase>(host.get());
        dialog->show();
        ASSERT_FALSE(dialog->IsBusyMaskShown()); // the base dialog loads at once
        form = dialog;
    }
    // false and an empty text show the overlay without the centred box, so only the loading bar is
    // under test.
    form->ShowBusyMask(false, QString());
    // Advances the busy timers by the case's milliseconds in one go instead of waiting in real
    // time.
    form->StepBusyTimers(c.elapsedMs);

    EXPECT_TRUE(form->IsBusyMaskShown());
    EXPECT_EQ(form->IsLoadingIndicatorShown(), c.barShown);
    EXPECT_EQ(form->ProgressBarLoadingIndicator->value(), c.barValue);

    form->HideBusyMask();
    EXPECT_FALSE(form->IsBusyMaskShown());
    EXPECT_FALSE(form->IsLoadingIndicatorShown());
    // Hidden means stopped: time passing later shows nothing.
    form->StepBusyTimers(5000);
    EXPECT_FALSE(form->IsLoadingIndicatorShown());
}

INSTANTIATE_TEST_SUITE_P(
    Timing, BusyOverlayTest,
    ::testing::Values(BusyCase{"Form1500NoBar", false, 1500, false, 0},
                      BusyCase{"Form1999NoBar", false, 1999, false, 0},
                      BusyCase{"Form2000BarAtZero", false, 2000, true, 0},
                      BusyCase{"Form3000TwentySteps", false, 3000, true, 20},
                      // 2000 + 32 steps: up to 30, back to 0, then 1 and 2.
                      BusyCase{"Form3600WrapsAfterMaximum", false, 3600, true, 2},
                      BusyCase{"Dialog1500NoBar", true, 1500, false, 0},
                      BusyCase{"Dialog3000BarStandsStill", true, 3000, true, 0}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

// The wait is counted from the latest show. The 1500 ms before the hide do not carry over, so 1500
// more still shows nothing, and 500 more, 2000 since the second show, shows the bar.
TEST(BusyOverlay, ShowingAgainRestartsTheWait)
{
    ManualTimers timers;
    HostForm host;
    host->ShowBusyMask(false, QString());
    host->StepBusyTimers(1500);
    host->HideBusyMask();
    host->ShowBusyMask(false, QString());
    host->StepBusyTimers(1500);
    EXPECT_FALSE(host->IsLoadingIndicatorShown());
    host->StepBusyTimers(500);
    EXPECT_TRUE(host->IsLoadingIndicatorShown());
}

TEST(BusyOverlay, CentredIndicatorAndTextShowOnlyWhenAsked)
{
    ManualTimers timers;
    HostForm host;
    TBusyMask *busy = host->MaskBusy;

    host->ShowBusyMask(false, QString());
    // Without the centred box the overlay is still over the whole form and catches the mouse.
    EXPECT_FALSE(busy->RectangleMask->isVisibleTo(busy));
    EXPECT_EQ(host->childAt(host->rect().center()), busy) << "the overlay catches the mouse";

    host->ShowBusyMask(true, QStringLiteral("Bezig met laden"));
    EXPECT_TRUE(busy->RectangleMask->isVisibleTo(busy));
    EXPECT_TRUE(busy->MaskAniIndicator->isVisibleTo(busy));
    EXPECT_TRUE(busy->MaskAniIndicator->IsSpinning());
    EXPECT_TRUE(busy->lblMaskBusyText->isVisibleTo(busy));
    EXPECT_EQ(busy->lblMaskBusyText->text(), QStringLiteral("Bezig met laden"));
    // The box has a fixed 212 by 85 size and is centred on the overlay.
    EXPECT_EQ(busy->RectangleMask->size(), QSize(212, 85));
    EXPECT_EQ(busy->RectangleMask->geometry().center(), busy->rect().center());

    // An empty text hides the label while the box and spinner stay.
    host->ShowBusyMask(true, QString());
    EXPECT_FALSE(busy->lblMaskBusyText->isVisibleTo(busy));

    host->HideBusyMask();
    // Hiding stops the spinner turning.
    EXPECT_FALSE(busy->MaskAniIndicator->IsSpinning());
}

// Records where a widget stood each time it was painted.
class PaintPlaces : public QObject {
public:
    // Parented to the watched widget so it goes with it. Each paint event appends the widget's
    // top-left in window coordinates.
    explicit PaintPlaces(QWidget *watched) : QObject(watched), m_watched(watched) { watched->installEventFilter(this); }
    QList<QPoint> places;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            places.append(m_watched->mapTo(m_watched->window(), QPoint(0, 0)));
        // Returns false so the paint still reaches the widget.
        return false;
    }

private:
    QWidget *m_watched;
};

// Several passes let posted events, layout requests and the paints they cause run through before a
// test looks.
void settlePaints()
{
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
}

TEST(BusyOverlay, TheBoxAppearsAndTurnsWithoutRepaintingWhatLiesBeneath)
{
    HostForm host;
    auto *layout = new QVBoxLayout(host->pnlBase);
    auto *beneath = new QLabel(QStringLiteral("Programma"), host->pnlBase);
    beneath->setMinimumSize(600, 400);
    layout->addWidget(beneath);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    // Once shown, the overlay stays shown and only stops catching the mouse.
    host->ShowBusyMask(false, QString());
    host->HideBusyMask();
    settlePaints();
    // The box's expected place: the host's centre less half the box size, 106 and 42, 85 halved
    // and rounded down, with the fixed 212 by 85 size.
    const QRect box(host->rect().center() - QPoint(106, 42), QSize(212, 85));
    // The label must cover the whole box so the grab before and after samples the label's pixels.
    ASSERT_TRUE(beneath->geometry().translated(beneath->parentWidget()->mapTo(host.get(), QPoint())).contains(box));
    const QImage before = host->grab(box).toImage();

    // Installed after the first show and hide, so only paints caused by the second show and the
    // spinner are counted.
    auto *painted = new PaintPlaces(beneath);
    host->ShowBusyMask(true, QString());
    settlePaints();
    // While shown, the box is expected to be frozen, and neither showing it nor turning the
    // spinner may repaint the label.
    EXPECT_TRUE(host->MaskBusy->RectangleMask->IsFrozen());
    EXPECT_EQ(painted->places.size(), 0) << "showing the box";
    TBusySpinner *spinner = host->MaskBusy->MaskAniIndicator;
    spinner->update();
    settlePaints();
    EXPECT_EQ(painted->places.size(), 0) << "a turn of the spinner";

    // The box still shows what lies beneath it, darkened.
    const QImage shown = host->grab(box).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage plain = before.convertToFormat(QImage::Format_RGB32);
    const QPoint corner(2, box.height() / 2);   // inside the box, away from the spinner
    const QColor under = plain.pixelColor(corner);
    const QColor over = shown.pixelColor(corner);
    // Each channel must be the one beneath scaled by 125/255, within 2 for rounding; for example,
    // 255 beneath becomes 125.
    EXPECT_NEAR(over.red(), under.red() * 125 / 255, 2);
    EXPECT_NEAR(over.green(), under.green() * 125 / 255, 2);
    EXPECT_NEAR(over.blue(), under.blue() * 125 / 255, 2);

    // Hidden, what lies beneath shows again: it may have changed meanwhile.
    beneath->setText(QStringLiteral("Nieuw programma"));
    host->HideBusyMask();
    settlePaints();
    // After hiding, the label is painted again, so the text changed while it was covered shows.
    EXPECT_GT(painted->places.size(), 0);
    EXPECT_FALSE(host->MaskBusy->RectangleMask->isVisible());
}

// --- Messages -------------------------------------------------------------------------------

TEST(TextMessage, SimpleMessageBreaksLinesAndOffersOnlyOk)
{
    HostForm host;
    // Both <br> and </br> become line breaks, so the text comes back as three lines and three
    // document blocks.
    TSimpleTextDialog *dialog = host->ShowSimpleMessage(QStringLiteral("Eerste regel<br>Tweede regel</br>Derde"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), host.get());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Text(), QStringLiteral("Eerste regel\nTweede regel\nDerde"));
    EXPECT_EQ(dialog->MemoText->document()->blockCount(), 3);
    EXPECT_TRUE(dialog->SVG2LinkedImage1->isVisible());
    // The simple message shows the image, no alert, no caption and only OK.
    EXPECT_FALSE(dialog->IsAlertShown());
    EXPECT_TRUE(dialog->btnYes->isVisible());
    EXPECT_FALSE(dialog->btnNo->isVisible());
    EXPECT_TRUE(dialog->Caption().isEmpty());
    EXPECT_TRUE(dialog->MemoText->isReadOnly());
    // An open message keeps the host's modal mask up.
    EXPECT_TRUE(host->IsFormModalMaskShown());

    // Centred over its host, above the host's mask.
    EXPECT_LE(qAbs(dialog->geometry().center().x() - host->rect().center().x()), 1);
    QWidget *onTop = host->childAt(dialog->geometry().center());
    // childAt at the dialog's centre finding the dialog or one of its children shows it lies above
    // the mask.
    EXPECT_TRUE(onTop == dialog || dialog->isAncestorOf(onTop));
}

TEST(TextMessage, TextMessageShowsTitleStrongTextAlertAndOwnOkText)
{
    HostForm host;
    // The two true flags come out as a bold text and an alert, with the image hidden. The last
    // string replaces the OK text.
    TSimpleTextDialog *dialog = host->ShowTextMessage(QStringLiteral("Let op"), QStringLiteral("Titel"), true, true,
                                                      false, [] {}, {}, QStringLiteral("Begrepen"));
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Titel"));
    EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Titel"));
    EXPECT_TRUE(dialog->MemoText->font().bold());
    EXPECT_TRUE(dialog->IsAlertShown());
    EXPECT_NE(dialog->RectSignaling->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(dialog->SVG2LinkedImage1->isVisible());
    EXPECT_EQ(dialog->btnYes->text(), QStringLiteral("Begrepen"));
    // The OK button is twice the width of a large button.
    EXPECT_EQ(dialog->btnYes->width(), 2 * TTLButton::SizeForType(TTLButtonType::btLargeButton, {}).width());
}

// With no selection, copy takes the whole text with its lines joined by newlines; with a
// selection, only the selected part.
TEST(TextMessage, CopyTakesTheWholeTextWhenNothingIsSelected)
{
    HostForm host;
    TSimpleTextDialog *dialog = host->ShowSimpleMessage(QStringLiteral("Regel 1<br>Regel 2"));
    ASSERT_TRUE(dialog->btnCopyToClipboard->isVisible());
    QApplication::clipboard()->clear();
    QTest::mouseClick(dialog->btnCopyToClipboard, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Regel 1\nRegel 2"));

    QTextCursor cursor = dialog->MemoText->textCursor();
    // Positions 6 to 7 select the one character after "Regel ", the 1 of the first line.
    cursor.setPosition(6);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    dialog->MemoText->setTextCursor(cursor);
    QTest::mouseClick(dialog->btnCopyToClipboard, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1"));
}

// The four ways to close a question; only OK counts as an OK, the other three as a cancel.
enum class CloseWay { OkButton, CancelButton, Escape, TitleClose };
struct QuestionCase {
    const char *name;
    CloseWay way;
    int oks;
    int cancels;
};
void PrintTo(const QuestionCase &c, std::ostream *os) { *os << c.name; }

class QuestionTest : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(QuestionTest, EachWayCallsItsProcedureOnceAndCloses)
{
    HostForm host;
    int oks = 0;
    int cancels = 0;
    // The true third flag adds the Cancel button; the two lambdas count OK and cancel.
    QPointer<TSimpleTextDialog> dialog = host->ShowTextMessage(
        QStringLiteral("Doorgaan?"), QStringLiteral("Vraag"), false, false, true, [&] { ++oks; }, [&] { ++cancels; });
    ASSERT_TRUE(dialog->btnYes->isVisible());
    ASSERT_TRUE(dialog->btnNo->isVisible());
    EXPECT_EQ(dialog->btnNo->text(), QStringLiteral("Annuleren"));

    switch (GetParam().way) {
    case CloseWay::OkButton: QTest::mouseClick(dialog->btnYes, Qt::LeftButton); break;
    case CloseWay::CancelButton: QTest::mouseClick(dialog->btnNo, Qt::LeftButton); break;
    case CloseWay::Escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
    case CloseWay::TitleClose: QTest::mouseClick(dialog->btnClose, Qt::LeftButton); break;
    }
    EXPECT_EQ(oks, GetParam().oks);
    EXPECT_EQ(cancels, GetParam().cancels);
    // Closing does not free the dialog at once; that waits for deferred deletes below.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(host->IsFormModalMaskShown());

    // A second Escape on the closing dialog calls nothing more; then it is freed.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The total stays at one, so the second Escape reached neither procedure.
    EXPECT_EQ(oks + cancels, 1);
    processDeferredDeletes();
    EXPECT_FALSE(dialog);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuestionTest,
                         ::testing::Values(QuestionCase{"Ok", CloseWay::OkButton, 1, 0},
                                           QuestionCase{"Cancel", CloseWay::CancelButton, 0, 1},
                                           QuestionCase{"Escape", CloseWay::Escape, 0, 1},
                                           QuestionCase{"TitleClose", CloseWay::TitleClose, 0, 1}),
                         [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

// The parameter is the index of the dialog closed, 0 or 1, so both orders are tried.
class TwoDialogsTest : public ::testing::TestWithParam<int> {};

TEST_P(TwoDialogsTest, ClosingEitherHidesTheHostsMaskAndLeavesTheOther)
{
    HostForm host;
    QPointer<TSimpleTextDialog> dialogs[2] = {host->ShowSimpleMessage(QStringLiteral("Een")),
                                              host->ShowSimpleMessage(QStringLiteral("Twee"))};
    ASSERT_TRUE(dialogs[0]->isVisible());
    ASSERT_TRUE(dialogs[1]->isVisible());
    EXPECT_TRUE(host->IsFormModalMaskShown());

    const int closed = GetParam();
    QTest::mouseClick(dialogs[closed]->btnYes, Qt::LeftButton);
    processDeferredDeletes();
    EXPECT_FALSE(dialogs[closed]);
    // Closing either one hides the host's mask, even while the other dialog is still shown.
    EXPECT_FALSE(host->IsFormModalMaskShown());
    ASSERT_TRUE(dialogs[1 - closed]);
    EXPECT_TRUE(dialogs[1 - closed]->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Order, TwoDialogsTest, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? std::string("First") : std::string("Second"); });

TEST(FormTitle, NamesFromTheServerAreShownAsWrittenNotAsMarkup)
{
    HostForm host;
    // Holds tags and an ampersand; with PlainText the label shows them as written instead of
    // rendering them.
    const QString caption = QStringLiteral("Kassa: <b>Foyer</b> & <img src=x> - Gebruiker: Kees");
    host->SetCaption(caption);
    EXPECT_EQ(host->lblTitle->textFormat(), Qt::PlainText);
    EXPECT_EQ(host->lblTitle->text(), caption);
}

TEST(SubForm, DialogFreedWithItsHostNeverTouchesTheGoneMask)
{
    // Made with new instead of HostForm so the test decides when the host is deleted.
    auto *host = new TFormBase;
    host->resize(800, 600);
    host->show();
    QPointer<TSimpleTextDialog> dialog = host->ShowSimpleMessage(QStringLiteral("Bericht"));
    // The dialog is a child of the host, so deleting the host frees it at once and the QPointer
    // turns null.
    delete host;
    EXPECT_FALSE(dialog);
}

TEST(SubForm, DraggingTheTitleBarMovesTheDialogInsideItsHost)
{
    HostForm host;
    TSimpleTextDialog *dialog = host->ShowSimpleMessage(QStringLiteral("Sleep mij"));
    const QPoint start = dialog->pos();
    QWidget *bar = dialog->TLToolbar3;
    // The grip is in the title bar's coordinates; moving it by 40 by 25 moves the dialog by the
    // same amount.
    const QPoint grip(5, 5);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(40, 25));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(40, 25));
    EXPECT_EQ(dialog->pos(), start + QPoint(40, 25));

    // Never out of the host: the bar stays within reach.
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    // A drag far past the host stops with the dialog's bottom-right on the host's bottom-right,
    // keeping the bar within reach.
    QTest::mouseMove(bar, grip + QPoint(5000, 5000));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(5000, 5000));
    EXPECT_EQ(dialog->geometry().bottomRight(), host->rect().bottomRight());
}

// --- Painting -------------------------------------------------------------------------------

TEST(FormPainting, ALineAddedDeepInNestedLayoutsIsPaintedOnlyWhereEverythingEnds)
{
    // As in the order panel: a line added at the top of a group inside a scrolled list moves
    // every line below it and lengthens the list. The window paints once every level has taken
    // the line in, not in between.
    HostForm host;
    // Builds a scroll area holding a list with three nested groups. The innermost holds 30 lines
    // of fixed height, and one more line follows the groups.
    auto *column = new QVBoxLayout(host->pnlBase);
    auto *scroller = new QScrollArea(host->pnlBase);
    scroller->setWidgetResizable(true);
    column->addWidget(scroller, 1);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    QWidget *group = list;
    // Each level puts a new widget with a margin-free, spacing-free layout inside the one before;
    // group ends as the innermost.
    for (int level = 0; level < 3; ++level) {
        auto *inner = new QWidget(group);
        auto *layout = new QVBoxLayout(inner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        group->layout()->addWidget(inner);
        group = inner;
    }
    for (int line = 0; line < 30; ++line) {
        auto *label = new QLabel(QStringLiteral("Regel %1").arg(line), group);
        label->setFixedHeight(40);
        group->layout()->addWidget(label);
    }
    auto *last = new QLabel(QStringLiteral("Onderaan"), list);
    last->setFixedHeight(40);
    listLayout->addWidget(last);
    listLayout->addStretch(1);
    scroller->setWidget(list);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    // Lets the first layout and paints finish, so they are not counted.
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();

    // Filters go on only now, on every line of the inner group and the last line, so only paints
    // caused by the insertion count.
    QList<PaintPlaces *> painted;
    for (QLabel *label : group->findChildren<QLabel *>())
        painted.append(new PaintPlaces(label));
    painted.append(new PaintPlaces(last));
    const QPoint before = last->mapTo(host.get(), QPoint(0, 0));
    // As an answer from the server is handled: inside the event loop's round of posted events,
    // with a repaint already asked for (the busy box hidden as the answer came in).
    QMetaObject::invokeMethod(
        host.get(),
        [&] {
            // A repaint is already pending when the line goes in, as when the busy box is hidden
            // as an answer arrives.
            host->lblTitle->update();
            auto *added = new QLabel(QStringLiteral("Nieuwe regel"), group);
            added->setFixedHeight(40);
            // Inserted at the top of the innermost group, pushing every line below it down by 40.
            static_cast<QVBoxLayout *>(group->layout())->insertWidget(0, added);
        },
        Qt::QueuedConnection);
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();

    // The last line moved exactly the inserted line's 40 pixels.
    ASSERT_EQ(last->mapTo(host.get(), QPoint(0, 0)).y(), before.y() + 40);
    // The lines in view are painted once, where they end; those scrolled out of view not at all.
    EXPECT_EQ(painted.first()->places.size(), 1);
    for (PaintPlaces *places : std::as_const(painted)) {
        const auto *label = static_cast<QLabel *>(places->parent());
        const QPoint final = label->mapTo(host.get(), QPoint(0, 0));
        // At most once each, and only at its final place: a paint higher up would mean the window
        // painted before every level had taken the line in.
        EXPECT_LE(places->places.size(), 1) << qPrintable(label->text());
        for (const QPoint &place : std::as_const(places->places))
            EXPECT_EQ(place.y(), final.y()) << qPrintable(label->text()) << " painted on its way down";
    }
}

// --- Frames ---------------------------------------------------------------------------------

TEST(FrameBase, ReachesTheFormAroundItAndDoesNothingWithoutOne)
{
    ManualTimers timers;
    HostForm host;
    auto *panel = new QWidget(host->pnlBase);
    // The frame sits in a panel rather than directly in pnlBase, yet FormBase still finds the
    // host.
    auto *frame = new TframeBase(panel);
    EXPECT_EQ(frame->FormBase(), host.get());
    frame->ShowFormModalMask(TModalMaskOpacityMode::mmFull);
    EXPECT_TRUE(host->IsFormModalMaskShown());
    EXPECT_DOUBLE_EQ(host->Mask->Opacity(), 1.0);
    frame->HideFormModalMask();
    EXPECT_FALSE(host->IsFormModalMaskShown());
    frame->ShowBusyMask(true, QStringLiteral("Even geduld"));
    EXPECT_TRUE(host->IsBusyMaskShown());
    frame->HideBusyMask();
    EXPECT_FALSE(host->IsBusyMaskShown());
    TSimpleTextDialog *message = frame->ShowSimpleMessage(QStringLiteral("Via het frame"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->parentWidget(), host.get());

    // A frame with no form around it: FormBase is null, showing a mask does nothing, and
    // ShowSimpleMessage returns null.
    TframeBase loose;
    EXPECT_EQ(loose.FormBase(), nullptr);
    loose.ShowFormModalMask(TModalMaskOpacityMode::mmNormal);
    EXPECT_EQ(loose.ShowSimpleMessage(QStringLiteral("Nergens")), nullptr);
}

} // namespace
