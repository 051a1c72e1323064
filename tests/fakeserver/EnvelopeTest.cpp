/*
 * Pins how the fake server writes its JSON answers. Envelope writes hasMessage,
 * confirmationMessage, hasError, notification and message first, in that order, and then the data
 * members. FakeResponse::envelope wraps that text with a status and content type, and
 * JsonRowWriter writes rows one member at a time. Most checks compare byte for byte against
 * QJsonDocument's compact text for the same values, so the hand-written output must match Qt's
 * escapes, number texts and member order. Money goes in as cents and comes out as a JSON number of
 * whole units.
 */
#include "Envelope.h"
#include "FakeMoney.h"
#include "FakeResponse.h"
#include "JsonRowWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <gtest/gtest.h>

#include <limits>

TEST(Envelope, WritesEnvelopeMembersFirstInFixedOrderThenData)
{
    const QJsonObject data{{QStringLiteral("context"), QJsonObject{{QStringLiteral("genres"), QJsonArray{1, 2}}}},
                           {QStringLiteral("alpha"), true}};
    // The fields are taken as notification, message, confirmation, as the other cases here also
    // pass them.
    const QByteArray text = Envelope{Notification::Warning, QStringLiteral("Let op"), {}}.toJson(data);

    // Data members follow the envelope in name order ("alpha" before "context"), the order
    // QJsonObject keeps its keys in.
    EXPECT_EQ(text.toStdString(),
              R"({"hasMessage":true,"confirmationMessage":"","hasError":false,"notification":3,)"
              R"("message":"Let op","alpha":true,"context":{"genres":[1,2]}})");
}

TEST(Envelope, HasErrorFollowsTheNotificationNumber)
{
    struct Case { int notification; bool hasError; };
    // Only Critical, Severe, Error and ErrorPopup set hasError; the out-of-range numbers 8 and -1
    // do not.
    const Case cases[] = {
        {Notification::Critical, true},     {Notification::Severe, true},
        {Notification::Error, true},        {Notification::Warning, false},
        {Notification::Information, false}, {Notification::ErrorPopup, true},
        {Notification::InformationPopUp, false}, {Notification::Confirmation, false},
        {8, false}, {-1, false},
    };
    for (const Case &c : cases) {
        const QJsonObject parsed = QJsonDocument::fromJson(Envelope{c.notification, {}, {}}.toJson()).object();
        EXPECT_EQ(parsed.value(QStringLiteral("hasError")).toBool(), c.hasError) << "notification " << c.notification;
        // The notification is written back unchanged, even when it is out of range.
        EXPECT_EQ(parsed.value(QStringLiteral("notification")).toInt(), c.notification);
    }
}

TEST(Envelope, HasMessageWhenEitherTextIsPresent)
{
    struct Case { const char *message; const char *confirmation; bool hasMessage; };
    // hasMessage is true when message or confirmation is non-empty, and false only when both are
    // empty.
    const Case cases[] = {
        {"", "", false},
        {"Bestelling opgeslagen", "", true},
        {"", "Weet u het zeker?", true},
        {"a", "b", true},
    };
    for (const Case &c : cases) {
        const QByteArray text = Envelope{Notification::Information, QString::fromUtf8(c.message),
                                         QString::fromUtf8(c.confirmation)}.toJson();
        const QJsonObject parsed = QJsonDocument::fromJson(text).object();
        EXPECT_EQ(parsed.value(QStringLiteral("hasMessage")).toBool(), c.hasMessage) << text.toStdString();
        EXPECT_EQ(parsed.value(QStringLiteral("confirmationMessage")).toString(), QString::fromUtf8(c.confirmation));
    }
}

TEST(Envelope, EscapesTextsAndKeepsTheEnvelopeOverClashingDataMembers)
{
    // Quote, backslash, newline, tab and non-ASCII text must all survive a round trip through the
    // parser.
    const QString awkward = QStringLiteral("Zaal \"Groot\"\\ café € \n\t regel");
    const QJsonObject data{{QStringLiteral("hasError"), true}, {QStringLiteral("message"), QStringLiteral("data")},
                           {QStringLiteral("na\"me"), awkward}};
    const QByteArray text = Envelope{Notification::Information, awkward, {}}.toJson(data);

    QJsonParseError error{};
    const QJsonObject parsed = QJsonDocument::fromJson(text, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    EXPECT_EQ(parsed.value(QStringLiteral("message")).toString(), awkward);
    // The data's hasError and message are dropped in favour of the envelope's own, so each of
    // those names appears once (checked below).
    EXPECT_FALSE(parsed.value(QStringLiteral("hasError")).toBool());
    EXPECT_EQ(parsed.value(QStringLiteral("na\"me")).toString(), awkward);
    EXPECT_EQ(text.count("\"hasError\""), 1);
    EXPECT_EQ(text.count("\"message\""), 1);
}

TEST(FakeResponse, EnvelopeFactoryCarriesStatusConfirmationAndData)
{
    // Arguments go in as notification, message, data, status, confirmation; the content type is
    // always JSON in UTF-8.
    const FakeResponse response = FakeResponse::envelope(Notification::Confirmation, QStringLiteral("Doorgaan?"),
                                                         {{QStringLiteral("orderId"), 12}}, 409,
                                                         QStringLiteral("Ja"));
    EXPECT_EQ(response.status, 409);
    EXPECT_EQ(response.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(response.body.toStdString(),
              R"({"hasMessage":true,"confirmationMessage":"Ja","hasError":false,"notification":7,)"
              R"("message":"Doorgaan?","orderId":12})");
}

// Lists of flat objects read byte for byte as Qt writes them, whatever their members hold.
TEST(Envelope, FlatObjectsReadAsQtWritesThem)
{
    // The objects cover integers at the qint64 edges, control and astral characters, whole and
    // fractional doubles, null, keys needing escapes, an empty key, a 70-character key and an
    // empty object.
    const QJsonObject objects[] = {
        {{"id", 700000}, {"title", "Product 1"}, {"walletTypeId", 0}},
        {{"id", -12}, {"huge", qint64(1) << 62}, {"small", std::numeric_limits<qint64>::min()}},
        {{"title", QStringLiteral("Caf\u00e9 \"Zaal\" \\ \u20ac 5\n\t\u0001 \U0001F3AD")}, {"on", true}, {"off", false}},
        {{"whole", 1000000.0}, {"half", 0.5}, {"nothing", QJsonValue()}},
        {{"na\"me", 1}, {QStringLiteral("caf\u00e9"), 2}, {"", 3}},
        {{QString(70, u'n'), 1}},
        {},
    };
    QJsonArray rows;
    for (const QJsonObject &object : objects)
        rows.append(object);
    const QJsonObject data{{"rows", rows}, {"single", objects[2]}};
    // mid(1) drops Qt's opening brace, so the expected text is the envelope members followed
    // directly by Qt's data members.
    const QByteArray fromQt = QJsonDocument(data).toJson(QJsonDocument::Compact);
    // A default Envelope has notification 4 and empty texts.
    EXPECT_EQ(Envelope{}.toJson(data).toStdString(),
              R"({"hasMessage":false,"confirmationMessage":"","hasError":false,"notification":4,"message":"",)"
                  + fromQt.mid(1).toStdString());
}

// Members written as text take their place among the data members by name, as QJsonObject
// would put them, and stand in for a data member of the same name.
TEST(Envelope, WrittenMembersJoinTheDataInNameOrder)
{
    const QJsonObject data{{QStringLiteral("capacities"), QJsonArray{1}}, {QStringLiteral("zone"), 2},
                           {QStringLiteral("orderDetails"), QStringLiteral("replaced")}};
    // Written members are raw JSON text placed by name among the data members. "orderDetails"
    // replaces the data's value. The written "message" is dropped entirely, because the envelope's
    // own member wins.
    const QByteArray text = Envelope{}.toJson(
        data, {{QStringLiteral("orderDetails"), QByteArrayLiteral("[{\"a\":1}]")},
               {QStringLiteral("another"), QByteArrayLiteral("[]")},
               {QStringLiteral("message"), QByteArrayLiteral("\"not the envelope's\"")}});

    // The order is another, capacities, orderDetails, zone: written and data members are sorted
    // together by name.
    EXPECT_EQ(text.toStdString(),
              R"({"hasMessage":false,"confirmationMessage":"","hasError":false,"notification":4,)"
              R"("message":"","another":[],"capacities":[1],"orderDetails":[{"a":1}],"zone":2})");
    // Passing written text gives the same body as putting the equivalent value in the data.
    EXPECT_EQ(FakeResponse::envelope(data, {{QStringLiteral("orderDetails"), QByteArrayLiteral("[]")}}).body,
              Envelope{}.toJson(QJsonObject{{QStringLiteral("capacities"), QJsonArray{1}},
                                            {QStringLiteral("zone"), 2},
                                            {QStringLiteral("orderDetails"), QJsonArray()}}));
}

// Rows written member by member read byte for byte as Qt writes the same values.
TEST(JsonRowWriter, WritesWhatQJsonDocumentWrites)
{
    using namespace Qt::StringLiterals;
    // The texts cover every short escape, control characters including 0x7f, an astral character
    // and a lone surrogate.
    const QString texts[] = {
        u""_s, u"Normaal"_s, u"Caf\u00e9 cr\u00e8me \u20ac"_s, u"quote \" and \\ slash / too"_s,
        u"tab\tnew\nline\rret\bback\fform"_s, QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f),
        u"emoji \U0001F3AD in a title"_s, u"lone "_s + QChar(0xd800) + u" surrogate \" after"_s,
    };
    // The amounts cover whole units, cents, negatives and zero.
    const qint64 amounts[] = {0, 1250, 1205, -5, 100, 999999, -123456};
    int n = 0;
    for (const QString &text : texts) {
        for (const qint64 cents : amounts) {
            ++n;
            // In QJsonObject's order (by name), which the writer keeps as it is given.
            QByteArray written;
            // The second, empty object checks the separator and the empty form "{}" after a filled
            // one.
            JsonRowWriter json(written);
            json.beginArray();
            json.beginObject();
            json.member("Big"_L1, qint64(1) << 40);
            json.member("Count"_L1, n);
            json.member("IsProduct"_L1, n % 2 == 0);
            json.member("Name"_L1, text);
            json.moneyMember("SalePrice"_L1, cents);
            json.endObject();
            json.beginObject();
            json.endObject();
            json.endArray();

            // QJsonObject sorts keys itself, so the order written here does not matter; the writer
            // above has to be given the sorted order.
            const QJsonObject row{{"Name"_L1, text},
                                  {"SalePrice"_L1, moneyJson(cents)},
                                  {"Count"_L1, n},
                                  {"Big"_L1, qint64(1) << 40},
                                  {"IsProduct"_L1, n % 2 == 0}};
            EXPECT_EQ(written, QJsonDocument(QJsonArray{row, QJsonObject()}).toJson(QJsonDocument::Compact))
                << "text " << text.toStdString() << ", cents " << cents;
        }
    }
}

// Numbers are written digit by digit; they read as Qt's own number texts, over every amount
// a till meets and out at the edges of the type.
TEST(JsonRowWriter, NumbersReadAsQtWritesThem)
{
    using namespace Qt::StringLiterals;
    QList<qint64> values;
    // Every cent from -200.50 to 200.50 is checked, followed by large values and their negatives.
    for (qint64 cents = -20050; cents <= 20050; ++cents)
        values << cents;
    // Negating the qint64 minimum would overflow, so that value is added twice as itself instead.
    for (const qint64 big : {qint64(123456789), qint64(999999999999), qint64(1000000000001), qint64(9999999999999),
                             qint64(10000000000001), qint64(123456789012345), std::numeric_limits<qint64>::max(),
                             std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() + 1})
        values << big << (big == std::numeric_limits<qint64>::min() ? big : -big);
    for (const qint64 value : values) {
        QByteArray money;
        JsonRowWriter(money).moneyMember("a"_L1, value);
        // A multiple of 100 is written as an integer (1200 gives "12"); any other value is written
        // as Qt's shortest double (1205 gives "12.05", -5 gives "-0.05").
        const QByteArray expectedMoney = value % 100 == 0
            ? QByteArray::number(value / 100)
            : QByteArray::number(double(value) / 100, 'g', QLocale::FloatingPointShortest);
        ASSERT_EQ(money, "\"a\":" + expectedMoney) << value;

        QByteArray whole;
        // Plain integer members are written exactly as QByteArray::number writes them, including
        // at both qint64 edges.
        JsonRowWriter(whole).member("a"_L1, value);
        ASSERT_EQ(whole, "\"a\":" + QByteArray::number(value)) << value;
    }
}
