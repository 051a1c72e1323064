#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// The fake server keeps amounts as their decimal text ("12.50") and compares them in whole
// cents; only the JSON writer sees a number, because a JSON number is what the server sends.

// "12.5" -> 1250; at most two decimals, "." or "," as separator; nothing for other texts.
std::optional<qint64> amountCents(const QString &amount);
// The amount as a JSON number (0 for a text that is no amount).
QJsonValue amountJson(const QString &amount);
