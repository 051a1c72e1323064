#pragma once

#include "payments/RawSpooler.h"

// Raw jobs through CUPS: each printer is a CUPS queue, each job a CUPS_FORMAT_RAW document,
// so the printer gets the bytes as they are. The scheduler is the system's (CUPS_SERVER,
// client.conf) unless a "host:port" is given.
class TCupsSpooler : public TRawSpooler {
public:
    explicit TCupsSpooler(const QString &server = {});

    bool PrinterTitles(QStringList *titles, QString *error) override;
    TRawJobResult PrintRaw(const QString &printerName, const QString &docName, const QByteArray &data) override;

private:
    QString m_server;
};
