// The bar till as the bartender reads it at the window's own size and at its minimum: the demo
// venue's bar till with the bar worker logged in, the product matrix of every category, the
// product grid, the right-hand panel with its popup, the discount dialog, the table plan and
// the open bills. Every text fits its control, or is elided with the whole text in its hint.

#include "sales/MainWindowFixture.h"

#include "hospitality/HospitalityRegistrations.h"
#include "hospitality/uDmHorecaRetail.h"
#include "hospitality/uFormHorecaRetailChecks.h"
#include "hospitality/uFormHorecaRetailDiscounts.h"
#include "hospitality/uFormHorecaRetailReserveTable.h"
#include "hospitality/uFrameHorecaRetailCheck.h"
#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCell.h"
#include "hospitality/uFrameHorecaRetailMatrixCells.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "sales/SalesRegistrations.h"
#include "core/Helpers.h"
#include "ui/TLGrids.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::expectReadable;
using testsupport::waitUntil;
using testsupport::WindowSize;

namespace {

// Room for the text of a push button: its width less the frame and padding of the style.
constexpr int ButtonPadding = 8;

// Every visible text under `root`: buttons, labels (word-wrapped ones by their height, elided
// ones by their hint) and tab bars.
void expectTextsReadable(const QWidget *root)
{
    // Hidden buttons are skipped, since only what the bartender sees must read whole.
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        // A caption with line breaks is measured line by line with blank lines dropped, so a
        // two-line caption needs room only for its longer line.
        for (const QString &line : button->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            expectReadable(button->objectName(), button, line, button->width() - ButtonPadding);
    }
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        // Rich text is left out, as text() then holds markup rather than what is drawn; an empty
        // label has nothing to read.
        if (!label->isVisible() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        // An elided label may cut its text, but only if its hint holds the whole text; one that is
        // not elided passes as it stands.
        if (const auto *elided = qobject_cast<const TElidedLabel *>(label)) {
            EXPECT_TRUE(!elided->IsElided() || elided->toolTip().contains(elided->FullText()))
                << elided->FullText().toStdString();
        } else if (label->wordWrap()) {
            // A wrapped label may break between words but not inside one, so each word alone must
            // fit the contents width, and the height it needs at its width must not exceed its
            // height.
            const int room = label->contentsRect().width();
            for (const QString &word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                expectReadable(QStringLiteral("a word of ") + label->text(), label, word, room);
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
        } else {
            // A plain single-line label must fit its whole text in its contents rectangle.
            expectReadable(label->objectName(), label, label->text(), label->contentsRect().width());
        }
    }
    for (const QTabBar *tabs : root->findChildren<QTabBar *>()) {
        if (!tabs->isVisible())
            continue;
        // Each tab caption is measured against its own tab less the same padding as a button.
        for (int i = 0; i < tabs->count(); ++i)
            expectReadable(QStringLiteral("tab"), tabs, tabs->tabText(i), tabs->tabRect(i).width() - ButtonPadding);
        // The last tab ending inside the bar means all tabs are shown side by side, none pushed
        // out of view.
        EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width()) << "the tabs stand beside each other";
    }
}

// What the combo box shows of its current entry.
void expectComboReadable(const QComboBox *combo)
{
    // The room for the text is the edit field the style reports, which leaves out the frame and
    // the arrow.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // Whether the combo is editable can change the edit field's rectangle, so it is copied into
    // the option before asking.
    option.editable = combo->isEditable();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    expectReadable(combo->objectName(), combo, combo->currentText(), field.width());
}

// A dialog stands whole inside the window.
void expectInside(const QWidget *dialog, const QWidget *window)
{
    // The dialog's rectangle is mapped into window coordinates, so a dialog nested below other
    // widgets is compared in the window's frame.
    const QRect shown(dialog->mapTo(window, QPoint(0, 0)), dialog->size());
    EXPECT_TRUE(window->rect().contains(shown)) << dialog->objectName().toStdString();
}

// A widget's rectangle in window coordinates, so widgets of different parents can be compared for
// overlap or for a changed place.
QRect rectIn(const QWidget *widget, const QWidget *window)
{
    return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}

// The visible children of `parent` of type T stand apart from each other.
template <class T>
void expectApart(const QWidget *parent)
{
    QList<const T *> shown;
    for (const T *child : parent->findChildren<T *>())
        if (child->isVisible())
            shown.append(child);
    // Each pair is compared once: four visible children give six checks.
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " over " << shown[j]->objectName().toStdString();
}

// Runs once for each WindowSize; every test calls start() first, as products and panel stay null
// until it finds them.
class BarScreensReadTest : public salestest::MainWindowFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void start()
    {
        // The window as the program body builds it; the bartender is logged in by the fixture.
        registerEverySubsystem();
        // A till in use: its printers were set up once, so no printer choice stands over the window.
        setting(QStringLiteral("HasShownPrintWizard"), true);
        createWindow();
        window->resize(GetParam().width, GetParam().height);
        login(20, QStringLiteral("bar"));
        // Messages left open after login are closed and then deleted, so no dialog stands over the
        // screens measured.
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
        products = window->findChild<TFrameHorecaRetail *>();
        panel = window->findChild<TFrameHorecaRetailRight *>();
        ASSERT_TRUE(products && panel);
        // The test goes on only once categories have loaded and the busy mask is gone; on time-out
        // it stops here.
        ASSERT_TRUE(waitUntil([&] { return !products->CategoryButtons().isEmpty() && !window->IsBusyMaskShown(); }));
        ASSERT_EQ(window->ActiveLeftTab(), TLeftTab::HorecaRetail);
    }

    void shoot(const QString &name) { testsupport::saveScreenshot(window, QStringLiteral("bar"), name, GetParam()); }

    // Each cell must be at least 60 pixels wide, read whole, and keep its price panel and minus
    // button off the texts of its title, capacity and price.
    void expectCellsReadable(TframeHorecaRetailMatrixCells *matrix)
    {
        for (TframeHorecaRetailCell *cell : matrix->ListMatrixCells) {
            SCOPED_TRACE(cell->lblShopProductTitle->text().toStdString());
            EXPECT_GE(cell->width(), 60);
            expectTextsReadable(cell);
            // The count and the minus button cover no text of the cell.
            const auto inCell = [cell](const QWidget *w) { return QRect(w->mapTo(cell, QPoint(0, 0)), w->size()); };
            const QLabel *title = cell->lblShopProductTitle;
            // The title is measured by the space its wrapped text takes inside the label, not by
            // the label itself, which may be larger than its text.
            const QRect titleText = title->fontMetrics().boundingRect(
                inCell(title), int(title->alignment()) | Qt::TextWordWrap, title->text());
            for (const QWidget *control : {static_cast<const QWidget *>(cell->PanelPrice), static_cast<const QWidget *>(cell->btnMinus)}) {
                if (!control->isVisible())
                    continue;
                EXPECT_FALSE(inCell(control).intersects(titleText)) << control->objectName().toStdString();
                for (const TElidedLabel *figure : {cell->lblShopProductCapacity, cell->lblMatrixShopProductPrice}) {
                    const QRect text = figure->fontMetrics().boundingRect(inCell(figure), int(figure->alignment()), figure->text());
                    // An empty figure has no text to cover.
                    EXPECT_TRUE(figure->text().isEmpty() || !inCell(control).intersects(text)) << control->objectName().toStdString();
                }
            }
        }
    }

    TFrameHorecaRetail *products = nullptr;
    TFrameHorecaRetailRight *panel = nullptr;
};

TEST_P(BarScreensReadTest, EveryBarScreenReadsWhole)
{
    start();
    products->SetShopDisplayMode(TShopDisplayMode::sdmMatrix);
    QCoreApplication::processEvents();
    expectComboReadable(products->cmbShows);
    expectTextsReadable(products);
    expectTextsReadable(panel);
    // Every category is opened in turn, so the cells of each matrix are checked, not only those
    // shown first.
    for (QPushButton *category : products->CategoryButtons()) {
        SCOPED_TRACE(category->toolTip().toStdString());
        category->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(products->ActiveMatrix());
        expectCellsReadable(products->ActiveMatrix());
    }
    products->CategoryButtons().first()->click();
    // Ordering a product of the first category makes its cell show the count and the minus button,
    // which are then checked against the cell's texts.
    QTest::mouseClick(products->ActiveMatrix()->ListMatrixCells.value(88002)->btnShopProductTemplate, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && !DataSetIsEmpty(module->TableOrderDetails); }));
    QCoreApplication::processEvents();
    expectCellsReadable(products->ActiveMatrix());
    shoot(QStringLiteral("matrix"));

    // The bill's place and size are taken before the popup opens, to check that opening it leaves
    // them alone.
    const QRect bill = rectIn(window->SplitterRight, window);
    panel->btnShowDiscountComp->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->PopupDiscount->isVisible());
    expectTextsReadable(panel->PopupDiscount);
    // The choices stand whole and apart, beside the bill, which keeps its place and size.
    EXPECT_EQ(rectIn(window->SplitterRight, window), bill);
    expectInside(panel->PopupDiscount, window);
    EXPECT_FALSE(rectIn(panel->PopupDiscount, window).intersects(bill));
    expectApart<QPushButton>(panel->PopupDiscount);
    for (const QPushButton *choice : panel->PopupDiscount->findChildren<QPushButton *>()) {
        if (choice->isVisible()) {
            // Each visible choice is at least 44 pixels high.
            EXPECT_GE(choice->height(), 44) << choice->text().toStdString();
        }
    }
    shoot(QStringLiteral("popup"));

    panel->btnDiscount->click();
    ASSERT_TRUE(FormDiscounts);
    QCoreApplication::processEvents();
    expectInside(FormDiscounts, window);
    expectTextsReadable(FormDiscounts);
    EXPECT_FALSE(rectIn(FormDiscounts, window).intersects(bill));
    // While the choice is open the window's mask covers the markings beside it.
    int covered = 0;
    for (QPushButton *marking : {panel->btnDamaged, panel->btnPromotion, panel->btnOwnUse}) {
        const QPoint centre = marking->mapTo(window, marking->rect().center());
        if (rectIn(FormDiscounts, window).contains(centre))
            continue;
        EXPECT_NE(window->childAt(centre), marking) << marking->text().toStdString();
        ++covered;
    }
    // At least one marking must stand beside the dialog, or the mask check tested nothing.
    EXPECT_GT(covered, 0) << "a marking stands beside the dialog";
    shoot(QStringLiteral("discounts"));
    FormDiscounts->close();
    testsupport::processDeferredDeletes();
    // The popup is closed before the grid, so its buttons are not checked with the products.
    panel->btnClose->click();

    products->SetShopDisplayMode(TShopDisplayMode::sdmGrid);
    QCoreApplication::processEvents();
    expectTextsReadable(products);
    TTLGrid *grid = products->GridList;
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        const int width = grid->columnWidth(column);
        expectReadable(QStringLiteral("header"), grid->horizontalHeader(), grid->ColumnCaption(column), width - ButtonPadding);
        for (int row = 0; row < grid->RowCount(); ++row) {
            const QString text = grid->CellText(column, row);
            // A cell passes if its text fits the column less padding, or if its hint is exactly
            // that text.
            const bool hinted = grid->model()->index(row, column).data(Qt::ToolTipRole).toString() == text;
            EXPECT_TRUE(grid->fontMetrics().horizontalAdvance(text) <= width - ButtonPadding || hinted)
                << grid->ColumnCaption(column).toStdString() << ": " << text.toStdString();
        }
    }
    shoot(QStringLiteral("grid"));

    ASSERT_TRUE(panel->btnTables->isVisible());
    panel->btnTables->click();
    auto *plan = window->findChild<TfrmHorecaRetailReserveTable *>();
    ASSERT_TRUE(plan);
    ASSERT_TRUE(waitUntil([&] { return !plan->IsLoadDataBusy(); }));
    QCoreApplication::processEvents();
    expectInside(plan, window);
    // Every area of the plan is opened and checked; only the first is photographed.
    for (int area = 0; area < plan->TabControlArea->count(); ++area) {
        SCOPED_TRACE(plan->TabControlArea->tabText(area).toStdString());
        plan->TabControlArea->setCurrentIndex(area);
        QCoreApplication::processEvents();
        expectTextsReadable(plan);
        if (area == 0)
            shoot(QStringLiteral("tables"));
    }
    plan->close();
    testsupport::processDeferredDeletes();

    ASSERT_TRUE(panel->btnOpenChecks->isVisible());
    panel->btnOpenChecks->click();
    auto *bills = window->findChild<TFormHorecaRetailChecks *>();
    ASSERT_TRUE(bills);
    // The wait also needs at least one card, so the card checks below have something to check.
    ASSERT_TRUE(waitUntil([&] { return !bills->IsLoadDataBusy() && !bills->Cards().isEmpty(); }));
    QCoreApplication::processEvents();
    expectInside(bills, window);
    expectTextsReadable(bills);
    // Each card shows its rows of texts whole in height and apart, the table and the amount
    // larger than the rest.
    for (const TFrameHorecaRetailCheck *card : bills->Cards()) {
        SCOPED_TRACE(card->TransactionId);
        expectApart<TElidedLabel>(card->btnGotoOrder);
        for (const TElidedLabel *text : card->btnGotoOrder->findChildren<TElidedLabel *>()) {
            EXPECT_GE(text->height(), text->fontMetrics().height()) << text->objectName().toStdString();
            EXPECT_TRUE(card->btnGotoOrder->rect().contains(text->geometry())) << text->objectName().toStdString();
        }
        // The amount's font is more than half as tall again as the table's: a table at 16 pixels
        // needs the amount above 24.
        EXPECT_GT(card->lblTotalAmount->fontMetrics().height(), 1.5 * card->lblTable->fontMetrics().height());
    }
    shoot(QStringLiteral("bills"));
    bills->close();
    testsupport::processDeferredDeletes();
}

// The window's own size and the minimum of 800 by 600; each run is named after its size.
INSTANTIATE_TEST_SUITE_P(WindowSizes, BarScreensReadTest, ::testing::Values(WindowSize{1448, 776}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) { return testsupport::WindowSizeName(info.param); });

} // namespace
