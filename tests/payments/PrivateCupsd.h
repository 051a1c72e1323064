#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CUPS scheduler of the test's own: private configuration, spool and logs in a temporary
// folder, listening on a free loopback port, with one raw queue whose jobs go as they are to a
// TCP port on 127.0.0.1 (the test's listener plays the printer). Stopped with the object.
class PrivateCupsd {
public:
    PrivateCupsd() = default;
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd &) = delete;
    PrivateCupsd &operator=(const PrivateCupsd &) = delete;

    // False with the reason ("no private CUPS scheduler on this machine: ...") when cupsd is not
    // installed or does not come up.
    bool start(const QString &queue, quint16 devicePort, QString *why);
    // "127.0.0.1:<port>", for TCupsSpooler.
    QString server() const;
    // The scheduler's error log, for a failing test's message.
    QString errorLog() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
