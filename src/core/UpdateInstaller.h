#pragma once

#include "platform/Log.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Installs a downloaded update archive into a program folder so that a failure at any point
// leaves the folder as it was:
//  1. every entry is unpacked into a staging folder inside the program folder (same file
//     system, so the later moves are renames); nothing in the program folder changes yet;
//  2. the staged files are checked: the archive must hold the program itself, which gets its
//     run bit whatever the archive's attributes say;
//  3. each file the archive replaces is moved aside to "<name>.bak", then the staged file is
//     moved in; the program itself goes last;
//  4. when a move fails, every file moved in is removed and every ".bak" moved back.
// The ".bak" copies of a successful install stay (the next install replaces them), so a
// technician can still go back by hand.
//
// Unpacking refuses the whole archive when an entry would land outside the folder (an
// absolute path, a drive letter, a ".." segment), is a symbolic link, fails its CRC check,
// or when the archive unpacks to more than MaxUnpackedUpdateBytes.

using TInstallLog = std::function<void(const QString &text, LogLevel level)>;

struct TInstallTarget {
    QString ProgramFolder;
    QString ExecutableName;   // the program's file name in that folder
};

struct TInstallResult {
    bool Ok = false;
    QString Error;            // why not, for the log
};

constexpr qint64 MaxUnpackedUpdateBytes = qint64(2) * 1024 * 1024 * 1024;

// The archive as a device (opened by the installer), as a file, or in memory.
TInstallResult InstallUpdate(QIODevice *archive, const TInstallTarget &target, const TInstallLog &log = {});
TInstallResult InstallUpdateFile(const QString &archivePath, const TInstallTarget &target, const TInstallLog &log = {});
TInstallResult InstallUpdate(const QByteArray &archive, const TInstallTarget &target, const TInstallLog &log = {});

// The entry's path relative to the folder it is unpacked into ("\" read as "/", empty and "."
// segments dropped), or nullopt when the entry must not be unpacked.
std::optional<QString> SafeArchivePath(const QString &entryName);
