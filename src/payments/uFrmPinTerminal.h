#pragma once

// "Pin terminal configuratie": which PIN device this till uses, a terminal on a serial port or
// a cloud terminal of the member. Only one of the two may be chosen.

#include "ui/uFormDialogBase.h"

class QComboBox;
class QTabWidget;

class TFrmPinTerminal : public TDialogBase {
    Q_OBJECT
public:
    explicit TFrmPinTerminal(QWidget *parent = nullptr);

    QTabWidget *Tabs = nullptr;
    QComboBox *ComboBoxDeviceName = nullptr;
    QComboBox *cmbExternals = nullptr;
    TTLButton *btnRefresh = nullptr;

    void LoadComPorts();
    void UpdateExternalList();
    void DoOk() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SaveComPort();
    void SaveExternalTerminal();
    bool CloudTabEnabled() const;
};
