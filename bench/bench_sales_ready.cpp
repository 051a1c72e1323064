// From the user login's completion to the first idle moment of the till: the real main window
// with every subsystem's frames, logged in against the fake ticketing server in this process,
// for a member that opens on the programme list. The server answers from a thread of its own,
// as a real server answers from its own machine: its work is not the till's, but the till's
// wall time still holds every wait for an answer (the server's reading, answering and the
// transfer over TLS on loopback). Timed from the login's message until the
// start of work is done (reference tables loaded, programme list shown), the window repainted
// and a round of events finds nothing left to do.
// The figure: a catalogue of 20,000 products and 3,000 shows. The reference, in the same run:
// the demo's small catalogue. Target: the big catalogue ready in at most 150 ms.
//
// Run alone on an idle machine: the figures are wall-clock times.

#include "platform/LocalZone.h"
#include "BenchTill.h"
#include "DemoResources.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "sales/uFormMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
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

// Counts the events it delivers, so a round of events that delivered none is known.
class CountingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        ++events;
        return QApplication::notify(receiver, event);
    }
    qint64 events = 0;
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

int main(int argc, char **argv)
{
    // As the program body starts.
    PinLocalZoneFile();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CountingApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 7;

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

    // One start of the window and one login, as at the start of the till: the member and the
    // user as the dialog does them (untimed), then the timed start of work from the dialog's
    // message until the till is idle. Each round has a window of its own.
    auto startAndLogin = [&]() -> double {
        // As at the program's start: no shows loaded yet.
        till.showsModule.Reset();
        if (till.showsModule.TableShows->isActive())
            till.showsModule.TableShows->close();
        QPointer<TfrmMain> window = new TfrmMain(nullptr, till.factory);
        window->resize(1448, 776);
        window->show();
        QApplication::setActiveWindow(window);
        untilIdle();
        auto done = [&window](double ms) {
            delete window.data();
            untilIdle();
            return ms;
        };
        if (!till.LogIn())
            return done(-1);
        untilIdle();
        QElapsedTimer timer;
        timer.start();
        TMsg::Send(TLoginSuccesFullMessage{});
        const bool ready = waitUntil([&] {
            return window->fTilloraState.isEmpty() && !window->IsBusyMaskShown() && till.showsModule.TableShows->isActive();
        });
        if (!ready)
            return done(-1);
        untilIdle();
        return done(timer.nsecsElapsed() / 1e6);
    };

    // One untimed round warms the caches of the process (fonts, styles, icons).
    serverThread.onServer([&demo](FakeServer &server) { useCatalogue(server, demo); });
    if (startAndLogin() < 0) {
        std::fprintf(stderr, "the first login did not get ready\n");
        return 1;
    }
    std::vector<double> demoMs, bigMs;
    for (int round = 0; round < rounds; ++round) {
        for (const bool isBig : {false, true}) {
            serverThread.onServer([&](FakeServer &server) { useCatalogue(server, isBig ? big : demo); });
            const double ms = startAndLogin();
            if (ms < 0) {
                std::fprintf(stderr, "the login did not get ready (%s catalogue)\n", isBig ? "big" : "demo");
                return 1;
            }
            (isBig ? bigMs : demoMs).push_back(ms);
        }
    }
    std::printf("ready after the user login (offscreen, a fresh window each time, %d logins each, medians)\n", rounds);
    const bool met = median(bigMs) <= TargetMs;
    std::printf("ready with %d products and %d shows: %.1f ms (reference, the demo catalogue: %.1f ms, %.2fx), "
                "target <= %.0f ms: %s\n",
                BigProductCount, BigShowCount, median(bigMs), median(demoMs),
                median(demoMs) > 0 ? median(bigMs) / median(demoMs) : 0.0, TargetMs, met ? "MET" : "NOT MET");

    return 0;
}
