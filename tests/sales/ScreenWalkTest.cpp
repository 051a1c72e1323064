// Every screen and popup a cashier reaches, walked through the main window as the program
// builds it, on a screen of the window's own size and on one of its minimum: at each step the
// screen check judges what shows (texts whole, no control over another, every window and popup
// on the screen) and a picture of the window is saved. A new screen is one step in a walk.

#include "MainWindowFixture.h"

#include "DemoCollection.h"
#include "core/Helpers.h"
#include "hospitality/uFormHorecaRetailChecks.h"
#include "hospitality/uFormHorecaRetailDiscounts.h"
#include "hospitality/uFormHorecaRetailReserveTable.h"
#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCell.h"
#include "hospitality/uFrameHorecaRetailMatrixCells.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "hospitality/uFrameHorecaRetailReserveTableCell.h"
#include "payments/uFormCashBook.h"
#include "payments/uFormCashBookGrid.h"
#include "payments/uFormCashBooks.h"
#include "sales/uFormMainSaleLayout.h"
#include "sales/uFrameOrderHistory.h"
#include "sales/uFrameRoommap.h"
#include "sales/uFrameTicketTypes.h"
#include "support/ScreenCheck.h"
#include "ui/TLComponents.h"
#include "ui/PaintedText.h"
#include "ui/TLGrids.h"
#include "ui/uFormDialogBase.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

using testsupport::waitUntil;
using testsupport::WindowSize;

namespace salestest {
namespace {

// One screen of a walk: how the cashier gets there from the step before.
struct TWalkStep {
    const char *name;
    std::function<void()> open;
};

class ScreenWalkTest : public MainWindowFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    TNoCamera noCamera;

    void start(int till, const QString &user)
    {
        screen = std::make_unique<testsupport::ScreenOfSize>(QSize(GetParam().width, GetParam().height));
        registerEverySubsystem();
        setting(QStringLiteral("HasShownPrintWizard"), true);
        createWindow();
        // As the program body places it: its own size within the screen's room.
        window->setGeometry(CentreWithin(screen->Available(), QSize(1448, 776), window->minimumSize()));
        login(till, user);
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        screen.reset();
    }

    // Each step in turn, the screen judged after it; every fault of the walk in one report.
    void walk(const QList<TWalkStep> &steps)
    {
        const testsupport::ScreenCheck check(screen->Available());
        QStringList faults;
        for (const TWalkStep &step : steps) {
            SCOPED_TRACE(step.name);
            step.open();
            if (HasFatalFailure())
                break;
            waitIdle();
            faults << check.Faults(QString::fromLatin1(step.name));
            testsupport::saveScreenshot(window, QStringLiteral("screen-walk"), QString::fromLatin1(step.name), GetParam());
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
    }

    // Nothing loading: not the window, nor a dialog open over it.
    void waitIdle()
    {
        ASSERT_TRUE(waitUntil([&] {
            if (window->IsBusyMaskShown())
                return false;
            for (TDialogBase *dialog : window->findChildren<TDialogBase *>())
                if (dialog->isVisible() && dialog->IsLoadDataBusy())
                    return false;
            // A screen is judged as it stands, not halfway through sliding or fading in.
            for (QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>())
                if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1)
                    return false;
            return true;
        }));
        SettlePendingLayouts();
        QCoreApplication::processEvents();
    }

    void showTab(TLeftTab tab)
    {
        ASSERT_TRUE(window->IsLeftTabVisible(tab)) << LeftTabName(tab).toStdString();
        window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(tab));
        QCoreApplication::processEvents();
    }

    void closeDialogs()
    {
        for (QWidget *dialog : window->findChildren<TDialogBase *>())
            if (dialog->isVisible())
                dialog->close();
        testsupport::processDeferredDeletes();
        QCoreApplication::processEvents();
    }

    // Every dialog, message and window of its own over the main window closed.
    void closeEveryDialog()
    {
        closeDialogs();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != window.data() && top->isVisible() && !top->inherits("QMenu"))
                top->close();
        testsupport::processDeferredDeletes();
        QCoreApplication::processEvents();
    }

    void closePopups()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        for (QFrame *popup : window->findChildren<TPanelPopup *>())
            popup->hide();
        if (QFrame *more = window->findChild<QFrame *>(QStringLiteral("ResponsivePopUp")); more && more->isVisible())
            more->hide();
        QCoreApplication::processEvents();
    }

    const FakeShow *showWhere(const std::function<bool(const FakeShow &)> &fits) const
    {
        for (const FakeShow &show : server->state().programme.shows)
            if (fits(show))
                return &show;
        return nullptr;
    }

    void openShow(const FakeShow *show)
    {
        ASSERT_TRUE(show);
        CurrentShowId = show->id;
        CurrentShowTitle = show->title;
        CurrentShowStart = show->start;
        CurrentShowLocation = show->location;
        window->LoadShowStatus(true);
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    }

    TFrameTicketTypes *ticketTypes() const { return frameOf<TFrameTicketTypes>(TMainFrameKind::TicketTypes); }

    void addTicket()
    {
        ASSERT_TRUE(waitUntil([&] { return !ticketTypes()->TicketTypeButtons().isEmpty(); }));
        const int before = module->TableOrderDetails->isActive() ? module->TableOrderDetails->recordCount() : 0;
        QTest::mouseClick(ticketTypes()->TicketTypeButtons().front()->btnAddTicketTypes, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return !window->IsBusyMaskShown() && module->TableOrderDetails->isActive()
                && module->TableOrderDetails->recordCount() > before;
        }));
    }

    // The order put aside as the cashier's reset does; a question on the way is answered yes.
    void clearOrder()
    {
        window->ResetScreens(false, true, false);
        while (boxes.AnswerPending(TMessageBoxAnswer::Yes)) {
        }
        waitIdle();
    }

    void search(const QString &text)
    {
        window->tbSearch->setFocus();
        window->tbSearch->setText(text);
        QTest::keyClick(window->tbSearch, Qt::Key_Return);
        waitIdle();
    }

    void openDialog(TMainDialogKind kind, QVariantHash args = {})
    {
        TDialogRequest request;
        request.Host = window;
        request.Args = std::move(args);
        ASSERT_TRUE(factory.OpenDialog(kind, request)) << MainDialogKindName(kind).toStdString();
    }

    void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        testsupport::scrollIntoSight(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // "Uitloggen", then `user` logs in on `till`; the programme shows after the start's messages.
    void logInAgain(int till, const QString &user)
    {
        window->btnMenuLogoutClick();
        login(till, user);
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
        showTab(TLeftTab::List);
    }

    // A step for every tab of the left half the cashier has, each kind in turn (a new tab is
    // walked without a line here), named "<stage>-<tab>".
    void appendEveryLeftTab(QList<TWalkStep> &steps, const QString &stage)
    {
        for (int i = 0; i < LeftTabCount; ++i) {
            const TLeftTab tab = LeftTabAt(i);
            stepNames.push_back((stage.isEmpty() ? LeftTabName(tab) : stage + QLatin1Char('-') + LeftTabName(tab)).toLatin1());
            steps.append({stepNames.back().constData(), [this, tab] {
                              if (window->IsLeftTabVisible(tab))
                                  showTab(tab);
                          }});
        }
    }

    std::unique_ptr<testsupport::ScreenOfSize> screen;
    // The names of steps made up as the walk is built.
    std::deque<QByteArray> stepNames;
};

TEST_P(ScreenWalkTest, EveryCounterScreenReadsWholeAndApart)
{
    start(19, QStringLiteral("manager"));
    auto *history = window->findChild<TframeOrderHistory *>();
    QList<TWalkStep> steps{
        {"programme", [&] { showTab(TLeftTab::List); }},
        {"matrix", [&] { if (window->IsLeftTabVisible(TLeftTab::Matrix)) showTab(TLeftTab::Matrix); }},
        {"day",
         [&] {
             showTab(TLeftTab::Schedule);
             // The day's time line once the day's shows are in: its times and hall names are
             // painted by the line itself.
             ASSERT_TRUE(waitUntil([&] {
                 auto *times = window->findChild<QWidget *>(QStringLiteral("ScrollBoxTime"));
                 return times && times->isVisible() && !dynamic_cast<IPaintsTexts *>(times)->PaintedTexts().isEmpty();
             }));
         }},
        {"room-map",
         [&] {
             openShow(showWhere([](const FakeShow &s) { return s.roommapId > 0 && s.start > QDateTime::currentDateTime(); }));
             window->ShowSeatmap();
             ASSERT_TRUE(waitUntil([&] { return window->ActiveLeftTab() == TLeftTab::Roommap; }));
             auto *map = window->findChild<TFrameRoommap *>();
             ASSERT_TRUE(map);
             ASSERT_TRUE(waitUntil([&] { return !map->IsBusy() && !map->SeatMap().Seats.empty() && map->cmbRanks->count() > 0; }));
             ASSERT_TRUE(waitUntil([&] { return !ticketTypes()->TicketTypeButtons().isEmpty(); }));
         }},
        {"products", [&] { showTab(TLeftTab::Products); }},
        {"collection", [&] { showTab(TLeftTab::Collectors); }},
        {"visitor", [&] { showTab(TLeftTab::Visitor); }},
        {"visitor-loaded",
         [&] {
             // The visitor with the longest address: the cashier reads it back to the guest.
             const auto &visitors = server->state().visitors;
             ASSERT_FALSE(visitors.isEmpty());
             const auto longest = std::max_element(visitors.begin(), visitors.end(), [](const auto &a, const auto &b) {
                 return a.email.size() < b.email.size();
             });
             window->VisitorLoad(longest->id);
             waitIdle();
             showTab(TLeftTab::Visitor);
             // The docked bar beside the sale, its line painted along it.
             auto *docked = window->findChild<QWidget *>(QStringLiteral("lblVertical"));
             ASSERT_TRUE(docked && docked->isVisible());
         }},
        {"history",
         [&] {
             showTab(TLeftTab::History);
             history = window->findChild<TframeOrderHistory *>();
             ASSERT_TRUE(history);
             ASSERT_TRUE(waitUntil([&] { return !history->TableOrderHistory->IsBusy(); }));
         }},
        {"history-date-range",
         [&] {
             history->OpenPastSearch();
             ASSERT_TRUE(waitUntil([&] { return history->PopupCalendarRange->isVisible(); }));
         }},
        {"sale",
         [&] {
             closePopups();
             showTab(TLeftTab::List);
             openShow(showWhere([](const FakeShow &s) {
                 return s.freePlaces() > 10 && s.start > QDateTime::currentDateTime().addDays(1) && !s.ticketCategories.isEmpty();
             }));
         }},
        {"sale-ranks",
         [&] {
             QToolButton *ranks = ticketTypes()->RanksButton();
             if (!ranks->isVisible())
                 click(ticketTypes()->Toolbar()->ResponsiveModeButton());
             click(ranks);
         }},
        {"sale-filters",
         [&] {
             closePopups();
             if (QToolButton *more = ticketTypes()->Toolbar()->ResponsiveModeButton(); more && more->isVisible())
                 click(more);
         }},
        {"sale-count", [&] { closePopups(); click(ticketTypes()->CountButton()); }},
        {"sale-with-order",
         [&] {
             closePopups();
             for (int i = 0; i < 3; ++i)
                 addTicket();
         }},
        {"sale-to-reserve",
         [&] {
             // The order to be reserved: the commit button reads "Reserveren" with the amount,
             // its count badge in the corner.
             for (TTLButton *hot : {window->SaleScreen()->btnPayment1, window->SaleScreen()->btnPayment2})
                 if (hot->isVisible() && hot->text() == QStringLiteral("Reserveren"))
                     click(hot);
             ASSERT_TRUE(window->SaleScreen()->btnCommitOrder->text().startsWith(QStringLiteral("Reserveren")))
                 << window->SaleScreen()->btnCommitOrder->text().toStdString();
         }},
        {"cart-actions",
         [&] {
             // "Acties" where the cart's toolbar folds its buttons, then the action menu.
             if (QToolButton *more = window->LayoutCartToolbar->ResponsiveModeButton(); more && more->isVisible())
                 click(more);
             if (window->SaleScreen()->btnOrderDetailActions->isVisible()
                 && window->SaleScreen()->btnOrderDetailActions->isEnabled())
                 click(window->SaleScreen()->btnOrderDetailActions);
         }},
        {"payment-dialog", [&] { closePopups(); click(window->SaleScreen()->btnPaymentMore); }},
        {"pin", [&] { closeDialogs(); openDialog(TMainDialogKind::Pin); }},
        {"pin-external", [&] { closeDialogs(); openDialog(TMainDialogKind::PinExternal); }},
        {"pin-terminal", [&] { closeDialogs(); openDialog(TMainDialogKind::PinTerminal); }},
        {"loaded-order",
         [&] {
             closeDialogs();
             clearOrder();
             search(QString::number(DemoCollectionIds::PaidOrderId));
             ASSERT_EQ(module->CurrentOrderId(), DemoCollectionIds::PaidOrderId);
         }},
        {"book-back", [&] { click(window->SaleScreen()->btnBookBackOrderItems); }},
        {"reservation",
         [&] {
             closeDialogs();
             clearOrder();
             search(QString::number(DemoCollectionIds::ReservationOrderId));
         }},
        {"search-dialog",
         [&] {
             clearOrder();
             search(QStringLiteral("Jansen"));
         }},
        {"cash-books",
         [&] {
             closeDialogs();
             // From the side menu, as its item is chosen.
             window->btnMenuFinanceAdmin->click();
             auto *books = window->findChild<TfrmCashBooks *>();
             ASSERT_TRUE(books);
             ASSERT_TRUE(waitUntil([&] { return !books->IsBusyMaskShown() && books->GridCashBooks->RowCount() > 0; }));
         }},
        {"cash-book",
         [&] {
             auto *books = window->findChild<TfrmCashBooks *>();
             click(books->btnEdit);
             auto *book = books->findChild<TfrmCashBook *>();
             ASSERT_TRUE(book);
             ASSERT_TRUE(waitUntil([&] { return !book->IsBusyMaskShown() && book->GridPaymentTypes->model()->rowCount() > 0; }));
         }},
        {"scanning",
         [&] {
             closeDialogs();
             QTest::keyClick(window.data(), Qt::Key_F12);
         }},
    };
    // Then every tab of the left half the cashier has, each kind in turn (a new tab is walked
    // without a line here), over the sale the walk left.
    steps.append({"scanning-closed", [&] { closeEveryDialog(); }});
    appendEveryLeftTab(steps, QString());
    walk(steps);
}

// The screens reached again: after a log-out and the login of another user on another till,
// and after the window changed its size, every tab reads whole as on a fresh window.
TEST_P(ScreenWalkTest, EveryScreenReadsWholeAfterANewLoginAndAResize)
{
    start(19, QStringLiteral("manager"));
    QList<TWalkStep> steps{{"programme", [&] { showTab(TLeftTab::List); }},
                           {"sale",
                            [&] {
                                openShow(showWhere([](const FakeShow &s) {
                                    return s.freePlaces() > 10 && s.start > QDateTime::currentDateTime().addDays(1);
                                }));
                            }}};
    appendEveryLeftTab(steps, QStringLiteral("first-login"));
    steps.append({"second-login", [&] {
                      clearOrder();
                      closeEveryDialog();
                      logInAgain(18, QStringLiteral("kassa"));
                  }});
    appendEveryLeftTab(steps, QStringLiteral("second-login"));
    // Once more, logged out from the programme itself, the first user again on the first till.
    steps.append({"third-login-programme", [&] {
                      showTab(TLeftTab::List);
                      logInAgain(19, QStringLiteral("manager"));
                  }});
    steps.append({"third-login-sale", [&] { showTab(TLeftTab::Schedule); showTab(TLeftTab::List); }});
    steps.append({"resized", [&] {
                      // Through the other size the walk runs at, and back.
                      const QSize own = window->size();
                      window->resize(own.width() > 1000 ? QSize(800, 600) : QSize(1448, 776));
                      waitIdle();
                      window->resize(own);
                      showTab(TLeftTab::List);
                  }});
    appendEveryLeftTab(steps, QStringLiteral("resized"));
    walk(steps);
}

TEST_P(ScreenWalkTest, EveryBarScreenReadsWholeAndApart)
{
    start(20, QStringLiteral("bar"));
    auto *products = window->findChild<TFrameHorecaRetail *>();
    auto *panel = window->findChild<TFrameHorecaRetailRight *>();
    ASSERT_TRUE(products && panel);
    ASSERT_TRUE(waitUntil([&] { return !products->CategoryButtons().isEmpty(); }));
    QList<TWalkStep> steps{{"bar", [] {}}};
    for (int i = 0; i < products->CategoryButtons().size(); ++i)
        steps.append({"bar-category", [products, i, this] { click(products->CategoryButtons().at(i)); }});
    // Each category again with its first product in the order: its tile shows the count and
    // the minus beside its figures.
    // The category's first product by its id (a hash keeps no order).
    const auto addFirstProduct = [this, products] {
        const auto &cells = products->ActiveMatrix()->ListMatrixCells;
        ASSERT_FALSE(cells.isEmpty());
        const QList<int> ids = cells.keys();
        const int before = DataSetIsEmpty(module->TableOrderDetails) ? 0 : module->TableOrderDetails->recordCount();
        QTest::mouseClick(cells.value(*std::min_element(ids.begin(), ids.end()))->btnShopProductTemplate, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return !window->IsBusyMaskShown() && !DataSetIsEmpty(module->TableOrderDetails)
                && module->TableOrderDetails->recordCount() > before;
        }));
    };
    for (int i = 0; i < products->CategoryButtons().size(); ++i)
        steps.append({"bar-category-with-order", [products, i, this, addFirstProduct] {
                          click(products->CategoryButtons().at(i));
                          addFirstProduct();
                      }});
    steps.append(QList<TWalkStep>{
        {"bar-with-order", [addFirstProduct] { addFirstProduct(); }},
        {"bar-discount-popup", [&] { click(panel->btnShowDiscountComp); }},
        {"bar-discounts", [&] { click(panel->btnDiscount); }},
        {"bar-grid",
         [&] {
             closeDialogs();
             closePopups();
             products->SetShopDisplayMode(TShopDisplayMode::sdmGrid);
         }},
        {"tables",
         [&] {
             products->SetShopDisplayMode(TShopDisplayMode::sdmMatrix);
             clearOrder();
             click(panel->btnTables);
             auto *plan = window->findChild<TfrmHorecaRetailReserveTable *>();
             ASSERT_TRUE(plan);
             ASSERT_TRUE(waitUntil([&] { return !plan->IsLoadDataBusy(); }));
         }},
        {"tables-selected",
         [&] {
             // A free table chosen for the new guest: its tile shows the choice.
             auto *plan = window->findChild<TfrmHorecaRetailReserveTable *>();
             const auto &tiles = plan->TableButtons();
             const auto free = std::find_if(tiles.begin(), tiles.end(), [](const TframeHorecaTableCell *tile) {
                 return !tile->TableHasAlreadyAnOrder && tile->isVisible();
             });
             ASSERT_NE(free, tiles.end());
             plan->TableButtonTouched((*free)->TableId);
         }},
        {"tables-with-order",
         [&] {
             // A table that holds an order asks whether a new guest comes or the booking changes.
             auto *plan = window->findChild<TfrmHorecaRetailReserveTable *>();
             ASSERT_FALSE(plan->TableButtons().isEmpty());
             plan->TableButtonTouched(plan->TableButtons().front()->TableId);
         }},
        {"bills",
         [&] {
             closeDialogs();
             click(panel->btnOpenChecks);
             auto *bills = window->findChild<TFormHorecaRetailChecks *>();
             ASSERT_TRUE(bills);
             ASSERT_TRUE(waitUntil([&] { return !bills->IsLoadDataBusy() && !bills->Cards().isEmpty(); }));
         }},
    });
    walk(steps);
}

// The arguments a dialog of `kind` opens with, as its caller in the program hands them; a
// kind that needs none has none.
QVariantHash DialogArgs(TMainDialogKind kind, const FakeState &state)
{
    auto cardArgs = [](TGiftCardKind card, int externalType, const QString &caption) {
        return QVariantHash{{QStringLiteral("GiftCardKind"), int(card)},
                            {QStringLiteral("ExternalType"), externalType},
                            {QStringLiteral("Caption"), caption}};
    };
    switch (kind) {
    case TMainDialogKind::GiftCardBuy:
        return {{QStringLiteral("GiftCardType"), 1},
                {QStringLiteral("ShowId"), CurrentShowId},
                {QStringLiteral("barcode"), QString()},
                {QStringLiteral("Title"), QStringLiteral("Cadeaukaart")}};
    case TMainDialogKind::UpdatePass:
        for (const FakeVisitor &visitor : state.visitors)
            if (!visitor.passes.isEmpty())
                return {{QStringLiteral("PassId"), visitor.passes.front().id}};
        return {};
    case TMainDialogKind::HorecaRetailReserveTable:
        return {{QStringLiteral("TableId"), 0}};
    case TMainDialogKind::PaymentTypes:
        return {{QStringLiteral("PaymentTypeId"), 1}, {QStringLiteral("Text"), QStringLiteral("Contant")}};
    case TMainDialogKind::ScanUnitCards:
        return cardArgs(TGiftCardKind::InterSolveCoupon, 50, QStringLiteral("Coupons invullen."));
    case TMainDialogKind::GiftcardAutoCharge:
        return cardArgs(TGiftCardKind::VeltrixWalletAsUnit, 1, QStringLiteral("Automatisch afwaarderen strippenkaarten."));
    case TMainDialogKind::GiftCardCreate:
        return {{QStringLiteral("GiftCardKind"), int(TGiftCardKind::VeltrixWalletAsWallet)}};
    default:
        return {};
    }
}

// Every dialog the window opens, each kind in turn (a new kind is walked without a line here),
// over a sale with tickets in the cart: each reads whole and apart on the screen.
TEST_P(ScreenWalkTest, EveryDialogReadsWholeAndApart)
{
    start(19, QStringLiteral("manager"));
    // The login dialog as the program opens it: the fixture logged in its own way.
    RegisterSalesFramesAndDialogs(factory);
    QList<TWalkStep> steps{{"sale",
                            [&] {
                                showTab(TLeftTab::List);
                                openShow(showWhere([](const FakeShow &s) {
                                    return s.freePlaces() > 10 && s.start > QDateTime::currentDateTime().addDays(1)
                                        && !s.ticketCategories.isEmpty();
                                }));
                            }},
                           {"sale-with-order", [&] { addTicket(); }}};
    QList<QByteArray> names;
    for (int i = 0; i < MainDialogKindCount; ++i)
        names.append(MainDialogKindName(TMainDialogKind(i)).toLatin1());
    for (int i = 0; i < MainDialogKindCount; ++i) {
        const auto kind = TMainDialogKind(i);
        steps.append({names.at(i).constData(), [this, kind] {
                          closeEveryDialog();
                          openDialog(kind, DialogArgs(kind, server->state()));
                      }});
    }
    walk(steps);
    closeEveryDialog();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreenWalkTest, ::testing::Values(WindowSize{1448, 776}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) { return testsupport::WindowSizeName(info.param); });

} // namespace
} // namespace salestest
