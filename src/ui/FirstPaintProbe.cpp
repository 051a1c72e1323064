#include "ui/FirstPaintProbe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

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
        if (event->type() == QEvent::Paint && watched->inherits(m_watchedClass)) {
            const qint64 paintedNs = monotonicNs();
            qApp->removeEventFilter(this);
            // The memory is read once the first screen has settled (its queued work done).
            QTimer::singleShot(500, this, [this, paintedNs] {
                QFile report(m_reportFile);
                if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    report.write(QByteArray::number(paintedNs) + ' ' + memoryLine() + '\n');
            });
        }
        return false;
    }

private:
    const char *m_watchedClass;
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
