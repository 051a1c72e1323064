/*
 * Wraps a RestClient set up at construction from the app configuration: base URL, user agent, the
 * "d" header and an optional trusted certificate file. Send increments m_latest, builds the
 * barcode URL and issues an asynchronous GET. It converts the response into a TBarcodeAnswer and
 * passes it to a filter that drops answers whose scan number is no longer m_latest. Refused
 * barcodes take the same filtered path through a queued call.
 */
#include "payments/BarcodeStatusClient.h"

#include "core/AppConfig.h"
#include "core/VeltrixRest.h"
#include "platform/Log.h"
#include "platform/RestClient.h"

#include <QPointer>
#include <QSslConfiguration>

TBarcodeStatusClient::TBarcodeStatusClient(QObject *parent)
    : QObject(parent)
    , m_client(new RestClient(this))
{
    m_client->setBaseUrl(appConfig().BarcodeServiceUrl);
    m_client->setUserAgent(QStringLiteral("VX RESTClient/1.0"));
    m_client->setHeader(QStringLiteral("d"), QStringLiteral("Tillora"));
    // Test and LAN services are trusted through the configured file; verification stays on.
    const QString certificateFile = appConfig().ResolvePath(appConfig().TrustedCertificateFile);
    // An empty setting skips this step; a file without a certificate only logs a warning, and the
    // client still works.
    if (!certificateFile.isEmpty() && !m_client->setTrustedCertificateFile(certificateFile))
        Log::warning(QStringLiteral("Trusted certificate file %1 holds no certificate").arg(certificateFile));
}

TBarcodeStatusClient::~TBarcodeStatusClient() = default;

void TBarcodeStatusClient::SetBaseUrl(const QString &url)
{
    m_client->setBaseUrl(url);
}

QString TBarcodeStatusClient::BaseUrl() const
{
    return m_client->baseUrl();
}

bool TBarcodeStatusClient::SetMemberCode(const QString &memberCode)
{
    return m_client->setHeader(QStringLiteral("m"), memberCode);
}

std::optional<QUrl> TBarcodeStatusClient::BarcodeUrl(const QString &baseUrl, const QString &barcode)
{
    // "." and ".." consist of unreserved characters, so percent-encoding would not change them and
    // they would act as path dot-segments.
    if (barcode.isEmpty() || barcode == QStringLiteral(".") || barcode == QStringLiteral(".."))
        return std::nullopt;
    QByteArray base = baseUrl.toUtf8();
    while (base.endsWith('/'))
        base.chop(1);
    // toPercentEncoding leaves only ALPHA, DIGIT, "-", ".", "_" and "~" as they are.
    const QByteArray segment = QUrl::toPercentEncoding(barcode);
    const QUrl url = QUrl::fromEncoded(base + "/barcode/" + segment, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

int TBarcodeStatusClient::Send(const QString &barcode, std::function<void(const TBarcodeAnswer &)> done)
{
    // A refused barcode still takes a number, so it also silences the answers to earlier scans
    // that are still pending.
    const int scan = ++m_latest;
    // The QPointer makes an answer that arrives after the client is destroyed do nothing.
    QPointer<TBarcodeStatusClient> self(this);
    auto finish = [self, scan, done](const TBarcodeAnswer &answer) {
        // An answer for an older scan is dropped: the entrance looks at the newest barcode.
        if (!self || scan != self->m_latest || !done)
            return;
        done(answer);
    };
    const std::optional<QUrl> url = BarcodeUrl(m_client->baseUrl(), barcode);
    if (!url) {
        TBarcodeAnswer refused;
        refused.ErrorText = QStringLiteral("Deze barcode kan niet worden opgevraagd.");
        // Queued, so `done` runs after Send has returned, just as it does for a sent request.
        QMetaObject::invokeMethod(this, [finish, refused] { finish(refused); }, Qt::QueuedConnection);
        return 0;
    }
    RestPlainRequestAsync(
        *m_client, "GET", *url, {}, {},
        [finish](const TPlainResponse &response) {
            TBarcodeAnswer answer;
            answer.StatusCode = response.StatusCode;
            answer.ErrorText = response.ErrorText;
            // Any other status leaves Readable false and Status at its defaults; the status code
            // and the error text still reach the caller.
            if (response.StatusCode == 200)
                answer.Readable = ReadBarcodeStatus(response.Body, &answer.Status);
            finish(answer);
        },
        this, TimeoutMs);
    return scan;
}
