#include "payments/CupsSpooler.h"

#include <cups/cups.h>

namespace {

// libcups keeps its scheduler per thread; the jobs run on the calling thread.
void SelectServer(const QString &server)
{
    cupsSetServer(server.isEmpty() ? nullptr : server.toUtf8().constData());
}

QString LastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

TCupsSpooler::TCupsSpooler(const QString &server)
    : m_server(server)
{
}

bool TCupsSpooler::PrinterTitles(QStringList *titles, QString *error)
{
    SelectServer(m_server);
    titles->clear();
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        if (error)
            *error = LastCupsError();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!dests[i].instance)
            titles->append(QString::fromUtf8(dests[i].name));
    }
    cupsFreeDests(count, dests);
    return true;
}

TRawJobResult TCupsSpooler::PrintRaw(const QString &printerName, const QString &docName, const QByteArray &data)
{
    SelectServer(m_server);
    const QByteArray name = printerName.toUtf8();
    const QByteArray title = docName.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job == 0)
        return {false, QStringLiteral("Spooler: ") + LastCupsError()};
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString error = LastCupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return {false, QStringLiteral("Spooler: ") + error};
    }
    const bool written = data.isEmpty()
        || cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) == HTTP_STATUS_CONTINUE;
    const QString writeError = written ? QString() : LastCupsError();
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!written) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return {false, QStringLiteral("Spooler: ") + writeError};
    }
    if (finished > IPP_STATUS_OK_CONFLICTING)
        return {false, QStringLiteral("Spooler: ") + LastCupsError()};
    return {true, {}};
}
