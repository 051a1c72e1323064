// Per-request cost of the memory-table road (queue, result, log and broadcast, fill) against
// a plain request on the same loopback TLS connection to the fake server. Target: a queued
// table request costs at most 1.5 times the plain request (the reference).
// Left out: the size of real answers (a small answer, so the road's own cost shows; the fill of
// big answers is bench_memtable_fill), and any widget bound to the table.
#include "platform/LocalZone.h"
#include "BenchVerdict.h"
#include "FakeServer.h"
#include "core/VeltrixRest.h"
#include "platform/RestClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// A queued table request passes if it costs at most 1.5 times the plain one: with a plain request
// of 200 us, the queued one may take up to 300 us.
constexpr double QueuedTargetRatio = 1.5;

// Set by main before any benchmark runs; every benchmark dereferences the client without a check.
FakeServer *g_server = nullptr;
RestClient *g_client = nullptr;

// Runs the event loop, waiting at most 50 ms a pass, until the request's callback sets the flag;
// there is no time limit, so an answer that never comes hangs the benchmark.
void spinUntil(const bool &done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void BM_PlainRequest(benchmark::State &state)
{
    // Built once, outside the timed loop, so only the request itself is measured.
    const QUrl url = g_client->resourceUrl("genres");
    for (auto _ : state) {
        // A fresh flag each iteration: the callback holds it by reference, and it outlives the
        // callback because spinUntil returns only after the callback has run.
        bool done = false;
        RestPlainRequestAsync(*g_client, "GET", url, {}, {}, [&](const TPlainResponse &) { done = true; });
        spinUntil(done);
    }
}

void BM_QueuedTableRequest(benchmark::State &state)
{
    TVXRestFDMemTable table("TableGenres");
    TRestTableDesign design;
    design.Resource = "genres";
    design.RootElement = "context.genres";
    design.Fields = {{"Id", FieldType::Integer}, {"Name", FieldType::String, 100}};
    // Configured once, so each iteration times the queue, the result and the fill, not the setup.
    table.Configure(design, g_client);
    for (auto _ : state) {
        bool done = false;
        table.RestRequestExecuteAsync([&](const TServerResult &) { done = true; });
        spinUntil(done);
    }
}

void BM_QueuedBurstOfTen(benchmark::State &state)
{
    std::vector<std::unique_ptr<TVXRestFDMemTable>> tables;
    for (int i = 0; i < 10; ++i) {
        auto table = std::make_unique<TVXRestFDMemTable>();
        TRestTableDesign design;
        design.Resource = "genres";
        design.RootElement = "context.genres";
        table->Configure(design, g_client);
        tables.push_back(std::move(table));
    }
    for (auto _ : state) {
        int finished = 0;
        bool done = false;
        // All ten requests are queued before the loop spins; the flag turns true only when the
        // tenth callback brings the counter to 10.
        for (auto &table : tables)
            table->RestRequestExecuteAsync([&](const TServerResult &) { done = ++finished == 10; });
        spinUntil(done);
    }
    // Counts ten requests per iteration, so the report also gives a per-request rate.
    state.SetItemsProcessed(state.iterations() * 10);
}

// MinTime(1.0) adds "/min_time:1.000" to each run's name, and main looks the runs up by that name.
BENCHMARK(BM_PlainRequest)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_QueuedTableRequest)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_QueuedBurstOfTen)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    PinLocalZoneFile();
    QCoreApplication app(argc, argv);
    FakeServer server;
    QString certDir = qEnvironmentVariable("TILLORA_CERT_DIR", QStringLiteral(TILLORA_CERT_DIR_DEFAULT));
    if (!server.start(certDir)) {
        std::fprintf(stderr, "fake server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    server.route("GET", "genres", [](const FakeRequest &) {
        QJsonArray genres;
        for (int i = 1; i <= 10; ++i)
            genres.append(QJsonObject{{"id", i}, {"name", QStringLiteral("Genre %1").arg(i)}});
        return FakeResponse::envelope(4, {}, QJsonObject{{"context", QJsonObject{{"genres", genres}}}});
    });
    RestClient client;
    client.setBaseUrl(server.baseUrl().toString());
    client.setTrustedCertificateFile(certDir + "/ca.pem");
    g_server = &server;
    g_client = &client;

    benchmark::Initialize(&argc, argv);
    TCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Ms gives milliseconds, turned into microseconds here; it is 0 when the run is missing or
    // failed.
    const double plain = reporter.Ms("BM_PlainRequest/min_time:1.000") * 1e3;
    const double queued = reporter.Ms("BM_QueuedTableRequest/min_time:1.000") * 1e3;
    if (plain > 0 && queued > 0)
        std::printf("\nQueue overhead per request: %.1f us (queued %.1f us, plain %.1f us)\n", queued - plain, queued, plain);
    // When the plain figure is 0, the verdict is always NOT MET.
    PrintRatioVerdict("queued table request", queued, "us", "plain request", plain, QueuedTargetRatio);
    benchmark::Shutdown();
    return 0;
}
