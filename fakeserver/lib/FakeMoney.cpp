/*
 * Converts money between three forms: the decimal texts the fake server keeps, whole cents for
 * comparing and summing, and the JSON numbers it writes. amountCents is the only parser, and the
 * other functions build on it or on cents.
 */
#include "FakeMoney.h"

#include <QRegularExpression>

std::optional<qint64> amountCents(const QString &amount)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(-?)(\\d+)(?:[.,](\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(amount);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 units = match.captured(2).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    QString fraction = match.captured(3);
    // One decimal means tenths: "12.5" pads "5" to "50", giving 12 * 100 + 50 = 1250. With no
    // decimals, "" pads to "00".
    while (fraction.size() < 2)
        fraction += u'0';
    const qint64 cents = units * 100 + fraction.toLongLong();
    return match.captured(1).isEmpty() ? cents : -cents;
}

QJsonValue moneyJson(qint64 cents)
{
    if (cents % 100 == 0)
        return QJsonValue(cents / 100);
    // A JSON number is a double by nature; cents / 100 of a two-decimal amount prints back
    // as exactly that decimal.
    return QJsonValue(qreal(cents) / 100);
}

QJsonValue amountJson(const QString &amount)
{
    const std::optional<qint64> cents = amountCents(amount);
    return cents ? moneyJson(*cents) : QJsonValue(0);
}

QString amountText(qint64 cents)
{
    // Sign and magnitude are split so the remainder never goes negative: -5 gives "-" + "0" + "."
    // + "05".
    const qint64 magnitude = qAbs(cents);
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.'
           + QString::number(magnitude % 100).rightJustified(2, u'0');
}
