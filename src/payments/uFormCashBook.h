#pragma once

// One cash book ("Kasboek"): the drawer counted at begin and end, the float, and per payment
// type the counted amount against the turnover the server recorded; every total follows as
// the cashier types. Saved with "SaveCashbook", printed on paper.

#include "ui/uFormDialogBase.h"
#include "payments/CashBookPrint.h"
#include "payments/CashBookRules.h"

#include <QDateTime>

#include <array>
#include <functional>
#include <memory>

class MemTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QTimeEdit;
class QWidget;
class TCashBookPaymentGrid;
class TCashBookPaymentModel;
class TServerResult;
class TVXRestFDMemTable;

class TfrmCashBook : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmCashBook(QWidget *parent = nullptr);
    ~TfrmCashBook() override;

    // --- Tables
    TVXRestFDMemTable *TableCashbook = nullptr;
    MemTable *TableAccount = nullptr;                    // the book's responsible account
    MemTable *TableTillora = nullptr;                    // the book's till
    MemTable *TablecashBookOrderPaymentTypes = nullptr;  // the book's counted payment rows
    TVXRestFDMemTable *TableAccounts = nullptr;
    MemTable *TableTilloras = nullptr;
    TVXRestFDMemTable *TablePaymentTypesDone = nullptr;
    MemTable *TablePaymentTypes = nullptr;
    TVXRestFDMemTable *tableReqSaveCashbook = nullptr;

    // --- Controls
    std::array<QLineEdit *, CashDenominationCount> edtBegin{};
    std::array<QLineEdit *, CashDenominationCount> edtEnd{};
    std::array<QLabel *, CashDenominationCount> lblBeginSubtotal{};
    std::array<QLabel *, CashDenominationCount> lblEndSubtotal{};
    QLabel *lblBegin = nullptr;             // "Begin"
    QLabel *lblEind = nullptr;              // "Eind"
    QLabel *lblKasOmzet = nullptr;          // "Kas omzet"
    QLineEdit *edtKasBedrag = nullptr;      // "Kasbedrag:"
    QLabel *lblKasVerschilBegin = nullptr;  // "Kasverschil begin:"
    QLabel *lblOmzet = nullptr;             // "Omzet:"
    QWidget *LayoutTheoOmzet = nullptr;
    QLabel *lblTheoOmzet = nullptr;         // "Theoretische omzet:"
    QWidget *LayoutKasVerschilEind = nullptr;
    QLabel *lblKasVerschilEind = nullptr;   // "Kasverschil eind:"
    QPlainTextEdit *MemoNotities = nullptr; // "Notities"
    QCheckBox *cbAfgedragen = nullptr;      // "Afgedragen"
    QComboBox *cbKassa = nullptr;           // "Kassa"
    QComboBox *cbMedewerker = nullptr;      // "Medewerker"
    QDateEdit *dtFrom = nullptr;
    QTimeEdit *tmFrom = nullptr;
    QDateEdit *dtTo = nullptr;
    QTimeEdit *tmTo = nullptr;
    TTLButton *btnOwnPaymentTypes = nullptr;  // "Eigen betaalwijzen"
    TTLButton *btnAllPaymentTypes = nullptr;  // "Alle betaalwijzen"
    TTLButton *btnRefresh = nullptr;
    TTLButton *btnPrint = nullptr;
    QLabel *lblPrintStamp = nullptr;
    QLabel *lblLoadError = nullptr;
    TCashBookPaymentGrid *GridPaymentTypes = nullptr;

    int Id = -1;
    bool IsNew() const { return Id < 1; }
    // The book was closed ("Afgedragen") when it was loaded: it is shown, never changed.
    bool IsClosedForEdit() const { return fClosedForEdit; }
    QDateTime FromDateTime() const { return fFromDateTime; }
    QDateTime ToDateTime() const { return fToDateTime; }
    // The printer the print dialog configures (tests point it at a PDF file).
    QPrinter *Printer() const { return fPrinter.get(); }

    void CustomShow(int CashBookId);
    void LoadData() override;
    void DoOk() override;

    void RecalcAll();
    void SaveCashBook(std::function<void(bool saved, const QString &message)> SavedSuccesfull);
    void LoadOrderPaymentTypesDone(std::function<void()> Done);
    // Prints the book laid out for paper, on as many pages as it takes; the stamp shows when.
    void Print();
    // The book's texts as the cashier sees them, for the printed page.
    TCashBookPrintout Printout(const QString &stamp) const;

    // The rows of the payment grid in grid order, as the save sends them.
    QList<TCashBookPaymentRow> PaymentRows() const;
    TCashBookTotals Totals() const { return fTotals; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildCountsPanel(QWidget *panel);
    void BuildRightPanel(QWidget *panel);
    void LoadAccounts(std::function<void()> Done);
    void SelectAccount();
    void SetPeriodControls();
    void ReadPeriod();
    void FillPaymentRows();
    void FinishLoad();
    void LoadFailed(const TServerResult &result);
    void ApplyEditRights();
    void ShowBook();
    void ShowTotals();
    void SetCashbookValue(const QString &field, const QVariant &value);
    void CountEdited(bool begin, int index);
    void CommitKasBedrag();
    void MoveCountFocus(QLineEdit *from, int step);
    void SwitchPaymentTypes(bool own);
    void ReloadTurnover();
    QString Refusal() const;
    int ChosenTillId() const;
    int OwnTillId() const;

    QDateTime fFromDateTime;
    QDateTime fToDateTime;
    bool fLoadingPaymentTypes = false;
    bool fBookLoaded = false;
    bool fLoaded = false;
    bool fClosedForEdit = false;
    bool fOwnPaymentTypes = true;
    TCashBookTotals fTotals;
    TCashBookPaymentModel *fPaymentModel = nullptr;
    std::unique_ptr<QPrinter> fPrinter;
};
