/*
 * Answers a barcode's entrance status from the fake server's scan tickets. The route checks the
 * caller's "m" and "d" headers, then finds the first ticket whose barcode equals the path
 * parameter and turns it into the nested status object. A matched ticket marked scanOnce with
 * result 1 is switched to result 2 and given a scan time, so that only its first scan answers OK.
 * A barcode that matches no ticket gets a blank ticket with result 9.
 */
#include "BarcodeResources.h"

#include "FakeServer.h"
#include "ServerDates.h"

#include <QJsonObject>

namespace {

QJsonObject statusJson(const FakeScanTicket &t)
{
    // DateEvent, DoorsOpen and TimeEvent are all taken from doorsOpen.
    const QJsonObject act{
        {"DateEvent", serverDateText(t.doorsOpen)},
        {"DoorsClosed", serverDateText(t.doorsClosed)},
        {"DoorsOpen", serverDateText(t.doorsOpen)},
        {"IsFree", false},
        {"Location", t.location},
        {"Name", t.showTitle},
        {"ShowId", QString::number(t.showId)},
        {"TimeEvent", serverDateText(t.doorsOpen)},
    };
    const QJsonObject card{
        {"IsValidIndefinitely", false},
        {"ValidFrom", serverDateText(t.cardValidFrom)},
        {"ValidTo", serverDateText(t.cardValidTo)},
    };
    const QJsonObject seating{
        {"Category", t.category}, {"Row", t.row}, {"Seat", t.seat}, {"SeatingPlanId", QString()}, {"Section", t.section},
    };
    // Blacklist is true only for result 11 and IsPaidFor is false only for result 12.
    // ScanStatusCheckedIn follows whether scanTime is valid, so it turns true once a scanOnce
    // ticket has been stamped.
    const QJsonObject info{
        {"Act", act},
        {"Blacklist", t.processingResult == 11},
        {"BuyerName", t.buyerName},
        {"Card", card},
        {"CardTypeName", t.cardTypeName},
        {"IsPaidFor", t.processingResult != 12},
        {"ScanStatusCheckedIn", t.scanTime.isValid()},
        {"ScanTime", serverDateText(t.scanTime)},
        {"Seating", seating},
        {"TicketID", t.ticketId},
        {"TransactieId", t.orderId},
        {"TicketTypeName", t.ticketTypeName},
    };
    // The scanner text is " OK " for result 1 and " STOP " for any other result. The show summary
    // stays empty when showId is zero.
    return QJsonObject{
        {"OutputForScanner", QStringLiteral(" %1 ").arg(t.processingResult == 1 ? QStringLiteral("OK") : QStringLiteral("STOP"))},
        {"ProcessingResult", t.processingResult},
        {"ScanShowSummary", t.showId ? QStringLiteral("Scan status show: %1 binnen").arg(t.showId % 97) : QString()},
        {"TicketInfo", info},
    };
}

FakeResponse barcodeStatus(FakeServer &server, const FakeRequest &request)
{
    FakeState &state = server.state();
    if (request.header(QStringLiteral("m")) != state.member.code || request.header(QStringLiteral("d")) != QStringLiteral("Tillora"))
        return FakeResponse::json(QJsonObject{{"Message", "Onbekende aanvrager"}}, 401);
    const QString barcode = request.pathParameter(QStringLiteral("barcode"));
    for (FakeScanTicket &ticket : state.scanTickets) {
        if (ticket.barcode != barcode)
            continue;
        // The answer is built before the ticket changes. The scan that checks a ticket in
        // therefore still reports result 1 and no scan time, and only the next request sees result
        // 2.
        const QJsonObject answer = statusJson(ticket);
        if (ticket.scanOnce && ticket.processingResult == 1) {
            ticket.processingResult = 2;
            ticket.scanTime = QDateTime::currentDateTime();
        }
        return FakeResponse::json(answer);
    }
    FakeScanTicket unknown;
    unknown.barcode = barcode;
    unknown.processingResult = 9;
    return FakeResponse::json(statusJson(unknown));
}

} // namespace

void registerBarcodeResources(FakeServer &server)
{
    FakeServer *owner = &server;
    server.route(QStringLiteral("GET"), QStringLiteral("api/barcode/{barcode}"),
                 [owner](const FakeRequest &request) { return barcodeStatus(*owner, request); });
}
