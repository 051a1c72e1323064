/*
 * Installs a zip update into the program folder in two phases. First, unpack extracts every entry
 * into a temporary staging folder inside the program folder, checking names, links and total size.
 * InstallUpdate then requires a non-empty program file, creates the archive's folders and moves
 * each staged file over its target through TSwap. TSwap renames each existing target to a backup
 * before moving the new file in, and it records every step so a failure can undo the placed files,
 * backups and created folders in reverse order. The staging folder is removed when InstallUpdate
 * returns.
 */
#include "core/UpdateInstaller.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <unzip.h>

#include <algorithm>

namespace {

// A backup sits beside its target, under the target's name plus this suffix. An earlier backup of
// the same name is removed first.
const QLatin1String BackupSuffix(".bak");

struct TUnpacked {
    QString Error;            // empty when every entry was unpacked
    QStringList Files;        // relative paths, each once
    QStringList Folders;      // folder entries of the archive
};

// The log callback is optional; an empty one silences every message.
void say(const TInstallLog &log, const QString &text, LogLevel level = LogLevel::Info)
{
    if (log)
        log(text, level);
}

// Archives made on Windows carry no Unix mode; such files get the usual 0644.
QFile::Permissions entryPermissions(const QuaZipFileInfo64 &info)
{
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // The upper 16 bits of the external attributes hold the Unix mode, and zero there means none
    // was stored. Owner read and write are added in both cases, so a stored mode cannot shut the
    // installer out of its own files.
    if ((info.externalAttr >> 16) == 0)
        return owner | QFile::ReadGroup | QFile::ReadOther;
    return info.getPermissions() | owner;
}

QString unzipError(int code)
{
    return code == UNZ_CRCERROR ? QStringLiteral("CRC error") : QStringLiteral("zip error %1").arg(code);
}

TUnpacked unpack(QIODevice *archive, const QString &folder)
{
    TUnpacked result;
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip)) {
        result.Error = QStringLiteral("not a zip archive (%1)").arg(unzipError(zip.getZipError()));
        return result;
    }

    const QDir root(folder);
    QSet<QString> seen;
    qint64 total = 0;
    // Each entry is checked before any of its bytes are written. A link, or a path that
    // SafeArchivePath rejects, stops the whole unpack rather than just that entry.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            result.Error = QStringLiteral("unreadable entry (%1)").arg(unzipError(zip.getZipError()));
            return result;
        }
        if (info.isSymbolicLink()) {
            result.Error = QStringLiteral("the archive holds a link: ") + info.name;
            return result;
        }
        const std::optional<QString> relative = SafeArchivePath(info.name);
        if (!relative) {
            result.Error = QStringLiteral("the archive holds an unsafe path: ") + info.name;
            return result;
        }
        const QString path = root.filePath(*relative);
        // A name ending in a slash or backslash is a folder entry. It is created and noted, and no
        // data is read for it.
        const bool isFolder = info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'));
        if (isFolder) {
            if (!QDir().mkpath(path)) {
                result.Error = QStringLiteral("cannot create the folder ") + *relative;
                return result;
            }
            result.Folders.append(*relative);
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).path())) {
            result.Error = QStringLiteral("cannot create the folder of ") + *relative;
            return result;
        }

        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            result.Error = QStringLiteral("cannot open %1 (%2)").arg(*relative, unzipError(entry.getZipError()));
            return result;
        }
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            result.Error = QStringLiteral("cannot write %1: %2").arg(*relative, out.errorString());
            return result;
        }
        // The sizes in the archive's directory may lie; count what really comes out.
        char chunk[64 * 1024];
        // The running total spans every file, so the cap applies to the archive as a whole rather
        // than to each entry.
        for (;;) {
            const qint64 read = entry.read(chunk, sizeof chunk);
            if (read < 0) {
                result.Error = QStringLiteral("cannot read %1 (%2)").arg(*relative, unzipError(entry.getZipError()));
                return result;
            }
            if (read == 0)
                break;
            total += read;
            if (total > MaxUnpackedUpdateBytes) {
                result.Error = QStringLiteral("the archive unpacks to more than %1 bytes").arg(MaxUnpackedUpdateBytes);
                return result;
            }
            if (out.write(chunk, read) != read) {
                result.Error = QStringLiteral("cannot write %1: %2").arg(*relative, out.errorString());
                return result;
            }
        }
        // Closing a fully read entry is where minizip reports a CRC mismatch, so damage shows up
        // here after the data was written.
        entry.close();
        if (entry.getZipError() != UNZ_OK) {
            result.Error = QStringLiteral("%1 is damaged (%2)").arg(*relative, unzipError(entry.getZipError()));
            return result;
        }
        if (!out.flush()) {
            result.Error = QStringLiteral("cannot write %1: %2").arg(*relative, out.errorString());
            return result;
        }
        out.close();
        out.setPermissions(entryPermissions(info));
        // A name that appears twice is written twice, and the later data wins because of the
        // truncating open. It is listed only once, so it is moved into place once.
        if (!seen.contains(*relative)) {
            seen.insert(*relative);
            result.Files.append(*relative);
        }
    }
    // goToNextFile returns false on an error as well as at the end, so the zip error tells a
    // damaged archive apart from a finished one.
    if (zip.getZipError() != UNZ_OK) {
        result.Error = QStringLiteral("the archive is damaged (%1)").arg(unzipError(zip.getZipError()));
        return result;
    }
    zip.close();
    // An archive holding only folders is refused.
    if (result.Files.isEmpty())
        result.Error = QStringLiteral("the archive holds no files");
    return result;
}

// The moves of one install, undone in reverse order when a later move fails.
class TSwap {
public:
    TSwap(const QString &programFolder, const QString &stagingFolder, const TInstallLog &log)
        : m_program(programFolder), m_staging(stagingFolder), m_log(log)
    {
    }

    // Walks up from the wanted folder to the first one that exists, stopping at the program
    // folder, then creates the missing ones from the top down. For example, for a/b/c with only a
    // present, a/b and then a/b/c are created and noted.
    bool MakeFolder(const QString &relative, QString *error)
    {
        // Note each folder this install creates, deepest last, so a rollback can remove them.
        QStringList missing;
        for (QString path = m_program.filePath(relative); !QFileInfo::exists(path) && path != m_program.path();
             path = QFileInfo(path).path())
            missing.prepend(path);
        for (const QString &path : missing) {
            if (!QDir().mkdir(path)) {
                *error = QStringLiteral("cannot create the folder ") + path;
                return false;
            }
            m_createdFolders.append(path);
        }
        const QFileInfo made(m_program.filePath(relative));
        // A file that already has the folder's name fails here rather than at the later rename.
        if (!made.isDir()) {
            *error = QStringLiteral("a file stands where the update needs the folder ") + made.filePath();
            return false;
        }
        return true;
    }

    bool Replace(const QString &relative, QString *error)
    {
        const QString target = m_program.filePath(relative);
        // A top-level file has the parent ".", which needs no folder.
        const QString parent = QFileInfo(relative).path();
        if (parent != QLatin1String(".") && !MakeFolder(parent, error))
            return false;

        const QFileInfo existing(target);
        // A link to a folder is handled as a file: the link itself is renamed to the backup, not
        // the folder it points at.
        if (existing.isDir() && !existing.isSymLink()) {
            *error = QStringLiteral("a folder stands where the update puts the file ") + target;
            return false;
        }
        // exists() is false for a link whose target is gone, so the link check makes such links
        // get backed up too.
        if (existing.exists() || existing.isSymLink()) {
            const QString backup = target + BackupSuffix;
            say(m_log, QStringLiteral("Start backing up: ") + target);
            if (QFileInfo::exists(backup) && !QFile::remove(backup)) {
                *error = QStringLiteral("cannot remove the old backup ") + backup;
                return false;
            }
            if (!QFile::rename(target, backup)) {
                *error = QStringLiteral("cannot back up ") + target;
                return false;
            }
            // A backup is recorded only after its rename succeeded, so Rollback never restores a
            // target that was not moved.
            m_backups.append({target, backup});
            say(m_log, QStringLiteral("End backing up: ") + target);
        }
        if (!QFile::rename(m_staging.filePath(relative), target)) {
            *error = QStringLiteral("cannot move the new ") + relative + QStringLiteral(" into place");
            return false;
        }
        m_placed.append(target);
        return true;
    }

    // Removes the placed new files first, then renames the backups back, then removes the created
    // folders deepest first. QFile::rename does not overwrite, so a backup could not return while
    // the new file still stands. rmdir removes only empty folders, so a folder that still holds
    // something stays.
    void Rollback()
    {
        for (auto it = m_placed.crbegin(); it != m_placed.crend(); ++it) {
            if (!QFile::remove(*it))
                say(m_log, QStringLiteral("Rollback: cannot remove ") + *it, LogLevel::Error);
        }
        for (auto it = m_backups.crbegin(); it != m_backups.crend(); ++it) {
            if (QFile::rename(it->second, it->first))
                say(m_log, QStringLiteral("Restored from backup: ") + it->first);
            else
                say(m_log, QStringLiteral("Rollback: cannot restore ") + it->first, LogLevel::Error);
        }
        for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
            QDir().rmdir(*it);
    }

private:
    QDir m_program;
    QDir m_staging;
    TInstallLog m_log;
    QList<QPair<QString, QString>> m_backups;   // target, its backup
    QStringList m_placed;
    QStringList m_createdFolders;
};

TInstallResult failed(const QString &error)
{
    return TInstallResult{false, error};
}

} // namespace

// Accepts only relative names. Backslashes count as separators, a leading slash or a drive letter
// is refused, empty and "." segments are dropped, and any ".." or control character refuses the
// whole name. For example, bin\./lib//x.so gives bin/lib/x.so, and a/../b gives nothing.
std::optional<QString> SafeArchivePath(const QString &entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (name.startsWith(QLatin1Char('/')) || driveLetter.match(name).hasMatch())
        return std::nullopt;
    QStringList segments;
    for (const QString &segment : name.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String(".."))
            return std::nullopt;
        if (std::any_of(segment.cbegin(), segment.cend(), [](QChar c) { return c.unicode() < 0x20 || c == u'\x7f'; }))
            return std::nullopt;
        segments.append(segment);
    }
    // A name made only of separators and dots, such as "./", names no file.
    if (segments.isEmpty())
        return std::nullopt;
    return segments.join(QLatin1Char('/'));
}

TInstallResult InstallUpdate(const QByteArray &archive, const TInstallTarget &target, const TInstallLog &log)
{
    QBuffer buffer;
    buffer.setData(archive);
    return InstallUpdate(&buffer, target, log);
}

TInstallResult InstallUpdateFile(const QString &archivePath, const TInstallTarget &target, const TInstallLog &log)
{
    QFile file(archivePath);
    return InstallUpdate(&file, target, log);
}

TInstallResult InstallUpdate(QIODevice *archive, const TInstallTarget &target, const TInstallLog &log)
{
    const QDir program(target.ProgramFolder);
    // An empty ProgramFolder is refused outright, because a QDir of an empty path means the
    // current folder.
    if (target.ProgramFolder.isEmpty() || !program.exists())
        return failed(QStringLiteral("the program folder does not exist: ") + target.ProgramFolder);
    if (target.ExecutableName.isEmpty())
        return failed(QStringLiteral("no program file named"));

    // Inside the program folder, so moving a staged file into place is a rename on one file
    // system and cannot leave half a file behind.
    QTemporaryDir staging(program.filePath(QStringLiteral(".tillora-update-XXXXXX")));
    if (!staging.isValid())
        return failed(QStringLiteral("cannot create a staging folder in ") + target.ProgramFolder + QStringLiteral(": ")
                      + staging.errorString());

    // Unpack and content failures are logged as unzip errors; a failed move is logged later under
    // its own message.
    auto refuse = [&log](const QString &error) {
        say(log, QStringLiteral("Unzip error: ") + error, LogLevel::Error);
        return failed(error);
    };
    say(log, QStringLiteral("Starting unzip download."));
    const TUnpacked unpacked = unpack(archive, staging.path());
    if (!unpacked.Error.isEmpty())
        return refuse(unpacked.Error);
    // An archive without the program is not an update, whatever else it holds.
    if (!unpacked.Files.contains(target.ExecutableName))
        return refuse(QStringLiteral("the archive holds no ") + target.ExecutableName);
    QFile programFile(QDir(staging.path()).filePath(target.ExecutableName));
    // The program must be a top-level entry with exactly that name, and it must hold at least one
    // byte.
    if (programFile.size() == 0)
        return refuse(QStringLiteral("the archive's ") + target.ExecutableName + QStringLiteral(" is empty"));
    say(log, QStringLiteral("Unzip OK."));

    // Archives made on Windows carry no run bit; without it the restart would fail.
    programFile.setPermissions(programFile.permissions() | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup
                                | QFile::ExeOther | QFile::ReadGroup | QFile::ReadOther);

    // The program itself last: when anything else fails, the running program was never touched.
    QStringList order = unpacked.Files;
    // Sorting gives the same order on every run, whatever the archive's order. The program is then
    // taken out and put last.
    std::sort(order.begin(), order.end());
    order.removeAll(target.ExecutableName);
    order.append(target.ExecutableName);

    TSwap swap(target.ProgramFolder, staging.path(), log);
    QString error;
    bool ok = true;
    // Folder entries are made first, so even the archive's empty folders exist before any file is
    // moved.
    for (const QString &folder : std::as_const(unpacked.Folders)) {
        if (!swap.MakeFolder(folder, &error)) {
            ok = false;
            break;
        }
    }
    // Stops at the first failed replace. Rollback then undoes every move made so far, including
    // folders created along the way.
    for (qsizetype i = 0; ok && i < order.size(); ++i)
        ok = swap.Replace(order[i], &error);
    if (!ok) {
        say(log, QStringLiteral("Install error: ") + error + QStringLiteral(". Restoring the backup."), LogLevel::Error);
        // The error returned is the one from the failed step; any trouble during rollback goes
        // only to the log.
        swap.Rollback();
        return failed(error);
    }
    return TInstallResult{true, {}};
}
