#pragma once

#include "platform/Log.h"

#include <QByteArray>
#include <QDateTime>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <optional>

// The till's self-update from the operator's setup folder ("<setup host>/setup/TL3/"):
//
//   updater.txt       lines "name=value"; "version" (3.2.17) and "release date" (the local
//                     wall clock, "2026-03-01T06:00:00" with or without "Z")
//   Tillora.zip       the new program files
//   Tillora.manifest  the release's signed version, size and digest (UpdateManifest.h)
//   Tillora.manifest.sig  its detached signature (see UpdateSignature.h)
//
// CheckForUpdate reads updater.txt; when its version is newer than the running one (compared
// part by part) and its release moment has come (both on the local wall clock, nothing
// converted), it fetches the manifest and its signature and checks the signature against the
// public key of `Update/PublicKeyFile` (no key configured: nothing is fetched). The signed
// version must be the announced one and newer than the running one; updater.txt only says
// when to look. The archive then streams to disk and must have the signed size and digest
// before it is installed into the program folder (UpdateInstaller.h: staged, then swapped,
// rolled back on failure). Every download is capped: a host that sends more is cut off. It never restarts the program: `Finished(true)` means the new files are in
// place, and the caller restarts when the till is idle (TUpdateRestartGate, TSelfUpdate).
//
// The downloads run on the calling (main) thread's event loop; only the signature check and
// the unpacking run on a worker. Log lines and the result arrive on the main thread, in order.
// One check at a time: a call while one runs does nothing.

using TUpdateLog = std::function<void(const QString &text, LogLevel level)>;
using TUpdateFinished = std::function<void(bool installed)>;

// Where a check looks and installs; every empty member means the running program's value.
struct TUpdateOptions {
    QString ProgramFolder;     // the running program's folder
    QString ExecutableName;    // the running program's file name
    QString CurrentVersion;    // GetAppVersionPrefix()
    QString PublicKeyFile;     // appConfig().UpdatePublicKeyFile, resolved beside tillora.ini
    // The TLS set-up (certificate authorities) of the downloads; the main REST client's when
    // absent, so a configured certificate file is trusted here too. Verification stays on.
    std::optional<QSslConfiguration> Tls;
    qint64 MaxArchiveBytes = 0;   // 0: MaxUpdateArchiveBytes
};

// The caps of the downloads: updater.txt, the manifest and its signature are small texts.
constexpr qint64 MaxUpdateTextBytes = 64 * 1024;
constexpr qint64 MaxUpdateArchiveBytes = qint64(1) * 1024 * 1024 * 1024;

// The setup folder's address: the configured setup host (a host name or an https address)
// followed by "/setup/TL3/".
QString UpdateBaseUrl(const QString &setupHost);
QString UpdateBaseUrl();   // of appConfig().SetupHost

// Starts a check and returns at once: true when it started, false when one is running (that
// call does nothing at all, not even log). `baseUrl` ends with "/". Both procedures run on
// the main thread; `Finished` runs exactly once per started check; either may be empty.
bool CheckForUpdate(const QString &baseUrl, TUpdateFinished Finished, TUpdateLog Log,
                    const TUpdateOptions &options = {});
bool UpdateCheckIsRunning();

// What updater.txt says; names are matched without regard to case, names and values trimmed.
struct TUpdaterInfo {
    QString Version;
    QString ReleaseText;
};
TUpdaterInfo ParseUpdaterText(const QByteArray &body);

// File names in the setup folder.
inline const QString &UpdaterFileName()
{
    static const QString name = QStringLiteral("updater.txt");
    return name;
}
inline const QString &UpdateArchiveName()
{
    static const QString name = QStringLiteral("Tillora.zip");
    return name;
}
inline const QString &UpdateManifestName()
{
    static const QString name = QStringLiteral("Tillora.manifest");
    return name;
}
inline const QString &UpdateManifestSignatureName()
{
    static const QString name = QStringLiteral("Tillora.manifest.sig");
    return name;
}
