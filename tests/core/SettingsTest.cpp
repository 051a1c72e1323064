/*
 * Tests how TdmHelper keeps the till's settings as one record in TableSettings. The record is
 * loaded from Setting.json in the module's folder and written back by SaveSettings, with the
 * member password enciphered and the file at mode 0600. Grid column layouts are kept by grid name
 * in SettingApp.json. Each test builds a module over a fresh temporary folder, edits through
 * change and saves, often building a second module over the same folder to read back what a
 * restart sees.
 */
#include "core/AppConfig.h"
#include "core/Helpers.h"
#include "core/uDmHelper.h"
#include "platform/MemTable.h"
#include "platform/SettingsCipher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <memory>

namespace {

// Returns only the permission bits, so a mode like 0600 compares directly. It returns 0 when stat
// fails, which no expected mode equals.
unsigned fileMode(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets the global configuration first, so every test enciphers with the same default
        // passphrase.
        setAppConfig(AppConfig());
        ASSERT_TRUE(folder.isValid());
    }

    QString settingsPath() const { return folder.filePath(QStringLiteral("Setting.json")); }

    // The constructor reads the folder's files right away, deleting broken ones, and sets the
    // global dmHelper until the module is destroyed.
    std::unique_ptr<TdmHelper> createModule() { return std::make_unique<TdmHelper>(folder.path()); }

    void writeSettingsFile(const QByteArray &content) const
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QJsonObject readSettingsFile() const
    {
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Goes through edit, setValue and post as a user edit would, asserting each step. ASSERT only
    // leaves this helper, so the calling test goes on after a failed step.
    static void change(TdmHelper &module, const QString &field, const QVariant &value)
    {
        ASSERT_TRUE(module.TableSettings->edit());
        ASSERT_TRUE(module.TableSettings->setValue(field, value)) << field.toStdString();
        ASSERT_TRUE(module.TableSettings->post());
    }

    QTemporaryDir folder;
};

// The values a module without a usable file must hold, both on a first start and after a broken
// file is deleted.
void expectDefaults(const MemTable &settings)
{
    EXPECT_EQ(settings.recordCount(), 1);
    EXPECT_EQ(settings.asString("PrinterIpPort"), "9100");
    EXPECT_EQ(settings.asInteger("SplitterSummarySize"), 300);
    EXPECT_EQ(settings.asInteger("MinPerTickSize"), 30);
    EXPECT_DOUBLE_EQ(settings.asFloat("ScalingRoommap"), 1.0);
    EXPECT_EQ(settings.asInteger("CategoryViewMode"), 1);
    EXPECT_EQ(settings.asInteger("ShowListHoursInPast"), 12);
    EXPECT_TRUE(settings.asBoolean("TableChecksAllAccounts"));
    EXPECT_FALSE(settings.asBoolean("UseLAN"));
    EXPECT_FALSE(settings.asBoolean("HasShownPrintWizard"));
    EXPECT_EQ(settings.asInteger("PrinterTicketTypeId"), 0);
    EXPECT_EQ(settings.asString("MemberName"), "");
    EXPECT_EQ(settings.asString("MemberPassword"), "");
    EXPECT_EQ(settings.asString("UserChosenTheme"), "");
    // Settings without a default start empty rather than zero.
    EXPECT_TRUE(settings.isNull("CapacityViewMaximized"));
    EXPECT_TRUE(settings.isNull("CameraPreferredFPS"));
    EXPECT_TRUE(settings.isNull("TableAreaIdLastSelected"));
}

TEST_F(SettingsTest, FirstStartHasOneRecordWithTheDefaultsAndWritesNothing)
{
    auto module = createModule();
    expectDefaults(*module->TableSettings);
    // After loading, the table is in Browse state rather than left in edit.
    EXPECT_EQ(module->TableSettings->state(), DataSetState::Browse);
    // Defaults alone are not written out; the file appears only on SaveSettings.
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
    EXPECT_EQ(module->SettingsFileName(), settingsPath());
}

TEST_F(SettingsTest, GlobalPointsAtTheLiveModule)
{
    {
        auto module = createModule();
        // dmHelper points at the module while it lives and is null again once the inner block
        // destroys it.
        EXPECT_EQ(dmHelper, module.get());
    }
    EXPECT_EQ(dmHelper, nullptr);
}

TEST_F(SettingsTest, SaveWritesTheCipherTextAndKeepsThePlainPasswordInMemory)
{
    auto module = createModule();
    change(*module, "MemberName", "DEMO");
    // The non-ASCII character checks that the password survives the text-to-bytes round trip of
    // the cipher.
    change(*module, "MemberPassword", "geheim-\u00e9");
    module->SaveSettings();

    EXPECT_EQ(module->TableSettings->asString("MemberPassword"), "geheim-\u00e9");
    EXPECT_EQ(module->TableSettings->state(), DataSetState::Browse);
    EXPECT_FALSE(module->TableSettings->controlsDisabled());

    const QJsonObject stored = readSettingsFile();
    EXPECT_EQ(stored.value("MemberName").toString(), "DEMO");
    const QString cipherText = stored.value("MemberPassword").toString();
    EXPECT_FALSE(cipherText.contains("geheim"));
    // The stored form is Base64 that decodes to bytes. Deciphering it with the configured
    // passphrase gives the plain password back.
    EXPECT_FALSE(QByteArray::fromBase64(cipherText.toLatin1()).isEmpty());
    bool ok = false;
    EXPECT_EQ(SettingsCipher::decrypt(cipherText, appConfig().SettingsPassphrase, &ok), "geheim-\u00e9");
    EXPECT_TRUE(ok);
}

TEST_F(SettingsTest, FileIsReadableByItsOwnerOnly)
{
    auto module = createModule();
    module->SaveSettings();
    // 0600 means read and write for the owner, and nothing for group or others.
    EXPECT_EQ(fileMode(settingsPath()), 0600);
}

TEST_F(SettingsTest, EveryKindOfValueSurvivesARestart)
{
    {
        auto module = createModule();
        change(*module, "UserName", "kassa");
        change(*module, "MemberPassword", "demo");
        change(*module, "PrinterTicketTypeId", 4);
        change(*module, "UseLAN", true);
        change(*module, "ScalingRoommap", 1.25);
        // An empty QVariant stores null, which must come back as null rather than as the default
        // 9100.
        change(*module, "PrinterIpPort", QVariant());
        change(*module, "LastSuccesRestBaseUrl", "https://10.0.0.5");
        module->SaveSettings();
    }
    auto module = createModule();
    const MemTable &settings = *module->TableSettings;
    EXPECT_EQ(settings.recordCount(), 1);
    EXPECT_EQ(settings.asString("UserName"), "kassa");
    EXPECT_EQ(settings.asString("MemberPassword"), "demo");
    EXPECT_EQ(settings.asInteger("PrinterTicketTypeId"), 4);
    EXPECT_TRUE(settings.asBoolean("UseLAN"));
    EXPECT_DOUBLE_EQ(settings.asFloat("ScalingRoommap"), 1.25);
    EXPECT_TRUE(settings.isNull("PrinterIpPort"));
    EXPECT_EQ(settings.asString("LastSuccesRestBaseUrl"), "https://10.0.0.5");
    // A member that was never changed keeps its default after the restart.
    EXPECT_EQ(settings.asInteger("SplitterSummarySize"), 300);
}

TEST_F(SettingsTest, SaveStoresAnEditThatWasNotPostedYet)
{
    auto module = createModule();
    ASSERT_TRUE(module->TableSettings->edit());
    // Left unposted on purpose, because SaveSettings must post the open edit itself before
    // writing.
    module->TableSettings->setValue("UserName", "bar");
    module->SaveSettings();
    EXPECT_EQ(readSettingsFile().value("UserName").toString(), "bar");
    EXPECT_EQ(module->TableSettings->asString("UserName"), "bar");
}

TEST_F(SettingsTest, RepeatedSavesDoNotEncipherThePasswordTwice)
{
    auto module = createModule();
    change(*module, "MemberPassword", "demo");
    module->SaveSettings();
    // A second save must not encipher the already enciphered text again. Otherwise the reopened
    // module would read cipher text instead of demo.
    module->SaveSettings();
    auto reopened = createModule();
    EXPECT_EQ(reopened->TableSettings->asString("MemberPassword"), "demo");
}

TEST_F(SettingsTest, FailedWriteKeepsTheChangeInMemory)
{
    auto module = createModule();
    // A folder in place of the file makes every write fail.
    ASSERT_TRUE(QDir(folder.path()).mkdir("Setting.json"));
    change(*module, "UserName", "stagiair");
    change(*module, "MemberPassword", "demo");
    module->SaveSettings();
    // The failed write leaves the edited values, plain password included, and returns the table to
    // Browse.
    EXPECT_EQ(module->TableSettings->asString("UserName"), "stagiair");
    EXPECT_EQ(module->TableSettings->asString("MemberPassword"), "demo");
    EXPECT_EQ(module->TableSettings->state(), DataSetState::Browse);
}

// File content the loader cannot use at all: text that is not valid JSON, an empty file, a JSON
// array, or binary bytes.
struct BrokenFileCase {
    const char *description;
    QByteArray content;
};

void PrintTo(const BrokenFileCase &c, std::ostream *os)
{
    *os << c.description;
}

class BrokenSettingsFileTest : public SettingsTest, public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(BrokenSettingsFileTest, IsDeletedAndTheDefaultsAreUsed)
{
    writeSettingsFile(GetParam().content);
    auto module = createModule();
    // The unusable file is removed on load, so the next start also begins from defaults.
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
    expectDefaults(*module->TableSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BrokenSettingsFileTest,
    ::testing::Values(BrokenFileCase{"broken JSON", "{\"MemberName\": \"DEMO\""},
                      BrokenFileCase{"empty file", ""},
                      BrokenFileCase{"array instead of object", "[{\"MemberName\": \"DEMO\"}]"},
                      BrokenFileCase{"binary garbage", QByteArray("\x00\xff\x13\x37", 4)}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST_F(SettingsTest, UnreadableOrMissingMembersFallBackToTheirDefaultAlone)
{
    // SplitterSummarySize holds text where a number belongs, and Unknown names no setting. Only
    // those members fall back; the good members are kept and the file stays in place.
    writeSettingsFile(R"({"MemberName": "DEMO", "SplitterSummarySize": "breed", "UseLAN": true, "Unknown": 1})");
    auto module = createModule();
    EXPECT_TRUE(QFileInfo::exists(settingsPath()));
    EXPECT_EQ(module->TableSettings->asString("MemberName"), "DEMO");
    EXPECT_TRUE(module->TableSettings->asBoolean("UseLAN"));
    EXPECT_EQ(module->TableSettings->asInteger("SplitterSummarySize"), 300);
    EXPECT_EQ(module->TableSettings->asString("PrinterIpPort"), "9100");
}

TEST_F(SettingsTest, PasswordThatDoesNotDecipherReadsAsEmpty)
{
    // Base64 text that is not a valid cipher text makes deciphering fail. The password then reads
    // as empty while the other members still load.
    writeSettingsFile(R"({"MemberName": "DEMO", "MemberPassword": "bm90IGEgY2lwaGVy"})");
    auto module = createModule();
    EXPECT_EQ(module->TableSettings->asString("MemberName"), "DEMO");
    EXPECT_EQ(module->TableSettings->asString("MemberPassword"), "");
}

TEST_F(SettingsTest, PasswordOfAnotherPassphraseReadsAsEmpty)
{
    // Enciphered with a passphrase other than the configured one, so deciphering fails and the
    // password reads as empty.
    writeSettingsFile(QJsonDocument(QJsonObject{{"MemberPassword", SettingsCipher::encrypt("demo", "anders!!")}}).toJson());
    auto module = createModule();
    EXPECT_EQ(module->TableSettings->asString("MemberPassword"), "");
}

// ---------------------------------------------------------------- grid layouts

class AppSettingsTest : public SettingsTest {
protected:
    // Grid layouts go to their own file, beside Setting.json.
    QString appSettingsPath() const { return folder.filePath(QStringLiteral("SettingApp.json")); }

    // Each entry is Id, PropertyName, Value. The euro sign and the comma in 80,5 check that the
    // texts are kept exactly.
    const QList<TAppSetting> orderColumns{{"Titel", "Visible", "120"},
                                          {"Prijs \u20ac", "Visible", "80,5"},
                                          {"Aanvang", "Visible", "64"}};
};

TEST_F(AppSettingsTest, LayoutsSurviveARestartInOrder)
{
    {
        auto module = createModule();
        module->SaveAppSettings("gridOrder", orderColumns);
        module->SaveAppSettings("gridShows", {{"Datum", "Visible", "90"}});
    }
    auto module = createModule();
    EXPECT_EQ(module->LoadAppSettings("gridOrder"), orderColumns);
    EXPECT_EQ(module->LoadAppSettings("gridShows"), (QList<TAppSetting>{{"Datum", "Visible", "90"}}));
    // An unknown grid gives an empty list, not an error.
    EXPECT_TRUE(module->LoadAppSettings("gridUnknown").isEmpty());
}

TEST_F(AppSettingsTest, FileIsAsciiKeyedByGridAndOwnerOnly)
{
    auto module = createModule();
    module->SaveAppSettings("gridOrder", orderColumns);
    QFile file(appSettingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Every byte is below 128, so the euro sign must be stored escaped, yet it still reads back as
    // the same character.
    EXPECT_TRUE(std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 128; }));
    const QJsonObject stored = QJsonDocument::fromJson(bytes).object();
    ASSERT_TRUE(stored.value("gridOrder").isArray());
    EXPECT_EQ(stored.value("gridOrder").toArray().at(1).toObject().value("Id").toString(), "Prijs \u20ac");
    EXPECT_EQ(fileMode(appSettingsPath()), 0600);
}

TEST_F(AppSettingsTest, SavingAGridAgainReplacesItsLayout)
{
    auto module = createModule();
    module->SaveAppSettings("gridOrder", orderColumns);
    module->SaveAppSettings("gridOrder", {{"Titel", "Visible", "200"}});
    // TableAppSettings holds one record for the grid, which is replaced rather than added to.
    EXPECT_EQ(module->TableAppSettings->recordCount(), 1);
    auto reopened = createModule();
    EXPECT_EQ(reopened->LoadAppSettings("gridOrder"), (QList<TAppSetting>{{"Titel", "Visible", "200"}}));
}

TEST_F(AppSettingsTest, SavingKeepsTheLayoutsOfOtherGridsFromTheFile)
{
    {
        auto module = createModule();
        module->SaveAppSettings("gridShows", {{"Datum", "Visible", "90"}});
    }
    auto module = createModule();
    // Saving gridOrder must keep gridShows, which this module only knows from the file it read at
    // start.
    module->SaveAppSettings("gridOrder", orderColumns);
    auto reopened = createModule();
    EXPECT_EQ(reopened->LoadAppSettings("gridShows").size(), 1);
    EXPECT_EQ(reopened->LoadAppSettings("gridOrder").size(), 3);
}

TEST_F(AppSettingsTest, BrokenFileIsDeletedAndGivesNoLayouts)
{
    QFile file(appSettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A JSON text cut off inside the array.
    file.write("{\"gridOrder\": [");
    file.close();
    auto module = createModule();
    EXPECT_TRUE(module->LoadAppSettings("gridOrder").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(appSettingsPath()));
}

TEST_F(AppSettingsTest, EntriesWithoutIdAreSkippedAndMissingTextsAreEmpty)
{
    QFile file(appSettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first entry lacks Id and is skipped. The second has no PropertyName and a numeric Value,
    // which is read as the text 120. The 7 is not an object and is skipped, and gridBad is not an
    // array so it gives nothing.
    file.write(R"({"gridOrder": [{"PropertyName": "Visible", "Value": "1"}, {"Id": "Titel", "Value": 120}, 7],
                   "gridBad": "not an array"})");
    file.close();
    auto module = createModule();
    EXPECT_EQ(module->LoadAppSettings("gridOrder"), (QList<TAppSetting>{{"Titel", "", "120"}}));
    EXPECT_TRUE(module->LoadAppSettings("gridBad").isEmpty());
}

} // namespace
