#pragma once

#include <QString>

// Writes "<folder>/<program>-crash-<yyyyMMdd-HHmmss>.txt" when the program dies on a fatal
// signal (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS) or an unhandled exception: the reason, a
// backtrace and, under "Logged on User", the text about the current login. Then the program
// ends the way it would have without the reporter (the signal is raised again with its default
// action), so the system still sees the crash.
//
// A signal handler may not allocate or lock, so everything the report needs is prepared
// beforehand: the file name prefix at install and the session text whenever it changes.
class CrashReporter {
public:
    CrashReporter() = delete;

    // Installs the handlers; a second call only changes folder and program name.
    static void install(const QString &folder, const QString &programName);
    static bool isInstalled();

    // The text under "Logged on User" from now on. Never put secrets in it.
    static void setSessionInfo(const QString &text);

    // Where a report written now would go (the time part as of now).
    static QString reportPathPrefix();
};
