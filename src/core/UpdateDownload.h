#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkRequest;
class QObject;

// One download of the self-update from the setup host, which the till does not trust for its
// sizes: the body goes to `sink` as it arrives (a file for the archive, a small buffer for the
// text files), and the download is broken off as soon as the announced or the received size
// passes `cap`, so neither memory nor disk fills up with whatever the host sends.
struct TUpdateDownload {
    int Status = 0;          // the HTTP status; 0 when no whole answer came
    QString Error;           // why not, for the log; empty for a whole body
    bool TooLarge = false;   // broken off at the cap
    qint64 Bytes = 0;        // written to the sink
    QByteArray Sha256;       // of the bytes written (raw, 32 bytes)

    bool Whole() const { return Status == 200 && Error.isEmpty() && !TooLarge; }
};

// Starts the download; `done` runs once on `context`'s thread when it has ended (not after
// `context` is gone). The sink must be open for writing.
void DownloadCapped(QNetworkAccessManager &network, const QNetworkRequest &request, QIODevice *sink, qint64 cap,
                    QObject *context, std::function<void(const TUpdateDownload &)> done);
