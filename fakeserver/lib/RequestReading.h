#pragma once

#include "FakeRequest.h"
#include "FakeResponse.h"

#include <QString>
#include <optional>

// What every resource group of the fake server reads from a request and answers on a refusal.

// The server's refusal: an error envelope with the reason.
FakeResponse refused(const QString &message);

// A header that must hold an integer; nothing when it does not.
std::optional<int> integerHeader(const FakeRequest &request, const QString &name);
std::optional<qint64> largeIntegerHeader(const FakeRequest &request, const QString &name);
