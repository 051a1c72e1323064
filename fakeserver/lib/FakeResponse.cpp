/*
 * Factory functions that build the answers route handlers return. Each starts from a default
 * FakeResponse, so status 200 and the JSON content type hold unless a parameter overrides them.
 * Only body, status and content type are set here; headers come from withHeader.
 */
#include "FakeResponse.h"

FakeResponse FakeResponse::envelope(int notification, const QString &message, const QJsonObject &data,
                                    int status, const QString &confirmation)
{
    FakeResponse response;
    response.status = status;
    response.body = Envelope{notification, message, confirmation}.toJson(data);
    return response;
}

// The status is always 200 with the information notification and no message. The already written
// members go to Envelope::toJson as text.
FakeResponse FakeResponse::envelope(const QJsonObject &data, const QList<WrittenMember> &written)
{
    FakeResponse response;
    response.body = Envelope{Notification::Information, {}, {}}.toJson(data, written);
    return response;
}

FakeResponse FakeResponse::json(const QJsonObject &object, int status)
{
    FakeResponse response;
    response.status = status;
    // Compact output, with no whitespace between tokens.
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

FakeResponse FakeResponse::json(const QJsonArray &array, int status)
{
    FakeResponse response;
    response.status = status;
    response.body = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return response;
}

FakeResponse FakeResponse::raw(const QByteArray &bytes, const QByteArray &contentType, int status)
{
    FakeResponse response;
    response.status = status;
    response.body = bytes;
    response.contentType = contentType;
    return response;
}

// Returns the response itself so calls chain. A repeated name is appended again, not replaced, and
// headers go out in call order.
FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}
