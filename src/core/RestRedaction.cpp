#include "core/RestRedaction.h"

#include "platform/HttpHeaderCheck.h"

#include <QRegularExpression>

namespace {

const QStringList &secretMembers()
{
    static const QStringList names = {QStringLiteral("Token"), QStringLiteral("access_token"),
                                      QStringLiteral("refresh_token"), QStringLiteral("Password"),
                                      QStringLiteral("PrePittedPassWord"), QStringLiteral("AdyenApiKey"),
                                      QStringLiteral("x-api-key"), QStringLiteral("BankAccount"),
                                      QStringLiteral("cardIdentifier"), QStringLiteral("cardCode"),
                                      QStringLiteral("cardNumber"), QStringLiteral("pw"), QStringLiteral("UserPW"),
                                      QStringLiteral("Authorization")};
    return names;
}

const QStringList &secretHeaders()
{
    static const QStringList names = {QStringLiteral("pw"), QStringLiteral("UserPW"),
                                      QStringLiteral("Authorization"), QStringLiteral("x-api-key"),
                                      QStringLiteral("cardIdentifier")};
    return names;
}

} // namespace

QString RedactSecrets(const QString &text)
{
    auto alternatives = [](const QStringList &names) {
        QStringList escaped;
        for (const QString &name : names)
            escaped << QRegularExpression::escape(name);
        return escaped.join(u'|');
    };
    // Works on broken JSON as well as whole documents: a member name in quotes, a colon, then a
    // string (with escapes) or a bare value up to the next delimiter.
    static const QRegularExpression member(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"?|[^,}\\]\\s]*)").arg(alternatives(secretMembers())),
        QRegularExpression::CaseInsensitiveOption);
    // Header lines and query items wherever they stand ("Authorization: Bearer x",
    // "?m=DEMO&pw=x", "userpw=x"): the name, then ":" or "=", then the value up to a delimiter.
    // No boundary before the name, so a name glued to other text is masked too.
    static const QRegularExpression headerLine(
        QStringLiteral("((?:%1)\\s*[:=]\\s*)((?:(?:Bearer|Basic)\\s+)?[^\\s,;}&\"]*)").arg(alternatives(secretMembers())),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(member, QStringLiteral("\\1\"") + RedactedMark() + u'"');
    out.replace(headerLine, QStringLiteral("\\1") + RedactedMark());
    return out;
}

QString RedactForLog(const QString &text)
{
    QString out = RedactSecrets(text);
    out.replace(u'\r', QLatin1String("\\r"));
    out.replace(u'\n', QLatin1String("\\n"));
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

QString MaskCardCode(const QString &code)
{
    constexpr int shown = 4;
    if (code.size() <= shown)
        return QString(code.size(), u'*');
    // The part shown must not break the log line either.
    QString tail = code.right(shown);
    for (QChar &ch : tail) {
        if (!isSafeHeaderValue(QString(ch)))
            ch = u'?';
    }
    return QString(code.size() - shown, u'*') + tail;
}
