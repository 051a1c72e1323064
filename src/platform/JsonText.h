#pragma once

// Internal to MemTable's JSON fill: decoding and compact re-writing of JSON text that the
// reader has already validated, matching what QJsonDocument reads and writes.

#include <QByteArray>
#include <QString>

namespace jsontext {

struct Span {
    const char *begin = nullptr;
    const char *end = nullptr;
    qsizetype size() const { return end - begin; }
};

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c);   // -1 when not a hex digit

// String contents between the quotes; plain = printable ASCII without escapes.
QString decodeString(Span raw, bool plain);
// Writes a string as QJsonDocument does: short escapes, \u00XX for other control
// characters, UTF-8 for the rest, \uXXXX for a lone surrogate.
void appendEscaped(QByteArray &out, const QString &text);
// A double as QJsonDocument writes it: whole numbers below 2^64 without exponent.
QByteArray doubleText(double d);
// A number as QJsonDocument writes it back: integers that fit 64 bits as such, everything
// else through the double.
QByteArray normalizedNumber(Span raw, bool integral);
// Re-writes the validated value at p compactly, members sorted as in QJsonObject; p moves past it.
void writeCompact(const char *&p, QByteArray &out);
// Whether the validated value is already written as writeCompact writes it (no white space,
// strings of printable ASCII without escapes, whole numbers in their plain form, members in
// ascending order, each name once): then its text can be taken as it stands.
bool isCompactAscii(Span raw);
// The validated string at p, decoded; p moves past it.
QString readName(const char *&p);

} // namespace jsontext
