#include "core/uDmHelper.h"

#include "core/RestClientMain.h"
#include "platform/Log.h"
#include "platform/RestClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

constexpr int DownloadTimeoutMs = 30000;

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// The original downloaded on a worker thread and called a failed result there; here the
// download is asynchronous on the main thread's event loop and every result arrives on the
// main thread, so a result procedure may always touch the screens.
void LoadFromUrl(const QString &url, TLoadFromUrlResult result, const std::optional<QSslConfiguration> &tls)
{
    const QUrl address(url);
    if (!isWebAddress(address)) {
        Log::warning(QStringLiteral("LoadFromUrl: not a web address: %1").arg(url));
        // Queued, so the caller never sees its result procedure run inside its own call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [result] { if (result) result(false, {}); }, Qt::QueuedConnection);
        return;
    }

    QSslConfiguration ssl = tls ? *tls
        : mainRestClient() ? mainRestClient()->sslConfiguration()
                           : QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);

    QNetworkRequest request(address);
    request.setSslConfiguration(ssl);
    request.setTransferTimeout(DownloadTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    auto *network = new QNetworkAccessManager();
    QNetworkReply *reply = network->get(request);
    QObject::connect(reply, &QNetworkReply::finished, network, [network, reply, result, url] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        const QByteArray bytes = reply->readAll();
        if (!ok)
            Log::warning(QStringLiteral("LoadFromUrl: %1 failed: %2").arg(url, reply->errorString()));
        reply->deleteLater();
        network->deleteLater();
        if (result)
            result(ok, bytes);
    });
}
