#pragma once

#include "hospitality/HorecaTableBooking.h"
#include "ui/uFrameBase.h"

#include <QList>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// The button of one table in the table plan: its name, who sits there, "Geblokkeerd", a badge
// with the seats taken (by other orders plus the booking in hand), a minus button that takes
// a seat of the booking in hand off, and an info button for the table's checks.
class TframeHorecaTableCell : public TframeBase {
    Q_OBJECT
public:
    explicit TframeHorecaTableCell(QWidget *parent = nullptr);

    std::function<void(TframeHorecaTableCell *)> OnMinus;
    std::function<void(TframeHorecaTableCell *)> OnInfo;
    QList<TGuest> GuestsOnTable;
    int TransactionId = 0;
    int TotalTransactions = 0;
    int TotalSeatCountNotInOrder = 0;
    int SeatCountMax = 0;
    int TableId = 0;
    QString TableText;
    QString OrganisationAndPersonName;
    bool TableHasAlreadyAnOrder = false;

    QPushButton *btnTable = nullptr;   // sticky: pressed while the table is in the booking
    QLabel *lblText = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblPersons = nullptr;
    QFrame *pnlSeatCount = nullptr;
    QLabel *lblSeatCount = nullptr;
    QToolButton *btnMinus = nullptr;
    QToolButton *TLButtonInfo = nullptr;

    void AddGuest(const TGuest &guest) { GuestsOnTable.append(guest); }
    bool HasGuest() const { return !GuestsOnTable.isEmpty(); }
    void SetOriginalSeatCount();
    void Bind();

    bool IsBlocked() const { return fIsBlocked; }
    void SetIsBlocked(bool value);
    int PlusSeatCount() const { return fPlusSeatCount; }
    void SetPlusSeatCount(int value);
    // Shows the booking in hand's part: pressed with its seats, or not in the booking (minus
    // hidden, no seats of its own).
    void ShowBooking(bool selected, int seatCount);

    void btnMinusClick();
    void TLButtonInfoClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceOverlays();
    bool fIsBlocked = false;
    int fPlusSeatCount = 0;
};
