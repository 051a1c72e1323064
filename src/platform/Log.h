#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

enum class LogLevel { Debug, Info, Warning, Error };

// The application's log file. Lines are formatted on the writing thread (so the time and
// thread id are the writer's) and written by one background worker into the rotating files
// of LogFileSink; a full queue makes writers wait rather than drop lines.
//
// Until init, after shutdown, and when the folder cannot be written, lines go to stderr in
// the same layout. Every function may be called from any thread.
class Log {
public:
    Log() = delete;

    // Starts writing "<module>.00.<tag>.log" in folder (created when missing). Call once at
    // start; a second call finishes the current file first. The limits are there for tests.
    static void init(const QString &folder, const QString &module, const QString &tag = QStringLiteral("Tillora"),
                     std::int64_t maxFileBytes = 5000 * 1024, int maxFiles = 100);

    // An empty tag means the tag given to init.
    static void write(LogLevel level, const QString &message, const QString &tag = {});
    static void debug(const QString &message) { write(LogLevel::Debug, message); }
    static void info(const QString &message) { write(LogLevel::Info, message); }
    static void warning(const QString &message) { write(LogLevel::Warning, message); }
    static void error(const QString &message) { write(LogLevel::Error, message); }

    // Returns once every line written before the call is in the file.
    static void flush();
    // Writes what is queued, stops the worker and closes the file; later lines go to stderr.
    // Safe to call more than once. Call from main before the program ends.
    static void shutdown();

    // The file being written, or empty while lines go to stderr.
    static QString filePath();

    // "2026-12-12 18:45:22:123 [TID 12345   ][INFO      ] Request: shows [Tillora]"
    static QString formatLine(const QDateTime &time, std::uint64_t threadId, LogLevel level,
                              const QString &message, const QString &tag);
    static QString levelName(LogLevel level);
};
