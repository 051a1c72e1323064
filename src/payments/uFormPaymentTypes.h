#pragma once

// "Kies betaalwijze(n)": the cashier splits the payment of the current order over payment
// types, types amounts and scans a wallet card or cinema voucher into its row. The rows live
// in the main data module's payment table and stay there for the commit; "OK" tells the order
// panel to show them, "OK + Betalen" starts the commit as well.

#include "core/CardsModuleHook.h"
#include "core/MovedMoneyBookBack.h"
#include "core/uCommon.h"
#include "platform/MemTable.h"
#include "ui/uFormBarcode.h"
#include "ui/uFormDialogBase.h"

#include <QList>
#include <QPointer>

class QLabel;
class QScrollArea;
class QTableView;
class QVBoxLayout;
class TPaymentRowsModel;

class TfrmPaymentTypes : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmPaymentTypes(QWidget *parent = nullptr);
    ~TfrmPaymentTypes() override;

    QTableView *DataGridOrderPayments = nullptr;
    TTLButton *btnClear = nullptr;        // all rows go
    QLabel *lblTotal = nullptr;
    TTLButton *btnEditAmount = nullptr;   // the current row's amount on the number pad
    QWidget *VertScrollBoxPaymentTypes = nullptr;
    QLabel *lblMessage = nullptr;
    QWidget *pnlCard = nullptr;
    QLabel *lblCardBalance = nullptr;
    QLabel *lblCardActivated = nullptr;
    QLabel *lblCardReloadable = nullptr;
    QLabel *lblCardRemarks = nullptr;
    QLabel *lblCardExpiration = nullptr;
    QLabel *lblCardBarcode = nullptr;
    TTLButton *btnCommitOrder = nullptr;  // "OK + Betalen"

    // A type to start with (a hot payment button's), or -1 for none.
    void CustomShow(int InitialPaymentTypeId, const QString &InitialPaymentTypeName);

    void LoadData() override;
    void DoOk() override;

    // The payment-type buttons, in the order shown.
    const QList<TTLButton *> &PaymentTypeButtons() const { return fButtons; }
    // The button of a payment type, or null when the till has none for it.
    TTLButton *PaymentTypeButton(int paymentTypeId) const;
    // The scan dialog of the card being scanned (null when none).
    TformGetBarcode *CardScan() const { return fCardScan; }

    void AddPaymentRow(int PaymentTypeId, const QString &Name);
    // Tells the cashier and answers true when the row (0-based) stands for money taken.
    bool RefuseChangeOfTakenPayment(int row);
    // A row whose money moved is booked back, never wiped (core/MovedMoneyBookBack.h).
    void BookBackRow(int row);
    void ManualChangeAmount();
    void UpdateCardTotals();
    Currency GetRemainingAmount() const;
    bool SetTotalAndValidate();

private:
    void LoadPaymentTypeButtons();
    void UpdateRowButtons();
    void ButtonTemplateClick(TTLButton *button);
    void btnClearClick();
    void btnCommitOrderClick();
    void GridClicked(int viewRow, int viewColumn);
    // Rows are named by their bookmark, never by their position: a scan's completion and the
    // scan dialog's close may both want the same row gone, and the second must not take a
    // neighbour with it.
    void DeletePaymentRow(Bookmark row);
    void PostPaymentRow();
    void GetBarcode(TGiftCardKind GiftCardKind, const QString &CardName);
    void CardLookedUp(TGiftCardKind kind, Bookmark row, const QString &code, const TCardLookupAnswer &answer);
    bool HasSameWalletCardElsewhere(Bookmark row, const QString &code) const;
    void ShowMessage(const QString &text);
    // "OK" and "OK + Betalen": refused (and the dialog stays) when the rows may not go as
    // they stand, e.g. a pay-out by a user who lost the right meanwhile.
    bool MayClose();
    void UnknownRowAnswered(const TMovedMoneyRow &moved, Bookmark mark, bool taken);
    void ConfirmBookBack(const TMovedMoneyRow &moved);
    void RunBookBack(const TMovedMoneyRow &moved);
    void CloseAndSend(bool commit);

    MemTable &Rows() const;

    QList<TTLButton *> fButtons;
    QVBoxLayout *fButtonsLayout = nullptr;
    TPaymentRowsModel *fModel = nullptr;
    QPointer<TformGetBarcode> fCardScan;
    bool fMessageSent = false;
    bool fBookBackRunning = false;
    int fInitialPaymentTypeId = -1;
    QString fInitialPaymentTypeName;
};
