/*
 * Builds the bar till's product panel and keeps it in step with the order. A toolbar picks the
 * show the revenue is booked on, and a view bar switches a stacked widget between a matrix page
 * (category buttons over one cell page per category) and a grid of products with a search box.
 * Product data lives in the data module `fDm`: `LoadShopProducts` asks it to load, and its
 * callback binds the grid and shows the matrix. Bus messages, handled only in hospitality-retail
 * mode, trigger reloads or partial refreshes. Matrix cells, grid clicks and Enter in the search
 * box all end in `AddProductToCart`, which sends the new order line through `fDm`.
 */
#include "hospitality/uFrameHorecaRetail.h"

#include "core/Helpers.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/VeltrixRest.h"
#include "hospitality/HorecaCategoryButton.h"
#include "hospitality/HorecaRetailRules.h"
#include "hospitality/uDmHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailMatrixCells.h"
#include "ui/ControlLines.h"
#include "ui/WidgetHelpers.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/TLGrids.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TFrameHorecaRetail::TFrameHorecaRetail(QWidget *parent)
    : TframeBase(parent)
{
    setObjectName(QStringLiteral("FrameHorecaRetail"));
    fDm = new TdmHorecaAndRetail(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Two rows, so both read whole at the window's minimum: the show the revenue is booked on
    // with the refresh, then the view buttons with the search box beside them (grid only).
    auto *toolbar = new QHBoxLayout();
    toolbar->addWidget(new QLabel(QStringLiteral("Omzet op: "), this));
    cmbShows = new QComboBox(this);
    cmbShows->setObjectName(QStringLiteral("cmbShows"));
    // The combo is sized for 12 characters rather than its longest title, so a long show title
    // cannot widen the toolbar; stretch factor 1 gives it the spare width.
    cmbShows->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbShows->setMinimumContentsLength(12);
    toolbar->addWidget(cmbShows, 1);
    btnShowListRefresh = new QPushButton(QStringLiteral("⟳"), this);
    btnShowListRefresh->setObjectName(QStringLiteral("btnShowListRefresh"));
    btnShowListRefresh->setToolTip(QStringLiteral("Vernieuwen"));
    toolbar->addWidget(btnShowListRefresh);
    layout->addLayout(toolbar);

    // The view's buttons and the filter wrap onto a second line where the panel is too narrow
    // for the filter's hint beside them.
    auto *viewBar = new TControlLinesLayout();
    btnMatrix = new QPushButton(QStringLiteral("Matrix"), this);
    btnMatrix->setObjectName(QStringLiteral("btnMatrix"));
    btnGrid = new QPushButton(QStringLiteral("Grid"), this);
    btnGrid->setObjectName(QStringLiteral("btnGrid"));
    // A QButtonGroup is exclusive by default, so only one of Matrix and Grid can be checked at a
    // time.
    auto *modeGroup = new QButtonGroup(this);
    for (QPushButton *b : {btnMatrix, btnGrid}) {
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        modeGroup->addButton(b);
        viewBar->addWidget(b);
    }
    // The search edit and its clear button share one container, so `SetShopDisplayMode` can hide
    // both with a single call in matrix mode.
    TLToolbarGrid = new QWidget(this);
    TLToolbarGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *searchBar = new QHBoxLayout(TLToolbarGrid);
    searchBar->setContentsMargins(0, 0, 0, 0);
    tbSearchEdit = new QLineEdit(TLToolbarGrid);
    tbSearchEdit->setObjectName(QStringLiteral("tbSearchEdit"));
    tbSearchEdit->setPlaceholderText(QStringLiteral("Type je filter"));
    KeepFieldHintWhole(tbSearchEdit);
    // Routes key presses to `eventFilter`, which turns Enter into a barcode lookup and Escape into
    // a cleared search.
    tbSearchEdit->installEventFilter(this);
    searchBar->addWidget(tbSearchEdit, 1);
    btnClearShowSearchEdit = new QPushButton(QStringLiteral("✕"), TLToolbarGrid);
    btnClearShowSearchEdit->setObjectName(QStringLiteral("btnClearShowSearchEdit"));
    searchBar->addWidget(btnClearShowSearchEdit);
    viewBar->addWidget(TLToolbarGrid);
    layout->addLayout(viewBar);

    // Page order matters: index 0 is the matrix page and index 1 the grid, which is what
    // `SetShopDisplayMode` switches between.
    TabControlShop = new QStackedWidget(this);
    auto *matrixPage = new QWidget(TabControlShop);
    auto *matrixLayout = new QVBoxLayout(matrixPage);
    matrixLayout->setContentsMargins(0, 0, 0, 0);
    GridPanelMatrixCategories = new QWidget(matrixPage);
    fCategoryGrid = new QGridLayout(GridPanelMatrixCategories);
    fCategoryGrid->setContentsMargins(0, 0, 19, 0);
    matrixLayout->addWidget(GridPanelMatrixCategories);
    // A resize of the category panel re-runs `PlaceCategoryButtons`, so the number of buttons per
    // row follows the panel's width.
    GridPanelMatrixCategories->installEventFilter(this);
    TabControlMatrix = new QStackedWidget(matrixPage);
    matrixLayout->addWidget(TabControlMatrix, 1);
    TabControlShop->addWidget(matrixPage);

    GridList = new TTLGrid(TabControlShop);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setFilterDropDown(false);
    // Each caption and text whole; the list scrolls sideways.
    GridList->SetColumnsFitText(true);
    // The product id is what a click reads; the cashier needs no sight of it.
    GridList->SetFieldHidden(QStringLiteral("ticketTypeId"), true);
    // Row changes caused by `BindGrid` itself are ignored in `RememberFocusedProduct` through
    // `fBindingGrid`.
    connect(GridList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { RememberFocusedProduct(); });
    TabControlShop->addWidget(GridList);
    layout->addWidget(TabControlShop, 1);

    fCategoryGroup = new QButtonGroup(this);
    connect(btnMatrix, &QPushButton::clicked, this, [this] { SetShopDisplayMode(TShopDisplayMode::sdmMatrix); });
    connect(btnGrid, &QPushButton::clicked, this, [this] { SetShopDisplayMode(TShopDisplayMode::sdmGrid); });
    connect(btnShowListRefresh, &QPushButton::clicked, this, [this] { LoadShopProducts(); });
    connect(btnClearShowSearchEdit, &QPushButton::clicked, this, [this] { ClearSearch(); });
    // Every keystroke narrows the data module's product filter and rebinds the grid.
    connect(tbSearchEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        fDm->SetProductFilter(text);
        BindGridList();
    });
    connect(GridList, &TTLGrid::CellClick, this, [this](int, int row) { GridListCellClick(row); });
    // The combo's rows are the show records in order, and `recNo` counts from 1, so combo index 0
    // selects record 1.
    connect(cmbShows, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0 && fDm->TableShows->isActive())
            fDm->TableShows->setRecNo(index + 1);
    });
    connect(TabControlMatrix, &QStackedWidget::currentChanged, this, [this] { UpdateActiveMatrix(); });
    // Subscriptions are made once per frame and removed again by the destructor.
    Subscribe();
}

TFrameHorecaRetail::~TFrameHorecaRetail()
{
    // Each closure removes one bus subscription; the handlers capture `this`, so leaving them
    // registered would call into a destroyed frame.
    for (const std::function<void()> &unsubscribe : std::as_const(fUnsubscribe))
        unsubscribe();
}

void TFrameHorecaRetail::Subscribe()
{
    // `tag` only carries the message type. Each handler is wrapped so that it runs only while
    // `IsHorecaRetailMode` holds, and the subscription id is kept for the destructor.
    auto listen = [this](auto tag, auto handler) {
        using T = decltype(tag);
        const int id = TMsg::Subscribe<T>([handler](const T &message) {
            if (IsHorecaRetailMode)
                handler(message);
        });
        fUnsubscribe.append([id] { TMsg::Unsubscribe<T>(id); });
    };
    // An added line refreshes the data module's products from the order, then the grid and the
    // visible matrix.
    listen(TOrderItemAddedMessage{}, [this](const TOrderItemAddedMessage &m) {
        fDm->GetProductsFromOrder();
        BindGridList();
        ShowMatrix();
        // Every bar product moves the total, also one of unlimited supply; only the discount
        // lines themselves leave the transaction discount alone.
        if (m.IsShopProduct && !fDm->IsDiscountTicketType(m.TicketTypeId))
            fDm->UpdateOrderDiscountIfAny();
    });
    listen(TOrderIsLoaded{}, [this](const TOrderIsLoaded &) { LoadShopProducts(); });
    // A removed line can change stock and the discount base, so both are reloaded.
    listen(TOrderItemIsDeletedMessage{}, [this](const TOrderItemIsDeletedMessage &) {
        LoadShopProducts();
        fDm->UpdateOrderDiscountIfAny();
    });
    listen(TOrderIsDeletedMessage{}, [this](const TOrderIsDeletedMessage &) { LoadShopProducts(); });
    listen(TOrderIsCommitedMessage{}, [this](const TOrderIsCommitedMessage &) { LoadShopProducts(); });
    listen(TBookbackMessage{}, [this](const TBookbackMessage &) { LoadShopProducts(); });
    listen(TResponseUserSelectedProductForDiscountMessage{},
           [this](const TResponseUserSelectedProductForDiscountMessage &m) { fDm->TryAddProductDiscountToOrder(m); });
    listen(TTilloraIsReset{}, [this](const TTilloraIsReset &) { LoadShopProducts(); });
}

void TFrameHorecaRetail::Bind()
{
    // A stored mode of 1 means grid; any other value, or no settings record, means matrix.
    const int saved = dmHelper && !DataSetIsEmpty(dmHelper->TableSettings)
                          ? dmHelper->TableSettings->asInteger(QStringLiteral("ShopDisplayMode"))
                          : 0;
    SetShopDisplayMode(saved == 1 ? TShopDisplayMode::sdmGrid : TShopDisplayMode::sdmMatrix);
    // The guard turns the callback into a no-op if the frame has been deleted by the time the
    // shows arrive; the products load only after the combo is filled.
    QPointer<TFrameHorecaRetail> self(this);
    fDm->LoadShows([self] {
        if (!self)
            return;
        self->BindShowsCombo();
        self->LoadShopProducts();
    });
}

void TFrameHorecaRetail::Reset()
{
    fDm->Reset();
    ClearMatrix();
    // A new login starts with a full load of the products.
    fLastProductHasUnlimitedSupply = false;
    // The combo is emptied too, so a stale show cannot stay selected until the next `Bind`.
    cmbShows->clear();
}

void TFrameHorecaRetail::BindShowsCombo()
{
    cmbShows->clear();
    MemTable &shows = *fDm->TableShows;
    // The loop does nothing when the table is inactive; row i of the table becomes combo index i.
    for (int row = 0; shows.isActive() && row < shows.recordCount(); ++row)
        cmbShows->addItem(shows.valueAt(row, QStringLiteral("DateTimeStartTitle")).toString());
    // Selects the table's current record, for example record 3 as index 2.
    cmbShows->setCurrentIndex(shows.recNo() - 1);
}

void TFrameHorecaRetail::SetShopDisplayMode(TShopDisplayMode Value)
{
    fShopDisplayMode = Value;
    const bool grid = Value == TShopDisplayMode::sdmGrid;
    TabControlShop->setCurrentIndex(grid ? 1 : 0);
    btnGrid->setChecked(grid);
    btnMatrix->setChecked(!grid);
    // The search box exists only in grid mode; `FocusSearchEdit` checks this visibility, so focus
    // moves to it only there.
    TLToolbarGrid->setVisible(grid);
    if (grid)
        FocusSearchEdit();
    // The mode is persisted only when a settings record exists and can be edited; it is stored as
    // 1 for grid and 0 for matrix, the values `Bind` reads back.
    if (dmHelper && !DataSetIsEmpty(dmHelper->TableSettings) && dmHelper->TableSettings->edit()) {
        dmHelper->TableSettings->setValue(QStringLiteral("ShopDisplayMode"), grid ? 1 : 0);
        dmHelper->TableSettings->post();
        dmHelper->SaveSettings();
    }
}

void TFrameHorecaRetail::LoadShopProducts()
{
    // The flag is set by the last add or delete and consumed here once, so the next reload after
    // this one is a full load.
    if (fLastProductHasUnlimitedSupply) {
        // An unlimited product changes no stock: the matrix only needs its counts.
        fLastProductHasUnlimitedSupply = false;
        UpdateActiveMatrix();
        FocusSearchEdit();
        return;
    }
    // The search is cleared before loading, so the refilled grid starts unfiltered; the busy mask
    // stays up until the data module's callback.
    ShowBusyMask(false, QString());
    ClearSearch();
    QPointer<TFrameHorecaRetail> self(this);
    fDm->LoadShopProducts([self] {
        if (!self)
            return;
        self->HideBusyMask();
        self->BindGridList();
        self->ShowMatrix();
        self->FocusSearchEdit();
    });
}

void TFrameHorecaRetail::BindGridList()
{
    // Column 0 is the hidden product id that `GridListCellClick` reads; its width of 0 keeps it
    // out of sight.
    TTLGridBindOptions options = AppSettingsBindOptions(QStringLiteral("ticketTypeId"));
    options.Fields = {GridColumn("ticketTypeId", "ticketTypeId", 0), GridColumn("Name", "Naam", 180),
                      GridColumn("barcode", "Barcode", 140), GridColumn("FormattedCapacity", "Capaciteit", 90),
                      GridColumn("salePrice", "Prijs", 80)};
    // The refill of the products has already cleared the view's selection: the product kept
    // from before it is the one to focus again, wherever the refill put it.
    GridList->LastKeyValue = fFocusedProductId;
    // `fBindingGrid` is set only for the duration of the bind, so the selection changes made by
    // the bind do not overwrite the remembered product.
    fBindingGrid = true;
    GridList->BindGrid(fDm->TableShopProductsShadow, options);
    fBindingGrid = false;
}

void TFrameHorecaRetail::RememberFocusedProduct()
{
    // A bind that cannot find the product (a search hides it) focuses the first row; the
    // product stays remembered, so it is focused again once the search is cleared.
    if (fBindingGrid)
        return;
    // The view row is mapped to its data row, because `valueAt` indexes the product table, not the
    // view.
    const QModelIndex current = GridList->currentIndex();
    const int dataRow = current.isValid() ? GridList->DataRowOf(current.row()) : -1;
    MemTable *products = fDm->TableShopProductsShadow;
    // An invalid index or an out-of-range row leaves the previously remembered product in place.
    if (dataRow >= 0 && products->isActive() && dataRow < products->recordCount())
        fFocusedProductId = products->valueAt(dataRow, QStringLiteral("ticketTypeId"));
}

void TFrameHorecaRetail::ShowMatrix()
{
    // The matrix is built once; later calls only refresh the visible page. `ClearMatrix` resets
    // the flag, so the next call rebuilds it.
    if (fMatrixIsCreated)
        UpdateActiveMatrix();
    else
        CreateMatrix();
}

void TFrameHorecaRetail::CreateMatrix()
{
    // Rebuilds from scratch: old buttons and pages go before new ones are made from the category
    // table.
    ClearMatrix();
    MemTable &categories = *fDm->TableShopCategories;
    int real = 0;
    QPushButton *first = nullptr;
    ForEachRecord(categories, [&] {
        const int id = categories.asInteger(QStringLiteral("Id"));
        // A category row with Id -1 gets neither a button nor a page.
        if (id == -1)
            return;
        auto *button = new THorecaCategoryButton(categories.asString(QStringLiteral("name")), GridPanelMatrixCategories);
        button->setCheckable(true);
        button->setMinimumHeight(45);
        button->setProperty("CategoryId", id);
        fCategoryGroup->addButton(button);
        // Each category gets one button and one matrix page, added in the same order; the button's
        // click shows its own page.
        auto *matrix = new TframeHorecaRetailMatrixCells(TabControlMatrix);
        matrix->CategoryId = id;
        // Cell actions on any page come back to this frame's cart methods.
        matrix->DoAddProductToCard = [this](int productId, TDiscountType type) { AddProductToCart(productId, type); };
        matrix->DoDeleteProductFromCard = [this](int productId) { DeleteProductFromCart(productId); };
        matrix->CreateMatrixCells(MatrixColumns, MatrixRowHeight);
        TabControlMatrix->addWidget(matrix);
        connect(button, &QPushButton::clicked, this, [this, matrix] { TabControlMatrix->setCurrentWidget(matrix); });
        fCategoryButtons.append(button);
        if (!first)
            first = button;
        ++real;
    });
    // Resetting the column count makes `PlaceCategoryButtons` lay out the new buttons even when
    // the count it computes equals the previous one.
    fCategoryColumns = 0;
    PlaceCategoryButtons();
    // The first category is checked and its page shown and filled, so the matrix never opens on an
    // empty selection.
    if (first) {
        first->setChecked(true);
        first->click();
        UpdateActiveMatrix();
    }
    fMatrixIsCreated = true;
}

int TFrameHorecaRetail::CategoryButtonRowCount() const
{
    // Before the buttons have been placed, the row count is based on `MatrixColumns`.
    return CategoryButtonRows(int(fCategoryButtons.size()), fCategoryColumns > 0 ? fCategoryColumns : MatrixColumns);
}

void TFrameHorecaRetail::PlaceCategoryButtons()
{
    // Five in a row where their names read in a readable size; a narrower row (the window at
    // its minimum) takes fewer, in more rows.
    int columns = MatrixColumns;
    // A width of 0 means the panel is not laid out yet, so it keeps `MatrixColumns`. Otherwise the
    // widest word and largest chrome over all buttons decide the count, so every name fits.
    if (!fCategoryButtons.isEmpty() && GridPanelMatrixCategories->width() > 0) {
        int word = 0;
        int chrome = 0;
        for (QPushButton *button : std::as_const(fCategoryButtons)) {
            const auto *category = static_cast<THorecaCategoryButton *>(button);
            word = std::max(word, category->WidestWordAtSmallest());
            chrome = std::max(chrome, category->Chrome());
        }
        const QMargins margins = fCategoryGrid->contentsMargins();
        columns = CategoryButtonColumns(GridPanelMatrixCategories->width() - margins.left() - margins.right(),
                                        std::max(0, fCategoryGrid->horizontalSpacing()), chrome, word);
    }
    // An unchanged count skips the relayout, so ordinary resizes do not move any buttons.
    if (columns == fCategoryColumns)
        return;
    fCategoryColumns = columns;
    for (QPushButton *button : std::as_const(fCategoryButtons))
        fCategoryGrid->removeWidget(button);
    // Buttons fill the grid row by row: with 3 columns, button 4 goes to row 1, column 1.
    for (int i = 0; i < fCategoryButtons.size(); ++i)
        fCategoryGrid->addWidget(fCategoryButtons.at(i), i / columns, i % columns);
    // Only used columns stretch, so they share the width evenly; leftover columns from a wider
    // layout get stretch 0.
    for (int c = 0; c < MatrixColumns; ++c)
        fCategoryGrid->setColumnStretch(c, c < columns ? 1 : 0);
    // The panel's height is fixed to the rows in use; for example, 7 buttons in 3 columns give 3
    // rows.
    GridPanelMatrixCategories->setFixedHeight(CategoryButtonRowCount() * CategoryButtonRowHeight);
}

void TFrameHorecaRetail::ClearMatrix()
{
    for (QPushButton *button : std::as_const(fCategoryButtons)) {
        fCategoryGroup->removeButton(button);
        delete button;
    }
    fCategoryButtons.clear();
    // `widget(0)` returns null once the stack is empty, which ends the loop; each page is removed
    // before it is deleted.
    while (QWidget *page = TabControlMatrix->widget(0)) {
        TabControlMatrix->removeWidget(page);
        delete page;
    }
    fMatrixIsCreated = false;
}

TframeHorecaRetailMatrixCells *TFrameHorecaRetail::ActiveMatrix() const
{
    // Returns null when the stack has no page, in which case `UpdateActiveMatrix` does nothing.
    return qobject_cast<TframeHorecaRetailMatrixCells *>(TabControlMatrix->currentWidget());
}

void TFrameHorecaRetail::UpdateActiveMatrix()
{
    if (TframeHorecaRetailMatrixCells *matrix = ActiveMatrix())
        matrix->UpdateMatrixCells();
}

void TFrameHorecaRetail::AddProductToCart(int ProductId, TDiscountType DiscountType)
{
    // The flag is cleared first, so a refused or failed add leads to a full reload rather than a
    // counts-only refresh.
    fLastProductHasUnlimitedSupply = false;
    // Adding is refused in every till mode ordered at or after `TerugboekenBM`.
    if (dmMain && int(dmMain->CurrentTilloraMode) >= int(TTilloraMode::TerugboekenBM)) {
        SendNotification(QStringLiteral("Niet mogelijk, oudere transactie actief"), TNotificationType::Error);
        return;
    }
    // The show selected in the combo's table is recorded before the order line is created.
    if (!DataSetIsEmpty(fDm->TableShows))
        CurrentShowId = fDm->TableShows->asInteger(QStringLiteral("Id"));
    QString error;
    const std::optional<TOrderItem> item = fDm->CreateOrderItem(ProductId, DiscountType, error);
    if (!item) {
        SendNotification(error, TNotificationType::Error);
        return;
    }
    // Remembered for the reload that the bus triggers after the line is added, which then only
    // refreshes counts.
    fLastProductHasUnlimitedSupply = item->CapacityIsUnlimited;
    fHotProductId = ProductId;
    fDm->SendShopProduct(*item);
}

void TFrameHorecaRetail::DeleteProductFromCart(int TicketTypeId)
{
    fLastProductHasUnlimitedSupply = false;
    // The newest line of the product that carries no product discount: removing a line that
    // a discount points at would leave the discount without its product.
    const int orderItemId = fDm->NewestFreeOrderLineOfProduct(TicketTypeId);
    if (orderItemId <= 0) {
        // Lines there are, each with its discount: the cashier learns why none went.
        if (!fDm->OrderLinesOfProduct(TicketTypeId).isEmpty())
            SendNotification(RemoveProductDiscountFirstText(), TNotificationType::Information);
        return;
    }
    // The product's row supplies its unlimited-supply flag; if the product is not found, no delete
    // is sent.
    MemTable &products = *fDm->TableShopProducts;
    const int row = DataSetIsEmpty(&products) ? -1 : products.findRow({QStringLiteral("TicketTypeId")}, {TicketTypeId});
    if (row < 0)
        return;
    fLastProductHasUnlimitedSupply = products.valueAt(row, QStringLiteral("capacityIsUnlimited")).toBool();
    fDm->SendDeleteShopProduct(orderItemId);
}

void TFrameHorecaRetail::GridListCellClick(int row)
{
    bool ok = false;
    // Column 0 holds the hidden product id; a non-numeric id or one of 0 or less is ignored.
    const int id = GridList->CellText(0, row).toInt(&ok);
    if (ok && id > 0)
        AddProductToCart(id, TDiscountType::dtNone);
}

void TFrameHorecaRetail::AddOrderWhenBarcode()
{
    // The trimmed text is matched exactly against the Barcode column of the full product table,
    // not the filtered grid.
    const QString code = tbSearchEdit->text().trimmed();
    if (code.isEmpty())
        return;
    MemTable &products = *fDm->TableShopProducts;
    const int row = DataSetIsEmpty(&products) ? -1 : products.findRow({QStringLiteral("Barcode")}, {code});
    if (row >= 0)
        AddProductToCart(products.valueAt(row, QStringLiteral("ticketTypeId")).toInt(), TDiscountType::dtNone);
    // The search is cleared whether or not a product matched, ready for the next scan.
    ClearSearch();
}

bool TFrameHorecaRetail::VariablePriceAsBookPrice(int ticketTypeId)
{
    return fDm->VariablePriceAsBookPrice(ticketTypeId);
}

void TFrameHorecaRetail::ClearSearch()
{
    // Blocking `textChanged` stops the connected handler from filtering and binding a second time;
    // the filter is cleared and the grid bound once here.
    const QSignalBlocker block(tbSearchEdit);
    tbSearchEdit->clear();
    fDm->ClearProductFilter();
    BindGridList();
}

void TFrameHorecaRetail::FocusSearchEdit()
{
    if (TLToolbarGrid->isVisible())
        tbSearchEdit->setFocus();
}

bool TFrameHorecaRetail::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is not consumed, so normal event handling still runs after the buttons are
    // placed.
    if (watched == GridPanelMatrixCategories && event->type() == QEvent::Resize)
        PlaceCategoryButtons();
    if (watched == tbSearchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Return and Enter are accepted, and the event is consumed so the line edit does not
        // handle it too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddOrderWhenBarcode();
            return true;
        }
        if (key == Qt::Key_Escape) {
            ClearSearch();
            return true;
        }
    }
    return TframeBase::eventFilter(watched, event);
}
