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
#include "platform/LocalZone.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "sales/SalesRegistrations.h"
#include "ui/FrameFactory.h"
#include "visitors/VisitorsRegistrations.h"
#include "visitors/uDmGiftcardAndWallets.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TILLORA_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define TILLORA_CALLGRIND_TOGGLE() ((void)0)
#endif

#include <cstdio>
#include <functional>
#include <memory>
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

// Switches a profiler on or off around the timed part of a benchmark:
// - perf, listening on the control file named by TILLORA_PERF_CONTROL
//   (perf record -D -1 --control fifo:<ctl> ..., or perf stat -D -1 --control fifo:<ctl> ...);
// - callgrind started with --collect-atstart=no (outside valgrind this does nothing).
class TProfilerSwitch {
public:
    TProfilerSwitch() : m_control(qEnvironmentVariable("TILLORA_PERF_CONTROL"))
    {
        if (!m_control.fileName().isEmpty() && !m_control.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            std::fprintf(stderr, "profiler control %s: %s\n", qPrintable(m_control.fileName()),
                         qPrintable(m_control.errorString()));
    }
    void set(bool on)
    {
        if (m_control.isOpen())
            m_control.write(on ? "enable\n" : "disable\n");
        if (on != m_on)
            TILLORA_CALLGRIND_TOGGLE();
        m_on = on;
    }

private:
    QFile m_control;
    bool m_on = false;
};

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

// The fake server on a thread of its own, as a real server answers from a machine of its own:
// its work no longer runs on the till's thread, while the till still waits for every answer.
// The server and its state are only touched on that thread (onServer).
class TServerThread
{
public:
    TServerThread()
    {
        m_thread.start();
        m_context->moveToThread(&m_thread);
    }
    ~TServerThread()
    {
        QThread *home = QThread::currentThread();
        onServerThread([this, home] {
            m_server.reset();
            m_context->moveToThread(home);
        });
        m_thread.quit();
        m_thread.wait();
    }
    TServerThread(const TServerThread &) = delete;
    TServerThread &operator=(const TServerThread &) = delete;

    // Starts the server with the demo's resources; false with the reason when it cannot.
    bool start(const QString &certDir, const std::function<void(FakeServer &)> &setUp, QString *error)
    {
        bool started = false;
        onServerThread([&] {
            m_server = std::make_unique<FakeServer>();
            started = m_server->start(certDir);
            if (started)
                setUp(*m_server);
            else if (error)
                *error = m_server->errorString();
        });
        return started;
    }
    // Runs `work` on the server's thread and waits for it.
    void onServer(const std::function<void(FakeServer &)> &work)
    {
        onServerThread([&] { work(*m_server); });
    }
    // What does not change once started (the address).
    const FakeServer &server() const { return *m_server; }

private:
    void onServerThread(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(m_context.get(), [&] { work(); }, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::unique_ptr<FakeServer> m_server;
};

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
