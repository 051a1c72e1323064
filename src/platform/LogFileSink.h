#pragma once

#include <QString>

#include <spdlog/sinks/base_sink.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The log's file writer: "<module>.<NN>.<tag>.log" in one folder, where 00 is the file being
// written. A line that would take file 00 past the size limit first shifts the files up
// (00 -> 01 -> ...), dropping the one that would become number maxFiles, and starts a fresh
// 00; so no file grows past the limit (unless a single line is longer) and no line is split.
// An existing 00 is continued, so a short run does not push an older log out of the window.
//
// Each message's text is written as one line, exactly as given: the line layout belongs to
// Log. Files get mode 0600 because lines may carry server error texts. Lines are handed to
// the operating system one write() each, so a crash loses only what is still queued.
// When no file can be opened, lines go to stderr instead of being lost.
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    static constexpr std::int64_t DefaultMaxFileBytes = 5000 * 1024;
    static constexpr int DefaultMaxFiles = 100;

    // Opens (or creates) file 00; throws spdlog::spdlog_ex when it cannot, so the caller can
    // choose another destination before any line is lost.
    LogFileSink(const QString &folder, const QString &module, const QString &tag,
                std::int64_t maxFileBytes = DefaultMaxFileBytes, int maxFiles = DefaultMaxFiles);
    ~LogFileSink() override;

    // "Tillora.07.Kassa.log"
    static QString fileName(const QString &module, int number, const QString &tag);
    QString filePath(int number) const;

    // A flush barrier for the asynchronous logger, whose own flush only posts a request:
    // take a ticket, post the flush, then wait for the ticket. Flushes complete in posting
    // order, so a ticket is done when that many flushes have run.
    std::uint64_t takeFlushTicket();
    void waitForFlushTicket(std::uint64_t ticket);

protected:
    void sink_it_(const spdlog::details::log_msg &msg) override;
    void flush_() override;

private:
    bool openCurrentFile();
    void closeCurrentFile();
    void shiftFiles();
    bool writeAll(const char *data, std::size_t size);
    static void writeToStderr(const char *data, std::size_t size);

    const QString m_folder;
    const QString m_module;
    const QString m_tag;
    const std::int64_t m_maxFileBytes;
    const int m_maxFiles;

    int m_fd = -1;
    std::int64_t m_currentSize = 0;

    std::mutex m_flushMutex;
    std::condition_variable m_flushDone;
    std::uint64_t m_flushesRequested = 0;
    std::uint64_t m_flushesCompleted = 0;
};
