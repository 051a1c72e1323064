#pragma once

#include "payments/RawSpooler.h"

#include <QList>

#include <memory>
#include <stdexcept>

// A spooler that keeps every job instead of printing it; installed for the life of the object.
class RecordingSpooler : public TRawSpooler {
public:
    struct Job {
        QString Printer;
        QString DocName;
        QByteArray Data;
    };

    QStringList Titles = {QStringLiteral("Boca BIDI FGL 26/46 200 DPI"), QStringLiteral("EPSON TM-T88V Receipt")};
    QString RefuseWith;        // not empty: every job fails with this message
    bool Throw = false;        // every job raises
    bool TitlesFail = false;   // the list of printers cannot be read
    QList<Job> Jobs;

    bool PrinterTitles(QStringList *titles, QString *error) override
    {
        if (TitlesFail) {
            *error = QStringLiteral("scheduler not running");
            return false;
        }
        *titles = Titles;
        return true;
    }

    TRawJobResult PrintRaw(const QString &printerName, const QString &docName, const QByteArray &data) override
    {
        if (Throw)
            throw std::runtime_error("spooler crashed");
        if (!RefuseWith.isEmpty())
            return {false, RefuseWith};
        Jobs.append({printerName, docName, data});
        return {true, {}};
    }
};

// Installs a RecordingSpooler for a scope.
class ScopedRecordingSpooler {
public:
    ScopedRecordingSpooler()
        : m_spooler(std::make_shared<RecordingSpooler>())
    {
        setRawSpooler(m_spooler);
    }
    ~ScopedRecordingSpooler() { setRawSpooler(nullptr); }
    RecordingSpooler *operator->() { return m_spooler.get(); }
    RecordingSpooler &operator*() { return *m_spooler; }

private:
    std::shared_ptr<RecordingSpooler> m_spooler;
};
