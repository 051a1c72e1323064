#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Secrets never reach a log line or an error report: the members and headers that carry a
// token, a password or the payment provider's key are masked before the text leaves.
QString RedactSecrets(const QString &text);
// A server's text on its way into a log: secrets masked, and CR and LF written as "\r" and
// "\n" so the text stays on its own line and cannot pose as other log lines.
QString RedactForLog(const QString &text);
QList<QPair<QString, QString>> RedactHeaders(const QList<QPair<QString, QString>> &headers);
bool IsSecretHeader(const QString &name);
// A member or header name that carries a secret (compared without regard to case): what a
// screen that lists fields (the debug form) must leave out.
bool IsSecretName(const QString &name);
// A card code as it may appear in a log line: every character but the last four masked.
// Codes of four characters or fewer are masked whole, so no code is ever logged in full;
// a control character among the last four shows as "?".
QString MaskCardCode(const QString &code);

inline const QString &RedactedMark()
{
    static const QString mark = QStringLiteral("***");
    return mark;
}
