#pragma once

// The spooler that takes raw print jobs for the printers installed on this computer (ticket
// printers on USB, receipt printers). The real one is CUPS; tests put a recorder in its place.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct TRawJobResult {
    bool Ok = false;
    QString Message;  // why the job failed, for the log and the caller's "Print fout" text
};

class TRawSpooler {
public:
    virtual ~TRawSpooler() = default;
    // The titles of the installed printers in the spooler's order; false when it cannot say.
    virtual bool PrinterTitles(QStringList *titles, QString *error) = 0;
    // One job of the bytes exactly as given, with no conversion on the way.
    virtual TRawJobResult PrintRaw(const QString &printerName, const QString &docName, const QByteArray &data) = 0;
};

// The spooler of the run: CUPS unless replaced; null restores CUPS.
TRawSpooler &rawSpooler();
void setRawSpooler(std::shared_ptr<TRawSpooler> spooler);
