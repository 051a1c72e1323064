#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using HttpHeader = QPair<QByteArray, QByteArray>;

// One request as the fake server saw it. A plain value, so handlers, recordings and signal
// receivers can keep it after the connection is gone.
struct FakeRequest
{
    QString method;                                // upper case: "GET", "POST", ...
    QString path;                                  // decoded, without the leading "/"
    QHash<QString, QString> pathParameters;        // {name} placeholders of the matched pattern
    QList<QPair<QString, QString>> queryItems;     // decoded, in the order sent
    QList<HttpHeader> headers;                     // in the order sent, names as the client wrote them
    QByteArray body;
    // The headers the matched route reads as they are sent, without URL decoding.
    QStringList rawHeaderNames;

    // Header lookup without regard to case, as HTTP defines it; the first of repeated headers.
    // rawHeader gives the bytes as sent; header the text as the route reads it: URL-decoded,
    // unless the route declares the header raw.
    QByteArray rawHeader(const QByteArray &name) const;
    QString header(const QString &name) const;
    bool hasHeader(const QString &name) const;

    QString pathParameter(const QString &name) const { return pathParameters.value(name); }
    QString queryItem(const QString &name) const;

    // The body parsed as JSON; a null document when it is empty or malformed.
    QJsonDocument json() const;
    QJsonObject jsonObject() const { return json().object(); }
};

// A request together with what the server did with it.
struct RecordedRequest : FakeRequest
{
    int status = 0;              // status of the answer; 0 when the connection was dropped
    bool answerGzipped = false;  // the answer body travelled gzip-compressed
    bool dropped = false;        // the connection was closed without an answer
};
