/*
 * Builds a two-tab dialog for choosing the PIN device: a serial device from the system's list, or
 * a cloud terminal from the rows of the terminal table. On every show, both combo boxes are
 * refilled and preselect what the settings table holds under PIN_COM_Port and ExternalPinUID. OK
 * refuses when both are chosen while the cloud tab is enabled; otherwise it writes both settings
 * and closes. Tab index 1 is taken to be the cloud tab throughout.
 */
#include "payments/uFrmPinTerminal.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "payments/SerialDevices.h"
#include "platform/MemTable.h"
#include "ui/TLComponents.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Null unless the helper module exists and its settings table is open, so callers check one
// pointer instead of three.
MemTable *ActiveSettings()
{
    return dmHelper && dmHelper->TableSettings && dmHelper->TableSettings->isActive() ? dmHelper->TableSettings
                                                                                      : nullptr;
}

void SaveSetting(const QString &field, const QString &value)
{
    MemTable *settings = ActiveSettings();
    // When the settings record cannot be put in edit mode, nothing is written and the caller gets
    // no sign of it.
    if (!settings || !settings->edit())
        return;
    settings->setValue(field, value);
    settings->post();
    // Each field written this way is saved on its own, so OK saves the settings twice, once per
    // field.
    dmHelper->SaveSettings();
}

MemTable *Terminals()
{
    return dmMain ? dmMain->TableExtPinTerminals : nullptr;
}

} // namespace

TFrmPinTerminal::TFrmPinTerminal(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("FrmPinTerminal"));
    SetCaption(QStringLiteral("Pin terminal configuratie"));
    resize(560, 320);
    auto *column = new QVBoxLayout(LayoutContent);
    Tabs = new QTabWidget(LayoutContent);
    column->addWidget(Tabs);

    auto *comTab = new QWidget(Tabs);
    auto *comLine = new QHBoxLayout(comTab);
    ComboBoxDeviceName = new QComboBox(comTab);
    ComboBoxDeviceName->setObjectName(QStringLiteral("ComboBoxDeviceName"));
    ComboBoxDeviceName->setMinimumWidth(260);
    btnRefresh = new TTLButton(QStringLiteral("Vernieuwen"), TTLButtonType::btNormalButton, comTab);
    connect(btnRefresh, &QAbstractButton::clicked, this, &TFrmPinTerminal::LoadComPorts);
    comLine->addWidget(ComboBoxDeviceName, 1);
    comLine->addWidget(btnRefresh);
    Tabs->addTab(comTab, QStringLiteral("Pin via COM poort"));

    auto *cloudTab = new QWidget(Tabs);
    auto *cloudLine = new QHBoxLayout(cloudTab);
    cmbExternals = new QComboBox(cloudTab);
    cmbExternals->setObjectName(QStringLiteral("cmbExternals"));
    cloudLine->addWidget(cmbExternals, 1);
    Tabs->addTab(cloudTab, QStringLiteral("Pin via Adyen"));

    // The cloud tab is always added, but it stays disabled without an external terminal;
    // CloudTabEnabled reads index 1, which is this tab.
    const bool cloud = dmMain && dmMain->HasExternalPinTerminal();
    Tabs->setTabEnabled(1, cloud);
    Tabs->setCurrentIndex(cloud ? 1 : 0);
}

bool TFrmPinTerminal::CloudTabEnabled() const
{
    return Tabs->isTabEnabled(1);
}

void TFrmPinTerminal::showEvent(QShowEvent *event)
{
    TDialogBase::showEvent(event);
    // Refilled on each show, so a device attached since the last show appears and the stored
    // choice is selected again.
    LoadComPorts();
    UpdateExternalList();
}

void TFrmPinTerminal::LoadComPorts()
{
    ComboBoxDeviceName->clear();
    // The empty first item means "no serial device"; index 0 is selected when the setting is
    // empty.
    ComboBoxDeviceName->addItem(QString());
    ComboBoxDeviceName->addItems(ListSerialDevices());
    const QString setting = ActiveSettings() ? ActiveSettings()->asString(QStringLiteral("PIN_COM_Port")).trimmed() : QString();
    // -1 means "not found yet"; if no listed device matches the stored one, the combo ends with no
    // selection, its text is empty, and OK then stores an empty port.
    int selected = setting.isEmpty() ? 0 : -1;
    for (int i = 1; i < ComboBoxDeviceName->count() && selected < 0; ++i)
        if (SerialDeviceListed(setting, {ComboBoxDeviceName->itemText(i)}))
            selected = i;
    ComboBoxDeviceName->setCurrentIndex(selected);
}

void TFrmPinTerminal::UpdateExternalList()
{
    cmbExternals->clear();
    cmbExternals->addItem(QString());
    const QString uid = ActiveSettings() ? ActiveSettings()->asString(QStringLiteral("ExternalPinUID")).trimmed() : QString();
    MemTable *terminals = Terminals();
    if (!terminals || DataSetIsEmpty(terminals))
        return;
    for (int row = 0; row < terminals->recordCount(); ++row) {
        cmbExternals->addItem(terminals->valueAt(row, QStringLiteral("Name")).toString());
        // Names are shown but UIDs are stored; SaveExternalTerminal maps the chosen name back to a
        // UID, taking the first row that has that name.
        if (!uid.isEmpty() && terminals->valueAt(row, QStringLiteral("UID")).toString() == uid)
            cmbExternals->setCurrentIndex(cmbExternals->count() - 1);
    }
}

void TFrmPinTerminal::DoOk()
{
    const bool comChosen = !ComboBoxDeviceName->currentText().trimmed().isEmpty();
    const bool cloudChosen = !cmbExternals->currentText().trimmed().isEmpty();
    // The conflict only counts while the cloud tab is enabled; with it disabled,
    // SaveExternalTerminal clears the UID anyway.
    if (CloudTabEnabled() && comChosen && cloudChosen) {
        SendNotification(QStringLiteral("Het is niet mogelijk om beiden 'COM' en 'Extern' gekozen te hebben. "),
                         TNotificationType::ErrorPopup);
        return;
    }
    SaveComPort();
    SaveExternalTerminal();
    TDialogBase::DoOk();
}

void TFrmPinTerminal::SaveComPort()
{
    SaveSetting(QStringLiteral("PIN_COM_Port"), ComboBoxDeviceName->currentText().trimmed());
}

void TFrmPinTerminal::SaveExternalTerminal()
{
    const QString name = cmbExternals->currentText();
    // An empty choice or a disabled cloud tab clears any stored terminal UID.
    if (!CloudTabEnabled() || name.trimmed().isEmpty()) {
        SaveSetting(QStringLiteral("ExternalPinUID"), QString());
        return;
    }
    MemTable *terminals = Terminals();
    for (int row = 0; terminals && row < terminals->recordCount(); ++row) {
        if (terminals->valueAt(row, QStringLiteral("Name")).toString() == name) {
            SaveSetting(QStringLiteral("ExternalPinUID"), terminals->valueAt(row, QStringLiteral("UID")).toString());
            return;
        }
    }
    // The UID is left as it was, and DoOk still closes the dialog.
    SendNotification(QStringLiteral("Terminal name not found."), TNotificationType::Error);
}
