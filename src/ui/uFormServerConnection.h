#pragma once

#include "ui/uFormDialogBase.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;

// "Server connectie": whether the till talks to the operator's server over the internet or,
// during an internet failure, to one of the member's LAN servers (up to three, announced by
// the member login). A member without LAN servers is told so, without an OK.
class TfrmServerConnection : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmServerConnection(QWidget *parent = nullptr);

    QStackedWidget *TabControl = nullptr;           // pages without headers
    QWidget *TabItemHasConnection = nullptr;
    QCheckBox *SwitchInternetIsOn = nullptr;        // "Veltrix via Internet gebruiken:"
    QComboBox *cmbLanSelection = nullptr;           // "Lokale Veltrix server:", enabled while the switch is off
    QWidget *TabItemHasNoConnection = nullptr;

    // Runs after OK stored the choice, before the dialog closes (the login dialog logs in
    // again). Not the base's OnOk, which reports an OK after the close.
    std::function<void()> OnOK;

    void LoadData() override;
    void DoOk() override;

    // The address behind each combo item, in item order.
    QStringList LanAddresses() const { return fItemAddresses; }

private:
    QWidget *BuildConnectionPage();
    QWidget *BuildNoConnectionPage();
    void SwitchChanged();

    QStringList fItemAddresses;
};
