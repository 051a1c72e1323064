#include "TerminalResources.h"

#include "FakeServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject header(const QJsonObject &request, const QString &category)
{
    const QJsonObject sent = request.value(QStringLiteral("MessageHeader")).toObject();
    return QJsonObject{
        {QStringLiteral("MessageCategory"), category},
        {QStringLiteral("MessageClass"), sent.value(QStringLiteral("MessageClass"))},
        {QStringLiteral("MessageType"), QStringLiteral("Response")},
        {QStringLiteral("POIID"), sent.value(QStringLiteral("POIID"))},
        {QStringLiteral("ProtocolVersion"), QStringLiteral("3.0")},
        {QStringLiteral("SaleID"), sent.value(QStringLiteral("SaleID"))},
        {QStringLiteral("ServiceID"), sent.value(QStringLiteral("ServiceID"))},
    };
}

FakeResponse payment(FakeTerminal &terminal, const QJsonObject &request)
{
    const FakeTerminalPayment outcome =
        terminal.nextPayments.isEmpty() ? FakeTerminalPayment{} : terminal.nextPayments.takeFirst();
    const QString serviceId =
        request.value(QStringLiteral("MessageHeader")).toObject().value(QStringLiteral("ServiceID")).toString();
    if (outcome.eventNotification) {
        return FakeResponse::json(QJsonObject{{QStringLiteral("SaleToPOIRequest"), QJsonObject{
            {QStringLiteral("MessageHeader"), header(request, QStringLiteral("Event"))},
            {QStringLiteral("EventNotification"), QJsonObject{
                {QStringLiteral("EventToNotify"), QStringLiteral("Reject")},
                {QStringLiteral("EventDetails"), outcome.eventDetails},
                {QStringLiteral("TimeStamp"), QStringLiteral("2026-12-13T10:00:00.000Z")}}}}}});
    }
    if (outcome.result.compare(QLatin1String("success"), Qt::CaseInsensitive) == 0)
        terminal.chargedServiceIds << serviceId;
    const QJsonObject amounts = request.value(QStringLiteral("PaymentRequest")).toObject()
                                    .value(QStringLiteral("PaymentTransaction")).toObject()
                                    .value(QStringLiteral("AmountsReq")).toObject();
    return FakeResponse::json(QJsonObject{{QStringLiteral("SaleToPOIResponse"), QJsonObject{
        {QStringLiteral("MessageHeader"), header(request, QStringLiteral("Payment"))},
        {QStringLiteral("PaymentResponse"), QJsonObject{
            {QStringLiteral("POIData"), QJsonObject{{QStringLiteral("POITransactionID"),
                                                     QJsonObject{{QStringLiteral("TransactionID"), serviceId}}}}},
            {QStringLiteral("PaymentReceipt"), QJsonArray{}},
            {QStringLiteral("PaymentResult"), QJsonObject{{QStringLiteral("AmountsResp"), amounts}}},
            {QStringLiteral("Response"), QJsonObject{
                {QStringLiteral("Result"), outcome.result},
                {QStringLiteral("AdditionalResponse"), outcome.additionalResponse}}}}}}}});
}

} // namespace

void registerTerminalResources(FakeServer &server)
{
    server.route(QStringLiteral("POST"), QStringLiteral("sync"), [&server](const FakeRequest &request) {
        FakeTerminal &terminal = server.state().terminal;
        if (terminal.apiKey.isEmpty() || request.rawHeader("x-api-key") != terminal.apiKey.toUtf8())
            return FakeResponse::raw("Unauthorized", "text/plain", 401);
        const QJsonObject message = request.jsonObject().value(QStringLiteral("SaleToPOIRequest")).toObject();
        const QString category = message.value(QStringLiteral("MessageHeader")).toObject()
                                     .value(QStringLiteral("MessageCategory")).toString();
        const QString serviceId = message.value(QStringLiteral("MessageHeader")).toObject()
                                      .value(QStringLiteral("ServiceID")).toString();
        if (category == QLatin1String("Payment"))
            return payment(terminal, message);
        if (category == QLatin1String("Abort")) {
            terminal.abortedServiceIds << message.value(QStringLiteral("AbortRequest")).toObject()
                                              .value(QStringLiteral("MessageReference")).toObject()
                                              .value(QStringLiteral("ServiceID")).toString();
            return FakeResponse::raw({}, "application/json");
        }
        if (category == QLatin1String("Print")) {
            terminal.printedServiceIds << serviceId;
            return FakeResponse::json(QJsonObject{{QStringLiteral("SaleToPOIResponse"), QJsonObject{
                {QStringLiteral("MessageHeader"), header(message, QStringLiteral("Print"))},
                {QStringLiteral("PrintResponse"), QJsonObject{
                    {QStringLiteral("DocumentQualifier"), QStringLiteral("Document")},
                    {QStringLiteral("Response"), QJsonObject{{QStringLiteral("Result"), QStringLiteral("Success")}}}}}}}});
        }
        return FakeResponse::raw("Bad request", "text/plain", 400);
    });
}
