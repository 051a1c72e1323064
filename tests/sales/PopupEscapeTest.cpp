// Every popup of the till on the whole main window, as the program builds it: the popup takes
// the keyboard when it opens, an Escape that comes in through the window's own key path (as a
// key from the keyboard does, not sent to a widget) closes it, and the focus goes back to the
// control that had it.

#include "MainWindowFixture.h"

#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "sales/uFrameTicketTypes.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using testsupport::waitUntil;

namespace salestest {
namespace {

enum class TTill { Counter, Bar };

class PopupEscapeFixture : public MainWindowFixture {
public:
    TfrmMain *Window() const { return window; }

    void start(TTill till)
    {
        if (till == TTill::Bar)
            startWholeWindow(20, QStringLiteral("bar"));
        else
            startWholeWindow();
        QCoreApplication::processEvents();
    }

    // A key as the keyboard sends it: to the window, which hands it on as Qt does.
    void pressOnWindow(Qt::Key key)
    {
        ASSERT_NE(window->windowHandle(), nullptr);
        QTest::keyClick(window->windowHandle(), key);
    }

    static bool holdsFocus(const QWidget *popup)
    {
        const QWidget *focus = QApplication::focusWidget();
        return focus && (focus == popup || popup->isAncestorOf(focus));
    }

    TFrameTicketTypes *ticketTypes() const { return frameOf<TFrameTicketTypes>(TMainFrameKind::TicketTypes); }

    void saleWithATicket()
    {
        loadEveningShow();
        window->OrderAddItem(nullptr, true);
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() > 0; }));
        QCoreApplication::processEvents();
    }

protected:
    TNoCamera noCamera;
};

// The toolbar's controls folded behind its one button, as a narrow window folds them; the
// drop-down opened as that button opens it.
QWidget *openFolded(TTLToolbar *bar, const QString &caption)
{
    // Kept folded whatever its width: the test is about the drop-down, not about when it folds.
    bar->setUseResponsive(false);
    bar->setToolbarMode(TTLToolbarMode::TTLToolbarModeResponsive);
    QToolButton *button = bar->ResponsiveModeButton();
    if (!button || button->text() != caption)
        return nullptr;
    button->click();
    return bar->ResponsivePopUp();
}

QWidget *cartActions(PopupEscapeFixture &f)
{
    f.saleWithATicket();
    return openFolded(f.Window()->LayoutCartToolbar, QStringLiteral("Acties"));
}

QWidget *ticketTypeFilters(PopupEscapeFixture &f)
{
    f.saleWithATicket();
    return openFolded(f.ticketTypes()->Toolbar(), QStringLiteral("Filters"));
}

QWidget *panelPopup(PopupEscapeFixture &f, QToolButton *(TFrameTicketTypes::*button)() const, const char *popupName)
{
    f.saleWithATicket();
    TFrameTicketTypes *types = f.ticketTypes();
    QToolButton *opener = (types->*button)();
    if (!opener->isVisible())
        return nullptr;
    opener->click();
    return types->findChild<TPanelPopup *>(QString::fromLatin1(popupName));
}

QWidget *barDiscounts(PopupEscapeFixture &f)
{
    auto *right = f.Window()->findChild<TFrameHorecaRetailRight *>();
    if (!right)
        return nullptr;
    right->btnShowDiscountComp->click();
    return right->PopupDiscount;
}

QWidget *mainMenu(PopupEscapeFixture &f)
{
    f.Window()->btnMenu->click();
    return f.Window()->MenuMainMultiView;
}

struct TPopupCase {
    const char *name;
    TTill till;
    // Opens the popup as its button does and answers it; null when it cannot be opened.
    std::function<QWidget *(PopupEscapeFixture &)> open;
};

void PrintTo(const TPopupCase &c, std::ostream *os) { *os << c.name; }

class PopupEscapeTest : public PopupEscapeFixture, public ::testing::WithParamInterface<TPopupCase> {};

// Where the cashier's focus stands before a popup opens: a search box of the till's screen.
QWidget *searchBox(TfrmMain *window)
{
    QList<QLineEdit *> boxes{window->tbSearch};
    if (auto *products = window->findChild<TFrameHorecaRetail *>())
        boxes.append(products->SearchEdit());
    for (QLineEdit *box : boxes) {
        if (box && box->isVisible() && box->isEnabled())
            return box;
    }
    return nullptr;
}

TEST_P(PopupEscapeTest, EscapeOnTheWindowClosesThePopupAndTheFocusGoesBack)
{
    const TPopupCase &c = GetParam();
    start(c.till);
    QWidget *before = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (before = searchBox(window)) != nullptr; }));
    before->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), before);

    QPointer<QWidget> popup = c.open(*this);
    ASSERT_TRUE(popup) << c.name;
    ASSERT_TRUE(popup->isVisible()) << c.name;
    EXPECT_TRUE(holdsFocus(popup)) << c.name << " takes the keyboard when it opens";

    pressOnWindow(Qt::Key_Escape);
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isVisible()) << c.name << " closes on Escape";
    // The window's focus is where it was: a popup window's main window shows it once the
    // window system makes it active again.
    const QWidget *focus = window->focusWidget();
    EXPECT_EQ(focus, before) << c.name << ": the focus goes back, not to "
                             << (focus ? focus->objectName().toStdString() : "nothing");
    if (auto *box = qobject_cast<QLineEdit *>(before)) {
        EXPECT_TRUE(box->text().isEmpty()) << "the Escape was the popup's, not the search box's";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Popups, PopupEscapeTest,
    ::testing::Values(
        TPopupCase{"CartActions", TTill::Counter, cartActions},
        TPopupCase{"TicketTypeFilters", TTill::Counter, ticketTypeFilters},
        TPopupCase{"Ranks", TTill::Counter,
                   [](PopupEscapeFixture &f) { return panelPopup(f, &TFrameTicketTypes::RanksButton, "PopupRanks"); }},
        TPopupCase{"TicketCount", TTill::Counter,
                   [](PopupEscapeFixture &f) { return panelPopup(f, &TFrameTicketTypes::CountButton, "PopupCount"); }},
        TPopupCase{"MainMenu", TTill::Counter, mainMenu},
        TPopupCase{"BarDiscounts", TTill::Bar, barDiscounts},
        TPopupCase{"BarMainMenu", TTill::Bar, mainMenu}),
    [](const ::testing::TestParamInfo<TPopupCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace salestest
