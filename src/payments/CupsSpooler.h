#pragma once

#include "payments/RawSpooler.h"

struct TCupsLibrary;

// Raw jobs through CUPS: each printer is a CUPS queue, each job a CUPS_FORMAT_RAW document,
// so the printer gets the bytes as they are. The scheduler is the system's (CUPS_SERVER,
// client.conf) unless a "host:port" is given.
//
// A job counts as printed once the spooler has handed it to the printer whole (completed). A
// job the spooler refuses, cancels or aborts (a printer that cannot be reached, a queue that
// stops) is a failure with the spooler's own reason; so is a job still waiting when
// `finishTimeoutMs` has passed, since nothing says the printer has it.
class TCupsSpooler : public TRawSpooler {
public:
    static constexpr int DefaultFinishTimeoutMs = 10000;
    // `library`: the CUPS functions to use; by default the system's libcups, loaded on the
    // first job or printer list.
    explicit TCupsSpooler(const QString &server = {}, int finishTimeoutMs = DefaultFinishTimeoutMs,
                          const TCupsLibrary *library = nullptr);

    bool PrinterTitles(QStringList *titles, QString *error) override;
    TRawJobResult PrintRaw(const QString &printerName, const QString &docName, const QByteArray &data) override;

private:
    const TCupsLibrary &Cups() const;

    QString m_server;
    int m_finishTimeoutMs;
    const TCupsLibrary *m_library;
};
