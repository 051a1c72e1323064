#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// The fake server keeps amounts as their decimal text ("12.50") and compares them in whole
// cents; only the JSON writer sees a number, because a JSON number is what the server sends.

// "12.5" -> 1250; at most two decimals, "." or "," as separator; nothing for other texts.
std::optional<qint64> amountCents(const QString &amount);
// Whole cents as the kept decimal text: 1250 -> "12.50", -5 -> "-0.05".
QString amountText(qint64 cents);
// Whole cents as the JSON number the server writes: 12 or 12.5.
QJsonValue moneyJson(qint64 cents);
// The amount as a JSON number (0 for a text that is no amount).
QJsonValue amountJson(const QString &amount);
