// One add at the counter, end to end: the real main window with every subsystem's frames,
// logged in against the fake ticketing server in this process (on a thread of its own), timed from the add until the
// window has repainted with the new line. Orders of 5, 50, 150 and 300 lines; beside them a
// bare HTTPS GET to the same server over the same kind of connection, as the floor.
// Targets: median at most 15 ms at 300 lines on a quiet machine; and at most 5 ms more than the
// median add at 5 lines (what every add costs whatever the order's length), which holds on a
// busy machine too, as both are measured in the same minutes.
//
// Left out: the server's own work on its thread (the bare GET beside it shows the floor of a
// round trip), the cashier's click before the add starts, and the growing of the order between
// the sizes. Run alone on an idle machine: the figures are wall-clock times of one thread.
//
// Profiling only the timed adds: start the benchmark under
//   perf record -D -1 --control fifo:<ctl> ...   with TILLORA_PERF_CONTROL=<ctl>
// and the profile is switched on for the timed rounds only (not the growing of the order,
// not the window's first catch-up with it, not the removals between rounds).
//
// TILLORA_PAINT_REPORT=1 prints the paint events of the timed adds by widget, with their time and
// the area they were asked to paint;
// TILLORA_EVENT_TRACE=<microseconds> prints the last timed add's course of events.

#include "platform/LocalZone.h"
#include "BenchTill.h"
#include "BenchVerdict.h"
#include "DemoResources.h"
#include "FakeOrders.h"
#include "FakeServer.h"
#include "core/AppConfig.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "hospitality/HospitalityRegistrations.h"
#include "payments/PaymentsRegistrations.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"
#include "sales/SalesRegistrations.h"
#include "sales/uFormMain.h"
#include "ui/FrameFactory.h"
#include "visitors/VisitorsRegistrations.h"
#include "visitors/uDmGiftcardAndWallets.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPaintEvent>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr double TargetLargeMs = 15.0;
constexpr double TargetOverSmallMs = 5.0;

// Knows when the window last finished a repaint: an update request to a top-level widget is
// where the backing store paints every dirty region.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool isRepaint = event->type() == QEvent::UpdateRequest && receiver->isWidgetType()
            && static_cast<QWidget *>(receiver)->isWindow();
        // The busy box goes when the answer's completion starts: the repaint after that shows it.
        if (event->type() == QEvent::Hide && receiver->objectName() == QLatin1String("RectangleMask"))
            maskHiddenNs = clock.nsecsElapsed();
        const int type = event->type();
        const bool timed = countPaints || tracing;
        const qint64 begin = timed ? clock.nsecsElapsed() : 0;
        // An event may delete its receiver (a deferred delete, a closed popup).
        const QPointer<QObject> alive = timed ? receiver : nullptr;
        // The area a paint event asks for, read before the event is handled.
        const qint64 paintArea = countPaints && type == QEvent::Paint ? areaOf(static_cast<QPaintEvent *>(event)->region()) : 0;
        const bool handled = QApplication::notify(receiver, event);
        if (timed && alive)
            account(receiver, type, isRepaint, begin, clock.nsecsElapsed(), paintArea);
        if (isRepaint) {
            lastRepaintNs = clock.nsecsElapsed();
            ++repaints;
        }
        return handled;
    }

    QElapsedTimer clock;
    qint64 lastRepaintNs = 0;
    qint64 maskHiddenNs = 0;
    int repaints = 0;
    // TILLORA_PAINT_REPORT: which widgets the timed adds paint, by class and name, and for how long.
    bool countPaints = false;
    QMap<QString, int> paints;
    QMap<QString, qint64> paintNs;
    QMap<QString, qint64> paintPixels;
    // TILLORA_EVENT_TRACE=<microseconds>: the last timed add's events that took longer, the
    // layout requests, shows and hides, and what each repaint painted, in order.
    bool tracing = false;
    qint64 traceStart = 0;
    QStringList trace;
    QMap<QString, int> paintsThisRepaint;

private:
    static QString nameOf(const QObject *object)
    {
        const QString name = object->objectName();
        return QString::fromLatin1(object->metaObject()->className()) + (name.isEmpty() ? QString() : u' ' + name);
    }

    static qint64 areaOf(const QRegion &region)
    {
        qint64 area = 0;
        for (const QRect &rect : region)
            area += qint64(rect.width()) * rect.height();
        return area;
    }

    void account(const QObject *receiver, int type, bool isRepaint, qint64 begin, qint64 end, qint64 paintArea)
    {
        if (countPaints && type == QEvent::Paint) {
            ++paints[nameOf(receiver)];
            paintNs[nameOf(receiver)] += end - begin;
            paintPixels[nameOf(receiver)] += paintArea;
        }
        if (!tracing)
            return;
        if (type == QEvent::Paint)
            ++paintsThisRepaint[nameOf(receiver)];
        static const qint64 thresholdNs = qEnvironmentVariableIntValue("TILLORA_EVENT_TRACE") * 1000LL;
        const bool shaping = type == QEvent::LayoutRequest || type == QEvent::Show || type == QEvent::Hide;
        if (end - begin > thresholdNs || shaping || isRepaint) {
            // Where the receiver sits: its parents' names up to the window.
            QString where = nameOf(receiver);
            for (const QObject *up = receiver->parent(); up && where.size() < 160; up = up->parent())
                where += u'/' + up->objectName();
            trace.append(QStringLiteral("%1 ms +%2 ms  event %3  %4")
                             .arg((begin - traceStart) / 1e6, 7, 'f', 2)
                             .arg((end - begin) / 1e6, 6, 'f', 2)
                             .arg(type)
                             .arg(where));
        }
        if (isRepaint) {
            QStringList painted;
            for (auto it = paintsThisRepaint.cbegin(); it != paintsThisRepaint.cend(); ++it)
                painted.append(QStringLiteral("%1 x%2").arg(it.key()).arg(it.value()));
            trace.append(QStringLiteral("            painted: ") + painted.join(QStringLiteral(", ")));
            paintsThisRepaint.clear();
        }
    }
};

TimingApplication *app() { return static_cast<TimingApplication *>(QCoreApplication::instance()); }

using benchtill::certDir;
using benchtill::waitUntil;

struct Figures {
    double median = 0;
    double p90 = 0;
};

Figures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    if (times.empty())
        return {};
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 9 / 10)]};
}

// One ticket type of a show still to come with places enough for the whole benchmark.
struct Sellable {
    int showId = 0;
    QString title;
    QDateTime start;
    QString location;
    TOrderItem item;
};

QList<Sellable> sellables(const FakeState &state, int placesEach)
{
    QList<Sellable> found;
    const QDateTime now = QDateTime::currentDateTime();
    for (const FakeShow &show : state.programme.shows) {
        if (show.start <= now.addSecs(3600))
            continue;
        for (const FakeTicketType &type : show.ticketTypes) {
            if (type.prio != 1)
                continue;
            const int rankId = type.rankId > 0 ? type.rankId : (show.ranks.isEmpty() ? 0 : show.ranks.first().id);
            const int free = fakeorders::freePlaces(state, show.id, rankId, type.capacityGroupId);
            if (free >= 0 && free < placesEach)
                continue;
            Sellable s{show.id, show.title, show.start, show.location, {}};
            s.item.Count = 1;
            s.item.ShowId = show.id;
            s.item.ShowTitle = show.title;
            s.item.TicketTypeId = type.id;
            s.item.RankId = rankId;
            s.item.Ticketname = type.name;
            s.item.Prio = type.prio;
            s.item.SalePrice = Currency::fromCents(type.salePriceCents);
            s.item.ProductPrice = s.item.SalePrice;
            s.item.BookPrice = Currency::fromCents(type.bookingPriceCents);
            found.append(s);
            break;
        }
    }
    return found;
}

void makeCurrent(const Sellable &s)
{
    CurrentShowId = s.showId;
    CurrentShowTitle = s.title;
    CurrentShowStart = s.start;
    CurrentShowLocation = s.location;
}

int lineCount()
{
    return dmMain->TableOrderDetails->isActive() ? dmMain->TableOrderDetails->recordCount() : 0;
}

// Grows the order through the data module alone (no window work), to `lines` lines.
bool growTo(int lines, const QList<Sellable> &shows)
{
    while (lineCount() < lines) {
        const Sellable &s = shows.at(lineCount() * 7 / 50 % shows.size());
        makeCurrent(s);
        bool done = false;
        const int before = lineCount();
        dmMain->OrderAddItem(1, QString(), [&done](const TServerResult *, int, bool) { done = true; }, s.item);
        if (!waitUntil([&done] { return done; }) || lineCount() != before + 1)
            return false;
    }
    return true;
}

// After the window handled the answer (the busy mask went at answerHandledNs): the repaints
// it asked for, until one round of events asks for none. The first of them may already have
// run while the caller waited for the mask to go.
qint64 settleRepaints(qint64 answerHandledNs)
{
    QDeadlineTimer deadline(5000);
    while (app()->lastRepaintNs < answerHandledNs && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    for (int round = 0; round < 3; ++round) {
        const int before = app()->repaints;
        QCoreApplication::processEvents();
        if (app()->repaints == before)
            break;
    }
    return app()->lastRepaintNs;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program body starts.
    PinLocalZoneFile();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication application(argc, argv);
    application.clock.start();
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 25;  // "grab" reads as 3

    // The fake server answers on a thread of its own, as a real server works elsewhere: its work
    // is not the till's, but every wait for its answer is timed.
    benchtill::TServerThread serverThread;
    QString error;
    if (!serverThread.start(certDir(), [](FakeServer &server) { registerDemoResources(server); }, &error)) {
        std::fprintf(stderr, "fake server: %s\n", qPrintable(error));
        return 1;
    }
    const FakeServer &server = serverThread.server();

    benchtill::TBenchTill till(server);

    QPointer<TfrmMain> window = new TfrmMain(nullptr, till.factory);
    window->resize(1448, 776);
    window->show();
    QApplication::setActiveWindow(window);

    if (!till.LogIn()) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    TMsg::Send(TLoginSuccesFullMessage{});
    if (!waitUntil([&] { return window->fTilloraState.isEmpty() && !window->IsBusyMaskShown(); })) {
        std::fprintf(stderr, "the window did not start its work\n");
        return 1;
    }

    // The sale screen with the cart, as after choosing a show.
    window->ShowRightTicketsTab();

    QList<Sellable> shows;
    serverThread.onServer([&shows](FakeServer &running) { shows = sellables(running.state(), 120); });
    if (shows.size() < 3) {
        std::fprintf(stderr, "the demo has too few shows with places free\n");
        return 1;
    }

    // The floor: a GET of the same server on a kept-alive connection of its own.
    RestClient bare;
    bare.setBaseUrl(server.baseUrl().toString());
    bare.setTrustedCertificateFile(certDir() + QStringLiteral("/ca.pem"));
    auto bareRequest = [&bare](const QByteArray &method, const QByteArray &body) -> double {
        QNetworkRequest request;
        QString bad;
        bare.buildRequest(bare.resourceUrl(QStringLiteral("ping")), {}, 10000, &request, &bad);
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = bare.send(method, request, body);
        waitUntil([reply] { return reply->isFinished(); });
        const double ms = timer.nsecsElapsed() / 1e6;
        // Not deleteLater: this loop never returns to an event loop, so a deferred delete
        // would keep every floor reply (and its read buffer) alive, and the till's own
        // answers would be read into fresh memory that a running till would have reused.
        delete reply;
        return ms;
    };
    auto bareGet = [&bareRequest] { return bareRequest("GET", {}); };
    // A request that changes state goes out once only (no resend); the server refuses this one.
    const QByteArray orderItem(400, 'x');
    auto barePost = [&bareRequest, &orderItem] { return bareRequest("POST", orderItem); };
    for (int i = 0; i < 5; ++i) {
        bareGet();
        barePost();
    }

    // One add through the window, timed to the repaint after it; the line is taken out again
    // (untimed) so every sample sees an order of the same size.
    // Where the time of one add goes: until the call returns (the mask is up), until the
    // server has the request, until the window handled the answer, until the repaint.
    struct Phases {
        std::vector<double> called, atServer, handled;
    } phases;
    // Set on the server's thread when a request arrives there.
    std::atomic<qint64> receivedNs = 0;
    serverThread.onServer([&receivedNs](FakeServer &running) {
        QObject::connect(&running, &FakeServer::requestReceived, &running,
                         [&receivedNs](const FakeRequest &) { receivedNs = app()->clock.nsecsElapsed(); });
    });
    benchtill::TProfilerSwitch profiler;
    bool profiling = false;
    auto timedAdd = [&](const Sellable &s) -> double {
        makeCurrent(s);
        const int before = lineCount();
        profiler.set(profiling);
        app()->countPaints = profiling && qEnvironmentVariableIsSet("TILLORA_PAINT_REPORT");
        const qint64 start = app()->clock.nsecsElapsed();
        app()->tracing = profiling && qEnvironmentVariableIsSet("TILLORA_EVENT_TRACE");
        app()->trace.clear();
        app()->paintsThisRepaint.clear();
        app()->traceStart = start;
        window->OrderAddItem(&s.item, false);
        const qint64 called = app()->clock.nsecsElapsed();
        if (!waitUntil([&] { return !window->IsBusyMaskShown(); }))
            return -1;
        const qint64 handled = app()->clock.nsecsElapsed();
        // The box went before the wait saw the mask go; without a box this add, the wait's end.
        const qint64 painted = settleRepaints(app()->maskHiddenNs > start ? app()->maskHiddenNs : handled);
        profiler.set(false);
        app()->countPaints = false;
        app()->tracing = false;
        if (!app()->trace.isEmpty())
            app()->trace.append(QStringLiteral("called %1  server %2  handled %3  painted %4")
                                     .arg((called - start) / 1e6, 0, 'f', 2)
                                     .arg((receivedNs.load() - start) / 1e6, 0, 'f', 2)
                                     .arg((handled - start) / 1e6, 0, 'f', 2)
                                     .arg((painted - start) / 1e6, 0, 'f', 2));
        if (lineCount() != before + 1)
            return -1;
        phases.called.push_back((called - start) / 1e6);
        phases.atServer.push_back((receivedNs.load() - start) / 1e6);
        phases.handled.push_back((handled - start) / 1e6);
        return (painted - start) / 1e6;
    };
    auto removeNewest = [&](int orderItemId) {
        window->DoDeleteOrderItems(orderItemId, false);
        waitUntil([&] { return !window->IsBusyMaskShown(); });
        settleRepaints(app()->clock.nsecsElapsed());
    };
    auto newestId = [] {
        int newest = 0;
        MemTable *lines = dmMain->TableOrderDetails;
        for (int row = 0; row < lines->recordCount(); ++row)
            newest = std::max(newest, lines->valueAt(row, QStringLiteral("OrderItemId")).toInt());
        return newest;
    };

    // "grab <folder>": pictures of the window with an order of a few lines, at the window's
    // size and at its minimum, to look at what the cashier sees.
    if (argc > 2 && qstrcmp(argv[1], "grab") == 0) {
        if (!growTo(6, shows) || timedAdd(shows.first()) < 0)
            return 1;
        for (const QSize size : {QSize(1448, 776), QSize(800, 600)}) {
            window->resize(size);
            settleRepaints(app()->clock.nsecsElapsed());
            waitUntil([] { return false; }, 600);  // the new line's fade
            const QString file = QStringLiteral("%1/issue19-%2x%3.png").arg(QString::fromLocal8Bit(argv[2])).arg(size.width()).arg(size.height());
            window->grab().save(file);
            std::printf("%s\n", qPrintable(file));
        }
        delete window.data();
        return 0;
    }

    std::printf("one add at the counter (offscreen, %d rounds per size)\n", rounds);
    std::printf("%-10s %10s %10s   %14s %10s %10s   %26s\n", "lines", "median ms", "p90 ms", "bare GET med", "p90 ms",
                "POST med", "add medians: called/server/handled");
    std::optional<double> smallMedian, largeMedian;
    // A second argument measures one order size alone (for a profile).
    std::vector<int> sizes{5, 50, 150, 300};
    if (argc > 2)
        sizes = {std::max(2, atoi(argv[2]))};
    for (const int lines : sizes) {
        if (!growTo(lines - 1, shows)) {
            std::fprintf(stderr, "could not grow the order to %d lines\n", lines - 1);
            return 1;
        }
        // The window catches up with the grown order once, untimed.
        const Sellable &s = shows.at(lines % shows.size());
        if (timedAdd(s) < 0) {
            std::fprintf(stderr, "the add was refused\n");
            return 1;
        }
        removeNewest(newestId());
        // What the catch-up started (the capacity area's height animation, the new line's fade)
        // runs out before the timed rounds, as it would between a cashier's clicks.
        waitUntil([] { return false; }, 400);
        std::vector<double> adds, gets, posts;
        phases = Phases();
        profiling = true;
        for (int round = 0; round < rounds; ++round) {
            gets.push_back(bareGet());
            posts.push_back(barePost());
            const double ms = timedAdd(s);
            if (ms < 0) {
                std::fprintf(stderr, "the add was refused at %d lines\n", lines);
                return 1;
            }
            adds.push_back(ms);
            removeNewest(newestId());
        }
        profiling = false;
        const Figures add = figuresOf(adds);
        const Figures get = figuresOf(gets);
        std::printf("%-10d %10.2f %10.2f   %14.2f %10.2f %10.2f   %8.2f %8.2f %8.2f\n", lines, add.median, add.p90,
                    get.median, get.p90, figuresOf(posts).median, figuresOf(phases.called).median,
                    figuresOf(phases.atServer).median, figuresOf(phases.handled).median);
        if (!app()->trace.isEmpty()) {
            std::printf("  events of the last add at %d lines:\n", lines);
            for (const QString &line : std::as_const(app()->trace))
                std::printf("    %s\n", qPrintable(line));
        }
        if (!app()->paints.isEmpty()) {
            std::printf("  paint events per add at %d lines:\n", lines);
            for (auto it = app()->paints.cbegin(); it != app()->paints.cend(); ++it)
                std::printf("    %6.1f  %7.3f ms  %8.0f px  %s\n", double(it.value()) / rounds,
                            app()->paintNs.value(it.key()) / 1e6 / rounds,
                            double(app()->paintPixels.value(it.key())) / rounds, qPrintable(it.key()));
            app()->paintNs.clear();
            app()->paintPixels.clear();
            app()->paints.clear();
        }
        if (lines == 5)
            smallMedian = add.median;
        if (lines == 300)
            largeMedian = add.median;
    }
    if (largeMedian) {
        PrintVerdictMs("add at 300 lines (median)", *largeMedian, "the add at 5 lines", smallMedian.value_or(0),
                       TargetLargeMs);
        const double extra = *largeMedian - smallMedian.value_or(0);
        std::printf("add at 300 lines over the add at 5 lines: %.3f ms, target <= %.1f ms: %s\n", extra,
                    TargetOverSmallMs, smallMedian && extra <= TargetOverSmallMs ? "MET" : "NOT MET");
    }

    delete window.data();
    return 0;
}
