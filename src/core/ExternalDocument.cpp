/*
 * Keeps one private temporary folder for the whole run and writes documents into it for other
 * programs to open. runFolder holds the QTemporaryDir in a function-local static, so the folder
 * stays until that object is destroyed at exit and QTemporaryDir removes it.
 * ExternalDocumentFolder creates the folder lazily and tries again while it is invalid.
 * WriteExternalDocument checks the name, asks for the folder, replaces an existing file and writes
 * the new one with owner-only permissions.
 */
#include "core/ExternalDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> &runFolder()
{
    // Empty until the first ExternalDocumentFolder call; the same object then serves every later
    // call.
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

bool IsPlainFileName(const QString &name)
{
    // Any separator, "." or ".." could point outside the private folder, so each is refused:
    // "../x" fails on the '/', and "..\\x" fails on the backslash.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

QString ExternalDocumentFolder()
{
    std::unique_ptr<QTemporaryDir> &folder = runFolder();
    // A missing folder or a failed earlier attempt is replaced by a fresh attempt, so a later call
    // may still succeed.
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tillora-docs-XXXXXX"));
    if (!folder->isValid())
        return {};
    // QTemporaryDir creates it for the owner only; make sure of it all the same.
    QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder->path();
}

QString WriteExternalDocument(const QByteArray &bytes, const QString &fileName, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    if (!IsPlainFileName(fileName))
        return fail(QStringLiteral("Ongeldige bestandsnaam: '%1'").arg(fileName));
    const QString folder = ExternalDocumentFolder();
    if (folder.isEmpty())
        return fail(QStringLiteral("De tijdelijke map kon niet worden gemaakt."));
    const QString path = QDir(folder).filePath(fileName);
    // NewOnly below refuses an existing file, so the old one is removed first. A file that
    // reappears in between makes the open fail instead of being written into.
    if (QFile::exists(path) && !QFile::remove(path))
        return fail(QStringLiteral("Het bestaande bestand kon niet worden verwijderd: %1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("Het bestand kon niet worden gemaakt: %1").arg(file.errorString()));
    // A short write or failed flush removes the partial file, so no truncated document is handed
    // on. The error text is read before close and remove can change it.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString message = file.errorString();
        file.close();
        QFile::remove(path);
        return fail(QStringLiteral("Het bestand kon niet worden geschreven: %1").arg(message));
    }
    file.close();
    return path;
}

QString ExternalPassFileName(const QDateTime &time)
{
    // "hh" with no AM/PM marker is the 24-hour hour, so afternoon times sort after morning ones.
    return QStringLiteral("vx-doc-extern-pass-") + time.toString(QStringLiteral("yyyyMMdd-hhmmss"))
           + QStringLiteral(".pdf");
}
