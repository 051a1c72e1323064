/*
 * Runs whole update checks against a local test server through the UpdaterTest fixture. A check
 * fetches the updater.txt announcement, compares its version with the running 3.2.16 and its
 * release time with the fixture's clock, fetches and verifies the signed manifest, downloads the
 * archive within its size caps, matches it to the manifest and installs it. Every check ends with
 * one call of the finished callback, and its log lines record each step and the reason for
 * stopping. The file also tests building the update address and the gate that delays a restart
 * until the till is idle.
 */
#include "support/UpdaterFixture.h"

#include "core/AppConfig.h"
#include "core/UpdateRestartGate.h"
#include "core/updater.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace updatetest;
using testsupport::waitUntil;

namespace {

TEST_F(UpdaterTest, ANewerReleasedVersionIsVerifiedAndInstalled)
{
    // The clock reads 12:00 UTC, so a release at 11:00 UTC has come, and 3.3.0 is newer than the
    // running 3.2.16.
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
        QStringLiteral("Update signature verified. Signed version: 3.3.0"),
        QStringLiteral("Downloading update."),
        QStringLiteral("Downloading OK. Start installing."),
        QStringLiteral("Starting unzip download."),
        QStringLiteral("Unzip OK."),
        QStringLiteral("Finished installing. Update ready."),
        QStringLiteral("End checking for update."),
    };
    // Only lines from the expected list are kept, so other log lines may come in between, but
    // these must all appear and in this order.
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
    // The release time equals the clock's 12:00:00 to the second, so a release counts from its own
    // moment onward.
    PublishSigned(UpdaterText(QStringLiteral("3.2.17"), QStringLiteral("2026-03-01T12:00:00")), NewProgramArchive());
    EXPECT_TRUE(Run());
    EXPECT_EQ(Content("tillora"), "new program");
}

TEST_F(UpdaterTest, TheReleaseTextIsTheLocalWallClockEvenWithZ)
{
    // At 12:00 in Amsterdam (11:00 UTC) a release at "11:30Z" has come on the wall clock; read
    // as UTC it would wait another half hour.
    testsupport::ScopedTimeZone amsterdam("Europe/Amsterdam");
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0));
    // In winter Amsterdam is one hour ahead of UTC, so local noon must be 11:00 UTC; any other
    // hour means the zone data is missing and the test cannot mean anything.
    if (noon.toUTC().time().hour() != 11)
        GTEST_SKIP() << "no time zone data for Europe/Amsterdam on this machine (scripts/bootstrap installs tzdata)";
    clock.set(noon);
    PublishSigned(UpdaterText(QStringLiteral("3.3.0"), QStringLiteral("2026-03-01T11:30:00.000Z")), NewProgramArchive());

    EXPECT_TRUE(Run());
    EXPECT_EQ(Content("tillora"), "new program");
}

enum class Archive { Valid, Missing, NotAZip, Traversal, WithoutProgram };
enum class Signature { Valid, Missing, StrangersKey, OfOtherBytes };

struct NoInstallCase {
    const char *description;
    // The archive and signature enums below pick what the server serves for the case.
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
        // A null array is served as nothing, which the "no archive" case sees as a 404.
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

QByteArray SignatureBytes(Signature signature, const QByteArray &manifest)
{
    switch (signature) {
    case Signature::Valid:
        return OperatorKey().Sign(manifest);
    case Signature::Missing:
        return {};
    case Signature::StrangersKey:
        return StrangerKey().Sign(manifest);
    case Signature::OfOtherBytes:
        // The operator's key signs different bytes, so the signature is genuine but does not match
        // the manifest served.
        return OperatorKey().Sign(manifest + "tampered");
    }
    return {};
}

class UpdaterNoInstallTest : public UpdaterTest, public ::testing::WithParamInterface<NoInstallCase> {};

TEST_P(UpdaterNoInstallTest, LeavesTheProgramFolderAsItWasAndSaysWhy)
{
    const NoInstallCase &c = GetParam();
    // Both the check options and the app configuration lose their key file, so no source is left
    // to supply a key.
    if (!c.keyConfigured) {
        options.PublicKeyFile.clear();
        AppConfig config;
        config.UpdatePublicKeyFile.clear();
        setAppConfig(config);
    }
    const QByteArray archive = ArchiveBytes(c.archive);
    // A missing archive is still announced by a manifest of the one the operator meant.
    const QByteArray manifest = ManifestFor(archive.isNull() ? NewProgramArchive() : archive, QStringLiteral("3.3.0"));
    Publish(c.updater, archive, manifest, SignatureBytes(c.signature, manifest));
    const auto before = FolderSnapshot(program);

    // Each case must end without installing: one finished call, the folder unchanged, nothing
    // written beside it, the reason logged, the closing log line last, and the archive fetched
    // only when the case says so.
    EXPECT_FALSE(Run());

    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(FolderSnapshot(program), before);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("evil"))));
    EXPECT_TRUE(Logged(QLatin1String(c.logLine))) << logLines.join(u'\n').toStdString();
    EXPECT_EQ(logLines.last(), QStringLiteral("End checking for update."));
    EXPECT_EQ(ArchiveRequests() > 0, c.downloads);
    EXPECT_FALSE(Logged(QStringLiteral("Finished installing.")));
}

// The checks in front of the download (version, release time, announcement, key, signature) stop
// before any archive request, while unzip errors come after it. Versions compare part by part as
// numbers, so 3.2.9 is older than 3.2.16 although it sorts later as text. A release at 12:00:01Z
// is one second after the clock and so still waits.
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
                      "Get update signature failed with status: 404", false},
        NoInstallCase{"signed with another key", Released, Archive::Valid, Signature::StrangersKey, true,
                      "Update signature invalid: ", false},
        NoInstallCase{"manifest changed after signing", Released, Archive::Valid, Signature::OfOtherBytes, true,
                      "Update signature invalid: ", false},
        NoInstallCase{"signed archive that is no zip", Released, Archive::NotAZip, Signature::Valid, true,
                      "Unzip error: not a zip", true},
        NoInstallCase{"signed archive reaching outside", Released, Archive::Traversal, Signature::Valid, true,
                      "Unzip error: the archive holds an unsafe path: ../evil", true},
        NoInstallCase{"signed archive without the program", Released, Archive::WithoutProgram, Signature::Valid, true,
                      "Unzip error: the archive holds no tillora", true}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// The version installed is the one the operator signed, and every download has its cap.
TEST_F(UpdaterTest, OnlyASignedNewerVersionOfTheSignedSizeAndDigestIsInstalled)
{
    const QByteArray oldArchive = BuildZip({{QStringLiteral("tillora"), "old release", std::nullopt}});
    const QByteArray newArchive = NewProgramArchive();
    const QByteArray otherArchive = BuildZip({{QStringLiteral("tillora"), "someone else's program", std::nullopt}});
    // Appended to the announcement, this padding pushes it past MaxUpdateTextBytes.
    const QByteArray padding(MaxUpdateTextBytes, '#');
    QByteArray shortManifest = ManifestFor(newArchive, QStringLiteral("3.3.0"));
    // The signed size becomes 10, so the download must stop once more than 10 bytes arrive,
    // whatever the archive's real size.
    shortManifest.replace(QByteArray("size=") + QByteArray::number(newArchive.size()), "size=10");

    const struct {
        const char *name;
        QByteArray updater;
        QByteArray archive;    // served as Tillora.zip
        QByteArray manifest;   // signed with the operator's key
        qint64 maxArchiveBytes;
        QString logLine;
        bool downloads;
    } cases[] = {
        {"forged announcement beside a signed old release", UpdaterText(QStringLiteral("9.9.9"), QStringLiteral("2026-03-01T06:00:00")),
         oldArchive, ManifestFor(oldArchive, QStringLiteral("3.2.9")), 0,
         QStringLiteral("Signed update version 3.2.9 is not newer than the running version 3.2.16."), false},
        {"signed release of the running version", Released, oldArchive, ManifestFor(oldArchive, QStringLiteral("3.2.16")), 0,
         QStringLiteral("Signed update version 3.2.16 is not newer"), false},
        {"signed version other than announced", Released, newArchive, ManifestFor(newArchive, QStringLiteral("3.4.0")), 0,
         QStringLiteral("Signed update version 3.4.0 differs from the announced version 3.3.0."), false},
        {"signed text that is no manifest", Released, newArchive, QByteArray("version=3.3.0\n"), 0,
         QStringLiteral("Update manifest unreadable: "), false},
        {"archive swapped after signing", Released, otherArchive, ManifestFor(newArchive, QStringLiteral("3.3.0")), 0,
         QStringLiteral("Update archive does not match its signed manifest."), true},
        {"archive longer than its signed size", Released, newArchive, shortManifest, 0,
         QStringLiteral("Get new update failed with status: 0 (larger than 10 bytes)"), true},
        {"archive larger than the cap", Released, newArchive, ManifestFor(newArchive, QStringLiteral("3.3.0")), 64,
         QStringLiteral("Get new update failed with status: 0 (larger than 64 bytes)"), true},
        {"announcement larger than the cap", Released + padding, newArchive, ManifestFor(newArchive, QStringLiteral("3.3.0")), 0,
         QStringLiteral("Get updater failed with status: 0 (larger than %1 bytes)").arg(MaxUpdateTextBytes), false},
    };
    const auto before = FolderSnapshot(program);
    // Logs, the finished count and the server's recording are reset so that each case is judged by
    // its own run only.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        finishedCalls = 0;
        server->clearRecording();
        options.MaxArchiveBytes = c.maxArchiveBytes;
        Publish(c.updater, c.archive, c.manifest, OperatorKey().Sign(c.manifest));

        EXPECT_FALSE(Run());

        EXPECT_EQ(finishedCalls, 1);
        EXPECT_EQ(FolderSnapshot(program), before);
        EXPECT_TRUE(Logged(c.logLine)) << logLines.join(u'\n').toStdString();
        EXPECT_EQ(ArchiveRequests() > 0, c.downloads);
        EXPECT_FALSE(Logged(QStringLiteral("Finished installing.")));
    }
}

TEST_F(UpdaterTest, ACallWhileACheckRunsDoesNothing)
{
    PublishSigned(UpdaterText(QStringLiteral("3.2.16"), QStringLiteral("2026-03-01T06:00:00")), NewProgramArchive());
    // The announcement answer is held back for 60 seconds so the first check is still running
    // while the second call is made.
    server->scriptDelay(QStringLiteral("setup/TL3/updater.txt"), 60000);

    ASSERT_TRUE(StartCheck());
    // Waiting for the server to hold the request makes sure the first check has really started
    // before the second call.
    ASSERT_TRUE(waitUntil([this] { return server->delayedAnswerCount() == 1; }));
    const QStringList linesBefore = logLines;

    // The second call is refused and writes no log line at all.
    EXPECT_FALSE(StartCheck());
    EXPECT_EQ(logLines, linesBefore);

    server->releaseDelayedAnswers();
    // After the held answer is released the first check finishes with one finished call and one
    // announcement request.
    ASSERT_TRUE(waitUntil([] { return !UpdateCheckIsRunning(); }));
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
    // A bare host gets the https scheme and the setup folder appended; an address that already has
    // a scheme and path keeps both and gets the setup folder after its path.
    EXPECT_EQ(UpdateBaseUrl(QStringLiteral("setup.example.nl")), QStringLiteral("https://setup.example.nl/setup/TL3/"));
    EXPECT_EQ(UpdateBaseUrl(QStringLiteral("https://setup.example.nl/tillora/")),
              QStringLiteral("https://setup.example.nl/tillora/setup/TL3/"));
}

TEST_F(UpdaterTest, AnAddressThatIsNotHttpsIsRefused)
{
    // CheckForUpdate accepts the call and returns true, but the check then ends through the
    // finished callback with false and logs that the address is not https.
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
    // The gate asks this predicate whether the till is busy each time it decides.
    TUpdateRestartGate gate([&] { return busy; });

    // While busy the restart is only recorded as pending.
    gate.RequestRestart([&] { ++restarts; });
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(gate.IsRestartPending());

    gate.TillBecameIdle();   // reported, but the order is still open
    EXPECT_EQ(restarts, 0);

    busy = false;
    // The first idle report with the till free runs the restart once and clears the pending state;
    // later idle reports do nothing.
    gate.TillBecameIdle();
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(gate.IsRestartPending());
    gate.TillBecameIdle();
    EXPECT_EQ(restarts, 1);

    // When the till is already idle a restart request runs at once.
    gate.RequestRestart([&] { ++restarts; });   // idle: at once
    EXPECT_EQ(restarts, 2);
}

TEST(UpdateRestartGate, OnlyAnOrderInTransactionBlocks)
{
    // Of the statuses checked, only 3, an order in transaction, blocks a restart.
    for (int status : {0, 1, 2, 4, 5})
        EXPECT_FALSE(OrderStatusBlocksRestart(status)) << status;
    EXPECT_TRUE(OrderStatusBlocksRestart(3));
}

} // namespace
