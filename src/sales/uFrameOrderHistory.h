#pragma once

#include "ui/MainWindowFrames.h"

#include <QDateTime>
#include <QWidget>

class QButtonGroup;
class QFrame;
class QLineEdit;
class QToolButton;
class TControlDateRange;
class TTLButton;
class TTLGrid;
class TVXRestFDMemTable;

// The till's orders of today, of yesterday or of a picked range of at most 31 days, narrowed
// by a search text; a row click loads the order into the sale screen.
class TframeOrderHistory : public QWidget, public IOrderHistoryFrame {
    Q_OBJECT
public:
    explicit TframeOrderHistory(QWidget *parent = nullptr);
    ~TframeOrderHistory() override;

    QWidget *Widget() override { return this; }

    // Each time the tab becomes active: today, no search text, fetched.
    void Init() override;
    // After an order: the list goes until the next fetch.
    void Reset() override;
    void DoFetchOrderHistory();
    void OpenPastSearch();
    // The business days that hold the two moments.
    void SetPeriod(const QDateTime &From, const QDateTime &To);

    QDateTime FromDate() const { return fFromDate; }
    QDateTime ToDate() const { return fToDate; }

    QLineEdit *tbSearchEdit = nullptr;
    QToolButton *btnClearShowSearchEdit = nullptr;
    QLineEdit *tbShowsRangeSelect = nullptr;
    QFrame *PopupCalendarRange = nullptr;
    TTLButton *btnToday = nullptr;
    TTLButton *btnYesterday = nullptr;
    TTLButton *btnInPast = nullptr;
    TTLButton *btnShowListRefresh = nullptr;
    TTLGrid *GridOrderHistory = nullptr;
    TVXRestFDMemTable *TableOrderHistory = nullptr;
    TControlDateRange *ControlHistoryDateRange() const { return fControlHistoryDateRange; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTable();
    void BuildLayout();
    void BindHistoryGrid();
    void GridCellClick(int column, int row);
    void SearchKeyUp(int key);

    TControlDateRange *fControlHistoryDateRange = nullptr;
    QButtonGroup *fFilterGroup = nullptr;
    QDateTime fFromDate;
    QDateTime fToDate;
};
