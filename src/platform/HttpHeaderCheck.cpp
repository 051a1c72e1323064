/*
 * Checks what goes into HTTP headers. A value passes only without control characters, with DEL
 * allowed for URL-encoded values, and a name only as a nonempty ASCII token. Values can also be
 * percent-encoded or stripped of control characters. isControlCharacter is the one rule that the
 * value checks and the stripping share, so what withoutControlCharacters leaves is exactly what
 * isSafeHeaderValue accepts.
 */
#include "platform/HttpHeaderCheck.h"

#include <QStringList>
#include <QUrl>

namespace {

bool isControlCharacter(QChar ch, bool allowDelete)
{
    // Refused: C0 controls below 0x20 (tab, CR and LF included), DEL unless allowDelete, the C1
    // block 0x80 to 0x9F, and U+2028 and U+2029, the Unicode line and paragraph separators.
    const char16_t c = ch.unicode();
    return c < 0x20 || (c == 0x7f && !allowDelete) || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

bool hasControlCharacter(const QString &value, bool allowDelete)
{
    for (const QChar ch : value) {
        if (isControlCharacter(ch, allowDelete))
            return true;
    }
    return false;
}

} // namespace

bool isSafeHeaderValue(const QString &value) { return !hasControlCharacter(value, false); }

QString withoutControlCharacters(const QString &value)
{
    QString kept;
    kept.reserve(value.size());
    for (const QChar ch : value) {
        if (!isControlCharacter(ch, false))
            kept.append(ch);
    }
    return kept;
}

bool isSafeEncodedHeaderValue(const QString &value) { return !hasControlCharacter(value, true); }

bool isSafeHeaderName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // RFC 9110 token characters.
    static const QString extra = QStringLiteral("!#$%&'*+-.^_`|~");
    for (const QChar ch : name) {
        // Non-ASCII is refused first, so isLetterOrNumber below only sees ASCII and accepts just
        // A-Z, a-z and 0-9.
        if (ch.unicode() > 127)
            return false;
        if (!ch.isLetterOrNumber() && !extra.contains(ch))
            return false;
    }
    return true;
}

QByteArray encodeHeaderValue(const QString &value) { return QUrl::toPercentEncoding(value); }

bool isProtocolHeader(const QString &name)
{
    static const QStringList protocol = {QStringLiteral("Accept"), QStringLiteral("Accept-Charset"),
                                         QStringLiteral("Accept-Encoding"), QStringLiteral("Accept-Language"),
                                         QStringLiteral("Authorization"), QStringLiteral("Content-Type"),
                                         QStringLiteral("User-Agent")};
    // Names compare case-insensitively, so "content-type" counts as a protocol header too.
    return protocol.contains(name, Qt::CaseInsensitive);
}
