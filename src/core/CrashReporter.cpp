/*
 * Writes one text crash report into the folder given at install when the process dies of a fatal
 * signal or an unhandled exception. install fills fixed buffers (file prefix, header, UTC offset),
 * warms up backtrace and hooks the signals and std::terminate, and setSessionInfo keeps the
 * logged-on user's text in a double buffer. The handlers then read only those buffers and use raw
 * open and write calls with their own number and date formatting instead of Qt or localtime. Only
 * the first report of a process is written, named prefix plus local YYYYMMDD-HHMMSS.txt.
 */
#include "core/CrashReporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#ifndef TILLORA_VERSION
#define TILLORA_VERSION "0"
#endif

namespace {

// Everything the handlers read lives in fixed buffers filled outside of any crash.
constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kSessionSize = 16384;
constexpr std::size_t kHeaderSize = 1024;

char g_pathPrefix[kPathSize];
char g_header[kHeaderSize];
// Two buffers: the session text is written into the one not being read, then published.
char g_session[2][kSessionSize];
std::size_t g_sessionLength[2];
// Index of the session buffer the handler reads; it switches only after the other buffer has been
// filled.
std::atomic<int> g_sessionCurrent{0};
// Seconds added to UTC for local time, refreshed at install and at each session change.
std::atomic<long> g_utcOffsetSeconds{0};
std::atomic<bool> g_reportStarted{false};
bool g_installed = false;

// 64 KiB that sigaltstack hands to the handlers through SA_ONSTACK.
alignas(16) char g_alternateStack[64 * 1024];

const int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

void copyText(char *target, std::size_t size, const QByteArray &text, std::size_t *length = nullptr)
{
    // Text longer than size-1 bytes is cut there, and the target is always NUL-terminated, so size
    // must be at least 1.
    const std::size_t n = std::min<std::size_t>(std::size_t(text.size()), size - 1);
    std::memcpy(target, text.constData(), n);
    target[n] = '\0';
    if (length)
        *length = n;
}

void refreshUtcOffset()
{
    g_utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
}

// ---- async-signal-safe writing -----------------------------------------------------------

void writeAll(int fd, const char *text, std::size_t length)
{
    // write may write less than asked, so the loop goes on from where it stopped; it gives up at
    // the first call that writes nothing or fails.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= std::size_t(written);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Appends a number with at least `width` digits (zero-padded) to buf at *pos.
void appendNumber(char *buf, std::size_t size, std::size_t *pos, long value, int width)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // The negation runs in unsigned arithmetic, so the most negative long does not overflow.
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < int(sizeof digits));
    // Pads with leading zeros: 7 with width 2 gives "07", and -5 gives "-05"; digits that do not
    // fit in buf are dropped and buf stays NUL-terminated.
    while (n < width && n < int(sizeof digits))
        digits[n++] = '0';
    if (negative && *pos + 1 < size)
        buf[(*pos)++] = '-';
    while (n > 0 && *pos + 1 < size)
        buf[(*pos)++] = digits[--n];
    buf[*pos] = '\0';
}

void appendText(char *buf, std::size_t size, std::size_t *pos, const char *text)
{
    while (*text && *pos + 1 < size)
        buf[(*pos)++] = *text++;
    buf[*pos] = '\0';
}

struct WallClock {
    long year, month, day, hour, minute, second;
};

// Local wall clock from time() and the offset taken outside the handler; localtime_r may lock.
WallClock wallClockNow()
{
    const long seconds = long(::time(nullptr)) + g_utcOffsetSeconds.load();
    long days = seconds / 86400;
    // Division truncates toward zero, so a time before the epoch gets a negative rest: seconds -1
    // becomes rest 86399 of day -1, that is 23:59:59.
    long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    days += 719468;
    // A trace for seconds 0 gives days 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear
    // 306 and mp 10, so day 1, month 1 and year 369 + 1600 + 1.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153;
    WallClock clock;
    clock.day = dayOfYear - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so mp 10 and 11 are January and February, which belong to the
    // next calendar year; that is the +1 below.
    clock.month = mp < 10 ? mp + 3 : mp - 9;
    clock.year = yearOfEra + era * 400 + (clock.month <= 2 ? 1 : 0);
    clock.hour = rest / 3600;
    clock.minute = rest % 3600 / 60;
    clock.second = rest % 60;
    return clock;
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGBUS: return "SIGBUS (bus error)";
    default: return "fatal signal";
    }
}

// Writes the report once per process; a crash inside the reporter, or the abort that follows
// an unhandled exception, adds nothing.
void writeReport(const char *reason, const char *detail)
{
    // exchange lets only the first caller go on, even when two threads crash at once; a failed
    // open below still uses up the one report.
    if (g_reportStarted.exchange(true))
        return;

    const WallClock now = wallClockNow();
    char path[kPathSize + 32];
    std::size_t pos = 0;
    appendText(path, sizeof path, &pos, g_pathPrefix);
    appendNumber(path, sizeof path, &pos, now.year, 4);
    appendNumber(path, sizeof path, &pos, now.month, 2);
    appendNumber(path, sizeof path, &pos, now.day, 2);
    appendText(path, sizeof path, &pos, "-");
    appendNumber(path, sizeof path, &pos, now.hour, 2);
    appendNumber(path, sizeof path, &pos, now.minute, 2);
    appendNumber(path, sizeof path, &pos, now.second, 2);
    appendText(path, sizeof path, &pos, ".txt");

    // The file is created readable and writable by its owner only, and an existing report with the
    // same second's name is overwritten.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    char when[64];
    std::size_t w = 0;
    appendNumber(when, sizeof when, &w, now.year, 4);
    appendText(when, sizeof when, &w, "-");
    appendNumber(when, sizeof when, &w, now.month, 2);
    appendText(when, sizeof when, &w, "-");
    appendNumber(when, sizeof when, &w, now.day, 2);
    appendText(when, sizeof when, &w, " ");
    appendNumber(when, sizeof when, &w, now.hour, 2);
    appendText(when, sizeof when, &w, ":");
    appendNumber(when, sizeof when, &w, now.minute, 2);
    appendText(when, sizeof when, &w, ":");
    appendNumber(when, sizeof when, &w, now.second, 2);

    char pid[24];
    std::size_t p = 0;
    appendNumber(pid, sizeof pid, &p, long(::getpid()), 1);

    writeText(fd, g_header);
    writeText(fd, "Time: ");
    writeText(fd, when);
    writeText(fd, "\nProcess id: ");
    writeText(fd, pid);
    writeText(fd, "\nReason: ");
    writeText(fd, reason);
    if (detail && *detail) {
        writeText(fd, ": ");
        writeText(fd, detail);
    }
    writeText(fd, "\n\nBacktrace:\n");
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);

    writeText(fd, "\nLogged on User:");
    // Reads the buffer published last; a setSessionInfo running at that moment writes into the
    // other one.
    const int current = g_sessionCurrent.load();
    writeAll(fd, g_session[current], g_sessionLength[current]);
    writeText(fd, "\n");
    ::fsync(fd);
    ::close(fd);
}

void onFatalSignal(int sig)
{
    writeReport(signalName(sig), nullptr);
    // SA_RESETHAND gave the signal its default action back; raising it ends the process the
    // way the crash would have (a fault also recurs when the handler returns).
    ::raise(sig);
}

void onTerminate()
{
    char what[1024] = "no exception is active";
    if (std::exception_ptr active = std::current_exception()) {
        try {
            std::rethrow_exception(active);
        } catch (const std::exception &e) {
            // strncpy does not terminate a text it cuts, so the last byte is set to NUL here.
            std::strncpy(what, e.what(), sizeof what - 1);
            what[sizeof what - 1] = '\0';
        } catch (...) {
            std::strncpy(what, "an exception that is not a std::exception", sizeof what - 1);
        }
    }
    writeReport("Unhandled exception", what);
    // abort raises SIGABRT, whose handler finds the report already started and only re-raises the
    // signal, which ends the process.
    std::abort();
}

} // namespace

void CrashReporter::install(const QString &folder, const QString &programName)
{
    // The folder is created first so the handler's open does not fail on a missing folder.
    QDir().mkpath(folder);
    const QString prefix = QDir(folder).filePath(programName + QStringLiteral("-crash-"));
    copyText(g_pathPrefix, sizeof g_pathPrefix, QFile::encodeName(prefix));
    copyText(g_header, sizeof g_header,
             QStringLiteral("Crash report of %1 %2\n").arg(programName, QStringLiteral(TILLORA_VERSION)).toUtf8());
    refreshUtcOffset();
    // A second install only renews the prefix, header and offset; the handlers are installed once.
    if (g_installed)
        return;
    g_installed = true;

    // backtrace() loads its unwinder on first use, which allocates: do that now, not mid-crash.
    void *warmUp[4];
    ::backtrace(warmUp, 4);

    // A stack overflow leaves no stack for the handler; give it one of its own.
    stack_t stack = {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
    std::set_terminate(onTerminate);
}

bool CrashReporter::isInstalled()
{
    return g_installed;
}

void CrashReporter::setSessionInfo(const QString &text)
{
    // Fills the buffer the handler is not reading and then publishes it with the store, so a crash
    // in between reads a whole text; text beyond kSessionSize-1 bytes is cut.
    const int next = 1 - g_sessionCurrent.load();
    copyText(g_session[next], kSessionSize, text.toUtf8(), &g_sessionLength[next]);
    g_sessionCurrent.store(next);
    // Keeps the report's time right across a change to or from summer time.
    refreshUtcOffset();
}

QString CrashReporter::reportPathPrefix()
{
    // The prefix as install stored it, decoded from the file-name encoding; it is empty before
    // install.
    return QFile::decodeName(g_pathPrefix);
}
