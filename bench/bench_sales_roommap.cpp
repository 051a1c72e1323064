// The room map of a hall of about 2,000 places (the demo's grand hall): a full repaint at zoom
// 1 and 0.3, and one step of a rubber-band drag across half the hall (the band's hit tests
// and the repaint of the area it swept). Targets: a full repaint under 8 ms, a drag step under
// 4 ms; beside them, painting the same number of plain rectangles as the floor.
// Left out: loading the seats from the server and building the map from them, and the screen's
// own flush (offscreen platform). Run alone on an idle machine: the figures are wall-clock times.

#include "platform/LocalZone.h"
#include "BenchVerdict.h"
#include "DemoProgramme.h"
#include "DemoSeats.h"
#include "SeatResources.h"
#include "platform/MemTable.h"
#include "sales/RoommapView.h"
#include "sales/Seatmap.h"

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr double RepaintTargetMs = 8.0;
constexpr double DragStepTargetMs = 4.0;

struct Hall {
    MemTable table;
    TSeatmap map;
    std::unique_ptr<TRoommapView> view;
};

Hall &hall()
{
    static Hall *h = [] {
        auto *made = new Hall;
        FakeShow show;
        show.id = 1007;
        show.roommapId = 1;
        show.sections = {{1, QStringLiteral("Parterre links"), 1}, {2, QStringLiteral("Parterre rechts"), 2},
                         {3, QStringLiteral("Balkon"), 3}};
        const FakeSeatPlan plan = demoHallSeats(show);
        const QByteArray body = QJsonDocument(QJsonObject{{"seats", seatsJson(plan.seats)}}).toJson(QJsonDocument::Compact);
        for (const char *name : {"row", "column", "capacityGroupId", "orderId", "rankId", "basResult"})
            made->table.addField(QString::fromLatin1(name), FieldType::Integer);
        for (const char *name : {"seatLabel", "rowLabel", "tilloraName", "Status", "organisation", "lastName",
                                 "sectionName", "accountName", "paymentIds"})
            made->table.addField(QString::fromLatin1(name), FieldType::String);
        made->table.addField(QStringLiteral("dateTimeLocked"), FieldType::DateTime);
        made->table.addField(QStringLiteral("Id"), FieldType::LargeInt);
        made->table.setIndexFieldNames(QStringLiteral("row;column"));
        made->table.fillFromJson(body, QStringLiteral("seats"));
        made->map.ClearSeatmap({1, 2});
        made->map.BuildSeats(made->table);
        made->view = std::make_unique<TRoommapView>(&made->map);
        return made;
    }();
    return *h;
}

void fullRepaint(benchmark::State &state, double scale)
{
    Hall &h = hall();
    h.view->SetScale(scale);
    QImage image(h.view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        h.view->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["places"] = double(h.map.Seats.size());
    state.counters["target_ms"] = RepaintTargetMs;
}

// The floor: as many opaque rectangles of a seat's size, in the same grid, on the same image.
void plainRectangles(benchmark::State &state, double scale)
{
    Hall &h = hall();
    h.view->SetScale(scale);
    QImage image(h.view->size(), QImage::Format_ARGB32_Premultiplied);
    const QColor colors[] = {QColor(0xFFFFFFFF), QColor(0xFFA10000), QColor(0xFF06A106)};
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(scale, scale);
        int i = 0;
        for (const auto &seat : h.map.Seats)
            painter.fillRect(seat->Rect(), colors[i++ % 3]);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["places"] = double(h.map.Seats.size());
}

// One mouse move of a drag from the top left towards the middle of the hall: the band's hit
// tests over every place, then the repaint of what the band swept.
void dragStep(benchmark::State &state)
{
    Hall &h = hall();
    h.view->SetScale(1.0);
    const QRectF bounds = h.map.Bounds();
    const QPointF from = h.view->ToWidget(QPointF(35, 35));
    const QPointF to = h.view->ToWidget(bounds.center());
    QImage image(h.view->size(), QImage::Format_ARGB32_Premultiplied);
    const auto send = [&h](QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, h.view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(h.view.get(), &event);
    };
    constexpr int Steps = 64;
    int step = 0;
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (auto _ : state) {
        step = step % Steps + 1;
        if (step == 1) {
            state.PauseTiming();
            send(QEvent::MouseButtonRelease, from, Qt::NoButton);
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            state.ResumeTiming();
        }
        const QPointF at = from + (to - from) * (double(step) / Steps);
        send(QEvent::MouseMove, at, Qt::LeftButton);
        // What the move asked to repaint: the band's swept area, drawn as the view draws it.
        const QRect swept = h.view->ToWidget(QRectF(h.view->ToModel(from), h.view->ToModel(at)).normalized()
                                                 .adjusted(-16, -16, 16, 16));
        h.view->render(&image, swept.topLeft(), QRegion(swept));
        benchmark::DoNotOptimize(image.constBits());
    }
    send(QEvent::MouseButtonRelease, from, Qt::NoButton);
    state.counters["places"] = double(h.map.Seats.size());
    state.counters["target_ms"] = DragStepTargetMs;
}

} // namespace

BENCHMARK_CAPTURE(fullRepaint, zoom_1, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainRectangles, zoom_1_floor, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullRepaint, zoom_0_3, 0.3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainRectangles, zoom_0_3_floor, 0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(dragStep)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    PinLocalZoneFile();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Room map of %d places: full repaint target %.0f ms, drag step target %.0f ms\n",
                int(hall().map.Seats.size()), RepaintTargetMs, DragStepTargetMs);
    TCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The reference of each figure: the plain rectangles of the same places at the same zoom.
    std::printf("\n");
    const double floor1 = reporter.Ms("plainRectangles/zoom_1_floor");
    PrintVerdictMs("full repaint, zoom 1", reporter.Ms("fullRepaint/zoom_1"), "plain rectangles", floor1, RepaintTargetMs);
    PrintVerdictMs("full repaint, zoom 0.3", reporter.Ms("fullRepaint/zoom_0_3"), "plain rectangles",
                   reporter.Ms("plainRectangles/zoom_0_3_floor"), RepaintTargetMs);
    PrintVerdictMs("drag step", reporter.Ms("dragStep"), "plain rectangles of the whole hall", floor1, DragStepTargetMs);
    return 0;
}
