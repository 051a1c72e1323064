#pragma once

#include <QString>

// A header value with CR, LF or another control character could split the request and smuggle
// headers of its own; such a value is never sent.
bool isSafeHeaderValue(const QString &value);
bool isSafeHeaderName(const QString &name);
