#include "core/AppConfig.h"
#include "core/CrashReporter.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "platform/LocalZone.h"
#include "platform/Log.h"
#include "platform/RestClient.h"
#include "platform/SessionBusLookup.h"
#include "platform/TMsg.h"
#include "ui/FrameFactory.h"
#include "hospitality/HospitalityRegistrations.h"
#include "payments/PaymentsRegistrations.h"
#include "sales/SalesRegistrations.h"
#include "visitors/VisitorsRegistrations.h"
#include "sales/uFormMain.h"
#include "sales/uFrameProducts.h"
#include "ui/FirstPaintProbe.h"
#include "ui/FontListWarmup.h"
#include "ui/PlatformMessageBox.h"
#include "ui/QtTranslations.h"
#include "ui/WidgetHelpers.h"
#include "visitors/uDmGiftcardAndWallets.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>

int main(int argc, char **argv)
{
    PinLocalZoneFile();
    SkipUnreachableSessionBus();
    QApplication app(argc, argv);
    ReadFontListInBackground();
    InstallFirstPaintProbe("TformLogin");
    InstallPlatformMessageBoxes();
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    setAppConfig(AppConfig::Load(programFolder));
    Log::init(programFolder, programName);
    // The print and file dialogs speak Dutch like the rest of the till.
    InstallQtDutchTranslations(app);
    if (const QString warning = AppConfig::ExposedSecretsWarning(programFolder); !warning.isEmpty())
        Log::warning(warning);
    // Reports land beside the log, so whoever reads the one finds the other.
    CrashReporter::install(programFolder, programName);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { TVXRestFDMemTable::SetTerminating(true); });

    RestClient::PrepareTlsInBackground();

    // The data modules first, in this order, then the main window; they live until the end.
    TdmHelper helper;
    TdmMain mainModule;
    TdmShows showsModule;
    dmShows = &showsModule;
    TdmCards cardsModule;
    // The products panel sells wallet cards of the types the cards module knows; sales does
    // not link the cards module, so the program body connects the two.
    SetWalletCardTypesSource({[&cardsModule] { return static_cast<MemTable *>(cardsModule.TableAvailableCardTypes); },
                              [&cardsModule](std::function<void()> done) {
                                  cardsModule.GetGiftCardTypes(TGiftCardKind::VeltrixWalletAsWallet,
                                                               [done](const TServerResult &) { done(); });
                              }});

    // The subsystems' frames and dialogs, then the main window: its creation opens the login
    // (closing the login other than by logging in ends the program). The window writes the
    // request log and frees itself when closed; it must be gone before the data modules go.
    RegisterSalesFramesAndDialogs(frameFactory());
    RegisterPaymentsFramesAndDialogs(frameFactory());
    RegisterVisitorsFramesAndDialogs(frameFactory());
    RegisterHospitalityFramesAndDialogs(frameFactory());
    QPointer<TfrmMain> window = new TfrmMain;
    // The window's own size, no larger than the screen's room (and never below its minimum),
    // in the middle of it: on a smaller screen the cashier sees the whole window, dialogs too.
    if (const QScreen *screen = window->screen())
        window->setGeometry(CentreWithin(screen->availableGeometry(), window->size(), window->minimumSize()));
    window->show();
    const int exitCode = app.exec();
    delete window.data();

    ClearCommonTexts();
    Log::shutdown();
    return exitCode;
}
