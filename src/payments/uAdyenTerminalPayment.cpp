/*
 * Implements the cloud terminal client. Each request is a JSON body posted with the API-key header
 * through a RestClient, and each completion is delivered from the event loop. Payments, status
 * checks and aborts are tracked per client by QPointers that the completions and the destructor
 * clear. A client sends no new payment or status check while either is in flight, and only one
 * abort at a time. Prints of every client pass through one shared queue that sends them one at a
 * time. The service id of the last payment is process-wide state. Aborts, status checks and prints
 * without their own id all refer to it, whichever client started that payment.
 */
#include "payments/uAdyenTerminalPayment.h"

#include "core/AppConfig.h"
#include "core/Helpers.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/RestClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <deque>

namespace {

// One value for the whole process, written by SendOrder of any client and read by all clients.
QString &lastServiceId()
{
    static QString id;
    return id;
}

const QString kApiKeyHeader = QStringLiteral("x-api-key");

// 0 when no HTTP answer arrived; callers then log the reply's network error text instead.
int HttpStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Runs `work` on the event loop after the caller has returned, so every completion is
// asynchronous, also one that fails before anything is sent.
void Later(QObject *context, std::function<void()> work)
{
    // Qt drops the call if `context` is destroyed first, so a completion scheduled for a freed
    // client never runs.
    QTimer::singleShot(0, context ? context : QCoreApplication::instance(), std::move(work));
}

// The terminal prints one document at a time: every print of every client waits here for the
// one before it to be answered. Lives on the main thread, owned by the application object.
class TAdyenPrintQueue : public QObject {
public:
    // One print with everything needed to send it and report back. A refused print still travels
    // the queue, so its completion keeps its place in the order.
    struct Job {
        QNetworkRequest Request;
        QByteArray Body;
        QString ServiceId;
        QString Refusal;  // not empty: fail with this text without sending
        TAdyenTerminalPayment::TPrintFinished Finished;
    };

    // Created on first use and parented to the application object; the QPointer turns null once
    // the post routine deletes the queue.
    static TAdyenPrintQueue &instance()
    {
        if (!s_queue) {
            s_queue = new TAdyenPrintQueue(QCoreApplication::instance());
            // Gone before the application object, while its network can still be taken down.
            qAddPostRoutine([] { delete s_queue.data(); });
        }
        return *s_queue;
    }

    void Add(Job job)
    {
        m_jobs.push_back(std::move(job));
        // Starting later rather than now means even the first job's completion runs after the
        // caller has returned.
        Later(this, [this] { StartNext(); });
    }

private:
    explicit TAdyenPrintQueue(QObject *parent)
        : QObject(parent)
    {
        // Replies are freed by deleteLater in the finished handler instead.
        m_network.setAutoDeleteReplies(false);
    }

    void StartNext()
    {
        // m_busy keeps a second print from going out before the first is answered; extra StartNext
        // calls simply return.
        if (m_busy || m_jobs.empty())
            return;
        m_busy = true;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        if (!job.Refusal.isEmpty()) {
            const TAdyenResult refused{false, job.Refusal};
            Finish(std::move(job), refused);
            return;
        }
        QNetworkReply *reply = m_network.post(job.Request, job.Body);
        connect(reply, &QNetworkReply::finished, this, [this, reply, job = std::move(job)]() mutable {
            reply->deleteLater();
            TAdyenResult result;
            const int status = HttpStatus(reply);
            // Only exactly 200 counts as success, not every 2xx code.
            if (status == 200)
                result.ResultOk = true;
            else if (status != 0)
                result.msg = QStringLiteral("Adyen http statuscode: ") + QString::number(status);
            else
                result.msg = reply->errorString();
            Finish(std::move(job), result);
        });
    }

    // The next print may start before this one's completion runs.
    void Finish(Job job, const TAdyenResult &result)
    {
        if (result.ResultOk)
            Log::info(QStringLiteral("Terminal print %1 done.").arg(job.ServiceId));
        else
            Log::error(QStringLiteral("Terminal print %1 failed: %2").arg(job.ServiceId, result.msg));
        // The busy flag is cleared before the callback, so the queue keeps going whatever the
        // callback does, including adding prints of its own.
        m_busy = false;
        Later(this, [this] { StartNext(); });
        if (job.Finished)
            job.Finished(result);
    }

    // Non-owning handle: the application object, as parent, owns the queue.
    static inline QPointer<TAdyenPrintQueue> s_queue;
    QNetworkAccessManager m_network;
    std::deque<Job> m_jobs;
    bool m_busy = false;
};

} // namespace

QString AdyenTerminalEndpoint()
{
    // The beta check and the release-candidate check both select the test endpoint; only a run
    // with neither uses live.
    return UseBetaServer() || UseRcServer() ? appConfig().TerminalTestEndpoint : appConfig().TerminalLiveEndpoint;
}

QString LastServiceId()
{
    return lastServiceId();
}

// An explicit endpoint overrides the run's endpoint; BuildRequest later rejects any endpoint that
// is not HTTPS with a host.
TAdyenTerminalPayment::TAdyenTerminalPayment(const QString &ApiKeyValue, const QString &TilloraName,
                                             const QString &TerminalId, QObject *parent, const QString &endpoint)
    : QObject(parent)
    , m_client(std::make_unique<RestClient>())
    , m_baseUrl(endpoint.isEmpty() ? AdyenTerminalEndpoint() : endpoint)
    , m_secretKeyValue(ApiKeyValue)
    , m_tilloraName(TilloraName)
    , m_terminalId(TerminalId)
{
    m_client->setBaseUrl(m_baseUrl);
    const QString certificates = appConfig().ResolvePath(appConfig().TrustedCertificateFile);
    // An empty certificate setting is skipped. A file that yields no certificates only logs a
    // warning, and construction continues.
    if (!certificates.isEmpty() && !m_client->setTrustedCertificateFile(certificates))
        Log::warning(QStringLiteral("Terminal: no certificates in ") + certificates);
}

// Each pending reply is disconnected before abort, because abort emits finished and the handlers
// would otherwise run on an object being destroyed. Their callbacks are therefore never called.
TAdyenTerminalPayment::~TAdyenTerminalPayment()
{
    if (m_payment) {
        // Only reached when the owner ignored PaymentInFlight(); the terminal may still charge.
        Log::error(QStringLiteral("Terminal payment %1: the client was freed before the answer came in.")
                       .arg(m_paymentServiceId));
        m_payment->disconnect(this);
        m_payment->abort();
        m_payment->deleteLater();
    }
    if (m_check) {
        m_check->disconnect(this);
        m_check->abort();
        m_check->deleteLater();
    }
    if (m_abort) {
        m_abort->disconnect(this);
        m_abort->abort();
        m_abort->deleteLater();
    }
}

bool TAdyenTerminalPayment::BuildRequest(QNetworkRequest *request, QString *error) const
{
    // Checked on every request, so a wrong endpoint shows up as a failed call with a logged
    // reason.
    const QUrl url(m_baseUrl);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        *error = QStringLiteral("the terminal endpoint is not an HTTPS address");
        return false;
    }
    QString badHeader;
    if (!m_client->buildRequest(url, {{kApiKeyHeader, m_secretKeyValue}}, m_timeoutMs, request, &badHeader,
                                {kApiKeyHeader})) {
        *error = QStringLiteral("the header %1 holds characters that cannot be sent").arg(badHeader);
        return false;
    }
    request->setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return true;
}

void TAdyenTerminalPayment::SendOrder(const QString &OrderId, int Attempt, Currency Amount, bool PosHandleReceipt,
                                      TOrderFinished OnFinished)
{
    // Every refusal is logged at once but reported through Later with the error reason. Callers
    // see the same asynchronous completion as for a real answer.
    auto fail = [this, OnFinished](const QString &why) {
        Log::error(QStringLiteral("Terminal payment: ") + why);
        Later(this, [OnFinished] {
            TTerminalOrderStatus status;
            status.Reason = AdyenErrorReason();
            if (OnFinished)
                OnFinished(status);
        });
    };
    // A status check in flight blocks a payment too, not just another payment.
    if (m_payment || m_check) {
        fail(QStringLiteral("a payment or its status request is still in flight (%1)").arg(LastServiceId()));
        return;
    }
    TAdyenPaymentRequest payment;
    payment.TerminalId = m_terminalId;
    payment.TilloraName = m_tilloraName;
    payment.ServiceId = AdyenServiceId(Attempt, OrderId);
    payment.OrderId = OrderId;
    payment.Amount = Amount;
    payment.PosHandleReceipt = PosHandleReceipt;
    payment.TimeStamp = Clock::now();
    // Set before the request is built, so LastServiceId names this attempt even when BuildRequest
    // then fails.
    lastServiceId() = payment.ServiceId;

    QNetworkRequest request;
    QString error;
    if (!BuildRequest(&request, &error)) {
        fail(error);
        return;
    }
    m_paymentServiceId = payment.ServiceId;
    // Held on the client until FinishPayment moves it out; if the client is freed first, it is
    // never called.
    m_paymentFinished = std::move(OnFinished);
    Log::info(QStringLiteral("Terminal payment %1: %2 for order %3.")
                  .arg(payment.ServiceId, Amount.toInvariantText(), OrderId));
    QNetworkReply *reply = m_client->send("POST", request, AdyenPaymentRequestBody(payment));
    m_payment = reply;
    // The reply is captured so that FinishPayment gets it even though m_payment is cleared there.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { FinishPayment(reply); });
}

void TAdyenTerminalPayment::FinishPayment(QNetworkReply *reply)
{
    // The in-flight marker and the callback are cleared before evaluation, so the callback may
    // start the next payment at once.
    reply->deleteLater();
    m_payment.clear();
    TOrderFinished finished = std::move(m_paymentFinished);
    m_paymentFinished = nullptr;

    const int httpStatus = HttpStatus(reply);
    const QByteArray body = reply->readAll();
    const TTerminalOrderStatus status = EvaluateAdyenPaymentReply(httpStatus, body);
    // The first chain logs what went wrong with the exchange, the second the outcome. A 2xx answer
    // that was not a success gets a warning with the reason and the loggable part of the
    // additional response.
    if (httpStatus == 0)
        Log::error(QStringLiteral("Terminal payment %1: %2").arg(m_paymentServiceId, reply->errorString()));
    else if (httpStatus < 200 || httpStatus >= 300)
        Log::error(QStringLiteral("Terminal payment %1: http status %2.").arg(m_paymentServiceId).arg(httpStatus));
    else if (status.OutcomeUnknown)
        Log::error(QStringLiteral("Terminal payment %1: the answer holds no verdict.").arg(m_paymentServiceId));
    if (status.Status == TTerminalOrderResultStatus::torSuccess)
        Log::info(QStringLiteral("Terminal payment %1: success.").arg(m_paymentServiceId));
    else if (httpStatus >= 200 && httpStatus < 300)
        Log::warning(QStringLiteral("Terminal payment %1: %2. %3")
                         .arg(m_paymentServiceId, status.Reason, AdyenLoggableResponse(status.AdditionalResponse)));
    if (finished)
        finished(status);
}

void TAdyenTerminalPayment::CheckLastPayment(TCheckFinished OnFinished)
{
    // Captured once: the completion reports on this id even if another payment changes
    // LastServiceId before the answer arrives.
    const QString referenced = LastServiceId();
    QNetworkRequest request;
    QString error;
    // Short-circuit order matters here. BuildRequest runs only when the earlier checks pass, so
    // `error` holds its text exactly in that case and is overwritten otherwise.
    if (m_payment || m_check || referenced.isEmpty() || !BuildRequest(&request, &error)) {
        if (m_payment || m_check)
            error = QStringLiteral("a request is still in flight");
        else if (referenced.isEmpty())
            error = QStringLiteral("no payment to look up");
        Log::error(QStringLiteral("Terminal status: ") + error);
        Later(this, [OnFinished] {
            if (OnFinished)
                OnFinished(TTerminalPaymentCheck{});
        });
        return;
    }
    // A service id of its own: the referenced payment's id followed by "S" and a count.
    const QString serviceId = referenced + QStringLiteral("S") + QString::number(++m_checks);
    Log::info(QStringLiteral("Terminal status %1 of payment %2.").arg(serviceId, referenced));
    QNetworkReply *reply = m_client->send(
        "POST", request, AdyenTransactionStatusBody(m_tilloraName, serviceId, m_terminalId, referenced));
    m_check = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, referenced, OnFinished] {
        reply->deleteLater();
        m_check.clear();
        TTerminalPaymentCheck check;
        const int httpStatus = HttpStatus(reply);
        // A non-2xx answer leaves the check default-constructed.
        if (httpStatus >= 200 && httpStatus < 300)
            check = EvaluateAdyenTransactionStatusAnswer(reply->readAll());
        else
            Log::error(QStringLiteral("Terminal status of payment %1 failed: %2")
                           .arg(referenced, httpStatus != 0 ? QString::number(httpStatus) : reply->errorString()));
        // Indexed by int(check.Fate), so the three names must stay in the order of that enum.
        static const char *const fates[] = {"paid", "not paid", "unknown"};
        Log::info(QStringLiteral("Terminal status of payment %1: %2.")
                      .arg(referenced, QLatin1String(fates[int(check.Fate)])));
        if (OnFinished)
            OnFinished(check);
    });
}

// Does not require a payment of this client in flight: the abort goes to LastServiceId, which any
// client may have set.
void TAdyenTerminalPayment::CancelOrder(TCancelFinished OnFinished)
{
    QNetworkRequest request;
    QString error;
    // Only one abort per client at a time; a second abort gets false without a request.
    if (m_abort || !BuildRequest(&request, &error)) {
        Log::error(QStringLiteral("Terminal abort: ") + (m_abort ? QStringLiteral("an abort is on its way") : error));
        Later(this, [OnFinished] {
            if (OnFinished)
                OnFinished(false);
        });
        return;
    }
    const QString serviceId = LastServiceId();
    Log::info(QStringLiteral("Terminal abort of payment %1.").arg(serviceId));
    QNetworkReply *reply = m_client->send("POST", request, AdyenAbortBody(m_tilloraName, serviceId, m_terminalId));
    m_abort = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, OnFinished] {
        reply->deleteLater();
        m_abort.clear();
        const int status = HttpStatus(reply);
        // Any 2xx status means the terminal took the abort; whether the payment stopped is decided
        // by the payment's own answer.
        const bool taken = status >= 200 && status < 300;
        if (!taken)
            Log::error(QStringLiteral("Terminal abort failed: %1")
                           .arg(status != 0 ? QString::number(status) : reply->errorString()));
        if (OnFinished)
            OnFinished(taken);
    });
}

void TAdyenTerminalPayment::PrintOrder(const QString &ServiceId, const QString &ServiceIdSuffix,
                                       const QString &FormattedPrintLine, TPrintFinished OnFinished)
{
    // Example: with LastServiceId "X" and suffix "R", a blank ServiceId prints as "XR".
    const QString serviceId = ServiceId.isEmpty() ? LastServiceId() + ServiceIdSuffix : ServiceId;
    const QString line = AdyenTerminalPrintLine(m_terminalId, FormattedPrintLine);
    QueuePrint(serviceId, AdyenPrintBody(m_tilloraName, serviceId, m_terminalId, line), std::move(OnFinished));
}

void TAdyenTerminalPayment::PrintQRCode(const QString &ServiceId, const QString &BarcodeValue,
                                        TPrintFinished OnFinished)
{
    const QString serviceId = ServiceId.isEmpty() ? LastServiceId() + QStringLiteral("Q") : ServiceId;
    QueuePrint(serviceId, AdyenQrCodeBody(m_tilloraName, serviceId, m_terminalId, BarcodeValue),
               std::move(OnFinished));
}

// A body that could not be made, or a request that could not be built, becomes a refusal. The job
// still goes through the queue, so its failure is reported in turn and after the caller returns.
void TAdyenTerminalPayment::QueuePrint(const QString &serviceId, const std::optional<QByteArray> &body,
                                       TPrintFinished OnFinished)
{
    TAdyenPrintQueue::Job job;
    job.ServiceId = serviceId;
    job.Finished = std::move(OnFinished);
    QString error;
    if (!body)
        job.Refusal = QStringLiteral("The print line is not a list of output texts.");
    else if (!BuildRequest(&job.Request, &error))
        job.Refusal = error;
    else
        job.Body = *body;
    TAdyenPrintQueue::instance().Add(std::move(job));
}
