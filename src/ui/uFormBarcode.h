#pragma once

#include "core/uCommon.h"
#include "ui/uFormDialogBase.h"

#include <functional>

class QLabel;
class QLineEdit;

// The code a scanned card barcode stands for: the till's own wallet cards carry the prefix
// "VX" (upper case) in their barcode, which the server does not know.
QString BarcodeForCardKind(const QString &scanned, TGiftCardKind kind);

// "Scan barcode": the cashier scans (or types) a card's barcode. Enter in the box, or OK,
// hands the code to OnGetBarcode; the dialog stays open until its caller closes it.
class TformGetBarcode : public TDialogBase {
    Q_OBJECT
public:
    explicit TformGetBarcode(QWidget *parent = nullptr);

    QLabel *lblScanText = nullptr;   // "Scan uw barcode"
    QLineEdit *EditBarcode = nullptr;
    QLabel *lblMessage = nullptr;

    TGiftCardKind GiftCardKind = TGiftCardKind::None;
    std::function<void(const QString &barcode)> OnGetBarcode;

    // "Scan barcode: <card name>".
    void SetTitle(const QString &cardname);

    void LoadData() override;
    void DoOk() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void HandBarcodeOn();
};
