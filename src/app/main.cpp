#include "core/AppConfig.h"
#include "core/CrashReporter.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "platform/Log.h"
#include "platform/TMsg.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    setAppConfig(AppConfig::Load(programFolder));
    Log::init(programFolder, programName);
    // Reports land beside the log, so whoever reads the one finds the other.
    CrashReporter::install(programFolder, programName);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { TVXRestFDMemTable::SetTerminating(true); });

    // The request log goes to the log file.
    TMsg::Subscribe<TRestLog>([](const TRestLog &line) {
        Log::write(line.IsError ? LogLevel::Error : LogLevel::Info, line.LogLine);
    });

    // The data modules first, in this order, then the main window; they live until the end.
    // TdmCards joins after TdmShows, and TfrmMain takes the window's place.
    TdmHelper helper;
    TdmMain mainModule;
    TdmShows showsModule;
    dmShows = &showsModule;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tillora"));
    window.resize(1280, 800);
    window.show();
    const int exitCode = app.exec();

    ClearCommonTexts();
    Log::shutdown();
    return exitCode;
}
