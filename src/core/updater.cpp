/*
 * Checks a setup address for a newer program version and installs it. The check reads an
 * announcement text holding a version and a release date-time and compares it with the running
 * version and the clock. It then fetches a manifest and its signature and verifies the manifest
 * with a public key from a file. Next it downloads the archive to a temporary file beside the
 * program, compares its size and SHA-256 with the manifest, and unpacks it on a worker thread.
 * Each step starts the next from its own completion callback. Every failure goes through Fail into
 * Finish, which reports once, frees the shared running flag and deletes the check.
 */
#include "core/updater.h"

#include "core/AppConfig.h"
#include "core/RestClientMain.h"
#include "core/UpdateDownload.h"
#include "core/UpdateInstaller.h"
#include "core/UpdateManifest.h"
#include "core/UpdateSignature.h"
#include "core/Utils.h"
#include "core/VersionCompare.h"
#include "platform/Clock.h"
#include "platform/RestClient.h"
#include "platform/ServerDateTime.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace {

// The transfer timeout of every request built by Request, in milliseconds.
constexpr int UpdateTimeoutMs = 120000;

// Read and written on the main thread only.
bool g_checkRunning = false;

// One accepted check: lives from CheckForUpdate until it has reported and logged its end.
class TUpdateCheck : public QObject {
public:
    // Owned by the application object, so the check lives on after CheckForUpdate returns until
    // Finish deletes it. Empty options take the program's own folder, executable name, version
    // prefix and configured key file.
    TUpdateCheck(const QString &baseUrl, TUpdateFinished finished, TUpdateLog log, const TUpdateOptions &options)
        : QObject(QCoreApplication::instance()), m_baseUrl(baseUrl), m_finished(std::move(finished)),
          m_log(std::move(log)), m_options(options)
    {
        if (m_options.ProgramFolder.isEmpty())
            m_options.ProgramFolder = QCoreApplication::applicationDirPath();
        if (m_options.ExecutableName.isEmpty())
            m_options.ExecutableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (m_options.CurrentVersion.isEmpty())
            m_options.CurrentVersion = GetAppVersionPrefix();
        if (m_options.PublicKeyFile.isEmpty())
            m_options.PublicKeyFile = appConfig().ResolvePath(appConfig().UpdatePublicKeyFile);
    }

    void Start()
    {
        Say(QStringLiteral("Checking for update."));
        const QUrl base(m_baseUrl);
        // The base must parse, use https in any letter case and name a host; an http address fails
        // before anything is fetched.
        if (!base.isValid() || base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
            || base.host().isEmpty()) {
            Fail(QStringLiteral("Update address is not an https address: ") + m_baseUrl);
            return;
        }
        // File names are appended as they are, so the base must end with a slash, as UpdateBaseUrl
        // makes it.
        const QString url = m_baseUrl + UpdaterFileName();
        Say(QStringLiteral("Get updater: ") + url);
        GetText(url, [this](const TUpdateDownload &got, const QByteArray &body) {
            if (!got.Whole())
                return Fail(StatusLine(QStringLiteral("Get updater failed with status: "), got));
            Say(QStringLiteral("Get updater OK"));
            Decide(ParseUpdaterText(body));
        });
    }

private:
    using TTextReplied = std::function<void(const TUpdateDownload &got, const QByteArray &body)>;

    // The order of the checks is: readable version, newer than the running one, readable release
    // time, release time reached, key file present and readable. Only then is anything more
    // fetched.
    void Decide(const TUpdaterInfo &info)
    {
        const QString current = m_options.CurrentVersion.trimmed();
        const QDateTime now = Clock::now();
        Say(QStringLiteral("Current version: ") + current);
        Say(QStringLiteral("Update release version: ") + info.Version);
        Say(QStringLiteral("Current datetime: ") + formatServerDateTime(now));
        Say(QStringLiteral("Update release datetime: ") + info.ReleaseText);

        if (!ParseVersion(info.Version))
            return Fail(QStringLiteral("Update release version unreadable: '") + info.Version
                        + QStringLiteral("'. No update done."));
        // An equal or older version ends the check through Finish, logged as information and not
        // as an error.
        if (!IsNewerVersion(info.Version, current))
            return Finish(false, QStringLiteral("Update release version smaller of same as latest. No update done."));
        // The release text is the operator's wall clock, like the till's own clock: both are
        // read as local times and compared as they stand.
        const QDateTime release = parseServerDateTime(info.ReleaseText);
        if (!release.isValid())
            return Fail(QStringLiteral("Update release datetime unreadable: '") + info.ReleaseText
                        + QStringLiteral("'. No update done."));
        // Reaching the release time early is not a failure either; a later check can install the
        // update.
        if (now < release)
            return Finish(false, QStringLiteral("Update available but not in time window. No update done. Update ready at: ")
                                     + info.ReleaseText);

        Say(QStringLiteral("Update available."));
        // Without the operator's key no archive can be trusted, so none is fetched.
        if (m_options.PublicKeyFile.isEmpty())
            return Fail(QStringLiteral("No update public key configured (Update/PublicKeyFile). No update installed."));
        QFile keyFile(m_options.PublicKeyFile);
        if (!keyFile.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("Cannot read the update public key ") + m_options.PublicKeyFile + QStringLiteral(": ")
                        + keyFile.errorString() + QStringLiteral(". No update installed."));
        // At most MaxUpdateTextBytes of the key file are read.
        m_publicKey = keyFile.read(MaxUpdateTextBytes);

        // The manifest is fetched first and captured into the signature request's callback, so
        // both texts reach CheckManifest together.
        GetText(m_baseUrl + UpdateManifestName(), [this, info](const TUpdateDownload &got, const QByteArray &manifest) {
            if (!got.Whole())
                return Fail(StatusLine(QStringLiteral("Get update manifest failed with status: "), got));
            GetText(m_baseUrl + UpdateManifestSignatureName(),
                    [this, info, manifest](const TUpdateDownload &got, const QByteArray &signature) {
                        if (!got.Whole())
                            return Fail(StatusLine(QStringLiteral("Get update signature failed with status: "), got));
                        CheckManifest(info, manifest, signature);
                    });
        });
    }

    // The version that is installed is the one the operator signed, never the announcement's.
    void CheckManifest(const TUpdaterInfo &info, const QByteArray &text, const QByteArray &signature)
    {
        // The signature is checked over the exact manifest bytes before they are parsed.
        const TSignatureCheck verdict = VerifyUpdateSignature(text, signature, m_publicKey);
        if (!verdict.Valid)
            return Fail(QStringLiteral("Update signature invalid: ") + verdict.Error + QStringLiteral(". No update installed."));
        QString error;
        const std::optional<TUpdateManifest> manifest = ParseUpdateManifest(text, &error);
        if (!manifest)
            return Fail(QStringLiteral("Update manifest unreadable: ") + error + QStringLiteral(". No update installed."));
        Say(QStringLiteral("Update signature verified. Signed version: ") + manifest->Version);
        const QString current = m_options.CurrentVersion.trimmed();
        if (!IsNewerVersion(manifest->Version, current))
            return Fail(QStringLiteral("Signed update version ") + manifest->Version
                        + QStringLiteral(" is not newer than the running version ") + current
                        + QStringLiteral(". No update installed."));
        // The versions are compared after parsing, not as text, so two spellings the parser reads
        // alike count as the same version.
        if (CompareVersions(*ParseVersion(manifest->Version), *ParseVersion(info.Version)) != 0)
            return Fail(QStringLiteral("Signed update version ") + manifest->Version
                        + QStringLiteral(" differs from the announced version ") + info.Version
                        + QStringLiteral(". No update installed."));
        // Kept for the size and hash checks of the download.
        m_manifest = *manifest;
        DownloadArchive();
    }

    void DownloadArchive()
    {
        Say(QStringLiteral("Downloading update."));
        // Beside the program, so the installer's staging and the download share a file system
        // and nothing of the archive is held in memory.
        m_archiveFile = std::make_unique<QTemporaryFile>(
            QDir(m_options.ProgramFolder).filePath(QStringLiteral(".tillora-download-XXXXXX.zip")));
        if (!m_archiveFile->open())
            return Fail(QStringLiteral("Cannot store the update download: ") + m_archiveFile->errorString());
        // The cap is the smaller of the configured maximum (MaxUpdateArchiveBytes when the option
        // is not positive) and the signed size: a maximum of 1000 and a signed size of 5000 give
        // 1000.
        const qint64 cap = qMin(m_options.MaxArchiveBytes > 0 ? m_options.MaxArchiveBytes : MaxUpdateArchiveBytes,
                                m_manifest.Size);
        DownloadCapped(m_network, Request(m_baseUrl + UpdateArchiveName()), m_archiveFile.get(), cap, this,
                       [this](const TUpdateDownload &got) {
                           if (!got.Whole())
                               return Fail(StatusLine(QStringLiteral("Get new update failed with status: "), got));
                           // Flushed first, so the installer, which opens the file by its path,
                           // reads every byte.
                           if (!m_archiveFile->flush())
                               return Fail(QStringLiteral("Cannot store the update download: ")
                                           + m_archiveFile->errorString());
                           // Both the byte count and the hash must equal the signed values; either
                           // mismatch stops the install.
                           if (got.Bytes != m_manifest.Size || got.Sha256 != m_manifest.Sha256)
                               return Fail(QStringLiteral("Update archive does not match its signed manifest. "
                                                          "No update installed."));
                           Say(QStringLiteral("Downloading OK. Start installing."));
                           Install();
                       });
    }

    void Install()
    {
        // Unpacking a large archive would stall the screens: a worker does it and hands every
        // log line and the result back to this object on the main thread. The download stays
        // until this object goes, after the worker has reported.
        QPointer<TUpdateCheck> self(this);
        // Queues the work onto the application object's thread. The QPointer drops the work when
        // the check is already gone.
        auto post = [self](std::function<void(TUpdateCheck *)> work) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, work = std::move(work)] {
                    if (self)
                        work(self.data());
                },
                Qt::QueuedConnection);
        };
        // Path and target are copied out, so the worker needs no member of the check.
        const QString archivePath = m_archiveFile->fileName();
        const TInstallTarget target{m_options.ProgramFolder, m_options.ExecutableName};
        QThreadPool::globalInstance()->start([post, archivePath, target] {
            auto log = [post](const QString &text, LogLevel level) {
                post([text, level](TUpdateCheck *check) { check->Say(text, level); });
            };
            // Runs on a pool thread; its log lines travel back through post.
            const TInstallResult result = InstallUpdateFile(archivePath, target, log);
            post([ok = result.Ok](TUpdateCheck *check) {
                if (ok)
                    check->Finish(true, QStringLiteral("Finished installing. Update ready."));
                else
                    check->Finish(false);
            });
        });
    }

    QNetworkRequest Request(const QString &url) const
    {
        QNetworkRequest request{QUrl(url)};
        // The TLS setup comes from the options, else from the main REST client, else from the
        // defaults. Peer verification and TLS 1.2 or later are forced whichever one is used.
        QSslConfiguration ssl = m_options.Tls ? *m_options.Tls
            : mainRestClient()                ? mainRestClient()->sslConfiguration()
                                              : QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        request.setSslConfiguration(ssl);
        request.setTransferTimeout(UpdateTimeoutMs);
        // Redirects that would be less safe, such as https to http, are not followed, and the
        // cache is never used.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TL Update"));
        request.setRawHeader("Pragma", "no-cache");
        return request;
    }

    // A small text of the setup folder, held in memory up to MaxUpdateTextBytes.
    void GetText(const QString &url, TTextReplied replied)
    {
        // Shared with the callback, so the buffer outlives this call until the reply has been
        // handled.
        auto buffer = std::make_shared<QBuffer>();
        buffer->open(QIODevice::WriteOnly);
        DownloadCapped(m_network, Request(url), buffer.get(), MaxUpdateTextBytes, this,
                       [buffer, replied = std::move(replied)](const TUpdateDownload &got) {
                           // A download that did not complete hands over an empty body.
                           replied(got, got.Whole() ? buffer->data() : QByteArray());
                       });
    }

    static QString StatusLine(const QString &line, const TUpdateDownload &got)
    {
        // Status 404 gives the line followed by "404". The error text is added only for status 0
        // or an oversized body, for example "0 (" plus the network error plus ")".
        QString text = line + QString::number(got.Status);
        if ((got.Status == 0 || got.TooLarge) && !got.Error.isEmpty())
            text += QStringLiteral(" (") + got.Error + QLatin1Char(')');
        return text;
    }

    void Say(const QString &text, LogLevel level = LogLevel::Info) const
    {
        if (m_log)
            m_log(text, level);
    }

    void Fail(const QString &line)
    {
        // Logged as an error, then ended with no further line.
        Say(line, LogLevel::Error);
        Finish(false);
    }

    // Reports once, logs the end and frees the check for the next one.
    void Finish(bool installed, const QString &line = {})
    {
        // A second call, for example from a late callback, changes nothing and does not report
        // again.
        if (m_done)
            return;
        m_done = true;
        if (!line.isEmpty())
            Say(line);
        if (m_finished)
            m_finished(installed);
        // Nothing of the download stays behind, installed or not.
        m_archiveFile.reset();
        Say(QStringLiteral("End checking for update."));
        // Cleared only after m_finished has run, so inside that callback a new CheckForUpdate is
        // still refused.
        g_checkRunning = false;
        deleteLater();
    }

    QString m_baseUrl;
    TUpdateFinished m_finished;
    TUpdateLog m_log;
    TUpdateOptions m_options;
    QNetworkAccessManager m_network;
    QByteArray m_publicKey;
    TUpdateManifest m_manifest;
    std::unique_ptr<QTemporaryFile> m_archiveFile;
    bool m_done = false;
};

} // namespace

QString UpdateBaseUrl(const QString &setupHost)
{
    QString base = setupHost.trimmed();
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("https://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/setup/TL3/");
}

QString UpdateBaseUrl()
{
    return UpdateBaseUrl(appConfig().SetupHost);
}

bool CheckForUpdate(const QString &baseUrl, TUpdateFinished Finished, TUpdateLog Log, const TUpdateOptions &options)
{
    // At most one check runs at a time; a second call returns false and starts nothing.
    if (g_checkRunning)
        return false;
    g_checkRunning = true;
    // Not owned by the caller: the check deletes itself when it ends.
    auto *check = new TUpdateCheck(baseUrl, std::move(Finished), std::move(Log), options);
    // Even a refusal of the address reaches the caller after this call has returned.
    QTimer::singleShot(0, check, [check] { check->Start(); });
    return true;
}

bool UpdateCheckIsRunning()
{
    return g_checkRunning;
}

TUpdaterInfo ParseUpdaterText(const QByteArray &body)
{
    TUpdaterInfo info;
    QString text = QString::fromUtf8(body);
    // A leading byte order mark would otherwise become part of the first name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines are split on LF alone; trimming removes a trailing CR. Both names match in any letter
    // case.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without "=" are skipped. Only the first "=" splits, so a value may contain more of
        // them.
        if (equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // The first line of a name counts, as a name=value list reads it.
        if (info.Version.isNull() && name.compare(QLatin1String("version"), Qt::CaseInsensitive) == 0)
            info.Version = value;
        else if (info.ReleaseText.isNull() && name.compare(QLatin1String("release date"), Qt::CaseInsensitive) == 0)
            info.ReleaseText = value;
    }
    // A missing name leaves its field null, and Decide then fails on the unreadable version or
    // release time.
    return info;
}
