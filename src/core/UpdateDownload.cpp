#include "core/UpdateDownload.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

// Qt would otherwise buffer without limit whatever the socket delivers before it is read.
constexpr qint64 ReadBufferBytes = 256 * 1024;

struct TDownloadState {
    TUpdateDownload Outcome;
    QCryptographicHash Hash{QCryptographicHash::Sha256};
    QString WriteError;
};

} // namespace

void DownloadCapped(QNetworkAccessManager &network, const QNetworkRequest &request, QIODevice *sink, qint64 cap,
                    QObject *context, std::function<void(const TUpdateDownload &)> done)
{
    QNetworkReply *reply = network.get(request);
    reply->setReadBufferSize(ReadBufferBytes);
    auto state = std::make_shared<TDownloadState>();

    auto stop = [reply, state, cap] {
        state->Outcome.TooLarge = true;
        state->WriteError = QStringLiteral("larger than %1 bytes").arg(cap);
        reply->abort();
    };
    // The announced length says no before a byte is read; a host that announces less than
    // it sends is caught while reading.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [reply, cap, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap)
            stop();
    });
    auto drain = [reply, sink, cap, state, stop] {
        if (state->Outcome.TooLarge || !state->WriteError.isEmpty())
            return;
        // An error page is no download: its body is neither kept nor counted.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            reply->readAll();
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(qMin<qint64>(reply->bytesAvailable(), ReadBufferBytes));
            if (state->Outcome.Bytes + chunk.size() > cap)
                return stop();
            if (sink->write(chunk) != chunk.size()) {
                state->WriteError = QStringLiteral("cannot write the download: ") + sink->errorString();
                reply->abort();
                return;
            }
            state->Outcome.Bytes += chunk.size();
            state->Hash.addData(chunk);
        }
    };
    QObject::connect(reply, &QIODevice::readyRead, context, drain);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, state, drain, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError)
            drain();
        TUpdateDownload outcome = state->Outcome;
        outcome.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!state->WriteError.isEmpty())
            outcome.Error = state->WriteError;
        else if (reply->error() != QNetworkReply::NoError)
            outcome.Error = reply->errorString();
        // A body cut off halfway carries status 200 and an error: not a download.
        if (!outcome.Error.isEmpty() && outcome.Status == 200)
            outcome.Status = 0;
        outcome.Sha256 = state->Hash.result();
        if (done)
            done(outcome);
    });
}
