// The two ways of filling a table, from the answer's bytes and from a parsed document, must
// store the same rows: the same fields (created fields compared by name) and the same values.

#include "FuzzSupport.h"
#include "platform/MemTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// A parsed document holds a number with more digits than a double keeps as that double; the
// byte reader reads the amount exactly. Money differs only by that rounding: at most the
// spacing of doubles at that amount (and the rounding to four decimals on each side).
bool throughDouble(FieldType type, const QVariant &exact, const QVariant &parsed)
{
    if (type != FieldType::Currency || !exact.isValid() || !parsed.isValid())
        return false;
    const Currency a = exact.value<Currency>();
    const Currency b = parsed.value<Currency>();
    const double x = std::abs(a.toDouble());
    const double spacing = std::nextafter(x, HUGE_VAL) - x;
    const __int128 diff = __int128(a.raw()) - __int128(b.raw());
    return (diff < 0 ? -diff : diff) <= __int128(spacing * double(Currency::Scale)) + 2;
}

void expectSame(const MemTable &bytes, const MemTable &parsed, const QByteArray &body)
{
    const QString story = QString::fromUtf8(body);
    FUZZ_CHECK(bytes.fieldCount() == parsed.fieldCount(), story);
    FUZZ_CHECK(bytes.recordCount() == parsed.recordCount(), story);
    for (int f = 0; f < bytes.fieldCount(); ++f) {
        const FieldDef &def = bytes.fieldDef(f);
        const int other = parsed.fieldIndex(def.name);
        FUZZ_CHECK(other >= 0 && parsed.fieldDef(other).name == def.name, QStringLiteral("field ") + def.name + QStringLiteral(" in ") + story);
        FUZZ_CHECK(parsed.fieldDef(other).type == def.type && parsed.fieldDef(other).size == def.size,
                   QStringLiteral("type of ") + def.name + QStringLiteral(" in ") + story);
        for (int row = 0; row < bytes.recordCount(); ++row)
            FUZZ_CHECK(bytes.valueAt(row, f) == parsed.valueAt(row, other)
                           || throughDouble(def.type, bytes.valueAt(row, f), parsed.valueAt(row, other)),
                       QStringLiteral("%1 of row %2: %3 / %4 in %5")
                           .arg(def.name).arg(row).arg(bytes.valueAt(row, f).toString(),
                                                       parsed.valueAt(row, other).toString(), story));
    }
}

void defineFields(MemTable &table)
{
    table.addField("I", FieldType::Integer);
    table.addField("L", FieldType::LargeInt);
    table.addField("S", FieldType::String, 20);
    table.addField("B", FieldType::Boolean);
    table.addField("F", FieldType::Float);
    table.addField("C", FieldType::Currency);
    table.addField("D", FieldType::DateTime);
    table.addField("M", FieldType::Memo);
    table.addField("J", FieldType::Json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    // QJsonDocument drops a U+FEFF written as UTF-8 at the start of a string; the byte reader
    // keeps it as the text it is, so there the parsed path has less to go on.
    if (body.contains("\"\xEF\xBB\xBF"))
        return 0;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return 0;
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());

    MemTable bytes, parsed;
    // The byte reader is stricter than QJsonDocument (raw tabs, "\x"): only what both read counts.
    if (!bytes.fillFromJson(body, QString()))
        return 0;
    FUZZ_CHECK(parsed.fillFromJson(root, QString()), QString::fromUtf8(body));
    expectSame(bytes, parsed, body);

    MemTable typedBytes, typedParsed;
    defineFields(typedBytes);
    defineFields(typedParsed);
    FUZZ_CHECK(typedBytes.fillFromJson(body, QString()), QString::fromUtf8(body));
    FUZZ_CHECK(typedParsed.fillFromJson(root, QString()), QString::fromUtf8(body));
    expectSame(typedBytes, typedParsed, body);
    return 0;
}
