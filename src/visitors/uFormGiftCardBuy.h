#pragma once

#include "core/ServerResult.h"
#include "core/uCommon.h"
#include "ui/uFormDialogBase.h"
#include "visitors/GiftCardSaleRules.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TVXRestFDMemTable;

// Looks a card up by its number, shows its state and limits, and adds to the current order
// the product that sells or tops up that card: a cinema voucher, a wallet used as a unit card
// or as a gift card, or a museum card. A wallet is saved on the server before its product is
// added, so the order never holds a top-up of a card the server did not take.
class TfrmGiftCardBuy : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmGiftCardBuy(QWidget *parent = nullptr);
    ~TfrmGiftCardBuy() override;

    TGiftCardKind GiftCardKind = TGiftCardKind::None;
    int CardShowId = 0;

    QLineEdit *tbCardNumber = nullptr;       // "Kaartnummer"
    TTLButton *btnClearNumber = nullptr;
    TTLButton *btnSearch = nullptr;
    TTLButton *btnCreateCard = nullptr;      // the wallet kinds only
    QLabel *lblError = nullptr;              // the red bar
    TTLButton *btnAction = nullptr;          // "Opwaarderen"
    QLineEdit *tbAmount = nullptr;
    QComboBox *cbProducts = nullptr;
    QWidget *LayoutCard = nullptr;
    QLabel *lblStatus = nullptr;
    QDateEdit *deValidUntil = nullptr;
    QLabel *lblMaxReload = nullptr;
    QLabel *lblMinReload = nullptr;
    QLabel *lblRechargeable = nullptr;
    QLabel *lblMaxActivation = nullptr;
    QLabel *lblMinActivation = nullptr;
    QLabel *lblUsable = nullptr;
    QLabel *lblActivated = nullptr;
    QLabel *lblUnits = nullptr;
    QLabel *lblBalance = nullptr;
    TTLButton *btnChange = nullptr;          // "Wijzigen"
    QCheckBox *SwitchActivate = nullptr;     // "Activeren:"
    // "TicketTypes" of the museum card's show: the tax of the product sold.
    TVXRestFDMemTable *RestProductTypes = nullptr;

    void CustomShow(TGiftCardKind kind, int cardShowId, const QString &title, const QString &barcode);
    void GetCardInfo();
    void DoActionAddProductToOrder();
    // Saves the card of the look-up; `then` runs after a save the server took.
    void SaveCard(std::function<void()> then = {});
    void ClearNumber();
    void OpenCreateCard();
    bool IsBusy() const { return fIsBusy; }
    bool ProductApplied() const { return fProductApplied; }
    QString ErrorText() const;

    void LoadData() override;

private:
    void BuildLayout();
    QWidget *AddRow(const QString &caption, QWidget *value);
    void ApplyLayout();
    void ShowError(const QString &text);
    void CardInfoArrived(const TServerResult &result);
    void ShowCardValues();
    void LoadTableProductsOnWalletType(std::function<void()> then);
    void ApplyChosenProduct();
    void ShowCardOwner();
    bool CheckAmount();
    // The card type row of the card's own type; -1 when the loaded types do not hold it.
    int CardTypeRow() const;
    bool LocateChosenProduct() const;
    bool AddProductToOrder(const TGiftCardSaleItem &sale);
    void SellMuseumCard(Currency amount, const QString &reference);
    void SwitchActivateClick(bool checked);
    void ValidUntilEdited();
    QString Number() const;

    QString fBusyConnectingString;
    bool fIsBusy = false;
    bool fProductApplied = false;
    int fNewWalletSubscriberId = 0;
    QMap<QWidget *, QWidget *> fRows;  // value widget -> its row
};
