#include "core/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

AppConfig AppConfig::Load(const QString &folder)
{
    AppConfig config;
    config.Folder = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    const QString path = QDir(config.Folder).filePath(QStringLiteral("tillora.ini"));
    QSettings ini(path, QSettings::IniFormat);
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
    return config;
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
