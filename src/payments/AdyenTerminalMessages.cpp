/*
 * Builds the request bodies the till posts to the cloud payment terminal service and reads its
 * answers to payments and to transaction-status lookups. Payment and status requests are built as
 * ordered JSON trees and serialized by toJsonBody. Abort, print and QR-code bodies are fixed text
 * templates whose "%s" gaps FillTemplate fills, mostly with values escaped by JsonStringContent.
 * Answers are parsed with QJsonDocument: the payment answer's members are found in any letter
 * case, the status answer's only by exact name. Both readers turn the terminal's result into an
 * answer for PinPaymentVerdict, and its verdict decides how sure the outcome is.
 */
#include "payments/AdyenTerminalMessages.h"

#include "payments/PinOutcomeRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

namespace {

// The terminal service reads these bodies as they have always been sent, blanks included.
const char *const kAbortTemplate = "{\"SaleToPOIRequest\":{\"MessageHeader\":{\"ProtocolVersion\":\"3.0\",\"MessageClass\":\"Service\",\"MessageCategory\":\"Abort\",\"MessageType\":\"Request\",\"SaleID\":\"%s\",\"ServiceID\":\"%s\",\"POIID\":\"%s\"},\"AbortRequest\":{\"AbortReason\":\"MerchantAbort\",\"MessageReference\":{\"MessageCategory\":\"Payment\",\"SaleID\":\"%s\",\"ServiceID\":\"%s\"} } } }";
const char *const kPrintTemplate = "{\"SaleToPOIRequest\":{\"MessageHeader\":{\"ProtocolVersion\":\"3.0\",\"MessageClass\":\"Device\",\"MessageCategory\":\"Print\",\"MessageType\":\"Request\",\"SaleID\":\"%s\",\"ServiceID\":\"%s\",\"POIID\":\"%s\"},\"PrintRequest\": {   \"PrintOutput\": {     \"DocumentQualifier\": \"Document\",    \"ResponseMode\": \"PrintEnd\",    \"OutputContent\": {       \"OutputFormat\": \"Text\",       \"OutputText\": [%s]}   }}}}";
const char *const kQrCodeTemplate = "{\"SaleToPOIRequest\":{\"MessageHeader\":{\"ProtocolVersion\":\"3.0\",\"MessageClass\":\"Device\",\"MessageCategory\":\"Print\",\"MessageType\":\"Request\",\"SaleID\":\"%s\",\"ServiceID\":\"%s\",\"POIID\":\"%s\"},\"PrintRequest\": {   \"PrintOutput\": {     \"DocumentQualifier\": \"CustomerReceipt\",    \"ResponseMode\": \"PrintEnd\",    \"OutputContent\": {       \"OutputFormat\": \"BarCode\",        \"OutputBarcode\": {            \"BarcodeType\": \"QRCode\",            \"BarcodeValue\": \"%s\"              }      }   }}}}";

// The contents of a JSON string (without its quotes) holding `text`.
QString JsonStringContent(const QString &text)
{
    const std::string dumped = OrderedJson(text.toStdString()).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    return QString::fromStdString(dumped.substr(1, dumped.size() - 2));
}

// Fills each "%s" of the template with the next value, as it is (values may hold "%").
QByteArray FillTemplate(const char *tmpl, const QStringList &values)
{
    const QString text = QString::fromLatin1(tmpl);
    QString out;
    qsizetype from = 0;
    for (const QString &value : values) {
        // Only the template is searched, from the end of the last gap, so a "%s" inside a value is
        // never filled: template a%sb%sc with values x%s and y gives ax%sbyc. Values beyond the
        // last gap are dropped, and gaps beyond the last value stay as a literal %s.
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        out += text.mid(from, at - from);
        out += value;
        from = at + 2;
    }
    out += text.mid(from);
    return out.toUtf8();
}

QJsonObject Member(const QJsonObject &object, const char *name)
{
    // A missing member, or one that is not an object, gives an empty object, so chained lookups
    // end in empty values instead of failing.
    return object.value(QLatin1String(name)).toObject();
}

// The terminal service does not keep one letter case for the member names of its event
// messages: the exact name first, else the first that differs only in case.
QJsonValue ValueAnyCase(const QJsonObject &object, const char *name)
{
    const QLatin1String wanted(name);
    const auto exact = object.constFind(wanted);
    if (exact != object.constEnd())
        return *exact;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key().compare(wanted, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    // No match gives an undefined value, whose toString() and toObject() are empty.
    return {};
}

QJsonObject MemberAnyCase(const QJsonObject &object, const char *name)
{
    return ValueAnyCase(object, name).toObject();
}

} // namespace

QString AdyenErrorReason()
{
    return QStringLiteral("Excuses. Er heeft een fout plaatsgevonden.");
}

bool AdyenReplyRefusedBeforeTerminal(int httpStatus)
{
    return httpStatus == 401 || httpStatus == 403;
}

QString AdyenKeyRefusedReason(int httpStatus)
{
    return QStringLiteral("De betaaldienst weigert de sleutel van deze kassa (http %1): de betaling heeft de "
                          "pinterminal niet bereikt en er is niet betaald. Laat de Adyen API-sleutel (AdyenApiKey) in "
                          "de instellingen van de organisatie in Veltrix controleren.")
        .arg(httpStatus);
}

QString AdyenCancelledReason()
{
    return QStringLiteral("Request cancelled.");
}

QString AdyenServiceId(int attempt, const QString &orderId)
{
    return QString::number(attempt) + orderId;
}

OrderedJson AdyenPaymentRequestJson(const TAdyenPaymentRequest &request)
{
    OrderedJson eventNotification = OrderedJson::object();
    eventNotification["eventDetails"] = "";
    eventNotification["eventToNotify"] = "";
    eventNotification["rejectedMessage"] = "";
    // An empty date-time, as the request classes have always written it.
    eventNotification["timeStamp"] = "1899-12-30T00:00:00.000Z";

    OrderedJson header = OrderedJson::object();
    header["MessageCategory"] = "Payment";
    header["MessageClass"] = "Service";
    header["MessageType"] = "Request";
    header["POIID"] = toStd(request.TerminalId);
    header["ProtocolVersion"] = "3.0";
    header["SaleID"] = toStd(request.TilloraName);
    header["ServiceID"] = toStd(request.ServiceId);

    OrderedJson amounts = OrderedJson::object();
    amounts["Currency"] = "EUR";
    // The terminal takes the amount as a JSON number; whole cents keep its text exact.
    amounts["RequestedAmount"] = request.Amount.roundedToCents().toDouble();
    OrderedJson transaction = OrderedJson::object();
    transaction["AmountsReq"] = amounts;

    QDateTime stamp = request.TimeStamp;
    // Re-expresses the stamp at its own current offset, keeping the wall-clock time, so the ISO
    // text ends with that offset: a local 14:05 at UTC+2 ends in 14:05:00.000+02:00.
    stamp = stamp.toOffsetFromUtc(stamp.offsetFromUtc());
    OrderedJson saleTransaction = OrderedJson::object();
    saleTransaction["TimeStamp"] = toStd(stamp.toString(Qt::ISODateWithMs));
    saleTransaction["TransactionID"] = toStd(request.OrderId);
    OrderedJson saleData = OrderedJson::object();
    saleData["SaleTransactionID"] = saleTransaction;
    // Without the receipt option the pair keeps its name with an empty value instead of being left
    // out.
    saleData["SaleToAcquirerData"] =
        request.PosHandleReceipt ? "tenderOption=ReceiptHandler" : "tenderOption=";

    OrderedJson payment = OrderedJson::object();
    payment["PaymentTransaction"] = transaction;
    payment["SaleData"] = saleData;

    OrderedJson sale = OrderedJson::object();
    sale["EventNotification"] = eventNotification;
    sale["MessageHeader"] = header;
    sale["PaymentRequest"] = payment;
    OrderedJson root = OrderedJson::object();
    root["SaleToPOIRequest"] = sale;
    return root;
}

QByteArray AdyenPaymentRequestBody(const TAdyenPaymentRequest &request)
{
    return toJsonBody(AdyenPaymentRequestJson(request));
}

QByteArray AdyenAbortBody(const QString &tilloraName, const QString &serviceId, const QString &terminalId)
{
    // The till name and service id are escaped once and used twice: in the header, and in the
    // reference to the payment being aborted. The five values fill the template's gaps in order.
    const QString sale = JsonStringContent(tilloraName);
    const QString service = JsonStringContent(serviceId);
    return FillTemplate(kAbortTemplate, {sale, service, JsonStringContent(terminalId), sale, service});
}

std::optional<QByteArray> AdyenPrintBody(const QString &tilloraName, const QString &serviceId,
                                         const QString &terminalId, const QString &outputText)
{
    // The terminal service reads strict JSON, stricter than QJsonDocument (which lets a raw
    // control character in a text pass): a fragment it would refuse is not sent.
    const QByteArray list = QByteArray("[") + outputText.toUtf8() + "]";
    const OrderedJson items = OrderedJson::parse(list.cbegin(), list.cend(), nullptr, false);
    // Parsing without exceptions marks a broken list as discarded. An empty outputText parses as
    // [] and is accepted, giving a print with an empty OutputText list.
    if (items.is_discarded() || !items.is_array())
        return std::nullopt;
    for (const OrderedJson &item : items) {
        if (!item.is_object())
            return std::nullopt;
    }
    // The output text goes in unescaped, since it is JSON already checked above; only the three
    // header values are escaped.
    return FillTemplate(kPrintTemplate, {JsonStringContent(tilloraName), JsonStringContent(serviceId),
                                         JsonStringContent(terminalId), outputText});
}

QByteArray AdyenQrCodeBody(const QString &tilloraName, const QString &serviceId, const QString &terminalId,
                           const QString &barcodeValue)
{
    // Unlike the print body, the barcode value is escaped as a string, because it fills a quoted
    // gap.
    return FillTemplate(kQrCodeTemplate, {JsonStringContent(tilloraName), JsonStringContent(serviceId),
                                          JsonStringContent(terminalId), JsonStringContent(barcodeValue)});
}

QString AdyenTerminalPrintLine(const QString &terminalId, const QString &printLine)
{
    // The match is on the upper-cased id, so any id that contains v400c in any letter case keeps
    // the line untouched.
    if (terminalId.toUpper().contains(QLatin1String("V400C")))
        return printLine;
    QString line = printLine;
    // Each run of exactly 53 dashes is replaced, left to right: a run of 60 dashes becomes 32
    // followed by the 7 left over, 39 in all.
    line.replace(QString(53, u'-'), QString(32, u'-'));
    line.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    return line;
}

QString AdyenUrlDecode(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Plus signs turn into blanks before the percent escapes are decoded, so an escaped plus
    // survives: a+b%2Bc becomes a b+c.
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

QString AdyenPairValue(const QString &pairs, const QString &name)
{
    for (const QString &pair : pairs.split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        // The name ends at the first "=", so in a=1&b=2=3 the value of b is 2=3. A pair without
        // "=" matches as a whole name and gives an empty value.
        const QString pairName = equals < 0 ? pair : pair.left(equals);
        if (pairName == name)
            return equals < 0 ? QString() : pair.mid(equals + 1);
    }
    return {};
}

QString AdyenLoggableResponse(const QString &decodedAdditionalResponse)
{
    QStringList kept;
    // The two pairs come out in this fixed order whatever their order in the input, and a pair
    // with an empty value is dropped: result=Refused&x=1&refusalReason=Declined is logged as
    // result=Refused&refusalReason=Declined.
    for (const char *name : {"result", "refusalReason"}) {
        const QString value = AdyenPairValue(decodedAdditionalResponse, QLatin1String(name));
        if (!value.isEmpty())
            kept << QLatin1String(name) + u'=' + value;
    }
    return kept.join(u'&');
}

std::optional<TTerminalOrderStatus> EvaluateAdyenPaymentAnswer(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A body that is not a JSON object, an empty body included, returns nothing, which
    // EvaluateAdyenPaymentReply treats like an unreadable reply.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // Any step of this path may be missing; it then yields an empty object, and Result reads as
    // empty.
    const QJsonObject response =
        MemberAnyCase(MemberAnyCase(MemberAnyCase(root, "SaleToPOIResponse"), "PaymentResponse"), "Response");
    const QString result = ValueAnyCase(response, "Result").toString();
    const QString additional = AdyenUrlDecode(ValueAnyCase(response, "AdditionalResponse").toString());

    TTerminalOrderStatus status;
    status.AdditionalResponse = additional;
    // Any letter case counts, so SUCCESS and Success both succeed; the reason stays empty on
    // success.
    if (result.toLower() == QLatin1String("success")) {
        status.Status = TTerminalOrderResultStatus::torSuccess;
        return status;
    }
    status.Status = TTerminalOrderResultStatus::torFailure;
    status.Reason = AdyenPairValue(additional, QStringLiteral("refusalReason"));
    // Without a refusal reason, the reason falls back to the event details of an event
    // notification, found under SaleToPOIRequest and URL-decoded like the additional response.
    if (status.Reason.isEmpty()) {
        const QJsonValue details =
            ValueAnyCase(MemberAnyCase(MemberAnyCase(root, "SaleToPOIRequest"), "EventNotification"), "EventDetails");
        status.Reason = AdyenUrlDecode(details.toString());
    }
    // A refusal is a result, or an event that says why; JSON that holds neither is no verdict.
    const TPinTerminalAnswer answer =
        !result.isEmpty() || !status.Reason.isEmpty() ? TPinTerminalAnswer::Refused : TPinTerminalAnswer::None;
    // The first argument is true here, as for every reply except a refused key. When the verdict
    // is unknown, the generic error text replaces the reason read above, and Status stays
    // torFailure.
    if (PinPaymentVerdict(true, answer) == TPinPaymentVerdict::Unknown) {
        status.OutcomeUnknown = true;
        status.Reason = AdyenErrorReason();
    }
    return status;
}

TTerminalOrderStatus EvaluateAdyenPaymentReply(int httpStatus, const QByteArray &body)
{
    // A 2xx reply whose body is not a JSON object falls through to the generic unknown-outcome
    // case below.
    if (httpStatus >= 200 && httpStatus < 300) {
        if (const std::optional<TTerminalOrderStatus> read = EvaluateAdyenPaymentAnswer(body))
            return *read;
    }
    TTerminalOrderStatus status;
    // The service turned the till away at its door: no terminal can have charged.
    if (AdyenReplyRefusedBeforeTerminal(httpStatus)) {
        // Status stays at its default torFailure; the verdict, asked with false as the first
        // argument, sets OutcomeUnknown.
        status.Reason = AdyenKeyRefusedReason(httpStatus);
        status.OutcomeUnknown = PinPaymentVerdict(false, TPinTerminalAnswer::None) == TPinPaymentVerdict::Unknown;
        return status;
    }
    // No answer, another error status (the service or a proxy may have passed the request on
    // before it failed) or a body that cannot be read.
    status.Reason = AdyenErrorReason();
    // These replies end here with the generic error reason: status 0 for no reply, any non-2xx
    // status other than 401 and 403, and any unreadable 2xx body.
    status.OutcomeUnknown = PinPaymentVerdict(true, TPinTerminalAnswer::None) == TPinPaymentVerdict::Unknown;
    return status;
}

OrderedJson AdyenTransactionStatusJson(const QString &tilloraName, const QString &serviceId,
                                       const QString &terminalId, const QString &referencedServiceId)
{
    OrderedJson header = OrderedJson::object();
    header["ProtocolVersion"] = "3.0";
    header["MessageClass"] = "Service";
    header["MessageCategory"] = "TransactionStatus";
    header["MessageType"] = "Request";
    header["SaleID"] = toStd(tilloraName);
    header["ServiceID"] = toStd(serviceId);
    header["POIID"] = toStd(terminalId);

    OrderedJson reference = OrderedJson::object();
    reference["MessageCategory"] = "Payment";
    reference["SaleID"] = toStd(tilloraName);
    reference["ServiceID"] = toStd(referencedServiceId);
    OrderedJson status = OrderedJson::object();
    // The lookup names the payment by its sale id and referenced service id, with the reprint flag
    // off and both receipt qualifiers listed.
    status["ReceiptReprintFlag"] = false;
    status["DocumentQualifier"] = OrderedJson::array({"CashierReceipt", "CustomerReceipt"});
    status["MessageReference"] = reference;

    OrderedJson sale = OrderedJson::object();
    sale["MessageHeader"] = header;
    sale["TransactionStatusRequest"] = status;
    OrderedJson root = OrderedJson::object();
    root["SaleToPOIRequest"] = sale;
    return root;
}

QByteArray AdyenTransactionStatusBody(const QString &tilloraName, const QString &serviceId,
                                      const QString &terminalId, const QString &referencedServiceId)
{
    return toJsonBody(AdyenTransactionStatusJson(tilloraName, serviceId, terminalId, referencedServiceId));
}

TTerminalPaymentCheck EvaluateAdyenTransactionStatusAnswer(const QByteArray &body)
{
    TTerminalPaymentCheck check;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return check;
    // Members are looked up by exact name here, unlike in the payment answer. A missing member
    // gives an empty object and so an empty result, which leaves the fate unknown.
    const QJsonObject status = Member(Member(document.object(), "SaleToPOIResponse"), "TransactionStatusResponse");
    const QJsonObject response = Member(status, "Response");
    const QString result = response.value(QLatin1String("Result")).toString();
    // A status that does not repeat the payment's own response (NotFound, InProgress, ...) tells
    // nothing of it: NotFound may mean only that the lookup cannot reach it any more.
    if (result.toLower() != QLatin1String("success"))
        return check;
    const QJsonObject payment = Member(
        Member(Member(status, "RepeatedMessageResponse"), "RepeatedResponseMessageBody"), "PaymentResponse");
    const QJsonObject paymentResponse = Member(payment, "Response");
    const QString paymentResult = paymentResponse.value(QLatin1String("Result")).toString();
    // A successful lookup that carries no repeated payment result still tells nothing of the
    // payment.
    if (paymentResult.isEmpty())
        return check;
    // The additional response is kept before the verdict, so it is filled even when the verdict
    // leaves the fate unknown.
    check.Payment.AdditionalResponse =
        AdyenUrlDecode(paymentResponse.value(QLatin1String("AdditionalResponse")).toString());
    const bool success = paymentResult.toLower() == QLatin1String("success");
    // Only a success result maps to Approved; any other non-empty result maps to Refused, and
    // PinPaymentVerdict then decides the fate.
    switch (PinPaymentVerdict(true, success ? TPinTerminalAnswer::Approved : TPinTerminalAnswer::Refused)) {
    case TPinPaymentVerdict::Paid:
        check.Fate = TTerminalPaymentFate::Paid;
        check.Payment.Status = TTerminalOrderResultStatus::torSuccess;
        break;
    case TPinPaymentVerdict::Refused:
        check.Fate = TTerminalPaymentFate::NotPaid;
        // A refused payment keeps Status at torFailure; its reason is the refusalReason pair,
        // which is empty when the additional response has none.
        check.Payment.Reason = AdyenPairValue(check.Payment.AdditionalResponse, QStringLiteral("refusalReason"));
        break;
    case TPinPaymentVerdict::NotSent:
    // These verdicts leave Fate at Unknown and the payment's Status at torFailure.
    case TPinPaymentVerdict::Unknown:
        break;
    }
    return check;
}
