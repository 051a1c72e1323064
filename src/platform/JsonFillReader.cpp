/*
 * Reads table rows straight from the bytes of a JSON answer, without building a QJsonDocument. A
 * Reader follows a path of member names to the target value, treats each object there as a row,
 * and maps each member to a field through a per-position cache and a name hash. readRows drives
 * it. With declared fields one pass stores the values, optionally checked strictly, and optionally
 * takes unchanged rows of an earlier fill by comparing bytes. Without fields, a survey pass
 * creates and widens the fields and a second pass stores with them. The same Reader also lists an
 * object's top-level members for jsonoutline.
 */
#include "platform/JsonFillReader.h"

#include "platform/JsonFieldValues.h"
#include "platform/JsonOutline.h"
#include "platform/JsonText.h"
#include "platform/ServerDateTime.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace jsonfill {

namespace {

using namespace jsontext;

// Depth counts containers opened; skipContainer, navigate, readTarget and readRow each check it
// before going one deeper.
constexpr int MaxDepth = 1024;     // as QJsonDocument, so deep nesting cannot exhaust the stack

// One member value, read far enough to store it.
struct Scalar {
    // Scalar points into the body rather than copying it, so raw is valid only while the body the
    // Reader was built on is.
    enum Kind { Null, False, True, Number, String, Container } kind = Null;
    Span raw;               // number text, string contents between the quotes, or the container
    bool plain = false;     // string: printable ASCII without escapes
    bool integral = false;  // number: no fraction and no exponent
};

class Reader {
public:
    // Empty fields make the Reader create fields from the first object. Strict checking applies
    // only to declared fields outside a survey. m_hasDefaults lets readRow skip the copy when
    // every default is invalid.
    Reader(const QByteArray &body, const QStringList &path, const QList<FieldDef> &fields,
           const QVariantList &defaults, Result *result, RootShape shape, bool survey, bool strict = false)
        : m_begin(body.constData()), m_p(m_begin), m_end(m_begin + body.size()), m_result(result),
          m_defaults(defaults), m_shape(shape), m_survey(survey)
    {
        for (const QString &segment : path)
            m_path.append(segment.toUtf8());
        // result->fields starts as the declared fields and grows when fields are created.
        m_result->fields = fields;
        m_autoCreate = fields.isEmpty();
        m_strict = strict && !m_autoCreate && !survey;
        m_hasDefaults = std::any_of(defaults.cbegin(), defaults.cend(), [](const QVariant &v) { return v.isValid(); });
    }

    // The root's value lies at [begin, end) of the text, already validated with the rest of
    // it (from an outline): only that part is read.
    void setTarget(qsizetype begin, qsizetype end)
    {
        // After this, run reads only [begin, end) and skips the containers inside by bracket
        // matching, relying on the earlier validation.
        m_targetBegin = begin;
        m_targetEnd = end;
        m_knownValid = true;
    }

    void setUnchanged(const Unchanged *unchanged)
    {
        m_unchanged = unchanged;
        // m_taken marks the old rows this fill has taken. Without both a source and rows it stays
        // empty, and every row is read rather than taken.
        if (unchanged->source && unchanged->rows)
            m_taken.assign(unchanged->rows->size(), false);
    }

    bool run(QString *error)
    {
        // Without a target the whole body is read from its start: whitespace, an optional byte
        // order mark, then navigate down the path. Text after the document is an error, and only
        // the first error is reported.
        if (m_targetBegin >= 0)
            return runTarget(error);
        skipWs();
        // A UTF-8 byte order mark is harmless, and QJsonDocument accepts it too.
        if (m_end - m_p >= 3 && memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        skipWs();
        if (m_p >= m_end)
            fail("empty document");
        else if (navigate(0, 0)) {
            skipWs();
            if (m_p != m_end)
                fail("unexpected text after the document");
        }
        if (!m_error.isEmpty()) {
            *error = m_error;
            return false;
        }
        return true;
    }

    // The outline of the object at [begin, end): its members' names, kinds and places.
    // knownValid: that text lies in a body an outline validated whole.
    bool outline(qsizetype begin, qsizetype end, bool knownValid, jsonoutline::Outline *out)
    {
        // A root that is not an object is still validated but yields no members.
        m_knownValid = knownValid;
        m_p = m_begin + begin;
        m_end = m_begin + end;
        skipWs();
        // A byte order mark is skipped only when the range starts at the body's start.
        if (begin == 0 && m_end - m_p >= 3 && memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        skipWs();
        out->begin = m_p - m_begin;
        if (m_p >= m_end) {
            fail("empty document");
        } else if (*m_p == '{') {
            out->isObject = true;
            outlineObject(out);
        } else {
            Scalar ignored;
            readValue(&ignored, 0);
        }
        if (m_error.isEmpty()) {
            skipWs();
            if (m_p != m_end)
                fail("unexpected text after the document");
        }
        out->valid = m_error.isEmpty();
        // On failure end equals begin and the members are cleared, so a failed outline gives no
        // places to read.
        out->end = out->valid ? m_end - m_begin : out->begin;
        out->error = m_error;
        if (!out->valid)
            out->members.clear();
        return out->valid;
    }

private:
    bool runTarget(QString *error)
    {
        m_p = m_begin + m_targetBegin;
        m_end = m_begin + m_targetEnd;
        // Depth starts at the path's length, the number of objects the target lies within, so
        // MaxDepth counts the same as when navigating from the root.
        if (readTarget(int(m_path.size()))) {
            skipWs();
            if (m_p != m_end)
                fail("unexpected text after the document");
        }
        if (!m_error.isEmpty()) {
            *error = m_error;
            return false;
        }
        return true;
    }

    bool outlineObject(jsonoutline::Outline *out)
    {
        // Member values are read at depth 1. Names are decoded, and each member's begin and end
        // are byte places in the body.
        ++m_p;
        skipWs();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipWs();
            if (m_p >= m_end || *m_p != '"')
                return fail("member name expected");
            Scalar key, value;
            if (!scanString(&key) || !expect(':', "':' expected"))
                return false;
            skipWs();
            // Taken after skipping whitespace, so member.begin points at the value's first byte.
            const qsizetype begin = m_p - m_begin;
            if (!readValue(&value, 1))
                return false;
            jsonoutline::Member member;
            member.name = decodeString(key.raw, key.plain);
            member.begin = begin;
            member.end = m_p - m_begin;
            switch (value.kind) {
            case Scalar::Null: member.kind = jsonoutline::Kind::Null; break;
            case Scalar::False: member.kind = jsonoutline::Kind::False; break;
            case Scalar::True: member.kind = jsonoutline::Kind::True; break;
            case Scalar::Number: member.kind = jsonoutline::Kind::Number; break;
            case Scalar::String: member.kind = jsonoutline::Kind::String; break;
            case Scalar::Container:
                member.kind = *value.raw.begin == '{' ? jsonoutline::Kind::Object : jsonoutline::Kind::Array;
                break;
            }
            // A repeated name: the last one counts, as in QJsonObject.
            for (qsizetype i = 0; i < out->members.size(); ++i) {
                if (out->members[i].name == member.name) {
                    out->members.removeAt(i);
                    member.repeated = true;
                    break;
                }
            }
            out->members.append(std::move(member));
            skipWs();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            return expect('}', "',' or '}' expected");
        }
    }

    bool failField(int field, const QString &what)
    {
        // Keeps only the first error and names the field in it.
        if (m_error.isEmpty())
            m_error = QStringLiteral("veld '%1': %2").arg(m_result->fields[field].name, what);
        return false;
    }

    bool fail(const char *message)
    {
        // The offset counts bytes from the start of the body, also when only a target range is
        // read.
        if (m_error.isEmpty())
            m_error = QStringLiteral("JSON: %1 at offset %2").arg(QLatin1String(message)).arg(m_p - m_begin);
        return false;
    }

    void skipWs()
    {
        // Only the four JSON whitespace bytes count.
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool expect(char c, const char *message)
    {
        skipWs();
        if (m_p >= m_end || *m_p != c)
            return fail(message);
        ++m_p;
        return true;
    }

    // At the opening quote; leaves m_p after the closing one. Validates escapes and UTF-8.
    bool scanString(Scalar *s)
    {
        // raw excludes both quotes and keeps escapes undecoded. plain stays true only without
        // escapes or bytes from 0x80, which lets callers compare or parse the raw bytes directly.
        ++m_p;
        s->kind = Scalar::String;
        s->raw.begin = m_p;
        bool plain = true;
        while (m_p < m_end) {
            // After the skip, the loop body sees only a quote, a backslash, a control byte or a
            // byte from 0x80.
            m_p = skipPlainBytes(m_p, m_end);
            if (m_p >= m_end)
                break;
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                s->raw.end = m_p++;
                s->plain = plain;
                return true;
            }
            if (c == '\\') {
                plain = false;
                if (++m_p >= m_end)
                    break;
                const char e = *m_p;
                if (e == 'u') {
                    // The length check makes sure the u and its four hex digits all lie inside the
                    // text.
                    if (m_end - m_p < 5 || hexValue(m_p[1]) < 0 || hexValue(m_p[2]) < 0 || hexValue(m_p[3]) < 0
                        || hexValue(m_p[4]) < 0)
                        return fail("invalid \\u escape");
                    m_p += 5;
                } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
                    ++m_p;
                } else {
                    return fail("invalid escape sequence");
                }
                continue;
            }
            if (c < 0x20)
                return fail("control character in string");
            if (c >= 0x80) {
                plain = false;
                if (!skipUtf8Sequence(c))
                    return fail("invalid UTF-8 in string");
                continue;
            }
            ++m_p;
        }
        return fail("unterminated string");
    }

    // Past the printable ASCII at p other than '"' and '\\', eight bytes at a time: most of an
    // answer is such text.
    static const char *skipPlainBytes(const char *p, const char *end)
    {
        // hasZeroByte sets a lane's high bit where that byte is zero. XOR with the repeated quote
        // or backslash turns those bytes into zeros, subtracting 0x20 from every lane flags bytes
        // below 0x20, and the high bits themselves flag bytes from 0x80. A flagged word is left to
        // the byte loop below, which stops at the exact byte.
        constexpr quint64 ones = 0x0101010101010101ULL;
        constexpr quint64 highs = 0x8080808080808080ULL;
        const auto hasZeroByte = [](quint64 v) { return (v - ones) & ~v & highs; };
        while (end - p >= 8) {
            quint64 v;
            memcpy(&v, p, 8);
            // A byte below 0x20 or from 0x80 up, a quote or a backslash ends the run.
            const quint64 special = hasZeroByte(v ^ (ones * '"')) | hasZeroByte(v ^ (ones * '\\'))
                                  | ((v - ones * 0x20) & ~v & highs) | (v & highs);
            if (special)
                break;
            p += 8;
        }
        while (p < end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                break;
            ++p;
        }
        return p;
    }

    bool skipUtf8Sequence(unsigned char lead)
    {
        // m_p is still at the lead byte. Only well-formed UTF-8 passes: leads 0xC2 to 0xF4 and
        // continuation bytes 0x80 to 0xBF, with the second byte narrowed to refuse overlong forms,
        // surrogates and code points past U+10FFFF. For example ED A0 80 fails, since 0xA0 > 0x9F.
        int length;
        unsigned char min = 0x80, max = 0xBF;   // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) min = 0xA0;        // overlong
            if (lead == 0xED) max = 0x9F;        // UTF-16 surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) min = 0x90;        // overlong
            if (lead == 0xF4) max = 0x8F;        // beyond U+10FFFF
        } else {
            return false;
        }
        // length includes the lead byte at m_p[0].
        if (m_end - m_p < length)
            return false;
        const auto second = static_cast<unsigned char>(m_p[1]);
        if (second < min || second > max)
            return false;
        for (int i = 2; i < length; ++i) {
            const auto b = static_cast<unsigned char>(m_p[i]);
            if (b < 0x80 || b > 0xBF)
                return false;
        }
        m_p += length;
        return true;
    }

    bool scanNumber(Scalar *s)
    {
        // Follows the JSON grammar. A lone 0 cannot be followed by more digits: in "01" the number
        // ends after the 0 and the caller then fails on the 1. A point or an exponent needs a
        // digit after it. raw covers sign, digits, fraction and exponent.
        s->kind = Scalar::Number;
        s->raw.begin = m_p;
        s->integral = true;
        if (*m_p == '-')
            ++m_p;
        if (m_p < m_end && *m_p == '0') {
            ++m_p;
        } else if (m_p < m_end && *m_p >= '1' && *m_p <= '9') {
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        } else {
            return fail("invalid number");
        }
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            s->integral = false;
            if (m_p >= m_end || !isDigit(*m_p))
                return fail("invalid number");
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            s->integral = false;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p >= m_end || !isDigit(*m_p))
                return fail("invalid number");
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        s->raw.end = m_p;
        // Only non-integral numbers are parsed here, to refuse values no double holds, such as
        // 1e400. Integral text of any length passes here and is judged by wholeNumber when stored.
        if (!s->integral) {
            double d = 0;
            const auto r = std::from_chars(s->raw.begin, s->raw.end, d);
            if (r.ec != std::errc() || !std::isfinite(d))
                return fail("number out of range");
        }
        return true;
    }

    bool scanLiteral(const char *word, Scalar::Kind kind, Scalar *s)
    {
        // Compares bytes only: "nullx" consumes null and leaves the x for the caller to refuse.
        const size_t n = strlen(word);
        if (size_t(m_end - m_p) < n || memcmp(m_p, word, n) != 0)
            return fail("invalid literal");
        m_p += n;
        s->kind = kind;
        return true;
    }

    // Reads one value; a container is only validated and its text remembered.
    bool readValue(Scalar *s, int depth)
    {
        // Dispatches on the first byte. For a container, raw becomes its whole text, checked by
        // skipContainer.
        skipWs();
        if (m_p >= m_end)
            return fail("value expected");
        switch (*m_p) {
        case '"': return scanString(s);
        case 't': return scanLiteral("true", Scalar::True, s);
        case 'f': return scanLiteral("false", Scalar::False, s);
        case 'n': return scanLiteral("null", Scalar::Null, s);
        case '{':
        case '[':
            s->kind = Scalar::Container;
            s->raw.begin = m_p;
            if (!skipContainer(depth))
                return false;
            s->raw.end = m_p;
            return true;
        default:
            if (*m_p == '-' || isDigit(*m_p))
                return scanNumber(s);
            return fail("unexpected character");
        }
    }

    bool skipContainer(int depth)
    {
        // Outside known-valid text, each nested level is validated recursively, one deeper, up to
        // MaxDepth.
        if (m_knownValid)
            return skipValidContainer();
        if (depth >= MaxDepth)
            return fail("nesting too deep");
        Scalar ignored;
        if (*m_p == '[') {
            ++m_p;
            skipWs();
            if (m_p < m_end && *m_p == ']') {
                ++m_p;
                return true;
            }
            for (;;) {
                if (!readValue(&ignored, depth + 1))
                    return false;
                skipWs();
                if (m_p < m_end && *m_p == ',') {
                    ++m_p;
                    continue;
                }
                return expect(']', "',' or ']' expected");
            }
        }
        ++m_p;
        skipWs();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipWs();
            if (m_p >= m_end || *m_p != '"')
                return fail("member name expected");
            if (!scanString(&ignored) || !expect(':', "':' expected") || !readValue(&ignored, depth + 1))
                return false;
            skipWs();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            return expect('}', "',' or '}' expected");
        }
    }

    // In text already validated whole a container ends at its matching bracket: only its
    // strings need reading, for the brackets they may hold. Several times faster than
    // validating it again, which matters for the long lists an answer's other tables hold.
    bool skipValidContainer()
    {
        // m_p must be at an opening bracket, which makes open 1 after the first byte. A quote ends
        // a string only when an even number of backslashes precedes it. In "a\\" the two
        // backslashes escape each other and the quote closes the string. In "a\"b" the quote after
        // a single backslash is escaped and the search goes on.
        int open = 0;
        const char *p = m_p;
        while (p < m_end) {
            switch (*p++) {
            case '"':
                for (;;) {
                    const void *quote = memchr(p, '"', size_t(m_end - p));
                    if (!quote)
                        return fail("unterminated string");
                    const char *q = static_cast<const char *>(quote);
                    const char *slashes = q;
                    while (slashes > p && slashes[-1] == '\\')
                        --slashes;
                    p = q + 1;
                    if ((q - slashes) % 2 == 0)
                        break;
                }
                break;
            case '{':
            case '[':
                ++open;
                break;
            case '}':
            case ']':
                if (--open == 0) {
                    m_p = p;
                    return true;
                }
                break;
            default:
                break;
            }
        }
        return fail("container not closed");
    }

    bool failShape(const char *what)
    {
        // Names the place as the path joined with dots, or as the answer itself when the path is
        // empty.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 holds %2").arg(m_path.isEmpty() ? QStringLiteral("the answer")
                                                                            : QString::fromUtf8(m_path.join('.')),
                                                         QLatin1String(what));
        return false;
    }

    bool keyEquals(const Scalar &key, const QByteArray &wanted) const
    {
        if (key.plain)
            return key.raw.size() == wanted.size() && memcmp(key.raw.begin, wanted.constData(), size_t(wanted.size())) == 0;
        return decodeString(key.raw, key.plain) == QString::fromUtf8(wanted);
    }

    bool navigate(int level, int depth)
    {
        // At each level the member whose name equals the path segment is followed, and every other
        // member is validated and skipped. A value at a path level that is not an object is
        // skipped, with no rows and no error. Several matching members are each followed, and
        // readTarget clears the rows each time.
        skipWs();
        // Every segment matched: the value here is the target.
        if (level == m_path.size())
            return readTarget(depth);
        if (m_p >= m_end)
            return fail("value expected");
        Scalar ignored;
        if (*m_p != '{')
            return readValue(&ignored, depth);
        if (depth >= MaxDepth)
            return fail("nesting too deep");
        ++m_p;
        skipWs();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipWs();
            if (m_p >= m_end || *m_p != '"')
                return fail("member name expected");
            Scalar key;
            if (!scanString(&key) || !expect(':', "':' expected"))
                return false;
            if (keyEquals(key, m_path[level])) {
                if (!navigate(level + 1, depth + 1))
                    return false;
            } else if (!readValue(&ignored, depth + 1)) {
                return false;
            }
            skipWs();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            return expect('}', "',' or '}' expected");
        }
    }

    bool readTarget(int depth)
    {
        // A repeated member name: the last one counts, as in QJsonObject.
        m_result->rows.clear();
        m_result->spans.clear();
        m_result->takenFrom.clear();
        // An object is one row and null is no rows. A list gives a row for each object in it,
        // while its other elements are validated and skipped. A bare scalar, or a root of the
        // wrong shape, is an error.
        m_rootFound = true;
        if (m_p >= m_end)
            return fail("value expected");
        if (*m_p == '{') {
            if (m_shape == RootShape::Array)
                return failShape("an object where a list is expected");
            return readOrTakeRow(depth);
        }
        Scalar ignored;
        if (*m_p == 'n')
            return readValue(&ignored, depth);      // null: no rows
        if (*m_p != '[')
            return failShape("a bare value where rows are expected");
        if (m_shape == RootShape::Object)
            return failShape("a list where an object is expected");
        if (depth >= MaxDepth)
            return fail("nesting too deep");
        ++m_p;
        skipWs();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipWs();
            if (m_p < m_end && *m_p == '{') {
                if (!readOrTakeRow(depth + 1))
                    return false;
            } else if (!readValue(&ignored, depth + 1)) {
                return false;
            }
            skipWs();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            return expect(']', "',' or ']' expected");
        }
    }

    // A member name is a few bytes: compared here rather than through a library call.
    static bool sameBytes(const char *a, const char *b, qsizetype n)
    {
        for (; n >= 8; n -= 8, a += 8, b += 8) {
            quint64 x, y;
            memcpy(&x, a, 8);
            memcpy(&y, b, 8);
            if (x != y)
                return false;
        }
        for (; n > 0; --n)
            if (*a++ != *b++)
                return false;
        return true;
    }

    // Field of a member name: the same names arrive in the same order object after object,
    // so the name at this position last time is tried first, then a hash of names seen.
    int fieldOfKey(const Scalar &key, int position, const Scalar &value)
    {
        // Example: after {"id":1,"name":"a"}, slot 1 holds name, so in the next object a name at
        // position 1 matches with one byte comparison. A miss falls to m_keys, keyed on the raw,
        // still escaped bytes, and a name never seen goes to resolveField. A name that fills no
        // field caches -1 too, so it is never resolved again.
        const qsizetype length = key.raw.size();
        if (position < int(m_slots.size())) {
            const Slot &slot = m_slots[size_t(position)];
            if (slot.key.size() == length && sameBytes(slot.key.constData(), key.raw.begin, length))
                return slot.field;
        }
        int field;
        const auto it = m_keys.constFind(QByteArray::fromRawData(key.raw.begin, length));
        if (it != m_keys.constEnd()) {
            field = it.value();
        } else {
            const QString name = decodeString(key.raw, key.plain);
            field = resolveField(name, value);
            m_keys.insert(QByteArray(key.raw.begin, length), field);
        }
        // The slot is overwritten with this key, so a position whose name changes from object to
        // object falls through to the hash each time.
        if (position >= int(m_slots.size()))
            m_slots.resize(size_t(position) + 1);
        m_slots[size_t(position)] = Slot{QByteArray(key.raw.begin, length), field};
        return field;
    }

    int resolveField(const QString &name, const Scalar &value)
    {
        // Names match fields case-insensitively, and a calculated field is never filled from JSON.
        // Fields are created only while the first object is read, so a member that first appears
        // in a later object is ignored; an empty name never creates one.
        auto &fields = m_result->fields;
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return fields[i].calculated ? -1 : i;
        if (!m_autoCreate || m_rowsStarted > 1 || name.isEmpty())
            return -1;
        fields.append(inferFromScalar(name, value));
        m_result->fieldsCreated = true;
        return int(fields.size()) - 1;
    }

    FieldDef inferFromScalar(const QString &name, const Scalar &s) const
    {
        // The same rules inferField applies to a parsed value, read from raw text. Null makes a
        // String of AutoStringSize. Whole numbers (by wholeNumber, so "2.0" too) make Integer or
        // LargeInt by int range. Fractions make Currency or Float by fractionMakesAmount. Texts
        // make String or Memo by decoded length, and containers make Json.
        FieldDef def;
        def.name = name;
        switch (s.kind) {
        case Scalar::Null:
            def.type = FieldType::String;
            def.size = AutoStringSize;
            break;
        case Scalar::True:
        case Scalar::False:
            def.type = FieldType::Boolean;
            break;
        case Scalar::Number: {
            qint64 n = 0;
            if (!wholeNumber(s, &n)) {
                double d = 0;
                std::from_chars(s.raw.begin, s.raw.end, d);
                def.type = fractionMakesAmount(d) ? FieldType::Currency : FieldType::Float;
            } else
                def.type = (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                               ? FieldType::LargeInt : FieldType::Integer;
            break;
        }
        case Scalar::String: {
            const qsizetype length = decodeString(s.raw, s.plain).size();
            def.type = length > AutoStringSize ? FieldType::Memo : FieldType::String;
            def.size = length > AutoStringSize ? 0 : AutoStringSize;
            break;
        }
        case Scalar::Container:
            def.type = FieldType::Json;
            break;
        }
        return def;
    }

    // A row of the last fill whose text this is, byte for byte, is taken as it is (the same
    // text under the same rules gives the same values); any other row is read.
    bool readOrTakeRow(int depth)
    {
        // Every row, taken or read, gets its byte span and a takenFrom index (-1 when read), so
        // rows, spans and takenFrom keep the same length.
        if (!m_unchanged)
            return readRow(depth);
        const qsizetype begin = m_p - m_begin;
        const qsizetype here = qsizetype(m_result->rows.size());
        qsizetype taken = -1;
        if (!m_taken.empty()) {
            // Lines added or removed shift the rest: the search starts where the last row
            // taken says this one stands, and looks a few places either side.
            const qsizetype expected = here + m_shift;
            // Tries expected, then expected-1 and expected+1, and so on up to 16 either side.
            // Example: with the old first row removed, new row 0 matches old row 1 at distance 1.
            // m_shift becomes 1, so new row 1 is tried at old row 2 first.
            for (qsizetype distance = 0; distance <= SearchDistance && taken < 0; ++distance) {
                if (sameAsOldRow(expected - distance))
                    taken = expected - distance;
                else if (distance > 0 && sameAsOldRow(expected + distance))
                    taken = expected + distance;
            }
        }
        if (taken >= 0) {
            m_shift = taken - here;
            m_taken[size_t(taken)] = true;
            ++m_rowsStarted;
            // The taken row's text is skipped by its recorded length, and a null entry stands in
            // the rows; its old index goes to takenFrom.
            m_p += (*m_unchanged->rows)[size_t(taken)]->sourceLength;
            m_result->rows.push_back(nullptr);
        } else if (!readRow(depth)) {
            return false;
        }
        m_result->spans.emplace_back(begin, (m_p - m_begin) - begin);
        m_result->takenFrom.push_back(taken);
        return true;
    }

    // The old row at `index` is free and was read from the very text that starts here.
    bool sameAsOldRow(qsizetype index) const
    {
        // An old row never matches when it has no recorded source length, is already taken, or has
        // recorded bytes outside the old source. Its whole text must also fit before m_end.
        const auto &old = *m_unchanged->rows;
        if (index < 0 || index >= qsizetype(old.size()) || m_taken[size_t(index)])
            return false;
        const MemTableRow &row = *old[size_t(index)];
        const QByteArray &source = *m_unchanged->source;
        return row.sourceLength > 0 && row.sourceLength <= m_end - m_p
            && row.sourceBegin + row.sourceLength <= source.size()
            && memcmp(m_p, source.constData() + row.sourceBegin, size_t(row.sourceLength)) == 0;
    }

    bool readRow(int depth)
    {
        // Values are taken from the pool, sized to the field count, and the defaults are copied
        // over them as far as both reach. Members are matched, claimed and stored in order. In a
        // survey nothing is stored: the values wait in m_rowScalars until the row's end, when the
        // member that fills each field is known.
        if (depth >= MaxDepth)
            return fail("nesting too deep");
        // m_rowsStarted also stamps m_filledInRow, so it must rise before any member of this row
        // is claimed.
        ++m_rowsStarted;
        m_rowKeys.clear();
        m_rowScalars.clear();
        m_rowFields.clear();
        auto row = std::make_unique<MemTableRow>();
        m_rowValues.take(row->values, m_result->fields.size());
        if (m_hasDefaults)
            std::copy(m_defaults.cbegin(), m_defaults.cbegin() + std::min(m_defaults.size(), row->values.size()), row->values.data());
        ++m_p;
        skipWs();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            m_result->rows.push_back(std::move(row));
            return true;
        }
        for (int position = 0;; ++position) {
            skipWs();
            if (m_p >= m_end || *m_p != '"')
                return fail("member name expected");
            Scalar key, value;
            if (!scanString(&key) || !expect(':', "':' expected") || !readValue(&value, depth + 1))
                return false;
            m_rowKeys.push_back(key);
            if (m_survey)
                m_rowScalars.push_back(value);
            const int field = fieldOfKey(key, position, value);
            if (field >= 0 && !claimField(field, position, value)) {
                // another member of this object fills it
            } else if (field >= 0) {
                if (m_survey) {
                    // widened at the row's end, by the member that fills it
                } else {
                    // A field created during this row lies past the values taken at its start, so
                    // the values grow to the current field count.
                    if (field >= row->values.size())
                        row->values.resize(m_result->fields.size());
                    // In strict mode a value of the wrong kind ends the whole read, with a message
                    // naming the field.
                    if (m_strict && !fits(field, value))
                        return false;
                    // This may overwrite a value that an earlier member of this row stored, when
                    // claimField let the later member replace it.
                    if (!storeShared(field, value, row->values.data()[field]))
                        return false;
                }
            }
            skipWs();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            if (!expect('}', "',' or '}' expected"))
                return false;
            break;
        }
        // Only the value a field keeps counts for its type, as only that one is stored.
        for (const int field : m_rowFields)
            widen(field, m_rowScalars[size_t(m_filledBy[size_t(field)])]);
        m_result->rows.push_back(std::move(row));
        return true;
    }

    // A money amount is exact when nothing but zeros follows the fourth decimal and it lies
    // within Currency's range.
    static bool currencyExact(const Scalar &s)
    {
        // Examples: "1.23450" is exact, with only a zero after the fourth decimal, while "1.23456"
        // is not. A number without an exponent must also pass currencyFromNumber, whose
        // Currency::parse fallback for more than 14 whole digits judges the range.
        const char *p = s.raw.begin;
        while (p < s.raw.end && *p != '.' && *p != 'e' && *p != 'E')
            ++p;
        if (p < s.raw.end && *p == '.') {
            ++p;
            for (int decimals = 1; p < s.raw.end && isDigit(*p); ++p, ++decimals) {
                if (decimals > 4 && *p != '0')
                    return false;
            }
        }
        if (p < s.raw.end) {
            // An exponent: exact when the shortest decimal form of the value is.
            const auto c = Currency::parse(QString::fromLatin1(s.raw.begin, s.raw.size()));
            return c.has_value();
        }
        return currencyFromNumber(s.raw).has_value();
    }

    // Declared fields only: does the value have a type the field can hold without loss?
    bool fits(int field, const Scalar &s)
    {
        // Null fits every field. Numbers fit String, Memo and Float as they are; Integer needs a
        // whole number in int range, LargeInt one in qint64 range, and Currency an exact amount.
        // Texts fit String, Memo and DateTime, where a text that is not a date is stored null.
        // Booleans fit String, Memo and Boolean, and containers fit only Json.
        const FieldType type = m_result->fields[field].type;
        qint64 n = 0;
        switch (s.kind) {
        case Scalar::Null:
            return true;
        case Scalar::Number:
            switch (type) {
            case FieldType::Integer:
                if (!wholeNumber(s, &n))
                    return failField(field, QStringLiteral("%1 is geen geheel getal").arg(QLatin1String(s.raw.begin, s.raw.size())));
                if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                    return failField(field, QStringLiteral("%1 is te groot").arg(QLatin1String(s.raw.begin, s.raw.size())));
                return true;
            case FieldType::LargeInt:
                if (!wholeNumber(s, &n))
                    return failField(field, QStringLiteral("%1 is geen geheel getal binnen bereik").arg(QLatin1String(s.raw.begin, s.raw.size())));
                return true;
            case FieldType::Currency:
                if (!currencyExact(s))
                    return failField(field, QStringLiteral("%1 is geen exact bedrag").arg(QLatin1String(s.raw.begin, s.raw.size())));
                return true;
            case FieldType::Json:
                return failField(field, QStringLiteral("een getal waar een record hoort"));
            case FieldType::Boolean:
                return failField(field, QStringLiteral("een getal waar een waarheidswaarde hoort"));
            case FieldType::DateTime:
                return failField(field, QStringLiteral("een getal waar een datum hoort"));
            default:
                return true;
            }
        case Scalar::String:
            switch (type) {
            case FieldType::Json:
                return failField(field, QStringLiteral("een tekst waar een record hoort"));
            case FieldType::Integer:
            case FieldType::LargeInt:
            case FieldType::Float:
            case FieldType::Currency:
                return failField(field, QStringLiteral("een tekst waar een getal hoort"));
            case FieldType::Boolean:
                return failField(field, QStringLiteral("een tekst waar een waarheidswaarde hoort"));
            default:
                return true;
            }
        case Scalar::True:
        case Scalar::False:
            switch (type) {
            case FieldType::Json:
                return failField(field, QStringLiteral("een waarheidswaarde waar een record hoort"));
            case FieldType::Integer:
            case FieldType::LargeInt:
            case FieldType::Float:
            case FieldType::Currency:
                return failField(field, QStringLiteral("een waarheidswaarde waar een getal hoort"));
            case FieldType::DateTime:
                return failField(field, QStringLiteral("een waarheidswaarde waar een datum hoort"));
            default:
                return true;
            }
        case Scalar::Container:
            if (type == FieldType::String || type == FieldType::Memo)
                return failField(field, QStringLiteral("een record of lijst waar een tekst hoort"));
            if (type != FieldType::Json)
                return failField(field, QStringLiteral("een record of lijst waar een enkele waarde hoort"));
            return true;
        }
        return true;
    }

    // Survey of an answer for a table without fields: each created field grows to the type
    // that holds every row's value.
    void widen(int field, const Scalar &s)
    {
        // Null values neither decide nor widen. m_seen records per field whether a value has
        // decided it yet, and is passed to widenCreatedField as its seen flag.
        if (s.kind == Scalar::Null)
            return;
        if (size_t(field) >= m_seen.size())
            m_seen.resize(size_t(field) + 1, false);
        FieldDef &def = m_result->fields[field];
        bool seen = m_seen[size_t(field)];
        widenCreatedField(def, inferFromScalar(def.name, s), &seen);
        m_seen[size_t(field)] = seen;
    }

    // A column repeats its texts (a show's title, a room, a status, a category's record),
    // often row after row, often among a few: a text or record equal to one the column
    // already stored shares that value instead of decoding a new one, so such a cell costs
    // no allocation of its own. A column whose texts do not repeat stops looking after a while.
    bool storeShared(int field, const Scalar &s, QVariant &out)
    {
        // Only texts and containers are shared; other kinds go straight to store.
        if (s.kind != Scalar::String && s.kind != Scalar::Container)
            return store(s, m_result->fields[field].type, out);
        if (size_t(field) >= m_columnTexts.size())
            m_columnTexts.resize(size_t(m_result->fields.size()));
        ColumnTexts &column = m_columnTexts[size_t(field)];
        const std::string_view text(s.raw.begin, size_t(s.raw.size()));
        // The kind is compared as well as the raw text, because a text holding {} and the
        // container {} have the same raw bytes.
        const auto same = [&s, text](const SeenText &seen) { return seen.kind == s.kind && seen.text == text; };
        // The column's last text is checked first, even after the column stopped looking, so a run
        // of equal cells costs one comparison each.
        if (const SeenText *last = column.last(); last && same(*last)) {
            out = last->value;
            return true;
        }
        if (column.looking) {
            if (const auto it = column.seen.find(text); it != column.seen.end() && same(it->second)) {
                ++column.hits;
                column.lastKept = &it->second;
                column.lastIsOwn = false;
                out = it->second.value;
                return true;
            }
            // After 256 misses the column stops looking once hits are fewer than misses: 300
            // misses with 120 hits stops, while a column with more hits than misses keeps looking.
            if (++column.misses > ColumnTexts::Trial && column.hits < column.misses)
                column.looking = false;
        }
        if (!store(s, m_result->fields[field].type, out))
            return false;
        // At most 256 texts are kept. Past that, or once looking stopped, the last text lives in
        // own, which the next cell replaces. The map's string_view keys point into the body, which
        // therefore must outlive the read. insert_or_assign replaces an entry of the other kind
        // with the same bytes.
        if (column.looking && column.seen.size() < ColumnTexts::MaxKept) {
            const auto placed = column.seen.insert_or_assign(text, SeenText{text, s.kind, out});
            column.lastKept = &placed.first->second;
            column.lastIsOwn = false;
        } else {
            column.own = SeenText{text, s.kind, out};
            column.lastIsOwn = true;
        }
        return true;
    }

    bool store(const Scalar &s, FieldType type, QVariant &out)
    {
        // Texts go to String, Memo and Json as decoded text. DateTime reads them with
        // parseServerDateTime, plain texts straight from the bytes, and stores a text that does
        // not parse as null. Other types get them through scalarToField. Containers store compact
        // text in Json, String and Memo, and null elsewhere.
        switch (s.kind) {
        case Scalar::Null:
            out = QVariant();
            return true;
        case Scalar::True:
        case Scalar::False:
            out = type == FieldType::Boolean ? QVariant(s.kind == Scalar::True) : scalarToField(QVariant(s.kind == Scalar::True), type);
            return true;
        case Scalar::String:
            switch (type) {
            case FieldType::String:
            case FieldType::Memo:
            case FieldType::Json:
                out = QVariant(decodeString(s.raw, s.plain));
                return true;
            case FieldType::DateTime: {
                const QDateTime dt = s.plain ? parseServerDateTime(s.raw.begin, s.raw.size())
                                             : parseServerDateTime(decodeString(s.raw, s.plain));
                out = dt.isValid() ? QVariant(dt) : QVariant();
                return true;
            }
            default:
                out = scalarToField(QVariant(decodeString(s.raw, s.plain)), type);
                return true;
            }
        case Scalar::Number:
            return storeNumber(s, type, out);
        case Scalar::Container:
            if (type == FieldType::Json || type == FieldType::String || type == FieldType::Memo) {
                // When isCompactAscii holds, the container's bytes become the text as they are;
                // otherwise writeCompact writes them into a buffer, which is decoded as UTF-8.
                if (isCompactAscii(s.raw)) {
                    out = QVariant(QString::fromLatin1(s.raw.begin, s.raw.size()));
                    return true;
                }
                QByteArray text;
                text.reserve(s.raw.size());
                const char *p = s.raw.begin;
                writeCompact(p, text);
                out = QVariant(QString::fromUtf8(text));
            } else {
                out = QVariant();
            }
            return true;
        }
        return true;
    }

    // A number QJsonDocument keeps as a 64-bit integer: integral text that fits, and any
    // other number whose value is whole and fits ("3e8", "2.0"), so both fill paths store
    // and write it the same way.
    static bool wholeNumber(const Scalar &s, qint64 *n)
    {
        // Integral text that from_chars reads as a qint64 is exact. Otherwise the double decides:
        // "3e8" gives 300000000, "2.5" fails, and "9223372036854775808" overflows qint64, reads as
        // the double 2^63 and fails the upper bound.
        if (s.integral && std::from_chars(s.raw.begin, s.raw.end, *n).ec == std::errc())
            return true;
        double d = 0;
        std::from_chars(s.raw.begin, s.raw.end, d);
        if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return false;
        *n = qint64(d);
        return true;
    }

    bool storeNumber(const Scalar &s, FieldType type, QVariant &out)
    {
        // Integer, LargeInt and Currency store directly when the number fits, and a Currency that
        // does not fit stores null. Everything else, including an Integer out of range and a
        // LargeInt that is not whole, goes through scalarToField: whole numbers as qint64, others
        // as a double. Float stores that double directly.
        qint64 n = 0;
        const bool whole = wholeNumber(s, &n);
        switch (type) {
        case FieldType::Integer:
            if (whole && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                out = QVariant(int(n));
                return true;
            }
            break;
        case FieldType::LargeInt:
            if (whole) {
                out = QVariant(n);
                return true;
            }
            break;
        case FieldType::Currency:
            if (const auto c = currencyFromNumber(s.raw)) {
                out = QVariant::fromValue(*c);
                return true;
            }
            out = QVariant();
            return true;
        case FieldType::Float:
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Json:
        case FieldType::Boolean:
        case FieldType::DateTime:
            break;
        }
        if (whole) {
            out = scalarToField(QVariant(n), type);
        } else {
            double d = 0;
            std::from_chars(s.raw.begin, s.raw.end, d);
            out = type == FieldType::Float ? QVariant(d) : scalarToField(QVariant(d), type);
        }
        return true;
    }

    // Whether the member at position fills field in this row: the first member naming a
    // field does; a later one only by the rule both fill paths share. While the first object
    // creates the fields, the field takes the winning member's spelling and type.
    bool claimField(int field, int position, const Scalar &value)
    {
        // Fields can be created mid-row, so both arrays grow to the current field count before
        // use.
        if (size_t(field) >= m_filledInRow.size()) {
            m_filledInRow.resize(size_t(m_result->fields.size()), 0);
            m_filledBy.resize(size_t(m_result->fields.size()), 0);
        }
        // m_filledInRow holds the row number that last filled each field, so comparing it with
        // m_rowsStarted tells a first fill from a repeat without clearing between rows.
        if (m_filledInRow[size_t(field)] != m_rowsStarted) {
            m_filledInRow[size_t(field)] = m_rowsStarted;
            m_filledBy[size_t(field)] = position;
            if (m_survey)
                m_rowFields.push_back(field);
            return true;
        }
        const Scalar &currentKey = m_rowKeys[size_t(m_filledBy[size_t(field)])];
        const QString current = decodeString(currentKey.raw, currentKey.plain);
        const QString incoming = decodeString(m_rowKeys[size_t(position)].raw, m_rowKeys[size_t(position)].plain);
        FieldDef &def = m_result->fields[field];
        const bool creating = m_autoCreate && m_rowsStarted == 1;
        // A repeat replaces the current member by memberReplaces, except while the first object
        // creates fields. Then the ordinally lowest spelling wins and the field is redefined from
        // it: with Name then name, "name" < "Name" is false, so Name keeps the field.
        if (creating ? !(incoming == current || incoming < current) : !memberReplaces(current, incoming, def.name))
            return false;
        if (creating)
            def = inferFromScalar(incoming, value);
        m_filledBy[size_t(field)] = position;
        return true;
    }

    // The raw key last seen at one member position, and its field, or -1 when it fills none.
    struct Slot {
        QByteArray key;
        int field = -1;
    };

    struct SeenText {
        std::string_view text;      // the raw text in the body, which outlives the read
        Scalar::Kind kind = Scalar::Null;
        QVariant value;
    };

    // Per-field state of storeShared: the kept texts, the last text, and the counts that decide
    // whether looking is worth it.
    struct ColumnTexts {
        static constexpr int Trial = 256;       // misses before a column's texts count as unique
        static constexpr size_t MaxKept = 256;
        std::unordered_map<std::string_view, SeenText> seen;
        SeenText own;                           // the last text, when not among those kept
        const SeenText *lastKept = nullptr;     // the last text, when among them (nodes stay put)
        bool lastIsOwn = false;
        int hits = 0;
        int misses = 0;
        bool looking = true;

        const SeenText *last() const { return lastIsOwn ? &own : lastKept; }
    };

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    Result *m_result;
    const QVariantList &m_defaults;
    bool m_hasDefaults = false;
    bool m_autoCreate = false;
    bool m_strict = false;
    RootShape m_shape = RootShape::Any;
    bool m_survey = false;
    bool m_rootFound = false;
    std::vector<bool> m_seen;
    // Rows begun so far, taken ones included; it is 1 while the first object is read.
    int m_rowsStarted = 0;
    QList<QByteArray> m_path;
    std::vector<Slot> m_slots;
    std::vector<Scalar> m_rowKeys;          // the member names of the row being read
    std::vector<Scalar> m_rowScalars;       // and, while surveying, their values
    std::vector<int> m_rowFields;           // the fields the row fills, while surveying
    std::vector<int> m_filledInRow;         // per field: the row (m_rowsStarted) that filled it
    std::vector<int> m_filledBy;            // per field: the member position that filled it
    // Raw, still escaped member-name bytes mapped to their field, or to -1 for names that fill
    // none.
    QHash<QByteArray, int> m_keys;
    memtable::RowValuesPool m_rowValues;    // the rows' values, a block for many rows at a time
    std::vector<ColumnTexts> m_columnTexts; // per field: texts stored before and their values
    QString m_error;
    // -1 means no target, so run reads from the start of the body.
    qsizetype m_targetBegin = -1;
    qsizetype m_targetEnd = -1;
    bool m_knownValid = false;      // the text was validated whole: containers are only skipped
    static constexpr qsizetype SearchDistance = 16;
    const Unchanged *m_unchanged = nullptr;
    std::vector<bool> m_taken;              // per row of the last fill: taken by this one
    qsizetype m_shift = 0;                  // old index - new index of the row last taken
};

} // namespace

bool readRows(const QByteArray &body, const QStringList &path, const QList<FieldDef> &fields,
              const QVariantList &defaults, Result *result, QString *error, RootShape shape, bool strictTypes,
              qsizetype targetBegin, qsizetype targetEnd, const Unchanged *unchanged)
{
    // Without declared fields, the survey and the read both go over the same text. If the survey
    // created no fields, its result is kept with its rows dropped and read again without fields,
    // so rows and spans are still produced. Strict types and unchanged rows apply only with
    // declared fields.
    if (fields.isEmpty()) {
        // Types from every row first, then the rows read with those types.
        Result survey;
        // The survey Reader gets the empty field list, so it creates the fields itself.
        Reader surveyor(body, path, fields, defaults, &survey, shape, true);
        if (targetBegin >= 0)
            surveyor.setTarget(targetBegin, targetEnd);
        if (!surveyor.run(error))
            return false;
        if (survey.fields.isEmpty()) {
            *result = std::move(survey);
            result->rows.clear();
            Reader reader(body, path, fields, defaults, result, shape, false);
            if (targetBegin >= 0)
                reader.setTarget(targetBegin, targetEnd);
            return reader.run(error);
        }
        // The second Reader starts from the surveyed fields and so creates none; the result holds
        // those fields and reports fieldsCreated.
        Reader reader(body, path, survey.fields, defaults, result, shape, false);
        if (targetBegin >= 0)
            reader.setTarget(targetBegin, targetEnd);
        if (!reader.run(error))
            return false;
        result->fieldsCreated = true;
        return true;
    }
    Reader reader(body, path, fields, defaults, result, shape, false, strictTypes);
    if (targetBegin >= 0)
        reader.setTarget(targetBegin, targetEnd);
    if (unchanged)
        reader.setUnchanged(unchanged);
    return reader.run(error);
}

} // namespace jsonfill

namespace jsonoutline {

const Member *Outline::find(QStringView name) const
{
    // Exact, case-sensitive match on decoded names. outlineObject merges repeated names, so at
    // most one member matches.
    for (const Member &member : members)
        if (member.name == name)
            return &member;
    return nullptr;
}

namespace {
Outline outlineOf(const QByteArray &body, qsizetype begin, qsizetype end, bool knownValid)
{
    Outline out;
    jsonfill::Result unused;
    const QVariantList noDefaults;
    // A Reader with no path and no fields, used only for its outline method.
    jsonfill::Reader reader(body, {}, {}, noDefaults, &unused, JsonRootShape::Any, false);
    reader.outline(begin, end, knownValid, &out);
    return out;
}
} // namespace

Outline readOutline(const QByteArray &body)
{
    return outlineOf(body, 0, body.size(), false);
}

Outline readOutline(const QByteArray &body, qsizetype begin, qsizetype end)
{
    // Assumes the whole body was validated before, as readOutline does, so containers inside the
    // range are skipped by bracket matching.
    return outlineOf(body, begin, end, true);
}

QJsonValue scalarValue(const QByteArray &body, const Member &member)
{
    // A container gives an empty object or array, its kind only. A scalar's bytes are wrapped in
    // brackets, parsed by QJsonDocument, and taken out as the first element.
    switch (member.kind) {
    case Kind::Object:
        return QJsonObject();
    case Kind::Array:
        return QJsonArray();
    default: {
        // A scalar is a few bytes: Qt reads it, so numbers and strings come out exactly as in
        // a parsed document.
        QByteArray wrapped;
        wrapped.reserve(member.end - member.begin + 2);
        wrapped += '[';
        wrapped += QByteArrayView(body).sliced(member.begin, member.end - member.begin);
        wrapped += ']';
        return QJsonDocument::fromJson(wrapped).array().first();
    }
    }
}

} // namespace jsonoutline
