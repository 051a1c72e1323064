#include "core/VeltrixRest.h"
#include "platform/Log.h"
#include "platform/TMsg.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    Log::init(programFolder, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { TVXRestFDMemTable::SetTerminating(true); });

    // The request log goes to the log file.
    TMsg::Subscribe<TRestLog>([](const TRestLog &line) {
        Log::write(line.IsError ? LogLevel::Error : LogLevel::Info, line.LogLine);
    });

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tillora"));
    window.resize(1280, 800);
    window.show();
    const int exitCode = app.exec();
    Log::shutdown();
    return exitCode;
}
