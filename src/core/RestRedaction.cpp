#include "core/RestRedaction.h"

#include <QRegularExpression>

namespace {

const QStringList &secretMembers()
{
    static const QStringList names = {QStringLiteral("Token"), QStringLiteral("Password"),
                                      QStringLiteral("PrePittedPassWord"), QStringLiteral("AdyenApiKey"),
                                      QStringLiteral("BankAccount")};
    return names;
}

const QStringList &secretHeaders()
{
    static const QStringList names = {QStringLiteral("pw"), QStringLiteral("UserPW"),
                                      QStringLiteral("Authorization"), QStringLiteral("x-api-key")};
    return names;
}

} // namespace

QString RedactSecrets(const QString &text)
{
    // Works on broken JSON as well as whole documents: a member name in quotes, a colon, then a
    // string (with escapes) or a bare value up to the next delimiter.
    static const QRegularExpression member(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"?|[^,}\\]\\s]*)")
            .arg(secretMembers().join(u'|')),
        QRegularExpression::CaseInsensitiveOption);
    // Header lines as they may appear in a text ("Authorization: Bearer x", "pw=...").
    static const QRegularExpression headerLine(
        QStringLiteral("(^|[\\r\\n\\s,;{])((?:%1)\\s*[:=]\\s*)([^\\r\\n,;}]*)").arg(secretHeaders().join(u'|')),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(member, QStringLiteral("\\1\"") + RedactedMark() + u'"');
    out.replace(headerLine, QStringLiteral("\\1\\2") + RedactedMark());
    return out;
}

bool IsSecretHeader(const QString &name)
{
    for (const QString &secret : secretHeaders()) {
        if (name.compare(secret, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsSecretName(const QString &name)
{
    if (IsSecretHeader(name))
        return true;
    for (const QString &secret : secretMembers()) {
        if (name.compare(secret, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QPair<QString, QString>> RedactHeaders(const QList<QPair<QString, QString>> &headers)
{
    QList<QPair<QString, QString>> out = headers;
    for (auto &header : out) {
        if (IsSecretHeader(header.first))
            header.second = RedactedMark();
    }
    return out;
}
