#pragma once

#include <QFrame>

#include <functional>

class MemTable;
class QLabel;
class QPushButton;
class TElidedLabel;

// One product button of the bar's matrix: name, price, stock ("Bs: n"), a count badge and a
// minus button. Green while the product can be sold, red when it is sold out (a touch then
// tells "Niet beschikbaar.").
class TframeHorecaRetailCell : public QFrame {
    Q_OBJECT
public:
    explicit TframeHorecaRetailCell(QWidget *parent = nullptr);

    int TicketTypeId = 0;
    std::function<void(int ticketTypeId)> OnProductClick;
    std::function<void(int ticketTypeId)> OnMinusClick;

    // From the current row of the module's TableShopTotals.
    void Bind(const MemTable &totals);
    void SetCount(int count);

    QPushButton *btnShopProductTemplate = nullptr;
    QLabel *lblShopProductTitle = nullptr;
    TElidedLabel *lblMatrixShopProductPrice = nullptr;
    TElidedLabel *lblShopProductCapacity = nullptr;
    QFrame *PanelPrice = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *btnMinus = nullptr;
    bool IsAvailable() const { return fAvailable; }

    static constexpr int MinusButtonSize = 40;

private:
    void ApplyStyle();

    bool fAvailable = true;
    QWidget *fMinusRoom = nullptr;
};
