/*
 * Runs a private CUPS scheduler for tests. start() finds cupsd and the CUPS daemon helper folder,
 * picks a free loopback port and builds a folder tree in a temporary directory. It then writes a
 * bash backend and three configuration files that point every path into that tree. Next it starts
 * cupsd in the foreground and polls its port until it accepts connections or the process exits.
 * Each failure returns false with a reason through refuse. server() and errorLog() read the chosen
 * port and the private log, so they are useful only after start, and the destructor stops the
 * process, first gently and then by force.
 */
#include "payments/PrivateCupsd.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Creates or truncates the file, and returns false on a failed open or a short write. Permissions
// are set only when a non-empty set is passed; otherwise the file keeps the ones it was created
// with.
bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

// Listening on port 0 lets the system choose a free port. The probe closes when it goes out of
// scope, and the function returns 0 when listening fails.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// A CUPS backend: the job file (or standard input) as it is to host:port of the device URI.
const char kBackend[] = R"(#!/bin/bash
if [ $# -eq 0 ]; then echo 'direct tillora-loopback "Unknown" "Test loopback"'; exit 0; fi
uri=${DEVICE_URI#*://}; host=${uri%%:*}; port=${uri##*:}; port=${port%%/*}
if [ -n "$6" ]; then exec 3<"$6"; else exec 3<&0; fi
exec 4<>"/dev/tcp/$host/$port" || exit 1
cat <&3 >&4
)";

} // namespace

// terminate asks cupsd to stop. If it has not exited within 5 s it is killed, and the wait is
// again bounded at 5 s.
PrivateCupsd::~PrivateCupsd()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

// refuse writes through why without checking it, so callers must pass a valid pointer.
bool PrivateCupsd::start(const QString &queue, quint16 devicePort, QString *why)
{
    // The reason names the missing part: a test that skips on it says what this machine lacks.
    const auto refuse = [why](const QString &reason) {
        *why = QStringLiteral("no private CUPS scheduler on this machine: ") + reason;
        return false;
    };
    // Only these sbin folders are searched; they are often missing from an ordinary user's PATH.
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin", "/usr/local/sbin"});
    // Linked below as bin/daemon, because ServerBin points at the private bin folder and cupsd
    // looks for its helper programs there.
    const QString cupsExec = QStringLiteral("/usr/lib/cups/daemon");
    if (cupsd.isEmpty() || !QFileInfo::exists(cupsExec))
        return refuse(QStringLiteral("cupsd is not installed (scripts/bootstrap installs cups-daemon)"));
    // m_port is assigned inside the condition, and 0 (no free port) counts as failure.
    if (!m_dir.isValid() || !(m_port = freeLoopbackPort()))
        return refuse(QStringLiteral("no temporary folder or free port"));
    const QDir root(m_dir.path());
    // mkpath results are not checked, so a folder that could not be made shows up later as a write
    // failure or as a scheduler that does not come up.
    for (const char *sub : {"etc", "bin/backend", "spool", "cache", "state", "tmp", "log"})
        root.mkpath(QLatin1String(sub));
    QFile::link(cupsExec, root.filePath(QStringLiteral("bin/daemon")));
    const QByteArray base = m_dir.path().toUtf8();
    const bool written =
        writeFile(root.filePath(QStringLiteral("bin/backend/tillora-loopback")), kBackend,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        && writeFile(root.filePath(QStringLiteral("etc/cups-files.conf")),
                     "ServerRoot " + base + "/etc\nServerBin " + base + "/bin\nRequestRoot " + base
                         + "/spool\nCacheDir " + base + "/cache\nStateDir " + base + "/state\nTempDir " + base
                         + "/tmp\nErrorLog " + base + "/log/error_log\nAccessLog " + base
                         + "/log/access_log\nPageLog " + base + "/log/page_log\nFileDevice No\nSandboxing Relaxed\n")
        && writeFile(root.filePath(QStringLiteral("etc/cupsd.conf")),
                     "Listen 127.0.0.1:" + QByteArray::number(m_port)
                         + "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                           "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                           "<Policy default>\n<Limit All>\nOrder deny,allow\nAllow all\n</Limit>\n</Policy>\n")
        && writeFile(root.filePath(QStringLiteral("etc/printers.conf")),
                     "<Printer " + queue.toUtf8() + ">\nDeviceURI tillora-loopback://127.0.0.1:"
                         + QByteArray::number(devicePort)
                         + "\nState Idle\nAccepting Yes\nShared No\nErrorPolicy abort-job\n</Printer>\n");
    if (!written)
        return refuse(QStringLiteral("cannot write the private configuration"));
    m_process.setProgram(cupsd);
    // -f keeps cupsd in the foreground so that QProcess tracks its lifetime; -c and -s name the
    // two private configuration files.
    m_process.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("etc/cupsd.conf")),
                            QStringLiteral("-s"), root.filePath(QStringLiteral("etc/cups-files.conf"))});
    // Merged channels let the failure message's readAll include both standard output and standard
    // error.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return refuse(QStringLiteral("cupsd does not start: ") + m_process.errorString());
    // The check also returns true when cupsd has exited, which ends the wait early. Each connect
    // attempt gets 200 ms within a 10 s total.
    const bool up = testsupport::waitUntil([this] {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        return probe.waitForConnected(200);
    }, 10000);
    // The state is checked again because the poll also stops when the process dies. The message
    // joins the process output with the error log.
    if (!up || m_process.state() == QProcess::NotRunning)
        return refuse(QStringLiteral("cupsd did not come up: ") + QString::fromUtf8(m_process.readAll()) + errorLog());
    return true;
}

QString PrivateCupsd::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString PrivateCupsd::errorLog() const
{
    QFile log(QDir(m_dir.path()).filePath(QStringLiteral("log/error_log")));
    // Returns an empty string when the log does not exist yet or cannot be opened.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}
