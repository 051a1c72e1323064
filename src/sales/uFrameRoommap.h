#pragma once

// The room map tab: the seats of the current show as the server lists them ("GetSeats"), drawn
// by one painting view over the seat model, with the rank, section and view choices, the zoom,
// the seat actions (lock, unlock, release a reservation's seats, block or unblock) and the
// legend. The main window reaches it through IRoommapFrame.

#include "ui/uFrameBase.h"
#include "sales/Seatmap.h"
#include "ui/MainWindowFrames.h"

#include <functional>

class MemTable;
class QComboBox;
class QLabel;
class QScrollArea;
class QSlider;
class TRoommapView;
class TServerResult;
class TTLButton;
class TVXRestFDMemTable;
class TVXRESTResponseDataSetAdapter;

class TFrameRoommap : public TframeBase, public IRoommapFrame {
    Q_OBJECT
public:
    explicit TFrameRoommap(QWidget *parent = nullptr);
    ~TFrameRoommap() override;

    QWidget *Widget() override { return this; }

    QString GetHotSeatIdsCsv() const override;
    void InitSeatMap() override;
    void LoadSeatmap() override { LoadSeatmap(nullptr); }
    // Finished(false) when nothing was loaded (no show status, or a load still running).
    void LoadSeatmap(std::function<void(bool loaded)> Finished);
    void ClearSeatMap() override;
    void DetermineVisibilitySeatLockButton() override;
    void UpdateSelectedCount(int n);
    // The "rankId" and "sectionId" headers: -1 for all.
    int SelectedRankId() const;
    int SelectedSectionId() const;

    TSeatmap &SeatMap() { return fSeatMap; }
    bool IsBusy() const { return fBusy; }

    // Components.
    QWidget *ToolbarTop = nullptr;
    QWidget *ToolbarActions = nullptr;
    QComboBox *cmbSelectSection = nullptr;
    QComboBox *cmbRanks = nullptr;
    QComboBox *cmbSelectSeatView = nullptr;
    QComboBox *cmbTargetCapacityGroup = nullptr;
    TTLButton *btnBlock = nullptr;      // "(De)blokkeer"
    TTLButton *btnLock = nullptr;
    TTLButton *btnUnlock = nullptr;
    TTLButton *btnFree = nullptr;       // "Vrijgeven"
    TTLButton *btnRefresh = nullptr;
    TTLButton *btnLegend = nullptr;
    QLabel *lblSeat = nullptr;
    QLabel *lblTotal = nullptr;
    QLabel *lblOrderInfo = nullptr;
    QLabel *lblLocation = nullptr;
    QLabel *tbNoRoommapFound = nullptr;
    QScrollArea *pnlRoommap = nullptr;
    TRoommapView *SeatsContainer = nullptr;
    QSlider *TrackBarScaling = nullptr;   // the zoom in hundredths: 5 .. 200

    // Server tables.
    TVXRestFDMemTable *TableSeats = nullptr;
    TVXRestFDMemTable *TableLockSeats = nullptr;
    TVXRestFDMemTable *TableUnlockSeats = nullptr;
    TVXRestFDMemTable *TableUnreserveSeats = nullptr;
    TVXRestFDMemTable *TableBlockSeats = nullptr;
    // Local tables of the combos.
    MemTable *TableRanksLocal = nullptr;
    MemTable *TableSections = nullptr;
    MemTable *TableCapacityGroups = nullptr;

    // The seat actions, as their buttons run them.
    void btnLockClick();
    void btnUnlockClick();
    void btnFreeClick();
    void btnBlockClick();
    void btnLegendClick();

    // The zoom as the slider shows it and the layout draws it.
    double Scaling() const;
    void SetScaling(double scale);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The top row's boxes and buttons, in their order, each whole on the first line that has
    // room for it; lines below the first are made when first needed.
    void PlaceTopControls();
    QWidget *TopLine(int index);
    void CreateComponents();
    void CreateTables();
    void BuildSeats();
    void InitRanks();
    void InitSections();
    void LoadCapacities();
    void FillCombo(QComboBox *combo, MemTable *table, const QString &idField, const QString &nameField);
    void ShowSeatInfo(TSeat *seat);
    void ShowToolbars(bool visible);
    void RebuildSeats();
    // Refills the seats (and the order's lines) from an action's answer when it carries them.
    void TakeActionAnswer(const TServerResult &result, TVXRESTResponseDataSetAdapter *seats,
                          TVXRESTResponseDataSetAdapter *orderDetails);
    // Lock and unlock: the request, then the seats and the order's lines from its answer and
    // the event to the main window.
    void SendOrderSeatAction(TVXRestFDMemTable *table, TVXRESTResponseDataSetAdapter *seats,
                             TVXRESTResponseDataSetAdapter *orderDetails, std::function<void()> IRoommapFrame::*after);
    void SaveSetting(const QString &field, const QVariant &value);
    void ApplySavedScaling();

    bool fIsLoadingRanks = false;
    bool fBusy = false;
    bool fToolbarsShown = true;
    // The top row's lines, ToolbarTop first.
    QList<QWidget *> fTopLines;
    bool fUnreserveBusy = false;
    TSeatmap fSeatMap{TSeatColorType::Status};
    TVXRESTResponseDataSetAdapter *fLockSeats = nullptr;
    TVXRESTResponseDataSetAdapter *fLockOrderDetails = nullptr;
    TVXRESTResponseDataSetAdapter *fUnlockSeats = nullptr;
    TVXRESTResponseDataSetAdapter *fUnlockOrderDetails = nullptr;
    TVXRESTResponseDataSetAdapter *fUnreserveSeats = nullptr;
    TVXRESTResponseDataSetAdapter *fUnreserveOrderDetails = nullptr;
};
