/*
 * Sends raw print jobs and lists printers through CUPS functions looked up at run time. A job is
 * created on a queue, started as a raw document, written and finished. It is then polled with IPP
 * Get-Job-Attributes until it ends or the wait runs out. The anonymous-namespace helpers turn the
 * scheduler's answers into a TRawJobResult with a readable reason. Both public calls first check
 * LoadError and then select the scheduler, since libcups keeps that choice per thread.
 */
#include "payments/CupsSpooler.h"

#include "payments/CupsLibrary.h"
#include "platform/Log.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

// libcups keeps its scheduler per thread; the jobs run on the calling thread.
void SelectServer(const TCupsLibrary &cups, const QString &server)
{
    // An empty server passes null, which leaves libcups on its default scheduler.
    cups.SetServer(server.isEmpty() ? nullptr : server.toUtf8().constData());
}

// The text of the last CUPS error recorded on this thread.
QString LastCupsError(const TCupsLibrary &cups)
{
    return QString::fromUtf8(cups.LastErrorString());
}

// Known is set only when the answer held a job-state; otherwise State keeps its pending default.
struct TJobState {
    ipp_jstate_t State = IPP_JSTATE_PENDING;
    QString Message;  // the spooler's job-state-message, or its reasons
    bool Known = false;
};

TJobState JobState(const TCupsLibrary &cups, int job)
{
    TJobState result;
    ipp_t *request = cups.NewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    // The job is addressed by a URI built from its number on localhost.
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job);
    cups.AddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    cups.AddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.User());
    static const char *const wanted[] = {"job-state", "job-state-message", "job-state-reasons"};
    // Asks for these three attributes only; the count 3 matches the array.
    cups.AddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t *response = cups.DoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // No answer leaves Known false, and the caller then reports LastCupsError.
    if (!response)
        return result;
    if (ipp_attribute_t *state = cups.FindAttribute(response, "job-state", IPP_TAG_ENUM)) {
        result.State = ipp_jstate_t(cups.GetInteger(state, 0));
        result.Known = true;
    }
    if (ipp_attribute_t *message = cups.FindAttribute(response, "job-state-message", IPP_TAG_TEXT))
        result.Message = QString::fromUtf8(cups.GetString(message, 0, nullptr));
    // Without a message, the first job-state-reasons keyword serves as the reason.
    if (result.Message.isEmpty()) {
        if (ipp_attribute_t *reasons = cups.FindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
            result.Message = QString::fromUtf8(cups.GetString(reasons, 0, nullptr));
    }
    // Freed only after the strings have been copied into QStrings.
    cups.Delete(response);
    return result;
}

QString JobStateName(ipp_jstate_t state)
{
    switch (state) {
    case IPP_JSTATE_PENDING: return QStringLiteral("waiting");
    case IPP_JSTATE_HELD: return QStringLiteral("held");
    case IPP_JSTATE_PROCESSING: return QStringLiteral("printing");
    case IPP_JSTATE_STOPPED: return QStringLiteral("stopped");
    case IPP_JSTATE_CANCELED: return QStringLiteral("cancelled");
    case IPP_JSTATE_ABORTED: return QStringLiteral("aborted");
    case IPP_JSTATE_COMPLETED: return QStringLiteral("completed");
    }
    // States outside the seven named ones appear as their number, e.g. "in state 10".
    return QStringLiteral("in state %1").arg(int(state));
}

// Waits for the job to end. The scheduler tells no one, so it is asked every little while.
TRawJobResult AwaitJob(const TCupsLibrary &cups, int job, int timeoutMs)
{
    using namespace std::chrono_literals;
    QElapsedTimer waited;
    waited.start();
    TJobState last;
    for (;;) {
        last = JobState(cups, job);
        if (last.Known) {
            if (last.State == IPP_JSTATE_COMPLETED)
                return {true, {}};
            // Held and stopped count as failures here, just like cancelled and aborted, and end
            // the wait at once.
            if (last.State == IPP_JSTATE_CANCELED || last.State == IPP_JSTATE_ABORTED
                || last.State == IPP_JSTATE_STOPPED || last.State == IPP_JSTATE_HELD)
                break;
        }
        // A job still waiting or printing when the wait ends is in the scheduler's hands and
        // will print: calling it failed would have the cashier print the tickets twice.
        if (waited.elapsed() >= timeoutMs) {
            // At the deadline, only a known pending or processing job counts as printed. An
            // unknown state fails.
            if (last.Known && (last.State == IPP_JSTATE_PENDING || last.State == IPP_JSTATE_PROCESSING)) {
                Log::warning(QStringLiteral("Spooler: job %1 still %2 after %3 s; left to the scheduler")
                                 .arg(job).arg(JobStateName(last.State)).arg(timeoutMs / 1000.0));
                return {true, {}};
            }
            break;
        }
        // With 50 ms between polls, the default 10 s wait asks about 200 times.
        std::this_thread::sleep_for(50ms);
    }
    // This covers both a missing answer and an answer without job-state.
    if (!last.Known)
        return {false, QStringLiteral("Spooler: job %1 cannot be followed: %2").arg(job).arg(LastCupsError(cups))};
    QString text = QStringLiteral("Spooler: job %1 %2").arg(job).arg(JobStateName(last.State));
    if (!last.Message.isEmpty())
        text += QStringLiteral(": ") + last.Message;
    return {false, text};
}

} // namespace

TCupsSpooler::TCupsSpooler(const QString &server, int finishTimeoutMs, const TCupsLibrary *library)
    : m_server(server)
    , m_finishTimeoutMs(finishTimeoutMs)
    , m_library(library)
{
}

const TCupsLibrary &TCupsSpooler::Cups() const
{
    return m_library ? *m_library : CupsLibrary();
}

bool TCupsSpooler::PrinterTitles(QStringList *titles, QString *error)
{
    titles->clear();
    const TCupsLibrary &cups = Cups();
    if (!cups.LoadError.isEmpty()) {
        if (error)
            *error = cups.LoadError;
        return false;
    }
    SelectServer(cups, m_server);
    cups_dest_t *dests = nullptr;
    const int count = cups.GetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Zero destinations is an error only when the last status is worse than OK_CONFLICTING;
    // otherwise an empty list is a success.
    if (count == 0 && cups.LastError() > IPP_STATUS_OK_CONFLICTING) {
        if (error)
            *error = LastCupsError(cups);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Entries with an instance are skipped, so each queue is listed once by its name.
        if (!dests[i].instance)
            titles->append(QString::fromUtf8(dests[i].name));
    }
    cups.FreeDests(count, dests);
    return true;
}

TRawJobResult TCupsSpooler::PrintRaw(const QString &printerName, const QString &docName, const QByteArray &data)
{
    const TCupsLibrary &cups = Cups();
    if (!cups.LoadError.isEmpty())
        return {false, QStringLiteral("Spooler: ") + cups.LoadError};
    SelectServer(cups, m_server);
    // Kept as named locals so the constData pointers stay valid across all the calls below.
    const QByteArray name = printerName.toUtf8();
    const QByteArray title = docName.toUtf8();
    // No options are passed, and a job id of 0 means the spooler refused the job.
    const int job = cups.CreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job == 0)
        return {false, QStringLiteral("Spooler: ") + LastCupsError(cups)};
    // The final 1 marks this as the job's last document.
    if (cups.StartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString error = LastCupsError(cups);
        cups.CancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return {false, QStringLiteral("Spooler: ") + error};
    }
    // Empty data skips the write and counts as written.
    const bool written = data.isEmpty()
        || cups.WriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) == HTTP_STATUS_CONTINUE;
    // Read before FinishDocument, which may replace the last error.
    const QString writeError = written ? QString() : LastCupsError(cups);
    // Called even after a failed write, so the document request is closed before the job is
    // cancelled.
    const ipp_status_t finished = cups.FinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!written) {
        cups.CancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return {false, QStringLiteral("Spooler: ") + writeError};
    }
    // Statuses up to OK_CONFLICTING count as accepted.
    if (finished > IPP_STATUS_OK_CONFLICTING)
        return {false, QStringLiteral("Spooler: ") + LastCupsError(cups)};
    // Even an accepted document succeeds only once AwaitJob sees it complete, or still queued at
    // the deadline.
    return AwaitJob(cups, job, m_finishTimeoutMs);
}
