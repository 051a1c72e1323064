// The envelope and roots of an answer are read from its outline, not from a parsed document;
// these cases hold the outline to what a parsed document says, broken answers included.

#include "core/ServerResult.h"
#include "core/VeltrixRest.h"
#include "platform/JsonOutline.h"
#include "platform/MemTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// What a parsed document makes of an envelope: the reading the outline must equal.
bool EnvelopeFromDocument(const QByteArray &body, TServerResult *result)
{
    // A parse error or a top level that is not an object means there is no envelope. The bodies
    // "", "[...]" and a bare string all read as false.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    TServerResult read;
    const QJsonObject object = doc.object();
    // Only top-level keys are read. In a body whose nested "data" object carries its own
    // notification and message, only the outer values count.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        // A field matches case-insensitively, with or without a leading 'f'. "Message", "message"
        // and "fMessage" all set Message.
        auto is = [&](const char *field) {
            return key.compare(QLatin1String(field), Qt::CaseInsensitive) == 0
                || key.compare(u'f' + QLatin1String(field), Qt::CaseInsensitive) == 0;
        };
        // A value that is not a string becomes empty. A message given as an object, for example,
        // reads as "".
        if (is("Message"))
            read.Message = it->isString() ? it->toString() : QString();
        else if (is("ConfirmationMessage"))
            read.ConfirmationMessage = it->isString() ? it->toString() : QString();
        else if (is("Notification"))
            read.Notification = it->isDouble() ? it->toInt(int(TNotificationType::Error)) : int(TNotificationType::Error);
        else if (is("NotificationType"))
            read.NotificationType = NotificationTypeFromNumber(it->toInt(int(TNotificationType::Error)));
        else if (key.compare(QLatin1String("StatusCode"), Qt::CaseInsensitive) == 0)
            read.StatusCode = it->toInt();
    }
    *result = read;
    return true;
}

// A root as a parsed document finds it: every step an object, the end an object or a list.
std::optional<QJsonValue> RootFromDocument(const QByteArray &body, const QString &root)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    QJsonValue value = doc.object();
    // An empty root names the whole top-level object.
    if (root.isEmpty())
        return value;
    // A dotted root is followed step by step. "." splits into two empty names, so in {"":{"":[1]}}
    // it reaches [1]. "context." ends on an empty name that context lacks, so it gives nullopt.
    for (const QString &part : root.split(u'.')) {
        if (!value.isObject() || !value.toObject().contains(part))
            return std::nullopt;
        value = value.toObject().value(part);
    }
    // A path that ends at a string, a number or null is not a root. This covers "n", "tables" and
    // "context.text".
    if (!value.isArray() && !value.isObject())
        return std::nullopt;
    return value;
}

// Envelope cases: duplicate and case-variant keys, prefixed field names, numbers that are not
// whole ints, wrong value types, nested envelopes, a leading byte-order mark, whitespace, trailing
// text, truncation, raw bytes inside strings, non-object tops and an empty body.
const char *const Bodies[] = {
    R"({"hasMessage":true,"confirmationMessage":"","hasError":false,"notification":4,"message":"Opgeslagen","orderDetails":[{"a":1}]})",
    R"({"notification":2,"message":"Uitverkocht","data":{"notification":4,"message":"binnen"}})",
    R"({"message":"eerste","message":"laatste","notification":3})",
    R"({"Message":"groot","message":"klein","fMessage":"veld","notification":4})",
    R"({"notification":4.0,"message":{"tekst":"object"}})",
    R"({"notification":4.5})",
    R"({"notification":1e1})",
    R"({"notification":99999999999})",
    R"({"notification":null,"confirmationMessage":["lijst"]})",
    R"({"notification":true})",
    R"({"NotificationType":5,"StatusCode":418,"notification":6})",
    R"({"message":"caf\u00e9 \ud83c\udf7a \"quote\"","notification":4})",
    "\xEF\xBB\xBF{\"notification\":4,\"message\":\"bom\"}",
    " \n {\"notification\" : 4 , \"message\" : \"ruimte\" } \n",
    R"({"notification":4} x)",
    R"({"notification":4,"data":[1,2,)",
    R"({"notification":4,"message":"on)" "\x01" R"(trol"})",
    "{\"notification\":4,\"message\":\"\xC3\x28\"}",
    R"({"notification":4,"data":[1e999]})",
    R"([{"notification":4}])",
    R"("notification")",
    R"({})",
    "",
    R"({"notification":04})",
    R"({"notification":-0,"message":""})",
    R"({"a":{"b":{"c":[]}},"notification":4})",
};

TEST(AnswerOutline, TheEnvelopeReadsAsFromAParsedDocument)
{
    for (const char *text : Bodies) {
        const QByteArray body(text);
        TServerResult fromOutline, fromDocument;
        const bool outlineRead = TServerResult::FromJson(body, &fromOutline);
        const bool documentRead = EnvelopeFromDocument(body, &fromDocument);
        // If the two readers disagree on success, comparing the fields would mean nothing, so
        // ASSERT ends the test there. The body is streamed so the failing case can be named.
        ASSERT_EQ(outlineRead, documentRead) << text;
        EXPECT_EQ(fromOutline.Message, fromDocument.Message) << text;
        EXPECT_EQ(fromOutline.ConfirmationMessage, fromDocument.ConfirmationMessage) << text;
        EXPECT_EQ(fromOutline.Notification, fromDocument.Notification) << text;
        EXPECT_EQ(fromOutline.NotificationType, fromDocument.NotificationType) << text;
        EXPECT_EQ(fromOutline.StatusCode, fromDocument.StatusCode) << text;
    }
}

TEST(AnswerOutline, RootsAreFoundAsInAParsedDocument)
{
    // "orderDetails2" is a string whose text looks like a list, so it must not count as a root.
    const char *const manyRoots =
        R"({"notification":4,"orderDetails":[{"a":1}],"capacities":[],"tables":null,"one":{"x":1},"n":3,)"
        R"("context":{"genres":[{"id":1}],"empty":[],"text":"t","deeper":{"list":[ ]}},"orderDetails2":" [1] "})";
    // Further answers: a duplicated root name, a truncated body, a top-level list and empty key
    // names.
    const char *const answers[] = {
        manyRoots,
        R"({"orderDetails":[1],"orderDetails":{"x":1}})",
        R"({"orderDetails":[1],"broken":)",
        R"([{"orderDetails":[1]}])",
        R"({"":{"":[1]}})",
    };
    const char *const roots[] = {"orderDetails", "capacities", "tables", "one", "n", "missing", "context.genres",
                                 "context.empty", "context.text", "context.deeper.list", "context.missing",
                                 "orderDetails.a", "orderDetails2", "", ".", "context."};
    for (const char *answer : answers) {
        TRestResponse response;
        response.SetContent(QByteArray(answer));
        for (const char *root : roots) {
            const std::optional<QJsonValue> expected = RootFromDocument(response.Content, QString::fromLatin1(root));
            EXPECT_EQ(AnswerHasRoot(response, QString::fromLatin1(root)), expected.has_value()) << answer << " / " << root;
            // An object root always counts as having rows, and a list only when it is not empty.
            // So "capacities":[] has a root but no rows, and "one":{"x":1} has rows.
            const bool rows = expected && (expected->isObject() || !expected->toArray().isEmpty());
            EXPECT_EQ(AnswerRootHasRows(response, QString::fromLatin1(root)), rows) << answer << " / " << root;
        }
    }
}

// A table filled from its root's part of the text ends exactly as one filled from the whole,
// and a value that does not fit fails both with the same words.
TEST(AnswerOutline, AFillFromTheRootsPartEqualsAFillFromTheWhole)
{
    // "rows" fills cleanly, "bad" puts 1.5 into an Integer field, and "single" is an object rather
    // than a list.
    const QByteArray body = R"({"notification":4,"other":[{"id":"x"}],)"
                            R"("rows":[{"id":1,"name":"Toneel","price":12.5},{"id":2,"name":"caf\u00e9","price":3}],)"
                            R"("bad":[{"id":1.5,"name":"half"}],"single":{"id":7,"name":"los"}})";
    const jsonoutline::Outline outline = jsonoutline::readOutline(body);
    ASSERT_TRUE(outline.valid);
    for (const char *root : {"rows", "bad", "single"}) {
        // Every root is tried with every shape, so a mismatch such as "single" read as Array must
        // fail in the same way both ways.
        for (const JsonRootShape shape : {JsonRootShape::Any, JsonRootShape::Array, JsonRootShape::Object}) {
            // Each case gets fresh tables, so no rows carry over from the case before.
            auto make = [] {
                auto table = std::make_unique<MemTable>();
                table->addField(QStringLiteral("id"), FieldType::Integer);
                table->addField(QStringLiteral("name"), FieldType::String, 40);
                table->addField(QStringLiteral("price"), FieldType::Currency);
                table->open();
                return table;
            };
            const auto whole = make();
            const auto part = make();
            // begin and end are the offsets of the root's value in body, which fillFromJsonAt
            // reads in place of the whole text.
            const jsonoutline::Member *member = outline.find(QString::fromLatin1(root));
            ASSERT_NE(member, nullptr);
            QString wholeError, partError;
            const bool wholeFilled = whole->fillFromJson(body, QString::fromLatin1(root), &wholeError, shape, true);
            const bool partFilled = part->fillFromJsonAt(body, QString::fromLatin1(root), member->begin, member->end,
                                                         &partError, shape, true);
            ASSERT_EQ(partFilled, wholeFilled) << root;
            // The error texts must match word for word, not just both fail.
            EXPECT_EQ(partError, wholeError) << root;
            ASSERT_EQ(part->recordCount(), whole->recordCount()) << root;
            for (int row = 0; row < whole->recordCount(); ++row)
                for (const char *field : {"id", "name", "price"})
                    EXPECT_EQ(part->valueAt(row, QString::fromLatin1(field)), whole->valueAt(row, QString::fromLatin1(field)))
                        << root << " row " << row << " " << field;
        }
    }
}

// In an answer validated whole, the fills and the outlines within it only skip the containers
// they do not read: a bracket or an escaped quote inside a string ends nothing early, and what
// they read equals what a reading of the whole text gives.
TEST(AnswerOutline, ContainersOfAValidatedAnswerAreSkippedWhole)
{
    // The strings hold brackets, braces, escaped quotes and backslashes, which would end a
    // container early for a scanner that ignored strings.
    const QByteArray body = R"j( {"context":{"noise":[{"t":"]}\"[{","u":"\\"},["\\\\",{"v":"}"}]],)j"
                            R"j("rows":[{"id":1,"extra":{"a":"]\"}","b":[1,{"c":"\\\\"}]},"name":"x"},)j"
                            R"j({"id":2,"extra":[],"name":"y\\"}]},"tail":{"k":"]"}} )j";
    const jsonoutline::Outline outline = jsonoutline::readOutline(body);
    ASSERT_TRUE(outline.valid);
    const jsonoutline::Member *context = outline.find(u"context");
    ASSERT_NE(context, nullptr);
    // Reading just the span of context must find exactly its two members, noise and rows.
    const jsonoutline::Outline inner = jsonoutline::readOutline(body, context->begin, context->end);
    ASSERT_TRUE(inner.valid);
    ASSERT_EQ(inner.members.size(), 2);
    const QJsonObject document = QJsonDocument::fromJson(body).object().value(u"context").toObject();
    for (const jsonoutline::Member &member : inner.members) {
        const QByteArray text = body.mid(member.begin, member.end - member.begin);
        // Each member's slice, parsed on its own, must equal that member as found by a full parse
        // of the body.
        EXPECT_EQ(QJsonDocument::fromJson(text).array(), document.value(member.name).toArray()) << member.name.toStdString();
    }

    auto rowsTable = [] {
        auto table = std::make_unique<MemTable>();
        table->addField(QStringLiteral("id"), FieldType::Integer);
        table->addField(QStringLiteral("extra"), FieldType::Json);
        table->addField(QStringLiteral("name"), FieldType::String, 40);
        table->open();
        return table;
    };
    const auto whole = rowsTable();
    const auto part = rowsTable();
    const jsonoutline::Member *rows = inner.find(u"rows");
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(whole->fillFromJson(body, QStringLiteral("context.rows"), nullptr, JsonRootShape::Any, true));
    // The part fill gets the dotted root together with the byte range of rows from the inner
    // outline.
    ASSERT_TRUE(part->fillFromJsonAt(body, QStringLiteral("context.rows"), rows->begin, rows->end, nullptr,
                                     JsonRootShape::Any, true));
    ASSERT_EQ(part->recordCount(), 2);
    ASSERT_EQ(whole->recordCount(), 2);
    for (int row = 0; row < 2; ++row)
        for (const char *field : {"id", "extra", "name"})
            EXPECT_EQ(part->valueAt(row, QString::fromLatin1(field)), whole->valueAt(row, QString::fromLatin1(field)))
                << row << " " << field;
    // The JSON text ends the second name with an escaped backslash before the closing quote, which
    // must give the one-character backslash and not end the scan early.
    EXPECT_EQ(part->valueAt(1, QStringLiteral("name")).toString(), QStringLiteral("y\\"));

    // The whole answer as the one row, read from the outline's place of it.
    auto answerTable = [] {
        auto table = std::make_unique<MemTable>();
        table->addField(QStringLiteral("context"), FieldType::Json);
        table->addField(QStringLiteral("tail"), FieldType::Json);
        table->open();
        return table;
    };
    const auto wholeAnswer = answerTable();
    const auto placedAnswer = answerTable();
    // With an empty root the whole answer is the one row, and each Json field holds a member's
    // value.
    ASSERT_TRUE(wholeAnswer->fillFromJson(body, QString(), nullptr, JsonRootShape::Any, true));
    // The placed fill is given the outline's begin and end for the whole answer rather than the
    // full text.
    ASSERT_TRUE(placedAnswer->fillFromJsonAt(body, QString(), outline.begin, outline.end, nullptr, JsonRootShape::Any, true));
    ASSERT_EQ(placedAnswer->recordCount(), 1);
    for (const char *field : {"context", "tail"})
        EXPECT_EQ(placedAnswer->valueAt(0, QString::fromLatin1(field)), wholeAnswer->valueAt(0, QString::fromLatin1(field))) << field;
}

} // namespace
