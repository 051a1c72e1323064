/*
 * Builds the run's configuration from tillora.ini in a folder, starting from the struct's built-in
 * values, and keeps one process-wide copy that appConfig() hands out and setAppConfig() replaces
 * whole. ExposedSecretsWarning reads the same file again only to list its password and passphrase
 * keys. RestDeadlineFor and ResolvePath answer from a loaded copy.
 */
#include "core/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

AppConfig AppConfig::Load(const QString &folder)
{
    AppConfig config;
    // An empty folder falls back to the program's folder; Folder keeps the choice for ResolvePath.
    config.Folder = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    const QString path = QDir(config.Folder).filePath(QStringLiteral("tillora.ini"));
    QSettings ini(path, QSettings::IniFormat);
    // Each lambda passes the field's current value as the default, so a missing key keeps the
    // built-in value; text takes whatever the file holds, number only an integer that parses.
    auto text = [&](const char *key, QString &value) { value = ini.value(QLatin1String(key), value).toString(); };
    auto number = [&](const char *key, int &value) {
        bool ok = false;
        const int read = ini.value(QLatin1String(key), value).toInt(&ok);
        if (ok)
            value = read;
    };
    text("Settings/Passphrase", config.SettingsPassphrase);
    number("Login/PasswordScrambleKey", config.PasswordScrambleKey);
    text("Server/ProductionHost", config.ProductionHost);
    text("Server/BetaHost", config.BetaHost);
    text("Server/RcHost", config.RcHost);
    text("Server/BetaHostMarker", config.BetaHostMarker);
    text("Server/RcHostMarker", config.RcHostMarker);
    text("Server/PublicDnsServer", config.PublicDnsServer);
    number("Server/DnsTimeoutMs", config.DnsTimeoutMs);
    text("Server/TrustedCertificateFile", config.TrustedCertificateFile);
    text("Update/SetupHost", config.SetupHost);
    text("Update/PublicKeyFile", config.UpdatePublicKeyFile);
    text("SuperUser/MemberCode", config.SuperUserMemberCode);
    text("SuperUser/UserName", config.SuperUserName);
    text("SuperUser/Password", config.SuperUserPassword);
    text("Terminal/LiveEndpoint", config.TerminalLiveEndpoint);
    text("Terminal/TestEndpoint", config.TerminalTestEndpoint);
    {
        bool ok = false;
        // A cap that does not parse, is zero or is negative leaves the built-in cap.
        const qint64 cap = ini.value(QStringLiteral("Server/MaxAnswerBytes"), config.RestMaxAnswerBytes).toLongLong(&ok);
        if (ok && cap > 0)
            config.RestMaxAnswerBytes = cap;
    }
    ini.beginGroup(QStringLiteral("RestDeadlineMs"));
    // Each key of the group becomes a deadline under its lowercased name; a value that does not
    // parse or is not above zero is dropped, so that resource falls back to its read time-out.
    for (const QString &resource : ini.childKeys()) {
        bool ok = false;
        const int ms = ini.value(resource).toInt(&ok);
        if (ok && ms > 0)
            config.RestDeadlineMs.insert(resource.toLower(), ms);
    }
    ini.endGroup();
    text("Scanning/BarcodeServiceUrl", config.BarcodeServiceUrl);
    return config;
}

QString AppConfig::ExposedSecretsWarning(const QString &folder)
{
    const QString path = QDir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder)
                             .filePath(QStringLiteral("tillora.ini"));
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    // Only the group and other read bits count: a file that only its owner may read yields no
    // warning, whatever it holds.
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther;
    if (!(info.permissions() & others))
        return {};
    QSettings ini(path, QSettings::IniFormat);
    QStringList secrets;
    for (const QString &key : ini.allKeys()) {
        // Matches on the last part of the key, case-insensitively: "SuperUser/Password" gives
        // "Password" and is listed by its full key.
        const QString name = key.section(u'/', -1);
        if (name.contains(QLatin1String("password"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("passphrase"), Qt::CaseInsensitive))
            secrets << key;
    }
    if (secrets.isEmpty())
        return {};
    return QStringLiteral("%1 holds %2 and is readable by other users; make it readable by the till's account only (chmod 600).")
        .arg(path, secrets.join(QStringLiteral(", ")));
}

int AppConfig::RestDeadlineFor(const QString &resource, int readTimeoutMs) const
{
    // Lowercased like the keys Load stored, so "AddOrderItem" finds "addorderitem=60000" and gives
    // 60000; a resource without an entry gets readTimeoutMs, or 30000 when that is 0 or less.
    return RestDeadlineMs.value(resource.toLower(), readTimeoutMs > 0 ? readTimeoutMs : 30000);
}

QString AppConfig::ResolvePath(const QString &path) const
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir(Folder.isEmpty() ? QCoreApplication::applicationDirPath() : Folder).filePath(path);
}

namespace {
AppConfig &storage()
{
    // Built with the struct's defaults on first use; setAppConfig overwrites it by assignment, so
    // references from appConfig() stay valid and see the new values.
    static AppConfig config;
    return config;
}
} // namespace

AppConfig &appConfig()
{
    return storage();
}

void setAppConfig(const AppConfig &config)
{
    storage() = config;
}
