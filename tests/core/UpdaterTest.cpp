#include "UpdateTestSupport.h"

#include "SetupResources.h"
#include "core/AppConfig.h"
#include "core/SelfUpdate.h"
#include "core/uFormBase.h"
#include "core/updater.h"
#include "platform/Clock.h"
#include "platform/TMsg.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

using namespace updatetest;
using testsupport::waitUntil;

namespace {

const QDateTime Now(QDate(2026, 3, 1), QTime(12, 0));

const TestKey &OperatorKey()
{
    static const TestKey key(KeyKind::Ed25519);
    return key;
}

const TestKey &StrangerKey()
{
    static const TestKey key(KeyKind::Ed25519);
    return key;
}

QByteArray NewProgramArchive()
{
    return BuildZip({
        {QStringLiteral("tillora"), "new program", std::nullopt},
        {QStringLiteral("pdfium.so"), "new pdf library", std::nullopt},
    });
}

QByteArray UpdaterText(const QString &version, const QString &release)
{
    return QStringLiteral("version= %1 \r\nrelease date = %2\r\n").arg(version, release).toUtf8();
}

// The setup host is the fake server; the program folder a temporary one of a till that runs
// 3.2.16, with the operator's public key configured.
class UpdaterTest : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerSetupResources(*server);
        savedConfig = appConfig();
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("Tillora"));
        WriteFile(ProgramPath("tillora"), "old program");
        WriteFile(ProgramPath("pdfium.so"), "old pdf library");
        keyFile = dir.filePath(QStringLiteral("update-public.pem"));
        WriteFile(keyFile, OperatorKey().PublicPem());

        options.ProgramFolder = program;
        options.ExecutableName = QStringLiteral("tillora");
        options.CurrentVersion = QStringLiteral("3.2.16.");
        options.PublicKeyFile = keyFile;
        options.Tls = client->sslConfiguration();
    }

    void TearDown() override
    {
        setAppConfig(savedConfig);
        FakeServerFixture::TearDown();
    }

    QString ProgramPath(const QString &relative) const { return QDir(program).filePath(relative); }
    QByteArray Content(const QString &relative) const
    {
        QFile file(ProgramPath(relative));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    QString BaseUrl() const { return UpdateBaseUrl(server->baseUrl().toString()); }

    void Publish(const QByteArray &updater, const QByteArray &archive, const QByteArray &signature)
    {
        auto &files = server->state().setupFiles;
        files.clear();
        if (!updater.isNull())
            files.insert(QStringLiteral("updater.txt"), updater);
        if (!archive.isNull())
            files.insert(QStringLiteral("Tillora.zip"), archive);
        if (!signature.isNull())
            files.insert(QStringLiteral("Tillora.zip.sig"), signature);
    }
    void PublishSigned(const QByteArray &updater, const QByteArray &archive)
    {
        Publish(updater, archive, OperatorKey().Sign(archive));
    }

    bool StartCheck()
    {
        return CheckForUpdate(
            BaseUrl(),
            [this](bool installed) {
                ++finishedCalls;
                result = installed;
            },
            [this](const QString &text, LogLevel level) {
                logLines.append(text);
                if (level == LogLevel::Error)
                    errorLines.append(text);
            },
            options);
    }
    // Runs one check to its end.
    bool Run()
    {
        EXPECT_TRUE(StartCheck());
        EXPECT_TRUE(waitUntil([this] { return finishedCalls > 0 && !UpdateCheckIsRunning(); }));
        return result;
    }
    bool Logged(const QString &start) const
    {
        return std::any_of(logLines.cbegin(), logLines.cend(), [&](const QString &line) { return line.startsWith(start); });
    }
    int ArchiveRequests() const { return int(server->requestsFor(QStringLiteral("setup/TL3/Tillora.zip")).size()); }

    ScopedFixedClock clock{Now};
    AppConfig savedConfig;
    QTemporaryDir dir;
    QString program;
    QString keyFile;
    TUpdateOptions options;
    int finishedCalls = 0;
    bool result = false;
    QStringList logLines;
    QStringList errorLines;
};

TEST_F(UpdaterTest, ANewerReleasedVersionIsVerifiedAndInstalled)
{
    PublishSigned(UpdaterText(QStringLiteral("3.3.0"), QStringLiteral("2026-03-01T11:00:00.000Z")), NewProgramArchive());

    EXPECT_TRUE(Run());

    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(Content("tillora"), "new program");
    EXPECT_EQ(Content("pdfium.so"), "new pdf library");
    EXPECT_EQ(Content("tillora.bak"), "old program");
    EXPECT_EQ(Content("pdfium.so.bak"), "old pdf library");
    EXPECT_TRUE(QFileInfo(ProgramPath("tillora")).isExecutable());
    EXPECT_TRUE(errorLines.isEmpty()) << errorLines.join(u'\n').toStdString();

    const QStringList expected = {
        QStringLiteral("Checking for update."),
        QStringLiteral("Get updater: ") + BaseUrl() + QStringLiteral("updater.txt"),
        QStringLiteral("Get updater OK"),
        QStringLiteral("Current version: 3.2.16."),
        QStringLiteral("Update release version: 3.3.0"),
        QStringLiteral("Current datetime: 2026-03-01T12:00:00.000Z"),
        QStringLiteral("Update release datetime: 2026-03-01T11:00:00.000Z"),
        QStringLiteral("Update available."),
        QStringLiteral("Downloading update."),
        QStringLiteral("Downloading OK. Start installing."),
        QStringLiteral("Update signature verified."),
        QStringLiteral("Starting unzip download."),
        QStringLiteral("Unzip OK."),
        QStringLiteral("Finished installing. Update ready."),
        QStringLiteral("End checking for update."),
    };
    QStringList seen;
    for (const QString &line : std::as_const(logLines))
        if (expected.contains(line))
            seen.append(line);
    EXPECT_EQ(seen, expected) << logLines.join(u'\n').toStdString();

    const auto requests = server->requestsFor(QStringLiteral("setup/TL3/updater.txt"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header(QStringLiteral("User-Agent")), QStringLiteral("TL Update"));
    EXPECT_EQ(requests[0].header(QStringLiteral("Pragma")), QStringLiteral("no-cache"));
    EXPECT_EQ(ArchiveRequests(), 1);
}

TEST_F(UpdaterTest, AReleaseMomentThatHasJustComeCounts)
{
    PublishSigned(UpdaterText(QStringLiteral("3.2.17"), QStringLiteral("2026-03-01T12:00:00")), NewProgramArchive());
    EXPECT_TRUE(Run());
    EXPECT_EQ(Content("tillora"), "new program");
}

// Sets the process's time zone for the lifetime of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

TEST_F(UpdaterTest, TheReleaseTextIsTheLocalWallClockEvenWithZ)
{
    // At 12:00 in Amsterdam (11:00 UTC) a release at "11:30Z" has come on the wall clock; read
    // as UTC it would wait another half hour.
    ScopedTimeZone amsterdam("Europe/Amsterdam");
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0));
    if (noon.toUTC().time().hour() != 11)
        GTEST_SKIP() << "no time zone data for Europe/Amsterdam";
    clock.set(noon);
    PublishSigned(UpdaterText(QStringLiteral("3.3.0"), QStringLiteral("2026-03-01T11:30:00.000Z")), NewProgramArchive());

    EXPECT_TRUE(Run());
    EXPECT_EQ(Content("tillora"), "new program");
}

enum class Archive { Valid, Missing, NotAZip, Traversal, WithoutProgram };
enum class Signature { Valid, Missing, StrangersKey, OfOtherBytes };

struct NoInstallCase {
    const char *description;
    QByteArray updater;          // null: no updater.txt on the host
    Archive archive;
    Signature signature;
    bool keyConfigured;
    const char *logLine;         // the line (start) that says why
    bool downloads;              // the archive was fetched
};

void PrintTo(const NoInstallCase &c, std::ostream *os)
{
    *os << c.description;
}

QByteArray ArchiveBytes(Archive archive)
{
    switch (archive) {
    case Archive::Valid:
        return NewProgramArchive();
    case Archive::Missing:
        return {};
    case Archive::NotAZip:
        return QByteArray("<html>502 Bad Gateway</html>");
    case Archive::Traversal:
        return BuildZip({{QStringLiteral("tillora"), "new program", std::nullopt},
                         {QStringLiteral("../evil"), "outside", std::nullopt}});
    case Archive::WithoutProgram:
        return BuildZip({{QStringLiteral("pdfium.so"), "new pdf library", std::nullopt}});
    }
    return {};
}

QByteArray SignatureBytes(Signature signature, const QByteArray &archive)
{
    switch (signature) {
    case Signature::Valid:
        return OperatorKey().Sign(archive);
    case Signature::Missing:
        return {};
    case Signature::StrangersKey:
        return StrangerKey().Sign(archive);
    case Signature::OfOtherBytes:
        return OperatorKey().Sign(archive + "tampered");
    }
    return {};
}

class UpdaterNoInstallTest : public UpdaterTest, public ::testing::WithParamInterface<NoInstallCase> {};

TEST_P(UpdaterNoInstallTest, LeavesTheProgramFolderAsItWasAndSaysWhy)
{
    const NoInstallCase &c = GetParam();
    if (!c.keyConfigured) {
        options.PublicKeyFile.clear();
        AppConfig config;
        config.UpdatePublicKeyFile.clear();
        setAppConfig(config);
    }
    const QByteArray archive = ArchiveBytes(c.archive);
    Publish(c.updater, archive, archive.isNull() ? QByteArray() : SignatureBytes(c.signature, archive));
    const auto before = FolderSnapshot(program);

    EXPECT_FALSE(Run());

    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(FolderSnapshot(program), before);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("evil"))));
    EXPECT_TRUE(Logged(QLatin1String(c.logLine))) << logLines.join(u'\n').toStdString();
    EXPECT_EQ(logLines.last(), QStringLiteral("End checking for update."));
    EXPECT_EQ(ArchiveRequests() > 0, c.downloads);
    EXPECT_FALSE(Logged(QStringLiteral("Finished installing.")));
}

const QByteArray Released = UpdaterText(QStringLiteral("3.3.0"), QStringLiteral("2026-03-01T06:00:00"));

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterNoInstallTest,
    ::testing::Values(
        NoInstallCase{"same version", UpdaterText(QStringLiteral("3.2.16"), QStringLiteral("2026-03-01T06:00:00")),
                      Archive::Valid, Signature::Valid, true,
                      "Update release version smaller of same as latest. No update done.", false},
        NoInstallCase{"older version", UpdaterText(QStringLiteral("3.2.9"), QStringLiteral("2026-03-01T06:00:00")),
                      Archive::Valid, Signature::Valid, true,
                      "Update release version smaller of same as latest. No update done.", false},
        NoInstallCase{"release still to come", UpdaterText(QStringLiteral("3.3.0"), QStringLiteral("2026-03-01T12:00:01Z")),
                      Archive::Valid, Signature::Valid, true,
                      "Update available but not in time window. No update done. Update ready at: 2026-03-01T12:00:01Z",
                      false},
        NoInstallCase{"no updater file", QByteArray(), Archive::Valid, Signature::Valid, true,
                      "Get updater failed with status: 404", false},
        NoInstallCase{"unreadable version", UpdaterText(QStringLiteral("3.three"), QStringLiteral("2026-03-01T06:00:00")),
                      Archive::Valid, Signature::Valid, true, "Update release version unreadable", false},
        NoInstallCase{"unreadable release date", UpdaterText(QStringLiteral("3.3.0"), QStringLiteral("soon")),
                      Archive::Valid, Signature::Valid, true, "Update release datetime unreadable", false},
        NoInstallCase{"no key configured", Released, Archive::Valid, Signature::Valid, false,
                      "No update public key configured (Update/PublicKeyFile). No update installed.", false},
        NoInstallCase{"no archive", Released, Archive::Missing, Signature::Valid, true,
                      "Get new update failed with status: 404", true},
        NoInstallCase{"no signature", Released, Archive::Valid, Signature::Missing, true,
                      "Get update signature failed with status: 404", true},
        NoInstallCase{"signed with another key", Released, Archive::Valid, Signature::StrangersKey, true,
                      "Update signature invalid: ", true},
        NoInstallCase{"archive changed after signing", Released, Archive::Valid, Signature::OfOtherBytes, true,
                      "Update signature invalid: ", true},
        NoInstallCase{"signed archive that is no zip", Released, Archive::NotAZip, Signature::Valid, true,
                      "Unzip error: not a zip", true},
        NoInstallCase{"signed archive reaching outside", Released, Archive::Traversal, Signature::Valid, true,
                      "Unzip error: the archive holds an unsafe path: ../evil", true},
        NoInstallCase{"signed archive without the program", Released, Archive::WithoutProgram, Signature::Valid, true,
                      "Unzip error: the archive holds no tillora", true}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST_F(UpdaterTest, ACallWhileACheckRunsDoesNothing)
{
    PublishSigned(UpdaterText(QStringLiteral("3.2.16"), QStringLiteral("2026-03-01T06:00:00")), NewProgramArchive());
    server->scriptDelay(QStringLiteral("setup/TL3/updater.txt"), 60000);

    ASSERT_TRUE(StartCheck());
    ASSERT_TRUE(waitUntil([this] { return server->delayedAnswerCount() == 1; }));
    const QStringList linesBefore = logLines;

    EXPECT_FALSE(StartCheck());
    EXPECT_EQ(logLines, linesBefore);

    server->releaseDelayedAnswers();
    ASSERT_TRUE(waitUntil([this] { return !UpdateCheckIsRunning(); }));
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(server->requestsFor(QStringLiteral("setup/TL3/updater.txt")).size(), 1);

    // Once it ended the next check runs.
    server->clearScripts();
    finishedCalls = 0;
    Run();
    EXPECT_EQ(finishedCalls, 1);
}

TEST(UpdateBaseUrl, AppendsTheSetupFolderToTheConfiguredHost)
{
    EXPECT_EQ(UpdateBaseUrl(QStringLiteral("setup.example.nl")), QStringLiteral("https://setup.example.nl/setup/TL3/"));
    EXPECT_EQ(UpdateBaseUrl(QStringLiteral("https://setup.example.nl/tillora/")),
              QStringLiteral("https://setup.example.nl/tillora/setup/TL3/"));
}

TEST_F(UpdaterTest, AnAddressThatIsNotHttpsIsRefused)
{
    EXPECT_TRUE(CheckForUpdate(
        QStringLiteral("http://setup.example.nl/setup/TL3/"), [this](bool installed) { ++finishedCalls; result = installed; },
        [this](const QString &text, LogLevel) { logLines.append(text); }, options));
    ASSERT_TRUE(waitUntil([this] { return finishedCalls == 1 && !UpdateCheckIsRunning(); }));
    EXPECT_FALSE(result);
    EXPECT_TRUE(Logged(QStringLiteral("Update address is not an https address")));
}

// ------------------------------------------------------------------------------ restart gate

TEST(UpdateRestartGate, RestartsOnlyOnceTheTillIsIdle)
{
    bool busy = true;
    int restarts = 0;
    TUpdateRestartGate gate([&] { return busy; });

    gate.RequestRestart([&] { ++restarts; });
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(gate.IsRestartPending());

    gate.TillBecameIdle();   // reported, but the order is still open
    EXPECT_EQ(restarts, 0);

    busy = false;
    gate.TillBecameIdle();
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(gate.IsRestartPending());
    gate.TillBecameIdle();
    EXPECT_EQ(restarts, 1);

    gate.RequestRestart([&] { ++restarts; });   // idle: at once
    EXPECT_EQ(restarts, 2);
}

TEST(UpdateRestartGate, OnlyAnOrderInTransactionBlocks)
{
    for (int status : {0, 1, 2, 4, 5})
        EXPECT_FALSE(OrderStatusBlocksRestart(status)) << status;
    EXPECT_TRUE(OrderStatusBlocksRestart(3));
}

// ------------------------------------------------------------------------------ the login's check

class SelfUpdateTest : public UpdaterTest {
protected:
    void SetUp() override
    {
        UpdaterTest::SetUp();
        TMsg::Subscribe<TUpdateMessage>([this](const TUpdateMessage &message) { messages.append(message); });
        selfUpdate = std::make_unique<TSelfUpdate>([this] { return orderStatus == 3; }, host.get());
        selfUpdate->BaseUrl = BaseUrl();
        selfUpdate->Options = options;
        selfUpdate->StartProcess = [this](const QString &, const QStringList &arguments) {
            started.append(arguments);
            return true;
        };
        selfUpdate->Quit = [this] { ++quits; };
    }
    void TearDown() override
    {
        selfUpdate.reset();
        UpdaterTest::TearDown();
    }
    void Check()
    {
        selfUpdate->DoCheckForUpdate();
        ASSERT_TRUE(waitUntil([] { return !UpdateCheckIsRunning(); }));
    }

    testsupport::HostForm host;
    testsupport::ScriptedMessageBoxes boxes;
    std::unique_ptr<TSelfUpdate> selfUpdate;
    QList<TUpdateMessage> messages;
    QList<QStringList> started;
    int quits = 0;
    int orderStatus = 0;
};

TEST_F(SelfUpdateTest, NothingNewSaysTheVersionIsCurrent)
{
    PublishSigned(UpdaterText(QStringLiteral("3.2.16"), QStringLiteral("2026-03-01T06:00:00")), NewProgramArchive());
    Check();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].Visible);
    EXPECT_EQ(messages[0].Text, QStringLiteral("Controleren voor een nieuwe update"));
    EXPECT_TRUE(messages[1].Visible);
    EXPECT_EQ(messages[1].Text, QStringLiteral("Deze versie is actueel"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(SelfUpdateTest, AnInstalledUpdateRestartsAfterTheNoticeWhenIdle)
{
    PublishSigned(Released, NewProgramArchive());
    boxes.Script({TMessageBoxAnswer::Ok});
    Check();

    ASSERT_EQ(messages.size(), 2);
    EXPECT_FALSE(messages[1].Visible);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].Text,
              QStringLiteral("Er is een nieuwe versie ge\u00efnstalleerd. De Tillora wordt automatisch opnieuw opgestart."));
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].join(u' ').startsWith(QStringLiteral("/pid:")));
    EXPECT_EQ(quits, 1);
}

TEST_F(SelfUpdateTest, AnOpenOrderHoldsTheRestartBackUntilTheTillIsIdle)
{
    PublishSigned(Released, NewProgramArchive());
    orderStatus = 3;
    Check();

    EXPECT_EQ(Content("tillora"), "new program");
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(selfUpdate->RestartGate()->IsRestartPending());

    selfUpdate->RestartGate()->TillBecameIdle();   // an order ended, another one is still open
    EXPECT_TRUE(boxes.Shown().isEmpty());

    orderStatus = 1;
    selfUpdate->RestartGate()->TillBecameIdle();
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(started.isEmpty());   // the notice comes first
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Ok));
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(quits, 1);
}

} // namespace
