// A resize of the ticket types panel: 44 ticket types, as a large show's list holds them, each
// button fitting its name into the room it gets (written smaller down to the smallest size, over
// a second line where it still does not fit). Timed from the panel's new width until its layouts
// have settled and it has painted, at the widths a cashier's window goes through: the panel
// beside the categories at the window's minimum, at its own size, and a drag of its edge (a new
// width at every step, so no fit measured before helps).
// Target: every step at most 100 ms (the slowest of the rounds counts, not the mean).
// The reference, measured in the same run: the same panel whose buttons carry plain labels that
// fit nothing.
//
// Left out: the ticket types' load from the server and the building of the buttons (a show's
// switch), and the rest of the window around the panel. Offscreen platform; run alone on an idle
// machine: the figures are wall-clock times.

#include "platform/LocalZone.h"
#include "BenchVerdict.h"
#include "sales/uFrameTicketTypes.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int TypeCount = 44;
constexpr double TargetMs = 100.0;
constexpr int PanelHeight = 560;

// Names as a venue's ticket types read: short ones, long ones of several words and long words.
const char *const Names[] = {
    "Volwassene", "Kind t/m 12 jaar", "65+", "CJP / Studentenkorting", "Rolstoelplaats + begeleider",
    "Vriendenloterij VIP-arrangement", "Rolstoelplaats", "Groepskorting vanaf 10 personen", "Vrijkaart",
    "Medewerker", "Stadspas met korting", "Arrangement diner en voorstelling", "Abonnementhouder",
    "Museumkaarthouder", "Last minute", "Educatief programma basisonderwijs", "Begeleider",
    "Familiekaart 2 volwassenen + 2 kinderen", "Premièrekaart met receptie", "Balkon zijrang",
};

// The panel: a scrolling column of ticket-type buttons, or of plain labels as the reference.
class Panel {
public:
    explicit Panel(bool plain)
    {
        m_panel = std::make_unique<QWidget>();
        auto *root = new QVBoxLayout(m_panel.get());
        root->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(m_panel.get());
        scroll->setWidgetResizable(true);
        scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        auto *content = new QWidget(scroll);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int i = 0; i < TypeCount; ++i) {
            const QString name = QString::fromUtf8(Names[i % std::size(Names)]);
            const QString price = QStringLiteral("€ %1,50").arg(10 + i);
            if (plain) {
                auto *label = new QLabel(name + QLatin1Char('\n') + price, content);
                label->setFixedHeight(50);
                label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                column->addWidget(label);
                continue;
            }
            auto *button = new TFrameTicketType(content);
            button->lblTitle->SetFullText(name);
            button->lblCurrency->SetFullText(price);
            column->addWidget(button);
        }
        column->addStretch();
        scroll->setWidget(content);
        root->addWidget(scroll);
        m_panel->resize(400, PanelHeight);
        m_panel->show();
        settle();
        m_image = QImage(1000, PanelHeight, QImage::Format_ARGB32_Premultiplied);
    }

    // The panel at `width`, laid out and painted as the window paints it.
    void resizeTo(int width)
    {
        m_panel->resize(width, PanelHeight);
        settle();
        m_panel->render(&m_image);
        benchmark::DoNotOptimize(m_image.constBits());
    }

private:
    static void settle()
    {
        SettlePendingLayouts();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> m_panel;
    QImage m_image;
};

// Made on first use and gone before the application: widgets outlive no QApplication.
std::unique_ptr<Panel> withFits;
std::unique_ptr<Panel> reference;

Panel &panel(bool plain)
{
    std::unique_ptr<Panel> &made = plain ? reference : withFits;
    if (!made)
        made = std::make_unique<Panel>(plain);
    return *made;
}

// Between the widths the window's two sizes give the panel, back and forth.
const int Widths[] = {190, 430, 260, 700, 210};

void resizeBetweenSizes(benchmark::State &state, bool plain)
{
    Panel &p = panel(plain);
    size_t at = 0;
    for (auto _ : state)
        p.resizeTo(Widths[at++ % std::size(Widths)]);
}

// An edge dragged a pixel at a time: each step a width the panel never had before.
void resizeByDrag(benchmark::State &state, bool plain)
{
    Panel &p = panel(plain);
    static int width = 180;
    for (auto _ : state) {
        width = width >= 720 ? 180 : width + 1;
        p.resizeTo(width);
    }
}

BENCHMARK_CAPTURE(resizeBetweenSizes, fits, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(resizeBetweenSizes, plain, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(resizeByDrag, fits, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(resizeByDrag, plain, true)->Unit(benchmark::kMillisecond);

// The slowest of `rounds` steps, in milliseconds.
template <class Step>
double slowest(int rounds, const Step &step)
{
    double worst = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step(i);
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return worst;
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalZoneFile();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("ticket types panel of %d types: every resize step at most %.0f ms\n", TypeCount, TargetMs);
    TCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The verdict from rounds of our own: the slowest step counts, as the cashier sees each.
    constexpr int Rounds = 100;
    const double sizes = slowest(Rounds, [](int i) { panel(false).resizeTo(Widths[i % std::size(Widths)]); });
    const double sizesPlain = slowest(Rounds, [](int i) { panel(true).resizeTo(Widths[i % std::size(Widths)]); });
    const double drag = slowest(Rounds, [](int i) { panel(false).resizeTo(300 + i); });
    const double dragPlain = slowest(Rounds, [](int i) { panel(true).resizeTo(300 + i); });
    std::printf("\n");
    const bool sizesMet = PrintVerdictMs("slowest resize between the window's sizes", sizes, "plain labels", sizesPlain, TargetMs);
    const bool dragMet = PrintVerdictMs("slowest resize step of a drag", drag, "plain labels", dragPlain, TargetMs);
    std::printf("mean resize between sizes %.3f ms, of a drag %.3f ms\n", reporter.Ms("resizeBetweenSizes/fits"),
                reporter.Ms("resizeByDrag/fits"));
    withFits.reset();
    reference.reset();
    return sizesMet && dragMet ? 0 : 1;
}
