#pragma once

// The products tab: the till's products (shows sold as products) in a grid with a word
// filter, and the four buttons that start the sale or charging of a card.

#include "ui/MainWindowFrames.h"
#include "sales/TicketPanelRules.h"

#include <QWidget>

#include <functional>

class MemTable;
class QLineEdit;
class QToolButton;
class TTLToolbar;
class TTLGrid;
class QWidget;

// What the products tab needs of the cards module: its table of available card types and the
// request that loads them for the wallet kind. The cards module lives in another subsystem;
// the program body hands these over, so the sales library does not depend on it. Without
// them the wallet buttons stay hidden.
struct TWalletCardTypesSource {
    std::function<MemTable *()> AvailableCardTypes;
    // Loads the types of `VeltrixWalletAsWallet`; Done runs when the answer is in.
    std::function<void(std::function<void()> Done)> LoadWalletCardTypes;
};
void SetWalletCardTypesSource(TWalletCardTypesSource source);

class TFrameProducts : public QWidget, public IProductsFrame {
    Q_OBJECT
public:
    explicit TFrameProducts(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    // The card buttons by the member's options and the wallet card types.
    void Init() override;
    // A fresh copy of the till's products, bound to the grid.
    void Start() override;

    void SetProductFilter(const QString &text);
    void RemoveFilter();
    void ClearFilter();

    MemTable *TableProductsShadow = nullptr;
    TTLGrid *GridProducts = nullptr;
    QLineEdit *tbFilterProducts = nullptr;
    QWidget *buttonBar = nullptr;
    QToolButton *btnDutchCinema = nullptr;
    QToolButton *btnMuseumCard = nullptr;
    QToolButton *btnWalletAsWalletCard = nullptr;
    QToolButton *btnWalletAsUnitCard = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BindProductsGrid();
    void UpdateButtonBar();
    // The card buttons stand in the toolbar beside the filter where they fit, else on a line of
    // their own under it.
    void PlaceButtonBar();
    TTLToolbar *fToolbar = nullptr;
    QWidget *fCardLine = nullptr;
    QToolButton *fClearFilter = nullptr;
    void GridProductsCellClick(int column, int row);
    void SendCardMessage(TCardButton button);
    QToolButton *CardButton(const QString &name, const QString &text, TCardButton kind);
};
