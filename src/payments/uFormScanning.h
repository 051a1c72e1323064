#pragma once

#include "ui/uFormDialogBase.h"
#include "payments/ScanResultRules.h"

#include <QList>

class QFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TBarcodeStatusClient;
class TSteppableTimer;
class TTLButton;
struct TBarcodeAnswer;

// The entrance check: a scanned (or typed) barcode is asked at the barcode status service,
// and the answer fills the screen with its colour, status text and the ticket's details.
// From there the cashier can open the ticket's order.
class TfrmScanning : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmScanning(QWidget *parent = nullptr);
    ~TfrmScanning() override;

    void ProcessInput(const QString &Value);
    bool CheckNotMuseumCard();

    TBarcodeStatusClient *BarcodeClient() const { return fBarcodeClient; }
    TSteppableTimer *TimerSetFocus() const { return fTimerSetFocus; }

    QLineEdit *lblBarcodeValue = nullptr;        // "Inscannen:"
    TTLButton *btnGotoOrder = nullptr;           // "Open deze transactie"
    QFrame *PanelStatus = nullptr;
    QLabel *lblStatusTitle = nullptr;
    QLabel *lblScannerOutput = nullptr;
    QLabel *lblSubStatus = nullptr;
    QWidget *LayoutMessages = nullptr;

    quint32 StatusForegroundColor = 0;
    quint32 StatusBackgroundColor = 0;
    bool BarCodeStatusIsInError() const { return fBarCodeStatusIsInError; }
    int hotOrderId = 0;
    QString hotbarcode;
    QString ScanResultMessage;
    QString ScanResultSubMessage;
    // The detail rows shown, as (caption, value).
    QList<QPair<QString, QString>> DetailRows() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormClose();
    void BarcodeValueKeyUp(int key);
    void ShowBarcodeStatus(const TBarcodeAnswer &answer);
    void ShowScanFailure(int httpStatus);
    void SetStatusColors(int colorClass);
    void ApplyStatusPanel();
    void ClearDetailRows();
    void AddNameValueRow(const QString &Name, const QString &Value);
    void GotoOrder();
    void PassOnKey(quint16 virtualKey);

    TBarcodeStatusClient *fBarcodeClient = nullptr;
    TSteppableTimer *fTimerSetFocus = nullptr;
    QVBoxLayout *fRowsLayout = nullptr;
    QList<QWidget *> nameValueList;
    bool fBarCodeStatusIsInError = false;
};
