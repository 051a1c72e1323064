/*
 * Lets the cashier choose between the internet server and one of up to three LAN servers stored in
 * the settings record. The constructor builds two pages on a stacked widget and starts on the page
 * without LAN. LoadData then fills the switch and the server list from the settings, and decides
 * which page shows and whether OK is offered. A list of addresses runs parallel to the combo
 * items, so DoOk stores the chosen item's address rather than its index.
 */
#include "ui/uFormServerConnection.h"

#include "ui/TLComponents.h"
#include "core/uDmHelper.h"
#include "platform/MemTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Field names of one LAN server's address and display name in the settings record. The three pairs
// are read in array order.
struct TLanServerSetting {
    const char *Address;
    const char *Name;
};
constexpr std::array<TLanServerSetting, 3> LanServerSettings{{
    {"LAN_SERVER_ADDRESS_1", "LAN_SERVER_NAME_1"},
    {"LAN_SERVER_ADDRESS_2", "LAN_SERVER_NAME_2"},
    {"LAN_SERVER_ADDRESS_3", "LAN_SERVER_NAME_3"},
}};

// Null without the helper, without its settings table, or without a record in that table. Callers
// then read and write nothing.
MemTable *settingsRecord()
{
    if (!dmHelper || !dmHelper->TableSettings || dmHelper->TableSettings->isEmpty())
        return nullptr;
    return dmHelper->TableSettings;
}

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TfrmServerConnection::TfrmServerConnection(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TfrmServerConnection"));
    SetCaption(QStringLiteral("Server connectie"));
    resize(480, 400);

    auto *layout = new QVBoxLayout(LayoutContent);
    layout->setContentsMargins(24, 16, 24, 16);
    TabControl = new QStackedWidget(LayoutContent);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabItemHasConnection = BuildConnectionPage();
    TabItemHasNoConnection = BuildNoConnectionPage();
    TabControl->addWidget(TabItemHasConnection);
    TabControl->addWidget(TabItemHasNoConnection);
    // Until LoadData runs, the page without a LAN offer is the one shown.
    TabControl->setCurrentWidget(TabItemHasNoConnection);
    layout->addWidget(TabControl, 1);
}

QWidget *TfrmServerConnection::BuildConnectionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabItemHasConnection"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *warning = wrappedLabel(QStringLiteral("LET OP: Bij een OK wordt u automatisch afgemeld"), page);
    // The dynamic alert property lets the style sheet mark the warning.
    warning->setProperty("alert", true);
    layout->addWidget(warning);
    layout->addWidget(wrappedLabel(QStringLiteral("Gebruik altijd Veltrix via Internet TENZIJ er Internet problemen zijn."), page));

    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(new QLabel(QStringLiteral("Veltrix via Internet gebruiken:"), page));
    SwitchInternetIsOn = new QCheckBox(page);
    SwitchInternetIsOn->setObjectName(QStringLiteral("SwitchInternetIsOn"));
    switchRow->addWidget(SwitchInternetIsOn);
    switchRow->addStretch(1);
    layout->addLayout(switchRow);
    layout->addWidget(new QLabel(QStringLiteral("Lokale Veltrix server:"), page));
    cmbLanSelection = new QComboBox(page);
    cmbLanSelection->setObjectName(QStringLiteral("cmbLanSelection"));
    layout->addWidget(cmbLanSelection);
    layout->addStretch(1);

    connect(SwitchInternetIsOn, &QCheckBox::toggled, this, &TfrmServerConnection::SwitchChanged);
    return page;
}

QWidget *TfrmServerConnection::BuildNoConnectionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabItemHasNoConnection"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wrappedLabel(
        QStringLiteral("Uw organisatie maakt nog geen gebruik van een lokale server installatie. Neem contact op met "
                       "onze sales afdeling voor de optie om bij internet storing toch kaarten door te verkopen."),
        page));
    layout->addStretch(1);
    return page;
}

void TfrmServerConnection::LoadData()
{
    // Hidden while the items and page are rebuilt, and shown again once the page is chosen.
    TabControl->hide();
    MemTable *settings = settingsRecord();
    // A missing record counts as no LAN, so the internet switch starts on.
    const bool useLan = settings && settings->asBoolean(QStringLiteral("UseLAN"));
    SwitchInternetIsOn->setChecked(!useLan);
    // Called directly because setChecked emits toggled only when the state changes. Without this
    // call the combo could keep an outdated enabled state.
    SwitchChanged();

    // Each item remembers its own address: a blank server in the middle leaves no gap that
    // would make an item stand for the wrong server.
    cmbLanSelection->clear();
    fItemAddresses.clear();
    const QString selected = settings ? settings->asString(QStringLiteral("LAN_SERVER_SELECTED")).trimmed() : QString();
    int selectedItem = -1;
    for (const TLanServerSetting &server : LanServerSettings) {
        const QString address = settings ? settings->asString(QString::fromLatin1(server.Address)) : QString();
        if (address.trimmed().isEmpty())
            continue;
        // Reached only with a non-empty address, which needs a record, so settings is not null
        // here.
        const QString name = settings->asString(QString::fromLatin1(server.Name));
        cmbLanSelection->addItem(QStringLiteral("%1 (%2)").arg(name, address));
        fItemAddresses.append(address);
        // Example: server 1 is blank, servers 2 and 3 have addresses A and B, and the stored
        // selection is B. The items are then A and B, fItemAddresses holds both, and selectedItem
        // is 1. The first match wins.
        if (selectedItem < 0 && address.trimmed() == selected)
            selectedItem = cmbLanSelection->count() - 1;
    }
    // An index of -1 leaves no item chosen when the stored address is blank or matches no server.
    cmbLanSelection->setCurrentIndex(selectedItem);

    btnYes->hide();
    const bool firstAddressKnown = settings && !settings->asString(QStringLiteral("LAN_SERVER_ADDRESS_1")).isEmpty();
    // With UseLAN off and only the second or third address filled, the no-LAN page stays and OK
    // remains hidden.
    if (useLan || firstAddressKnown) {
        TabControl->setCurrentWidget(TabItemHasConnection);
        btnYes->show();
    }
    TabControl->show();
    TDialogBase::LoadData();
}

void TfrmServerConnection::SwitchChanged()
{
    cmbLanSelection->setEnabled(!SwitchInternetIsOn->isChecked());
}

void TfrmServerConnection::DoOk()
{
    if (MemTable *settings = settingsRecord(); settings && settings->edit()) {
        // UseLAN is the inverse of the internet switch.
        settings->setValue(QStringLiteral("UseLAN"), !SwitchInternetIsOn->isChecked());
        const int item = cmbLanSelection->currentIndex();
        // With no item chosen, the stored LAN_SERVER_SELECTED keeps its previous value.
        if (item >= 0 && item < fItemAddresses.size())
            settings->setValue(QStringLiteral("LAN_SERVER_SELECTED"), fItemAddresses.at(item));
        settings->post();
        dmHelper->SaveSettings();
    }
    // OnOK runs even when nothing could be stored, and always before the dialog closes.
    if (OnOK)
        OnOK();
    close();
}
