#pragma once

#include "ui/uFormDialogBase.h"

#include <QPointer>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TPassPrinting;
class TVXRestFDMemTable;

// Edits one pass of the loaded visitor (barcode, status, validity, notes) and saves it with
// "UpdatePass". The edits stay in the dialog until the server took them: the visitor's pass
// row changes only after a successful OK, so Cancel (or a refused save) leaves it as it was.
class TfrmUpdatePass : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmUpdatePass(QWidget *parent = nullptr);

    int PassId = 0;

    QLineEdit *tbBarcode = nullptr;
    QLabel *lblPassType = nullptr;
    QDateTimeEdit *deValidFrom = nullptr;     // "Geldig vanaf"
    QDateTimeEdit *deValidTo = nullptr;       // "Geldig tot"
    QPlainTextEdit *memoNotes = nullptr;      // "Opmerkingen"
    QCheckBox *SwitchUnlimited = nullptr;     // "Onbeperkt"
    QCheckBox *SwitchValid = nullptr;         // "Geldig"
    TTLButton *btnPrint = nullptr;            // "Printen"
    TVXRestFDMemTable *TableSavePass = nullptr;
    QPointer<TPassPrinting> FrmPassPrinting;

    void LoadData() override;
    void DoOk() override;
    void PrintenClick();

private:
    void BuildLayout();
    void SwitchUnlimitedClick();
    void WriteEditsToRow();

    int fLoadedStatus = 0;
    bool fValidAtLoad = false;
    bool fPassFound = false;
};
