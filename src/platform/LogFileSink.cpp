#include "platform/LogFileSink.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t LogFileMode = 0600;

} // namespace

LogFileSink::LogFileSink(const QString &folder, const QString &module, const QString &tag,
                         std::int64_t maxFileBytes, int maxFiles)
    : m_folder(folder)
    , m_module(module)
    , m_tag(tag)
    , m_maxFileBytes(maxFileBytes > 0 ? maxFileBytes : DefaultMaxFileBytes)
    , m_maxFiles(maxFiles > 0 ? maxFiles : 1)
{
    if (!openCurrentFile()) {
        const int reason = errno;
        throw spdlog::spdlog_ex("cannot open log file " + filePath(0).toStdString(), reason);
    }
}

LogFileSink::~LogFileSink()
{
    closeCurrentFile();
}

QString LogFileSink::fileName(const QString &module, int number, const QString &tag)
{
    return QStringLiteral("%1.%2.%3.log").arg(module).arg(number, 2, 10, QLatin1Char('0')).arg(tag);
}

QString LogFileSink::filePath(int number) const
{
    return QDir(m_folder).filePath(fileName(m_module, number, m_tag));
}

std::uint64_t LogFileSink::takeFlushTicket()
{
    std::lock_guard lock(m_flushMutex);
    return ++m_flushesRequested;
}

void LogFileSink::waitForFlushTicket(std::uint64_t ticket)
{
    std::unique_lock lock(m_flushMutex);
    m_flushDone.wait(lock, [&] { return m_flushesCompleted >= ticket; });
}

void LogFileSink::sink_it_(const spdlog::details::log_msg &msg)
{
    std::string line(msg.payload.data(), msg.payload.size());
    line += '\n';
    const auto size = static_cast<std::int64_t>(line.size());

    if (m_fd >= 0 && m_currentSize > 0 && m_currentSize + size > m_maxFileBytes) {
        closeCurrentFile();
        shiftFiles();
    }
    // Retried per line so logging resumes by itself once the folder is writable again.
    if (m_fd < 0 && !openCurrentFile()) {
        writeToStderr(line.data(), line.size());
        return;
    }
    if (writeAll(line.data(), line.size()))
        m_currentSize += size;
    else
        writeToStderr(line.data(), line.size());
}

void LogFileSink::flush_()
{
    // Lines are already with the operating system (see sink_it_); what is left is telling
    // the waiting flusher that every line posted before its request has been written.
    {
        std::lock_guard lock(m_flushMutex);
        ++m_flushesCompleted;
    }
    m_flushDone.notify_all();
}

bool LogFileSink::openCurrentFile()
{
    QDir().mkpath(m_folder);
    const QByteArray path = QFile::encodeName(filePath(0));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, LogFileMode);
    if (fd < 0)
        return false;
    // A file left by an older build may be readable by others; the mode given to open()
    // only applies to files it creates.
    ::fchmod(fd, LogFileMode);
    struct stat info {};
    m_currentSize = ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
    m_fd = fd;
    return true;
}

void LogFileSink::closeCurrentFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_currentSize = 0;
}

void LogFileSink::shiftFiles()
{
    // rename() replaces its target, so shifting from the top down needs no separate deletes
    // except the oldest file, which has nowhere to go.
    QFile::remove(filePath(m_maxFiles - 1));
    for (int number = m_maxFiles - 2; number >= 0; --number) {
        const QByteArray from = QFile::encodeName(filePath(number));
        const QByteArray to = QFile::encodeName(filePath(number + 1));
        if (::rename(from.constData(), to.constData()) != 0 && errno != ENOENT) {
            const std::string warning = "Log rotation: cannot rename " + from.toStdString() + ": "
                                        + std::strerror(errno) + "\n";
            writeToStderr(warning.data(), warning.size());
        }
    }
}

bool LogFileSink::writeAll(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void LogFileSink::writeToStderr(const char *data, std::size_t size)
{
    std::fwrite(data, 1, size, stderr);
    std::fflush(stderr);
}
