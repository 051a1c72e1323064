#pragma once

#include "core/uCommon.h"
#include "ui/MainWindowFrames.h"
#include "ui/uFrameBase.h"

#include <QList>
#include <QVariant>

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TTLGrid;
class TdmHorecaAndRetail;
class TframeHorecaRetailMatrixCells;

// The bar till's product side: the products of the hospitality data module as a matrix of
// buttons per category or as a searchable grid, the show the revenue is booked on
// ("Omzet op: "), and a search box that also takes scanned barcodes. It keeps the products,
// their stock and the transaction discount in step with the order through the bus.
class TFrameHorecaRetail : public TframeBase, public IHorecaRetailFrame {
    Q_OBJECT
public:
    explicit TFrameHorecaRetail(QWidget *parent = nullptr);
    ~TFrameHorecaRetail() override;

    QWidget *Widget() override { return this; }
    void Bind() override;
    void Reset() override;
    QLineEdit *SearchEdit() override { return tbSearchEdit; }
    void AddOrderWhenBarcode() override;
    bool VariablePriceAsBookPrice(int ticketTypeId) override;

    void LoadShopProducts();
    void SetShopDisplayMode(TShopDisplayMode Value);
    TShopDisplayMode ShopDisplayMode() const { return fShopDisplayMode; }
    void AddProductToCart(int ProductId, TDiscountType DiscountType);
    void DeleteProductFromCart(int TicketTypeId);
    void ShowMatrix();
    void UpdateActiveMatrix();
    void ClearSearch();
    void FocusSearchEdit();

    TdmHorecaAndRetail *DataModule() const { return fDm; }
    TframeHorecaRetailMatrixCells *ActiveMatrix() const;
    const QList<QPushButton *> &CategoryButtons() const { return fCategoryButtons; }
    int CategoryButtonRowCount() const;

    QComboBox *cmbShows = nullptr;
    QPushButton *btnMatrix = nullptr;
    QPushButton *btnGrid = nullptr;
    QPushButton *btnShowListRefresh = nullptr;
    QWidget *TLToolbarGrid = nullptr;
    QLineEdit *tbSearchEdit = nullptr;
    QPushButton *btnClearShowSearchEdit = nullptr;
    QStackedWidget *TabControlShop = nullptr;
    QWidget *GridPanelMatrixCategories = nullptr;
    QStackedWidget *TabControlMatrix = nullptr;
    TTLGrid *GridList = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateMatrix();
    void ClearMatrix();
    void BindGridList();
    void BindShowsCombo();
    void GridListCellClick(int row);
    void RememberFocusedProduct();
    void Subscribe();

    TdmHorecaAndRetail *fDm = nullptr;
    QGridLayout *fCategoryGrid = nullptr;
    QButtonGroup *fCategoryGroup = nullptr;
    QList<QPushButton *> fCategoryButtons;
    // The category buttons in a row now (0: not placed yet).
    int fCategoryColumns = 0;
    void PlaceCategoryButtons();
    QList<std::function<void()>> fUnsubscribe;
    bool fMatrixIsCreated = false;
    TShopDisplayMode fShopDisplayMode = TShopDisplayMode::sdmMatrix;
    int fHotProductId = -1;
    bool fLastProductHasUnlimitedSupply = false;
    // The product of the grid's focused row: focused again after every refresh of the grid.
    QVariant fFocusedProductId;
    bool fBindingGrid = false;
};
