/*
 * Tests how the fake server changes the ticket type of an order line, and which
 * characteristic-bound ticket types it offers. Orders are made, committed, booked back and
 * discarded directly on the fake's state through the fakeorders functions. Every effect is then
 * read back over HTTP through ShowStatus and GetOrderDetails, as the till would see it. The
 * fixture picks today's grand-hall show in SetUp. Every ticket type id is built as showId * 100
 * plus an offset, so the same offsets hold on whichever show is chosen.
 */
#include "RawClientFixture.h"

#include "DemoLoginData.h"
#include "DemoProgramme.h"
#include "DemoResources.h"
#include "FakeMoney.h"
#include "FakeOrders.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace DemoIds;

// The demo's ticket types of a grand-hall show, by their place in the show's id range.
enum TypeOffset : int {
    // typeId adds these offsets to showId * 100; for show 42, Adult is 4201 and Drink is 4220.
    Adult = 1,           // 1e rang, Parterre
    Student = 2,         // 1e rang, Parterre
    Wheelchair = 4,      // 1e rang, Rolstoelplaatsen
    BalconyAdult = 6,    // 2e rang, Balkon
    SpringPromo = 10,    // unlocked by characteristic 7
    VipPromo = 11,       // unlocked by characteristic 8
    Drink = 20,          // a product
};

// Places taken (sold, locked by an open order or reserved) by (rank, capacity group), as
// "ShowStatus" reports them.
using SoldCounts = std::map<std::pair<int, int>, int>;

class FakeTicketTypeChange : public RawClientFixture {
protected:
    void SetUp() override
    {
        RawClientFixture::SetUp();
        // The demo resources are registered only after the base SetUp, on the server it prepared,
        // and before the programme is searched.
        registerDemoResources(server);
        // Today's grand-hall evening: 62% sold, places left in every group.
        for (const FakeShow &show : server.state().programme.shows) {
            if (show.start.date() == QDate::currentDate() && show.locationId == GrandHall)
                showId = show.id;
        }
        ASSERT_NE(showId, 0);
    }

    FakeShow &show() { return *server.state().programme.show(showId); }
    int typeId(int offset) const { return showId * 100 + offset; }

    // Every call must answer 200. Refusals by the order logic arrive as hasError inside a 200
    // answer, so a non-200 status here is a failure. A body that is no JSON object gives an empty
    // object.
    QJsonObject ask(const QString &resource, QList<HttpHeader> headers)
    {
        headers.append(HttpHeader("Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()));
        const HttpAnswer answer = get(resource, headers);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return QJsonDocument::fromJson(answer.body).object();
    }

    QJsonObject changeType(int orderId, int orderItemId, int ticketTypeId, bool isTicket = true)
    {
        const FakeTicketType *type = show().ticketType(ticketTypeId);
        // The sale price sent is the target type's own price. A type the show does not know falls
        // back to 1000 cents.
        const QByteArray price = amountText(type ? type->salePriceCents : 1000).toUtf8();
        return ask(QStringLiteral("OrderItemUpdateTicketType"),
                   {{"orderId", QByteArray::number(orderId)},
                    {"orderItemId", QByteArray::number(orderItemId)},
                    {"ticketTypeId", QByteArray::number(ticketTypeId)},
                    {"salePrice", price},
                    {"bookingPrice", "1.00"},
                    {"externalType", "0"},
                    {"externalRef1", ""},
                    {"externalRef2", ""},
                    {"isTicket", isTicket ? "True" : "False"},
                    {"ForcedKenmerkIds", ""}});
    }

    // One item of the type, sold as the till's AddOrderItem would; the order's id.
    int sell(int ticketTypeId, fakeorders::AddItem item = {})
    {
        // Count, show, type and price are always overwritten. The caller's other fields are kept:
        // an orderId adds the item to an existing order, and visitor, seats and isShopProduct pass
        // through.
        item.count = 1;
        item.showId = showId;
        item.ticketTypeId = ticketTypeId;
        item.salePriceCents = show().ticketType(ticketTypeId)->salePriceCents;
        int orderId = 0;
        const QString refusal = fakeorders::addItem(server.state(), item, &orderId);
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        return orderId;
    }

    int lastLineOf(int orderId)
    {
        const QList<FakeOrderLine *> lines = fakeorders::linesOf(server.state(), orderId);
        // This is the line just sold when it is the last one linesOf returns. An order without
        // lines gives 0.
        return lines.isEmpty() ? 0 : lines.last()->orderItemId;
    }

    void finish(int orderId, int paymentTypeId)
    {
        fakeorders::Commit commit;
        commit.orderId = orderId;
        // The single payment of 10000 cents uses the given type; the tests pass 7 for a
        // reservation and 1 otherwise. Callers wrap this in ASSERT_NO_FATAL_FAILURE because the
        // ASSERT only leaves this helper.
        commit.payments = {{paymentTypeId, 10000, 0, {}, {}}};
        int status = 0;
        const QString refusal = fakeorders::commitOrder(server.state(), commit, &status);
        ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }

    SoldCounts soldCounts()
    {
        SoldCounts counts;
        const QJsonObject status = ask(QStringLiteral("ShowStatus"), {{"ShowId", QByteArray::number(showId)},
                                                                      {"VisitorId", "0"},
                                                                      {"ForcedKenmerkIds", ""}});
        // Sold, locked and reserved are summed, so a place moving between those states does not
        // change the count. Only the group it is counted in does.
        for (const QJsonValue &row : status.value("capacitiesAvailable").toArray())
            counts[{row["rankId"].toInt(), row["capacityGroupId"].toInt()}] =
                row["sold"].toInt() + row["locked"].toInt() + row["reserved"].toInt();
        return counts;
    }

    QJsonArray orderLines(int orderId)
    {
        return ask(QStringLiteral("GetOrderDetails"), {{"orderId", QByteArray::number(orderId)}})
            .value("orderDetails")
            .toArray();
    }

    void fillGroup(int rankId, int groupId)
    {
        FakeCapacity *capacity = show().capacity(rankId, groupId);
        ASSERT_NE(capacity, nullptr);
        // This writes the state directly. Places already locked or reserved count toward the full
        // group, so a line holding a place keeps it.
        capacity->sold = capacity->capacity - capacity->locked - capacity->reserved;
    }

    int showId = 0;
};

// ------------------------------------------------------------------ the place follows the type

struct MoveCase {
    const char *description;
    int fromType;
    // The line is sold without taking a place.
    bool unlimited;  // sold without taking a place
    int toType;
    bool isTicket;
    // toGroup is read only when toRank is positive.
    int toRank;      // 0: the new type holds no place
    int toGroup;
};

void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.description; }

class TicketTypeChangePlaces : public FakeTicketTypeChange, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(TicketTypeChangePlaces, ThePlaceMovesWithTheTypeAndADeleteGivesItBackThere)
{
    const MoveCase &c = GetParam();
    const SoldCounts before = soldCounts();
    fakeorders::AddItem item;
    item.capacityIsUnlimited = c.unlimited;
    const int orderId = sell(typeId(c.fromType), item);
    const int line = lastLineOf(orderId);

    const QJsonObject answer = changeType(orderId, line, typeId(c.toType), c.isTicket);
    ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();

    SoldCounts expected = before;
    // The expectation is before plus one at the new place. For example, Adult to Wheelchair adds 1
    // to (RankFirst, GroupWheelchair) and nothing to the stalls, so the place the Adult line held
    // was released.
    if (c.toRank > 0)
        ++expected[{c.toRank, c.toGroup}];
    EXPECT_EQ(soldCounts(), expected);

    // The place goes back where the line holds it now: no group stays sold for a line that is gone.
    ASSERT_TRUE(fakeorders::discardOrderItems(server.state(), orderId, {line}).isEmpty());
    EXPECT_EQ(soldCounts(), before);
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, TicketTypeChangePlaces,
    ::testing::Values(MoveCase{"within its own group", Adult, false, Student, true, RankFirst, GroupStalls},
                      MoveCase{"to the wheelchair places", Adult, false, Wheelchair, true, RankFirst, GroupWheelchair},
                      MoveCase{"to another rank", Adult, false, BalconyAdult, true, RankSecond, GroupBalcony},
                      MoveCase{"to a product, which holds none", Adult, false, Drink, false, 0, 0},
                      MoveCase{"a product becoming a ticket", Drink, false, Wheelchair, true, RankFirst, GroupWheelchair},
                      MoveCase{"sold without a place stays without", Adult, true, Wheelchair, true, 0, 0}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST_F(FakeTicketTypeChange, AFullGroupRefusesTheChangeAndNothingChanges)
{
    fillGroup(RankFirst, GroupWheelchair);
    const int orderId = sell(typeId(Adult));
    const int line = lastLineOf(orderId);
    const SoldCounts counts = soldCounts();
    const QJsonArray lines = orderLines(orderId);

    const QJsonObject answer = changeType(orderId, line, typeId(Wheelchair));
    EXPECT_TRUE(answer["hasError"].toBool());
    // The whole change is refused, and neither the counts nor the order's lines may move.
    EXPECT_EQ(answer["message"].toString(), "Er is geen plaats meer vrij in Rolstoelplaatsen.");
    EXPECT_EQ(soldCounts(), counts);
    EXPECT_EQ(orderLines(orderId), lines);

    // A full group still lets a line change type inside it: the line keeps its own place.
    fillGroup(RankFirst, GroupStalls);
    const SoldCounts full = soldCounts();
    const QJsonObject inside = changeType(orderId, line, typeId(Student));
    EXPECT_FALSE(inside["hasError"].toBool()) << inside["message"].toString().toStdString();
    EXPECT_EQ(soldCounts(), full);
}

// ------------------------------------------------------------------ lines that are no longer open

enum class Closed { Finished, Reservation, BookedBackLine, LineOfTheBookBack };

struct ClosedCase {
    const char *description;
    Closed closed;
};

void PrintTo(const ClosedCase &c, std::ostream *os) { *os << c.description; }

class TicketTypeChangeClosed : public FakeTicketTypeChange, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(TicketTypeChangeClosed, IsRefusedAndChangesNothing)
{
    int orderId = sell(typeId(Adult));
    int line = lastLineOf(orderId);
    const int originalOrderId = orderId;
    // A reservation is closed by a payment of type 7; every other case is paid with type 1.
    ASSERT_NO_FATAL_FAILURE(finish(orderId, GetParam().closed == Closed::Reservation ? 7 : 1));
    if (GetParam().closed == Closed::BookedBackLine || GetParam().closed == Closed::LineOfTheBookBack) {
        int bookbackOrderId = 0;
        // The line is booked back into a new order, whose id comes back in bookbackOrderId.
        ASSERT_TRUE(fakeorders::bookback(server.state(), orderId, {line}, 1, 18, &bookbackOrderId).isEmpty());
        // This case tries the change on the book-back order's own last line instead of the
        // original line.
        if (GetParam().closed == Closed::LineOfTheBookBack) {
            orderId = bookbackOrderId;
            line = lastLineOf(bookbackOrderId);
        }
    }
    const SoldCounts counts = soldCounts();
    const QJsonArray lines = orderLines(orderId);
    const QJsonArray originalLines = orderLines(originalOrderId);

    const QJsonObject answer = changeType(orderId, line, typeId(Wheelchair));
    EXPECT_TRUE(answer["hasError"].toBool());
    // A finished order or reservation is named by its order id in the message. Both book-back
    // cases are named by the line id.
    const QString expected =
        GetParam().closed == Closed::Finished || GetParam().closed == Closed::Reservation
            ? QStringLiteral("De bestelling %1 is al afgerond; de kaartsoort kan niet meer worden gewijzigd.").arg(orderId)
            : QStringLiteral("Orderregel %1 is teruggeboekt; de kaartsoort kan niet meer worden gewijzigd.").arg(line);
    EXPECT_EQ(answer["message"].toString(), expected);
    EXPECT_EQ(soldCounts(), counts);
    EXPECT_EQ(orderLines(orderId), lines);
    // The original order is checked as well, so a change aimed at the book-back order cannot alter
    // the order it came from.
    EXPECT_EQ(orderLines(originalOrderId), originalLines);
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, TicketTypeChangeClosed,
    ::testing::Values(ClosedCase{"finished order", Closed::Finished},
                      ClosedCase{"reservation", Closed::Reservation},
                      ClosedCase{"booked-back line", Closed::BookedBackLine},
                      ClosedCase{"line of the book-back order", Closed::LineOfTheBookBack}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// ------------------------------------------------------------------ the answer

TEST_F(FakeTicketTypeChange, TheAnswerHoldsTheLinesExactlyAsGetOrderDetailsWritesThem)
{
    fakeorders::AddItem ticket;
    ticket.visitorId = DemoHistoryVisitorId;
    ticket.extraInfo = QStringLiteral("Aan het gangpad");
    ticket.seats = {QStringLiteral("R4S12")};
    ticket.revenueType = 2;
    ticket.discountedDealId = 3;
    const int orderId = sell(typeId(Adult), ticket);
    const int line = lastLineOf(orderId);
    fakeorders::AddItem drink;
    drink.orderId = orderId;
    drink.isShopProduct = true;
    sell(typeId(Drink), drink);
    // The two updates are applied in this order, so the line is both scanned and taken before its
    // type changes.
    ASSERT_TRUE(fakeorders::ticketUpdate(server.state(), orderId, {line}, 1).isEmpty());  // scanned
    ASSERT_TRUE(fakeorders::ticketUpdate(server.state(), orderId, {line}, 4).isEmpty());  // taken

    const QJsonObject answer = changeType(orderId, line, typeId(Student));
    ASSERT_FALSE(answer["hasError"].toBool()) << answer["message"].toString().toStdString();
    const QJsonArray changed = answer["orderDetails"].toArray();
    // The change's answer must equal a later GetOrderDetails exactly, row for row and field for
    // field.
    EXPECT_EQ(changed, orderLines(orderId));

    // What a bare line would have lost: the visitor, the ticket's state, its seat and barcode.
    ASSERT_EQ(changed.size(), 2);
    const QJsonObject first = changed.at(0).toObject();
    EXPECT_EQ(first["TicketTypeId"].toInt(), typeId(Student));
    EXPECT_EQ(first["VistorId"].toInt(), DemoHistoryVisitorId);
    EXPECT_EQ(first["TicketScanStatus"].toString(), "J");
    EXPECT_TRUE(first["TicketTaken"].toBool());
    EXPECT_EQ(first["RoommapSeat"].toString(), "R4S12");
    EXPECT_EQ(first["ExtraInfo"].toString(), "Aan het gangpad");
    EXPECT_EQ(first["RevenueType"].toInt(), 2);
    EXPECT_FALSE(first["Barcode"].toString().isEmpty());
    EXPECT_TRUE(changed.at(1).toObject()["IsShopProduct"].toBool());
}

// ------------------------------------------------------------------ types bound to a characteristic

struct KenmerkCase {
    const char *description;
    // nullptr leaves the header out; an empty string sends it empty.
    const char *forcedKenmerkIds;   // null: the header is not sent
    std::vector<int> unlocked;
    // When true, the test expects 400 from both routes and skips the comparison of lists.
    bool refused = false;           // the server cannot read the header
};

void PrintTo(const KenmerkCase &c, std::ostream *os) { *os << c.description; }

class CharacteristicTicketTypes : public FakeTicketTypeChange, public ::testing::WithParamInterface<KenmerkCase> {};

TEST_P(CharacteristicTicketTypes, AreOfferedOnlyWhenTheTillNamesTheirCharacteristic)
{
    const KenmerkCase &c = GetParam();
    QList<HttpHeader> headers{{"ShowId", QByteArray::number(showId)}, {"VisitorId", "0"}};
    // This status is taken with an empty header, as the reference for everything except the list
    // of types.
    const QJsonObject plainStatus = ask(QStringLiteral("ShowStatus"), headers + QList<HttpHeader>{{"ForcedKenmerkIds", ""}});
    if (c.forcedKenmerkIds)
        headers.append(HttpHeader("ForcedKenmerkIds", c.forcedKenmerkIds));
    if (c.refused) {
        // get is called directly because ask expects 200, so the bearer token is added here by
        // hand.
        headers.append(HttpHeader("Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()));
        for (const QString &resource : {QStringLiteral("ShowStatus"), QStringLiteral("TicketTypes")})
            EXPECT_EQ(get(resource, headers).status, 400) << resource.toStdString();
        return;
    }

    QList<int> expected;
    for (const FakeTicketType &type : show().ticketTypes) {
        // Subtracting showId * 100 turns the type id back into its offset. A type is expected when
        // it has no characteristic (kenmerkId 0) or when its offset is unlocked, in the order of
        // show().ticketTypes.
        const bool unlocked = std::find(c.unlocked.begin(), c.unlocked.end(), type.id - showId * 100) != c.unlocked.end();
        if (type.kenmerkId == 0 || unlocked)
            expected << type.id;
    }
    auto idsOf = [](const QJsonObject &answer) {
        QList<int> ids;
        for (const QJsonValue &row : answer.value("ticketTypes").toArray())
            ids << row["TicketTypeId"].toInt();
        return ids;
    };
    QJsonObject status = ask(QStringLiteral("ShowStatus"), headers);
    EXPECT_EQ(idsOf(status), expected);
    EXPECT_EQ(idsOf(ask(QStringLiteral("TicketTypes"), headers)), expected);

    // Everything but the list of types answers as without the header.
    status.remove("ticketTypes");
    QJsonObject plain = plainStatus;
    plain.remove("ticketTypes");
    EXPECT_EQ(status, plain);
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, CharacteristicTicketTypes,
    ::testing::Values(KenmerkCase{"no header", nullptr, {}, true},
                      KenmerkCase{"empty", "", {}},
                      KenmerkCase{"the spring code", "7", {SpringPromo}},
                      KenmerkCase{"both codes in any order", "8,7", {SpringPromo, VipPromo}},
                      KenmerkCase{"blanks and a characteristic without types", " 9 , 8 ", {VipPromo}},
                      KenmerkCase{"no partial match", "70,78", {}},
                      KenmerkCase{"a part that is no id", "x,7", {}, true}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST_F(FakeTicketTypeChange, TheDemoCodesCarryTheCharacteristicsOfTheBoundTypes)
{
    // Otherwise the promo path could not be walked end to end against the demo.
    QList<int> codeKenmerkIds;
    for (const FakePromoCode &code : server.state().promoCodes)
        codeKenmerkIds << code.kenmerkId;
    int bound = 0;
    for (const FakeTicketType &type : show().ticketTypes) {
        if (type.kenmerkId == 0)
            continue;
        ++bound;
        EXPECT_TRUE(codeKenmerkIds.contains(type.kenmerkId)) << type.name.toStdString();
    }
    // Exactly two types are bound (SpringPromo and VipPromo), and each bound type's characteristic
    // must appear on at least one promo code.
    EXPECT_EQ(bound, 2);
}

} // namespace
