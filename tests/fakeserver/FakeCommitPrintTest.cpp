// What CommitOrder hands the till to print, per printer set-up: ticket text, the bill, the
// e-tickets and the invoice as Base64 PDFs; a reservation gets no bill or documents.

#include "RawClientFixture.h"

#include "DemoProgramme.h"
#include "DemoResources.h"
#include "FakeMoney.h"
#include "FakeOrders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

using namespace DemoIds;

// SetUp picks today's show in GrandHall, sellTwoAdults opens an order on it, and commit settles
// that order with the printer flags a test chooses.
class FakeCommitPrint : public RawClientFixture {
protected:
    void SetUp() override
    {
        RawClientFixture::SetUp();
        registerDemoResources(server);
        // Of several matching shows the loop keeps the last. The assertion stops the test when
        // none is found, because every request below names showId.
        for (const FakeShow &show : server.state().programme.shows) {
            if (show.start.date() == QDate::currentDate() && show.locationId == GrandHall)
                showId = show.id;
        }
        ASSERT_NE(showId, 0);
    }

    // Bodies go as JSON here, and every answer must be 200; a refusal shows only in hasError.
    QJsonObject ask(const QByteArray &method, const QString &resource, QList<HttpHeader> headers,
                    const QByteArray &body = {})
    {
        headers.append(HttpHeader("Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()));
        if (!body.isEmpty())
            headers.append(HttpHeader("Content-Type", "application/json"));
        const HttpAnswer answer = send({method, resource, headers, body});
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return QJsonDocument::fromJson(answer.body).object();
    }

    // Two adults (2 x 32,50) in a new order; its lines as the till sends them.
    QJsonArray sellTwoAdults(int *orderId)
    {
        // The adult ticket type id is derived from the show id: show 42 gives 42 * 100 + 1 = 4201.
        const int adult = showId * 100 + 1;
        const QJsonObject item{{"orderId", 0}, {"count", 2}, {"ticketTypeId", adult}, {"rankId", RankFirst},
                               {"salePrice", 32.5}, {"showId", showId}};
        const QJsonObject answer = ask("POST", QStringLiteral("AddOrderItem"),
                                       {{"TilloraMode", "VerkopenNormaal"}, {"IsWaitingList", "False"}, {"VisitorId", "0"},
                                        {"SeatsIdCsv", ""}, {"PromoCodes", ""}},
                                       QJsonDocument(item).toJson(QJsonDocument::Compact));
        QJsonArray included;
        // Each returned row is reshaped into the line form CommitOrder takes. orderId is written
        // from the rows, so with no rows it keeps the caller's value and the list stays empty.
        for (const QJsonValue &row : answer["orderDetails"].toArray()) {
            *orderId = row["OrderId"].toInt();
            included.append(QJsonObject{{"orderItemId", row["OrderItemId"].toInt()}, {"orderId", *orderId},
                                        {"count", row["Count"].toInt()}, {"salePrice", row["SalePrice"].toDouble()},
                                        {"isRebook", false}});
        }
        return included;
    }

    QJsonObject commit(int orderId, const QJsonArray &included, int visitorId, int paymentTypeId = 1,
                       const char *hardcopy = "False", const char *address = "False",
                       const char *ticketManager = "NoPrinter")
    {
        // One payment of 65 covers the two tickets at 32,50. The reservation case passes
        // paymentTypeId 7.
        const QJsonArray payments{QJsonObject{{"externalTypeId", 0}, {"paymentTypeId", paymentTypeId},
                                              {"amount", 65}, {"externalRef2", ""}, {"externalRef1", ""}}};
        // Flags go as the texts True and False, the payment list as percent-encoded compact JSON,
        // and the order lines as the body.
        return ask("POST", QStringLiteral("CommitOrder"),
                   {{"tilloraMode", "VerkopenNormaal"}, {"orderId", QByteArray::number(orderId)},
                    {"VisitorId", QByteArray::number(visitorId)}, {"visitorName", ""},
                    {"tilloraName", "Kassa%20Foyer"}, {"needHardcopy", hardcopy},
                    {"needAddressHardCopy", address}, {"sendMail", "False"}, {"isTestOrder", "False"},
                    {"activeShowId", QByteArray::number(showId)}, {"accountName", "Mila%20Manager"},
                    {"sourceIPAddress", "127.0.0.1"}, {"ticketManagerType", ticketManager},
                    {"orderPayments", QUrl::toPercentEncoding(QString::fromUtf8(
                                          QJsonDocument(payments).toJson(QJsonDocument::Compact)))},
                    {"eTicketCulture", "nl-NL"}},
                   QJsonDocument(included).toJson(QJsonDocument::Compact));
    }

    // Zero until SetUp finds today's show.
    int showId = 0;
};

TEST_F(FakeCommitPrint, TheAnswerCarriesWhatTheSetUpPrints)
{
    struct Case {
        const char *name;
        const char *ticketManager;
        const char *hardcopy;
        const char *address;
        int paymentTypeId;
        bool tickets, bill, eTickets, invoice;
    };
    // In this table, ticket lines come only from Boca with hardcopy on. A bill comes with hardcopy
    // on, and e-tickets with the ETicket manager. The invoice comes only with NoPrinter and the
    // address hardcopy, and the reservation gets nothing though it asks the address hardcopy.
    const Case cases[] = {
        {"ticket printer", "Boca", "True", "False", 1, true, true, false, false},
        {"e-tickets", "ETicket", "True", "False", 1, false, true, true, false},
        {"no print, invoice", "NoPrinter", "False", "True", 1, false, false, false, true},
        {"print off", "Boca", "False", "False", 1, false, false, false, false},
        {"reservation", "Boca", "False", "True", 7, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sells a fresh order, so no commit settles an order of an earlier case.
        int orderId = 0;
        const QJsonArray included = sellTwoAdults(&orderId);
        ASSERT_GT(orderId, 0);
        const QJsonObject answer = commit(orderId, included, 0, c.paymentTypeId, c.hardcopy, c.address, c.ticketManager);
        ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
        EXPECT_EQ(answer["OrderId"].toInt(), orderId);
        EXPECT_EQ(!answer["ClientPrintLineA"].toString().isEmpty(), c.tickets);
        const QString bill = answer["ClientPrintLineB"].toString();
        EXPECT_EQ(!bill.isEmpty(), c.bill);
        if (c.bill) {
            // Two spaces separate the label from 65.00, the sum of the single payment.
            EXPECT_TRUE(bill.contains(QStringLiteral("Totaal  65.00"))) << bill.toStdString();
            EXPECT_TRUE(bill.endsWith(QStringLiteral("<p>")));
        }
        for (const auto &[field, expected] : {std::pair{"ClientProcessByteArray", c.eTickets}, std::pair{"ClientDoc", c.invoice}}) {
            // An absent or empty field decodes to an empty array, which counts as no document.
            const QByteArray pdf = QByteArray::fromBase64(answer[QLatin1String(field)].toString().toLatin1());
            EXPECT_EQ(!pdf.isEmpty(), expected) << field;
            if (expected) {
                EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n")) << field;
                EXPECT_TRUE(pdf.endsWith("%%EOF\n")) << field;
            }
        }
    }
}

// A pass product sold to a visitor becomes that visitor's pass, named in the answer; without a
// visitor, or on a reservation, no pass is made.
TEST_F(FakeCommitPrint, APassProductSoldToAVisitorBecomesTheirPass)
{
    const int visitorId = 501;
    auto sellPass = [&](int *orderId) {
        // Each call sells a new order and turns its first stored line into a product line named
        // Theaterpas, changing server state directly rather than by a request.
        const QJsonArray included = sellTwoAdults(orderId);
        // The demo programme sells its pass products elsewhere; this line stands in for one.
        FakeOrderLine *line = fakeorders::linesOf(server.state(), *orderId).first();
        line->ticketTypeId = 310;
        line->ticketTypeName = QStringLiteral("Theaterpas");
        line->isProduct = true;
        return included;
    };
    auto passesOf = [&] {
        // Returns a copy of visitor 501's passes, or an empty list when no such visitor is stored.
        for (const FakeVisitor &visitor : server.state().visitors) {
            if (visitor.id == visitorId)
                return visitor.passes;
        }
        return QList<FakeVisitorPass>();
    };
    const int passesBefore = passesOf().size();

    int orderId = 0;
    QJsonArray included = sellPass(&orderId);
    QJsonObject answer = commit(orderId, included, visitorId);
    ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
    const int passId = answer["PassId"].toInt();
    EXPECT_GT(passId, 0);
    EXPECT_TRUE(answer["CanPrintTemplatePass"].toBool());
    ASSERT_EQ(passesOf().size(), passesBefore + 1);
    EXPECT_EQ(passesOf().last().id, passId);
    EXPECT_EQ(passesOf().last().title, QStringLiteral("Theaterpas"));

    // orderId is overwritten by each new sale, so each commit settles its own order.
    included = sellPass(&orderId);
    answer = commit(orderId, included, 0);
    EXPECT_EQ(answer["PassId"].toInt(), 0);
    included = sellPass(&orderId);
    answer = commit(orderId, included, visitorId, 7);
    EXPECT_EQ(answer["PassId"].toInt(), 0);
    // Neither the sale without a visitor nor the reservation added a pass; the count is still one
    // above the start.
    EXPECT_EQ(passesOf().size(), passesBefore + 1);
}

} // namespace
