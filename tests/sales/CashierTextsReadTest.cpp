// The texts a cashier must read, at the window's own size and at its minimum, in the whole
// window as the program body builds it: the title (till and user) beside a banner line, the
// banner after a sale and after a promo code, the scanning dialog, the cash books and the room
// map. Each text fits its control (measured with the control's own font), no control stands
// over another, each stands inside the window; a picture of each screen is saved.

#include "MainWindowFixture.h"

#include "core/Helpers.h"

#include "payments/uFormCashBook.h"
#include "payments/uFormCashBookGrid.h"
#include "payments/uFormCashBooks.h"
#include "payments/uFormScanning.h"
#include "sales/NotificationBanner.h"
#include "sales/uFrameRoommap.h"
#include "sales/uFrameTicketTypes.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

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

class CashierTextsReadTest : public MainWindowFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    // The manager of "Kassa Zaal 2": the longest title of the demo.
    void start()
    {
        registerEverySubsystem();
        setting(QStringLiteral("HasShownPrintWizard"), true);
        createWindow();
        window->resize(GetParam().width, GetParam().height);
        login(19, QStringLiteral("manager"));
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
        QCoreApplication::processEvents();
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

    void shoot(QWidget *what, const QString &name)
    {
        testsupport::saveScreenshot(what, QStringLiteral("cashier-texts"), name, GetParam());
    }
};

// After a sale the banner says so beside the order's number; the title keeps its room.
TEST_P(CashierTextsReadTest, TheTitleAndTheBannerAfterASaleReadWhole)
{
    start();
    expectTopBarReadable();
    window->SetLastOrderLabel(20006);
    SendNotification(QStringLiteral("De bestelling is afgerond."), TNotificationType::Information);
    expectTopBarReadable();
    shoot(window, QStringLiteral("after-a-sale"));
}

// A promo code: its banner line is sent before "Actie codes" shows beside the search box and
// narrows the banner; the line still ends whole inside it.
TEST_P(CashierTextsReadTest, APromoCodesLineReadsWholeOnceActieCodesShows)
{
    start();
    window->SetLastOrderLabel(20006);
    window->tbSearch->setFocus();
    window->tbSearch->setText(QStringLiteral("VOORJAAR"));
    QTest::keyClick(window->tbSearch, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return window->btnPeekActionCodes->isVisible() && !window->IsBusyMaskShown(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->LayoutNotifyContainer->Text().startsWith(QStringLiteral("Actiecode: Voorjaarsactie")))
        << window->LayoutNotifyContainer->Text().toStdString();
    expectTopBarReadable();
    shoot(window, QStringLiteral("promo-code"));
}

// The dialogs of the counter: every caption and column header reads whole, the dialog inside
// the window.
TEST_P(CashierTextsReadTest, TheScanningDialogAndTheCashBooksReadWhole)
{
    start();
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
        shoot(window, QStringLiteral("scanning"));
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
        shoot(window, QStringLiteral("cash-books"));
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
        shoot(window, QStringLiteral("cash-book"));
    }
}

// The room map of a grand-hall show, as the cashier opens it (F5): its filter boxes show their
// longest entry whole and its buttons their whole caption, none over another, all inside the
// tab; in a narrow window the boxes the first line cannot hold stand on the lines below.
TEST_P(CashierTextsReadTest, TheRoomMapsBoxesAndButtonsReadWholeAndApart)
{
    start();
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
    shoot(window, QStringLiteral("room-map"));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, CashierTextsReadTest,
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
