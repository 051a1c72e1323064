#pragma once

#include "core/uCommon.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QGridLayout;
class QScrollArea;
class TframeHorecaRetailCell;

// The product matrix of one category: a grid of product buttons, 5 columns, rows of fixed
// height, in a touch-scrolling box. Cells are built once per category and only re-bound
// afterwards, so a changed count or stock updates the labels of one cell.
class TframeHorecaRetailMatrixCells : public QWidget {
    Q_OBJECT
public:
    explicit TframeHorecaRetailMatrixCells(QWidget *parent = nullptr);

    int CategoryId = 0;
    std::function<void(int productId, TDiscountType type)> DoAddProductToCard;
    std::function<void(int productId)> DoDeleteProductFromCard;
    QHash<int, TframeHorecaRetailCell *> ListMatrixCells;

    void CreateMatrixCells(int ColumnsInMatrix, int RowHeight);
    void UpdateMatrixCells();
    int RowCount() const { return fRows; }
    QWidget *GridPanelMatrix = nullptr;

private:
    QScrollArea *ScrollBoxMatrixShopProducts = nullptr;
    QGridLayout *fGrid = nullptr;
    int fRows = 0;
};
