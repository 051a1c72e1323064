/*
 * Checks how TTLButton sizes itself and handles its caption and hint, how TTLToolbar picks heights
 * and automatic button sizes, how the toolbar's responsive drop-down behaves, and the elastic
 * sizing shared by TElasticLayout and TElasticPanel. The toolbar tests share a fixture that places
 * a 900-wide toolbar on a shown host and adds controls through AddControl. Every width they
 * compute counts the toolbar's 10-pixel margins on each side and a 10-pixel gap per control. The
 * elastic checks run once per control type through a typed suite, so both classes are held to the
 * same expected sizes.
 */
#include "ui/TLComponents.h"
#include "support/TestSupport.h"
#include "ui/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// --- TTLButton -------------------------------------------------------------------------------

struct ButtonSizeCase {
    // Names the case in gtest's printed parameter and, through testsupport::caseName, in the
    // generated test name.
    const char *description;
    TTLButtonType type;
    QSize expected;   // from a button that was 90 x 55
};

// gtest calls this overload to print a failing parameter, so a failure reports the case's
// description and not raw bytes.
void PrintTo(const ButtonSizeCase &c, std::ostream *os) { *os << c.description; }

class TTLButtonSizeTest : public ::testing::TestWithParam<ButtonSizeCase> {};

TEST_P(TTLButtonSizeTest, TheSizeClassSetsWhatItFixesAndKeepsTheRest)
{
    TTLButton button("Ok", TTLButtonType::tlPlainType);
    // The fixed 90 x 55 is set before the type, so each case shows which side the type overrides.
    // Normal sizes replace both sides with a height of 40, tool sizes replace only the width and
    // keep 55, plain keeps both, and image above keeps the width while the height goes from 55 to
    // 75.
    button.setFixedSize(90, 55);
    button.setTLButtonType(GetParam().type);
    EXPECT_EQ(button.size(), GetParam().expected);
    // NewButtonWidth reports the width the type aims at, which here equals the width the button
    // already has.
    EXPECT_EQ(button.NewButtonWidth(), GetParam().expected.width());
}

INSTANTIATE_TEST_SUITE_P(
    Types, TTLButtonSizeTest,
    ::testing::Values(ButtonSizeCase{"normal", TTLButtonType::btNormalButton, {120, 40}},
                      ButtonSizeCase{"large", TTLButtonType::btLargeButton, {180, 40}},
                      ButtonSizeCase{"extra large", TTLButtonType::btExtraLargeButton, {240, 40}},
                      ButtonSizeCase{"tool small", TTLButtonType::btToolButtonSmall, {40, 55}},
                      ButtonSizeCase{"tool medium", TTLButtonType::btToolButtonMedium, {60, 55}},
                      ButtonSizeCase{"tool large", TTLButtonType::btToolButtonLarge, {80, 55}},
                      ButtonSizeCase{"tool extra large", TTLButtonType::btToolButtonExtraLarge, {100, 55}},
                      ButtonSizeCase{"tool xx large", TTLButtonType::btToolButtonXExtraLarge, {160, 55}},
                      ButtonSizeCase{"plain", TTLButtonType::tlPlainType, {90, 55}},
                      ButtonSizeCase{"image above", TTLButtonType::tlImageAboveNormal, {90, 75}}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST(TTLButtonTest, ANewButtonIsANormalButton)
{
    // A default-constructed button starts as btNormalButton at 120 x 40, with animation off.
    TTLButton button;
    EXPECT_EQ(button.TLButtonType(), TTLButtonType::btNormalButton);
    EXPECT_EQ(button.size(), QSize(120, 40));
    EXPECT_FALSE(button.UseAnimation());
}

TEST(TTLButtonTest, AnAnimatedResizeAimsAtTheNewWidthAtOnce)
{
    QWidget host;
    auto *button = new TTLButton("Ok", TTLButtonType::btNormalButton, &host);
    host.show();
    // Animation is turned on only after the host is shown, so the type change below takes the
    // animated path, yet both NewButtonWidth and width read 180 straight after the call.
    button->setUseAnimation(true);
    button->setTLButtonType(TTLButtonType::btLargeButton);
    EXPECT_EQ(button->NewButtonWidth(), 180);
    EXPECT_EQ(button->width(), 180);
}

// A button of the plain sizes takes the width of its whole caption, and its size's width again
// when the caption is short; one that grows with its layout takes that as its least width.
TEST(TTLButtonTest, APlainButtonIsAsWideAsItsWholeCaption)
{
    QWidget host;
    auto *button = new TTLButton(QStringLiteral("Ok"), TTLButtonType::btNormalButton, &host);
    host.show();
    EXPECT_EQ(button->width(), 120);
    const QString longCaption = QStringLiteral("Laat reserveringen vervallen");
    button->setText(longCaption);
    // A caption wider than 120 stretches the button to CaptionFitWidth, so nothing is cut and no
    // hint is set.
    EXPECT_GT(button->width(), 120);
    EXPECT_EQ(button->width(), button->CaptionFitWidth());
    EXPECT_FALSE(button->IsCaptionElided());
    EXPECT_TRUE(button->toolTip().isEmpty());
    button->setText(QStringLiteral("Ok"));
    // Back on a short caption, the width falls to the type's 120 and does not stay at the long
    // caption's width.
    EXPECT_EQ(button->width(), 120);

    auto *growing = new TTLButton(longCaption, TTLButtonType::btNormalButton, &host);
    // With an Expanding horizontal policy the type is set again; the caption's width then becomes
    // only the least width, and the most is left open.
    growing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    growing->setTLButtonType(TTLButtonType::btNormalButton);
    EXPECT_EQ(growing->minimumWidth(), growing->CaptionFitWidth());
    EXPECT_EQ(growing->maximumWidth(), QWIDGETSIZE_MAX);
}

TEST(TTLButtonTest, ACaptionTooWideIsCutWithTheWholeCaptionInTheHintAndOnlyThen)
{
    QWidget host;
    // A toolbar's size: its width, not its caption's.
    auto *button = new TTLButton(QStringLiteral("Ok"), TTLButtonType::btToolButtonXExtraLarge, &host);
    host.show();
    // Painting needs a window on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_FALSE(button->IsCaptionElided());
    EXPECT_TRUE(button->toolTip().isEmpty());

    const QString longCaption = QStringLiteral("Betaal met de cadeaubon van de schouwburg");
    button->setText(longCaption);
    // repaint paints at once, so IsCaptionElided reflects the new caption before the checks below.
    button->repaint();
    EXPECT_TRUE(button->IsCaptionElided());
    // The cut is only drawn: text() still returns the whole caption, which also becomes the hint.
    EXPECT_EQ(button->text(), longCaption);
    EXPECT_EQ(button->toolTip(), longCaption);
    // Room enough again: the hint goes with the cut.
    button->setTLButtonType(TTLButtonType::tlPlainType);
    // CaptionFitWidth is the exact edge: at that width nothing is cut, and one pixel less cuts the
    // caption again.
    button->setFixedWidth(button->CaptionFitWidth());
    EXPECT_FALSE(button->IsCaptionElided());
    EXPECT_TRUE(button->toolTip().isEmpty());
    button->setFixedWidth(button->CaptionFitWidth() - 1);
    EXPECT_TRUE(button->IsCaptionElided());

    // A hint of the button's own stays, cut or not.
    auto *own = new TTLButton(longCaption, TTLButtonType::btToolButtonSmall, &host);
    own->setToolTip(QStringLiteral("Ververs"));
    own->repaint();
    EXPECT_TRUE(own->IsCaptionElided());
    EXPECT_EQ(own->toolTip(), QStringLiteral("Ververs"));
}

// A button that is never painted (its window not shown, as a button in a folded toolbar or on
// another tab): the hint follows every caption set on it all the same.
TEST(TTLButtonTest, TheHintFollowsACaptionSetWhileTheButtonIsNotPainted)
{
    QWidget host;
    auto *button = new TTLButton(QStringLiteral("Ok"), TTLButtonType::btToolButtonXExtraLarge, &host);
    const QString longCaption = QStringLiteral("Betaal met de cadeaubon van de schouwburg");
    // The host is never shown here, yet setText alone keeps the hint current: each long caption
    // replaces the last, and the short one clears it.
    button->setText(longCaption);
    EXPECT_EQ(button->toolTip(), longCaption);
    const QString otherLong = QStringLiteral("Boek de hele bestelling terug naar de kaart");
    button->setText(otherLong);
    EXPECT_EQ(button->toolTip(), otherLong);
    button->setText(QStringLiteral("Ok"));
    EXPECT_TRUE(button->toolTip().isEmpty());

    // Set through the plain button: the hint is right by the time it is asked for.
    static_cast<QAbstractButton *>(button)->setText(longCaption);
    // QAbstractButton::setText is not virtual, so the cast above skips TTLButton's own setText.
    // The ToolTip help event sent here is what the hint has to catch up on.
    QHelpEvent ask(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(button, &ask);
    EXPECT_EQ(button->toolTip(), longCaption);

    // A hint of the owner's own outlives every caption.
    button->setToolTip(QStringLiteral("Ververs"));
    button->setText(otherLong);
    button->setText(QStringLiteral("Ok"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Ververs"));
}

// --- Bars --------------------------------------------------------------------------------------

TEST(TTLBarTest, TheTopAndBottomBarsHaveTheirHeightsAndInnerMargins)
{
    // Both bars are built without a parent and never shown, so the 50 and 60 heights, the 10-pixel
    // margins and the toolbar's small-to-medium type range all hold from construction.
    TTLToolbar toolbar;
    TTLButtonBottomBar bottom;
    EXPECT_EQ(toolbar.height(), 50);
    EXPECT_EQ(bottom.height(), 60);
    EXPECT_EQ(toolbar.ContentLayout()->contentsMargins(), QMargins(10, 10, 10, 10));
    EXPECT_EQ(bottom.ContentLayout()->contentsMargins(), QMargins(10, 10, 10, 10));
    EXPECT_EQ(toolbar.ToolbarMode(), TTLToolbarMode::TTLToolbarModeNormal);
    EXPECT_EQ(toolbar.MinimalButtonType(), TTLButtonType::btToolButtonSmall);
    EXPECT_EQ(toolbar.MaximalButtonType(), TTLButtonType::btToolButtonMedium);
}

// --- Button sizing -------------------------------------------------------------------------------

class TTLToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The toolbar spans the host's full width at its 50 height; tests narrow it with
        // resizeToolbar, which keeps that height.
        host.resize(900, 400);
        toolbar = new TTLToolbar(&host);
        toolbar->setGeometry(0, 0, 900, 50);
        host.show();
    }

    TTLButton *addButton(const QString &text, TTLButtonType type = TTLButtonType::btNormalButton)
    {
        // Buttons are created without a parent; AddControl places them in the toolbar's content
        // layout, where rowWidgets finds them.
        auto *button = new TTLButton(text, type);
        toolbar->AddControl(button);
        return button;
    }

    void resizeToolbar(int width) { toolbar->resize(width, toolbar->height()); }

    // Lists the widgets of the content layout in order and skips spacer items such as
    // AddStretch's, so only what stays in the row is compared.
    QList<QWidget *> rowWidgets() const
    {
        QList<QWidget *> widgets;
        for (int i = 0; i < toolbar->ContentLayout()->count(); ++i)
            if (QWidget *widget = toolbar->ContentLayout()->itemAt(i)->widget())
                widgets.append(widget);
        return widgets;
    }

    QWidget host;
    TTLToolbar *toolbar = nullptr;
};

TEST_F(TTLToolbarTest, AutoSelectTakesTheLargestToolSizeThatFitsWithinTheBounds)
{
    resizeToolbar(400);   // 380 available; three buttons need 210, 270, 330 or 510
    QList<TTLButton *> buttons{addButton("a"), addButton("b"), addButton("c")};
    // SelectButtonType only computes the choice: at 380 available, 330 fits and 510 does not, so
    // it answers the extra large type.
    EXPECT_EQ(toolbar->SelectButtonType(toolbar->AvailableWidth()), TTLButtonType::btToolButtonExtraLarge);

    // Turning auto-select on applies the choice to every button, clipped to MaximalButtonType,
    // which starts at the medium size.
    toolbar->setAutoSelectButtonType(true);
    for (TTLButton *button : buttons)
        EXPECT_EQ(button->TLButtonType(), TTLButtonType::btToolButtonMedium) << "the maximal type bounds it";

    // Raising the maximum re-applies at once, so each button becomes extra large and 100 wide.
    toolbar->setMaximalButtonType(TTLButtonType::btToolButtonXExtraLarge);
    for (TTLButton *button : buttons) {
        EXPECT_EQ(button->TLButtonType(), TTLButtonType::btToolButtonExtraLarge);
        EXPECT_EQ(button->width(), 100);
    }

    resizeToolbar(150);   // 130 available: not even 60 fits, the minimal type still holds
    // At 130 available, even three small buttons at 150 do not fit, so the minimum wins and every
    // button is held at the large size.
    toolbar->setMinimalButtonType(TTLButtonType::btToolButtonLarge);
    for (TTLButton *button : buttons)
        EXPECT_EQ(button->TLButtonType(), TTLButtonType::btToolButtonLarge);
}

TEST_F(TTLToolbarTest, AutoSelectFollowsResizesAndIgnoresHiddenButtons)
{
    toolbar->setMaximalButtonType(TTLButtonType::btToolButtonXExtraLarge);
    TTLButton *first = addButton("a");
    TTLButton *hidden = addButton("b");
    // The hidden button is left out of the sum, so only the first button counts toward the width.
    hidden->hide();
    toolbar->setAutoSelectButtonType(true);
    resizeToolbar(200);   // 180 available: one button of 160 + 10 fits
    EXPECT_EQ(first->TLButtonType(), TTLButtonType::btToolButtonXExtraLarge);
    resizeToolbar(100);   // 80 available: 60 + 10 fits
    EXPECT_EQ(first->TLButtonType(), TTLButtonType::btToolButtonMedium);
}

// --- Responsive mode ------------------------------------------------------------------------------

TEST_F(TTLToolbarTest, ControlsThatDoNotFitMoveIntoTheDropDownAndComeBackWhenThereIsRoom)
{
    toolbar->setResponsiveModeText("Meer");
    TTLButton *a = addButton("a");
    TTLButton *b = addButton("b");
    // The stretch sits between b and c; once the controls return, it must be back at layout index
    // 2.
    toolbar->AddStretch();
    TTLButton *c = addButton("c");
    // At 900 wide everything fits, so switching responsive on keeps normal mode.
    toolbar->setUseResponsive(true);
    ASSERT_EQ(toolbar->ToolbarMode(), TTLToolbarMode::TTLToolbarModeNormal);
    const int needed = toolbar->ControlsTotalWidth();   // 3 x (120 + 10)
    EXPECT_EQ(needed, 390);

    resizeToolbar(380);   // 360 available
    ASSERT_EQ(toolbar->ToolbarMode(), TTLToolbarMode::TTLToolbarModeResponsive);
    // ResponsiveTriggerWidth keeps the 390 the controls needed when they moved out; the available
    // width must pass it before they return.
    EXPECT_EQ(toolbar->ResponsiveTriggerWidth(), 390);
    ASSERT_NE(toolbar->ResponsiveModeButton(), nullptr);
    EXPECT_EQ(toolbar->ResponsiveModeButton()->text(), "Meer");
    EXPECT_EQ(toolbar->ResponsiveModeButton()->width(), 75);
    ASSERT_NE(toolbar->ResponsiveListBox(), nullptr);
    EXPECT_EQ(toolbar->ResponsiveListBox()->count(), 3);
    EXPECT_EQ(rowWidgets().size(), 1) << "only the mode button is left in the row";
    // Each moved button is now a descendant of the pop-up, not of the toolbar row.
    for (QWidget *button : {static_cast<QWidget *>(a), static_cast<QWidget *>(b), static_cast<QWidget *>(c)})
        EXPECT_TRUE(toolbar->ResponsivePopUp()->isAncestorOf(button));
    // The pop-up hangs off the host and not the toolbar, so it is not clipped to the toolbar's
    // 50-pixel height.
    EXPECT_EQ(toolbar->ResponsivePopUp()->parentWidget(), &host);
    // The width matches the 120-wide buttons. The height is three 40-high rows plus 40 plus 4, the
    // same sum that gives 444 for ten rows further down.
    EXPECT_EQ(toolbar->ResponsivePopUp()->size(), QSize(120, 3 * 40 + 40 + 4));
    EXPECT_FALSE(toolbar->ResponsivePopUp()->isVisible());

    // Still too narrow for what made them move: they stay in the drop-down.
    resizeToolbar(400);
    EXPECT_EQ(toolbar->ToolbarMode(), TTLToolbarMode::TTLToolbarModeResponsive);

    resizeToolbar(420);   // 400 available > 390
    ASSERT_EQ(toolbar->ToolbarMode(), TTLToolbarMode::TTLToolbarModeNormal);
    EXPECT_EQ(toolbar->ResponsiveModeButton(), nullptr);
    EXPECT_EQ(toolbar->ResponsivePopUp(), nullptr);
    // The three buttons come back in their first order.
    EXPECT_EQ(rowWidgets(), (QList<QWidget *>{a, b, c}));
    QLayoutItem *gap = toolbar->ContentLayout()->itemAt(2);
    EXPECT_NE(gap->spacerItem(), nullptr) << "the stretch before the last button keeps its place";
    for (TTLButton *button : {a, b, c}) {
        EXPECT_EQ(button->parentWidget(), toolbar);
        EXPECT_TRUE(button->isVisibleTo(toolbar));
        // Each button returns with its fixed 120 width as both its minimum and its maximum.
        EXPECT_EQ(button->minimumWidth(), 120);
        EXPECT_EQ(button->maximumWidth(), 120);
    }

    // And out again, a second time.
    resizeToolbar(300);
    EXPECT_EQ(toolbar->ToolbarMode(), TTLToolbarMode::TTLToolbarModeResponsive);
    // Leaving normal mode a second time rebuilds the list with all three controls.
    EXPECT_EQ(toolbar->ResponsiveListBox()->count(), 3);
}

TEST_F(TTLToolbarTest, TheModeButtonOpensTheDropDownBelowItAndAButtonInItClosesIt)
{
    TTLButton *a = addButton("a");
    addButton("b");
    toolbar->setUseResponsive(true);
    // 180 is available against the 260 that two normal buttons need, so both move out.
    resizeToolbar(200);
    ASSERT_EQ(toolbar->ToolbarMode(), TTLToolbarMode::TTLToolbarModeResponsive);
    QToolButton *mode = toolbar->ResponsiveModeButton();
    QFrame *popup = toolbar->ResponsivePopUp();

    QTest::mouseClick(mode, Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    // The pop-up opens with its top-left at the mode button's bottom-left, mapped into host
    // coordinates because the pop-up is the host's child.
    EXPECT_EQ(popup->pos(), mode->mapTo(&host, QPoint(0, mode->height())));

    QSignalSpy clicked(a, &QAbstractButton::clicked);
    // A click on a moved control still emits that control's clicked signal, and the click also
    // hides the pop-up.
    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 1) << "the control works from the drop-down";
    EXPECT_FALSE(popup->isVisible());

    QTest::mouseClick(mode, Qt::LeftButton);
    // The close button is found by its object name.
    auto *close = popup->findChild<QToolButton *>("stoptoolbutton");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());

    QTest::mouseClick(mode, Qt::LeftButton);
    auto *label = popup->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Sluiten");
    // Clicking the label's parent, the bar that holds the word, closes the pop-up as well.
    QTest::mouseClick(label->parentWidget(), Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible()) << "the bar at the top closes it";
}

TEST_F(TTLToolbarTest, TwelveControlsShowTenRowsWithScrollBars)
{
    QList<TTLButton *> buttons;
    for (int i = 0; i < 12; ++i)
        buttons.append(addButton(QString::number(i), TTLButtonType::btToolButtonSmall));
    toolbar->setUseResponsive(true);
    resizeToolbar(300);
    ASSERT_EQ(toolbar->ToolbarMode(), TTLToolbarMode::TTLToolbarModeResponsive);
    EXPECT_EQ(toolbar->ResponsiveListBox()->count(), 12);
    // 444 is ten 40-high rows plus 40 plus 4: the list stops growing at ten rows and scrolls the
    // other two.
    EXPECT_EQ(toolbar->ResponsivePopUp()->height(), 444);
    EXPECT_EQ(toolbar->ResponsiveListBox()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // No control is wider than the mode button: the drop-down is as wide as its close bar asks.
    QFrame *popup = toolbar->ResponsivePopUp();
    EXPECT_GE(popup->width(), 75);
    EXPECT_LT(popup->width(), 150);

    // The drop-down closes visibly: the cross and the word stand whole.

    popup->show();
    // Flushing posted layout requests gives the close bar's children their final geometry before
    // they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *close = popup->findChild<QToolButton *>("stoptoolbutton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QString(QChar(0x2715)));
    EXPECT_EQ(close->width(), 40);
    // The close button must lie wholly inside the pop-up's rect.
    EXPECT_TRUE(popup->rect().contains(QRect(close->mapTo(popup, QPoint(0, 0)), close->size())));
    auto *word = popup->findChild<TElidedLabel *>();
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->FullText(), "Sluiten");
    EXPECT_FALSE(word->IsElided());
}

TEST_F(TTLToolbarTest, OnlyRegisteredControlsMove)
{
    TTLButton *keep = addButton("keep");
    TTLButton *move1 = addButton("m1");
    TTLButton *move2 = addButton("m2");
    // Once controls are registered, only those move: keep stays in the row as its first widget.
    toolbar->AddToResponsiveControls({move1, move2});
    toolbar->setUseResponsive(true);
    resizeToolbar(300);
    ASSERT_EQ(toolbar->ToolbarMode(), TTLToolbarMode::TTLToolbarModeResponsive);
    EXPECT_EQ(keep->parentWidget(), toolbar);
    EXPECT_EQ(rowWidgets().first(), keep);
    EXPECT_EQ(toolbar->ResponsiveListBox()->count(), 2);

    // Turning responsive off returns the moved controls after keep, in their first order.
    toolbar->setUseResponsive(false);
    EXPECT_EQ(toolbar->ToolbarMode(), TTLToolbarMode::TTLToolbarModeNormal);
    EXPECT_EQ(rowWidgets(), (QList<QWidget *>{keep, move1, move2}));
}

// --- Elastic controls --------------------------------------------------------------------------

template <typename Control>
class ElasticTest : public ::testing::Test {};

using ElasticControls = ::testing::Types<TElasticLayout, TElasticPanel>;
// Each TYPED_TEST below runs once for TElasticLayout and once for TElasticPanel.
TYPED_TEST_SUITE(ElasticTest, ElasticControls);

TYPED_TEST(ElasticTest, SizesToTheBoundsOfItsVisibleChildrenPlusItsMargins)
{
    TypeParam control;
    control.setContentsMargins(5, 5, 5, 5);
    control.resize(400, 400);
    auto *first = new QWidget(&control);
    first->setGeometry(10, 10, 100, 30);
    auto *second = new QWidget(&control);
    second->setGeometry(50, 60, 80, 20);
    auto *hidden = new QWidget(&control);
    hidden->setGeometry(0, 0, 500, 500);
    hidden->hide();

    // Elasticity resizes at once, before show. The visible children span x 10 to 130 and y 10 to
    // 80; that 120 x 70 extent plus 5-pixel margins on every side gives 130 x 80, and the hidden
    // child is left out.
    control.setIsElastic(true);
    EXPECT_EQ(control.size(), QSize(120 + 10, 70 + 10));

    // Shown, it follows its children.
    control.show();
    // Once shown, moving a child resizes the control: the bottom goes to 120, so the extent is 110
    // plus 10.
    second->move(50, 100);
    EXPECT_EQ(control.height(), 110 + 10);
    hidden->show();
    // The 500 x 500 child now counts, giving 500 plus the margins on each axis.
    EXPECT_EQ(control.size(), QSize(510, 510));
}

TYPED_TEST(ElasticTest, HeldAtTheTopOnlyItsHeightFollowsAndAtASideOnlyItsWidth)
{
    TypeParam control;
    control.setFixedSize(300, 300);
    auto *child = new QWidget(&control);
    child->setGeometry(0, 0, 50, 40);

    control.setElasticAlign(TElasticAlign::Top);
    control.setIsElastic(true);
    // Top alignment keeps the 300 width and takes the child's 40 height; a fixed size does not
    // stop elastic resizing.
    EXPECT_EQ(control.size(), QSize(300, 40));
    control.show();

    control.setElasticAlign(TElasticAlign::Left);
    child->resize(60, 90);
    // Left alignment takes the child's new 60 width and keeps the 40 height it had, not the
    // child's 90.
    EXPECT_EQ(control.size(), QSize(60, 40));
}

TYPED_TEST(ElasticTest, WithALayoutItTakesTheLayoutsPreferredSize)
{
    TypeParam control;
    auto *layout = new QVBoxLayout(&control);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    auto *child = new QWidget;
    child->setFixedSize(200, 30);
    layout->addWidget(child);
    control.setIsElastic(true);
    // With a layout the control takes the layout's preferred size: 200 + 10 + 10 wide and 30 + 10
    // + 10 high.
    EXPECT_EQ(control.size(), QSize(220, 50));

    auto *more = new QWidget;
    more->setFixedSize(100, 30);
    layout->addWidget(more);
    control.show();
    // The second child raises the preferred height to 80, which reaches the control only through
    // the event loop, so the test polls rather than checking at once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return control.height() == 80; }));
}

TYPED_TEST(ElasticTest, NotElasticItKeepsItsSize)
{
    TypeParam control;
    control.resize(300, 300);
    auto *child = new QWidget(&control);
    child->setGeometry(0, 0, 50, 40);
    // Without setIsElastic, a child inside the 300 x 300 bounds leaves the size alone.
    EXPECT_EQ(control.size(), QSize(300, 300));
}

} // namespace
