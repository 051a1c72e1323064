#pragma once

#include "ui/uFormDialogBase.h"

#include <QDateTime>

class QFrame;
class QLineEdit;
class QToolButton;
class TControlDateRange;
class TTLGrid;

// The loaded visitor's orders over a period (the last twelve months unless the cashier picks a
// range), narrowed by a text; a row click loads that order and the dialog stays open.
class TFormVisitorOrderHistory : public TDialogBase {
    Q_OBJECT
public:
    explicit TFormVisitorOrderHistory(QWidget *parent = nullptr);

    QLineEdit *tbSearchEdit = nullptr;
    QToolButton *btnClearSearchEdit = nullptr;
    QLineEdit *tbRangeSelect = nullptr;       // read-only, prompt "Verleden"
    QToolButton *btnClearRange = nullptr;
    TTLButton *btnRefresh = nullptr;
    QFrame *PopupCalendarRange = nullptr;
    TTLGrid *GridHistory = nullptr;
    TControlDateRange *ControlHistoryDateRange() const { return fControlHistoryDateRange; }

    QDateTime FromDate() const { return fFromDate; }
    QDateTime ToDate() const { return fToDate; }

    void LoadData() override;
    // Asks the loaded visitor's orders of the period; without a visitor (or for a user kept
    // from visitor data) nothing is sent.
    void DoFetchOrderHistory();
    void OpenRangePopup();
    void HistoryRowClicked(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void ResetRange();
    void BindHistoryGrid();
    // The period between the business days of the two dates.
    void SetPeriod(const QDateTime &from, const QDateTime &to);

    TControlDateRange *fControlHistoryDateRange = nullptr;
    QDateTime fFromDate;
    QDateTime fToDate;
};
