/*
 * Tests how a configured PIN serial port is matched against the system's device list, and how the
 * PIN monitor and terminal dialog use that match. The first test checks SerialDeviceListed and
 * NormaliseSerialDeviceName, including a symlink to a simulator's device node, and the environment
 * variable that lets pseudo-terminals into ListSerialDevices. The PinDevices fixture gives each
 * test a settings table in a temporary folder, replaces the port lister with its own `devices`
 * list and puts steppable timers in manual mode. Tests then change `devices` and PIN_COM_Port and
 * either step the poll timer or click buttons.
 */
#include "core/SteppableTimer.h"
#include "core/uDmHelper.h"
#include "payments/PinTerminalSimulator.h"
#include "payments/SerialDevices.h"
#include "payments/uFrmPinMonitor.h"
#include "payments/uFrmPinTerminal.h"
#include "platform/MemTable.h"
#include "support/WidgetTestSupport.h"
#include "ui/TLComponents.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

TEST(SerialDevices, OneNameForEachWayOfWritingIt)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("usb-FTDI_port0");
    PinTerminalSimulator terminal;  // a real device node to point a link at
    // The link must point at a node that really exists so it resolves both ways: as the setting
    // matched against the real path, and as a device matched against the real path as the setting.
    ASSERT_TRUE(QFile::link(terminal.path(), link));
    const struct {
        QString setting;
        QStringList devices;
        bool listed;
    } cases[] = {
        {"ttyUSB0", {"/dev/ttyUSB0"}, true},
        {"/dev/ttyUSB0", {"/dev/ttyUSB0"}, true},
        {" /dev/ttyusb0 ", {"/dev/ttyUSB0"}, true},
        {"ttyUSB1", {"/dev/ttyUSB0"}, false},
        {link, {terminal.path()}, true},
        {terminal.path(), {link}, true},
        {"", {"/dev/ttyUSB0"}, false},
        {"ttyUSB0", {}, false},
    };
    // Surrounding spaces and letter case in the setting are ignored, while an empty setting or an
    // empty device list is never listed.
    for (const auto &c : cases)
        EXPECT_EQ(SerialDeviceListed(c.setting, c.devices), c.listed) << c.setting.toStdString();
    EXPECT_EQ(NormaliseSerialDeviceName("ttyS0"), "/dev/ttyS0");
    EXPECT_EQ(NormaliseSerialDeviceName(link), terminal.path());

    // The system's list holds no pseudo-terminals unless asked to (the demo's terminal).
    EXPECT_FALSE(ListSerialDevices().contains(terminal.path()));
    // Unset again right after, so later tests see the default list without pseudo-terminals.
    qputenv("TILLORA_LIST_PSEUDO_TERMINALS", "1");
    EXPECT_TRUE(ListSerialDevices().contains(terminal.path()));
    qunsetenv("TILLORA_LIST_PSEUDO_TERMINALS");
}

namespace {

class PinDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        helper = std::make_unique<TdmHelper>(folder.path());
        // The lambda reads `devices` on every call, so a test can change the list after SetUp and
        // the next poll or refresh sees it.
        SetSerialPortLister([this] { return devices; });
        TSteppableTimer::SetManualMode(true);
    }
    void TearDown() override
    {
        TSteppableTimer::SetManualMode(false);
        // Restore the real lister before the fixture goes, since the lambda holds `this`.
        SetSerialPortLister({});
    }
    void setPort(const QString &port)
    {
        MemTable &settings = *helper->TableSettings;
        ASSERT_TRUE(settings.edit());
        settings.setValue("PIN_COM_Port", port);
        ASSERT_TRUE(settings.post());
    }

    QTemporaryDir folder;
    std::unique_ptr<TdmHelper> helper;
    QStringList devices{"/dev/ttyUSB0", "/dev/ttyS0"};
};

} // namespace

TEST_F(PinDevices, MonitorShowsWithinOnePollOfAPulledDevice)
{
    EXPECT_TRUE(helper->TableSettings->asString("PIN_COM_Port").isEmpty());  // no "COM1" default
    TFrmPinMonitor monitor;
    monitor.StartMonitor();
    EXPECT_EQ(monitor.TimerPoll->interval(), 3000);
    const struct {
        const char *port;
        QStringList devices;
        bool shown;
    } steps[] = {
        {"", {}, false},                    // nothing configured: never shown
        {"ttyUSB0", {"/dev/ttyUSB0"}, false},
        {"ttyUSB0", {"/dev/ttyS0"}, true},  // pulled
        {"ttyUSB0", {"/dev/ttyUSB0"}, false},  // back
        {"/dev/ttyUSB0", {}, true},
    };
    for (const auto &s : steps) {
        setPort(s.port);
        devices = s.devices;
        // One 3000 ms step is one poll, so visibility follows the latest poll: shown only while a
        // configured port is missing from the list.
        TSteppableTimer::Advance({monitor.TimerPoll}, 3000);
        EXPECT_EQ(monitor.isVisible(), s.shown) << s.port << " " << s.devices.join(",").toStdString();
    }
    // Yes hides the monitor only until the next poll while the port is still missing; after
    // StopMonitor even three intervals (9000 ms) bring nothing back.
    monitor.btnYes->click();
    EXPECT_FALSE(monitor.isVisible());
    TSteppableTimer::Advance({monitor.TimerPoll}, 3000);
    EXPECT_TRUE(monitor.isVisible());
    monitor.StopMonitor();
    EXPECT_FALSE(monitor.isVisible());
    TSteppableTimer::Advance({monitor.TimerPoll}, 9000);
    EXPECT_FALSE(monitor.isVisible());
}

TEST_F(PinDevices, TerminalChoiceListsAndSavesThePort)
{
    testsupport::HostForm host;
    setPort("ttyS0");
    auto *dialog = TFormBase::CreateModalSubForm<TFrmPinTerminal>(host.get());
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Pin terminal configuratie");
    // Three entries: an empty choice plus the fixture's two devices, with the saved "ttyS0" shown
    // in its normalised form.
    ASSERT_EQ(dialog->ComboBoxDeviceName->count(), 3);
    EXPECT_EQ(dialog->ComboBoxDeviceName->itemText(0), "");
    EXPECT_EQ(dialog->ComboBoxDeviceName->currentText(), "/dev/ttyS0");

    devices.append("/dev/ttyACM0");
    dialog->btnRefresh->click();
    // After the refresh, index 3 is the appended /dev/ttyACM0, which DoOk saves as the port with
    // ExternalPinUID left empty.
    dialog->ComboBoxDeviceName->setCurrentIndex(3);
    dialog->DoOk();
    EXPECT_EQ(helper->TableSettings->asString("PIN_COM_Port"), "/dev/ttyACM0");
    EXPECT_EQ(helper->TableSettings->asString("ExternalPinUID"), "");
}
