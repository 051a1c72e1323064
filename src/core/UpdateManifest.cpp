/*
 * Turns the signed release-manifest text into a TUpdateManifest. Each line is read as name=value,
 * and a manifest is accepted only when it has a readable version, a positive size and a
 * well-formed SHA-256 digest. Any problem gives nullopt, with the reason written to the optional
 * error out-parameter.
 */
#include "core/UpdateManifest.h"

#include "core/VersionCompare.h"

#include <QHash>

std::optional<TUpdateManifest> ParseUpdateManifest(const QByteArray &text, QString *error)
{
    // Every refusal goes through this helper, so the reason is filled in exactly when nullopt is
    // returned, and only if the caller passed an error pointer.
    auto refuse = [error](const QString &why) -> std::optional<TUpdateManifest> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QHash<QString, QString> values;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // Lines without "=" (blank lines, stray text) are skipped. Only the first "=" splits the
        // line, so a value may itself contain "=". A "\r" left by a "\r\n" ending is removed by
        // trimmed().
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = line.left(equals).trimmed().toLower();
        // A name given twice could say one thing to one reader and another to the next.
        if (values.contains(name))
            return refuse(QStringLiteral("the manifest names '%1' twice").arg(name));
        values.insert(name, line.mid(equals + 1).trimmed());
    }

    TUpdateManifest manifest;
    manifest.Version = values.value(QStringLiteral("version"));
    if (!ParseVersion(manifest.Version))
        return refuse(QStringLiteral("the manifest's version is unreadable: '%1'").arg(manifest.Version));
    bool sizeOk = false;
    // A missing or non-numeric size leaves sizeOk false, and zero or negative sizes are refused
    // too.
    manifest.Size = values.value(QStringLiteral("size")).toLongLong(&sizeOk);
    if (!sizeOk || manifest.Size <= 0)
        return refuse(QStringLiteral("the manifest's size is unreadable"));
    const QString digest = values.value(QStringLiteral("sha256"));
    manifest.Sha256 = QByteArray::fromHex(digest.toLatin1());
    // The round trip rejects text that fromHex would quietly skip or shorten. A 64-character text
    // with one non-hex letter decodes to fewer than 32 bytes, or does not print back the same.
    // Upper-case digits still pass.
    if (digest.size() != 64 || manifest.Sha256.size() != 32 || manifest.Sha256.toHex() != digest.toLower().toLatin1())
        return refuse(QStringLiteral("the manifest's sha256 is unreadable"));
    return manifest;
}
