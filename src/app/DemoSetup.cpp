// tillora-demo-setup: points the till at the fake ticketing server on this machine. It turns
// on the LAN server setting with 127.0.0.1:<port> (written by the settings module itself, so
// the file stays in its format) and makes the till trust the build's test certificate
// authority through `tillora.ini` beside the program. Nothing else in the settings changes.

#include "core/AppConfig.h"
#include "core/Utils.h"
#include "core/uDmHelper.h"
#include "platform/MemTable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

namespace {

bool setSetting(MemTable &settings, const QString &field, const QVariant &value)
{
    return settings.edit() && settings.setValue(field, value) && settings.post();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tillora-demo-setup"));
    const QString programFolder = QCoreApplication::applicationDirPath();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Points the Tillora till at the fake ticketing server"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port of the fake server."),
                                        QStringLiteral("N"));
    const QCommandLineOption settingsOption(QStringLiteral("settings-folder"),
                                            QStringLiteral("The till's settings folder (default: beside the program)."),
                                            QStringLiteral("DIR"));
    const QCommandLineOption caOption(QStringLiteral("ca"), QStringLiteral("The certificate authority to trust."),
                                      QStringLiteral("FILE"),
                                      QDir::cleanPath(programFolder + QStringLiteral("/../certs/ca.pem")));
    const QCommandLineOption iniOption(QStringLiteral("ini-folder"),
                                       QStringLiteral("Folder of the till's tillora.ini (default: beside the program)."),
                                       QStringLiteral("DIR"), programFolder);
    const QCommandLineOption pinPortOption(QStringLiteral("pin-port"),
                                           QStringLiteral("Pay on the serial PIN terminal at this device."),
                                           QStringLiteral("device"));
    parser.addOptions({portOption, settingsOption, caOption, iniOption, pinPortOption});
    parser.process(app);

    bool portValid = false;
    const uint port = parser.value(portOption).toUInt(&portValid);
    if (!portValid || port == 0 || port > 65535) {
        std::fprintf(stderr, "tillora-demo-setup: give the fake server's port with --port\n");
        return 2;
    }
    const QFileInfo ca(parser.value(caOption));
    if (!ca.isFile()) {
        std::fprintf(stderr, "tillora-demo-setup: no certificate authority at %s\n", qPrintable(ca.filePath()));
        return 1;
    }

    // The ini first: the settings module reads its passphrase from it.
    const QString iniFolder = parser.value(iniOption);
    {
        QSettings ini(QDir(iniFolder).filePath(QStringLiteral("tillora.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Server/TrustedCertificateFile"), ca.absoluteFilePath());
        // The fake server also plays the setup host, so the update check stays on this machine.
        ini.setValue(QStringLiteral("Update/SetupHost"), QStringLiteral("https://127.0.0.1:%1").arg(port));
        // And the cloud payment terminal's endpoint, live and test alike.
        const QString terminal = QStringLiteral("https://127.0.0.1:%1/sync").arg(port);
        ini.setValue(QStringLiteral("Terminal/LiveEndpoint"), terminal);
        ini.setValue(QStringLiteral("Terminal/TestEndpoint"), terminal);
        // And the barcode status service that the entrance scanning asks.
        ini.setValue(QStringLiteral("Scanning/BarcodeServiceUrl"), QStringLiteral("https://127.0.0.1:%1/api").arg(port));
        ini.sync();
        // The file can hold the settings passphrase and logins: its owner alone reads it.
        if (ini.status() != QSettings::NoError
            || !QFile::setPermissions(ini.fileName(), QFile::ReadOwner | QFile::WriteOwner)) {
            std::fprintf(stderr, "tillora-demo-setup: cannot write %s\n", qPrintable(ini.fileName()));
            return 1;
        }
    }
    setAppConfig(AppConfig::Load(iniFolder));

    const QString settingsFolder = parser.isSet(settingsOption) ? parser.value(settingsOption) : GetSettingsFolder();
    TdmHelper helper(settingsFolder);
    MemTable &settings = *helper.TableSettings;
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    const bool stored = setSetting(settings, QStringLiteral("UseLAN"), true)
                        && setSetting(settings, QStringLiteral("LAN_SERVER_SELECTED"), address)
                        && setSetting(settings, QStringLiteral("LAN_SERVER_ADDRESS_1"), address)
                        && setSetting(settings, QStringLiteral("LAN_SERVER_NAME_1"), QStringLiteral("Demo server"))
                        // This computer's till pays on the demo venue's cloud terminal, or on
                        // the serial terminal the demo started.
                        && setSetting(settings, QStringLiteral("ExternalPinUID"),
                                      parser.isSet(pinPortOption) ? QString() : QStringLiteral("V400m-346123456"))
                        && setSetting(settings, QStringLiteral("PIN_COM_Port"), parser.value(pinPortOption));
    if (!stored) {
        std::fprintf(stderr, "tillora-demo-setup: the settings could not be changed\n");
        return 1;
    }
    helper.SaveSettings();
    std::printf("tillora-demo-setup: the till uses the LAN server %s, trusting %s\n", qPrintable(address),
                qPrintable(ca.absoluteFilePath()));
    return 0;
}
