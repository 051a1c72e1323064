#pragma once

#include <QString>

// A header value with CR, LF or another control character could split the request and smuggle
// headers of its own; such a value is never sent.
bool isSafeHeaderValue(const QString &value);
bool isSafeHeaderName(const QString &name);

// Parameter headers travel URL-encoded (UTF-8, every byte but letters, digits and "-._~" as
// %XX), as the server reads them, unless a request marks one to go as it is. The headers of
// the protocol itself (Accept, Authorization, ...) are never encoded.
QByteArray encodeHeaderValue(const QString &value);
bool isProtocolHeader(const QString &name);
