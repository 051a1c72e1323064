/*
 * Drives the cash book resources through raw requests. The fixture sends each request with the
 * member's bearer token, and marks it as a form post when it has a body. saveHeaders builds a
 * complete, valid save as headers, and payments builds the one-row form body. Tests change single
 * headers to reach refusals. The first test follows one new closed book through save, read,
 * listing and refused changes; the second checks that misshapen saves are refused without adding a
 * book.
 */
#include "RawClientFixture.h"

#include "CashBookResources.h"
#include "DemoResources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Ids of two seeded books: ClosedBook must refuse save and delete, while OpenBook can be deleted.
// A newly saved book must get an id above OpenBook.
constexpr int ClosedBook = 201;
constexpr int OpenBook = 202;

// The cash book resources as the till sends them: headers, and the payment rows as a form post.
class FakeCashBook : public RawClientFixture {
public:
    void SetUp() override
    {
        // The base set-up must run before the demo resources are registered on server.
        RawClientFixture::SetUp();
        registerDemoResources(server);
    }

    // headers arrive by value, so what is appended here never reaches the caller's list. Business
    // refusals answer 200 with hasError, hence the default; 400 is passed for misshapen requests.
    // A body that is no JSON object parses to an empty object, whose lookups read as false or 0.
    QJsonObject ask(const QByteArray &method, const QString &resource, QList<HttpHeader> headers, const QByteArray &body = {},
                    int expectedStatus = 200)
    {
        headers.append(HttpHeader("Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()));
        if (!body.isEmpty())
            headers.append(HttpHeader("Content-Type", "application/x-www-form-urlencoded"));
        const HttpAnswer answer = send({method, resource, headers, body});
        EXPECT_EQ(answer.status, expectedStatus) << answer.body.toStdString();
        return QJsonDocument::fromJson(answer.body).object();
    }

    // id -1 asks for a new book, and any other id addresses a stored one; closed is the text True
    // or False. The percent-encoded notes must come back decoded, with a CR LF line break.
    static QList<HttpHeader> saveHeaders(int id, const char *closed)
    {
        QList<HttpHeader> headers = {{"id", QByteArray::number(id)}, {"accountId", "2"}, {"tilloraId", "18"},
                                     {"datumVan", "2020-06-10T03:00:00.000Z"}, {"datumTot", "2020-06-11T03:00:00.000Z"},
                                     {"notities", "Twee%20regels%0D%0Adeze"}, {"closed", closed},
                                     {"cashBookOrderPaymentTypes", ""}};
        // All eight amounts use a decimal point; the second test shows a decimal comma is refused
        // with 400.
        for (const char *amount : {"kasBegin", "kasEind", "kasVerschilBegin", "kasVerschilEind", "kasVerschilSaldo",
                                   "kasOmzet", "theoretischeOmzet", "kasBedrag"})
            headers.append(HttpHeader(amount, "12.50"));
        // Every count suffix gets a begin count of 1 and an end count of 2, so an end count read
        // back must be 2.
        for (const QString &suffix : fakeCashCountSuffixes()) {
            headers.append(HttpHeader("AantalBegin" + suffix.toLatin1(), "1"));
            headers.append(HttpHeader("AantalEind" + suffix.toLatin1(), "2"));
        }
        return headers;
    }

    static QByteArray payments()
    {
        // A percent-encoded JSON array with one row of 12.5, the amount the read-back checks.
        return "payments=" + QUrl::toPercentEncoding("[{\"PaymentTypeId\":1,\"Amount\":12.5,\"TheoreticalAmount\":10}]");
    }
};

TEST_F(FakeCashBook, ASavedBookIsListedAndAClosedBookStaysClosed)
{
    // A new book, closed at once.
    QJsonObject answer = ask("POST", QStringLiteral("SaveCashbook"), saveHeaders(-1, "True"), payments());
    ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
    const int id = answer["id"].toInt();
    EXPECT_GT(id, OpenBook);

    const QJsonObject book = ask("GET", QStringLiteral("GetCashbook"), {{"id", QByteArray::number(id)}});
    EXPECT_EQ(book["cashBook"]["notities"].toString(), QStringLiteral("Twee regels\r\ndeze"));
    EXPECT_TRUE(book["cashBook"]["closedForEdit"].toBool());
    EXPECT_EQ(book["cashBook"]["aantalEind005"].toInt(), 2);
    EXPECT_EQ(book["tillora"]["name"].toString(), QStringLiteral("Kassa Foyer"));
    EXPECT_EQ(book["bedrijfsleider"]["name"].toString(), QStringLiteral("Kees Kassa"));
    EXPECT_EQ(book["cashBookOrderPaymentTypes"].toArray().at(0)["amount"].toDouble(), 12.5);

    const QJsonArray listed = ask("GET", QStringLiteral("GetCashbooks"),
                                  {{"fromDateTime", "2020-06-10T03:00:00.000Z"}, {"toDateTime", "2020-06-11T03:00:00.000Z"}})["cashBooks"]
                                  .toArray();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.at(0)["id"].toInt(), id);

    // Neither a change nor a delete reaches a closed book.
    struct Case {
        const char *name;
        QByteArray method;
        QString resource;
        QList<HttpHeader> headers;
    };
    // Both the book just saved as closed and the seeded ClosedBook are tried.
    for (const int closed : {id, ClosedBook}) {
        const QList<Case> cases = {
            {"save", "POST", QStringLiteral("SaveCashbook"), saveHeaders(closed, "False")},
            {"delete", "POST", QStringLiteral("DeleteCashbook"), {{"id", QByteArray::number(closed)}}},
        };
        for (const Case &c : cases) {
            // Only the save carries the payments body, so the delete also goes without a content
            // type.
            const QJsonObject refused = ask(c.method, c.resource, c.headers, c.name == QByteArray("save") ? payments() : QByteArray());
            EXPECT_TRUE(refused["hasError"].toBool()) << c.name << " " << closed;
        }
        const QJsonObject still = ask("GET", QStringLiteral("GetCashbook"), {{"id", QByteArray::number(closed)}});
        EXPECT_TRUE(still["cashBook"]["closedForEdit"].toBool());
    }

    // An open book can go; a period without books answers the one book with id 0.
    EXPECT_FALSE(ask("POST", QStringLiteral("DeleteCashbook"), {{"id", QByteArray::number(OpenBook)}})["hasError"].toBool());
    // A period with no books still lists one entry, with id 0.
    const QJsonArray none = ask("GET", QStringLiteral("GetCashbooks"),
                                {{"fromDateTime", "2020-01-01T03:00:00.000Z"}, {"toDateTime", "2020-01-02T03:00:00.000Z"}})["cashBooks"]
                                .toArray();
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.at(0)["id"].toInt(), 0);
}

TEST_F(FakeCashBook, AMisshapenSaveIsRefusedAndChangesNothing)
{
    struct Case {
        const char *name;
        QByteArray header;
        QByteArray value;
        QByteArray body;
        int status = 200;   // 400: the request itself is misshapen, a business refusal answers 200
    };
    const QList<Case> cases = {
        {"an amount that is no amount", "kasBegin", "12,5x", payments(), 400},
        {"an amount with a decimal comma", "kasBegin", "12,50", payments(), 400},
        {"a count that is no number", "AantalEind50", "drie", payments(), 400},
        {"an unknown till", "tilloraId", "77", payments()},
        {"payments that are no list", "closed", "False", "payments=%7B%7D"},
        {"no payments field", "closed", "False", "other=1"},
        {"closed neither True nor False", "closed", "ja", payments(), 400},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh new-book save and swaps the value of every header with the
        // case's name.
        QList<HttpHeader> headers = saveHeaders(-1, "False");
        for (HttpHeader &header : headers) {
            if (header.first == c.header)
                header.second = c.value;
        }
        const QJsonObject answer = ask("POST", QStringLiteral("SaveCashbook"), headers, c.body, c.status);
        EXPECT_TRUE(answer["hasError"].toBool()) << c.name;
    }
    // The seeded state holds two books; still two means no refused save was stored.
    EXPECT_EQ(server.state().cashBooks.size(), 2);
    // A plus decodes to a space, %2B to a plus, and a key without an equals sign gets an empty
    // value.
    EXPECT_EQ(formFields("a=1&b=x+y%2Bz&c"), (QHash<QString, QString>{{"a", "1"}, {"b", "x y+z"}, {"c", ""}}));
}

} // namespace
