/*
 * Exercises MemTable's JSON loading and its own storage format. Answers reach a table two ways:
 * raw bytes through the table's own reader, or a value already parsed by QJsonDocument. The tests
 * check that both ways store the same rows: member names matched to fields without case, field
 * types inferred when none are declared, exact currency, wall-clock dates and strict refusal of
 * malformed JSON. Later tests cover rows that share storage across edits, deletes and refills,
 * saveToJson/loadFromJson round trips, and a strict mode in which a declared field refuses a value
 * it cannot hold. The helper `fill` is the shared entry that routes a body to either path.
 */
#include "platform/MemTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// Both ways into a table must store the same values: the byte reader (the hot path) and the
// overload for an answer someone already parsed.
enum class FillPath { Bytes, Parsed };

// gtest calls this overload to print the parameter in failure messages instead of its raw enum
// bytes.
void PrintTo(FillPath path, std::ostream *os) { *os << (path == FillPath::Bytes ? "Bytes" : "Parsed"); }

// On the parsed path a syntax error is reported through the same optional error pointer, and the
// table is not touched. The root lookup then runs on the parsed value exactly as it would on
// bytes.
bool fill(MemTable &table, FillPath path, const QByteArray &body, const QString &root, QString *error = nullptr)
{
    if (path == FillPath::Bytes)
        return table.fillFromJson(body, root, error);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return false;
    }
    // The document's top level is handed over as an array or object value, so an empty root means
    // the top level itself on both paths.
    return table.fillFromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), root, error);
}

// Each test in this fixture runs once per FillPath, each time on a fresh table.
class JsonFill : public ::testing::TestWithParam<FillPath> {
protected:
    // One field of each of eight types, with capitalised names, so the tests see lowercase and
    // uppercase member names land in the same fields. Name is capped at 100 characters.
    void defineGenres()
    {
        table.addField("Id", FieldType::Integer);
        table.addField("Name", FieldType::String, 100);
        table.addField("Price", FieldType::Currency);
        table.addField("Start", FieldType::DateTime);
        table.addField("Active", FieldType::Boolean);
        table.addField("Extra", FieldType::Json);
        table.addField("Big", FieldType::LargeInt);
        table.addField("Ratio", FieldType::Float);
    }
    bool fillWith(const QByteArray &body, const QString &root, QString *error = nullptr)
    {
        return fill(table, GetParam(), body, root, error);
    }

    MemTable table{"TableGenres"};
};

TEST_P(JsonFill, DottedRootArrayOfObjectsWithMembersMatchedWithoutCase)
{
    defineGenres();
    // In the first object, "unknown" has no field and is dropped. The "extra" record has to come
    // back as compact text, and "big" has more digits than a double keeps exactly.
    const QByteArray body = R"({"result":{"code":0},"context":{"genres":[
        {"id":1,"NAME":"Drama","price":12.5,"start":"2026-12-12T20:00:00.000Z","active":true,"unknown":"x",
         "extra":{"b":[1,2.50,"x"],"a":null},"big":9007199254740993,"ratio":0.25},
        {"Id":2,"Name":"Opera","Price":"7.25","Start":"2026-12-12 20:00","Active":false,"Extra":null,"Ratio":1}
    ]}})";
    // The root is a dotted path: "context", then "genres" inside it.
    ASSERT_TRUE(fillWith(body, "context.genres"));
    EXPECT_TRUE(table.isActive());
    ASSERT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.recNo(), 1);
    EXPECT_EQ(table.asInteger("Id"), 1);
    EXPECT_EQ(table.asString("Name"), "Drama");
    // The amount 12.5 becomes raw 125000, because a Currency keeps four decimal places (12.5 ×
    // 10000).
    EXPECT_EQ(table.asCurrency("Price"), Currency::fromRaw(125000));
    EXPECT_EQ(table.asDateTime("Start"), QDateTime(QDate(2026, 12, 12), QTime(20, 0)));
    EXPECT_TRUE(table.asBoolean("Active"));
    EXPECT_EQ(table.asLargeInt("Big"), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(table.asFloat("Ratio"), 0.25);
    const QJsonObject extra = QJsonDocument::fromJson(table.asString("Extra").toUtf8()).object();
    EXPECT_EQ(extra.value("b").toArray().size(), 3);
    EXPECT_FALSE(table.asString("Extra").contains(' '));

    table.next();
    // The price came as the text "7.25" and is still read as raw 72500. The next check shows that
    // a date with a space, no seconds and no Z gives the same 20:00.
    EXPECT_EQ(table.asCurrency("Price"), Currency::fromRaw(72500));
    EXPECT_EQ(table.asDateTime("Start"), QDateTime(QDate(2026, 12, 12), QTime(20, 0)));
    EXPECT_TRUE(table.isNull("Extra"));
    EXPECT_TRUE(table.isNull("Big"));                   // member missing: null
    // The member 1 is a whole number, but the Float field stores it as a double.
    EXPECT_EQ(table.value("Ratio").typeId(), QMetaType::Double);
}

TEST_P(JsonFill, SingleObjectIsOneRowAndMissingRootIsAnEmptyOpenTable)
{
    defineGenres();
    // A root that names a single object yields exactly one row.
    ASSERT_TRUE(fillWith(R"({"context":{"genre":{"id":7,"name":"Jazz"}}})", "context.genre"));
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.asInteger("Id"), 7);

    QString error;
    // A missing root is not an error. The table is opened with no rows, so the cursor is at both
    // ends at once.
    ASSERT_TRUE(fillWith(R"({"context":{"other":[]}})", "context.genres", &error));
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_TRUE(table.bof() && table.eof());

    // A null at the root also yields zero rows rather than a failure.
    ASSERT_TRUE(fillWith(R"({"context":{"genres":null}})", "context.genres"));
    EXPECT_EQ(table.recordCount(), 0);
    // Of the five array elements only three are objects, so three rows.
    ASSERT_TRUE(fillWith(R"([{"id":1},{"id":2},3,"x",{"id":4}])", ""));
    EXPECT_EQ(table.recordCount(), 3);                  // non-objects in the array are skipped
}

TEST_P(JsonFill, BrokenBodyFailsAndLeavesTheRows)
{
    defineGenres();
    // The second fill is parsed as a whole before anything is replaced. The cursor moved to the
    // second row must still be there after the failure.
    ASSERT_TRUE(fillWith(R"([{"id":1},{"id":2}])", ""));
    table.next();
    QString error;
    EXPECT_FALSE(fillWith(R"([{"id":3},{"id":)", "", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.asInteger("Id"), 2);
    // A body that is not JSON at all fails the same way.
    EXPECT_FALSE(fillWith("<html>502 Bad Gateway</html>", "", &error));
    EXPECT_EQ(table.recordCount(), 2);
}

TEST_P(JsonFill, FieldsAreCreatedFromTheFirstObjectWhenNoneAreDefined)
{
    // No fields are declared, so the first object decides them. Its nine members give nine fields,
    // and the 300-character text exceeds the default text size.
    const QByteArray body = R"({"data":[{"id":1,"big":3000000000,"name":"x","price":2.5,"ok":true,
        "nested":{"a":1},"list":[1],"nothing":null,"long":")" + QByteArray(300, 'y') + R"("},
        {"id":2,"late":"ignored"}]})";
    // "late" appears only in the second object, so it gets no field, but that object still counts
    // as a row.
    ASSERT_TRUE(fillWith(body, "data"));
    auto typeOf = [this](const char *name) { return table.fieldDef(table.fieldIndex(name)).type; };
    EXPECT_EQ(table.fieldCount(), 9);
    EXPECT_EQ(typeOf("id"), FieldType::Integer);
    EXPECT_EQ(typeOf("big"), FieldType::LargeInt);
    EXPECT_EQ(typeOf("name"), FieldType::String);
    // Created text fields get size 255. That is why the 300-character member became Memo instead.
    EXPECT_EQ(table.fieldDef(table.fieldIndex("name")).size, 255);
    EXPECT_EQ(typeOf("price"), FieldType::Currency) << "a fraction is a decimal, never a double";
    EXPECT_EQ(typeOf("ok"), FieldType::Boolean);
    EXPECT_EQ(typeOf("nested"), FieldType::Json);
    EXPECT_EQ(typeOf("list"), FieldType::Json);
    // A null gives no type to infer, so the field falls back to String.
    EXPECT_EQ(typeOf("nothing"), FieldType::String);
    EXPECT_EQ(typeOf("long"), FieldType::Memo);
    EXPECT_EQ(table.fieldIndex("late"), -1);
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.valueAt(0, "big").toLongLong(), 3000000000LL);
    // Records and lists in Json fields are stored as compact text.
    EXPECT_EQ(table.valueAt(0, "nested").toString(), "{\"a\":1}");
}

TEST_P(JsonFill, CurrencyIsExact)
{
    table.addField("Amount", FieldType::Currency);
    // Eight rows. The text "0.30" is read as an amount, the exponent 1e2 is read as a whole
    // number, and "abc" cannot be an amount at all.
    ASSERT_TRUE(fillWith(R"([{"amount":0.1},{"amount":0.2},{"amount":"0.30"},{"amount":1234567.8912},
        {"amount":-0.00005},{"amount":12},{"amount":1e2},{"amount":"abc"}])", ""));
    ASSERT_EQ(table.recordCount(), 8);
    auto amount = [this](int row) { return table.valueAt(row, "Amount").value<Currency>(); };
    // The amounts are scaled integers, so 1000 + 2000 equals the 3000 read from "0.30" exactly.
    // Doubles would not give that.
    EXPECT_EQ(amount(0) + amount(1), amount(2));
    EXPECT_EQ((amount(0) + amount(1)).toPlainText(), "0.3");
    EXPECT_EQ(amount(3), Currency::fromRaw(12345678912));
    // -0.00005 is raw -0.5, rounded to -1.
    EXPECT_EQ(amount(4), Currency::fromRaw(-1));        // halves away from zero
    EXPECT_EQ(amount(5), Currency::fromUnits(12));
    EXPECT_EQ(amount(6), Currency::fromUnits(100));
    // In this lenient fill an unreadable amount leaves the value null; the fill does not fail.
    EXPECT_FALSE(table.valueAt(7, "Amount").isValid());
}

TEST_P(JsonFill, ServerDatesAreWallClockWithOrWithoutZ)
{
    table.addField("At", FieldType::DateTime);
    // The first four texts differ only in T versus space, seconds, milliseconds and a trailing Z.
    ASSERT_TRUE(fillWith(R"([{"at":"2026-12-12T20:00:00"},{"at":"2026-12-12T20:00:00.000Z"},
        {"at":"2026-12-12T20:00:00Z"},{"at":"2026-12-12 20:00"},{"at":"2026-06-30T23:59:59.5"},{"at":"nonsense"},{"at":""}])", ""));
    const QDateTime expected(QDate(2026, 12, 12), QTime(20, 0));
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(table.valueAt(row, "At").toDateTime(), expected) << row;
        // The Z is ignored rather than converted from UTC. Every one of the four is 20:00 in local
        // time.
        EXPECT_EQ(table.valueAt(row, "At").toDateTime().timeSpec(), Qt::LocalTime) << row;
    }
    // A half second is kept as 500 milliseconds.
    EXPECT_EQ(table.valueAt(4, "At").toDateTime(), QDateTime(QDate(2026, 6, 30), QTime(23, 59, 59, 500)));
    EXPECT_FALSE(table.valueAt(5, "At").isValid());
    // Both nonsense and empty text leave the value null.
    EXPECT_FALSE(table.valueAt(6, "At").isValid());
}

TEST_P(JsonFill, FillEmitsOneResetAndReplacesTheRows)
{
    table.addField("Id", FieldType::Integer);
    table.open();
    // An existing row that the fill must replace.
    table.appendRecord({99});
    QSignalSpy resets(&table, &MemTable::dataReset);
    QSignalSpy inserted(&table, &MemTable::rowInserted);
    ASSERT_TRUE(fillWith(R"([{"id":1},{"id":2}])", ""));
    // The whole replacement announces itself with one reset, not one insertion per row. The cursor
    // lands on the first new row.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.asInteger("Id"), 1);
}

// The name generator gives readable test names instead of numeric indices.
INSTANTIATE_TEST_SUITE_P(BothPaths, JsonFill, ::testing::Values(FillPath::Bytes, FillPath::Parsed),
                         [](const auto &info) { return info.param == FillPath::Bytes ? "Bytes" : "Parsed"; });

// ---------------------------------------------------------------- the byte reader itself

struct ReaderCase {
    // The bytes handed straight to the byte reader.
    const char *body;
    const char *expected;       // the Text member as UTF-8; nullptr when the body must be refused
};

// The case as the test's name shows it.
void PrintTo(const ReaderCase &c, std::ostream *os)
{
    // Control characters and bytes beyond ASCII as escapes: a test name is one plain line.
    static const char hex[] = "0123456789ABCDEF";
    // Printable ASCII (32 to 126) is printed as is. Any other byte is printed as \x plus two hex
    // digits, the high nibble first (byte >> 4) and then the low one (byte & 15). For example, a
    // tab (9) prints as \x09.
    for (const char *p = c.body; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 32 && byte < 127)
            *os << *p;
        else
            *os << "\\x" << hex[byte >> 4] << hex[byte & 15];
    }
}

// These cases call fillFromJson on bytes directly, bypassing `fill`, so only the byte reader is
// tested.
class JsonReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(JsonReaderCases, DecodesOrRefuses)
{
    const ReaderCase &c = GetParam();
    MemTable table;
    // A Memo field takes any text length, so the length limit never decides a case.
    table.addField("Text", FieldType::Memo);
    QString error;
    // An empty root means the top level of the body is the row itself.
    const bool ok = table.fillFromJson(QByteArray(c.body), QString(), &error);
    // Strict JSON: QJsonDocument lets a few of these through (raw tabs, "\x", "1."); the
    // server never sends them, and a reader that guesses would hide a broken answer.
    if (!c.expected) {
        EXPECT_FALSE(ok) << c.body;
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    ASSERT_TRUE(ok) << c.body << " " << error.toStdString();
    ASSERT_EQ(table.recordCount(), 1);
    // Column 0 is the only field, Text.
    EXPECT_EQ(table.valueAt(0, 0).toString(), QString::fromUtf8(c.expected)) << c.body;
}

INSTANTIATE_TEST_SUITE_P(Strings, JsonReaderCases, ::testing::Values(
    ReaderCase{R"({"text":"plain"})", "plain"},
    ReaderCase{R"({"text":"q\"b\\s\/n\nt\tr\rb\bf\f"})", "q\"b\\s/n\nt\tr\rb\bf\f"},
    ReaderCase{R"({"text":"caf\u00e9 \u20AC"})", "café €"},
    ReaderCase{R"({"text":"\ud83d\ude00!"})", "\xF0\x9F\x98\x80!"},
    ReaderCase{"{\"text\":\"caf\xC3\xA9 \xF0\x9F\x8E\xAB\"}", "café \xF0\x9F\x8E\xAB"},
    ReaderCase{R"({"te\u0078t":"escaped name"})", "escaped name"},
    ReaderCase{R"(  {"text" : "spaced" , "n" : [ 1 , { } ] }  )", "spaced"},
    ReaderCase{R"({"text":{"z":1,"a":"\u00e9\n","n":[1.50,-0,1e2,true,null,{}]}})",
               "{\"a\":\"\xC3\xA9\\n\",\"n\":[1.5,0,100,true,null,{}],\"z\":1}"},   // as QJsonDocument writes it
    ReaderCase{R"({"text":12.50})", "12.5"},
    ReaderCase{R"({"text":true})", "True"}));

INSTANTIATE_TEST_SUITE_P(NotJson, JsonReaderCases, ::testing::Values(
    ReaderCase{R"({"text":"unterminated})", nullptr},
    ReaderCase{R"({"text":"bad \x escape"})", nullptr},
    ReaderCase{R"({"text":"\u12G4"})", nullptr},
    ReaderCase{"{\"text\":\"raw\ttab\"}", nullptr},
    ReaderCase{"{\"text\":\"\xC3\x28\"}", nullptr},
    ReaderCase{"{\"text\":\"\xED\xA0\x80\"}", nullptr},
    ReaderCase{"{\"text\":\"\xC0\xAF\"}", nullptr},
    ReaderCase{R"({"text":01})", nullptr},
    ReaderCase{R"({"text":1.})", nullptr},
    ReaderCase{R"({"text":-})", nullptr},
    ReaderCase{R"({"text":tru})", nullptr},
    ReaderCase{R"({"text":"a",})", nullptr},
    ReaderCase{R"({"text":"a"}})", nullptr},
    ReaderCase{R"({"text" "a"})", nullptr},
    ReaderCase{R"([{"text":"a"}] x)", nullptr},
    ReaderCase{R"({text:"a"})", nullptr},
    ReaderCase{"", nullptr}));

TEST(JsonReader, DeepNestingIsRefusedNotACrash)
{
    MemTable table;
    table.addField("Text", FieldType::Json);
    // 100000 nested arrays must be refused with an error rather than overflowing the stack. 500
    // levels must still be accepted, so the depth limit lies between the two.
    const QByteArray deep = "{\"text\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    QString error;
    EXPECT_FALSE(table.fillFromJson(deep, QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    const QByteArray fine = "{\"text\":" + QByteArray(500, '[') + QByteArray(500, ']') + "}";
    EXPECT_TRUE(table.fillFromJson(fine, QString(), &error)) << error.toStdString();
}

// Random documents through both paths must give the same table: every value, every type.
QByteArray randomString(QRandomGenerator &random)
{
    // The pieces mix plain characters, escapes, a surrogate pair, raw multi-byte UTF-8 and an
    // escaped control character, so the two paths must agree on decoding.
    static const char *const pieces[] = {"a", "Z", " ", "\\\"", "\\\\", "\\/", "\\n", "\\t", "\\u00e9", "\\u20ac",
                                         "\\ud83c\\udfab", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xAB", "\\u0001", "'", "%"};
    QByteArray s = "\"";
    // Between 0 and 7 pieces, so empty strings occur too.
    const int length = int(random.bounded(8));
    for (int i = 0; i < length; ++i)
        s += pieces[random.bounded(int(std::size(pieces)))];
    return s + "\"";
}

QByteArray randomNumber(QRandomGenerator &random)
{
    // The numbers cover signed zero, one past the int range, integers beyond a double's exact
    // digits, fractions, exponents, and a value beyond qint64.
    static const char *const numbers[] = {"0", "-0", "7", "-12", "2147483648", "-9007199254740993", "0.1", "12.50",
                                          "1e2", "-2.5E-3", "1234567.8912", "0.30000000000000004", "99999999999999999999"};
    return numbers[random.bounded(int(std::size(numbers)))];
}

QByteArray randomValue(QRandomGenerator &random, int depth)
{
    // Past depth 2 only cases 0 to 4 (scalars) can be drawn. Since members start at depth 1, a
    // member holds at most two levels of nested containers.
    switch (random.bounded(depth > 2 ? 5 : 7)) {
    case 0: return randomString(random);
    case 1: return randomNumber(random);
    case 2: return random.bounded(2) ? "true" : "false";
    case 3: return "null";
    // A date string, so the DateTime field sometimes gets a value it can parse.
    case 4: return "\"2026-12-12T20:00:00.000Z\"";
    case 5: {
        QByteArray a = "[";
        const int n = int(random.bounded(4));
        for (int i = 0; i < n; ++i)
            a += (i ? "," : "") + randomValue(random, depth + 1);
        return a + "]";
    }
    default: {
        QByteArray o = "{";
        const int n = int(random.bounded(4));
        for (int i = 0; i < n; ++i)
            o += (i ? ", " : "") + randomString(random) + " : " + randomValue(random, depth + 1);
        return o + "}";
    }
    }
}

TEST(JsonReader, AgreesWithQJsonDocumentOnRandomDocuments)
{
    // Each one-letter name is paired by index with one field type. Every row sets all nine
    // members, so every kind of random value lands in every type of field.
    static const char *const names[] = {"I", "L", "S", "B", "F", "C", "D", "M", "J"};
    static const FieldType types[] = {FieldType::Integer, FieldType::LargeInt, FieldType::String, FieldType::Boolean,
                                      FieldType::Float, FieldType::Currency, FieldType::DateTime, FieldType::Memo,
                                      FieldType::Json};
    // With a fixed seed the same 300 documents are built on every run, so a failing body can be
    // reproduced from the printed text.
    QRandomGenerator random(20261212);
    for (int round = 0; round < 300; ++round) {
        QByteArray body = "[";
        for (int row = 0; row < 3; ++row) {
            body += row ? ",{" : "{";
            for (int m = 0; m < 9; ++m)
                body += QByteArray(m ? "," : "") + "\"" + names[m] + "\":" + randomValue(random, 1);
            body += "}";
        }
        body += "]";
        // Two fresh tables with identical fields each round. Only the fill path differs.
        MemTable bytes, parsed;
        for (int f = 0; f < 9; ++f) {
            bytes.addField(names[f], types[f]);
            parsed.addField(names[f], types[f]);
        }
        ASSERT_TRUE(fill(bytes, FillPath::Bytes, body, QString())) << body.constData();
        ASSERT_TRUE(fill(parsed, FillPath::Parsed, body, QString())) << body.constData();
        for (int row = 0; row < 3; ++row)
            for (int f = 0; f < 9; ++f)
                ASSERT_EQ(bytes.valueAt(row, f), parsed.valueAt(row, f))
                    << "field " << names[f] << " of row " << row << " in " << body.constData();
    }
}

// Bodies where the two paths once stored different rows. Each is filled both ways, with the
// fields created from the first object and with given fields; the tables must be the same
// field for field (created fields compared by name: a parsed object keeps its members sorted).
struct AgreementCase {
    // Printed with every failure to identify the case.
    const char *what;
    QByteArray body;
    const char *member;         // a field to look at, and what it must hold in the first row
    const char *expected;
};

// Fields are looked up by name, not by index, because created fields can come in a different order
// on the two paths. The ASSERTs on the counts end the helper early; the per-field checks go on
// after a mismatch.
void expectSameTables(const MemTable &bytes, const MemTable &parsed, const char *what)
{
    ASSERT_EQ(bytes.fieldCount(), parsed.fieldCount()) << what;
    ASSERT_EQ(bytes.recordCount(), parsed.recordCount()) << what;
    for (int f = 0; f < bytes.fieldCount(); ++f) {
        const FieldDef &def = bytes.fieldDef(f);
        // A name missing from the parsed table stops the comparison for this case.
        const int other = parsed.fieldIndex(def.name);
        ASSERT_GE(other, 0) << what << ": " << def.name.toStdString();
        EXPECT_EQ(parsed.fieldDef(other).name, def.name) << what;
        EXPECT_EQ(int(parsed.fieldDef(other).type), int(def.type)) << what << ": " << def.name.toStdString();
        EXPECT_EQ(parsed.fieldDef(other).size, def.size) << what << ": " << def.name.toStdString();
        for (int row = 0; row < bytes.recordCount(); ++row)
            EXPECT_EQ(bytes.valueAt(row, f), parsed.valueAt(row, other))
                << what << ": " << def.name.toStdString() << " of row " << row;
    }
}

TEST(JsonFillPaths, StoreTheSameRowsForNamesTextsAndNumbers)
{
    // Ordinal order puts uppercase before lowercase, so "NAME" < "Name" < "name" and NAME names
    // the field, with "c" in row 0. In the second case "nAme" precedes "naMe" because 'A' sorts
    // before 'a'.
    const AgreementCase cases[] = {
        {"case variants: the first in ordinal order names the field", R"([{"id":1,"name":"a","Name":"b","NAME":"c"},{"id":2,"NAME":"d","Name":"e","name":"f"}])", "name", "c"},
        {"case variants: else the first in ordinal order", R"([{"id":1,"nAme":"a","naMe":"b"},{"id":2,"naMe":"c","nAme":"d"}])", "nAme", "a"},
        {"repeated name: the last counts", R"([{"id":1,"name":"a","name":"b"},{"id":2,"name":"c","name":"d"}])", "name", "b"},
        {"repeated name while fields are created", R"([{"n":1,"n":"text","m":"x","m":2.5},{"n":"later","m":7}])", "n", "text"},
        {"case variant while fields are created", R"([{"Key":1,"KEY":"x"},{"key":"y"}])", "KEY", "x"},
        {"whole numbers beyond a double's digits inside a record",
         R"([{"j":{"b":1,"a":4444444444444444444.2,"c":17777777777777777777,"d":1e19,"e":-0.0,"f":-9223372036854775808.0},"id":1}])",
         "j", R"({"a":4444444444444444672,"b":1,"c":17777777777777779000,"d":1e+19,"e":0,"f":-9223372036854775808})"},
        {"a later row widens a created field", R"([{"a":1,"id":1},{"a":"x","id":2.5},{"a":null,"id":null}])", "a", "1"},
        {"case variants repeated beside other names while fields are created",
         R"([{"iame":"a","Namd":1,"naZZZZZZ":1,"name":"a","Name":"b","name":"a","Name":"b"},{"ZZZZ":"b"},)"
         R"({"Z":1,"namd":"a","Name":"b"},{"ieZZZZZZ":"b"},{"id":4}])", "Namd", "1"},
        {"U+FEFF after an escape stays", "[{\"text\":\"\\n\xEF\xBB\xBFx\",\"id\":1}]", "text", "\n\xEF\xBB\xBFx"},
        {"U+FEFF escaped", R"([{"text":"\ufeffx","id":1}])", "text", "\xEF\xBB\xBFx"},
        {"an empty member name makes no field", R"([{"":"a","id":7},{"":1,"id":8}])", "id", "7"},
        {"whole numbers as text", R"([{"text":"s","id":1},{"text":3e8,"id":300000000.0},{"text":-0.0,"id":1E+2},{"text":2.5e20,"id":1}])", "text", "s"},
    };
    // Each body is filled twice on both paths: once into empty tables that create their fields,
    // and once into tables with fields given.
    for (const AgreementCase &c : cases) {
        MemTable bytes, parsed;
        ASSERT_TRUE(fill(bytes, FillPath::Bytes, c.body, QString())) << c.what;
        ASSERT_TRUE(fill(parsed, FillPath::Parsed, c.body, QString())) << c.what;
        expectSameTables(bytes, parsed, c.what);
        // Only the byte path's first row is checked against the expected text. The paths already
        // matched each other above.
        EXPECT_EQ(bytes.valueAt(0, QString::fromLatin1(c.member)).toString().toUtf8(), QByteArray(c.expected)) << c.what;
        // What was created can be stored and read back.
        MemTable stored;
        QString error;
        // Created fields, including odd names and types, must survive a save and load.
        EXPECT_TRUE(stored.loadFromJson(bytes.saveToJson(), &error)) << c.what << ": " << error.toStdString();

        MemTable givenBytes, givenParsed;
        // The given fields are capitalised variants of members in the cases. N is a Memo, so
        // numbers and texts under "n" both land as text.
        for (MemTable *table : {&givenBytes, &givenParsed}) {
            table->addField("Id", FieldType::Integer);
            table->addField("Name", FieldType::String, 20);
            table->addField("N", FieldType::Memo);
            table->addField("Text", FieldType::String, 20);
            table->addField("Key", FieldType::String, 20);
        }
        ASSERT_TRUE(fill(givenBytes, FillPath::Bytes, c.body, QString())) << c.what;
        ASSERT_TRUE(fill(givenParsed, FillPath::Parsed, c.body, QString())) << c.what;
        expectSameTables(givenBytes, givenParsed, c.what);
    }

    // The rules themselves, on given fields.
    MemTable table;
    table.addField("Name", FieldType::String, 20);
    table.addField("Text", FieldType::String, 20);
    // With given fields, an exact-case member beats the variants: "Name" gives "b" in row 0. Row 1
    // has no exact match, so the first in ordinal order, "NAME", gives "x".
    ASSERT_TRUE(table.fillFromJson(QByteArray(R"([{"name":"a","Name":"b","NAME":"c","text":3e8},{"NAME":"x","name":"y"}])"), QString()));
    EXPECT_EQ(table.valueAt(0, "Name").toString(), "b");
    // 3e8 in a String field is written as a whole number, not in exponent form.
    EXPECT_EQ(table.valueAt(0, "Text").toString(), "300000000");
    EXPECT_EQ(table.valueAt(1, "Name").toString(), "x");
}

// A number with more digits than a double keeps: the parsed document only has the double, so
// the field a fraction creates is decided on the double on both paths. The byte path still
// reads the amount from the digits as written.
TEST(JsonFillPaths, AFractionBeyondADoublesDigitsCreatesTheSameField)
{
    // Worked: a × 10^4 = 177777777777777777.7778, rounded from the digits to raw
    // 177777777777777778. d × 10^4 = 1177777777777787777.721, which becomes raw
    // 1177777777777787778.
    const QByteArray body = R"([{"a":17777777777777.77777778,"b":0.123456789012345678901,"c":0.100000000000000001,)"
                            R"("d":117777777777778.7777721}])";
    MemTable bytes, parsed;
    ASSERT_TRUE(fill(bytes, FillPath::Bytes, body, QString()));
    ASSERT_TRUE(fill(parsed, FillPath::Parsed, body, QString()));
    for (const char *name : {"a", "b", "c", "d"})
        EXPECT_EQ(int(bytes.fieldDef(bytes.fieldIndex(name)).type), int(parsed.fieldDef(parsed.fieldIndex(name)).type)) << name;
    EXPECT_EQ(bytes.fieldDef(bytes.fieldIndex("a")).type, FieldType::Currency);
    // b comes out as Float on both paths, with the field type decided from the double.
    EXPECT_EQ(bytes.fieldDef(bytes.fieldIndex("b")).type, FieldType::Float);
    EXPECT_EQ(bytes.fieldDef(bytes.fieldIndex("c")).type, FieldType::Currency);
    EXPECT_EQ(bytes.valueAt(0, "a").value<Currency>(), Currency::fromRaw(177777777777777778));
    EXPECT_EQ(bytes.valueAt(0, "c").value<Currency>(), Currency::fromRaw(1000));
    // c reaches both paths as the double 0.1, so both store raw 1000.
    EXPECT_EQ(parsed.valueAt(0, "c").value<Currency>(), Currency::fromRaw(1000));
    // The parsed path has only the double's digits: the same amount to within a cent.
    EXPECT_EQ(bytes.fieldDef(bytes.fieldIndex("d")).type, FieldType::Currency);
    EXPECT_EQ(bytes.valueAt(0, "d").value<Currency>(), Currency::fromRaw(1177777777777787778));
    // At four decimal places, 100 raw units is one cent.
    EXPECT_LE(std::abs(parsed.valueAt(0, "d").value<Currency>().raw() - 1177777777777787778), 100);
}

// A U+FEFF is text like any other character. QJsonDocument drops one that opens a string
// when it is written as UTF-8 rather than escaped, so there the parsed path cannot see it.
TEST(JsonFillPaths, ByteOrderMarkInATextOrANameIsPartOfIt)
{
    MemTable table;
    table.addField("Id", FieldType::Integer);
    table.addField("Text", FieldType::Memo);
    // The escaped name is a distinct member, so the root "genres" matches only the exact name and
    // gives Id 2 on both paths.
    const QByteArray escaped = R"({"genres":[{"Id":2}],"\ufeffgenres":[{"Id":1}]})";
    for (const FillPath path : {FillPath::Bytes, FillPath::Parsed}) {
        ASSERT_TRUE(fill(table, path, escaped, "genres"));
        ASSERT_EQ(table.recordCount(), 1);
        EXPECT_EQ(table.valueAt(0, "Id").toInt(), 2);
    }
    // The same body with the mark as raw bytes goes only through the byte path, because the parsed
    // path could not see it.
    ASSERT_TRUE(table.fillFromJson(QByteArray("{\"genres\":[{\"Id\":2}],\"\xEF\xBB\xBFgenres\":[{\"Id\":1}]}"), "genres"));
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.valueAt(0, "Id").toInt(), 2);
    // The first text is the mark alone. The second has the mark at the start and again after an
    // escaped newline.
    ASSERT_TRUE(table.fillFromJson(QByteArray("[{\"Text\":\"\xEF\xBB\xBF\"},{\"Text\":\"\xEF\xBB\xBFx\\n\xEF\xBB\xBF\"}]"), QString()));
    EXPECT_EQ(table.valueAt(0, "Text").toString(), QString(QChar(0xFEFF)));
    EXPECT_EQ(table.valueAt(1, "Text").toString(), QChar(0xFEFF) + QStringLiteral("x\n") + QChar(0xFEFF));
}

// A record or list already written as a parsed document writes it is stored as it stands;
// one that only looks so must still be written out again. Rows repeating the row before's
// record share it. Each text is stored on both paths in each kind of field that keeps texts.
TEST(JsonFillPaths, RecordsAreStoredAsAParsedDocumentWritesThem)
{
    // `sent` is the member value as written; `stored` is the text the field must hold.
    struct RecordCase { const char *sent; const char *stored; };
    const RecordCase cases[] = {
        {R"({"a":1,"b":[true,false,null],"c":{"d":"x y"}})", R"({"a":1,"b":[true,false,null],"c":{"d":"x y"}})"},
        {R"([-12,0,123456789012345678,{},[]])", R"([-12,0,123456789012345678,{},[]])"},
        {R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
        {R"({"a":1,"a":2})", R"({"a":2})"},
        {R"({"ab":1,"a":2})", R"({"a":2,"ab":1})"},
        {R"({"a":[-0]})", R"({"a":[0]})"},
        {R"([1.0,2.50,1e2])", R"([1,2.5,100])"},
        {R"([12345678901234567890])", R"([12345678901234567000])"},
        {R"(["a\/b","\u0041"])", R"(["a/b","A"])"},
        {"[\"caf\xC3\xA9\"]", "[\"caf\xC3\xA9\"]"},
        {R"([1, 2])", R"([1,2])"},
        {"[\"\x7F\"]", "[\"\x7F\"]"},
    };
    for (const RecordCase &c : cases) {
        const QByteArray sent(c.sent);
        // Rows 1, 2 and 4 carry the value itself. Row 3 carries the string "{}", which only looks
        // like a record, so row 4 follows a row with a different value.
        const QByteArray body = "[{\"id\":1,\"r\":" + sent + "},{\"id\":2,\"r\":" + sent + "},{\"id\":3,\"r\":\"" + "{}"
                                + "\"},{\"id\":4,\"r\":" + sent + "}]";
        // The same body is filled into a Json, a String and a Memo field in turn.
        for (const FieldType type : {FieldType::Json, FieldType::String, FieldType::Memo}) {
            MemTable bytes, parsed;
            for (MemTable *table : {&bytes, &parsed}) {
                table->addField("Id", FieldType::Integer);
                table->addField("R", type);
            }
            ASSERT_TRUE(fill(bytes, FillPath::Bytes, body, QString())) << c.sent;
            ASSERT_TRUE(fill(parsed, FillPath::Parsed, body, QString())) << c.sent;
            expectSameTables(bytes, parsed, c.sent);
            for (const int row : {0, 1, 3})
                EXPECT_EQ(bytes.valueAt(row, "R").toString().toUtf8(), QByteArray(c.stored)) << c.sent << " row " << row;
            // The string "{}" stays exactly that text and is not treated as a record.
            EXPECT_EQ(bytes.valueAt(2, "R").toString(), "{}") << c.sent;
        }
    }
}

// Rows of one fill share their storage in blocks: each row must still live, change, grow and
// go on its own, across block borders, through a refill that reuses what the last one freed,
// and for a row too wide to share a block.
TEST(JsonFillRows, RowsOfOneFillLiveAndGoOnTheirOwn)
{
    // Builds `rows` objects with ids from `from` upward, each named "row" plus its id.
    auto answer = [](int rows, int from) {
        QByteArray body = "[";
        for (int i = 0; i < rows; ++i)
            body += QByteArray(i ? "," : "") + "{\"id\":" + QByteArray::number(from + i) + ",\"name\":\"row "
                    + QByteArray::number(from + i) + "\"}";
        return body + "]";
    };
    MemTable table;
    table.addField("Id", FieldType::Integer);
    table.addField("Name", FieldType::String, 20);
    ASSERT_TRUE(table.fillFromJson(answer(1000, 0), QString()));
    MemTable clone;
    // The clone shares the table's rows, so every later change to the table must show through it.
    clone.cloneCursor(table);

    // Adding a field after the fill makes every existing row one value longer. The new values
    // start null.
    table.addField("Note", FieldType::String, 20);      // every row grows by a value
    ASSERT_TRUE(table.setRecNo(500));
    ASSERT_TRUE(table.edit());
    ASSERT_TRUE(table.setValue("Note", "changed"));
    ASSERT_TRUE(table.setValue("Name", "renamed"));
    ASSERT_TRUE(table.post());
    // Deleting in descending recNo keeps each target where it was. recNo 300, 20 and 1 remove ids
    // 299, 19 and 0, which leaves 997 rows.
    for (const int recNo : {300, 20, 1}) {
        ASSERT_TRUE(table.setRecNo(recNo));
        table.deleteRecord();
    }
    ASSERT_EQ(clone.recordCount(), 997);
    EXPECT_EQ(clone.valueAt(0, "Id").toInt(), 1);
    EXPECT_EQ(clone.valueAt(996, "Name").toString(), "row 999");
    // recNo 500 was id 499. Three earlier rows were removed, so it now sits at index 496.
    EXPECT_EQ(clone.valueAt(496, "Name").toString(), "renamed");
    EXPECT_EQ(clone.valueAt(496, "Note").toString(), "changed");
    EXPECT_TRUE(clone.valueAt(497, "Note").isNull());

    // A value read out of a row outlives the row and the fills after it.
    const QVariant kept = table.valueAt(100, "Name");
    // The refills grow past the first fill, shrink to three rows and then to none, and grow again,
    // each reusing what the last one freed. The clone follows every fill. Note stays a field but
    // is null in new rows.
    for (const int rows : {1500, 3, 0, 700}) {
        ASSERT_TRUE(table.fillFromJson(answer(rows, 5000), QString()));
        ASSERT_EQ(clone.recordCount(), rows);
        if (rows) {
            EXPECT_EQ(clone.valueAt(rows - 1, "Id").toInt(), 5000 + rows - 1);
            EXPECT_EQ(clone.valueAt(rows - 1, "Name").toString(), "row " + QString::number(5000 + rows - 1));
            EXPECT_TRUE(clone.valueAt(0, "Note").isNull());
        }
    }
    EXPECT_EQ(kept.toString(), "row 102");

    MemTable wide;
    QByteArray row = "{";
    // 2000 Integer fields. The lowercase member names match the "F" fields without case.
    for (int f = 0; f < 2000; ++f) {
        wide.addField("F" + QString::number(f), FieldType::Integer);
        row += QByteArray(f ? "," : "") + "\"f" + QByteArray::number(f) + "\":" + QByteArray::number(f);
    }
    row += "}";
    ASSERT_TRUE(wide.fillFromJson("[" + row + "," + row + "]", QString()));
    ASSERT_EQ(wide.recordCount(), 2);
    EXPECT_EQ(wide.valueAt(1, 1999).toInt(), 1999);
    wide.first();
    wide.deleteRecord();
    // After the first row is deleted, the remaining wide row must still read back whole.
    EXPECT_EQ(wide.valueAt(0, 1234).toInt(), 1234);
}

// ---------------------------------------------------------------- our own storage format

TEST(MemTableStorage, RoundTripIsExact)
{
    MemTable table("Stored");
    table.addField("I", FieldType::Integer);
    table.addField("L", FieldType::LargeInt);
    table.addField("S", FieldType::String, 40);
    table.addField("B", FieldType::Boolean);
    table.addField("F", FieldType::Float);
    table.addField("C", FieldType::Currency);
    table.addField("D", FieldType::DateTime);
    table.addField("M", FieldType::Memo);
    table.addField("J", FieldType::Json);
    // The calculated field is saved and loaded like the others.
    table.addCalculatedField("K", FieldType::String);
    // The default on B must be stored with the table.
    table.setFieldDefault("B", false);
    table.open();
    // The first row has a non-null value in every field: a LargeInt beyond a double's exact
    // digits, a negative Currency, a date with milliseconds and a 1000-character memo.
    table.appendRecord({-7, QVariant(qint64(-9007199254740993LL)), "café \xF0\x9F\x8E\xAB", true, 0.1,
                        QVariant::fromValue(Currency::fromRaw(-12345678901)), QDateTime(QDate(2026, 3, 29), QTime(2, 30, 15, 123)),
                        QString(1000, u'm'), "{\"a\":[1,2]}", "calc"});
    table.appendRecord({});
    // Texts given for the Currency and DateTime fields are converted on append. The trailing
    // fields are missing and stay empty.
    table.appendRecord({0, 0, "", false, -1e300, "0.0001", "2026-12-12T20:00:00"});
    // The filter leaves one of the three rows visible.
    table.setFilterText("I = 0");
    table.setFiltered(true);                             // saving keeps all rows, not only the visible
    ASSERT_EQ(table.recordCount(), 1);

    const QByteArray saved = table.saveToJson();
    MemTable loaded;
    QString error;
    ASSERT_TRUE(loaded.loadFromJson(saved, &error)) << error.toStdString();
    ASSERT_EQ(loaded.fieldCount(), 10);
    ASSERT_EQ(loaded.recordCount(), 3);
    EXPECT_EQ(loaded.name(), "Stored");
    // The filter is switched off so the table's row indices line up with the three loaded rows.
    table.setFiltered(false);
    for (int f = 0; f < 10; ++f) {
        EXPECT_EQ(loaded.fieldDef(f).name, table.fieldDef(f).name);
        EXPECT_EQ(loaded.fieldDef(f).type, table.fieldDef(f).type);
        EXPECT_EQ(loaded.fieldDef(f).size, table.fieldDef(f).size);
        EXPECT_EQ(loaded.fieldDef(f).calculated, table.fieldDef(f).calculated);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(loaded.valueAt(row, f), table.valueAt(row, f)) << "field " << f << " row " << row;
            // Equal values alone are not enough; the stored type must match as well.
            EXPECT_EQ(loaded.valueAt(row, f).typeId(), table.valueAt(row, f).typeId());
        }
    }
    // Saving the loaded table must give byte-identical output, so the format is stable across
    // round trips.
    EXPECT_EQ(loaded.saveToJson(), saved);
    loaded.append();
    EXPECT_EQ(loaded.value("B"), QVariant(false));       // defaults travel too
}

TEST(MemTableStorage, AByteOrderMarkOpeningANameOrTextIsKept)
{
    const QString bom(QChar(0xFEFF));
    MemTable created;
    // The field name is the byte order mark alone, and the text opens with one. Both come from raw
    // bytes, where a reader that dropped an opening mark would lose them.
    ASSERT_TRUE(created.fillFromJson(QByteArray("[{\"\xEF\xBB\xBF\":null,\"t\":\"\xEF\xBB\xBFx\"}]"), QString()));
    ASSERT_GE(created.fieldIndex(bom), 0);
    const QByteArray saved = created.saveToJson();
    MemTable loaded;
    QString error;
    ASSERT_TRUE(loaded.loadFromJson(saved, &error)) << error.toStdString();
    ASSERT_EQ(loaded.fieldCount(), 2);
    EXPECT_GE(loaded.fieldIndex(bom), 0);
    EXPECT_EQ(loaded.valueAt(0, "t").toString(), bom + QStringLiteral("x"));
    EXPECT_EQ(loaded.saveToJson(), saved);
}

TEST(MemTableStorage, BadInputLeavesTheTableAndFilesWork)
{
    MemTable table;
    table.addField("Id", FieldType::Integer);
    table.open();
    table.appendRecord({1});
    QString error;
    // Three bad inputs follow: text that is not JSON, a row value that is not an Integer, and an
    // unknown type name. Each load fails.
    EXPECT_FALSE(table.loadFromJson("not json", &error));
    EXPECT_FALSE(table.loadFromJson(R"({"fields":[{"name":"Id","type":"Integer"}],"rows":[["x"]]})", &error));
    // The conversion error names the field concerned.
    EXPECT_TRUE(error.contains("Id")) << error.toStdString();
    EXPECT_FALSE(table.loadFromJson(R"({"fields":[{"name":"Id","type":"Weird"}],"rows":[]})", &error));
    // None of the failed loads touched the one existing row.
    EXPECT_EQ(table.recordCount(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath("table.json");
    // The file round trip goes through a temporary directory that is removed when the test ends.
    ASSERT_TRUE(table.saveToFile(path, &error)) << error.toStdString();
    MemTable loaded;
    ASSERT_TRUE(loaded.loadFromFile(path, &error)) << error.toStdString();
    EXPECT_EQ(loaded.valueAt(0, "Id").toInt(), 1);
    // A missing file fails instead of loading an empty table.
    EXPECT_FALSE(loaded.loadFromFile(dir.filePath("missing.json"), &error));
}

} // namespace

namespace {

// With the strict flag and an Array root, created fields are decided from all rows rather than the
// first. Each field takes a type that holds every value in its column.
TEST(JsonFillServerAnswer, CreatedFieldsTakeTheTypeThatHoldsEveryRow)
{
    MemTable table;
    const QByteArray body = R"([{"id":1,"amount":2,"note":null,"big":1,"mixed":1},
        {"id":2,"amount":2.5,"note":"x","big":5000000000,"mixed":"een"},{"id":3,"amount":1234567.8912,"note":null,"big":2,"mixed":2}])";
    // The amount is whole in row 1 but fractional in rows 2 and 3, so it becomes Currency. "big"
    // passes int only in row 2. "mixed" is a number, then text. "note" is null, then text.
    ASSERT_TRUE(table.fillFromJson(body, QString(), nullptr, JsonRootShape::Array, true));
    auto typeOf = [&](const char *name) { return table.fieldDef(table.fieldIndex(name)).type; };
    EXPECT_EQ(typeOf("id"), FieldType::Integer);
    EXPECT_EQ(typeOf("amount"), FieldType::Currency) << "a fraction in any row makes an exact decimal";
    EXPECT_EQ(typeOf("note"), FieldType::String);
    EXPECT_EQ(typeOf("big"), FieldType::LargeInt) << "an id beyond int in any row";
    EXPECT_EQ(typeOf("mixed"), FieldType::String);
    // 2.5 becomes raw 25000 at four decimal places.
    EXPECT_EQ(table.valueAt(1, "amount").value<Currency>(), Currency::fromRaw(25000));
    EXPECT_EQ(table.valueAt(2, "amount").value<Currency>(), Currency::fromRaw(12345678912));
    EXPECT_EQ(table.valueAt(1, "big").toLongLong(), 5000000000LL);
    EXPECT_EQ(table.valueAt(1, "mixed").toString(), "een");
}

// `name` labels the case in the trace, `value` is the raw JSON spliced into the body, and
// `accepted` is whether the strict fill succeeds.
struct StrictCase {
    const char *name;
    FieldType type;
    const char *value;
    bool accepted;
};

TEST(JsonFillServerAnswer, DeclaredFieldsRefuseWhatTheyCannotHoldAndKeepTheirRows)
{
    // In strict mode integers refuse fractions, text and truths, and ranges are checked. Amounts
    // accept trailing zeros but refuse a fifth decimal. A Json field takes a record but not text
    // or a number, and text fields take numbers and truths but not records or lists.
    const StrictCase cases[] = {
        {"whole number in an integer", FieldType::Integer, "12", true},
        {"null in an integer", FieldType::Integer, "null", true},
        {"fraction in an integer", FieldType::Integer, "1.5", false},
        {"integer beyond int", FieldType::Integer, "2147483648", false},
        {"fraction in a large integer", FieldType::LargeInt, "3000000000.5", false},
        {"large integer beyond its range", FieldType::LargeInt, "9223372036854775808", false},
        {"amount with trailing zeros", FieldType::Currency, "12.340000", true},
        {"amount finer than a ten-thousandth", FieldType::Currency, "0.00005", false},
        {"amount beyond the range", FieldType::Currency, "99999999999999999999", false},
        {"record in a record field", FieldType::Json, R"({"a":1})", true},
        {"text in a record field", FieldType::Json, R"("tekst")", false},
        {"number in a record field", FieldType::Json, "5", false},
        {"list in a text field", FieldType::String, "[1,2]", false},
        {"record in a memo field", FieldType::Memo, R"({"a":1})", false},
        {"record in a number field", FieldType::Float, R"({"a":1})", false},
        {"text in an integer", FieldType::Integer, R"("abc")", false},
        {"number text in an integer", FieldType::Integer, R"("12")", false},
        {"text in an amount", FieldType::Currency, R"("12.50")", false},
        {"truth in an integer", FieldType::Integer, "true", false},
        {"truth in a boolean", FieldType::Boolean, "false", true},
        {"number in a text field", FieldType::String, "12.5", true},
        {"truth in a text field", FieldType::String, "true", true},
        {"null in a boolean", FieldType::Boolean, "null", true},
        {"date text in a date field", FieldType::DateTime, R"("2026-03-10T20:00:00.000Z")", true},
    };
    for (const StrictCase &c : cases) {
        SCOPED_TRACE(c.name);
        MemTable table;
        table.addField("Value", c.type);
        table.addField("Name", FieldType::String);
        // Seeds one old row with no Value member. Strict mode accepts the missing value.
        ASSERT_TRUE(table.fillFromJson(R"([{"name":"oud"}])", QString(), nullptr, JsonRootShape::Any, true));
        QString error;
        const QByteArray body = QByteArray(R"([{"name":"nieuw","value":)") + c.value + "}]";
        // The strict refill either replaces the row or leaves the old one in place.
        EXPECT_EQ(table.fillFromJson(body, QString(), &error, JsonRootShape::Any, true), c.accepted) << error.toStdString();
        EXPECT_EQ(table.valueAt(0, "Name").toString(), c.accepted ? "nieuw" : "oud");
        if (!c.accepted) {
            // Every refusal names the field, in this exact form at the start of the error.
            EXPECT_TRUE(error.startsWith("veld 'Value': ")) << error.toStdString();
        }
        // Without strictness the same value is converted or left null, never refused.
        MemTable lenient;
        lenient.addField("Value", c.type);
        // The same body in a lenient table always fills, whatever the value.
        EXPECT_TRUE(lenient.fillFromJson(body, QString()));
    }
}

} // namespace
