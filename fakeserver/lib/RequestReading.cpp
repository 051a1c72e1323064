/*
 * Shared helpers that turn a refusal into an error envelope and read an integer header, trimmed
 * first, into an optional.
 */
#include "RequestReading.h"

FakeResponse refused(const QString &message)
{
    return FakeResponse::envelope(Notification::Error, message);
}

std::optional<int> integerHeader(const FakeRequest &request, const QString &name)
{
    bool ok = false;
    // Empty text, text that is not a number and numbers out of range all give nothing.
    const int value = request.header(name).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<qint64> largeIntegerHeader(const FakeRequest &request, const QString &name)
{
    bool ok = false;
    const qint64 value = request.header(name).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
