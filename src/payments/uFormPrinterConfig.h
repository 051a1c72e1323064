#pragma once

// "Keuze printer": hosts the printer choices. Its one button ("Sluiten") saves once more and
// announces the change (TUpdatePrintSetting); closing otherwise announces nothing, the choices
// being saved already.

#include "ui/uFormDialogBase.h"

class TfrPrinters;

class TfrmPrinterConfig : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmPrinterConfig(QWidget *parent = nullptr);

    TfrPrinters *frPrinters = nullptr;

    void DoOk() override;

protected:
    void showEvent(QShowEvent *event) override;
};
