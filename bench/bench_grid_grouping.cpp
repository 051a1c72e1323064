// The programme list grouped by day over a long period: a venue that loads a season sees a few
// thousand shows under a few hundred day headers. Grouping, closing and opening every group, a
// sort within the groups and opening one day must all feel immediate at the counter.
// Target: grouping by day at most 5 ms. The reference, measured in the same run: the rows
// sorted by their day (a stable sort of the row numbers on the day's value), the least any
// grouping does.
// Left out: loading the season from the server and its first bind (bench_sales_ready times the
// programme list's start), and the screen's own flush (offscreen platform). Run alone on an idle
// machine: the figures are wall-clock times.

#include "platform/LocalZone.h"
#include "BenchVerdict.h"
#include "ui/TLGrids.h"
#include "platform/MemTable.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {

constexpr int ShowCount = 3000;
constexpr int DayCount = 300;
constexpr double GroupTargetMs = 5.0;

void fillSeason(MemTable &shows)
{
    shows.clearFields();
    shows.addField("Id", FieldType::Integer);
    shows.addField("DateShow", FieldType::DateTime);
    shows.addField("DateTimeStart", FieldType::DateTime);
    shows.addField("Title", FieldType::String, 250);
    shows.addField("location", FieldType::String, 250);
    shows.addField("capacity", FieldType::Integer);
    shows.open();
    shows.disableControls();
    const QDate first(2026, 9, 1);
    for (int i = 0; i < ShowCount; ++i) {
        const QDate day = first.addDays(i % DayCount);
        shows.appendRecord({1000 + i, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(14 + i % 3 * 3, 0)),
                            QStringLiteral("Voorstelling %1").arg(i), QStringLiteral("Zaal %1").arg(i % 4),
                            (i * 37) % 500});
    }
    shows.enableControls();
}

// Milliseconds of one run of `step`, the median and the slowest of several runs; returns the median.
double measure(const char *name, int rounds, const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        step();
        QCoreApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%-34s median %8.2f ms   slowest %8.2f ms\n", name, times[times.size() / 2], times.back());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalZoneFile();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    MemTable shows;
    fillSeason(shows);
    TTLGrid grid;
    grid.resize(1200, 800);
    grid.show();
    // Heights by show, as the programme list keeps its rows' looks: every fifth show has a
    // second line.
    QHash<int, int> heightOfShow;
    for (int i = 0; i < ShowCount; i += 5)
        heightOfShow.insert(1000 + i, 50);
    grid.SetDataRowHeight([&](int dataRow) {
        const auto found = heightOfShow.constFind(shows.valueAt(dataRow, QStringLiteral("Id")).toInt());
        return found == heightOfShow.cend() ? 36 : found.value();
    });
    TTLGridBindOptions options;
    options.Fields = {};
    grid.BindGrid(&shows, options);
    grid.SetFieldHidden("Id", true);
    std::printf("%d shows over %d days\n", ShowCount, DayCount);

    const int rounds = 15;
    const double grouping =
        measure("group by day", rounds, [&] { grid.Ungroup(); }, [&] { grid.GroupByField("DateShow", "ddd d-M-yyyy"); });
    measure("close every day", rounds, [&] { grid.ExpandAllGroups(); }, [&] { grid.CollapseAllGroups(); });
    measure("open every day", rounds, [&] { grid.CollapseAllGroups(); }, [&] { grid.ExpandAllGroups(); });
    measure("open one day (all others open)", rounds, [&] { grid.SetGroupExpanded(0, false); },
            [&] { grid.SetGroupExpanded(0, true); });
    measure("sort titles within the days", rounds, [&] { grid.ClearSort(); }, [&] { grid.SortClick(3); });
    measure("refill the season (grouped)", 5, [] {}, [&] { fillSeason(shows); });
    measure("rebind the grid (grouped)", 5, [] {}, [&] { grid.BindGrid(&shows, options); });

    std::vector<int> rows(ShowCount);
    const double sorted = measure("reference: rows sorted by day", rounds, [&] { std::iota(rows.begin(), rows.end(), 0); }, [&] {
        const int day = shows.fieldIndex(QStringLiteral("DateShow"));
        std::vector<qint64> days(ShowCount);
        for (int row = 0; row < ShowCount; ++row)
            days[row] = shows.valueAt(row, day).toDateTime().toMSecsSinceEpoch();
        std::stable_sort(rows.begin(), rows.end(), [&days](int a, int b) { return days[a] < days[b]; });
    });
    std::printf("\n");
    PrintVerdictMs("group by day, 3000 shows", grouping, "rows sorted by day", sorted, GroupTargetMs);
    return 0;
}
