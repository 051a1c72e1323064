#pragma once

// Shared by the fuzz targets: a check that stops the run with the input's story when a
// property does not hold.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace fuzz {

[[noreturn]] inline void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "fuzz check failed: %s\n  %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// The input as hex digits: the story of a failed check, whatever bytes it holds.
inline QString hex(const uint8_t *data, size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).toHex());
}

// Splits the input at its first NUL byte: two texts from one input.
inline std::pair<QByteArray, QByteArray> split(const uint8_t *data, size_t size)
{
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype at = all.indexOf('\0');
    if (at < 0)
        return {all, QByteArray()};
    return {all.left(at), all.mid(at + 1)};
}

} // namespace fuzz

#define FUZZ_CHECK(condition, detail) \
    do { \
        if (!(condition)) \
            ::fuzz::fail(#condition, detail); \
    } while (false)
