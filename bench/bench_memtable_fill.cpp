// Filling the products list from the server's answer is the till's hottest data path.
// Target: MemTable::fillFromJson (parse included) at most half of QJsonDocument::fromJson
// alone on the same body.
// Left out: the network and the request around the answer (bench_request_queue), the grids bound
// to the table (bench_sales_ready). The figures are processor times of this thread.

#include "platform/LocalZone.h"
#include "platform/MemTable.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

constexpr int ProductCount = 20000;
constexpr double TargetRatio = 0.5;

QByteArray productsAnswer()
{
    QByteArray body;
    body.reserve(ProductCount * 520);
    body += R"({"result":{"code":0,"message":"OK"},"context":{"products":[)";
    static const char *const names[] = {"Cola", "Bier van de tap", "Witte wijn", "Chips paprika", "Programmaboekje",
                                        "Koffie", "Thee", "Jus d'orange", "Garderobe", "Caf\\u00e9 cr\\u00e8me"};
    for (int i = 0; i < ProductCount; ++i) {
        if (i)
            body += ',';
        const int cents = 150 + (i * 37) % 2500;
        body += "{\"id\":" + QByteArray::number(100000 + i)
              + ",\"name\":\"" + names[i % 10] + ' ' + QByteArray::number(i) + "\""
              + ",\"categoryId\":" + QByteArray::number(i % 40)
              + ",\"salePrice\":" + QByteArray::number(cents / 100) + '.' + QByteArray::number(cents % 100).rightJustified(2, '0')
              + ",\"bTW\":" + (i % 3 ? "21.0" : "9")
              + ",\"barcode\":\"87" + QByteArray::number(10000000000LL + i * 7919LL) + "\""
              + ",\"isActive\":" + (i % 17 ? "true" : "false")
              + ",\"sortOrder\":" + QByteArray::number(i % 250)
              + ",\"modified\":\"2026-" + QByteArray::number(1 + i % 12).rightJustified(2, '0') + '-'
              + QByteArray::number(1 + i % 28).rightJustified(2, '0') + 'T' + QByteArray::number(i % 24).rightJustified(2, '0')
              + ':' + QByteArray::number(i % 60).rightJustified(2, '0') + ":00.000Z\""
              + ",\"description\":\"Verkoop aan de kassa, artikel " + QByteArray::number(i) + "\""
              + ",\"capacity\":" + QByteArray::number(i % 500)
              + ",\"capacityIsUnlimited\":" + (i % 5 ? "false" : "true")
              + ",\"productColumn\":" + QByteArray::number(i % 6)
              + ",\"productRow\":" + QByteArray::number(i % 9)
              + ",\"color\":\"#" + QByteArray::number(0x100000 + (i * 2654435761u) % 0xEFFFFF, 16).toUpper() + "\""
              + ",\"image\":null"
              + ",\"category\":{\"id\":" + QByteArray::number(i % 40) + ",\"name\":\"Categorie " + QByteArray::number(i % 40)
              + "\",\"vat\":21}"
              + ",\"allergens\":[\"gluten\",\"lactose\"]}";
    }
    body += "]}}";
    return body;
}

void defineProducts(MemTable &table)
{
    table.addField("Id", FieldType::Integer);
    table.addField("Name", FieldType::String, 100);
    table.addField("CategoryId", FieldType::Integer);
    table.addField("SalePrice", FieldType::Currency);
    table.addField("BTW", FieldType::Currency);
    table.addField("Barcode", FieldType::String, 30);
    table.addField("IsActive", FieldType::Boolean);
    table.addField("SortOrder", FieldType::Integer);
    table.addField("Modified", FieldType::DateTime);
    table.addField("Description", FieldType::String, 250);
    table.addField("Capacity", FieldType::Integer);
    table.addField("CapacityIsUnlimited", FieldType::Boolean);
    table.addField("ProductColumn", FieldType::Integer);
    table.addField("ProductRow", FieldType::Integer);
    table.addField("Color", FieldType::String, 10);
    table.addField("Image", FieldType::String, 255);
    table.addField("Category", FieldType::Json);
    table.addField("Allergens", FieldType::Json);
}

const QByteArray &body()
{
    static const QByteArray answer = productsAnswer();
    return answer;
}

void BM_QJsonDocumentParse(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(body());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body().size());
}
BENCHMARK(BM_QJsonDocumentParse)->Unit(benchmark::kMillisecond);

void BM_MemTableFill(benchmark::State &state)
{
    MemTable table("TableShopProducts");
    defineProducts(table);
    for (auto _ : state) {
        const bool ok = table.fillFromJson(body(), QStringLiteral("context.products"));
        benchmark::DoNotOptimize(ok);
    }
    if (table.recordCount() != ProductCount)
        state.SkipWithError("fill did not give every product");
    state.SetBytesProcessed(int64_t(state.iterations()) * body().size());
}
BENCHMARK(BM_MemTableFill)->Unit(benchmark::kMillisecond);

// As the REST layer fills a server answer: every value's JSON kind checked against its field.
void BM_MemTableFillStrict(benchmark::State &state)
{
    MemTable table("TableShopProducts");
    defineProducts(table);
    for (auto _ : state) {
        const bool ok = table.fillFromJson(body(), QStringLiteral("context.products"), nullptr, JsonRootShape::Any, true);
        benchmark::DoNotOptimize(ok);
    }
    if (table.recordCount() != ProductCount)
        state.SkipWithError("fill did not give every product");
    state.SetBytesProcessed(int64_t(state.iterations()) * body().size());
}
BENCHMARK(BM_MemTableFillStrict)->Unit(benchmark::kMillisecond);

// Processor time of this thread: on a shared machine the wall clock counts other programs too.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalZoneFile();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("products answer: %d rows, %.1f MB\n", ProductCount, body().size() / 1e6);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The verdict, from rounds of our own so the ratio compares like with like.
    constexpr int Rounds = 15;
    MemTable table("TableShopProducts");
    defineProducts(table);
    table.fillFromJson(body(), QStringLiteral("context.products"));   // warm up
    // Taken in turns, so both see the same moments of the machine. Each side pays for freeing
    // what the round before left: a fill replaces the rows of the last fill, so the parse
    // frees its document within its own time too (as the benchmark loops above do).
    std::vector<double> parses, fills;
    for (int i = 0; i < Rounds; ++i) {
        double start = threadMilliseconds();
        {
            QJsonDocument document = QJsonDocument::fromJson(body());
            benchmark::DoNotOptimize(document);
        }
        parses.push_back(threadMilliseconds() - start);
        start = threadMilliseconds();
        table.fillFromJson(body(), QStringLiteral("context.products"));
        fills.push_back(threadMilliseconds() - start);
    }
    const double parse = median(parses);
    const double fill = median(fills);
    const double ratio = fill / parse;
    std::printf("\nmedian processor time of %d rounds: QJsonDocument::fromJson (and freeing it) %.2f ms, MemTable::fillFromJson %.2f ms\n",
                Rounds, parse, fill);
    std::printf("ratio fill/parse = %.2f (target <= %.1f): %s\n", ratio, TargetRatio, ratio <= TargetRatio ? "MET" : "NOT MET");
    return 0;
}
