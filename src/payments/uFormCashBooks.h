#pragma once

// The cash books of a period ("Kasboeken"): opens, adds and deletes them.

#include "ui/uFormDialogBase.h"
#include "payments/uFormCashBook.h"

#include <QDateTime>
#include <QPointer>

class QFrame;
class QLabel;
class QLineEdit;
class TControlDateRange;
class TTLGrid;
class TVXRestFDMemTable;

class TfrmCashBooks : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmCashBooks(QWidget *parent = nullptr);

    TVXRestFDMemTable *TableCashbooks = nullptr;
    TTLGrid *GridCashBooks = nullptr;
    QLineEdit *tbShowsRange = nullptr;    // the period; a click opens the range popup
    TTLButton *btnPast = nullptr;         // "Verleden"
    TTLButton *btnShowListRefresh = nullptr;
    TTLButton *btnAdd = nullptr;
    TTLButton *btnEdit = nullptr;
    TTLButton *btnDelete = nullptr;
    QLabel *lblLoadError = nullptr;
    QFrame *PopupDateRange = nullptr;

    QDateTime DateFrom() const { return fDateFrom; }
    QDateTime DateTo() const { return fDateTo; }
    TfrmCashBook *CashBook() const { return fCashBook; }

    void LoadData() override;
    void SetPeriod(const QDateTime &To, const QDateTime &From);
    void ShowPeriodText();
    void OpenDetail(bool IsNew);
    void DoShowDateRange();
    void btnDeleteClick();

    // "dddddd t" of a period's end points, joined by " t/m ".
    static QString PeriodText(const QDateTime &from, const QDateTime &to);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int CurrentCashBookId() const;
    void BindGrid();

    QDateTime fDateFrom;
    QDateTime fDateTo;
    TControlDateRange *fControlHistoryDateRange = nullptr;
    QPointer<TfrmCashBook> fCashBook;
    bool fPeriodSet = false;
};
