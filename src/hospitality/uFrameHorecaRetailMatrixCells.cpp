#include "hospitality/uFrameHorecaRetailMatrixCells.h"

#include "core/uDataHelper.h"
#include "hospitality/HorecaRetailRules.h"
#include "hospitality/uDmHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCell.h"
#include "platform/MemTable.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

TframeHorecaRetailMatrixCells::TframeHorecaRetailMatrixCells(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBoxMatrixShopProducts = new QScrollArea(this);
    ScrollBoxMatrixShopProducts->setWidgetResizable(true);
    // A row of long product names wider than the column (the window's minimum size) scrolls
    // sideways rather than cut a product's tile.
    ScrollBoxMatrixShopProducts->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBoxMatrixShopProducts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QScroller::grabGesture(ScrollBoxMatrixShopProducts->viewport(), QScroller::LeftMouseButtonGesture);
    layout->addWidget(ScrollBoxMatrixShopProducts);
    GridPanelMatrix = new QWidget();
    GridPanelMatrix->setObjectName(QStringLiteral("GridPanelMatrix"));
    fGrid = new QGridLayout(GridPanelMatrix);
    fGrid->setContentsMargins(0, 0, 0, 0);
    fGrid->setSpacing(4);
    auto *holder = new QWidget();
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(GridPanelMatrix);
    holderLayout->addStretch();
    ScrollBoxMatrixShopProducts->setWidget(holder);
}

void TframeHorecaRetailMatrixCells::CreateMatrixCells(int ColumnsInMatrix, int RowHeight)
{
    qDeleteAll(ListMatrixCells);
    ListMatrixCells.clear();
    fRows = 0;
    if (!dmHorecaAndRetail)
        return;
    MemTable &products = *dmHorecaAndRetail->TableShopProducts;
    for (int row = 0; products.isActive() && row < products.recordCount(); ++row) {
        auto value = [&](const char *name) { return products.valueAt(row, QString::fromLatin1(name)).toInt(); };
        const int column = value("productColumn");
        const int productRow = value("productRow");
        const int productId = value("ticketTypeId");
        // Cells outside the matrix, or a product listed twice, are a fault of the server's
        // layout: the product stays in the grid, the matrix keeps its shape.
        if (value("categoryId") != CategoryId || !ProductShownInMatrix(value("HorecaRetailViewType"))
            || column > ColumnsInMatrix || !MatrixCellIsValid(column, productRow) || ListMatrixCells.contains(productId))
            continue;
        fRows = qMax(fRows, productRow);
        auto *cell = new TframeHorecaRetailCell(GridPanelMatrix);
        cell->TicketTypeId = productId;
        cell->OnProductClick = [this](int id) {
            if (DoAddProductToCard)
                DoAddProductToCard(id, TDiscountType::dtNone);
        };
        cell->OnMinusClick = [this](int id) {
            if (DoDeleteProductFromCard)
                DoDeleteProductFromCard(id);
        };
        ListMatrixCells.insert(productId, cell);
        fGrid->addWidget(cell, productRow - 1, column - 1);
    }
    for (int c = 0; c < ColumnsInMatrix; ++c)
        fGrid->setColumnStretch(c, 1);
    for (int r = 0; r < fRows; ++r)
        fGrid->setRowMinimumHeight(r, RowHeight);
    for (TframeHorecaRetailCell *cell : std::as_const(ListMatrixCells))
        cell->setFixedHeight(RowHeight - fGrid->spacing());
    GridPanelMatrix->setFixedHeight(fRows * RowHeight);
}

void TframeHorecaRetailMatrixCells::UpdateMatrixCells()
{
    // The totals come from the products themselves, not from the grid's copy: the search the
    // cashier typed over the grid stays as it is.
    if (!dmHorecaAndRetail)
        return;
    if (!dmHorecaAndRetail->OpenShopTotals(CategoryId))
        return;
    MemTable &totals = *dmHorecaAndRetail->TableShopTotals;
    ForEachRecord(totals, [&] {
        if (TframeHorecaRetailCell *cell = ListMatrixCells.value(totals.asInteger(QStringLiteral("TicketTypeId"))))
            cell->Bind(totals);
    });
}
