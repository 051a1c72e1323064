#pragma once

#include <QByteArray>
#include <optional>

// gzip framing (RFC 1952) through zlib, the Content-Encoding the till accepts.
namespace gzip {

QByteArray compress(const QByteArray &plain);
// The decompressed bytes; nothing when the input is not a whole, valid gzip stream.
std::optional<QByteArray> decompress(const QByteArray &compressed);
// Whether an Accept-Encoding value admits gzip ("gzip, deflate", "gzip;q=1.0", ...).
bool accepted(const QByteArray &acceptEncoding);

} // namespace gzip
