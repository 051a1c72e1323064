#include "Gzip.h"

#include <QList>
#include <zlib.h>

namespace gzip {

namespace {
// windowBits 15 plus 16 selects the gzip wrapper instead of zlib's own.
constexpr int gzipWindowBits = 15 + 16;
}

namespace {

// One compressor per thread, reset between answers: setting one up takes a quarter megabyte
// of tables, freed again after every answer. A reset gives the same bytes as a fresh one.
class Deflater
{
public:
    Deflater()
    {
        // The fastest level, as web servers compress answers made on the fly: the answer is
        // made and sent while the till waits.
        m_ready = deflateInit2(&m_stream, Z_BEST_SPEED, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // Null when zlib could not be set up.
    z_stream *fresh()
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return nullptr;
        return &m_stream;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

} // namespace

QByteArray compress(const QByteArray &plain)
{
    static thread_local Deflater deflater;
    z_stream *stream = deflater.fresh();
    if (!stream)
        return {};
    QByteArray out(qsizetype(deflateBound(stream, uLong(plain.size()))), Qt::Uninitialized);
    stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    stream->avail_in = uInt(plain.size());
    stream->next_out = reinterpret_cast<Bytef *>(out.data());
    stream->avail_out = uInt(out.size());
    const int result = deflate(stream, Z_FINISH);
    out.resize(qsizetype(stream->total_out));
    return result == Z_STREAM_END ? out : QByteArray();
}

std::optional<QByteArray> decompress(const QByteArray &compressed)
{
    z_stream stream{};
    if (inflateInit2(&stream, gzipWindowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;  // input ran out before the stream's end
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

bool accepted(const QByteArray &acceptEncoding)
{
    for (const QByteArray &item : acceptEncoding.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        if (parts.first().trimmed().toLower() != "gzip")
            continue;
        // "gzip;q=0" is an explicit refusal.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts.at(i).trimmed();
            if (parameter.startsWith("q=") && parameter.mid(2).toDouble() <= 0.0)
                return false;
        }
        return true;
    }
    return false;
}

} // namespace gzip
