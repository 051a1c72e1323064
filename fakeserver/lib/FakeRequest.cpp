#include "FakeRequest.h"

#include <algorithm>

QByteArray FakeRequest::rawHeader(const QByteArray &name) const
{
    for (const HttpHeader &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QString FakeRequest::header(const QString &name) const
{
    // The till URL-encodes its parameter headers except the few its requests send as they are
    // (dates, id lists, card codes); the route says which, and those keep a "%" as it came.
    const QByteArray bytes = rawHeader(name.toUtf8());
    if (rawHeaderNames.contains(name, Qt::CaseInsensitive))
        return QString::fromUtf8(bytes);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

bool FakeRequest::hasHeader(const QString &name) const
{
    const QByteArray wanted = name.toUtf8();
    return std::any_of(headers.begin(), headers.end(), [&](const HttpHeader &h) {
        return h.first.compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

QString FakeRequest::queryItem(const QString &name) const
{
    for (const auto &item : queryItems) {
        if (item.first == name)
            return item.second;
    }
    return {};
}

QJsonDocument FakeRequest::json() const
{
    return QJsonDocument::fromJson(body);
}
