#include "ui/FirstPaintProbe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace {

// VmRSS and VmHWM of this process in kB, as /proc reports them (0 when unknown).
QByteArray memoryLine()
{
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 rss = 0, hwm = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                rss = parts[1].toLongLong();
            else if (parts.size() >= 2 && parts[0] == "VmHWM:")
                hwm = parts[1].toLongLong();
        }
    }
    return QByteArray::number(rss) + ' ' + QByteArray::number(hwm);
}

class TFirstPaintProbe : public QObject {
public:
    TFirstPaintProbe(const char *watchedClass, QString reportFile)
        : QObject(qApp), m_watchedClass(watchedClass), m_reportFile(std::move(reportFile))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_painted) {
            // The paint of the watched widget, its children's and the flush of the window to
            // the screen run in one go; the first other event comes after: the frame is out.
            if (event->type() != QEvent::Paint && event->type() != QEvent::UpdateRequest
                && event->type() != QEvent::UpdateLater)
                Report();
            return false;
        }
        if (event->type() == QEvent::Paint && watched->inherits(m_watchedClass)) {
            m_painted = true;
            // Whatever else is queued, this is delivered on the event loop's next turn.
            QTimer::singleShot(0, this, [] {});
        }
        return false;
    }

private:
    void Report()
    {
        const qint64 shownNs = FirstPaintClockNs();
        qApp->removeEventFilter(this);
        // The memory is read once the first screen has settled (its queued work done).
        QTimer::singleShot(500, this, [this, shownNs] {
            QFile report(m_reportFile);
            if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
                report.write(QByteArray::number(shownNs) + ' ' + memoryLine() + '\n');
        });
    }

    const char *m_watchedClass;
    bool m_painted = false;
    QString m_reportFile;
};

} // namespace

void InstallFirstPaintProbe(const char *watchedClass)
{
    const QString reportFile = qEnvironmentVariable("TILLORA_FIRST_PAINT_REPORT");
    if (reportFile.isEmpty() || !qApp)
        return;
    new TFirstPaintProbe(watchedClass, reportFile);
}

qint64 FirstPaintClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
