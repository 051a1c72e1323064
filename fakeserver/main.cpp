// tillora-fakeserver: the ticketing server's double as a program, for the demo and for a
// till started by hand. Runs until SIGINT or SIGTERM.

#include "DemoResources.h"
#include "FakeServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

// A signal handler may only do async-signal-safe work, so it writes a byte to a socket pair
// and the event loop quits when it reads it; the server then closes its sockets normally.
bool quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

// Written whole or not at all, so a script polling for the file never reads half a number.
bool writePortFile(const QString &fileName, quint16 port)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(port) + '\n');
    return file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tillora-fakeserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake ticketing server for the Tillora demo and tests"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("8443"));
    const QCommandLineOption certDirOption(QStringLiteral("cert-dir"),
                                           QStringLiteral("Folder with server.pem and server.key."),
                                           QStringLiteral("DIR"),
                                           QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../certs")));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the port listened on to this file."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption serialPinOption(
        QStringLiteral("serial-pin-terminal"),
        QStringLiteral("The demo member pays on a serial PIN terminal: it has no cloud terminal key."));
    parser.addOptions({portOption, certDirOption, portFileOption, serialPinOption});
    parser.process(app);

    bool portValid = false;
    const uint port = parser.value(portOption).toUInt(&portValid);
    if (!portValid || port > 65535) {
        std::fprintf(stderr, "Invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    if (!quitOnSignals(app))
        std::fprintf(stderr, "Warning: cannot catch SIGINT/SIGTERM; stopping will not be clean\n");

    FakeServer server;
    registerDemoResources(server);
    // The demo member pays on a cloud terminal, which this server plays as well ("sync"); the
    // key is the demo's own and opens nothing else. Without a key the till pays on its serial
    // PIN terminal.
    if (!parser.isSet(serialPinOption)) {
        server.state().member.options.insert(QStringLiteral("AdyenApiKey"), QStringLiteral("demo-terminal-key"));
        server.state().terminal.apiKey = QStringLiteral("demo-terminal-key");
    }
    // A PIN amount ending in ,14 charges the card and loses the answer once per order: the
    // demo then shows the question whether the terminal charged.
    server.state().terminal.demoLostAnswerCents = QStringLiteral("14");
    // The setup host announces the version that runs, so the till's update check at every
    // login finds its answer and installs nothing.
    server.state().setupFiles.insert(QStringLiteral("updater.txt"),
                                     QByteArrayLiteral("version=" TILLORA_VERSION "\nrelease date=2000-01-01T00:00:00.000Z\n"));
    if (!server.start(parser.value(certDirOption), false, quint16(port))) {
        std::fprintf(stderr, "Fake ticketing server cannot start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    if (parser.isSet(portFileOption) && !writePortFile(parser.value(portFileOption), server.port())) {
        std::fprintf(stderr, "Cannot write the port file %s\n", qPrintable(parser.value(portFileOption)));
        return 1;
    }
    std::printf("Fake ticketing server listening on %s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);

    const int exitCode = QCoreApplication::exec();
    server.stop();
    return exitCode;
}
