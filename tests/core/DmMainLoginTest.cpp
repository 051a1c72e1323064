#include "DemoLoginData.h"
#include "DemoResources.h"
#include "LoginResources.h"
#include "core/AppConfig.h"
#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

using testsupport::waitUntil;

namespace {

// A name server double that answers from the event loop.
class ScriptedResolver : public IDnsResolver {
public:
    explicit ScriptedResolver(TDnsAnswer answer, int *lookups) : m_answer(std::move(answer)), m_lookups(lookups) {}
    void lookup(const QString &, std::function<void(const TDnsAnswer &)> done) override
    {
        ++*m_lookups;
        m_done = std::move(done);
        QTimer::singleShot(0, [this] {
            if (auto done = std::exchange(m_done, nullptr))
                done(m_answer);
        });
    }
    void cancel() override { m_done = nullptr; }

private:
    TDnsAnswer m_answer;
    int *m_lookups;
    std::function<void(const TDnsAnswer &)> m_done;
};

// The main data module against the fake server, with a settings module in a folder of its own.
class DmMainLoginTest : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        ASSERT_TRUE(settingsFolder.isValid());
        // The module trusts the fake server only through the configured certificate file.
        AppConfig config;
        config.Folder = testsupport::certDir();
        config.TrustedCertificateFile = QStringLiteral("ca.pem");
        setAppConfig(config);
        helper = std::make_unique<TdmHelper>(settingsFolder.path());
        module = std::make_unique<TdmMain>();
        module->RESTClientMain->setBaseUrl(server->baseUrl().toString());
        module->ServerMarkerFolder = settingsFolder.path();
        resultSubscription = TMsg::Subscribe<TServerResult>([this](const TServerResult &r) { lastResult = r; });
    }

    void TearDown() override
    {
        module.reset();
        helper.reset();
        setAppConfig(AppConfig());
        FakeServerFixture::TearDown();
    }

    bool loginMember(const QString &name, const QString &password)
    {
        std::optional<bool> success;
        module->LoginAndSetMember(name, password, [&](bool ok) { success = ok; });
        EXPECT_TRUE(waitUntil([&] { return success.has_value(); }));
        return success.value_or(false);
    }

    std::pair<bool, QString> loginUser(int tillId, const QString &name, const QString &password)
    {
        // The login dialog positions the chosen till before the user login.
        EXPECT_TRUE(module->TableTilloras->locate(QStringLiteral("id"), tillId));
        std::optional<std::pair<bool, QString>> outcome;
        module->LoginAccountUser(name, password, [&](bool ok, const QString &message) { outcome = {ok, message}; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(std::pair<bool, QString>{false, QStringLiteral("no answer")});
    }

    TServerResult preLoad()
    {
        std::optional<TServerResult> result;
        module->PreLoad([&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    void loginAll()
    {
        ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
        ASSERT_TRUE(loginUser(19, QStringLiteral("kassa"), QStringLiteral("kassa")).first);
        ASSERT_FALSE(preLoad().HasError());
    }

    void setting(const QString &field, const QVariant &value)
    {
        ASSERT_TRUE(helper->TableSettings->edit());
        ASSERT_TRUE(helper->TableSettings->setValue(field, value));
        ASSERT_TRUE(helper->TableSettings->post());
        helper->SaveSettings();
    }

    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    std::optional<TServerResult> lastResult;
    int resultSubscription = 0;
};

// ---- server choice through the module ----------------------------------------------------

TEST_F(DmMainLoginTest, LanServerFromTheSettingsCarriesTheWholeLogin)
{
    setting(QStringLiteral("UseLAN"), true);
    setting(QStringLiteral("LAN_SERVER_SELECTED"), QStringLiteral("127.0.0.1:%1").arg(server->port()));
    module->RESTClientMain->setBaseUrl(QStringLiteral("https://localhost:1"));
    bool chosen = false;
    module->UpdateRestBaseConnection([&] { chosen = true; });
    ASSERT_TRUE(chosen) << "no lookup is needed for a LAN server";
    EXPECT_EQ(module->RESTClientMain->baseUrl(), QStringLiteral("https://127.0.0.1:%1").arg(server->port()));
    EXPECT_TRUE(module->RESTClientMain->peerVerifyName().isEmpty());
    EXPECT_EQ(module->RESTClientMain->trustedCertificateFile(), QDir(testsupport::certDir()).filePath("ca.pem"));

    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    EXPECT_EQ(server->lastRequest().header("Lan"), "True");
}

TEST_F(DmMainLoginTest, ProductionAddressIsResolvedRememberedAndUsedWhenDnsIsDown)
{
    int lookups = 0;
    TDnsAnswer good;
    good.Records = {{TDnsRecord::Kind::A, QStringLiteral("1.2.3.4")}};
    module->SetDnsResolver(std::make_unique<ScriptedResolver>(good, &lookups));
    bool chosen = false;
    module->UpdateRestBaseConnection([&] { chosen = true; });
    ASSERT_TRUE(waitUntil([&] { return chosen; }));
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(module->RESTClientMain->baseUrl(), QStringLiteral("https://1.2.3.4"));
    EXPECT_EQ(module->RESTClientMain->peerVerifyName(), appConfig().ProductionHost);
    // Remembered in the settings file, not only in memory.
    TdmHelper reread(settingsFolder.path());
    EXPECT_EQ(reread.TableSettings->asString(QStringLiteral("LastSuccesRestBaseUrl")), QStringLiteral("1.2.3.4"));

    TDnsAnswer down;
    down.LookupStatus = TDnsAnswer::Status::Failed;
    module->SetDnsResolver(std::make_unique<ScriptedResolver>(down, &lookups));
    module->RESTClientMain->setBaseUrl(QString());
    chosen = false;
    module->UpdateRestBaseConnection([&] { chosen = true; });
    ASSERT_TRUE(waitUntil([&] { return chosen; }));
    EXPECT_EQ(module->RESTClientMain->baseUrl(), QStringLiteral("https://1.2.3.4"));
    EXPECT_EQ(module->RESTClientMain->peerVerifyName(), appConfig().ProductionHost);
}

TEST_F(DmMainLoginTest, BothMarkerFilesChooseTheReleaseCandidateWithoutLookup)
{
    int lookups = 0;
    module->SetDnsResolver(std::make_unique<ScriptedResolver>(TDnsAnswer{}, &lookups));
    for (const char *marker : {"TO-BETA-SERVER.txt", "TO-RC-SERVER.txt"}) {
        QFile file(QDir(settingsFolder.path()).filePath(QString::fromLatin1(marker)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    bool chosen = false;
    module->UpdateRestBaseConnection([&] { chosen = true; });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(module->RESTClientMain->baseUrl(), QStringLiteral("https://") + appConfig().RcHost);
    EXPECT_EQ(ServerHost, appConfig().RcHost);
}

// ---- member login ------------------------------------------------------------------------

TEST_F(DmMainLoginTest, MemberLoginFillsMemberTillsAndWalletTypesAndSetsTheToken)
{
    ASSERT_TRUE(loginMember(QStringLiteral(" DEMO "), QStringLiteral(" demo ")));

    const RecordedRequest request = server->lastRequest();
    EXPECT_EQ(request.path, "Loginmember");
    EXPECT_EQ(request.header("m"), "DEMO");
    EXPECT_EQ(request.header("c"), "nl-NL");
    EXPECT_EQ(request.header("Lan"), "False");
    // Scrambled: five filler characters at each end around the XOR-ed password.
    EXPECT_EQ(request.header("pw").size(), 4 + 10);
    EXPECT_NE(request.header("pw").mid(5, 4), "demo");
    EXPECT_EQ(UnscramblePassword(request.header("pw"), appConfig().PasswordScrambleKey), "demo");
    EXPECT_FALSE(request.hasHeader("Authorization"));

    ASSERT_EQ(module->TableMember->recordCount(), 1);
    EXPECT_EQ(module->TableMember->asString("Name"), "Theater De Demo");
    EXPECT_TRUE(module->TableMember->asBoolean("HasRoommap"));
    EXPECT_EQ(module->TableMember->asInteger("AutomaticReservationProductId"), 305);
    EXPECT_EQ(module->TableTilloras->recordCount(), 3);
    ASSERT_TRUE(module->TableTilloras->locate("id", 18));
    EXPECT_TRUE(module->TableTilloras->asBoolean("hasPinTerminal"));
    EXPECT_EQ(module->TablePaytypesWallet->recordCount(), 2);
    EXPECT_EQ(module->RESTClientMain->header("Authorization"), "Bearer demo-bearer-token-5f1c2a");

    // Every later request carries the token.
    ASSERT_FALSE(preLoad().HasError());
    EXPECT_EQ(server->lastRequest().header("Authorization"), "Bearer demo-bearer-token-5f1c2a");
}

QStringList *capturedWarnings = nullptr;

void captureWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && capturedWarnings)
        capturedWarnings->append(text);
}

// The member record names each field once: a second spelling of a name is refused with a
// warning at every start, and the two spellings could be read with different values.
TEST_F(DmMainLoginTest, TheMemberTableNamesEachFieldOnceAndTheLoginFillsIt)
{
    server->state().member.options.insert(QStringLiteral("UseNewGenderField"), true);
    QStringList warnings;
    capturedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    module.reset();
    module = std::make_unique<TdmMain>();
    module->RESTClientMain->setBaseUrl(server->baseUrl().toString());
    module->ServerMarkerFolder = settingsFolder.path();
    const bool loggedIn = loginMember(QStringLiteral("DEMO"), QStringLiteral("demo"));
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    ASSERT_TRUE(loggedIn);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();

    QStringList names;
    for (int i = 0; i < module->TableMember->fieldCount(); ++i)
        names.append(module->TableMember->fieldDef(i).name.toLower());
    EXPECT_EQ(names.count(QStringLiteral("usenewgenderfield")), 1);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), module->TableMember->fieldCount());
    EXPECT_TRUE(module->TableMember->asBoolean(QStringLiteral("UseNewGenderField")));
}

TEST_F(DmMainLoginTest, APasswordWithAnXLogsInThoughScramblingTurnsItIntoDel)
{
    // With the scrambling key 7, "x" becomes DEL: it travels URL-encoded as %7F.
    server->state().member.password = QStringLiteral("xenon");
    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("xenon")));
    EXPECT_TRUE(server->lastRequest().rawHeader("pw").contains("%7F"));

    for (FakeUser &user : server->state().users)
        if (user.userName == QLatin1String("kassa"))
            user.password = QStringLiteral("box");
    ASSERT_TRUE(module->TableTilloras->locate("id", 18));
    std::optional<bool> account;
    module->LoginAccountUser(QStringLiteral("kassa"), QStringLiteral("box"),
                             [&](bool ok, const QString &) { account = ok; });
    ASSERT_TRUE(waitUntil([&] { return account.has_value(); }));
    EXPECT_TRUE(*account);
}

TEST_F(DmMainLoginTest, WrongMemberPasswordGives401AndFinishedFalse)
{
    EXPECT_FALSE(loginMember(QStringLiteral("DEMO"), QStringLiteral("fout")));
    ASSERT_TRUE(lastResult.has_value());
    EXPECT_EQ(lastResult->StatusCode, 401);
    EXPECT_EQ(lastResult->NotificationType, TNotificationType::ErrorPopup);
    EXPECT_EQ(lastResult->Message, "De login gegevens zijn niet correct.");
    EXPECT_TRUE(module->RESTClientMain->header("Authorization").isEmpty());
    EXPECT_EQ(module->RESTClientMain->header("m"), "DEMO");
    EXPECT_TRUE(module->TableTilloras->isEmpty());
    EXPECT_FALSE(module->TableTilloras->controlsDisabled());
}

TEST_F(DmMainLoginTest, AnswerWithoutTokenIsNoLogin)
{
    server->route("GET", "Loginmember", [](const FakeRequest &) {
        return FakeResponse::envelope(4, {}, {{"clientMemberEnt", QJsonObject{{"Name", "Zonder token"}}}});
    });
    EXPECT_FALSE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    EXPECT_TRUE(module->RESTClientMain->header("Authorization").isEmpty());
}

// A misshapen member answer is no login, and replaces nothing: the member and the tills of the
// last login stay, and the cashier reads why in Dutch.
TEST_F(DmMainLoginTest, AMisshapenMemberAnswerKeepsTheMemberAndTheTills)
{
    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    const struct {
        const char *name;
        QByteArray body;
    } answers[] = {
        {"a list", "[1,2,3]"},
        {"a number", "42"},
        {"a text for a number", R"({"notification":4,"token":"t","clientMemberEnt":{"Name":"X","AutomaticReservationProductId":"abc"}})"},
        {"a list for a text", R"({"notification":4,"token":"t","clientMemberEnt":{"Name":["t1","t2"]}})"},
    };
    for (const auto &answer : answers) {
        SCOPED_TRACE(answer.name);
        FakeScript script;
        script.status = 200;
        script.body = answer.body;
        server->script(QStringLiteral("Loginmember"), script);
        EXPECT_FALSE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
        server->clearScripts();
        ASSERT_EQ(module->TableMember->recordCount(), 1);
        EXPECT_EQ(module->TableMember->asString("Name"), "Theater De Demo");
        EXPECT_EQ(module->TableTilloras->recordCount(), 3);
        EXPECT_TRUE(module->MemberLoginFailure.startsWith(
            QStringLiteral("Inloggen bij de server is niet gelukt: Het antwoord van de server op Loginmember kon niet "
                           "worden gelezen")))
            << module->MemberLoginFailure.toStdString();
    }
}

TEST_F(DmMainLoginTest, ResourcesBehindTheLoginRefuseWithoutTheToken)
{
    module->TableTilloras->open();
    ASSERT_TRUE(module->TableTilloras->appendRecord({18, QStringLiteral("Kassa Foyer")}));
    std::optional<std::pair<bool, QString>> outcome;
    module->LoginAccountUser(QStringLiteral("kassa"), QStringLiteral("kassa"),
                             [&](bool ok, const QString &message) { outcome = {ok, message}; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->first);
    EXPECT_EQ(server->lastRequest().status, 401);

    bool done = false;
    module->VisitorHistoryLoad(QDateTime::currentDateTime().addYears(-1), QDateTime::currentDateTime(), QString(),
                               [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(server->lastRequest().path, "GetOrderHistory");
    EXPECT_EQ(server->lastRequest().status, 401);
    EXPECT_FALSE(module->ReqVisitorHistory->isActive() && !module->ReqVisitorHistory->isEmpty());

    // Rows of an earlier answer never survive a refused one.
    module->ReqVisitorHistory->close();
    module->ReqVisitorHistory->open();
    module->ReqVisitorHistory->append();
    module->ReqVisitorHistory->setValue(QStringLiteral("Id"), 4711);
    module->ReqVisitorHistory->post();
    done = false;
    module->VisitorHistoryLoad(QDateTime::currentDateTime().addYears(-1), QDateTime::currentDateTime(), QString(),
                               [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(module->ReqVisitorHistory->isEmpty());
}

// ---- user login --------------------------------------------------------------------------

// The moment the server accepts the user, every request names that user and till: the login's
// own completion (which starts the work) finds the headers switched, and a failed login keeps
// the user it had.
TEST_F(DmMainLoginTest, AnAcceptedUserLoginSpeaksForItsUserAndTillBeforeItsCompletion)
{
    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    ASSERT_TRUE(module->TableTilloras->locate(QStringLiteral("id"), 19));
    std::optional<QPair<QString, QString>> seen;
    module->LoginAccountUser(QStringLiteral("kassa"), QStringLiteral("kassa"), [&](bool ok, const QString &) {
        if (ok)
            seen = {module->RESTClientMain->header(QStringLiteral("AccountId")),
                    module->RESTClientMain->header(QStringLiteral("TilloraId"))};
    });
    ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }));
    EXPECT_EQ(seen->first, QStringLiteral("2"));
    EXPECT_EQ(seen->second, QStringLiteral("19"));

    const auto [ok, message] = loginUser(19, QStringLiteral("manager"), QStringLiteral("wrong"));
    ASSERT_FALSE(ok);
    EXPECT_EQ(module->RESTClientMain->header(QStringLiteral("AccountId")), QStringLiteral("2"));
}

TEST_F(DmMainLoginTest, UserLoginOnTheChosenTillFillsTheRights)
{
    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    const auto [ok, message] = loginUser(19, QStringLiteral(" kassa "), QStringLiteral("kassa"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(message.isEmpty());

    const RecordedRequest request = server->lastRequest();
    EXPECT_EQ(request.path, "LoginAccount");
    EXPECT_EQ(request.header("TilloraId"), "19");
    EXPECT_EQ(request.header("Username"), "kassa");
    EXPECT_EQ(UnscramblePassword(request.header("UserPW"), appConfig().PasswordScrambleKey), "kassa");
    EXPECT_EQ(module->RESTClientMain->header("TilloraId"), "19");
    EXPECT_TRUE(module->TableAccount->RestRequestParams().Value("UserPW").isEmpty())
        << "the scrambled password must not linger after the call";

    EXPECT_EQ(module->TableAccount->asString("name"), "Kees Kassa");
    EXPECT_EQ(module->TableRoles->recordCount(), 3);
    EXPECT_TRUE(module->IsInRole(TRolls::Sale));
    EXPECT_TRUE(module->IsInRole(TRolls::OpnieuwAfhalen));
    EXPECT_FALSE(module->IsInRole(TRolls::Terugboeken));
}

struct UserFailureCase {
    const char *description;
    int tillId;
    const char *user;
    const char *password;
    bool scriptBareRefusal;
    const char *expectedMessage;
};

void PrintTo(const UserFailureCase &c, std::ostream *os)
{
    *os << c.description;
}

class UserLoginFailureTest : public DmMainLoginTest, public ::testing::WithParamInterface<UserFailureCase> {};

TEST_P(UserLoginFailureTest, ReportsTheServersTextOrTheDefault)
{
    const UserFailureCase &c = GetParam();
    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    if (c.scriptBareRefusal)
        server->script("LoginAccount", [] {
            FakeScript s;
            s.status = 401;
            s.body = QByteArray("{}");
            return s;
        }());
    if (c.tillId != 18)
        server->state().tills.removeIf([&](const FakeTill &t) { return t.id == c.tillId; });
    const auto [ok, message] = loginUser(c.tillId, QString::fromUtf8(c.user), QString::fromUtf8(c.password));
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, QString::fromUtf8(c.expectedMessage));
    EXPECT_FALSE(module->IsInRole(TRolls::Sale));
}

INSTANTIATE_TEST_SUITE_P(Cases, UserLoginFailureTest,
    ::testing::Values(
        UserFailureCase{"wrong password", 18, "kassa", "fout", false, "Gebruikersnaam of wachtwoord is onjuist."},
        UserFailureCase{"unknown user", 18, "niemand", "geheim", false, "Gebruikersnaam of wachtwoord is onjuist."},
        UserFailureCase{"till unknown to the server", 20, "bar", "bar", false, "Deze kassa is onbekend."},
        UserFailureCase{"refusal without text", 18, "kassa", "kassa", true, "De gebruikers gegevens zijn niet correct."}),
    [](const ::testing::TestParamInfo<UserFailureCase> &info) {
        return testsupport::caseName(info.index, info.param.description);
    });

// ---- reference tables --------------------------------------------------------------------

TEST_F(DmMainLoginTest, PreLoadFillsTheTwelveTablesAndThePaymentColours)
{
    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    const TServerResult result = preLoad();
    EXPECT_FALSE(result.HasError());

    const QJsonObject context = demoPreloadContext();
    const std::pair<MemTable *, const char *> tables[] = {
        {module->TableBarcodePreChars, "barcodePreChars"}, {module->TableProducts(), "tilloraProducts"},
        {module->TableLocation, "locations"}, {module->TablePaymentTypes, "paymentTypes"},
        {module->TableVisitorChar, "visitorCharacteristic"}, {module->TableSeries, "series"},
        {module->TableTimeSlots, "timeSlots"}, {module->tableGenders, "genders"},
        {module->tableCapGroups, "capacityGroups"}, {module->TablePassProducts, "passProducts"},
        {module->TableExtPinTerminals, "externalPinTerminals"},
    };
    for (const auto &[table, root] : tables) {
        // Counted without the table's own filter: the payment types hide some types until a
        // visitor is loaded.
        MemTable all;
        all.cloneCursor(*table);
        EXPECT_EQ(all.recordCount(), context.value(QLatin1String(root)).toArray().size()) << root;
        EXPECT_FALSE(table->controlsDisabled()) << root;
    }
    // The genres get the choice "no genre" at the top of their sort order.
    EXPECT_EQ(module->TableGenres->recordCount(), context.value("genres").toArray().size() + 1);
    ASSERT_TRUE(module->TableGenres->locate("id", -1));
    EXPECT_EQ(module->TableGenres->asString("name"), " Geen");
    EXPECT_EQ(module->TableGenres->asInteger("sortorder"), -9999);

    MemTable allPaymentTypes;
    allPaymentTypes.cloneCursor(*module->TablePaymentTypes);
    ASSERT_TRUE(allPaymentTypes.locate("id", 7));
    EXPECT_EQ(allPaymentTypes.asString("name"), "Reservering");
    ASSERT_TRUE(module->TableExtPinTerminals->locate("Id", 1));
    EXPECT_EQ(module->TableExtPinTerminals->asString("UID"), "V400m-346123456");
    EXPECT_FALSE(module->TablePreload->asString("context").isEmpty());

    // Own colours win over fixed ones; a type with neither takes the palette from its start.
    EXPECT_EQ(module->PaymentColors.value(1), 0xFF2E7D32u);
    EXPECT_EQ(module->PaymentColors.value(2), 0xFF00538Au);
    EXPECT_EQ(module->PaymentColors.value(12), 0xFF00AA00u);
    EXPECT_EQ(module->PaymentColors.value(14), 0xFFF13A13u);
}

TEST_F(DmMainLoginTest, PreLoadRefusedLeavesTheTablesOpenAndEmptyAndStillFinishes)
{
    // No member login: the server refuses without the token.
    const TServerResult result = preLoad();
    EXPECT_EQ(result.StatusCode, 401);
    EXPECT_TRUE(result.HasError());
    EXPECT_TRUE(module->TablePaymentTypes->isActive());
    EXPECT_TRUE(module->TablePaymentTypes->isEmpty());
    EXPECT_TRUE(module->TableExtPinTerminals->isActive());
    EXPECT_EQ(module->TableGenres->recordCount(), 1);
    EXPECT_EQ(module->PaymentColors.size(), 11) << "only the fixed colours";
    EXPECT_TRUE(module->TableProducts()->isActive());
    EXPECT_TRUE(module->TableProducts()->isEmpty());

    // A dropped connection (no JSON at all) must not leave the previous member's rows behind.
    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    ASSERT_FALSE(preLoad().HasError());
    ASSERT_FALSE(module->TableSeries->isEmpty());
    server->scriptDrop("PreLoad");
    EXPECT_TRUE(preLoad().HasError());
    EXPECT_TRUE(module->TableSeries->isActive());
    EXPECT_TRUE(module->TableSeries->isEmpty());
    // The products, still unread from the good answer when the next PreLoad went out, are
    // those of the dropped answer too: none.
    EXPECT_TRUE(module->TableProducts()->isActive());
    EXPECT_TRUE(module->TableProducts()->isEmpty());
}

// The products are read from the answer they came with when they are first asked for; until
// then the table holds nothing of it, and a logout drops the unread answer with the rest.
TEST_F(DmMainLoginTest, ProductsAreReadFromTheirAnswerAtTheirFirstUse)
{
    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    ASSERT_FALSE(preLoad().HasError());
    auto *unread = module->findChild<MemTable *>(QStringLiteral("TableProducts"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(unread);
    EXPECT_FALSE(unread->isActive());

    const QJsonArray products = demoPreloadContext().value(QStringLiteral("tilloraProducts")).toArray();
    ASSERT_FALSE(products.isEmpty());
    MemTable *table = module->TableProducts();
    EXPECT_EQ(table, unread);
    ASSERT_TRUE(table->isActive());
    EXPECT_EQ(table->recordCount(), products.size());
    EXPECT_EQ(table->asString(QStringLiteral("title")), products.first().toObject().value(QStringLiteral("title")).toString());

    // Read once: a later PreLoad's answer replaces the rows, a reset drops them unread.
    server->state().preloadContext.insert(QStringLiteral("tilloraProducts"),
        QJsonArray{QJsonObject{{"id", 900}, {"title", "Limonade"}, {"walletTypeId", 0}}});
    ASSERT_FALSE(preLoad().HasError());
    EXPECT_EQ(unread->recordCount(), products.size()) << "the new answer is not read before its use";
    EXPECT_EQ(module->TableProducts()->recordCount(), 1);
    EXPECT_EQ(module->TableProducts()->asString(QStringLiteral("title")), QStringLiteral("Limonade"));

    ASSERT_FALSE(preLoad().HasError());
    module->ResetTillora(true, true, false);
    EXPECT_FALSE(module->TableProducts()->isActive()) << "nothing of the last login outlives its logout";
}

// ---- payment colours, without a server ---------------------------------------------------

class PaymentColorsTest : public ::testing::Test {
protected:
    PaymentColorsTest()
    {
        types.addField("id", FieldType::Integer);
        types.addField("name", FieldType::String);
        types.addField("color", FieldType::String);
        types.open();
    }
    void add(int id, const char *color) { ASSERT_TRUE(types.appendRecord({id, QString(), QString::fromUtf8(color)})); }
    MemTable types;
};

TEST_F(PaymentColorsTest, OwnColourOverridesFixedAndPaletteCountsOnlyTypesWithoutAny)
{
    add(2, "#00AA00");   // own colour beats the fixed one
    add(3, "");          // keeps its fixed colour, does not advance the palette
    add(40, "");         // palette 0
    add(41, "nonsense"); // unreadable colour counts as none: palette 1
    add(42, "80FF0000"); // alpha given
    add(43, "");         // palette 2
    types.setRecNo(3);
    const QHash<int, quint32> colors = TdmMain::BuildPaymentColors(types);
    EXPECT_EQ(colors.value(2), 0xFF00AA00u);
    EXPECT_EQ(colors.value(3), 0xFFFF7A5Cu);
    EXPECT_EQ(colors.value(40), 0xFFF13A13u);
    EXPECT_EQ(colors.value(41), 0xFFD1EEEEu);
    EXPECT_EQ(colors.value(42), 0x80FF0000u);
    EXPECT_EQ(colors.value(43), 0xFF388E8Eu);
    EXPECT_EQ(colors.value(11), 0xFFF13A13u);
    EXPECT_EQ(colors.value(-10), 0xFF9C27B0u) << "seats paid with several payment types";
    for (int counter = 0; counter < 20; ++counter)
        EXPECT_EQ(TdmMain::PaymentPaletteColor(counter) >> 24, 0xFFu) << "palette entry " << counter;
    EXPECT_EQ(types.recNo(), 3) << "the walk keeps the cursor";
}

TEST_F(PaymentColorsTest, PaletteStartsOverAfterTwentyTypes)
{
    for (int id = 100; id < 122; ++id)
        add(id, "");
    const QHash<int, quint32> colors = TdmMain::BuildPaymentColors(types);
    EXPECT_EQ(colors.value(100), TdmMain::PaymentPaletteColor(0));
    EXPECT_EQ(colors.value(119), 0xFF593315u);
    EXPECT_EQ(colors.value(120), 0xFFF13A13u);
    EXPECT_EQ(colors.value(121), 0xFFF13A13u);
}

// ---- rights ------------------------------------------------------------------------------

TEST_F(DmMainLoginTest, RightsMatchWholeNamesWithoutRegardToCase)
{
    EXPECT_FALSE(module->IsInRole(TRolls::Sale)) << "closed roles table";
    MemTable &roles = *module->TableRoles;
    roles.open();
    EXPECT_FALSE(module->IsInRole(TRolls::Sale)) << "empty roles table";
    ASSERT_TRUE(roles.appendRecord({QStringLiteral("sale")}));
    ASSERT_TRUE(roles.appendRecord({QStringLiteral("SaleStatisticsExtra")}));
    ASSERT_TRUE(roles.appendRecord({QStringLiteral("BOOKTICKETSBEYONDDAYCLOSURE")}));
    EXPECT_TRUE(module->IsInRole(TRolls::Sale));
    EXPECT_EQ(roles.recNo(), 1);
    EXPECT_FALSE(module->IsInRole(TRolls::SaleStatistics));
    EXPECT_TRUE(module->IsInRole(TRolls::BookTicketsBeyondDayClosure));
    EXPECT_EQ(roles.recNo(), 3) << "the cursor moves to the matching row";
    EXPECT_FALSE(module->IsInRole(TRolls::UserCannotAccessVisitorData));
}

TEST_F(DmMainLoginTest, EveryRightIsFoundByItsOwnNameOnly)
{
    MemTable &roles = *module->TableRoles;
    roles.open();
    for (int i = 0; i < TRollsCount; ++i) {
        const auto roll = static_cast<TRolls>(i);
        roles.emptyDataSet();
        ASSERT_TRUE(roles.appendRecord({RollName(roll).toUpper()}));
        for (int j = 0; j < TRollsCount; ++j)
            EXPECT_EQ(module->IsInRole(static_cast<TRolls>(j)), i == j) << RollName(roll).toStdString() << " / " << j;
    }
}

// ---- visitor history ---------------------------------------------------------------------

TEST_F(DmMainLoginTest, VisitorHistoryRowsWithLabelsAndTheEmptyAnswer)
{
    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    // No visitor can be loaded yet, so the request asks for visitor 0: give that one the
    // demo visitor's orders.
    for (FakeHistoryLine &line : server->state().orderHistory)
        line.visitorId = 0;

    auto load = [&](const QDateTime &from, const QDateTime &to, const QString &search) {
        bool done = false;
        module->VisitorHistoryLoad(from, to, search, [&] { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }));
    };
    const QDateTime now = QDateTime::currentDateTime();
    load(now.addYears(-1), now, QString());
    const RecordedRequest request = server->lastRequest();
    EXPECT_EQ(request.header("visitorId"), "0");
    EXPECT_EQ(request.header("fromDateTime"), now.addYears(-1).toString("yyyy-MM-ddTHH:mm:ss.zzz") + "Z");
    EXPECT_EQ(request.header("searchstring"), "");
    ASSERT_EQ(module->ReqVisitorHistory->recordCount(), 4);
    ASSERT_TRUE(module->ReqVisitorHistory->locate("OrderId", 7002));
    EXPECT_EQ(module->ReqVisitorHistory->asString("StatusToLabel"), "Res.");
    EXPECT_EQ(module->ReqVisitorHistory->asCurrency("TotalPrice"), Currency::fromRaw(360000));
    EXPECT_FALSE(module->ReqVisitorHistory->controlsDisabled());

    load(now.addYears(-1), now, QStringLiteral("hamlet"));
    EXPECT_EQ(module->ReqVisitorHistory->recordCount(), 2);

    // Nothing in the period: the server's single row with Id 0 means an empty list.
    load(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QDateTime(QDate(2001, 12, 31), QTime(23, 59)), QString());
    EXPECT_EQ(server->lastRequest().status, 200);
    EXPECT_TRUE(module->ReqVisitorHistory->isActive());
    EXPECT_TRUE(module->ReqVisitorHistory->isEmpty());
}

// ---- reset and report text ---------------------------------------------------------------

TEST_F(DmMainLoginTest, FullResetPutsTablesAndGlobalsBack)
{
    loginAll();
    CurrentShowId = 101;
    CurrentShowTitle = QStringLiteral("Hamlet");
    CurrentShowLocation = QStringLiteral("Grote Zaal");
    CurrentCategoryId = 3;
    module->UserIsLoggedOn = true;
    module->LastCommitedOrderId = 7001;
    module->CurrentTilloraMode = TTilloraMode::Afhalen;
    OrderLineCounts.TicketsAll = 4;
    OrderLineCounts.ProductsRebook = 2;
    OrderLineCounts.TicketsTaken = 5;
    OrderLineCounts.ShopProductsNotTaken = 6;
    module->TableBarcodePreChars->setFiltered(true);
    module->TablePaymentTypes->setFiltered(false);
    module->TableOrderDetails->open();
    const QDateTime fixedNow(QDate(2026, 3, 5), QTime(20, 0));
    ScopedFixedClock clock(fixedNow);

    // A light reset keeps the login.
    module->ResetTillora(false, false, false);
    EXPECT_EQ(CurrentShowId, 101);
    EXPECT_EQ(CurrentCategoryId, 0);
    EXPECT_EQ(module->CurrentTilloraMode, TTilloraMode::VerkopenNormaal);
    EXPECT_TRUE(module->TableMember->isActive());
    EXPECT_TRUE(module->TablePaymentTypes->filtered());
    EXPECT_TRUE(module->IsInRole(TRolls::Sale));

    module->ResetTillora(true, true, false);
    EXPECT_EQ(CurrentShowId, 0);
    EXPECT_TRUE(CurrentShowTitle.isEmpty());
    EXPECT_TRUE(CurrentShowLocation.isEmpty());
    EXPECT_EQ(CurrentShowStart, fixedNow.addMonths(-2400));
    EXPECT_FALSE(module->UserIsLoggedOn);
    EXPECT_EQ(module->LastCommitedOrderId, 0);
    EXPECT_EQ(OrderLineCounts.TicketsAll, 0);
    EXPECT_EQ(OrderLineCounts.ProductsRebook, 0);
    EXPECT_EQ(OrderLineCounts.TicketsTaken, 5) << "taken counters wait for the next derivation";
    EXPECT_EQ(OrderLineCounts.ShopProductsNotTaken, 6);
    for (MemTable *table : {static_cast<MemTable *>(module->TableMember), module->TableTilloras,
                            static_cast<MemTable *>(module->TableAccount), module->TableRoles,
                            static_cast<MemTable *>(module->TablePreload), module->TablePaymentTypes,
                            module->TableGenres, module->TableSeries, module->TableExtPinTerminals,
                            module->TablePaytypesWallet, static_cast<MemTable *>(module->ReqVisitorHistory),
                            module->TableOrderDetails})
        EXPECT_FALSE(table->isActive()) << table->name().toStdString();
    EXPECT_FALSE(module->TableBarcodePreChars->filtered());
    EXPECT_TRUE(module->TablePaymentTypes->filtered());
    EXPECT_TRUE(module->PaymentColors.isEmpty());
    EXPECT_FALSE(module->IsInRole(TRolls::Sale));

    OrderLineCounts = {};
}

TEST_F(DmMainLoginTest, SessionInfoTextBeforeAndAfterLogin)
{
    CurrentShowTitle = QStringLiteral("Hamlet");
    CurrentShowId = 101;
    CurrentShowLocation = QStringLiteral("Grote Zaal");
    CurrentShowStart = QDateTime(QDate(2026, 3, 5), QTime(20, 15));
    CurrentProductTitle.clear();
    EmailCultureTemplate = QStringLiteral("nl");
    const QString showPart = QStringLiteral(
        "\r\nCurrent order Id: 0;"
        "\r\nCurrent show title: Hamlet;"
        "\r\nCurrent show id: 101;"
        "\r\nCurrent show location: Grote Zaal;"
        "\r\nCurrent show start: 5-3-2026 20:15:00;"
        "\r\nCurrent product title: ;"
        "\r\nHoreca mode: -1;"
        "\r\nEmail culture template: nl;");
    EXPECT_EQ(module->GetSessionInfoText(), showPart);

    ASSERT_TRUE(loginMember(QStringLiteral("DEMO"), QStringLiteral("demo")));
    ASSERT_TRUE(loginUser(19, QStringLiteral("kassa"), QStringLiteral("kassa")).first);
    EXPECT_EQ(module->GetSessionInfoText(),
              QStringLiteral("\r\nMember name: Theater De Demo;"
                             "\r\nAccount name: Kees Kassa;"
                             "\r\nTillora name: Kassa Zaal 2;"
                             "\r\n")
                  + showPart);

    module->ResetTillora(true, true, false);
    EmailCultureTemplate.clear();
}

} // namespace
