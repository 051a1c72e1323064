/*
 * Test fixture that talks to the fake server's demo venue over raw HTTP, in the way the till does.
 * SetUp registers the demo resources and finds today's Grand Hall show, and the later helpers
 * depend on that show. ask copies in the member's bearer token and a Content-Type for requests
 * with a body. sell posts AddOrderItem for that show's adult ticket type, and commit posts
 * CommitOrder with the lines as the body and the payments percent-encoded into a header.
 * changedHeaders lets a test replace single default header values without restating the rest.
 */
#pragma once

#include "RawClientFixture.h"

#include "DemoProgramme.h"
#include "DemoResources.h"
#include "FakeMoney.h"
#include "FakeState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

// Reads the answer's "message" member; an answer without one gives an empty string.
inline QString messageOf(const HttpAnswer &answer)
{
    return parsed(answer).value(QStringLiteral("message")).toString();
}

// The demo venue's server, spoken to as the till speaks: with the member's token, and after a
// user login with the till's and the user's ids.
class DemoVenueClient : public RawClientFixture
{
protected:
    void SetUp() override
    {
        RawClientFixture::SetUp();
        registerDemoResources(server);
        // If several shows match, the last one wins. If none match, showId stays 0 and the
        // assertion below stops the test before its body runs.
        for (const FakeShow &show : server.state().programme.shows) {
            if (show.start.date() == QDate::currentDate() && show.locationId == DemoIds::GrandHall)
                showId = show.id;
        }
        ASSERT_NE(showId, 0);
    }

    QList<HttpHeader> withToken(QList<HttpHeader> headers) const
    {
        // headers is taken by value, so the caller's list never gets the token.
        headers.append(HttpHeader("Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()));
        return headers;
    }

    HttpAnswer ask(const QByteArray &method, const QString &resource, const QList<HttpHeader> &headers,
                   const QByteArray &body = {}, const QByteArray &contentType = "application/json")
    {
        QList<HttpHeader> all = withToken(headers);
        // A Content-Type is sent only with a body, so requests with an empty body go without one.
        if (!body.isEmpty())
            all.append(HttpHeader("Content-Type", contentType));
        return send({method, resource, all, body});
    }

    // Valid only after SetUp has set showId to a show that is in the programme.
    FakeShow &show() { return *server.state().programme.show(showId); }
    // For example, show 42 gives ticket type 4201.
    int adult() const { return showId * 100 + 1; }

    // The price the till would send, in whole cents, written as the JSON number the till writes.
    QJsonObject sell(int count, qint64 salePriceCents, const QList<HttpHeader> &changed = {})
    {
        const QJsonObject item{{"orderId", 0}, {"count", count}, {"ticketTypeId", adult()}, {"rankId", DemoIds::RankFirst},
                               {"salePrice", moneyJson(salePriceCents)}, {"showId", showId}};
        // Only the values of the defaults listed here can be changed, for example
        // {"IsWaitingList", "True"} for a waiting-list sale.
        return parsed(ask("POST", QStringLiteral("AddOrderItem"),
                          changedHeaders({{"TilloraMode", "VerkopenNormaal"}, {"IsWaitingList", "False"}, {"VisitorId", "0"},
                                          {"SeatsIdCsv", ""}, {"PromoCodes", ""}},
                                         changed),
                          QJsonDocument(item).toJson(QJsonDocument::Compact)));
    }

    // The headers with the changed ones' values put in.
    static QList<HttpHeader> changedHeaders(QList<HttpHeader> headers, const QList<HttpHeader> &changed)
    {
        // Only names already present are changed; a change with a name that is not among the
        // defaults is dropped. Names must be spelled as the defaults spell them, for example
        // "tilloraMode" for commit but "TilloraMode" for sell.
        for (const HttpHeader &change : changed) {
            for (HttpHeader &header : headers) {
                if (header.first == change.first)
                    header.second = change.second;
            }
        }
        return headers;
    }

    HttpAnswer commit(int orderId, const QJsonArray &lines, const QJsonArray &payments,
                      const QList<HttpHeader> &changed = {})
    {
        // The payments are compact JSON, percent-encoded so they fit in a header value, just as
        // the names below are written already encoded ("Kassa%20Foyer").
        return ask("POST", QStringLiteral("CommitOrder"),
                   changedHeaders({{"tilloraMode", "VerkopenNormaal"}, {"orderId", QByteArray::number(orderId)}, {"VisitorId", "0"},
                    {"visitorName", ""}, {"tilloraName", "Kassa%20Foyer"}, {"needHardcopy", "False"},
                    {"needAddressHardCopy", "False"}, {"sendMail", "False"}, {"isTestOrder", "False"},
                    {"activeShowId", QByteArray::number(showId)}, {"accountName", "Mila%20Manager"},
                    {"sourceIPAddress", "127.0.0.1"},
                    {"orderPayments", QUrl::toPercentEncoding(QString::fromUtf8(
                                          QJsonDocument(payments).toJson(QJsonDocument::Compact)))},
                    {"ticketManagerType", "NoPrinter"}, {"eTicketCulture", "nl-NL"}},
                                  changed),
                   QJsonDocument(lines).toJson(QJsonDocument::Compact));
    }

    // moneyJson writes the cents the way the till writes an amount, the same as sell's salePrice.
    static QJsonObject payment(int paymentTypeId, qint64 cents)
    {
        return {{"paymentTypeId", paymentTypeId}, {"amount", moneyJson(cents)}};
    }

    // The lines of a freshly sold order as CommitOrder takes them.
    static QJsonArray linesOf(const QJsonObject &sold)
    {
        // An answer without orderDetails gives an empty array, and commit then sends no lines.
        QJsonArray lines;
        for (const QJsonValue &row : sold["orderDetails"].toArray())
            lines.append(QJsonObject{{"orderItemId", row["OrderItemId"].toInt()}, {"orderId", row["OrderId"].toInt()}});
        return lines;
    }

    // Reads the first-rank stalls capacity of today's show; like show(), it needs that capacity to
    // exist.
    const FakeCapacity &stalls() { return *show().capacity(DemoIds::RankFirst, DemoIds::GroupStalls); }

    // Stays 0 until SetUp finds today's Grand Hall show.
    int showId = 0;
};

