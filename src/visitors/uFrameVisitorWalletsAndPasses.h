#pragma once

#include "core/uCommon.h"
#include "ui/uFrameBase.h"

#include <QList>
#include <QStringList>

class QGroupBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class TTLButton;
class TdmScanUnitCards;

// One button per pass and per wallet card of the loaded visitor. The wallet buttons then
// show each card's live balance, asked code by code on the main thread: each answer starts the
// next look-up, and a new visitor (BindPasses) starts a new generation, so an answer that
// arrives for the previous visitor is dropped and never touches a button of the new one.
class TFrameVisitorWalletsAndPasses : public TframeBase {
    Q_OBJECT
public:
    explicit TFrameVisitorWalletsAndPasses(QWidget *parent = nullptr);
    ~TFrameVisitorWalletsAndPasses() override;

    QGroupBox *GroupPasses = nullptr;          // "Passen"
    QLabel *lblNoPasses = nullptr;             // "Geen passen gekoppeld"
    QGroupBox *GroupWallets = nullptr;         // "VeltrixWallet"
    QLabel *lblNoWallets = nullptr;            // "Geen wallets gekoppeld"
    QProgressBar *WalletsBusyIndicator = nullptr;

    // Rebuilds both button groups from the loaded visitor and starts the balance look-ups.
    void BindPasses();

    const QList<TTLButton *> &PassButtons() const { return fButtonPassesList; }
    const QList<TTLButton *> &WalletButtons() const { return fButtonWalletList; }
    TTLButton *WalletButton(const QString &code) const;
    // The balance line and the caption line a wallet button shows once its balance came
    // (empty before).
    static QString WalletBalanceLine(const TTLButton *button);
    static QString WalletCaptionLine(const TTLButton *button);
    static bool WalletShowsError(const TTLButton *button);
    bool IsFetchingBalances() const { return fFetching; }

private:
    void ClearButtons();
    TTLButton *AddPassButton(int passId, const QString &text, bool expired);
    TTLButton *AddWalletButton(const QString &code, const QString &caption, bool isUnitCard);
    void LoadWalletsStatus();
    void FetchBalance(int generation, int index);
    void BalanceArrived(int generation, int index, const TServerResult &result);
    void UpdateWalletButton(const TUpdateWalletButtonMessage &balance);
    void SetWalletsBusy(bool busy);
    void UpdateHeight();

    TdmScanUnitCards *fDmScanUnitCards = nullptr;
    QList<TTLButton *> fButtonPassesList;
    QList<TTLButton *> fButtonWalletList;
    QStringList fWalletList;
    QVBoxLayout *fPassesLayout = nullptr;
    QVBoxLayout *fWalletsLayout = nullptr;
    // Raised by every BindPasses; an answer of an older generation is dropped.
    int fGeneration = 0;
    bool fFetching = false;
};
