// The cold start to the login dialog on the screen, against a bare Qt Widgets program with a
// window of the till's own size that shows one login form: both run several times in turn under
// Xvfb, timed from the process start until the frame that first shows their login form has
// reached the screen (painted and flushed to the display); beside it the resident memory once
// that first screen has settled. Each program reports through TILLORA_FIRST_PAINT_REPORT
// (ui/FirstPaintProbe.h).
// Targets: the till's median start at most 1.5 times the bare program's, its memory at the
// login dialog at most 2 times.
//
// Left out: the login itself (bench_sales_ready times from the user login on), the settings of
// a till that has run before (each start gets a fresh home) and the disk's cold cache (one
// untimed start of each program first). Without Xvfb (apt-get install xvfb) the benchmark
// says so and measures nothing.

#include "ui/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr double StartTargetRatio = 1.5;
constexpr double MemoryTargetRatio = 2.0;

struct Run {
    double startMs = 0;
    double rssMb = 0;
    double hwmMb = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Starts the display server on a free display; returns its number.
std::optional<QString> startXvfb(QProcess &xvfb, const QString &program)
{
    xvfb.setProgram(program);
    xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1600x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start();
    if (!xvfb.waitForStarted(5000))
        return std::nullopt;
    QDeadlineTimer deadline(10000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired()) {
        xvfb.waitForReadyRead(200);
        out += xvfb.readAllStandardOutput();
    }
    const QString display = QString::fromLatin1(out).trimmed();
    if (display.isEmpty())
        return std::nullopt;
    return QStringLiteral(":") + display;
}

// One start of `program`: from the process start to its report of the first paint.
std::optional<Run> startOnce(const QString &program, const QProcessEnvironment &baseEnv, const QString &reportFile)
{
    QFile::remove(reportFile);
    QProcessEnvironment env = baseEnv;
    env.insert(QStringLiteral("TILLORA_FIRST_PAINT_REPORT"), reportFile);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 startedNs = FirstPaintClockNs();
    process.start();
    if (!process.waitForStarted(10000))
        return std::nullopt;
    std::optional<Run> run;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        QFile report(reportFile);
        if (report.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> parts = report.readAll().trimmed().split(' ');
            if (parts.size() == 3) {
                run = Run{(parts[0].toLongLong() - startedNs) / 1e6, parts[1].toLongLong() / 1024.0,
                          parts[2].toLongLong() / 1024.0};
                break;
            }
        }
        QThread::msleep(20);
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 9;

    const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfbProgram.isEmpty()) {
        std::printf("start to the login dialog: Xvfb is not installed (apt-get install xvfb); skipped\n");
        return 0;
    }
    QProcess xvfb;
    const std::optional<QString> display = startXvfb(xvfb, xvfbProgram);
    if (!display) {
        std::printf("start to the login dialog: Xvfb did not start; skipped\n");
        return 0;
    }

    // Both programs start as a cashier's would: a fresh home (no settings yet), the X display.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), *display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    const QString report = home.filePath(QStringLiteral("first-paint"));

    const QString till = QStringLiteral(TILLORA_EXE);
    const QString bare = QStringLiteral(BARE_DIALOG_EXE);
    // One untimed start of each fills the disk cache, so both are measured warm alike.
    startOnce(till, env, report);
    startOnce(bare, env, report);
    std::vector<double> tillMs, bareMs, tillRss, bareRss, tillHwm, bareHwm;
    for (int round = 0; round < rounds; ++round) {
        const std::optional<Run> t = startOnce(till, env, report);
        const std::optional<Run> b = startOnce(bare, env, report);
        if (!t || !b) {
            std::fprintf(stderr, "the %s did not report its first paint\n", !t ? "till" : "bare program");
            xvfb.terminate();
            xvfb.waitForFinished(3000);
            return 1;
        }
        tillMs.push_back(t->startMs);
        bareMs.push_back(b->startMs);
        tillRss.push_back(t->rssMb);
        bareRss.push_back(b->rssMb);
        tillHwm.push_back(t->hwmMb);
        bareHwm.push_back(b->hwmMb);
    }
    xvfb.terminate();
    xvfb.waitForFinished(3000);

    const double startRatio = median(tillMs) / median(bareMs);
    const double memoryRatio = median(tillRss) / median(bareRss);
    std::printf("start to the login dialog on the screen under Xvfb, %d starts each (medians)\n", rounds);
    std::printf("%-28s %10s %10s %10s\n", "", "start ms", "VmRSS MB", "VmHWM MB");
    std::printf("%-28s %10.1f %10.1f %10.1f\n", "till (login dialog)", median(tillMs), median(tillRss), median(tillHwm));
    std::printf("%-28s %10.1f %10.1f %10.1f\n", "reference: bare window+form", median(bareMs), median(bareRss),
                median(bareHwm));
    std::printf("start:  %.1f ms (reference %.1f ms), %.2fx the reference, target <= %.1fx: %s\n", median(tillMs),
                median(bareMs), startRatio, StartTargetRatio, startRatio <= StartTargetRatio ? "MET" : "NOT MET");
    std::printf("memory: %.1f MB (reference %.1f MB), %.2fx the reference, target <= %.1fx: %s\n", median(tillRss),
                median(bareRss), memoryRatio, MemoryTargetRatio, memoryRatio <= MemoryTargetRatio ? "MET" : "NOT MET");
    return 0;
}
