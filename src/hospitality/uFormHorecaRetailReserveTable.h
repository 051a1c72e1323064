#pragma once

#include "hospitality/HorecaTableBooking.h"
#include "ui/uFormDialogBase.h"

#include <QList>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class TframeHorecaTableCell;
class TframeHorecaTableDetail;
class TFrameHorecaRetailCheck;

// The table plan: books a party on one or more tables with the seats it takes at each, or
// changes the booking of the order in hand. The tables are large buttons on one tab per area;
// the seat counts live in the booking model, which the buttons only show. The second page
// takes the guest's name, organisation and memo; saving books the tables ("SaveHorecaTable")
// and has the till load the booking's order.
class TfrmHorecaRetailReserveTable : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmHorecaRetailReserveTable(QWidget *parent = nullptr);
    ~TfrmHorecaRetailReserveTable() override;

    void CustomShow();
    void CustomShowViaTableId(int TableId);

    void LoadData() override;
    void DoOk() override;
    void DoCancel() override;

    THorecaTableBooking &Booking() { return fBooking; }
    const QList<TframeHorecaTableCell *> &TableButtons() const { return fTableButtonList; }
    TframeHorecaTableCell *TableButton(int tableId) const;
    const QList<QPushButton *> &SeatCountButtons() const { return fSeatButtons; }
    const QList<TFrameHorecaRetailCheck *> &GuestChecks() const { return fListChecks; }
    const QList<TframeHorecaTableDetail *> &DetailCards() const { return fFrameHorecaTableDetailList; }
    int ColumnCount() const { return fColumns; }
    int CurrentAreaId() const { return fCurrentAreaId; }
    int HotTableId() const { return fHotTableId; }
    bool IsNamePage() const;

    // A touch on a table's button (the button's release inside it).
    void TableButtonTouched(int tableId);

    QTabBar *TabControlArea = nullptr;
    QScrollArea *sbTables = nullptr;
    QLabel *lblSelectedTable = nullptr;
    QWidget *LayoutGuestCount = nullptr;
    QPushButton *btnNumberOfGuestNone = nullptr;
    QFrame *MultiViewDetail = nullptr;
    QLabel *lblTableName = nullptr;
    QScrollArea *sbDetails = nullptr;
    QStackedWidget *TabControlRoommap = nullptr;
    QLineEdit *tbFirstName = nullptr;
    QLineEdit *tbInfix = nullptr;
    QLineEdit *tbLastname = nullptr;
    QLineEdit *tbOrganisation = nullptr;
    QPlainTextEdit *MemoOrder = nullptr;
    QPushButton *btnSeatsAndNameBack = nullptr;
    QPushButton *btnClearNameValue = nullptr;
    QLabel *lblStatus = nullptr;
    QFrame *PopupChooseGuest = nullptr;
    QPushButton *btnNewGuest = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildTablesPage(QWidget *page);
    void BuildNamePage(QWidget *page);
    void BuildPopup();
    void BindAreas();
    void BindTables();
    void ShowCell(TframeHorecaTableCell *cell);
    void SelectHotTable();
    void ChooseTableGuest();
    void CloseGuestPopup(bool viaCancel);
    void ShowGuestCountChoice();
    void DisableGuestCount();
    void SeatCountChosen(int count);
    void OnCellMinus(TframeHorecaTableCell *cell);
    void RenderTableReservationsInDetailPanel(TframeHorecaTableCell *cell);
    void UpdateSelectionStatus();
    void UpdateTitle();
    void TakeOverVisitor();
    void UpdateCurrentTransactionId();
    void ApplyNamesOfBookingInHand();
    void ChangeTabToNameEntry();
    void GoBackToTables();
    void ClearGuestFields();
    void SaveTableReservation();
    void PlaceOverlays();
    THorecaGuestNames EnteredNames() const;

    THorecaTableBooking fBooking;
    int fCurrentAreaId = 0;
    int fViaTableId = 0;
    int fHotTableId = 0;
    int fColumns = 1;
    int fOrderSubcribeId = 0;
    QWidget *fTablesContent = nullptr;
    QGridLayout *fTablesGrid = nullptr;
    QGridLayout *fGuestGrid = nullptr;
    QVBoxLayout *fDetailsList = nullptr;
    QVBoxLayout *fChecksList = nullptr;
    QList<TframeHorecaTableCell *> fTableButtonList;
    QList<QPushButton *> fSeatButtons;
    QList<TFrameHorecaRetailCheck *> fListChecks;
    QList<TframeHorecaTableDetail *> fFrameHorecaTableDetailList;
    const QString fOrginalNextText = QStringLiteral("Volgende");
    const QString fOrginalOkText = QStringLiteral("Boek tafel");
    const QString fMutateBookingText = QStringLiteral("Wijzigen");
};
