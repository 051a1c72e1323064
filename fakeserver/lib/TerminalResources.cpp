/*
 * Plays the card terminal behind the till: the "sync" route checks the x-api-key header against
 * the state's terminal, reads the message category from the SaleToPOIRequest header and hands
 * Payment and TransactionStatus messages to the functions below, while it handles Abort and Print
 * itself. All of them share the FakeTerminal in the server state. Payments take their outcomes
 * from its nextPayments queue and are appended to its payments list. Transaction status requests
 * and resends look back into that list by service id. The id lists (charged, status, aborted,
 * printed) let a test see what the till asked for.
 */
#include "TerminalResources.h"

#include "FakeMoney.h"
#include "FakeServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Builds the response's MessageHeader by copying MessageClass, POIID, SaleID and ServiceID from
// the request's own header, so the till can match the answer to its message, with the category
// chosen by the caller.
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

// Gives an empty string when the member is missing or is not a string, so a malformed request
// reads as an unknown id rather than failing.
QString text(const QJsonObject &object, const char *member)
{
    return object.value(QLatin1String(member)).toString();
}

// Gives an empty object when the member is missing, so chained lookups such as
// object(object(request, "PaymentRequest"), "SaleData") never fail and simply end in empty values.
QJsonObject object(const QJsonObject &object, const char *member)
{
    return object.value(QLatin1String(member)).toObject();
}

// Built only from the stored record, so a first answer, a resend and a status request's repeated
// response all carry the same result, amounts and transaction id (the payment's service id), with
// an empty receipt list.
QJsonObject paymentResponse(const FakeTerminalRecord &record)
{
    return QJsonObject{
        {QStringLiteral("POIData"), QJsonObject{{QStringLiteral("POITransactionID"),
                                                 QJsonObject{{QStringLiteral("TransactionID"), record.serviceId}}}}},
        {QStringLiteral("PaymentReceipt"), QJsonArray{}},
        {QStringLiteral("PaymentResult"), QJsonObject{{QStringLiteral("AmountsResp"), record.amounts}}},
        {QStringLiteral("Response"), QJsonObject{
            {QStringLiteral("Result"), record.result},
            {QStringLiteral("AdditionalResponse"), record.additionalResponse}}}};
}

// payment() records a service id at most once, so one match at most exists. The pointer points
// into terminal.payments and is only good until that list next grows.
const FakeTerminalRecord *findPayment(const FakeTerminal &terminal, const QString &serviceId)
{
    for (auto record = terminal.payments.crbegin(); record != terminal.payments.crend(); ++record) {
        if (record->serviceId == serviceId)
            return &*record;
    }
    return nullptr;
}

// A response that closes the connection without any answer, which is how the till sees an answer
// lost after the terminal acted.
FakeResponse lost()
{
    FakeResponse response;
    response.dropConnection = true;
    return response;
}

// The demo's lost payment: the first of an order whose cents end in the demo's two digits.
bool demoLosesAnswer(FakeTerminal &terminal, const QJsonObject &request)
{
    // An empty suffix switches the demo off.
    if (terminal.demoLostAnswerCents.isEmpty())
        return false;
    // The amount is read through a variant, so a JSON number and a numeric string both reach
    // amountCents. An amount it cannot read keeps the demo out of the payment.
    const QJsonValue amount = object(object(object(request, "PaymentRequest"), "PaymentTransaction"), "AmountsReq")
                                  .value(QStringLiteral("RequestedAmount"));
    const std::optional<qint64> cents = amountCents(amount.toVariant().toString());
    const QString orderId = object(object(object(request, "PaymentRequest"), "SaleData"), "SaleTransactionID")
                                .value(QStringLiteral("TransactionID"))
                                .toVariant()
                                .toString();
    // Matching compares the end of amountText's rendering of the cents. An order id already in the
    // list is skipped, so only the first matching payment of each order loses its answer, and the
    // till's later payment under a new service id is answered normally.
    if (!cents || !amountText(*cents).endsWith(terminal.demoLostAnswerCents)
        || terminal.demoLostAnswerOrders.contains(orderId))
        return false;
    terminal.demoLostAnswerOrders << orderId;
    return true;
}

FakeResponse payment(FakeTerminal &terminal, const QJsonObject &request)
{
    // The service id names one payment attempt, and every resend of that attempt carries the same
    // id.
    const QString serviceId = text(object(request, "MessageHeader"), "ServiceID");
    // A request under a service id the terminal has seen is a resend of that payment: it never
    // charges again. The transport quietly resends a request whose connection closed
    // unanswered, and that resend gets no answer either; any other resend is answered with the
    // earlier payment's result.
    if (const FakeTerminalRecord *known = findPayment(terminal, serviceId)) {
        if (known->answerLost)
            return lost();
        // Repeats the stored result without taking an outcome from the queue and without adding to
        // chargedServiceIds, so a resend never counts as a second charge.
        return FakeResponse::json(QJsonObject{{QStringLiteral("SaleToPOIResponse"), QJsonObject{
            {QStringLiteral("MessageHeader"), header(request, QStringLiteral("Payment"))},
            {QStringLiteral("PaymentResponse"), paymentResponse(*known)}}}});
    }
    // Each new service id takes one queued outcome in arrival order. When the queue is empty it
    // gets a default-constructed outcome.
    FakeTerminalPayment outcome =
        terminal.nextPayments.isEmpty() ? FakeTerminalPayment{} : terminal.nextPayments.takeFirst();
    // The demo overrides whatever outcome was taken, but the queue has already moved on. The
    // payment then also answers status requests with InProgress.
    if (demoLosesAnswer(terminal, request)) {
        outcome.loseAnswer = true;
        outcome.statusInProgress = true;
    }
    FakeTerminalRecord record;
    record.serviceId = serviceId;
    // A payment answered with an event notification is stored as Failure, so resends and status
    // requests report it as failed whatever result the outcome held.
    record.result = outcome.eventNotification ? QStringLiteral("Failure") : outcome.result;
    record.additionalResponse = outcome.additionalResponse;
    record.amounts = object(object(object(request, "PaymentRequest"), "PaymentTransaction"), "AmountsReq");
    record.answerLost = outcome.loseAnswer;
    record.statusInProgress = outcome.statusInProgress;
    record.statusNotFound = outcome.statusNotFound;
    // The record is kept before the answer is chosen, so lost answers, HTTP errors and odd bodies
    // still leave a payment that resends and status requests can find.
    terminal.payments << record;
    // Only a result equal to "success" in any case counts as charged, and it counts even when the
    // answer is then lost or replaced.
    if (record.result.compare(QLatin1String("success"), Qt::CaseInsensitive) == 0)
        terminal.chargedServiceIds << serviceId;
    if (outcome.loseAnswer)
        return lost();
    // A scripted HTTP status wins over a scripted body, and both come after the record, so the
    // terminal has still taken the payment.
    if (outcome.answerHttpStatus != 0)
        return FakeResponse::raw("Request failed", "text/plain", outcome.answerHttpStatus);
    if (!outcome.answerBody.isEmpty())
        return FakeResponse::raw(outcome.answerBody, "application/json");
    // A rejection comes back as a SaleToPOIRequest carrying an EventNotification, not as a
    // PaymentResponse.
    if (outcome.eventNotification) {
        return FakeResponse::json(QJsonObject{{QStringLiteral("SaleToPOIRequest"), QJsonObject{
            {QStringLiteral("MessageHeader"), header(request, QStringLiteral("Event"))},
            {QStringLiteral("EventNotification"), QJsonObject{
                {QStringLiteral("EventToNotify"), QStringLiteral("Reject")},
                {QStringLiteral("EventDetails"), outcome.eventDetails},
                {QStringLiteral("TimeStamp"), QStringLiteral("2026-12-13T10:00:00.000Z")}}}}}});
    }
    return FakeResponse::json(QJsonObject{{QStringLiteral("SaleToPOIResponse"), QJsonObject{
        {QStringLiteral("MessageHeader"), header(request, QStringLiteral("Payment"))},
        {QStringLiteral("PaymentResponse"), paymentResponse(record)}}}});
}

// What the terminal knows of an earlier payment, from its own record: the payment's response
// repeated, or "NotFound" when that service id never reached it (or its record is scripted to
// be out of the lookup's reach).
FakeResponse transactionStatus(FakeTerminal &terminal, const QJsonObject &request)
{
    const QJsonObject reference = object(object(request, "TransactionStatusRequest"), "MessageReference");
    const QString referenced = text(reference, "ServiceID");
    // Every referenced id is logged, including ids the terminal never saw.
    terminal.statusServiceIds << referenced;
    QJsonObject status{{QStringLiteral("MessageReference"), reference}};
    const FakeTerminalRecord *record = findPayment(terminal, referenced);
    // InProgress is checked first, so a record that has both InProgress and NotFound set reports
    // InProgress.
    if (record && record->statusInProgress) {
        status.insert(QStringLiteral("Response"), QJsonObject{
            {QStringLiteral("Result"), QStringLiteral("Failure")},
            {QStringLiteral("ErrorCondition"), QStringLiteral("InProgress")},
            {QStringLiteral("AdditionalResponse"), QStringLiteral("message=Transaction%20in%20progress")}});
    } else if (record && !record->statusNotFound) {
        status.insert(QStringLiteral("Response"), QJsonObject{{QStringLiteral("Result"), QStringLiteral("Success")}});
        // The repeated header describes the original payment: its SaleID and ServiceID come from
        // the reference, and its POIID comes from this status request.
        status.insert(QStringLiteral("RepeatedMessageResponse"), QJsonObject{
            {QStringLiteral("MessageHeader"), QJsonObject{
                {QStringLiteral("MessageCategory"), QStringLiteral("Payment")},
                {QStringLiteral("MessageClass"), QStringLiteral("Service")},
                {QStringLiteral("MessageType"), QStringLiteral("Response")},
                {QStringLiteral("POIID"), text(object(request, "MessageHeader"), "POIID")},
                {QStringLiteral("ProtocolVersion"), QStringLiteral("3.0")},
                {QStringLiteral("SaleID"), text(reference, "SaleID")},
                {QStringLiteral("ServiceID"), referenced}}},
            {QStringLiteral("RepeatedResponseMessageBody"), QJsonObject{
                {QStringLiteral("PaymentResponse"), paymentResponse(*record)}}}});
    } else {
        // Reached both when no record exists and when the record has statusNotFound set.
        status.insert(QStringLiteral("Response"), QJsonObject{
            {QStringLiteral("Result"), QStringLiteral("Failure")},
            {QStringLiteral("ErrorCondition"), QStringLiteral("NotFound")},
            {QStringLiteral("AdditionalResponse"), QStringLiteral("message=Transaction%20not%20found")}});
    }
    return FakeResponse::json(QJsonObject{{QStringLiteral("SaleToPOIResponse"), QJsonObject{
        {QStringLiteral("MessageHeader"), header(request, QStringLiteral("TransactionStatus"))},
        {QStringLiteral("TransactionStatusResponse"), status}}}});
}

} // namespace

void registerTerminalResources(FakeServer &server)
{
    // The handler captures the server by reference, so the server must outlive its routes.
    server.route(QStringLiteral("POST"), QStringLiteral("sync"), [&server](const FakeRequest &request) {
        FakeTerminal &terminal = server.state().terminal;
        // With no API key configured, every request is refused with 401.
        if (terminal.apiKey.isEmpty() || request.rawHeader("x-api-key") != terminal.apiKey.toUtf8())
            return FakeResponse::raw("Unauthorized", "text/plain", 401);
        const QJsonObject message = request.jsonObject().value(QStringLiteral("SaleToPOIRequest")).toObject();
        const QString category = message.value(QStringLiteral("MessageHeader")).toObject()
                                     .value(QStringLiteral("MessageCategory")).toString();
        // Only Print uses the message's own service id. Abort and TransactionStatus act on the id
        // in their MessageReference.
        const QString serviceId = message.value(QStringLiteral("MessageHeader")).toObject()
                                      .value(QStringLiteral("ServiceID")).toString();
        if (category == QLatin1String("Payment"))
            return payment(terminal, message);
        if (category == QLatin1String("TransactionStatus"))
            return transactionStatus(terminal, message);
        // An abort is only logged and answered with an empty body. The recorded payment and its
        // result are left unchanged.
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
        // Any other category, including a message with no header, gets a plain 400.
        return FakeResponse::raw("Bad request", "text/plain", 400);
    });
}
