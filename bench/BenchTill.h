#pragma once

// The till as the program body builds it, for the benchmarks that drive the real main window
// against the fake ticketing server in their own process: the data modules in their order and
// every subsystem's frames and dialogs. The login dialog and the printer choice open nothing:
// the benchmark logs in itself, as the dialog would, and the till has its printers.

#include "FakeServer.h"
#include "core/AppConfig.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "core/VeltrixRest.h"
#include "hospitality/HospitalityRegistrations.h"
#include "payments/PaymentsRegistrations.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "sales/SalesRegistrations.h"
#include "ui/FrameFactory.h"
#include "visitors/VisitorsRegistrations.h"
#include "visitors/uDmGiftcardAndWallets.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace benchtill {

inline bool waitUntil(const std::function<bool()> &condition, int limitMs = 20000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

inline QString certDir()
{
    const QString fromEnv = qEnvironmentVariable("TILLORA_CERT_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(TILLORA_CERT_DIR_DEFAULT) : fromEnv;
}

// Points the program's configuration at the fake server; runs before the data modules exist.
inline bool configureFor(const FakeServer &server)
{
    AppConfig config;
    config.Folder = certDir();
    config.TrustedCertificateFile = QStringLiteral("ca.pem");
    config.SetupHost = server.baseUrl().toString();
    setAppConfig(config);
    return true;
}

struct TBenchTill {
    explicit TBenchTill(const FakeServer &server) : configured(configureFor(server)), helper(settingsFolder.path())
    {
        mainModule.RESTClientMain->setBaseUrl(server.baseUrl().toString());
        mainModule.ServerMarkerFolder = settingsFolder.path();
        dmShows = &showsModule;
        RegisterSalesFramesAndDialogs(factory);
        RegisterPaymentsFramesAndDialogs(factory);
        RegisterVisitorsFramesAndDialogs(factory);
        RegisterHospitalityFramesAndDialogs(factory);
        factory.RegisterDialog(TMainDialogKind::Login, [](const TDialogRequest &) -> QWidget * { return nullptr; });
        factory.RegisterDialog(TMainDialogKind::PrinterConfig, [](const TDialogRequest &) -> QWidget * { return nullptr; });
    }
    ~TBenchTill() { dmShows = nullptr; }

    // The member and the user of the demo logged in, as the login dialog does it, up to the
    // dialog's message that starts the work (not sent here).
    bool LogIn()
    {
        std::optional<bool> member;
        mainModule.LoginAndSetMember(QStringLiteral("DEMO"), QStringLiteral("demo"), [&](bool ok) { member = ok; });
        if (!waitUntil([&] { return member.has_value(); }) || !*member
            || !mainModule.TableTilloras->locate(QStringLiteral("id"), 18))
            return false;
        std::optional<bool> account;
        mainModule.LoginAccountUser(QStringLiteral("kassa"), QStringLiteral("kassa"),
                                    [&](bool ok, const QString &) { account = ok; });
        return waitUntil([&] { return account.has_value(); }) && *account;
    }

    QTemporaryDir settingsFolder;
    bool configured;
    TdmHelper helper;
    TdmMain mainModule;
    TdmShows showsModule;
    TdmCards cardsModule;
    TFrameFactory factory;
};

} // namespace benchtill
