#include "core/uDmHelper.h"

#include "core/RestClientMain.h"
#include "platform/Log.h"
#include "platform/RestClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

bool isSecureWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() && url.scheme().toLower() == QLatin1String("https");
}

// What one download has gathered and why it was broken off, if it was.
struct TDownload {
    QByteArray Bytes;
    QString BrokenOff;
};

} // namespace

// The download is asynchronous on the main thread's event loop, never on a worker thread, and
// every result, a failed one too, arrives on the main thread, so a result procedure may always
// touch the screens.
void LoadFromUrl(const QString &url, TLoadFromUrlResult result, const std::optional<QSslConfiguration> &tls,
                 const TLoadFromUrlLimits &limits)
{
    const QUrl address(url);
    if (!isSecureWebAddress(address)) {
        Log::warning(QStringLiteral("LoadFromUrl: not an https address: %1").arg(url));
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
    request.setTransferTimeout(limits.TimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    auto *network = new QNetworkAccessManager();
    QNetworkReply *reply = network->get(request);
    auto download = std::make_shared<TDownload>();
    auto breakOff = [reply, download](const QString &why) {
        if (!download->BrokenOff.isEmpty())
            return;
        download->BrokenOff = why;
        reply->abort();
    };
    // A server that sends slowly but steadily never trips the silence time-out: the whole
    // download has a deadline of its own.
    auto *deadline = new QTimer(network);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, network,
                     [breakOff] { breakOff(QStringLiteral("took too long")); });
    deadline->start(limits.TimeoutMs);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, network, [reply, breakOff, limits] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.MaxBytes)
            breakOff(QStringLiteral("too large"));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, network, [reply, download, breakOff, limits] {
        download->Bytes += reply->readAll();
        if (download->Bytes.size() > limits.MaxBytes)
            breakOff(QStringLiteral("too large"));
    });
    QObject::connect(reply, &QNetworkReply::finished, network, [network, reply, download, result, url, limits] {
        if (download->BrokenOff.isEmpty())
            download->Bytes += reply->readAll();
        if (download->BrokenOff.isEmpty() && download->Bytes.size() > limits.MaxBytes)
            download->BrokenOff = QStringLiteral("too large");
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = download->BrokenOff.isEmpty() && reply->error() == QNetworkReply::NoError && status >= 200
                        && status < 300;
        if (!ok)
            Log::warning(QStringLiteral("LoadFromUrl: %1 failed: %2")
                             .arg(url, download->BrokenOff.isEmpty() ? reply->errorString() : download->BrokenOff));
        reply->deleteLater();
        network->deleteLater();
        if (result)
            result(ok, ok ? download->Bytes : QByteArray());
    });
}
