#pragma once

#include "ui/uFrameBase.h"

class MemTable;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The card of one check in the table plan's detail drawer: transaction, time, amount, user,
// the guest's names, the number of guests and the memo, with "Open transactie", which loads
// the check's order and closes the form that holds the card.
class TframeHorecaTableDetail : public TframeBase {
    Q_OBJECT
public:
    explicit TframeHorecaTableDetail(QWidget *parent = nullptr);

    // From one row of the checks table; the card keeps nothing of the table.
    void Bind(const MemTable &checks, int row);
    void btnGotoOrderClick();

    QLabel *lblTransactionId = nullptr;
    QLabel *lblTimeDate = nullptr;
    QLabel *lblTotalAmount = nullptr;
    QLabel *lblAccount = nullptr;
    QLabel *lblFirstName = nullptr;
    QLabel *lblInfix = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblOrg = nullptr;
    QLabel *lblSeatCount = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnGotoOrder = nullptr;
    int OrderId() const { return fOrderId; }

private:
    int fOrderId = 0;
};
