#pragma once

#include <QString>

// A header value with CR, LF or another control character could split the request and smuggle
// headers of its own; such a value is never sent.
bool isSafeHeaderValue(const QString &value);
bool isSafeHeaderName(const QString &name);
// The value with every character that isSafeHeaderValue refuses left out: what a scanner or
// keyboard put into a text besides the text itself (a CR, LF or tab at the end of a scan).
QString withoutControlCharacters(const QString &value);
// A value that travels URL-encoded: the same, except that DEL is allowed. It cannot split a
// header, goes out as %7F, and is what the scrambling key turns one password letter into
// ("x" with key 7), which the server unscrambles again.
bool isSafeEncodedHeaderValue(const QString &value);

// Parameter headers travel URL-encoded (UTF-8, every byte but letters, digits and "-._~" as
// %XX), as the server reads them, unless a request marks one to go as it is. The headers of
// the protocol itself (Accept, Authorization, ...) are never encoded.
QByteArray encodeHeaderValue(const QString &value);
bool isProtocolHeader(const QString &name);
