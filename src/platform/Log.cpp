#include "platform/Log.h"

#include "platform/LogFileSink.h"

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/os.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <memory>
#include <mutex>
#include <shared_mutex>

namespace {

// Enough to ride out a burst (a full order's request/response dump) without making the
// till wait on the disk; beyond it writers block rather than lose lines. Every slot is
// built when the log opens (about 400 bytes each, before the first screen), so the queue
// holds what a burst needs and no more.
constexpr std::size_t QueueCapacity = 1024;

std::shared_ptr<spdlog::logger> makeStderrLogger()
{
    auto logger = std::make_shared<spdlog::logger>("tillora-stderr", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::trace);
    return logger;
}

// Writers hold the lock shared for the whole hand-over to spdlog; init and shutdown take it
// exclusively, so once shutdown has swapped the logger out nobody still feeds the old one
// and stopping its worker cannot lose a line or race a writer.
struct LogState {
    std::shared_mutex lock;
    const std::shared_ptr<spdlog::logger> stderrLogger = makeStderrLogger();
    std::shared_ptr<spdlog::logger> logger = stderrLogger;
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<LogFileSink> fileSink;
    QString tag = QStringLiteral("Tillora");
    // Taking a flush ticket and posting the flush must happen in the same order for all
    // flushing threads, or a ticket could be marked done by a later thread's flush.
    std::mutex flushOrder;
};

LogState &state()
{
    static LogState instance;
    return instance;
}

spdlog::level::level_enum toSpdlog(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

void Log::init(const QString &folder, const QString &module, const QString &tag, std::int64_t maxFileBytes,
               int maxFiles)
{
    shutdown();
    LogState &s = state();

    std::shared_ptr<LogFileSink> sink;
    try {
        sink = std::make_shared<LogFileSink>(folder, module, tag, maxFileBytes, maxFiles);
    } catch (const spdlog::spdlog_ex &e) {
        {
            std::unique_lock lock(s.lock);
            s.tag = tag;
        }
        write(LogLevel::Warning, QStringLiteral("The log folder %1 cannot be written (%2); the log goes to stderr")
                                     .arg(folder, QString::fromLocal8Bit(e.what())));
        return;
    }

    auto pool = std::make_shared<spdlog::details::thread_pool>(QueueCapacity, 1);
    auto logger = std::make_shared<spdlog::async_logger>("tillora", sink, pool, spdlog::async_overflow_policy::block);
    logger->set_level(spdlog::level::trace);
    // Flushes come only from Log::flush: each one completes a flush ticket (LogFileSink).
    logger->flush_on(spdlog::level::off);

    std::unique_lock lock(s.lock);
    s.logger = std::move(logger);
    s.pool = std::move(pool);
    s.fileSink = std::move(sink);
    s.tag = tag;
}

void Log::write(LogLevel level, const QString &message, const QString &tag)
{
    LogState &s = state();
    std::shared_lock lock(s.lock);
    const QString line = formatLine(QDateTime::currentDateTime(), spdlog::details::os::thread_id(), level, message,
                                    tag.isEmpty() ? s.tag : tag);
    const QByteArray text = line.toUtf8();
    s.logger->log(toSpdlog(level), spdlog::string_view_t(text.constData(), static_cast<std::size_t>(text.size())));
}

void Log::flush()
{
    LogState &s = state();
    std::shared_lock lock(s.lock);
    if (!s.fileSink) {
        s.logger->flush();
        return;
    }
    std::uint64_t ticket = 0;
    {
        std::lock_guard order(s.flushOrder);
        ticket = s.fileSink->takeFlushTicket();
        s.logger->flush();
    }
    s.fileSink->waitForFlushTicket(ticket);
}

void Log::shutdown()
{
    LogState &s = state();
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<LogFileSink> sink;
    {
        std::unique_lock lock(s.lock);
        logger = std::exchange(s.logger, s.stderrLogger);
        pool = std::move(s.pool);
        sink = std::move(s.fileSink);
    }
    logger.reset();
    // The pool is ours alone (the logger only holds a weak reference): releasing it lets the
    // worker write everything still queued, then joins it. The file closes with the sink.
    pool.reset();
}

QString Log::filePath()
{
    LogState &s = state();
    std::shared_lock lock(s.lock);
    return s.fileSink ? s.fileSink->filePath(0) : QString();
}

QString Log::formatLine(const QDateTime &time, std::uint64_t threadId, LogLevel level, const QString &message,
                        const QString &tag)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz")) + QStringLiteral(" [TID ")
           + QString::number(threadId).leftJustified(8) + QStringLiteral("][") + levelName(level).leftJustified(10)
           + QStringLiteral("] ") + message + QStringLiteral(" [") + tag + QLatin1Char(']');
}

QString Log::levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("DEBUG");
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Warning: return QStringLiteral("WARNING");
    case LogLevel::Error: return QStringLiteral("ERROR");
    }
    return QStringLiteral("INFO");
}
