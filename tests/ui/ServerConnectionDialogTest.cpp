/*
 * Opens TfrmServerConnection as a modal sub-form over a host form, with settings kept by a
 * TdmHelper in a temporary folder. The setting helper edits, posts and saves one field at a time,
 * and each read-back builds a fresh TdmHelper on the same folder, so it sees what was written to
 * disk. Tests seed up to three LAN servers, open the dialog, and work its internet switch, server
 * list and buttons. They then read back UseLAN and LAN_SERVER_SELECTED, while OnOK counts its
 * calls and checks that the choice was already stored when it ran.
 */
#include "ui/TLComponents.h"
#include "core/uDmHelper.h"
#include "ui/uFormServerConnection.h"
#include "platform/MemTable.h"
#include "support/WidgetTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// The dialog over a host form, with a settings module in a folder of its own.
class ServerConnectionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        helper = std::make_unique<TdmHelper>(folder.path());
        host = std::make_unique<testsupport::HostForm>();
    }

    void TearDown() override
    {
        // The host form is released before the settings module, the reverse of the order in which
        // they were made.
        host.reset();
        helper.reset();
    }

    void setting(const char *field, const QVariant &value)
    {
        // A failing ASSERT in a void helper returns from the helper only. The failure is recorded,
        // but the calling test goes on.
        ASSERT_TRUE(helper->TableSettings->edit());
        ASSERT_TRUE(helper->TableSettings->setValue(QString::fromLatin1(field), value));
        ASSERT_TRUE(helper->TableSettings->post());
        // Saving writes the field to the folder, so the dialog opened afterwards, and every fresh
        // TdmHelper, reads it.
        helper->SaveSettings();
    }

    // The names are fixed. An empty or blank address leaves that slot out of the list, as the
    // missing-middle test shows.
    void servers(const QString &first, const QString &second, const QString &third)
    {
        setting("LAN_SERVER_ADDRESS_1", first);
        setting("LAN_SERVER_NAME_1", QStringLiteral("Foyer"));
        setting("LAN_SERVER_ADDRESS_2", second);
        setting("LAN_SERVER_NAME_2", QStringLiteral("Kantoor"));
        setting("LAN_SERVER_ADDRESS_3", third);
        setting("LAN_SERVER_NAME_3", QStringLiteral("Kelder"));
    }

    TfrmServerConnection *open()
    {
        // dialog is a QPointer, so it turns null if the dialog is deleted rather than dangling.
        dialog = TFormBase::CreateModalSubForm<TfrmServerConnection>(host->get());
        dialog->OnOK = [this] {
            ++okCalls;
            // The caller runs while the dialog is still there and the choice is already stored.
            okSawStoredChoice = TdmHelper(folder.path()).TableSettings->asBoolean(QStringLiteral("UseLAN"));
        };
        dialog->show();
        return dialog;
    }

    QString stored(const char *field) const
    {
        // A new module on the folder reads the saved settings, not the table of the helper the
        // test edits.
        return TdmHelper(folder.path()).TableSettings->asString(QString::fromLatin1(field));
    }

    bool storedUseLan() const { return TdmHelper(folder.path()).TableSettings->asBoolean(QStringLiteral("UseLAN")); }

    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < dialog->cmbLanSelection->count(); ++i)
            texts.append(dialog->cmbLanSelection->itemText(i));
        return texts;
    }

    QTemporaryDir folder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<testsupport::HostForm> host;
    QPointer<TfrmServerConnection> dialog;
    int okCalls = 0;
    bool okSawStoredChoice = false;
};

TEST_F(ServerConnectionDialogTest, WithoutLanServersItOnlyTellsSoWithoutOk)
{
    open();
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Server connectie"));
    // With no servers and LAN not in use, the dialog shows the no-connection page and offers only
    // btnNo.
    EXPECT_EQ(dialog->TabControl->currentWidget(), dialog->TabItemHasNoConnection);
    EXPECT_TRUE(dialog->TabControl->isVisible());
    EXPECT_FALSE(dialog->btnYes->isVisible());
    EXPECT_TRUE(dialog->btnNo->isVisible());
    EXPECT_FALSE(dialog->IsLoadDataBusy());

    QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
    EXPECT_EQ(okCalls, 0);
    EXPECT_FALSE(storedUseLan());
    // Closing with btnNo calls no OnOK, stores nothing and takes the host's modal mask away.
    EXPECT_FALSE((*host)->IsFormModalMaskShown());
}

TEST_F(ServerConnectionDialogTest, KnownServersAreListedWithTheSelectedOneChosen)
{
    servers(QStringLiteral("192.168.10.5"), QStringLiteral("192.168.10.6:8443"), QString());
    // The stored selection has spaces around it and still picks index 1, so the match ignores
    // them.
    setting("LAN_SERVER_SELECTED", QStringLiteral(" 192.168.10.6:8443 "));
    open();

    EXPECT_EQ(dialog->TabControl->currentWidget(), dialog->TabItemHasConnection);
    EXPECT_TRUE(dialog->btnYes->isVisible());
    // Each entry reads as the name followed by the address in brackets. The empty third slot is
    // left out.
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Foyer (192.168.10.5)"), QStringLiteral("Kantoor (192.168.10.6:8443)")}));
    EXPECT_EQ(dialog->cmbLanSelection->currentIndex(), 1);
    // Internet in use: the LAN choice waits until the switch is turned off.
    EXPECT_TRUE(dialog->SwitchInternetIsOn->isChecked());
    EXPECT_FALSE(dialog->cmbLanSelection->isEnabled());
    dialog->SwitchInternetIsOn->setChecked(false);
    EXPECT_TRUE(dialog->cmbLanSelection->isEnabled());
    dialog->SwitchInternetIsOn->setChecked(true);
    EXPECT_FALSE(dialog->cmbLanSelection->isEnabled());
}

TEST_F(ServerConnectionDialogTest, OkStoresTheLanChoiceThenCallsOnOkOnceAndCloses)
{
    servers(QStringLiteral("192.168.10.5"), QStringLiteral("192.168.10.6:8443"), QString());
    open();
    EXPECT_EQ(dialog->cmbLanSelection->currentIndex(), -1) << "nothing was selected before";

    // The server list is enabled only with the internet switch off, so the switch goes off before
    // a server is chosen.
    dialog->SwitchInternetIsOn->setChecked(false);
    dialog->cmbLanSelection->setCurrentIndex(0);
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);

    EXPECT_EQ(okCalls, 1);
    EXPECT_TRUE(okSawStoredChoice);
    EXPECT_TRUE(storedUseLan());
    EXPECT_EQ(stored("LAN_SERVER_SELECTED"), QStringLiteral("192.168.10.5"));
    // The QPointer is still set here: the dialog is closing but not yet gone.
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_FALSE((*host)->IsFormModalMaskShown());
}

TEST_F(ServerConnectionDialogTest, BackToTheInternetKeepsTheLastLanSelection)
{
    servers(QStringLiteral("192.168.10.5"), QString(), QString());
    setting("UseLAN", true);
    setting("LAN_SERVER_SELECTED", QStringLiteral("192.168.10.5"));
    open();
    EXPECT_FALSE(dialog->SwitchInternetIsOn->isChecked());
    EXPECT_TRUE(dialog->cmbLanSelection->isEnabled());

    // Turning the internet back on stores UseLAN as false but leaves the last selected server as
    // it was.
    dialog->SwitchInternetIsOn->setChecked(true);
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    EXPECT_FALSE(storedUseLan());
    EXPECT_EQ(stored("LAN_SERVER_SELECTED"), QStringLiteral("192.168.10.5"));
}

TEST_F(ServerConnectionDialogTest, AServerMissingInTheMiddleDoesNotShiftTheChoice)
{
    // The second slot holds only spaces and is skipped, so list index 1 must map back to the third
    // slot's address, not the second's.
    servers(QStringLiteral("192.168.10.5"), QStringLiteral("  "), QStringLiteral("192.168.10.7"));
    open();
    ASSERT_EQ(items(), (QStringList{QStringLiteral("Foyer (192.168.10.5)"), QStringLiteral("Kelder (192.168.10.7)")}));

    dialog->SwitchInternetIsOn->setChecked(false);
    dialog->cmbLanSelection->setCurrentIndex(1);
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    EXPECT_EQ(stored("LAN_SERVER_SELECTED"), QStringLiteral("192.168.10.7"));
}

TEST_F(ServerConnectionDialogTest, LanInUseWithoutKnownServersStillOffersTheWayBack)
{
    // LAN is in use with no servers stored. The connection page and btnYes still show, so the user
    // can switch back to the internet.
    setting("UseLAN", true);
    open();
    EXPECT_EQ(dialog->TabControl->currentWidget(), dialog->TabItemHasConnection);
    EXPECT_TRUE(dialog->btnYes->isVisible());
    EXPECT_EQ(dialog->cmbLanSelection->count(), 0);
}

} // namespace
