#pragma once

#include <QHash>
#include <QString>

// What the installer sets in `tillora.ini` beside the program, and what used to be built into
// the program. Every value defaults to the till's built-in value, so an installation without
// the file behaves as it always did.
struct AppConfig {
    QString SettingsPassphrase = QStringLiteral("gravsun!");
    int PasswordScrambleKey = 7;
    QString ProductionHost = QStringLiteral("api.veltrix.nl");
    QString BetaHost = QStringLiteral("beta-api.veltrix.nl");
    QString RcHost = QStringLiteral("rc-api.veltrix.nl");
    // The parts of the beta and release-candidate host names that mark them as such.
    QString BetaHostMarker = QStringLiteral("beta-");
    QString RcHostMarker = QStringLiteral("rc-");
    QString PublicDnsServer = QStringLiteral("8.8.8.8");
    int DnsTimeoutMs = 5000;
    // PEM file with extra certificate authorities, for LAN and test servers; relative to the
    // program's folder unless absolute.
    QString TrustedCertificateFile;
    // The update folder is this host's "/setup/TL3/".
    QString SetupHost = QStringLiteral("https://setup.veltrix.nl");
    QString UpdatePublicKeyFile;
    // The operator's staff switch members through the member chooser: "members" is asked with
    // this member code, and a super user's user page is filled with this account.
    QString SuperUserMemberCode = QStringLiteral("VELTRIX");
    QString SuperUserName = QStringLiteral("Veltrix");
    QString SuperUserPassword = QStringLiteral("5820461937");
    // The payment provider's cloud terminal API: the live endpoint, and the test endpoint that
    // the beta and release-candidate marker files choose. HTTPS only.
    QString TerminalLiveEndpoint = QStringLiteral("https://terminal-api-live.adyen.com/sync");
    QString TerminalTestEndpoint = QStringLiteral("https://terminal-api-test.adyen.com/sync");
    // A server answer is refused beyond this size, before it is held whole in memory.
    qint64 RestMaxAnswerBytes = 64LL * 1024 * 1024;
    // Overall deadline of one request, per resource ("[RestDeadlineMs] AddOrderItem=60000");
    // a resource without one gets its own read time-out, so a dripping answer cannot hold
    // the queue for longer than a silent one.
    QHash<QString, int> RestDeadlineMs;
    int RestDeadlineFor(const QString &resource, int readTimeoutMs) const;

    // A warning for the log when `tillora.ini` holds a password or passphrase and others than
    // its owner may read it; empty when all is well.
    static QString ExposedSecretsWarning(const QString &folder = {});
    // The barcode status service that the entrance scanning asks, ending in "/api".
    QString BarcodeServiceUrl = QStringLiteral("https://barcode.veltrix.nl/api");

    // Reads `tillora.ini` from the folder (the program's folder when empty).
    static AppConfig Load(const QString &folder = {});
    // Resolves a configured path against the folder of the ini file.
    QString ResolvePath(const QString &path) const;

    QString Folder;
};

// The configuration of this run: loaded once at start, replaceable by tests.
AppConfig &appConfig();
void setAppConfig(const AppConfig &config);
