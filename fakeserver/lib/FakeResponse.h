#pragma once

#include "Envelope.h"
#include "FakeRequest.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

// What a handler answers. The server adds Content-Length and, when the client accepts it,
// gzip compression; everything else is written as given.
struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<HttpHeader> headers;  // extra headers, written in this order
    // The route did its work (state changed) but the connection closes instead of answering:
    // an answer lost on the way back.
    bool dropConnection = false;

    // The server's usual answer: the envelope, then the data members.
    static FakeResponse envelope(int notification = Notification::Information,
                                 const QString &message = {}, const QJsonObject &data = {},
                                 int status = 200, const QString &confirmation = {});
    // The usual information answer with members written as text already (WrittenMember).
    static FakeResponse envelope(const QJsonObject &data, const QList<WrittenMember> &written);
    // JSON without an envelope, for the few resources that answer bare data.
    static FakeResponse json(const QJsonObject &object, int status = 200);
    static FakeResponse json(const QJsonArray &array, int status = 200);
    static FakeResponse raw(const QByteArray &bytes, const QByteArray &contentType, int status = 200);

    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
};
