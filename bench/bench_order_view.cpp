// The order panel refreshes after every add, delete and check mark: the grouped view of the
// lines and the totals. Target: both together at most 1 ms (90th percentile) for an order of
// 500 lines, the most a member without room maps may hold. The reference, measured in the same
// run: one plain copy of the 500 lines into another table.
//
// Left out: the server's answer and the fill of the order's lines from it, the order panel's
// widgets (their bind and repaint: bench_sales_order_add times the whole add), and the
// processes that share the machine (run it on an idle one: the figures are wall-clock times).

#include "platform/LocalZone.h"
#include "BenchVerdict.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int LineCount = 500;
constexpr double TargetMs = 1.0;

// Tickets of twelve shows, products among them, some booked back and taken, and a few rebook
// lines, as a long evening at a busy counter would leave them.
QByteArray orderAnswer()
{
    QJsonArray lines;
    for (int i = 0; i < LineCount; ++i) {
        const int show = 1000 + i % 12;
        const bool product = i % 7 == 0;
        const bool rebook = i % 50 == 0;
        lines.append(QJsonObject{
            {"OrderId", 20001},
            {"OrderItemId", 50001 + i},
            {"OrderDateTime", "2026-12-12T19:30:00.000Z"},
            {"ShowId", show},
            {"ShowTitle", QStringLiteral("Voorstelling %1").arg(show)},
            {"ShowDateTimeStart", QStringLiteral("2026-12-%1T20:15:00.000Z").arg(12 + i % 12, 2, 10, QLatin1Char('0'))},
            {"RankName", i % 2 ? "1e rang" : "2e rang"},
            {"RankId", 1 + i % 2},
            {"TicketTypeId", show * 100 + (product ? 20 : 1 + i % 5)},
            {"TicketTypeName", product ? "Pauzedrankje" : "Volwassene"},
            {"TicketScanStatus", "N"},
            {"SalePrice", rebook ? -24.5 : (product ? 3.5 : 32.5)},
            {"BookingPrice", product ? 0 : 1},
            {"Barcode", QStringLiteral("2%1").arg(50001 + i, 11, 10, QLatin1Char('0'))},
            {"TicketTaken", i % 9 == 0},
            {"IsProduct", product},
            {"IsShopProduct", product && i % 2 == 0},
            {"Count", rebook ? -1 : 1},
            {"BookedBackIn", i % 31 == 0 ? 20002 : 0},
            {"Location", "Grote Zaal"},
            {"VAT", product ? 0.29 : 2.68},
            {"DefaultSortOrder", rebook ? -1 : 0},
            {"IsRebook", rebook},
            {"OrderItemRebookOrderId", rebook ? 19999 : 0},
        });
    }
    return QJsonDocument(QJsonObject{{"orderDetails", lines}}).toJson(QJsonDocument::Compact);
}

TdmMain &module()
{
    static TdmMain *dm = [] {
        auto *created = new TdmMain();
        created->TableOrderDetails->fillFromJson(orderAnswer(), QStringLiteral("orderDetails"));
        created->TableOrder->open();
        // A finished order, so the counter mode walks every line.
        created->TableOrder->appendRecord({20001, true, 0, false, QString()});
        return created;
    }();
    return *dm;
}

void refresh()
{
    TdmMain &dm = module();
    dm.OpenOrderDetailsGrouped();
    dm.OrderCalcTotals();
}

void BM_GroupedView(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(module().OpenOrderDetailsGrouped());
    if (module().vqOrderDetailsGrouped->recordCount() != LineCount)
        state.SkipWithError("the grouped view lost lines");
}
BENCHMARK(BM_GroupedView)->Unit(benchmark::kMillisecond);

void BM_Totals(benchmark::State &state)
{
    for (auto _ : state) {
        module().OrderCalcTotals();
        benchmark::DoNotOptimize(module().CurrentSumSelectedOrderDetails);
    }
}
BENCHMARK(BM_Totals)->Unit(benchmark::kMicrosecond);

void BM_CounterMode(benchmark::State &state)
{
    for (auto _ : state)
        module().AutomaticallyDetermineTilloraMode();
}
BENCHMARK(BM_CounterMode)->Unit(benchmark::kMicrosecond);

void BM_Refresh(benchmark::State &state)
{
    for (auto _ : state)
        refresh();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    PinLocalZoneFile();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("order of %d lines\n", module().TableOrderDetails->recordCount());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The verdict, from rounds of our own: the slowest tenth counts too, as the cashier
    // feels every refresh.
    constexpr int Rounds = 200;
    auto timed = [](const auto &step) {
        std::vector<double> times;
        for (int i = 0; i < Rounds; ++i) {
            const auto start = std::chrono::steady_clock::now();
            step();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        return times;
    };
    refresh();
    const std::vector<double> times = timed(refresh);
    MemTable copy;
    const std::vector<double> copies = timed([&copy] { copy.copyFrom(*module().TableOrderDetails); });
    double sum = 0;
    for (double t : times)
        sum += t;
    const double mean = sum / Rounds;
    const double p90 = times[size_t(Rounds * 0.9)];
    std::printf("\n%d refreshes (grouped view + totals): mean %.3f ms, median %.3f ms, 90th percentile %.3f ms\n",
                Rounds, mean, times[Rounds / 2], p90);
    PrintVerdictMs("refresh, 90th percentile", p90, "a plain copy of the lines, 90th percentile",
                   copies[size_t(Rounds * 0.9)], TargetMs);
    std::printf("totals: %d selected lines, %s\n", module().CurrentCountSelectedOrderDetails,
                module().CurrentSumSelectedOrderDetails.toDisplayText().toStdString().c_str());
    return 0;
}
