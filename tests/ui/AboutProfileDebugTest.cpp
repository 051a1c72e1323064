/*
 * Widget tests for the about dialog, the profile form and the debug form. Each test opens a form
 * against real data modules, with timers stepped by hand and message boxes scripted. The about
 * test fixes the clock and catches every URL the dialog opens. ProfileTest gives a settings module
 * a temporary folder and reads the saved settings file back after each action. DebugFormTest logs
 * a till in against the fake server and then checks that the form's grids show the module's tables
 * while keeping out its token and passwords.
 */
#include "DemoResources.h"
#include "core/AppConfig.h"
#include "core/Helpers.h"
#include "core/RestRedaction.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "core/Utils.h"
#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "ui/uFormAbout.h"
#include "ui/uFormDebug.h"
#include "ui/uFormProfile.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::HostForm;
using testsupport::waitUntil;

namespace {

// ------------------------------------------------------------------------------ about

TEST(AboutDialog, ShowsVersionAndYearAndOpensTheTwoPages)
{
    // Timers are stepped by hand and the clock is fixed, so the notice's year and any busy timers
    // do not depend on when the test runs.
    testsupport::ManualTimers timers;
    ScopedFixedClock clock(QDateTime(QDate(2031, 5, 4), QTime(10, 0)));
    HostForm host;
    auto *about = TFormBase::CreateModalSubForm<TfrmAbout>(host.get());
    QStringList opened;
    // Replaces the dialog's URL opener so a click only records the link and reports success, and
    // no browser starts.
    about->OpenUrl = [&](const QString &url) {
        opened.append(url);
        return true;
    };
    about->show();

    EXPECT_EQ(about->Caption(), QStringLiteral("Over Veltrix"));
    EXPECT_EQ(about->lblHeading->text(),
              QStringLiteral("Veltrix, het kassasysteem ontworpen voor gemak, snelheid,en veiligheid."));
    EXPECT_EQ(about->lblVersion->text(), QStringLiteral("Versie: ") + GetAppVersionText());
    EXPECT_TRUE(about->lblNotice->text().contains(QStringLiteral("2031")));
    EXPECT_TRUE(about->btnYes->isVisible());
    EXPECT_FALSE(about->btnNo->isVisible());

    about->btnReleaseNotes->click();
    about->btnRemoteSupport->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/article/217-2021-kassa-updates")));
    EXPECT_TRUE(opened[1].contains(QStringLiteral("/sos/packages/download/")));

    // Clicking yes closes the dialog, which frees itself with deleteLater. The QPointer turns null
    // only after the deferred deletes have run.
    QPointer<TfrmAbout> guard(about);
    about->btnYes->click();
    testsupport::processDeferredDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(host->IsFormModalMaskShown());
}

// ------------------------------------------------------------------------------ profile

// A settings module in a folder of its own, and a main module whose member record says
// whether the member has ticket categories.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from a default config, so no setting from an earlier test leaks into this one.
        setAppConfig(AppConfig());
        ASSERT_TRUE(folder.isValid());
        helper = std::make_unique<TdmHelper>(folder.path());
        main = std::make_unique<TdmMain>();
    }
    void TearDown() override
    {
        // The main module is dropped before the settings module, the reverse of the order SetUp
        // builds them in.
        main.reset();
        helper.reset();
    }

    void Setting(const QString &field, const QVariant &value)
    {
        // Every value is posted to the settings table and then saved, so Stored() sees it in the
        // file at once.
        ASSERT_TRUE(helper->TableSettings->edit());
        ASSERT_TRUE(helper->TableSettings->setValue(field, value));
        ASSERT_TRUE(helper->TableSettings->post());
        helper->SaveSettings();
    }
    void MemberHasCategories(bool has)
    {
        MemTable *member = main->TableMember;
        // The member table is reopened before one record is appended, with only
        // HasTicketCategories set.
        member->close();
        member->open();
        member->append();
        ASSERT_TRUE(member->setValue(QStringLiteral("HasTicketCategories"), has));
        ASSERT_TRUE(member->post());
    }
    // What Setting.json holds now.
    QJsonObject Stored() const
    {
        QFile file(helper->SettingsFileName());
        file.open(QIODevice::ReadOnly);
        // An unreadable or missing file gives an empty object, so each lookup then returns an
        // empty value.
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    TfrmProfile *Open()
    {
        auto *profile = TFormBase::CreateModalSubForm<TfrmProfile>(host.get());
        profile->show();
        return profile;
    }

    testsupport::ManualTimers timers;
    QTemporaryDir folder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> main;
    HostForm host;
};

TEST_F(ProfileTest, ShowsTheStoredPreferencesAndSavesNothingByOpening)
{
    Setting(QStringLiteral("UserChosenTheme"), QStringLiteral("sbLightDoradud"));
    Setting(QStringLiteral("VisitorLoadShowSummaryUndocked"), true);
    Setting(QStringLiteral("ShowListHoursInPast"), 5);
    // The file is read back through QJsonDocument before and after, so the test compares content
    // and not the byte layout.
    const QByteArray fileBefore = QJsonDocument(Stored()).toJson();

    TfrmProfile *profile = Open();

    EXPECT_EQ(profile->Caption(), QStringLiteral("Wijzig hier uw voorkeuren"));
    EXPECT_EQ(profile->btnYes->text(), QStringLiteral("Sluiten"));
    EXPECT_FALSE(profile->btnNo->isVisible());
    EXPECT_TRUE(profile->btnThemeLight->isChecked());
    EXPECT_FALSE(profile->btnThemeDark->isChecked());
    EXPECT_TRUE(profile->btnSummaryLarge->isChecked());
    EXPECT_FALSE(profile->btnSummarySmall->isChecked());
    // The hours spin box shows the stored 5 and is limited to the range 0 to 24.
    EXPECT_EQ(profile->nbHoursInPast->value(), 5);
    EXPECT_EQ(profile->nbHoursInPast->minimum(), 0);
    EXPECT_EQ(profile->nbHoursInPast->maximum(), 24);
    EXPECT_EQ(QJsonDocument(Stored()).toJson(), fileBefore);
}

TEST_F(ProfileTest, AnUnknownStoredThemePressesNeitherThemeButton)
{
    // A theme name that neither button stands for must leave both buttons unchecked; the form does
    // not fall back to either theme.
    Setting(QStringLiteral("UserChosenTheme"), QStringLiteral("sbPurple"));
    TfrmProfile *profile = Open();
    EXPECT_FALSE(profile->btnThemeLight->isChecked());
    EXPECT_FALSE(profile->btnThemeDark->isChecked());
}

struct CategoryCase {
    const char *description;
    bool memberHasCategories;
    int categoryViewMode;
    bool rowEnabled;
    bool left;
    bool asButton;
};

// Lets GoogleTest print a failing case by its description instead of its raw bytes.
void PrintTo(const CategoryCase &c, std::ostream *os)
{
    *os << c.description;
}

class ProfileCategoryTest : public ProfileTest, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(ProfileCategoryTest, TheCategoryRowFollowsTheMemberAndTheMode)
{
    const CategoryCase &c = GetParam();
    MemberHasCategories(c.memberHasCategories);
    Setting(QStringLiteral("CategoryViewMode"), c.categoryViewMode);

    TfrmProfile *profile = Open();

    EXPECT_EQ(profile->LayoutCategory->isEnabled(), c.rowEnabled);
    EXPECT_EQ(profile->btnCategoryLeft->isChecked(), c.left);
    EXPECT_EQ(profile->btnCategoryButton->isChecked(), c.asButton);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ProfileCategoryTest,
    ::testing::Values(CategoryCase{"categories at the left", true, 1, true, true, false},
                      CategoryCase{"categories as buttons", true, 2, true, false, true},
                      CategoryCase{"any other mode counts as buttons", true, 0, true, false, true},
                      CategoryCase{"no categories whatever the mode", false, 1, false, false, false}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST_F(ProfileTest, EveryChangeIsSavedAtOnce)
{
    MemberHasCategories(true);
    Setting(QStringLiteral("CategoryViewMode"), 1);
    TfrmProfile *profile = Open();
    int profileChanges = 0;
    // Only category changes count as profile changes: the count goes to 1 and then 2, and the
    // later summary and hours changes leave it at 2.
    profile->OnProfileChange = [&] { ++profileChanges; };

    profile->btnCategoryButton->click();
    EXPECT_EQ(Stored().value(QStringLiteral("CategoryViewMode")).toInt(), 2);
    EXPECT_EQ(profileChanges, 1);
    profile->btnCategoryLeft->click();
    EXPECT_EQ(Stored().value(QStringLiteral("CategoryViewMode")).toInt(), 1);
    EXPECT_EQ(profileChanges, 2);

    profile->btnSummaryLarge->click();
    EXPECT_TRUE(Stored().value(QStringLiteral("VisitorLoadShowSummaryUndocked")).toBool());
    profile->btnSummarySmall->click();
    EXPECT_FALSE(Stored().value(QStringLiteral("VisitorLoadShowSummaryUndocked")).toBool());

    // Setting the spin box in code also saves the value, with no click needed.
    profile->nbHoursInPast->setValue(7);
    EXPECT_EQ(Stored().value(QStringLiteral("ShowListHoursInPast")).toInt(), 7);
    EXPECT_EQ(profileChanges, 2);
}

TEST_F(ProfileTest, ChoosingAThemeRestylesTheProgramAndIsKeptForTheNextStart)
{
    TfrmProfile *profile = Open();

    profile->btnThemeLight->click();
    EXPECT_EQ(Stored().value(QStringLiteral("UserChosenTheme")).toString(), QStringLiteral("sbLightDoradud"));
    EXPECT_EQ(qApp->styleSheet(), helper->StyleSheetText(helper->sbLightDoradud));
    EXPECT_FALSE(IsDarkStyle);
    // The chosen style book is compared by address, so it must be the helper's own sbLightDoradud
    // object and not a copy.
    EXPECT_EQ(&helper->ChosenStyleBook(), &helper->sbLightDoradud);

    profile->btnThemeDark->click();
    EXPECT_EQ(Stored().value(QStringLiteral("UserChosenTheme")).toString(), QStringLiteral("sbDarkDoradud"));
    EXPECT_EQ(qApp->styleSheet(), helper->StyleSheetText(helper->sbDarkDoradud));
    EXPECT_TRUE(IsDarkStyle);
}

// ------------------------------------------------------------------------------ debug form

TEST(SecretNames, CoverTheMembersAndHeadersThatCarrySecrets)
{
    // The lists show exact-name matching: "Token" and "token" are secret, but "TokenType" and
    // "PasswordHint2" are not, even though they contain a secret word.
    for (const char *name : {"Token", "token", "Password", "PrePittedPassWord", "AdyenApiKey", "pw", "UserPW",
                             "authorization"})
        EXPECT_TRUE(IsSecretName(QLatin1String(name))) << name;
    for (const char *name : {"Name", "Username", "m", "TilloraId", "PasswordHint2", "TokenType"})
        EXPECT_FALSE(IsSecretName(QLatin1String(name))) << name;
}

// A logged-in till: the member record holds the bearer token, the client sends the scrambled
// passwords and the token in its headers.
class DebugFormTest : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        ASSERT_TRUE(settingsFolder.isValid());
        AppConfig config;
        // The client trusts the test certificate authority's ca.pem from the certificate folder,
        // so the fake server's certificate passes.
        config.Folder = testsupport::certDir();
        config.TrustedCertificateFile = QStringLiteral("ca.pem");
        setAppConfig(config);
        helper = std::make_unique<TdmHelper>(settingsFolder.path());
        module = std::make_unique<TdmMain>();
        module->RESTClientMain->setBaseUrl(server->baseUrl().toString());
        module->ServerMarkerFolder = settingsFolder.path();

        std::optional<bool> member;
        // The member logs in first and the account user after. Each callback only sets an
        // optional, and waitUntil runs the event loop until that optional is set.
        module->LoginAndSetMember(QStringLiteral("DEMO"), QStringLiteral("demo"), [&](bool ok) { member = ok; });
        ASSERT_TRUE(waitUntil([&] { return member.has_value(); }));
        ASSERT_TRUE(*member);
        // Selects the till record with id 19 before the user logs in.
        ASSERT_TRUE(module->TableTilloras->locate(QStringLiteral("id"), 19));
        std::optional<bool> user;
        module->LoginAccountUser(QStringLiteral("kassa"), QStringLiteral("kassa"),
                                 [&](bool ok, const QString &) { user = ok; });
        ASSERT_TRUE(waitUntil([&] { return user.has_value(); }));
        ASSERT_TRUE(*user);
    }
    void TearDown() override
    {
        // form is a QPointer: null if no test made one. It is deleted before the module whose
        // tables it shows.
        delete form;
        module.reset();
        helper.reset();
        setAppConfig(AppConfig());
        FakeServerFixture::TearDown();
    }

    // Every column caption, and every cell text, of every grid of the form.
    QStringList Captions() const
    {
        QStringList captions;
        for (const TTLGrid *grid : form->findChildren<TTLGrid *>())
            for (int column = 0; column < grid->ColumnCount(); ++column)
                captions.append(grid->ColumnCaption(column));
        return captions;
    }
    QStringList Cells() const
    {
        QStringList texts;
        for (const TTLGrid *grid : form->findChildren<TTLGrid *>())
            for (int column = 0; column < grid->ColumnCount(); ++column)
                for (int row = 0; row < grid->RowCount(); ++row)
                    texts.append(grid->CellText(column, row));
        return texts;
    }

    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    QPointer<TfrmDebug> form;
};

TEST_F(DebugFormTest, ShowsTheModulesTablesButNoSecret)
{
    const QString token = server->state().member.bearerToken;
    const QString scrambledMemberPassword = module->RESTClientMain->header(QStringLiteral("pw"));
    // Both secrets must be non-empty, or the contains checks below would not be looking for real
    // values.
    ASSERT_FALSE(token.isEmpty());
    ASSERT_FALSE(scrambledMemberPassword.isEmpty());
    ASSERT_EQ(module->TableMember->asString(QStringLiteral("Token")), token);

    form = new TfrmDebug;
    form->show();

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Debug"));
    // The tables are there, with their data.
    const TTLGrid *members = form->GridOf(module->TableMember);
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->RowCount(), 1);
    EXPECT_GE(members->ColumnOfCaption(QStringLiteral("Name")), 0);
    ASSERT_NE(form->GridOf(module->TableTilloras), nullptr);
    EXPECT_EQ(form->GridOf(module->TableTilloras)->RowCount(), module->TableTilloras->recordCount());
    // The order lines grouped as the order panel shows them, beside the lines themselves.
    EXPECT_NE(form->GridOf(module->vqOrderDetailsGrouped), nullptr);
    EXPECT_GT(form->GridClientHeaders->RowCount(), 0);

    const QStringList cells = Cells();
    // More than 50 cells shows the grids really hold data, so finding no secret in them means
    // something.
    EXPECT_GT(cells.size(), 50);
    for (const QString &text : cells) {
        EXPECT_FALSE(text.contains(token)) << text.toStdString();
        EXPECT_FALSE(text.contains(scrambledMemberPassword)) << text.toStdString();
    }
    for (const QString &caption : Captions())
        EXPECT_FALSE(IsSecretName(caption)) << "a secret column: " << caption.toStdString();
    // The secret headers are listed with their value masked.
    const TTLGrid *headers = form->GridClientHeaders;
    bool sawAuthorization = false;
    for (int row = 0; row < headers->RowCount(); ++row) {
        // Every header the redaction rules count as secret must show RedactedMark in its value
        // column, and Authorization must be among them.
        if (IsSecretHeader(headers->CellText(0, row))) {
            EXPECT_EQ(headers->CellText(1, row), RedactedMark());
            sawAuthorization |= headers->CellText(0, row) == QStringLiteral("Authorization");
        }
    }
    EXPECT_TRUE(sawAuthorization);
}

TEST_F(DebugFormTest, ATableThatGainsASecretFieldLaterStillHidesIt)
{
    form = new TfrmDebug;
    MemTable later(QStringLiteral("Later"));
    TTLGrid *grid = form->AddTable(QStringLiteral("Later"), &later);
    ASSERT_NE(grid, nullptr);
    // A grid for a table with no fields starts with no columns.
    EXPECT_EQ(grid->ColumnCount(), 0);

    // Filling the table afterwards adds the fields. The grid must follow, showing Name but giving
    // -1 for Password and AdyenApiKey, and no cell may hold their values.
    ASSERT_TRUE(later.fillFromJson(QByteArray(R"([{"Name":"Piet","Password":"geheim","AdyenApiKey":"AQE-key"}])"), {}));

    EXPECT_GE(grid->ColumnOfCaption(QStringLiteral("Name")), 0);
    EXPECT_EQ(grid->ColumnOfCaption(QStringLiteral("Password")), -1);
    EXPECT_EQ(grid->ColumnOfCaption(QStringLiteral("AdyenApiKey")), -1);
    EXPECT_EQ(grid->CellText(grid->ColumnOfCaption(QStringLiteral("Name")), 0), QStringLiteral("Piet"));
    for (const QString &text : Cells()) {
        EXPECT_FALSE(text.contains(QStringLiteral("geheim")));
        EXPECT_FALSE(text.contains(QStringLiteral("AQE-key")));
    }
}

TEST_F(DebugFormTest, TheRankAndOrderLineButtonsWorkOnTheMainModule)
{
    form = new TfrmDebug;
    module->TableRanks->close();
    // The rank button reopens the ranks table that was closed just before.
    form->btnEnableRank->click();
    EXPECT_TRUE(module->TableRanks->isActive());

    form->btnRe_enableDataSet->click();
    EXPECT_TRUE(module->TableOrderDetails->isActive());
    EXPECT_EQ(module->TableOrderDetails->state(), DataSetState::Insert);
    // Cancels the insert the button left open, so no record is left in insert state for TearDown.
    module->TableOrderDetails->cancel();
}

} // namespace
