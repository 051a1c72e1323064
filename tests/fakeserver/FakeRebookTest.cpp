/*
 * Drives the fake ticketing server through its raw HTTP endpoints the way the till does. It covers
 * seated lines, rebooks from one order to another, refused rebooks, closed table bookings and the
 * room map's seat states. The FakeRebook fixture finds today's Grand Hall show in SetUp, and its
 * helpers build each request. sell adds lines through AddOrderItem, lines and line read them back
 * through GetOrderDetails, and sent, payment and commit build and send CommitOrder. Some tests
 * also read or change the server's state directly. An order must be sold and then finished before
 * any of its lines can be given back in a rebook.
 */
#include "RawClientFixture.h"

#include "DemoProgramme.h"
#include "DemoResources.h"
#include "FakeMoney.h"
#include "FakeOrders.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QLocale>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <functional>
#include <ostream>

namespace {

using namespace DemoIds;

// Payment type id used both in CommitOrder payments and in direct book-backs.
constexpr int CashPayment = 1;
constexpr int RebookPayment = 11;      // the demo member's RebookPaymenttypeId

// Seated lines, rebooks and closed table bookings, sent as the till sends them. The helpers are
// public so that the tables of cases can prepare orders with them.
class FakeRebook : public RawClientFixture {
public:
    // The demo resources are registered after the base fixture's SetUp, so the server state
    // already exists when they are added.
    void SetUp() override
    {
        RawClientFixture::SetUp();
        registerDemoResources(server);
        // When several shows match today in the Grand Hall, the loop keeps the last one.
        for (const FakeShow &show : server.state().programme.shows) {
            if (show.start.date() == QDate::currentDate() && show.locationId == GrandHall)
                showId = show.id;
        }
        // A fatal failure in SetUp stops the test body from running, so no test sends requests
        // with show id 0.
        ASSERT_NE(showId, 0);
    }

    FakeState &state() { return server.state(); }
    // Dereferences the show without a check, so it relies on SetUp having found showId.
    FakeShow &show() { return *server.state().programme.show(showId); }
    // Ticket type ids are derived from the show id. For show 7 the adult ticket is 701 and the
    // student ticket is 702.
    int adult() const { return showId * 100 + 1; }      // 32,50 in the stalls
    int student() const { return showId * 100 + 2; }    // 24,50 in the stalls

    // Adds the member's bearer token, and a JSON content type only when there is a body. It
    // records a non-fatal failure on any status other than 200. A body that is not a JSON object
    // parses to an empty object, so later lookups read 0, false or empty.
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

    // AddOrderItem of `count` tickets of one type; the order's id (0 when refused).
    int sell(int orderId, int ticketTypeId, int count, const QByteArray &seats = {})
    {
        // The ticket type's price is stored in cents and sent in euros, so 3250 cents goes out as
        // 32.5.
        const QJsonObject item{{"orderId", orderId},
                               {"count", count},
                               {"ticketTypeId", ticketTypeId},
                               {"rankId", RankFirst},
                               {"salePrice", show().ticketType(ticketTypeId)->salePriceCents / 100.0},
                               {"showId", showId}};
        // A default, null seat list is sent as an empty SeatsIdCsv, which asks for an unseated
        // line.
        const QJsonObject answer = ask("POST", QStringLiteral("AddOrderItem"),
                                       {{"TilloraMode", "VerkopenNormaal"}, {"IsWaitingList", "False"},
                                        {"VisitorId", "0"}, {"SeatsIdCsv", seats.isNull() ? QByteArray("") : seats},
                                        {"PromoCodes", ""}},
                                       QJsonDocument(item).toJson(QJsonDocument::Compact));
        EXPECT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
        const QJsonArray lines = answer["orderDetails"].toArray();
        // With orderId 0 the server opens a new order, and its id can only be read back from the
        // first returned line.
        return lines.isEmpty() ? 0 : lines.first()["OrderId"].toInt();
    }

    QJsonArray lines(int orderId)
    {
        return ask("GET", QStringLiteral("GetOrderDetails"), {{"orderId", QByteArray::number(orderId)}})["orderDetails"]
            .toArray();
    }

    // On a miss it records a non-fatal failure and returns an empty object, so the caller's
    // comparisons fail instead of crashing.
    QJsonObject line(int orderId, int orderItemId)
    {
        for (const QJsonValue &row : lines(orderId)) {
            if (row["OrderItemId"].toInt() == orderItemId)
                return row.toObject();
        }
        ADD_FAILURE() << "line " << orderItemId << " not in order " << orderId;
        return {};
    }

    // A line as the till sends it with CommitOrder: its own line as it stands, a rebook line
    // as the till's rebook copy of an earlier line (that line's ids, the price negated).
    static QJsonObject sent(const QJsonObject &row, bool asRebook = false)
    {
        // Only the price changes for a rebook line: an adult line of 32.5 goes out as -32.5 and
        // keeps the earlier order's line and order ids.
        return QJsonObject{{"orderItemId", row["OrderItemId"].toInt()},
                           {"orderId", row["OrderId"].toInt()},
                           {"count", row["Count"].toInt()},
                           {"salePrice", asRebook ? -row["SalePrice"].toDouble() : row["SalePrice"].toDouble()},
                           {"isRebook", asRebook}};
    }

    // The payments travel percent-encoded as JSON in the orderPayments header. The body carries
    // the lines to include.
    QJsonObject commit(int orderId, const QJsonArray &included, const QJsonArray &payments)
    {
        return ask("POST", QStringLiteral("CommitOrder"),
                   {{"tilloraMode", "VerkopenNormaal"}, {"orderId", QByteArray::number(orderId)},
                    {"VisitorId", "0"}, {"visitorName", ""}, {"tilloraName", "Kassa%20Foyer"},
                    {"needHardcopy", "False"}, {"needAddressHardCopy", "False"}, {"sendMail", "False"},
                    {"isTestOrder", "False"}, {"activeShowId", QByteArray::number(showId)},
                    {"accountName", "Mila%20Manager"}, {"sourceIPAddress", "127.0.0.1"},
                    {"orderPayments", QUrl::toPercentEncoding(QString::fromUtf8(
                                          QJsonDocument(payments).toJson(QJsonDocument::Compact)))},
                    {"ticketManagerType", "NoPrinter"}, {"eTicketCulture", "nl-NL"}},
                   QJsonDocument(included).toJson(QJsonDocument::Compact));
    }

    // The amount in whole cents, written as the JSON number the till sends.
    static QJsonObject payment(int paymentTypeId, qint64 cents)
    {
        return {{"externalTypeId", 0}, {"paymentTypeId", paymentTypeId}, {"amount", moneyJson(cents)},
                {"externalRef2", ""}, {"externalRef1", ""}};
    }

    // Commits every line of the order, paid in cash.
    void finish(int orderId)
    {
        // Builds the included lines and their total in the same pass over the order's current
        // lines.
        QJsonArray included;
        qint64 total = 0;
        for (const QJsonValue &row : lines(orderId)) {
            included.append(sent(row.toObject()));
            // The answer's amounts read as their decimal text, never summed as floating point.
            total += amountCents(QString::number(row["SalePrice"].toDouble(), 'g', QLocale::FloatingPointShortest)).value_or(0);
        }
        // A single cash payment equal to the summed line prices settles the order.
        const QJsonObject answer = commit(orderId, included, {payment(CashPayment, total)});
        // A fatal assertion in a helper only returns from the helper, so the calling test carries
        // on after a refused commit.
        ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
    }

    // GetOrderIdFromRebookId answers the order on the other side of a rebook. isBookedBackOrder
    // chooses the direction of the lookup, and a missing field reads 0.
    int rebookLookUp(int orderId, bool isBookedBackOrder)
    {
        return ask("GET", QStringLiteral("GetOrderIdFromRebookId"),
                   {{"orderId", QByteArray::number(orderId)}, {"isBookedBackOrder", isBookedBackOrder ? "True" : "False"}})
            ["OrderId"].toInt();
    }

    // Stays 0 until SetUp finds today's Grand Hall show.
    int showId = 0;
};

// ------------------------------------------------------------------ seats

struct SeatCase {
    const char *description;
    // Sent as SeatsIdCsv. The empty string in the free seating case asks for no seat.
    const char *seatId;
    const char *seat;
    const char *row;
    const char *section;
    int ticketType = 1;      // of the show's ticket types: a seat is sold with a ticket of its rank
};

// The case as the test's name shows it.
void PrintTo(const SeatCase &c, std::ostream *os)
{
    *os << c.description;
}

// Runs every fixture helper once for each SeatCase.
class FakeSeatedLine : public FakeRebook, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(FakeSeatedLine, ComesBackWithItsSeatRowAndSection)
{
    const SeatCase &c = GetParam();
    // The case's ticketType picks one of the show's ticket types through the same id scheme as
    // adult(). The balcony case uses 6.
    const int orderId = sell(0, showId * 100 + c.ticketType, 1, c.seatId);
    const QJsonObject row = lines(orderId).first().toObject();
    // For seat ids the show cannot place, the cases expect the seat field to echo the id and the
    // row and section to be empty.
    EXPECT_EQ(row["RoommapSeat"].toString(), c.seat);
    EXPECT_EQ(row["RoommapRow"].toString(), c.row);
    EXPECT_EQ(row["RoommapSection"].toString(), c.section);
    // HasRoommap is expected true in every case, free seating included.
    EXPECT_TRUE(row["HasRoommap"].toBool());
}

// Test names come from each case's index and description.
INSTANTIATE_TEST_SUITE_P(
    SeatIds, FakeSeatedLine,
    ::testing::Values(SeatCase{"stalls left", "10412", "12", "4", "Parterre links"},
                      SeatCase{"balcony first row", "30107", "7", "1", "Balkon", 6},
                      SeatCase{"section the show lacks", "90412", "90412", "", ""},
                      SeatCase{"row zero", "10012", "10012", "", ""},
                      SeatCase{"free seating", "", "", "", ""}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// The server reads the seats as a list of seat ids; a seat that is no number is no seat of it.
TEST_F(FakeRebook, ASeatThatIsNoNumberIsRefused)
{
    // Sent through send rather than ask, because ask expects status 200 and this request must be
    // refused with 400.
    const HttpAnswer answer = send({"POST", QStringLiteral("AddOrderItem"),
                                    {{"Authorization", "Bearer " + state().member.bearerToken.toUtf8()},
                                     {"Content-Type", "application/json"}, {"TilloraMode", "VerkopenNormaal"},
                                     {"IsWaitingList", "False"}, {"VisitorId", "0"}, {"SeatsIdCsv", "R4S12"},
                                     {"PromoCodes", ""}},
                                    QJsonDocument(QJsonObject{{"orderId", 0}, {"count", 1}, {"ticketTypeId", adult()},
                                                              {"showId", showId}})
                                        .toJson(QJsonDocument::Compact)});
    EXPECT_EQ(answer.status, 400);
    // The refusal must not have opened an order, so order 0 still holds no lines.
    EXPECT_TRUE(fakeorders::linesOf(state(), 0).isEmpty());
}

TEST_F(FakeRebook, SeveralSeatsGoToTheLinesInTheOrderSent)
{
    // A count of two with two seat ids: each line takes one seat, in the order the ids were sent.
    const int orderId = sell(0, adult(), 2, "20305,20306");
    QStringList seats;
    for (const QJsonValue &row : lines(orderId))
        seats << row["RoommapSection"].toString() + "/" + row["RoommapRow"].toString() + "/" + row["RoommapSeat"].toString();
    EXPECT_EQ(seats, QStringList({"Parterre rechts/3/5", "Parterre rechts/3/6"}));
}

// ------------------------------------------------------------------ rebook

TEST_F(FakeRebook, ACommittedRebookLinksBothOrdersAndFreesTheGivenBackPlaces)
{
    const int soldAtStart = show().totalSold();
    // The earlier order holds two adult seats, so one line can be given back while the other is
    // kept.
    const int earlier = sell(0, adult(), 2, "10401,10402");
    finish(earlier);
    const QJsonArray earlierLines = lines(earlier);
    const QJsonObject given = earlierLines.at(0).toObject();
    const QJsonObject kept = earlierLines.at(1).toObject();
    // finish must have sold both places before the rebook starts.
    ASSERT_EQ(show().totalSold(), soldAtStart + 2);

    // The new order: one student ticket. The value of the given-back adult ticket pays for it
    // and the difference goes back in cash.
    const int later = sell(0, student(), 1, "10501");
    const QJsonObject own = lines(later).first().toObject();
    // The money works out as the student ticket's 2450 cents less the 3250 given back, which
    // leaves -800 paid out in cash.
    const QJsonObject answer = commit(later, {sent(own), sent(given, true)},
                                      {payment(RebookPayment, 3250), payment(CashPayment, -800)});
    ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
    EXPECT_EQ(answer["OrderId"].toInt(), later);

    // The places add up: the given-back seat is free again, the new ticket holds its own.
    EXPECT_EQ(show().totalSold(), soldAtStart + 2);

    // The earlier order: the given-back line points at the new order ("Omgeboekt naar"), the
    // other line stands as it was.
    const QJsonObject givenNow = line(earlier, given["OrderItemId"].toInt());
    EXPECT_EQ(givenNow["OrderItemRebookOrderId"].toInt(), later);
    EXPECT_EQ(givenNow["RebookOrderId"].toInt(), later);
    // Given back in the new order's rebook line (a line id, as the till looks it up).
    EXPECT_EQ(givenNow["BookedBackIn"].toInt(), lines(later).at(1).toObject()["OrderItemId"].toInt());
    // Which lines are the till's own rebook lines is the till's to know: no line carries it.
    EXPECT_FALSE(givenNow.contains("IsRebook"));
    // The kept line must compare equal field by field to what it was before the rebook.
    EXPECT_EQ(line(earlier, kept["OrderItemId"].toInt()), kept);

    // The new order: its own line and a rebook line of negative value that carries the given-back seat.
    const QJsonArray laterLines = lines(later);
    ASSERT_EQ(laterLines.size(), 2);
    const QJsonObject rebookLine = laterLines.at(1).toObject();
    EXPECT_FALSE(rebookLine.contains("IsRebook"));
    EXPECT_EQ(rebookLine["Count"].toInt(), 1) << "a count of -1 would read \"Terugboeking van\"";
    // The rebook line carries the negated price of the given-back adult ticket.
    EXPECT_EQ(rebookLine["SalePrice"].toDouble(), -32.50);
    EXPECT_EQ(rebookLine["TicketTypeId"].toInt(), adult());
    EXPECT_EQ(rebookLine["RoommapSeat"].toString(), "1");
    EXPECT_EQ(rebookLine["RoommapRow"].toString(), "4");
    EXPECT_EQ(rebookLine["RebookOrderId"].toInt(), 0) << "the order's link would read \"Omgeboekt naar\"";
    EXPECT_EQ(rebookLine["OrderItemRebookOrderId"].toInt(), 0);
    EXPECT_GT(laterLines.at(0)["SalePrice"].toDouble(), 0);
    int back = 0;
    // An empty result from bookback marks success, as the refused cases use it, so a non-empty one
    // here means the rebook line was refused alone.
    EXPECT_FALSE(fakeorders::bookback(state(), later, {rebookLine["OrderItemId"].toInt()}, CashPayment, 18, &back).isEmpty())
        << "a rebook line is not booked back on its own";

    const QJsonObject laterOrder = ask("GET", QStringLiteral("GetOrderDetails"), {{"orderId", QByteArray::number(later)}});
    // The new order is finished and paid, and its first payment is the rebook payment.
    EXPECT_EQ(laterOrder["orderStatus"].toInt(), 0);
    EXPECT_TRUE(laterOrder["OrderIsPayed"].toBool());
    EXPECT_EQ(laterOrder["paymentDetails"].toArray().first()["PaymentTypeId"].toInt(), RebookPayment);

    // Either side finds the other.
    EXPECT_EQ(rebookLookUp(later, false), earlier) << "\"Omboeking van\"";
    EXPECT_EQ(rebookLookUp(later, true), earlier);
    EXPECT_EQ(rebookLookUp(earlier, false), later);
    EXPECT_EQ(ask("GET", QStringLiteral("GetOrderIdFromDetail"),
                  {{"orderDetailId", QByteArray::number(given["OrderItemId"].toInt())}, {"IsReversed", "True"}})
                  ["OrderId"].toInt(),
              later);
}

TEST_F(FakeRebook, ARebookWithoutNewLinesStartsAnOrderOfItsOwn)
{
    const int earlier = sell(0, adult(), 1);
    finish(earlier);
    const int soldBefore = show().totalSold();
    const QJsonObject given = lines(earlier).first().toObject();

    // Order 0 with only a rebook line makes the server open a new order that holds nothing but
    // that line.
    const QJsonObject answer = commit(0, {sent(given, true)}, {payment(RebookPayment, 3250)});
    ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
    const int later = answer["OrderId"].toInt();
    EXPECT_GT(later, earlier);
    const QJsonArray laterLines = lines(later);
    ASSERT_EQ(laterLines.size(), 1);
    EXPECT_EQ(laterLines.first()["SalePrice"].toDouble(), -32.50);
    // No new place is taken, so giving one back lowers the sold count by one.
    EXPECT_EQ(show().totalSold(), soldBefore - 1);
    EXPECT_EQ(rebookLookUp(later, false), earlier);
    EXPECT_EQ(line(earlier, given["OrderItemId"].toInt())["OrderItemRebookOrderId"].toInt(), later);
}

// What a refused rebook must leave alone: both orders' lines, the new order still open, the places.
struct Snapshot {
    // Every field is compared through the defaulted operator==, so any change to lines, status or
    // sold count fails the test.
    QJsonArray earlierLines;
    QJsonArray laterLines;
    int laterStatus = 0;
    int sold = 0;
    bool operator==(const Snapshot &) const = default;
};

struct RefusedCase {
    // Names the case in test names and output.
    const char *description;
    // Prepares the earlier order and answers the rebook lines to send with the later one.
    std::function<QJsonArray(FakeRebook &, int earlier)> rebookLines;
};

// The case as the test's name shows it.
void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.description;
}

class FakeRefusedRebook : public FakeRebook, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(FakeRefusedRebook, IsRefusedAndChangesNothing)
{
    const int earlier = sell(0, adult(), 2);
    finish(earlier);
    // The case prepares its lines before the later order is sold, so any orders it opens come
    // between the two.
    const QJsonArray rebookLines = GetParam().rebookLines(*this, earlier);
    const int later = sell(0, student(), 1);
    QJsonArray included{sent(lines(later).first().toObject())};
    for (const QJsonValue &rebook : rebookLines)
        included.append(rebook);

    // Reads both orders' lines, the later order's status and the sold count, fresh on each call.
    auto snapshot = [&] {
        const QJsonObject order = ask("GET", QStringLiteral("GetOrderDetails"), {{"orderId", QByteArray::number(later)}});
        return Snapshot{lines(earlier), order["orderDetails"].toArray(), order["orderStatus"].toInt(), show().totalSold()};
    };
    const Snapshot before = snapshot();
    // Commits the later order's own line together with the case's rebook lines, paid with a rebook
    // payment.
    const QJsonObject answer = commit(later, included, {payment(RebookPayment, 3250)});
    EXPECT_TRUE(answer["hasError"].toBool());
    EXPECT_FALSE(answer["message"].toString().isEmpty());
    EXPECT_TRUE(snapshot() == before);
    // The later order's status before the commit, which the test expects to read 3.
    EXPECT_EQ(before.laterStatus, 3);
}

// The first of these lines, sent as a rebook line.
QJsonArray firstAsRebook(const QJsonArray &lines)
{
    // Turns only the first line into a rebook line. The other lines of the order are not sent.
    return {FakeRebook::sent(lines.first().toObject(), true)};
}

INSTANTIATE_TEST_SUITE_P(
    Rebooks, FakeRefusedRebook,
    ::testing::Values(
        RefusedCase{"line already rebooked",
                    [](FakeRebook &f, int earlier) {
                        // A first order takes the line in a successful rebook, and the same rebook
                        // line is then handed back to be sent a second time.
                        const QJsonArray rebook = firstAsRebook(f.lines(earlier));
                        const int first = f.sell(0, f.adult(), 1);
                        const QJsonObject answer = f.commit(first, {FakeRebook::sent(f.lines(first).first().toObject()), rebook.first()},
                                                            {FakeRebook::payment(RebookPayment, 3250)});
                        EXPECT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
                        return rebook;
                    }},
        RefusedCase{"line booked back",
                    [](FakeRebook &f, int earlier) {
                        // The line is booked back directly in the server state before the rebook
                        // tries it.
                        const QJsonArray rebook = firstAsRebook(f.lines(earlier));
                        int back = 0;
                        EXPECT_TRUE(fakeorders::bookback(f.state(), earlier, {rebook.first()["orderItemId"].toInt()}, CashPayment, 18, &back)
                                        .isEmpty());
                        return rebook;
                    }},
        RefusedCase{"same line twice",
                    [](FakeRebook &f, int earlier) {
                        // The one line appears twice in a single commit.
                        const QJsonArray rebook = firstAsRebook(f.lines(earlier));
                        return QJsonArray{rebook.first(), rebook.first()};
                    }},
        RefusedCase{"line of an open order",
                    [](FakeRebook &f, int) { return firstAsRebook(f.lines(f.sell(0, f.adult(), 1))); }},
        RefusedCase{"line named with another order",
                    [](FakeRebook &f, int earlier) {
                        // The line's item id still belongs to the earlier order, but it is sent
                        // with another order id. An earlier order 5 becomes 1005.
                        QJsonObject line = firstAsRebook(f.lines(earlier)).first().toObject();
                        line["orderId"] = earlier + 1000;
                        return QJsonArray{line};
                    }},
        RefusedCase{"negative line of a book-back",
                    [](FakeRebook &f, int earlier) {
                        // Books back the earlier order's last line. back receives the book-back
                        // order, whose first line is then offered as the rebook.
                        int back = 0;
                        EXPECT_TRUE(fakeorders::bookback(f.state(), earlier, {f.lines(earlier).last()["OrderItemId"].toInt()},
                                                         CashPayment, 18, &back)
                                        .isEmpty());
                        return firstAsRebook(f.lines(back));
                    }}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// ------------------------------------------------------------------ table bookings

TEST_F(FakeRebook, AClosedTableBookingKeepsItsTablesAndReadsStatusC)
{
    const int orderId = sell(0, adult(), 1);
    // Puts a table directly on the order in the server state, since the test sends no request that
    // books one.
    fakeorders::findOrder(state(), orderId)->horecaTables = {{3, "Tafel 3", 4, 1}};
    const QJsonObject answer = commit(orderId, {sent(lines(orderId).first().toObject())}, {payment(7, 0)});
    ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
    auto details = [&] { return ask("GET", QStringLiteral("GetOrderDetails"), {{"orderId", QByteArray::number(orderId)}}); };
    // Once committed, the table booking's order reads status "2".
    EXPECT_EQ(details()["orderInfo"].toArray().first()["Status"].toString(), "2");

    const QJsonObject released = ask("GET", QStringLiteral("DeleteOrderFromHorecaTableOrders"),
                                     {{"OrderId", QByteArray::number(orderId)}});
    ASSERT_FALSE(released["hasError"].toBool());
    // Releasing the booking empties the order's table list in the server state.
    EXPECT_TRUE(server.state().orders.order(orderId)->horecaTables.isEmpty()) << "the table is free again";
    const QJsonObject after = details();
    // After release the status reads "c", yet the details still report the table under its name.
    EXPECT_EQ(after["orderInfo"].toArray().first()["Status"].toString(), "c");
    ASSERT_EQ(after["horecaTables"].toArray().size(), 1);
    EXPECT_EQ(after["horecaTables"].toArray().first()["TableName"].toString(), "Tafel 3");
}

} // namespace

// ------------------------------------------------------------------ room map seats

namespace {

// The Id arrives as a JSON number, read as a double and cast back to the seat id. A seat missing
// from the answer reads "absent".
QString seatStatus(const QJsonObject &answer, qint64 seatId)
{
    for (const QJsonValue &row : answer["seats"].toArray()) {
        if (qint64(row["Id"].toDouble()) == seatId)
            return row["Status"].toString();
    }
    return QStringLiteral("absent");
}

class FakeRoommapSeats : public FakeRebook {
public:
    // A rank or section of -1 is sent as it stands, and the tests read it as asking for every
    // seat.
    QJsonObject seats(int rankId = -1, int sectionId = -1)
    {
        return ask("GET", QStringLiteral("GetSeats"),
                   {{"showId", QByteArray::number(showId)}, {"rankId", QByteArray::number(rankId)},
                    {"sectionId", QByteArray::number(sectionId)}});
    }
    // The plan's own state of two seats, so the demo's earlier sales do not stand in the way.
    void freeSeats(std::initializer_list<qint64> ids)
    {
        // The plan's seats are set to "0" directly in the server state, whatever earlier demo
        // sales left there.
        FakeSeatPlan *plan = fakeseats::planOf(state(), showId);
        ASSERT_NE(plan, nullptr);
        for (qint64 id : ids)
            plan->seat(id)->status = QStringLiteral("0");
    }
};

TEST_F(FakeRoommapSeats, SeatsFollowTheOrdersAcrossOrders)
{
    // freeSeats asserts inside a helper, whose fatal failure only ends the helper, so the test
    // checks for it here.
    ASSERT_NO_FATAL_FAILURE(freeSeats({10305, 10306}));
    EXPECT_EQ(seatStatus(seats(), 10305), QStringLiteral("0"));

    // Selling the seat into an open order holds it, and the test expects status "L".
    const int first = sell(0, adult(), 1, "10305");
    EXPECT_EQ(seatStatus(seats(), 10305), QStringLiteral("L")) << "held for the open order";

    // Another order cannot take it, and the refusal adds no line.
    const QJsonObject refused = ask("POST", QStringLiteral("AddOrderItem"),
                                    {{"TilloraMode", "VerkopenNormaal"}, {"IsWaitingList", "False"}, {"VisitorId", "0"},
                                     {"SeatsIdCsv", "10305"}, {"PromoCodes", ""}},
                                    QJsonDocument(QJsonObject{{"orderId", 0}, {"count", 1}, {"ticketTypeId", adult()},
                                                              {"rankId", RankFirst}, {"salePrice", 32.5}, {"showId", showId}})
                                        .toJson(QJsonDocument::Compact));
    // The held seat cannot be sold into a second order.
    EXPECT_TRUE(refused["hasError"].toBool());

    finish(first);
    const QJsonObject after = seats();
    // Finishing the order turns the hold into a sale, and the seat then names its order and cash
    // payment.
    EXPECT_EQ(seatStatus(after, 10305), QStringLiteral("1")) << "sold once the order is finished";
    for (const QJsonValue &row : after["seats"].toArray()) {
        if (qint64(row["Id"].toDouble()) == 10305) {
            EXPECT_EQ(row["orderId"].toInt(), first);
            EXPECT_EQ(row["paymentIds"].toString(), QString::number(CashPayment));
        }
    }

    // A second order locks the next seat for its seatless line, then gives it back.
    const int second = sell(0, adult(), 1);
    // LockSeats holds 10306 for the second order's seatless line, and the answer carries both the
    // seats and the order's lines.
    const QJsonObject locked = ask("GET", QStringLiteral("LockSeats"),
                                   {{"showId", QByteArray::number(showId)}, {"orderId", QByteArray::number(second)},
                                    {"rankId", "-1"}, {"seatsIdCsv", "10306"}});
    EXPECT_FALSE(locked["hasError"].toBool()) << locked["message"].toString().toStdString();
    EXPECT_EQ(seatStatus(locked, 10306), QStringLiteral("L"));
    // The locked seat is written onto the line, which now reads seat "6".
    EXPECT_EQ(locked["orderDetails"].toArray().first()["RoommapSeat"].toString(), QStringLiteral("6"));
    // UnlockSeats frees only the second order's hold. The sold seat stays "1".
    const QJsonObject unlocked = ask("GET", QStringLiteral("UnlockSeats"),
                                     {{"showId", QByteArray::number(showId)}, {"orderId", QByteArray::number(second)},
                                      {"rankId", "-1"}});
    EXPECT_EQ(seatStatus(unlocked, 10306), QStringLiteral("0"));
    EXPECT_EQ(seatStatus(unlocked, 10305), QStringLiteral("1"));
}

TEST_F(FakeRoommapSeats, RanksAndSectionsNarrowTheAnswer)
{
    const QJsonArray all = seats()["seats"].toArray();
    EXPECT_EQ(all.size(), 1887);
    int ghosts = 0;
    // Filtering by the second rank still returns the first rank's seats, each marked "G", rather
    // than dropping them.
    for (const QJsonValue &row : seats(RankSecond)["seats"].toArray()) {
        if (row["rankId"].toInt() == RankFirst) {
            EXPECT_EQ(row["Status"].toString(), QStringLiteral("G"));
            ++ghosts;
        }
    }
    EXPECT_EQ(ghosts, 12 * 48 + 24) << "the first rank's seats and edges, outlined";
    // Section 3 narrows the answer to fewer seats than the full plan.
    const QJsonArray balcony = seats(-1, 3)["seats"].toArray();
    EXPECT_EQ(balcony.size(), 16 * 49);
}

} // namespace
