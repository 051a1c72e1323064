/*
 * Pins the whole AddOrderItem answer byte for byte. SetUp adds the demo resources, raises the
 * order and line counters, and adds an evening show and a matinee with known ticket types. The
 * test adds two adults and a booklet to a new evening order, then backdates those lines and sets a
 * note on the order. Finally it adds a student ticket for the matinee and compares the full
 * answer. The newest line's time comes from the wall clock, so it is swapped for "@NOW@" before
 * the comparison. A second test checks serverDateText against QDateTime::toString across dates,
 * times and time specs.
 */
#include "RawClientFixture.h"

#include "DemoResources.h"
#include "FakeOrders.h"
#include "FakeState.h"
#include "ServerDates.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// The whole answer to an add, byte for byte, for an order over two shows with lines made at
// different moments: the till's parser and the tests that read answers as text depend on the
// member order, the number and date texts and the escapes staying exactly as they are.
class FakeAddAnswer : public RawClientFixture {
protected:
    void SetUp() override
    {
        RawClientFixture::SetUp();
        registerDemoResources(server);
        FakeState &state = server.state();
        // Ids above any the demo seeds, so the answer does not follow the demo's data.
        state.orders.lastOrderId = 900000;
        // With these counters the new order is 900001 and its lines start at 5000001, which is
        // what the test asserts and what expectedBody holds.
        state.orders.lastOrderItemId = 5000000;

        FakeShow evening;
        evening.id = 9101;
        // The title has a non-ASCII letter, quotes and a backslash. In the answer "é" stays as it
        // is, while the quotes and backslash are escaped.
        evening.title = QStringLiteral("Caf\u00e9 \"De Zaal\" \\ deel 1");
        // A time with no zone, written as its wall clock plus "Z": "2026-12-24T20:00:00.000Z".
        evening.start = QDateTime(QDate(2026, 12, 24), QTime(20, 0));
        evening.location = QStringLiteral("Grote Zaal");
        evening.minutesBlockagePrinting = 15;
        evening.ranks = {{1, QStringLiteral("1e rang"), 1}};
        evening.capacities = {{1, 1, QStringLiteral("Parterre"), 100, 2, 3, 40}};
        FakeTicketType adult;
        adult.id = 910101;
        adult.name = QStringLiteral("Volwassene");
        // The cents come out as units in each adult row: 3250 gives SalePrice 32.5, 150 gives
        // BookingPrice 1.5, and 564 gives VAT 5.64.
        adult.salePriceCents = 3250;
        adult.bookingPriceCents = 150;
        adult.taxCents = 564;
        adult.rankId = 1;
        adult.capacityGroupId = 1;
        // The booklet has no rank, group or booking price; its row reads IsProduct true,
        // PriceIsEditable true, RankId 0 and BookingPrice 0.
        FakeTicketType booklet;
        booklet.id = 910102;
        booklet.name = QStringLiteral("Programmaboekje");
        booklet.salePriceCents = 1250;
        booklet.taxCents = 105;
        booklet.prio = 2;
        evening.ticketTypes = {adult, booklet};

        FakeShow matinee;
        matinee.id = 9102;
        matinee.title = QStringLiteral("Matinee");
        // Seconds and milliseconds are set so that the date text must carry them:
        // "2027-01-02T14:30:15.250Z".
        matinee.start = QDateTime(QDate(2027, 1, 2), QTime(14, 30, 15, 250));
        matinee.location = QStringLiteral("Kleine Zaal");
        matinee.ranks = {{2, QStringLiteral("Balkon"), 2}};
        // This is the only capacity group in the answer's capacitiesAvailable, the matinee's,
        // which is the show of the last add.
        matinee.capacities = {{2, 3, QStringLiteral("Balkon"), 50, 0, 0, 7}};
        FakeTicketType student;
        student.id = 910201;
        student.name = QStringLiteral("Student");
        student.salePriceCents = 2450;
        student.bookingPriceCents = 105;
        student.taxCents = 425;
        student.rankId = 2;
        student.capacityGroupId = 3;
        matinee.ticketTypes = {student};

        state.programme.shows << evening << matinee;
    }

    // The item sends rankId 0 and salePrice 0, yet the answer's prices come from the ticket type
    // (SalePrice 32.5 for the adult). extraInfo reappears as the row's ExtraInfo.
    HttpAnswer add(int orderId, int showId, int ticketTypeId, int count, const QString &extraInfo = {})
    {
        const QJsonObject item{{"orderId", orderId}, {"count", count}, {"ticketTypeId", ticketTypeId},
                               {"rankId", 0}, {"salePrice", 0}, {"showId", showId}, {"extraInfo", extraInfo}};
        return send({"POST", QStringLiteral("AddOrderItem"),
                     {{"Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()},
                      {"Content-Type", "application/json"}, {"TilloraMode", "VerkopenNormaal"},
                      {"IsWaitingList", "False"}, {"VisitorId", "0"}, {"SeatsIdCsv", ""}, {"PromoCodes", ""}},
                     QJsonDocument(item).toJson(QJsonDocument::Compact)});
    }
};

// The answer as the server has always written it; "@NOW@" stands for the moment of the newest
// line.
std::string expectedBody()
{
    // Rows appear in the order the lines were made, and members within a row are sorted by name,
    // so capitalised names come before "discountedDealId" and "orderStatus". "€" is written as it
    // is, while newline, tab and quotes are escaped.
    return
        R"({"hasMessage":false,"confirmationMessage":"","hasError":false,"notification":4,"message":"",)"
        R"("capacitiesAvailable":[{"capacity":50,"capacityGroupId":3,"capacityGroupname":"Balkon",)"
        R"("locked":1,"rankId":2,"rankSortorder":2,"rankname":"Balkon","reserved":0,"sold":7}],)"
        R"("horecaTables":[],"orderDetails":[{"Barcode":"200005000001","BookedBackIn":0,"BookingPrice":1.5,)"
        R"("CancelExternalType":false,"CapacityIsUnlimited":false,"Count":1,"DefaultSortOrder":0,)"
        R"("ExternalRef1":"","ExternalRef2":"","ExternalType":0,"ExtraInfo":"","HasRoommap":false,)"
        R"("InterSolveChosenVoucherTitle":"","IntersolveIssuedVoucherId":"",)"
        R"("IntersolveVoucherLeadingDigits":"","IsProduct":false,"IsShopProduct":false,)"
        R"("Location":"Grote Zaal","MinutesBlockagePrinting":15,"Note":"Jarig: taart € 5\n2e regel",)"
        R"("OrderDateTime":"2026-12-01T09:05:03.007Z","OrderId":900001,"OrderIsPayed":false,)"
        R"("OrderItemDateTime":"2026-12-01T09:05:03.007Z","OrderItemId":5000001,"OrderItemRebookOrderId":0,)"
        R"("PackageId":0,"PriceIsEditable":false,"RankId":1,"RankName":"1e rang","RebookOrderId":0,)"
        R"("RevenueType":0,"RoommapRow":"","RoommapSeat":"","RoommapSection":"","SalePrice":32.5,)"
        R"("ShowDateTimeStart":"2026-12-24T20:00:00.000Z","ShowId":9101,)"
        R"("ShowTitle":"Café \"De Zaal\" \\ deel 1","TicketId":5000001,"TicketScanStatus":"N",)"
        R"("TicketTaken":false,"TicketTypeId":910101,"TicketTypeName":"Volwassene","VAT":5.64,)"
        R"("VisitorEmail":"","VisitorHouseNumber":"","VisitorName":"","VisitorPhone1":"","VisitorZip":"",)"
        R"("VistorId":0,"WalletTypeId":0,"discountedDealId":0,"orderStatus":3},{"Barcode":"200005000002",)"
        R"("BookedBackIn":0,"BookingPrice":1.5,"CancelExternalType":false,"CapacityIsUnlimited":false,)"
        R"("Count":1,"DefaultSortOrder":0,"ExternalRef1":"","ExternalRef2":"","ExternalType":0,)"
        R"("ExtraInfo":"","HasRoommap":false,"InterSolveChosenVoucherTitle":"",)"
        R"("IntersolveIssuedVoucherId":"","IntersolveVoucherLeadingDigits":"","IsProduct":false,)"
        R"("IsShopProduct":false,"Location":"Grote Zaal","MinutesBlockagePrinting":15,)"
        R"("Note":"Jarig: taart € 5\n2e regel","OrderDateTime":"2026-12-01T09:05:03.007Z","OrderId":900001,)"
        R"("OrderIsPayed":false,"OrderItemDateTime":"2026-12-01T09:05:03.007Z","OrderItemId":5000002,)"
        R"("OrderItemRebookOrderId":0,"PackageId":0,"PriceIsEditable":false,"RankId":1,)"
        R"("RankName":"1e rang","RebookOrderId":0,"RevenueType":0,"RoommapRow":"","RoommapSeat":"",)"
        R"("RoommapSection":"","SalePrice":32.5,"ShowDateTimeStart":"2026-12-24T20:00:00.000Z",)"
        R"("ShowId":9101,"ShowTitle":"Café \"De Zaal\" \\ deel 1","TicketId":5000002,)"
        R"("TicketScanStatus":"N","TicketTaken":false,"TicketTypeId":910101,"TicketTypeName":"Volwassene",)"
        R"("VAT":5.64,"VisitorEmail":"","VisitorHouseNumber":"","VisitorName":"","VisitorPhone1":"",)"
        R"("VisitorZip":"","VistorId":0,"WalletTypeId":0,"discountedDealId":0,"orderStatus":3},)"
        R"({"Barcode":"200005000003","BookedBackIn":0,"BookingPrice":0,"CancelExternalType":false,)"
        R"("CapacityIsUnlimited":false,"Count":1,"DefaultSortOrder":0,"ExternalRef1":"","ExternalRef2":"",)"
        R"("ExternalType":0,"ExtraInfo":"","HasRoommap":false,"InterSolveChosenVoucherTitle":"",)"
        R"("IntersolveIssuedVoucherId":"","IntersolveVoucherLeadingDigits":"","IsProduct":true,)"
        R"("IsShopProduct":false,"Location":"Grote Zaal","MinutesBlockagePrinting":15,)"
        R"("Note":"Jarig: taart € 5\n2e regel","OrderDateTime":"2026-11-30T23:59:59.999Z","OrderId":900001,)"
        R"("OrderIsPayed":false,"OrderItemDateTime":"2026-11-30T23:59:59.999Z","OrderItemId":5000003,)"
        R"("OrderItemRebookOrderId":0,"PackageId":0,"PriceIsEditable":true,"RankId":0,"RankName":"",)"
        R"("RebookOrderId":0,"RevenueType":0,"RoommapRow":"","RoommapSeat":"","RoommapSection":"",)"
        R"("SalePrice":12.5,"ShowDateTimeStart":"2026-12-24T20:00:00.000Z","ShowId":9101,)"
        R"("ShowTitle":"Café \"De Zaal\" \\ deel 1","TicketId":5000003,"TicketScanStatus":"N",)"
        R"("TicketTaken":false,"TicketTypeId":910102,"TicketTypeName":"Programmaboekje","VAT":1.05,)"
        R"("VisitorEmail":"","VisitorHouseNumber":"","VisitorName":"","VisitorPhone1":"","VisitorZip":"",)"
        R"("VistorId":0,"WalletTypeId":0,"discountedDealId":0,"orderStatus":3},{"Barcode":"200005000004",)"
        R"("BookedBackIn":0,"BookingPrice":1.05,"CancelExternalType":false,"CapacityIsUnlimited":false,)"
        R"("Count":1,"DefaultSortOrder":0,"ExternalRef1":"","ExternalRef2":"","ExternalType":0,)"
        R"("ExtraInfo":"rij 3\tstoel \"7\"","HasRoommap":false,"InterSolveChosenVoucherTitle":"",)"
        R"("IntersolveIssuedVoucherId":"","IntersolveVoucherLeadingDigits":"","IsProduct":false,)"
        R"("IsShopProduct":false,"Location":"Kleine Zaal","MinutesBlockagePrinting":0,)"
        R"("Note":"Jarig: taart € 5\n2e regel","OrderDateTime":"@NOW@","OrderId":900001,)"
        R"("OrderIsPayed":false,"OrderItemDateTime":"@NOW@","OrderItemId":5000004,)"
        R"("OrderItemRebookOrderId":0,"PackageId":0,"PriceIsEditable":false,"RankId":2,"RankName":"Balkon",)"
        R"("RebookOrderId":0,"RevenueType":0,"RoommapRow":"","RoommapSeat":"","RoommapSection":"",)"
        R"("SalePrice":24.5,"ShowDateTimeStart":"2027-01-02T14:30:15.250Z","ShowId":9102,)"
        R"("ShowTitle":"Matinee","TicketId":5000004,"TicketScanStatus":"N","TicketTaken":false,)"
        R"("TicketTypeId":910201,"TicketTypeName":"Student","VAT":4.25,"VisitorEmail":"",)"
        R"("VisitorHouseNumber":"","VisitorName":"","VisitorPhone1":"","VisitorZip":"","VistorId":0,)"
        R"("WalletTypeId":0,"discountedDealId":0,"orderStatus":3}]})";
}

TEST_F(FakeAddAnswer, AnswerReadsByteForByteAsBefore)
{
    // Order id 0 opens a new order. A count of 2 makes two lines of Count 1, with ids 5000001 and
    // 5000002.
    const HttpAnswer first = add(0, 9101, 910101, 2);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // The new order's id is read back from the first row.
    const int orderId = QJsonDocument::fromJson(first.body)["orderDetails"][0]["OrderId"].toInt();
    ASSERT_EQ(orderId, 900001) << first.body.toStdString();
    // The booklet becomes the third line of the same order.
    ASSERT_EQ(add(orderId, 9101, 910102, 1).status, 200);

    // The earlier lines were made at moments the answer must write unchanged.
    FakeState &state = server.state();
    // The order's note is repeated as Note on every row of the answer.
    fakeorders::findOrder(state, orderId)->note = QStringLiteral("Jarig: taart \u20ac 5\n2e regel");
    const QList<FakeOrderLine *> earlier = fakeorders::linesOf(state, orderId);
    ASSERT_EQ(earlier.size(), 3);
    // Index 0 and 1 are the adult lines and index 2 is the booklet. Each row writes its line's
    // moment as both OrderDateTime and OrderItemDateTime.
    earlier[0]->orderDateTime = QDateTime(QDate(2026, 12, 1), QTime(9, 5, 3, 7));
    earlier[1]->orderDateTime = QDateTime(QDate(2026, 12, 1), QTime(9, 5, 3, 7));
    earlier[2]->orderDateTime = QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59, 999));

    const HttpAnswer answer = add(orderId, 9102, 910201, 1, QStringLiteral("rij 3\tstoel \"7\""));
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();

    // The newest line is made now: its moment is written as the server's wall clock.
    const QList<FakeOrderLine *> lines = fakeorders::linesOf(state, orderId);
    ASSERT_EQ(lines.size(), 4);
    // The wall-clock text is formatted as the server writes dates and occurs twice, in the newest
    // row's two date members; the other rows keep their backdated texts.
    const QByteArray now = lines.last()->orderDateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8() + 'Z';
    QByteArray body = answer.body;
    EXPECT_EQ(body.count(now), 2) << body.toStdString();
    // After the swap the whole body has to equal expectedBody, with nothing else allowed to vary.
    body.replace(now, "@NOW@");
    EXPECT_EQ(body.toStdString(), expectedBody());
}

// Dates are written as the wall clock of the value as it is, never converted, with the "Z"
// the server puts on every date; a year that is not four digits is written as Qt writes it.
TEST(ServerDateText, WritesTheWallClockAsToStringDoes)
{
    // The times cover midnight and the millisecond padding: 7 is written "007" and 50 is written
    // "050".
    const QTime times[] = {QTime(0, 0), QTime(9, 5, 3, 7), QTime(23, 59, 59, 999), QTime(12, 30, 0, 50)};
    // The dates cover years before 1900, the four-digit edges, three- and five-digit years, year
    // 1, a negative year, and two 2026 dates that fall on Amsterdam's clock changes.
    const QDate dates[] = {QDate(2026, 12, 24), QDate(1899, 12, 30), QDate(1000, 1, 1), QDate(9999, 12, 31),
                           QDate(999, 5, 6), QDate(10000, 1, 1), QDate(1, 1, 1), QDate(-44, 3, 15),
                           QDate(2026, 3, 29), QDate(2026, 10, 25)};
    const QTimeZone amsterdam(QByteArrayLiteral("Europe/Amsterdam"));
    for (const QDate &date : dates) {
        for (const QTime &time : times) {
            // The four specs are local time, UTC, a fixed -9000 s (-2:30) offset, and a named
            // zone. The expected text is toString of the value itself, so none of them is
            // converted before writing.
            for (const QDateTime &value : {QDateTime(date, time), QDateTime(date, time, Qt::UTC),
                                           QDateTime(date, time, Qt::OffsetFromUTC, -9000),
                                           QDateTime(date, time, amsterdam)}) {
                const QString expected =
                    value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
                EXPECT_EQ(serverDateText(value).toStdString(), expected.toStdString())
                    << date.toString(Qt::ISODate).toStdString() << ' ' << time.toString().toStdString();
            }
        }
    }
    // An invalid QDateTime gives an empty text, with no "Z".
    EXPECT_TRUE(serverDateText(QDateTime()).isEmpty());
}

} // namespace
