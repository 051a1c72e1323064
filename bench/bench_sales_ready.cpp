// From the user login's answer to the programme list painted: the real main window with every
// subsystem's frames, logged in against the fake ticketing server in this process, for a member
// that opens on the programme list. Timed from the login's message (the answer of the user
// login, as the login dialog publishes it) until the programme list's grid has painted its
// rows: the start of work, the reference tables, the shows, their binding and the paint.
// The server answers from a thread of its own, as a real server answers from its own machine:
// its work is not the till's, but the till's wall time still holds every wait for an answer
// (the server's reading, answering and the transfer over TLS on loopback).
//
// The headline: the FIRST login of a process, the one a cashier has after starting the till
// (nothing warm yet: fonts, styles, icons and the frames built on first use), with a
// catalogue of 20,000 products and 3,000 shows. Each first login runs in a process of its own
// (this program started again with --first-login); the verdict asks all of them to meet the
// target. Beside it, in this process: warm logins (a fresh window each time) with the big
// catalogue and with the demo's small one.
// Target: the first login with the big catalogue ready in at most 150 ms.
//
// Left out: the member login and the till's choice before the user login (the dialog's part),
// the program's start (bench_start), and what the till does after the paint on the next turns
// of its event loop (printed beside as "idle", not judged).
// Offscreen platform; run alone on an idle machine: the figures are wall-clock times.
//
// Usage: bench_sales_ready [warm rounds, default 7] [--first-logins N, default 5]
//        bench_sales_ready --first-login     one first login only (for a profiler):
//   valgrind --tool=callgrind --collect-atstart=no --separate-threads=yes bench_sales_ready --first-login
//   perf stat -e instructions -D -1 --control fifo:<ctl> ... with TILLORA_PERF_CONTROL=<ctl>
// The profiler is switched on for the timed part of the first login only.

#include "platform/LocalZone.h"
#include "BenchTill.h"
#include "DemoResources.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "sales/uFormMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr double TargetMs = 150.0;
constexpr int BigShowCount = 3000;
constexpr int BigProductCount = 20000;

// Counts the events it delivers, so a round of events that delivered none is known, and keeps
// when the programme list's grid last finished a paint with rows in it.
class CountingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        ++events;
        const bool result = QApplication::notify(receiver, event);
        if (event->type() == QEvent::Paint && isProgrammeListWithRows(receiver))
            listPaintedNs = clock.nsecsElapsed();
        return result;
    }
    qint64 events = 0;
    QElapsedTimer clock;
    qint64 listPaintedNs = -1;

private:
    static bool isProgrammeListWithRows(QObject *receiver)
    {
        auto *view = qobject_cast<QAbstractItemView *>(receiver->parent());
        return view && view->viewport() == receiver && view->objectName() == QLatin1String("GridShowList")
               && view->model() && view->model()->rowCount() > 0;
    }
};

CountingApplication *app() { return static_cast<CountingApplication *>(QCoreApplication::instance()); }

// Rounds of events until one delivers nothing: the till is idle.
void untilIdle()
{
    for (int round = 0; round < 200; ++round) {
        const qint64 before = app()->events;
        QCoreApplication::processEvents();
        if (app()->events == before)
            return;
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Catalogue {
    QList<FakeShow> shows;
    QJsonArray products;
};

// The demo's shows repeated over the coming days, and a long product list.
Catalogue bigCatalogue(const Catalogue &demo)
{
    Catalogue big;
    const QDateTime now = QDateTime::currentDateTime();
    QList<FakeShow> future;
    for (const FakeShow &show : demo.shows)
        if (show.start > now)
            future.append(show);
    if (future.isEmpty())
        future = demo.shows;
    for (int i = 0; i < BigShowCount; ++i) {
        FakeShow show = future.at(i % future.size());
        const qint64 length = show.start.secsTo(show.end);
        show.id = 500000 + i;
        show.start = QDateTime(now.date().addDays(1 + i / 10), QTime(10 + i % 10, 0));
        show.end = show.start.addSecs(std::max<qint64>(length, 3600));
        show.title = QStringLiteral("%1 %2").arg(show.title).arg(i);
        big.shows.append(show);
    }
    for (int i = 0; i < BigProductCount; ++i)
        big.products.append(QJsonObject{{"id", 700000 + i}, {"title", QStringLiteral("Product %1").arg(i)}, {"walletTypeId", 0}});
    return big;
}

void useCatalogue(FakeServer &server, const Catalogue &catalogue)
{
    server.state().programme.shows = catalogue.shows;
    server.state().preloadContext.insert(QStringLiteral("tilloraProducts"), catalogue.products);
}

} // namespace

using benchtill::certDir;
using benchtill::waitUntil;

namespace {

struct Login {
    double paintedMs = -1;  // to the programme list painted: the figure
    double idleMs = -1;     // to the first idle moment after it
};

// Runs this program again for one first login in a process of its own.
std::optional<Login> firstLoginInOwnProcess(const QString &program)
{
    QProcess child;
    child.setProgram(program);
    child.setArguments({QStringLiteral("--first-login")});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return std::nullopt;
    // The child's last line: "first login: <painted ms> <idle ms>".
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("first login: "))
            continue;
        const QList<QByteArray> parts = line.mid(13).trimmed().split(' ');
        if (parts.size() == 2)
            return Login{parts[0].toDouble(), parts[1].toDouble()};
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program body starts.
    PinLocalZoneFile();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CountingApplication application(argc, argv);
    application.clock.start();
    const QStringList args = application.arguments();
    const bool firstLoginOnly = args.contains(QStringLiteral("--first-login"));
    int firstLogins = 5;
    int rounds = 7;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QStringLiteral("--first-logins") && i + 1 < args.size())
            firstLogins = std::max(1, args.at(++i).toInt());
        else if (args.at(i).toInt() > 0)
            rounds = std::max(3, args.at(i).toInt());
    }

    // The first logins, each in a process of its own, before this process warms anything.
    std::vector<double> firstMs, firstIdleMs;
    if (!firstLoginOnly) {
        for (int run = 0; run < firstLogins; ++run) {
            const std::optional<Login> login = firstLoginInOwnProcess(QCoreApplication::applicationFilePath());
            if (!login) {
                std::fprintf(stderr, "the first login of a process did not get ready\n");
                return 1;
            }
            firstMs.push_back(login->paintedMs);
            firstIdleMs.push_back(login->idleMs);
        }
    }

    benchtill::TServerThread serverThread;
    Catalogue demo;
    QString error;
    const bool started = serverThread.start(certDir(), [&demo](FakeServer &server) {
        registerDemoResources(server);
        // A member that opens on the programme list.
        server.state().member.options.insert(QStringLiteral("HasMatrixInSaleScreen"), false);
        server.state().member.options.insert(QStringLiteral("HasScheduleView"), false);
        demo = Catalogue{server.state().programme.shows,
                         server.state().preloadContext.value(QStringLiteral("tilloraProducts")).toArray()};
    }, &error);
    if (!started) {
        std::fprintf(stderr, "fake server: %s\n", qPrintable(error));
        return 1;
    }
    const Catalogue big = bigCatalogue(demo);

    benchtill::TBenchTill till(serverThread.server());
    benchtill::TProfilerSwitch profiler;

    // One start of the window and one login, as at the start of the till: the member and the
    // user as the dialog does them (untimed), then the timed start of work from the dialog's
    // message until the programme list has painted its rows. Each round has a window of its own.
    auto startAndLogin = [&]() -> Login {
        // As at the program's start: no shows loaded yet.
        till.showsModule.Reset();
        if (till.showsModule.TableShows->isActive())
            till.showsModule.TableShows->close();
        QPointer<TfrmMain> window = new TfrmMain(nullptr, till.factory);
        window->resize(1448, 776);
        window->show();
        QApplication::setActiveWindow(window);
        untilIdle();
        auto done = [&window](Login login) {
            delete window.data();
            untilIdle();
            return login;
        };
        if (!till.LogIn())
            return done({});
        untilIdle();
        application.listPaintedNs = -1;
        const qint64 startNs = application.clock.nsecsElapsed();
        profiler.set(true);
        TMsg::Send(TLoginSuccesFullMessage{});
        const bool painted = waitUntil([&] { return application.listPaintedNs >= 0; });
        profiler.set(false);
        const bool ready = painted && waitUntil([&] {
            return window->fTilloraState.isEmpty() && !window->IsBusyMaskShown() && till.showsModule.TableShows->isActive();
        });
        if (!ready)
            return done({});
        const double paintedMs = (application.listPaintedNs - startNs) / 1e6;
        untilIdle();
        return done({paintedMs, (application.clock.nsecsElapsed() - startNs) / 1e6});
    };

    if (firstLoginOnly) {
        serverThread.onServer([&big](FakeServer &server) { useCatalogue(server, big); });
        const Login login = startAndLogin();
        if (login.paintedMs < 0) {
            std::fprintf(stderr, "the first login did not get ready\n");
            return 1;
        }
        std::printf("first login: %.1f %.1f\n", login.paintedMs, login.idleMs);
        return 0;
    }

    // One untimed round warms the caches of the process (fonts, styles, icons) for the warm logins.
    serverThread.onServer([&demo](FakeServer &server) { useCatalogue(server, demo); });
    if (startAndLogin().paintedMs < 0) {
        std::fprintf(stderr, "the warm-up login did not get ready\n");
        return 1;
    }
    std::vector<double> demoMs, bigMs, bigIdleMs;
    for (int round = 0; round < rounds; ++round) {
        for (const bool isBig : {false, true}) {
            serverThread.onServer([&](FakeServer &server) { useCatalogue(server, isBig ? big : demo); });
            const Login login = startAndLogin();
            if (login.paintedMs < 0) {
                std::fprintf(stderr, "the login did not get ready (%s catalogue)\n", isBig ? "big" : "demo");
                return 1;
            }
            (isBig ? bigMs : demoMs).push_back(login.paintedMs);
            if (isBig)
                bigIdleMs.push_back(login.idleMs);
        }
    }

    std::printf("ready after the user login: from the login's answer to the programme list painted "
                "(offscreen, %d products and %d shows)\n", BigProductCount, BigShowCount);
    std::printf("first login of a process, %d processes:", firstLogins);
    int met = 0;
    for (size_t i = 0; i < firstMs.size(); ++i) {
        std::printf(" %.1f", firstMs[i]);
        met += firstMs[i] <= TargetMs ? 1 : 0;
    }
    std::printf(" ms (idle after: median %.1f ms)\n", median(firstIdleMs));
    std::printf("warm logins, %d each, medians: %.1f ms (idle after %.1f ms); the demo catalogue %.1f ms\n", rounds,
                median(bigMs), median(bigIdleMs), median(demoMs));
    const double worst = *std::max_element(firstMs.begin(), firstMs.end());
    std::printf("first login ready: median %.1f ms, slowest %.1f ms (reference, a warm login: %.1f ms, %.2fx), "
                "target <= %.0f ms in every run: %d of %d: %s\n",
                median(firstMs), worst, median(bigMs), median(bigMs) > 0 ? median(firstMs) / median(bigMs) : 0.0,
                TargetMs, met, int(firstMs.size()), met == int(firstMs.size()) ? "MET" : "NOT MET");
    return 0;
}
