#pragma once

#include "ui/uFrameBase.h"

#include <functional>

class MemTable;
class TElidedLabel;
class QPushButton;

// The card of one running check (an open bill): table and area, amount, guest, organisation,
// time, user and transaction. The whole card is one button; touching it hands the check's
// order id to the owner, who decides what follows.
class TFrameHorecaRetailCheck : public TframeBase {
    Q_OBJECT
public:
    explicit TFrameHorecaRetailCheck(QWidget *parent = nullptr);

    std::function<void(int orderId)> GotoOrder;
    int TransactionId = 0;

    // From one row of the checks table; the card keeps nothing of the table.
    void Bind(const MemTable &checks, int row);
    void btnGotoOrderClick();

    QPushButton *btnGotoOrder = nullptr;
    TElidedLabel *lblTable = nullptr;
    TElidedLabel *lblTableName = nullptr;
    TElidedLabel *lblTotalAmount = nullptr;
    TElidedLabel *lblName = nullptr;
    TElidedLabel *lblOrg = nullptr;
    TElidedLabel *lblDateTime = nullptr;
    TElidedLabel *lblTransaction = nullptr;
    TElidedLabel *lblAccount = nullptr;
};
