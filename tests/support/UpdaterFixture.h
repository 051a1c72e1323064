/*
 * Test fixture for the self-updater. It sets up a fake setup host and a temporary program folder
 * holding an installed old version, runs one update check against them, and records what the check
 * did. Publish places the announcement, archive, manifest and signature on the fake server;
 * PublishSigned builds the manifest from the archive and signs it with the operator key.
 * StartCheck hands the updater callbacks that count finishes, keep the result and collect log
 * lines. Run waits until both the finish callback has fired and no check is still running. Time is
 * held fixed at Now for the whole fixture.
 */
#pragma once

#include "support/UpdateTestSupport.h"

#include "SetupResources.h"
#include "core/AppConfig.h"
#include "core/updater.h"
#include "platform/Clock.h"
#include "platform/TMsg.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

namespace updatetest {

using testsupport::waitUntil;

// The fixed wall-clock time the fixture's ScopedFixedClock holds for every updater test.
inline const QDateTime Now(QDate(2026, 3, 1), QTime(12, 0));

// Generated once per process on first use, because key generation is slow. Its public PEM is the
// key the fixture configures.
inline const TestKey &OperatorKey()
{
    static const TestKey key(KeyKind::Ed25519);
    return key;
}

// A second Ed25519 key generated on its own, so anything it signs was made with a key other than
// the one the fixture configures.
inline const TestKey &StrangerKey()
{
    static const TestKey key(KeyKind::Ed25519);
    return key;
}

inline QByteArray NewProgramArchive()
{
    // The entries are named like the two files SetUp writes into the program folder, so a test can
    // tell an install by their content. No Unix modes are given.
    return BuildZip({
        {QStringLiteral("tillora"), "new program", std::nullopt},
        {QStringLiteral("pdfium.so"), "new pdf library", std::nullopt},
    });
}

inline QByteArray UpdaterText(const QString &version, const QString &release)
{
    // The version is written with spaces around it and the lines end in CRLF. PublishSigned reads
    // the version back through ParseUpdaterText, so the manifest names whatever that parser
    // yields.
    return QStringLiteral("version= %1 \r\nrelease date = %2\r\n").arg(version, release).toUtf8();
}

// The release manifest the operator signs: the version the archive installs, its size and digest.
inline QByteArray ManifestFor(const QByteArray &archive, const QString &version)
{
    // Gives three lines: "version=3.3.0", "size=" followed by the archive's byte count, and
    // "sha256=" followed by the 64 lower-case hex digits of its digest.
    return QStringLiteral("version=%1\nsize=%2\nsha256=%3\n")
        .arg(version)
        .arg(archive.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex()))
        .toUtf8();
}

// The setup host is the fake server; the program folder a temporary one of a till that runs
// 3.2.16, with the operator's public key configured.
class UpdaterTest : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        // Runs first: server and client only exist after the base SetUp has run.
        FakeServerFixture::SetUp();
        registerSetupResources(*server);
        // The updater may change the application config, so it is saved here and put back in
        // TearDown.
        savedConfig = appConfig();
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("Tillora"));
        WriteFile(ProgramPath("tillora"), "old program");
        WriteFile(ProgramPath("pdfium.so"), "old pdf library");
        keyFile = dir.filePath(QStringLiteral("update-public.pem"));
        // The operator's public key is written next to the program folder, not inside it, so it
        // does not appear in a FolderSnapshot of the program.
        WriteFile(keyFile, OperatorKey().PublicPem());

        options.ProgramFolder = program;
        options.ExecutableName = QStringLiteral("tillora");
        options.CurrentVersion = QStringLiteral("3.2.16.");
        options.PublicKeyFile = keyFile;
        // The updater uses the fixture client's TLS configuration, so it connects to the fake
        // server with the same certificates the client has.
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

    void Publish(const QByteArray &updater, const QByteArray &archive, const QByteArray &manifest,
                 const QByteArray &signature)
    {
        // Clearing first makes every Publish replace the whole set of files. A null QByteArray()
        // leaves that file out, so the server has none to give; an empty but non-null "" publishes
        // an empty file.
        auto &files = server->state().setupFiles;
        files.clear();
        if (!updater.isNull())
            files.insert(QStringLiteral("updater.txt"), updater);
        if (!archive.isNull())
            files.insert(QStringLiteral("Tillora.zip"), archive);
        if (!manifest.isNull())
            files.insert(QStringLiteral("Tillora.manifest"), manifest);
        if (!signature.isNull())
            files.insert(QStringLiteral("Tillora.manifest.sig"), signature);
    }
    // The archive signed for the version the announcement names.
    void PublishSigned(const QByteArray &updater, const QByteArray &archive)
    {
        // The manifest names the version as the announcement gives it, so the signature covers
        // exactly what the check will compare.
        const QByteArray manifest = ManifestFor(archive, ParseUpdaterText(updater).Version);
        Publish(updater, archive, manifest, OperatorKey().Sign(manifest));
    }

    bool StartCheck()
    {
        // Returns whether the check started. The finish callback counts its calls so a test can
        // see it fired once, and every log line is kept, with error-level lines also kept apart.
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
        // Both conditions are needed: the finish callback may fire before the check counts as
        // stopped. If the wait times out, the test records a failure and the last result, false by
        // default, is returned.
        EXPECT_TRUE(waitUntil([this] { return finishedCalls > 0 && !UpdateCheckIsRunning(); }));
        return result;
    }
    bool Logged(const QString &start) const
    {
        // Matches by prefix, so a test names only the stable start of a log message.
        return std::any_of(logLines.cbegin(), logLines.cend(), [&](const QString &line) { return line.startsWith(start); });
    }
    int ArchiveRequests() const { return int(server->requestsFor(QStringLiteral("setup/TL3/Tillora.zip")).size()); }

    // Declared first, so the fixed clock is in force before every other member is built and stays
    // in force until after they are destroyed.
    ScopedFixedClock clock{Now};
    AppConfig savedConfig;
    QTemporaryDir dir;
    QString program;
    QString keyFile;
    TUpdateOptions options;
    // Counts finish callbacks over the whole test, so a second Run sees a count already above
    // zero.
    int finishedCalls = 0;
    bool result = false;
    QStringList logLines;
    QStringList errorLines;
};

// The setup host's announcement of a release newer than the running program.
inline const QByteArray Released = UpdaterText(QStringLiteral("3.3.0"), QStringLiteral("2026-03-01T06:00:00"));

} // namespace updatetest
