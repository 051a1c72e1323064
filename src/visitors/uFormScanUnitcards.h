#pragma once

#include "core/ServerResult.h"
#include "core/uCommon.h"
#include "ui/uFormDialogBase.h"
#include "visitors/ScanUnitCardsRules.h"

#include <functional>
#include <memory>

class MemTable;
class QLabel;
class QStackedWidget;
class TAutoOkCountdown;
class TScanUnitCardsGrid;
class TScanUnitCardsModel;
struct TScanVoucherChoice;

// The commit's continuation after the card scan: set by the commit before the dialog opens,
// called by its OK.
extern std::function<void()> OnScanUnitCardsDone;

// Before an order is committed, the card that pays for or entitles to each of its tickets is
// scanned here and checked by the server: unit cards (charged later by automatic charging),
// Cineville passes (a visit registered per ticket) and the InterSolve coupon, museum and BGL
// cards (validated and charged at once). Every change lands in the order's own lines (the
// grid works on a clone of their cursor). OK continues the commit; Cancel stops it, but only
// once nothing registered or charged is left on a partner card.
class TfrmScanUnitCards : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmScanUnitCards(QWidget *parent = nullptr);
    ~TfrmScanUnitCards() override;

    TGiftCardKind GiftCardKind = TGiftCardKind::None;
    quint8 ExternalType = 0;

    // The order's lines of this kind (filtered clone of dmMain's TableOrderDetails).
    MemTable *TableOrderDetailsClone = nullptr;

    TScanUnitCardsGrid *GridLines = nullptr;
    TScanUnitCardsModel *GridModel = nullptr;
    QWidget *LayoutCard = nullptr;              // the card panel, hidden until a look-up succeeds
    QStackedWidget *PagesCard = nullptr;
    QWidget *PageUnitCard = nullptr;
    QWidget *PageCineville = nullptr;
    QWidget *PageInterSolve = nullptr;
    QLabel *lblUnitName = nullptr;
    QLabel *lblUnitBirthDate = nullptr;
    QLabel *lblUnitDescription = nullptr;
    QLabel *lblUnitsLeft = nullptr;
    QLabel *lblUnitActivated = nullptr;
    QLabel *lblUnitRechargeable = nullptr;
    QLabel *lblUnitValidUntil = nullptr;
    QLabel *lblCinevilleName = nullptr;
    QLabel *lblCinevilleBirthDate = nullptr;
    QLabel *lblInterSolveName = nullptr;
    QLabel *lblInterSolveUsable = nullptr;
    QLabel *lblInterSolveActivated = nullptr;
    QLabel *lblSignal = nullptr;                // the message label
    QLabel *imgCard = nullptr;                  // the card's picture
    TTLButton *btnAutoOk = nullptr;             // "Stop auto Ok (n)"
    TAutoOkCountdown *AutoOk = nullptr;

    void CustomShow(TGiftCardKind kind, quint8 externalType, const QString &caption);

    // The current line's card: looked up, then checked or registered. With autoAdvance the
    // next line follows (and after the last the automatic OK).
    void ValidateCard(bool autoAdvance);
    void RegisterVisit(const QString &code, bool autoAdvance);
    void UnRegisterVisit(const QString &code);
    void RemoveLine(int row);
    void ActionClicked(int row);
    void VoucherChosen(int row, const TScanVoucherChoice &voucher);

    void LoadData() override;
    void DoOk() override;
    void DoCancel() override;

    bool IsBusy() const { return fBusy; }
    bool LinesWereRemoved() const { return fShowWarningForPartialTakeTicket; }
    QString SignalText() const;

private:
    void BuildLayout();
    QWidget *BuildUnitPage();
    QWidget *BuildCinevillePage();
    QWidget *BuildInterSolvePage();
    void ApplyColumns();
    bool IsInterSolve() const;

    void CardInfoArrived(const TServerResult &result, int orderItemId, const QString &code, bool autoAdvance);
    void ShowUnitCard(int orderItemId, const QString &code, bool autoAdvance);
    void ShowInterSolveCard(const QString &code, bool autoAdvance);
    void ShowCardPicture();
    void RegisterCineville(const QString &code, bool autoAdvance);
    void ValidateInterSolve(const QString &code, bool autoAdvance);
    // False (with the cashier told) when a museum card must not be charged yet.
    bool MuseumCardMayBeCharged(const QString &code, bool autoAdvance);
    bool OrderHoldsMuseumCardProduct() const;
    // The voucher of the card for the current line (the line's issued voucher id).
    bool LocateLineVoucher() const;
    QList<TScanVoucherChoice> CardVouchers() const;

    void LineFailed(const QString &labelText, const QString &lineText);
    void LineValidated(const QString &reference, bool cardOk);
    void RefreshActionCaption();
    void ShowSignal(const QString &text);
    void HideCardPanel();
    void SetBusy(bool busy);

    // The one place OK is switched: disabling it stops the automatic OK too.
    void SetOkEnabled(bool enabled);
    void UpdateOk();
    void Advance(bool autoAdvance);
    void StartAutoOk();
    void StopAutoOk();
    void FocusCode();
    void CodeEdited(int row);
    int CurrentOrderItemId() const;
    bool LocateLine(int orderItemId);
    void ContinueOk();
    void CancelClicked();

    std::unique_ptr<TScanUnitCardsLines> fLines;
    bool fBusy = false;
    bool fShowWarningForPartialTakeTicket = false;
    QString fInterSolveGiftCardMuseaCardToBeActivated;
    int fPictureGeneration = 0;
    bool fCardTypesAsked = false;
};
