// The counter screens as the cashier reads them at the window's own size and at its minimum:
// the demo venue logged in, the programme, the sale screen of a show and the products tab; the
// title beside the banner after a sale and after a promo code, the scanning dialog, the cash
// books and the room map. Every text the cashier needs fits its control or is elided with the
// whole text in its hint; no control stands over another; a picture of each screen is saved.

#include "MainWindowFixture.h"
#include "ui/TabLines.h"

#include "sales/SalesRegistrations.h"
#include "sales/uFrameRoommap.h"
#include "payments/uFormScanning.h"
#include "payments/uFormCashBooks.h"
#include "payments/uFormCashBookGrid.h"
#include "payments/uFormCashBook.h"
#include "payments/uFormPaymentTypes.h"
#include "payments/uFormPrinterConfig.h"
#include "sales/uFormMainSaleLayout.h"
#include "core/Helpers.h"
#include "sales/NotificationBanner.h"
#include "sales/uFrameProducts.h"
#include "sales/uFrameCell.h"
#include "sales/uFrameOneDay.h"
#include "sales/uFrameOrderHistory.h"
#include "sales/uFrameOrderItemsRows.h"
#include "sales/ProgramListRules.h"
#include "sales/uFrameProgramList.h"
#include "sales/uFrameSchedule.h"
#include "sales/uFrameTicketTypes.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QHeaderView>
#include <QComboBox>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QDateEdit>
#include <QFrame>
#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QPushButton>
#include <QDir>
#include <QLabel>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using testsupport::waitUntil;
using testsupport::WindowSize;

namespace salestest {
namespace {

QRect rectIn(const QWidget *control, const QWidget *window)
{
    return {control->mapTo(window, QPoint(0, 0)), control->size()};
}

// The caption of every shown button in `root` reads whole: the till's own buttons paint no cut
// caption, the platform's are at least as wide as they ask.
void expectButtonsWhole(const QWidget *root)
{
    for (QAbstractButton *button : testsupport::visibleChildren<QAbstractButton>(root)) {
        if (button->text().isEmpty())
            continue;
        if (auto *own = qobject_cast<TTLButton *>(button)) {
            EXPECT_FALSE(own->IsCaptionElided()) << "\"" << button->text().toStdString() << "\" in " << own->width();
        } else {
            EXPECT_LE(button->sizeHint().width(), button->width()) << "\"" << button->text().toStdString() << "\"";
        }
    }
}

// Every caption of a grid's header reads whole beside the section's filter button, in the bold
// the style writes captions in, with the style's padding (8 at each side).
void expectHeaderWhole(const QTableView *grid)
{
    const QHeaderView *header = grid->horizontalHeader();
    const auto *own = qobject_cast<const TTLGridHeader *>(header);
    QFont bold = header->font();
    bold.setBold(true);
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString caption = grid->model()->headerData(section, Qt::Horizontal).toString();
        const int needed = QFontMetrics(bold).horizontalAdvance(caption) + 16 + (own ? own->filterButtonRoom(section) : 0);
        EXPECT_LE(needed, header->sectionSize(section)) << "header \"" << caption.toStdString() << "\"";
    }
}

// Every cell text of a grid reads whole in its column.
void expectCellsWhole(const QTableView *grid)
{
    const QAbstractItemModel *model = grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->index(row, column).data().toString();
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 8, grid->columnWidth(column))
                << "cell \"" << text.toStdString() << "\"";
        }
    }
}

// The shown controls that sit side by side in one parent stand apart, and inside `window`.
void expectApartAndInside(const QList<QWidget *> &controls, const QWidget *window)
{
    const QRect room = window->rect();
    for (QWidget *control : controls) {
        if (!control->isVisible())
            continue;
        EXPECT_TRUE(room.contains(rectIn(control, window))) << control->objectName().toStdString() << " outside the window";
        for (QWidget *other : controls)
            if (other != control && other->isVisible() && other->parentWidget() == control->parentWidget()) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << control->objectName().toStdString() << " over " << other->objectName().toStdString();
            }
    }
}

class CounterScreensReadTest : public MainWindowFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void start()
    {
        // The window as the program body builds it; the cashier is logged in by the fixture.
        registerEverySubsystem();
        // A till in use: its printers were set up once (the choice has its own step below).
        setting(QStringLiteral("HasShownPrintWizard"), true);
        createWindow();
        window->resize(GetParam().width, GetParam().height);
        login();
    }

    // The window as above, a till and a user logged in, the start's messages closed. The
    // manager of "Kassa Zaal 2" gives the demo's longest title.
    void startAs(int till, const QString &user)
    {
        registerEverySubsystem();
        setting(QStringLiteral("HasShownPrintWizard"), true);
        createWindow();
        window->resize(GetParam().width, GetParam().height);
        login(till, user);
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
        QCoreApplication::processEvents();
    }

    void showTab(TLeftTab tab)
    {
        window->TabControlMainLeft->setCurrentWidget(window->LeftTabPage(tab));
        QCoreApplication::processEvents();
    }

    TFrameTicketTypes *ticketTypes() const { return frameOf<TFrameTicketTypes>(TMainFrameKind::TicketTypes); }

    // The sale screen of a show to come with places free and ticket types, its capacity area
    // at its height; null when the demo has none.
    const FakeShow *openShowWithPlaces()
    {
        const FakeShow *found = nullptr;
        for (const FakeShow &candidate : server->state().programme.shows)
            if (!found && candidate.freePlaces() > 10 && candidate.start > QDateTime::currentDateTime().addDays(1)
                && !candidate.ticketCategories.isEmpty())
                found = &candidate;
        if (!found)
            return nullptr;
        CurrentShowId = found->id;
        CurrentShowTitle = found->title;
        CurrentShowStart = found->start;
        window->LoadShowStatus(true);
        if (!waitUntil([&] { return !window->IsBusyMaskShown(); })
            || !waitUntil([&] { return window->LayoutSummaryAndCapacity->height() == window->SaleScreen()->CapacityAreaTargetHeight; }))
            return nullptr;
        return found;
    }

    void clickTicketType(const QString &name)
    {
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && button(name); }));
        const int before = module->TableOrderDetails->recordCount();
        QTest::mouseClick(button(name)->btnAddTicketTypes, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return !window->IsBusyMaskShown() && module->TableOrderDetails->isActive()
                && module->TableOrderDetails->recordCount() >= before;
        }));
    }

    TFrameTicketType *button(const QString &name) const
    {
        for (TFrameTicketType *type : ticketTypes()->TicketTypeButtons())
            if (type->lblTitle->FullText() == name)
                return type;
        return nullptr;
    }

    static void clickCell(TTLGrid *grid, const QString &text)
    {
        QAbstractItemModel *model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (index.data().toString() == text && !grid->isColumnHidden(column)) {
                    grid->scrollTo(index);
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
                    return;
                }
            }
        }
        ADD_FAILURE() << "no cell " << text.toStdString();
    }

    // The count of the order's lines of one ticket type.
    int orderLineCount(const QString &ticketTypeName) const
    {
        MemTable *lines = module->TableOrderDetails;
        int count = 0;
        for (int row = 0; row < lines->recordCount(); ++row)
            if (lines->valueAt(row, QStringLiteral("TicketTypeName")).toString() == ticketTypeName)
                count += lines->valueAt(row, QStringLiteral("Count")).toInt();
        return count;
    }

    void expectScreenReadable(const QString &screen)
    {
        SCOPED_TRACE(screen.toStdString());
        auto *programme = window->findChild<TFrameProgramListClassic *>();
        ASSERT_TRUE(programme);
        QList<QAbstractButton *> buttons = programme->ToolbarProgram->findChildren<QAbstractButton *>();
        buttons << programme->btnCollapsAll;
        if (auto *products = frameOf<TFrameProducts>(TMainFrameKind::Products))
            buttons << products->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons)
            if (button->isVisible() && !button->text().isEmpty())
                testsupport::expectReadable(button->objectName(), button, button->text(), button->width() - 8);
        for (TElidedLabel *label : window->findChildren<TElidedLabel *>())
            if (label->isVisible()) {
                EXPECT_TRUE(!label->IsElided() || label->toolTip() == label->FullText()) << label->FullText().toStdString();
            }
        if (TTLGrid *capacities = window->SaleScreen()->GridCapacities; capacities->isVisible()) {
            // Every capacity row stands whole above the sideways scroll bar, when there is one.
            for (int row = 0; row < capacities->model()->rowCount(); ++row) {
                EXPECT_LE(capacities->visualRect(capacities->model()->index(row, 0)).bottom(), capacities->viewport()->height() - 1)
                    << "capacity row " << row;
            }
            for (int column = 0; column < capacities->ColumnCount(); ++column) {
                if (capacities->isColumnHidden(column))
                    continue;
                for (int row = 0; row < capacities->model()->rowCount(); ++row) {
                    const QModelIndex index = capacities->model()->index(row, column);
                    const QString text = index.data().toString();
                    // Every count of the summary reads whole.
                    EXPECT_GE(capacities->columnWidth(column), capacities->fontMetrics().horizontalAdvance(text))
                        << "capacity cell " << text.toStdString();
                }
            }
        }
        // The window's title (till and user) reads whole, in a size read at a glance.
        if (auto *title = qobject_cast<TElidedLabel *>(window->lblTitle); title && title->isVisible()) {
            EXPECT_FALSE(title->IsElided()) << title->FullText().toStdString();
            EXPECT_GE(title->ShownFont().pointSizeF(), TfrmMain::TitleSmallestPointSize) << title->FullText().toStdString();
        }
        TNotificationBanner *banner = window->LayoutNotifyContainer;
        if (banner->IsLineShown()) {
            EXPECT_TRUE(!banner->IsElided() || banner->toolTip() == banner->Text());
        }
        expectTabsReadable();
        if (window->pnlGroupPaymentButtons->isVisible())
            expectPaymentAreaReadable();
        if (TFrameTicketTypes *types = ticketTypes(); types && types->Toolbar()->isVisible())
            expectTicketTypesToolbarReadable(types);
    }

    // A control stands whole inside the area that holds it: nothing hangs over its edge.
    static void expectInside(const QWidget *control, const QWidget *area)
    {
        const QRect rect(control->mapTo(area->window(), QPoint(0, 0)), control->size());
        const QRect room(area->mapTo(area->window(), QPoint(0, 0)), area->size());
        EXPECT_TRUE(room.contains(rect)) << control->objectName().toStdString() << " stands outside "
                                         << area->objectName().toStdString();
    }

    // The left tabs: each caption reads whole in its tab, every tab in sight.
    void expectTabsReadable()
    {
        QTabBar *tabs = window->TabControlMainLeft->tabBar();
        // A strip too narrow for every tab gives way to the tabs on wrapping lines.
        if (tabs->sizeHint().width() > window->TabControlMainLeft->width()) {
            EXPECT_FALSE(tabs->isVisible()) << "the strip would need its arrows";
            ASSERT_TRUE(window->LeftTabLines->isVisible());
            for (int i = 0; i < tabs->count(); ++i) {
                QToolButton *button = window->LeftTabLines->Buttons().at(i);
                EXPECT_EQ(button->isVisible(), tabs->isTabVisible(i)) << tabs->tabText(i).toStdString();
                if (button->isVisible()) {
                    EXPECT_LE(button->sizeHint().width(), button->width()) << "tab " << tabs->tabText(i).toStdString();
                    expectInside(button, window->LeftTabLines);
                }
            }
            return;
        }
        EXPECT_FALSE(window->LeftTabLines->isVisible());
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
            EXPECT_LE(needed, tabs->tabRect(i).width()) << "tab " << tabs->tabText(i).toStdString();
        }
        expectInside(tabs, window->TabControlMainLeft);
        EXPECT_TRUE(testsupport::visibleChildren<QToolButton>(tabs).isEmpty()) << "the strip's scroll buttons";
    }

    // The hot payment buttons, the toggles and the commit buttons: every caption the cashier
    // picks from reads whole, and no button is cut by the edge of the payment area.
    void expectPaymentAreaReadable()
    {
        TSaleScreenControls &s = *window->SaleScreen();
        for (TTLButton *button : {s.btnPayment1, s.btnPayment2, s.btnPaymentMore, s.cbPrint, s.cbSendMail,
                                  s.btnLangETicket, s.cbTest, s.cbPrintAddress}) {
            if (!button->isVisible())
                continue;
            EXPECT_FALSE(button->IsCaptionElided()) << button->objectName().toStdString() << " \""
                                                    << button->text().toStdString() << "\"";
            expectInside(button, window->pnlGroupPaymentButtons);
        }
        for (TTLButton *button : {s.btnBookBackOrderItems, s.btnCommitOrder, s.btnDoTakePartialOrder}) {
            if (!button->isVisible())
                continue;
            testsupport::expectReadable(button->objectName(), button, button->text(), button->CaptionRoom());
            expectInside(button, window->pnlGroupPaymentButtons);
        }
    }

    // The ticket types' toolbar: what stands in it reads whole; the pickers that have no room
    // wait in its drop-down.
    void expectTicketTypesToolbarReadable(TFrameTicketTypes *types)
    {
        TTLToolbar *bar = types->Toolbar();
        for (QToolButton *button :
             {types->CategoryButton(), types->RanksButton(), types->CapacityGroupButton(), types->CountButton()}) {
            if (button->isHidden())
                continue;
            if (bar->ResponsivePopUp() && bar->ResponsivePopUp()->isAncestorOf(button))
                continue;
            EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
            EXPECT_LE(button->sizeHint().width(), button->width())
                << button->objectName().toStdString() << " \"" << button->text().toStdString() << "\"";
            expectInside(button, bar);
        }
        if (QToolButton *more = bar->ResponsiveModeButton()) {
            EXPECT_FALSE(static_cast<TTLButton *>(more)->IsCaptionElided());
            expectInside(more, bar);
        }
        if (TTLGrid *categories = types->CategoriesGrid(); categories->isVisible()) {
            // Its width is a third of the panel: a long name is cut, whole in its hint.
            for (int row = 0; row < categories->model()->rowCount(); ++row)
                for (int column = 0; column < categories->model()->columnCount(); ++column) {
                    const QModelIndex index = categories->model()->index(row, column);
                    const QString text = index.data().toString();
                    EXPECT_TRUE(categories->columnWidth(column) >= categories->fontMetrics().horizontalAdvance(text)
                                || index.data(Qt::ToolTipRole).toString() == text)
                        << "category cell " << text.toStdString();
                }
        }
    }

    // Every ticket-type button reads: the whole price with its "€" inside the button, the
    // name at least its first letters, and whole in its hint when it is cut.
    void expectTicketTypesReadable(const QString &mode)
    {
        SCOPED_TRACE(mode.toStdString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const QList<TFrameTicketType *> types = ticketTypes()->TicketTypeButtons();
        ASSERT_FALSE(types.isEmpty());
        for (TFrameTicketType *type : types) {
            const QString name = type->lblTitle->FullText();
            SCOPED_TRACE(name.toStdString());
            TElidedLabel *price = type->lblCurrency;
            EXPECT_TRUE(price->FullText().startsWith(QStringLiteral("\u20ac "))) << price->FullText().toStdString();
            EXPECT_LE(price->fontMetrics().horizontalAdvance(price->FullText()), price->contentsRect().width())
                << "price " << price->FullText().toStdString();
            EXPECT_FALSE(price->IsElided());
            const QRect button = type->btnAddTicketTypes->rect();
            EXPECT_TRUE(button.contains(QRect(price->mapTo(type->btnAddTicketTypes, QPoint(0, 0)), price->size())))
                << "price stands outside its button";
            TElidedLabel *title = type->lblTitle;
            EXPECT_TRUE(!title->IsElided() || title->toolTip() == name);
            const QString fewLetters = name.left(4) + QChar(0x2026);
            EXPECT_GE(title->width(), std::min(title->fontMetrics().horizontalAdvance(name),
                                               title->fontMetrics().horizontalAdvance(fewLetters)))
                << "name cut to fewer than a few letters";
            EXPECT_TRUE(type->btnAddTicketTypes->toolTip().contains(name));
        }
    }

    // The printer choice: every choice reads whole and none hangs over the dialog's right edge;
    // a narrow dialog puts the sections one above the other and scrolls down.
    void expectPrinterChoiceReadable()
    {
        window->ShowPrintWizard();
        QCoreApplication::processEvents();
        auto *dialog = window->findChild<TfrmPrinterConfig *>();
        ASSERT_TRUE(dialog && dialog->isVisible());
        expectInside(dialog, window);
        auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("ScrollPrinters"));
        ASSERT_TRUE(scroll);
        const QRect room(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
        for (QAbstractButton *button : scroll->widget()->findChildren<QAbstractButton *>()) {
            if (!button->isVisible())
                continue;
            testsupport::expectReadable(button->objectName(), button, button->text().trimmed(), button->width() - 8);
            const QRect shown(button->mapTo(window, QPoint(0, 0)), button->size());
            EXPECT_LE(shown.right(), room.right()) << button->text().toStdString();
        }
        for (QLabel *label : scroll->widget()->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty()) {
                EXPECT_LE(label->mapTo(window, QPoint(label->width(), 0)).x(), room.right() + 1)
                    << label->text().toStdString();
            }
        shoot(QStringLiteral("printer-choice"));
        dialog->close();
        testsupport::processDeferredDeletes();
    }

    // The payment dialog ("Meer"): every caption whole, "OK + Betalen" too, and the total read
    // whole, over two lines where the dialog is narrow.
    void expectPaymentDialogReadable()
    {
        QTest::mouseClick(window->SaleScreen()->btnPaymentMore, Qt::LeftButton);
        auto *dialog = window->findChild<TfrmPaymentTypes *>();
        ASSERT_TRUE(dialog && dialog->isVisible());
        QCoreApplication::processEvents();
        expectInside(dialog, window);
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            if (auto *own = qobject_cast<TTLButton *>(button)) {
                EXPECT_FALSE(own->IsCaptionElided()) << button->text().toStdString();
            } else {
                testsupport::expectReadable(button->objectName(), button, button->text(), button->width() - 8);
            }
        }
        QLabel *total = dialog->lblTotal;
        EXPECT_FALSE(total->text().isEmpty());
        EXPECT_LE(total->heightForWidth(total->width()), total->height()) << total->text().toStdString();
        for (const QString &word : total->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            testsupport::expectReadable(QStringLiteral("total"), total, word, total->width());
        shoot(QStringLiteral("payment-dialog"));
        dialog->close();
        testsupport::processDeferredDeletes();
    }

    // The count box opens under its button with "-", the count, "+" and "Ok" whole inside it.
    void expectCountBoxWhole()
    {
        TFrameTicketTypes *types = ticketTypes();
        QTest::mouseClick(types->CountButton(), Qt::LeftButton);
        auto *popup = types->findChild<QFrame *>(QStringLiteral("PopupCount"));
        ASSERT_TRUE(popup && popup->isVisible());
        expectInside(popup, types);
        QRect previous;
        for (const char *name : {"btnDown", "spUserAmount", "btnUp", "btnCountOk"}) {
            auto *control = popup->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_TRUE(control) << name;
            expectInside(control, popup);
            EXPECT_FALSE(control->geometry().intersects(previous)) << name << " over the control before it";
            previous = control->geometry();
            if (auto *button = qobject_cast<QToolButton *>(control)) {
                EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8) << name;
            }
        }
        shoot(QStringLiteral("count-box"));
        QTest::mouseClick(popup->findChild<QToolButton *>(QStringLiteral("btnCountOk")), Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible());
        // Escape closes it too, from the count box that has the focus or from the box itself.
        for (QWidget *target : {static_cast<QWidget *>(types->AmountBox()), static_cast<QWidget *>(popup)}) {
            QTest::mouseClick(types->CountButton(), Qt::LeftButton);
            ASSERT_TRUE(popup->isVisible());
            QTest::keyClick(target, Qt::Key_Escape);
            EXPECT_FALSE(popup->isVisible()) << target->objectName().toStdString();
        }
    }

    // The ticket types with the categories as the cashier chose (a column at the left), then
    // with the categories behind "Categorie".
    void expectTicketTypesReadableInEveryCategoryMode()
    {
        TFrameTicketTypes *types = ticketTypes();
        ASSERT_EQ(types->CategoryMode(), TCategoryMode::TCatModeLeft);
        expectTicketTypesReadable(QStringLiteral("categories chosen at the left"));
        if (GetParam().width == 1448) {
            // Room enough: the column stands.
            EXPECT_EQ(types->ShownCategoryMode(), TCategoryMode::TCatModeLeft);
            EXPECT_TRUE(types->CategoriesLayout()->isVisible());
        } else {
            // Too narrow for the column: the categories wait behind the button.
            EXPECT_EQ(types->ShownCategoryMode(), TCategoryMode::TCatModePopUp);
            EXPECT_FALSE(types->CategoryButton()->isHidden());
            EXPECT_FALSE(types->CategoriesLayout()->isVisible());
        }
        types->SetCategoryMode(TCategoryMode::TCatModePopUp);
        expectTicketTypesReadable(QStringLiteral("categories behind the button"));
        expectScreenReadable(QStringLiteral("sale, categories behind the button"));
        shoot(QStringLiteral("sale-categories-popup"));
        types->SetCategoryMode(TCategoryMode::TCatModeLeft);
    }

    // The day view's schedule: "Vandaag", the day steps, the date and the refresh stand whole
    // and apart; the refresh and the slider beside them or on a second line.
    void expectDayViewReadable()
    {
        showTab(TLeftTab::Schedule);
        auto *day = window->findChild<TframeOneDay *>();
        ASSERT_TRUE(day);
        ASSERT_TRUE(waitUntil([&] { return day->fFrameSchedule && day->fFrameSchedule->isVisible(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const QList<QWidget *> controls{day->btnToday, day->btnPrevious, day->btnNext, day->cmbToday, day->btnRefresh,
                                        day->fFrameSchedule->LayoutTrackbar};
        // The date reads whole: its box is at least as wide as it asks, and its text fits the
        // field beside the calendar button.
        EXPECT_GE(day->cmbToday->width(), day->cmbToday->sizeHint().width());
        {
            QStyleOptionSpinBox option;
            option.initFrom(day->cmbToday);
            option.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
            const QRect field = day->cmbToday->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                                       QStyle::SC_SpinBoxEditField, day->cmbToday);
            EXPECT_LE(day->cmbToday->fontMetrics().horizontalAdvance(day->cmbToday->text()), field.width())
                << day->cmbToday->text().toStdString();
        }
        for (QWidget *control : controls) {
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_TRUE(control->isVisible());
            EXPECT_GE(control->width(), control->minimumWidth());
            expectInside(control, day);
            for (QWidget *other : controls)
                if (other != control && other->parentWidget() == control->parentWidget()) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry())) << other->objectName().toStdString();
                }
        }
        // "Vandaag" with the style's padding round it.
        EXPECT_GE(day->btnToday->width(), day->btnToday->sizeHint().width());
        expectTilesReadable(day);
        shoot(QStringLiteral("day-schedule"));
        showTab(TLeftTab::List);
    }

    // The order panel's lines: price, status, seat and row read whole inside the lines the
    // panel scrolls through (a panel narrower than its lines scrolls sideways to them).
    void expectOrderLinesReadable()
    {
        const QList<TFrameOrderItemTicketDetail *> lines = testsupport::visibleChildren<TFrameOrderItemTicketDetail>(window);
        ASSERT_FALSE(lines.isEmpty());
        for (TFrameOrderItemTicketDetail *line : lines) {
            QWidget *view = line->parentWidget();
            while (view && !qobject_cast<QScrollArea *>(view->parentWidget()))
                view = view->parentWidget();
            ASSERT_TRUE(view) << "the lines stand in a scrolling view";
            QWidget *content = static_cast<QScrollArea *>(view->parentWidget())->widget();
            const QRect room(content->mapTo(window, QPoint(0, 0)), content->size());
            for (QLabel *label : line->findChildren<QLabel *>()) {
                if (!label->isVisible() || label->text().isEmpty() || qobject_cast<TElidedLabel *>(label))
                    continue;
                SCOPED_TRACE(label->objectName().toStdString() + " " + label->text().toStdString());
                const QRect rect(label->mapTo(window, QPoint(0, 0)), label->size());
                EXPECT_LE(rect.right(), room.right());
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            }
        }
    }

    // The show tiles of the day view: the counts whole, the small buttons showing their picture.
    void expectTilesReadable(const QWidget *view)
    {
        const QList<TfrmCell *> tiles = testsupport::visibleChildren<TfrmCell>(view);
        for (TfrmCell *tile : tiles) {
            SCOPED_TRACE(tile->lblTitle->text().toStdString());
            for (TElidedLabel *figure : {tile->lblCapacity, tile->lblVpn})
                if (figure->isVisible()) {
                    EXPECT_FALSE(figure->IsElided()) << figure->text().toStdString();
                }
            for (QToolButton *small : {tile->_btnRoommap, tile->_btnNoteFile, tile->_btnNote}) {
                if (!small->isVisible())
                    continue;
                const QRect inTile(small->mapTo(tile, QPoint(0, 0)), small->size());
                EXPECT_TRUE(tile->rect().contains(inTile)) << small->objectName().toStdString();
                for (TElidedLabel *text : {tile->lblTitle, tile->lblTime, tile->lblCapacity, tile->lblVpn})
                    if (text->isVisible()) {
                        EXPECT_FALSE(text->geometry().intersects(small->geometry()))
                            << small->objectName().toStdString() << " over " << text->objectName().toStdString();
                    }
                // The picture fills the button: far more than a rim of it differs from its ground.
                const QImage image = small->grab().toImage();
                QHash<QRgb, int> colours;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        ++colours[image.pixel(x, y)];
                int ground = 0;
                for (int count : std::as_const(colours))
                    ground = std::max(ground, count);
                EXPECT_GT(image.width() * image.height() - ground, 40) << small->objectName().toStdString();
            }
        }
    }

    // The order history: every number and amount reads whole; columns wider than the panel
    // scroll sideways.
    void expectHistoryReadable()
    {
        if (!window->IsLeftTabVisible(TLeftTab::History))
            return;
        showTab(TLeftTab::History);
        auto *history = window->findChild<TframeOrderHistory *>();
        ASSERT_TRUE(history);
        ASSERT_TRUE(waitUntil([&] { return !history->TableOrderHistory->IsBusy() && history->GridOrderHistory->RowCount() > 0; }));
        QCoreApplication::processEvents();
        TTLGrid *grid = history->GridOrderHistory;
        int total = 0;
        for (int column = 0; column < grid->ColumnCount(); ++column)
            total += grid->isColumnHidden(column) ? 0 : grid->columnWidth(column);
        for (const char *caption : {"Tr.", "#", "Prijs"}) {
            const int column = grid->ColumnOfCaption(QString::fromLatin1(caption));
            ASSERT_GE(column, 0) << caption;
            for (int row = 0; row < grid->RowCount(); ++row) {
                const QString text = grid->CellText(column, row);
                EXPECT_GE(grid->columnWidth(column), grid->fontMetrics().horizontalAdvance(text) + 8)
                    << caption << " " << text.toStdString();
            }
        }
        if (total > grid->viewport()->width()) {
            EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
        }
        shoot(QStringLiteral("history"));
        showTab(TLeftTab::List);
    }

    // The title reads whole, in no smaller size than the cashier reads at a glance, each of its
    // lines inside the label; the banner's line stands whole inside the banner.
    void expectTopBarReadable()
    {
        SettlePendingLayouts();
        QCoreApplication::processEvents();
        auto *title = qobject_cast<TElidedLabel *>(window->lblTitle);
        ASSERT_TRUE(title && title->isVisible());
        EXPECT_EQ(title->FullText(), QStringLiteral("Kassa: Kassa Zaal 2 - Gebruiker: Mila Manager"));
        EXPECT_FALSE(title->IsElided());
        const QFont shown = title->ShownFont();
        EXPECT_GE(shown.pointSizeF(), TfrmMain::TitleSmallestPointSize);
        const QFontMetrics metrics(shown);
        const QStringList lines = title->ShownLines();
        EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), title->FullText());
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), title->contentsRect().width()) << line.toStdString();
        EXPECT_LE(int(lines.size()) * metrics.lineSpacing(), title->contentsRect().height());

        TNotificationBanner *banner = window->LayoutNotifyContainer;
        if (banner->IsLineShown()) {
            banner->FinishSlide();
            EXPECT_FALSE(banner->IsElided()) << banner->Text().toStdString();
            EXPECT_TRUE(banner->RectNotifyTitleContainer->rect().contains(banner->lblNotifyTitle->geometry()))
                << banner->Text().toStdString() << ": the line at " << banner->lblNotifyTitle->x() << " in a banner of "
                << banner->RectNotifyTitleContainer->width();
        }
        expectApartAndInside({window->btnRefresh, title, window->btnPeekActionCodes, window->tbSearch,
                              window->btnClearTopSearch, banner, window->lblLastOrder, window->btnMenu},
                             window);
    }

    void shoot(const QString &name) { testsupport::saveScreenshot(window, QStringLiteral("counter-screens"), name, GetParam()); }
};

TEST_P(CounterScreensReadTest, Screens)
{
    start();
    for (TSimpleTextDialog *dialog : messageDialogs())
        dialog->close();
    testsupport::processDeferredDeletes();
    showTab(TLeftTab::List);
    ASSERT_TRUE(waitUntil([&] { return shows->TableShows->isActive() && shows->TableShows->recordCount() > 0; }));
    // A long line in the banner is elided with the whole line in its hint.
    SendNotification(QStringLiteral("Er zijn niet genoeg plaatsen vrij in de grote zaal voor deze voorstelling; kies een "
                                    "andere rang of een andere voorstelling."),
                     TNotificationType::Information);
    window->LayoutNotifyContainer->FinishSlide();
    expectScreenReadable(QStringLiteral("programme"));
    shoot(QStringLiteral("programme"));
    {
        // Grouped by day (as a header dropped on the grouping bar groups it), the bar's buttons
        // stand whole in it; its clear button ends the grouping.
        auto *programme = window->findChild<TFrameProgramListClassic *>();
        programme->GroupByColumn(ProgramListRules::DateColumn, QStringLiteral("Datum"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(programme->GridShowList->IsGroupRow(0));
        expectScreenReadable(QStringLiteral("programme grouped"));
        for (QWidget *button : {static_cast<QWidget *>(programme->btnGroup), static_cast<QWidget *>(programme->btnClear),
                                static_cast<QWidget *>(programme->btnCollapsAll)}) {
            EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
            expectInside(button, programme->GroupBar);
        }
        shoot(QStringLiteral("programme-grouped"));
        QTest::mouseClick(programme->btnClear, Qt::LeftButton);
        EXPECT_FALSE(programme->GridShowList->IsGroupRow(0));
        EXPECT_FALSE(programme->btnCollapsAll->isVisible());
    }
    expectPrinterChoiceReadable();
    expectDayViewReadable();
    expectHistoryReadable();

    const FakeShow *found = openShowWithPlaces();
    ASSERT_TRUE(found);
    const FakeShow &show = *found;
    expectScreenReadable(QStringLiteral("sale"));
    shoot(QStringLiteral("sale"));
    expectTicketTypesReadableInEveryCategoryMode();
    expectCountBoxWhole();
    // At the window's own size a ticket type's name has the room of a long name; only a very
    // long one is cut, with its whole name in the hint (above), as at the minimum size.
    if (GetParam().width == 1448) {
        for (TFrameTicketType *type : ticketTypes()->TicketTypeButtons()) {
            EXPECT_GE(type->lblTitle->width(), type->lblTitle->fontMetrics().horizontalAdvance(QStringLiteral("Volwassene met CJP")))
                << type->lblTitle->FullText().toStdString();
        }
        QTabBar *tabs = window->TabControlMainLeft->tabBar();
        EXPECT_LE(tabs->sizeHint().width(), window->TabControlMainLeft->width()) << "every left tab in the strip";
        // The cart's buttons all stand in its toolbar, none folded into "Acties".
        TTLToolbar *cart = window->LayoutCartToolbar;
        EXPECT_EQ(cart->ToolbarMode(), TTLToolbarMode::TTLToolbarModeNormal);
        TSaleScreenControls &s = *window->SaleScreen();
        const QList<QWidget *> cartButtons{s.btnSelectAll,  s.btnDeleteOrderItems, s.btnOrderDetailActions,
                                           s.BtnOrderNote, s.btnExpandCard,       window->btnSwitchCapviewMode};
        for (QWidget *button : cartButtons) {
            EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
            expectInside(button, cart);
        }
    }

    // Three tickets, then a product from the products tab: a real click on its row, then on
    // its button in the ticket types panel.
    for (int i = 0; i < 3; ++i)
        clickTicketType(show.ticketTypes.front().name);
    // A delete lays the capacity grid out again, the last column stretched after its fit:
    // every count still reads whole. Then the third ticket again.
    {
        MemTable *lines = module->TableOrderDetails;
        int newest = 0;
        for (int row = 0; row < lines->recordCount(); ++row)
            newest = std::max(newest, lines->valueAt(row, QStringLiteral("OrderItemId")).toInt());
        window->DoDeleteOrderItems(newest, true);
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && orderLineCount(show.ticketTypes.front().name) == 2; }));
        ASSERT_TRUE(waitUntil([&] { return window->LayoutSummaryAndCapacity->height() == window->SaleScreen()->CapacityAreaTargetHeight; }));
        expectScreenReadable(QStringLiteral("sale after a delete"));
        clickTicketType(show.ticketTypes.front().name);
    }
    // With its count badge a ticket type still shows its name's first letters and its price,
    // the badge over neither.
    expectTicketTypesReadable(QStringLiteral("with a count"));
    for (TFrameTicketType *type : ticketTypes()->TicketTypeButtons()) {
        if (type->PanelPrice->isHidden())
            continue;
        SCOPED_TRACE(type->lblTitle->FullText().toStdString());
        EXPECT_EQ(type->lblCount->text(), QStringLiteral("3"));
        expectInside(type->PanelPrice, type->btnAddTicketTypes);
        for (QWidget *text : {static_cast<QWidget *>(type->lblTitle), static_cast<QWidget *>(type->lblCurrency)})
            EXPECT_FALSE(type->PanelPrice->geometry().intersects(text->geometry())) << text->objectName().toStdString();
    }
    showTab(TLeftTab::Products);
    shoot(QStringLiteral("products"));
    auto *products = frameOf<TFrameProducts>(TMainFrameKind::Products);
    ASSERT_TRUE(products);
    // The card buttons and the filter stand whole in the tab: none is cut by the bar holding it.
    for (QWidget *control : products->findChildren<QWidget *>()) {
        if (!control->isVisible() || !(qobject_cast<QAbstractButton *>(control) || control == products->tbFilterProducts))
            continue;
        expectInside(control, products);
        expectInside(control, control->parentWidget());
    }
    ASSERT_TRUE(products);
    clickCell(products->GridProducts, QStringLiteral("Koffie"));
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && CurrentShowId == 301; }));
    clickTicketType(QStringLiteral("Koffie"));
    EXPECT_EQ(orderLineCount(QStringLiteral("Koffie")), 1);
    EXPECT_EQ(orderLineCount(show.ticketTypes.front().name), 3);
    expectScreenReadable(QStringLiteral("sale with order"));
    expectOrderLinesReadable();
    shoot(QStringLiteral("sale-with-order"));
    expectPaymentDialogReadable();
}

// The cashier scrolled the capacity grid sideways to the totals: an add changes the counts
// where they stand, and the grid stays scrolled, its scroll bar never gone in between.
TEST_P(CounterScreensReadTest, TheCapacityGridStaysScrolledToTheTotalsOverAnAdd)
{
    start();
    for (TSimpleTextDialog *dialog : messageDialogs())
        dialog->close();
    const FakeShow *show = openShowWithPlaces();
    ASSERT_TRUE(show);
    TTLGrid *grid = window->SaleScreen()->GridCapacities;
    QScrollBar *bar = grid->horizontalScrollBar();
    // The demo's counts are wider than the panel at both sizes.
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    const int scrolledTo = bar->value();
    auto cellTexts = [grid] {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                texts << grid->model()->index(row, column).data().toString();
        return texts;
    };
    const QStringList before = cellTexts();

    struct HideCount : QObject {
        int hides = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            hides += event->type() == QEvent::Hide;
            return false;
        }
    } barHides;
    bar->installEventFilter(&barHides);
    clickTicketType(show->ticketTypes.front().name);
    ASSERT_EQ(orderLineCount(show->ticketTypes.front().name), 1);
    QCoreApplication::processEvents();
    bar->removeEventFilter(&barHides);

    EXPECT_NE(cellTexts(), before) << "the counts of the add";
    EXPECT_EQ(barHides.hides, 0);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), scrolledTo);
}

// A product whose status does not load leaves no ticket type of the show before it to click.
TEST_P(CounterScreensReadTest, AProductThatDoesNotLoadLeavesNoTicketTypesOfTheShowBefore)
{
    start();
    const FakeShow &show = server->state().programme.shows.back();
    CurrentShowId = show.id;
    CurrentShowTitle = show.title;
    CurrentShowStart = show.start;
    window->LoadShowStatus(true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && button(show.ticketTypes.front().name); }));
    for (const auto &fail : std::initializer_list<std::function<void()>>{
             [&] { server->script500(QStringLiteral("ShowStatus")); },
             [&] { server->scriptBroken(QStringLiteral("ShowStatus")); },
         }) {
        fail();
        CurrentShowId = 301;
        window->LoadShowStatus(false);
        ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
        EXPECT_TRUE(ticketTypes()->TicketTypeButtons().isEmpty());
    }
}

// After a sale the banner says so beside the order's number; the title keeps its room.
TEST_P(CounterScreensReadTest, TheTitleAndTheBannerAfterASaleReadWhole)
{
    startAs(19, QStringLiteral("manager"));
    expectTopBarReadable();
    window->SetLastOrderLabel(20006);
    SendNotification(QStringLiteral("De bestelling is afgerond."), TNotificationType::Information);
    expectTopBarReadable();
    shoot(QStringLiteral("after-a-sale"));
}

// A promo code: its banner line is sent before "Actie codes" shows beside the search box and
// narrows the banner; the line still ends whole inside it.
TEST_P(CounterScreensReadTest, APromoCodesLineReadsWholeOnceActieCodesShows)
{
    startAs(19, QStringLiteral("manager"));
    window->SetLastOrderLabel(20006);
    window->tbSearch->setFocus();
    window->tbSearch->setText(QStringLiteral("VOORJAAR"));
    QTest::keyClick(window->tbSearch, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return window->btnPeekActionCodes->isVisible() && !window->IsBusyMaskShown(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->LayoutNotifyContainer->Text().startsWith(QStringLiteral("Actiecode: Voorjaarsactie")))
        << window->LayoutNotifyContainer->Text().toStdString();
    expectTopBarReadable();
    shoot(QStringLiteral("promo-code"));
}

// A server's refusal reads whole without a touch, beside "Actie codes" and the last order's
// number: the top bar grows while the line stands and is its own height again once it has gone.
TEST_P(CounterScreensReadTest, ARefusalInTheBannerReadsWholeBesideEveryTopBarControl)
{
    startAs(19, QStringLiteral("manager"));
    showTab(TLeftTab::List);
    ASSERT_TRUE(waitUntil([&] { return shows->TableShows->isActive() && shows->TableShows->recordCount() > 0; }));
    window->SetLastOrderLabel(20006);
    window->tbSearch->setFocus();
    window->tbSearch->setText(QStringLiteral("VOORJAAR"));
    QTest::keyClick(window->tbSearch, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return window->btnPeekActionCodes->isVisible() && !window->IsBusyMaskShown(); }));
    TNotificationBanner *banner = window->LayoutNotifyContainer;
    struct Case {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"refusal-short", QStringLiteral("Er zijn niet genoeg plaatsen vrij (nog 0 beschikbaar).")},
        {"refusal-long", QStringLiteral("De voorstelling Romeo en Julia van maandag 14 december 20:15 is al voorbij; "
                                        "er worden geen kaarten meer voor verkocht.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SendNotification(c.text, TNotificationType::Error);
        banner->FinishSlide();
        QCoreApplication::processEvents();
        EXPECT_EQ(banner->Text(), c.text);
        expectTopBarReadable();
        expectScreenReadable(QString::fromLatin1(c.name));
        EXPECT_GE(window->TLToolbar3->height(), TfrmMain::TopBarHeight);
        shoot(QString::fromLatin1(c.name));
        // Once the line has slid out the bar is as high as it always is.
        banner->TimerNotifyTimer();
        banner->FinishSlide();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->TLToolbar3->height(), TfrmMain::TopBarHeight);
    }
    // A line the bar holds in its own height leaves the bar as it is.
    SendNotification(QStringLiteral("Opgeslagen."), TNotificationType::Information);
    banner->FinishSlide();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->TLToolbar3->height(), TfrmMain::TopBarHeight);
    expectTopBarReadable();
}

// The dialogs of the counter: every caption and column header reads whole, the dialog inside
// the window.
TEST_P(CounterScreensReadTest, TheScanningDialogAndTheCashBooksReadWhole)
{
    startAs(19, QStringLiteral("manager"));
    {
        SCOPED_TRACE("scanning (F12)");
        // Typed where the focus is, as the cashier types it.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.data(), Qt::Key_F12);
        auto *scanning = window->findChild<TfrmScanning *>();
        ASSERT_TRUE(scanning && scanning->isVisible());
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->rect().contains(scanning->geometry()));
        expectButtonsWhole(scanning);
        expectApartAndInside({scanning->lblBarcodeValue, scanning->btnGotoOrder}, window);
        shoot(QStringLiteral("scanning"));
        scanning->close();
        testsupport::processDeferredDeletes();
    }
    window->btnMenuFinanceAdmin->click();
    auto *books = window->findChild<TfrmCashBooks *>();
    ASSERT_TRUE(books && books->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !books->IsBusyMaskShown() && books->GridCashBooks->RowCount() > 0; }));
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("cash books");
        EXPECT_TRUE(window->rect().contains(books->geometry()));
        expectButtonsWhole(books);
        expectHeaderWhole(books->GridCashBooks);
        expectCellsWhole(books->GridCashBooks);
        // Columns wider than the dialog scroll sideways.
        if (books->GridCashBooks->horizontalHeader()->length() > books->GridCashBooks->viewport()->width()) {
            EXPECT_TRUE(books->GridCashBooks->horizontalScrollBar()->isVisible());
        }
        shoot(QStringLiteral("cash-books"));
    }
    books->btnEdit->click();
    auto *book = books->findChild<TfrmCashBook *>();
    ASSERT_TRUE(book && book->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !book->IsBusyMaskShown() && book->GridPaymentTypes->model()->rowCount() > 0; }));
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("cash book");
        EXPECT_TRUE(window->rect().contains(rectIn(book, window)));
        expectButtonsWhole(book);
        expectHeaderWhole(book->GridPaymentTypes);
        expectCellsWhole(book->GridPaymentTypes);
        expectApartAndInside({book->btnOwnPaymentTypes, book->btnAllPaymentTypes}, window);
        shoot(QStringLiteral("cash-book"));
    }
}

// The room map of a grand-hall show, as the cashier opens it (F5): its filter boxes show their
// longest entry whole and its buttons their whole caption, none over another, all inside the
// tab; in a narrow window the boxes the first line cannot hold stand on the lines below.
TEST_P(CounterScreensReadTest, TheRoomMapsBoxesAndButtonsReadWholeAndApart)
{
    startAs(19, QStringLiteral("manager"));
    const FakeShow *hall = nullptr;
    for (const FakeShow &show : server->state().programme.shows)
        if (!hall && show.roommapId > 0 && show.start > QDateTime::currentDateTime())
            hall = &show;
    ASSERT_TRUE(hall);
    CurrentShowId = hall->id;
    CurrentShowTitle = hall->title;
    CurrentShowStart = hall->start;
    CurrentShowLocation = hall->location;
    window->ShowSeatmap();
    ASSERT_TRUE(waitUntil([&] { return window->ActiveLeftTab() == TLeftTab::Roommap && !window->IsBusyMaskShown(); }));
    auto *map = window->findChild<TFrameRoommap *>();
    ASSERT_TRUE(map);
    ASSERT_TRUE(waitUntil([&] { return !map->IsBusy() && !map->SeatMap().Seats.empty() && map->cmbRanks->count() > 0; }));
    SettlePendingLayouts();
    QCoreApplication::processEvents();
    const QList<QWidget *> controls{map->cmbSelectSection, map->cmbRanks, map->cmbSelectSeatView,
                                    map->cmbTargetCapacityGroup, map->btnBlock, map->btnLock,
                                    map->btnUnlock, map->btnFree, map->btnRefresh, map->btnLegend, map->lblTotal};
    const QRect tab = rectIn(map, window);
    for (QWidget *control : controls) {
        if (!control->isVisible())
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        if (auto *box = qobject_cast<QComboBox *>(control)) {
            EXPECT_GE(box->width(), box->sizeHint().width()) << box->currentText().toStdString();
        }
        if (auto *button = qobject_cast<TTLButton *>(control)) {
            EXPECT_FALSE(button->IsCaptionElided()) << button->text().toStdString();
        }
        EXPECT_TRUE(tab.contains(rectIn(control, window)));
        for (QWidget *other : controls)
            if (other != control && other->isVisible()) {
                EXPECT_FALSE(rectIn(control, window).intersects(rectIn(other, window))) << other->objectName().toStdString();
            }
    }
    shoot(QStringLiteral("room-map"));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, CounterScreensReadTest,
                         ::testing::Values(WindowSize{1448, 776}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) { return testsupport::WindowSizeName(info.param); });

// On a screen smaller than the window's own size the window takes the room the screen has
// (its dialogs then stand on the screen), never below its minimum; on a larger one it keeps its
// own size in the middle.
class MainWindowFitTest : public MainWindowFixture {};

TEST_F(MainWindowFitTest, TheWindowFitsTheScreensRoom)
{
    createWindow();
    // The size the window is built with, as the program body finds it.
    const QSize own = window->size();
    ASSERT_EQ(own, QSize(1448, 776));
    struct Case {
        QRect available;
        QRect expected;
    };
    for (const Case &c : {Case{{0, 0, 1920, 1080}, {236, 152, 1448, 776}}, Case{{0, 0, 800, 600}, {0, 0, 800, 600}},
                          Case{{0, 30, 1024, 738}, {0, 30, 1024, 738}}, Case{{0, 0, 1448, 776}, {0, 0, 1448, 776}},
                          Case{{0, 0, 640, 480}, {0, 0, 800, 600}}}) {
        SCOPED_TRACE(testing::Message() << c.available.width() << "x" << c.available.height());
        window->setGeometry(CentreWithin(c.available, own, window->minimumSize()));
        EXPECT_EQ(window->geometry(), c.expected);
    }
}

} // namespace
} // namespace salestest
