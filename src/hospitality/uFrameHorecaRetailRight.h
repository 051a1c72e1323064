#pragma once

#include "core/uCommon.h"
#include "ui/MainWindowFrames.h"
#include "ui/uFrameBase.h"

#include <QPointer>

class QPushButton;
class QFrame;
class TFrameFactory;

// The bar till's column of large buttons: the bill copy of the current order, discounts and
// the damaged / promotion / own-use markings (in a popup), and the table plan and open bills.
// Every button follows the user's rights and the member's options at each Bind; the
// operations check the rights again, so a hidden button is never the only guard.
class TFrameHorecaRetailRight : public TframeBase, public IHorecaRetailRightFrame {
    Q_OBJECT
public:
    explicit TFrameHorecaRetailRight(QWidget *parent = nullptr, TFrameFactory *factory = nullptr);
    ~TFrameHorecaRetailRight() override;

    QWidget *Widget() override { return this; }
    void Bind() override;
    void Reset() override;

    void PrintSelectedShopHorecaBon();
    bool CheckOrderHasShopProducts();
    void SelectRevenueType(TRevenueType RevenueType, const QString &MarkText);
    void OpenDiscounts();
    // Opens the popup of discounts and markings beside this column, over the products.
    void ShowDiscountPopup();

    QPushButton *btnPrintCurrentSelectedOrder = nullptr;
    QPushButton *btnShowDiscountComp = nullptr;
    QPushButton *btnOpenChecks = nullptr;
    QPushButton *btnTables = nullptr;
    QFrame *PopupDiscount = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnDiscount = nullptr;
    QPushButton *btnDamaged = nullptr;
    QPushButton *btnPromotion = nullptr;
    QPushButton *btnOwnUse = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void OpenTableDialog(int kind);
    void PlaceDiscountPopup();
    QPointer<QFrame> fPopupDiscount;
    TFrameFactory *fFactory = nullptr;
};
