/*
 * Tests the payment-terminal message codecs that build request bodies and read answers. Payment
 * requests are built as OrderedJson and compared member by member and in member order. The abort,
 * print, QR and status bodies are fixed texts compared byte for byte, and their escaping is
 * checked by parsing them back. The answer readers tell the terminal's own verdict apart from an
 * unknown outcome, including by HTTP status. The print helpers narrow lines for some models, pull
 * barcode markers out of print items and split ticket text.
 */
#include "payments/AdyenTerminalMessages.h"
#include "payments/AdyenTerminalPrint.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TAdyenPaymentRequest order4711(int attempt)
{
    TAdyenPaymentRequest request;
    request.TerminalId = QStringLiteral("V400m-346123456");
    request.TilloraName = QStringLiteral("Kassa Foyer");
    // The service id is the attempt number followed by the order id: attempt 1 gives "14711".
    request.ServiceId = AdyenServiceId(attempt, QStringLiteral("4711"));
    request.OrderId = QStringLiteral("4711");
    request.Amount = Currency::fromCents(1250);
    // An offset of 3600 seconds, which is why the timestamp ends in +01:00.
    request.TimeStamp = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9, 120), QTimeZone(3600));
    return request;
}

// Keys are collected in stored order, so comparisons of these lists check the order of members
// too.
std::vector<std::string> keys(const OrderedJson &object)
{
    std::vector<std::string> names;
    for (auto it = object.begin(); it != object.end(); ++it)
        names.push_back(it.key());
    return names;
}

using Names = std::vector<std::string>;

} // namespace

TEST(AdyenTerminalMessages, PaymentRequestMemberByMember)
{
    const OrderedJson json = AdyenPaymentRequestJson(order4711(1));
    EXPECT_EQ(keys(json), Names({"SaleToPOIRequest"}));
    const OrderedJson &sale = json["SaleToPOIRequest"];
    EXPECT_EQ(keys(sale), Names({"EventNotification", "MessageHeader", "PaymentRequest"}));
    // An empty event notification is always included, with empty texts and a fixed default
    // timestamp.
    EXPECT_EQ(sale["EventNotification"].dump(),
              R"({"eventDetails":"","eventToNotify":"","rejectedMessage":"","timeStamp":"1899-12-30T00:00:00.000Z"})");
    EXPECT_EQ(sale["MessageHeader"].dump(),
              R"({"MessageCategory":"Payment","MessageClass":"Service","MessageType":"Request","POIID":"V400m-346123456",)"
              R"("ProtocolVersion":"3.0","SaleID":"Kassa Foyer","ServiceID":"14711"})");
    // 1250 cents are sent as 12.5, and the timestamp keeps its milliseconds and offset.
    EXPECT_EQ(sale["PaymentRequest"].dump(),
              R"({"PaymentTransaction":{"AmountsReq":{"Currency":"EUR","RequestedAmount":12.5}},)"
              R"("SaleData":{"SaleTransactionID":{"TimeStamp":"2026-12-13T14:05:09.120+01:00","TransactionID":"4711"},)"
              R"("SaleToAcquirerData":"tenderOption="}})");

    TAdyenPaymentRequest second = order4711(2);
    // Attempt 2 yields ServiceID "24711", and PosHandleReceipt adds ReceiptHandler to
    // tenderOption.
    second.PosHandleReceipt = true;
    const OrderedJson again = AdyenPaymentRequestJson(second);
    EXPECT_EQ(again["SaleToPOIRequest"]["MessageHeader"]["ServiceID"], "24711");
    EXPECT_EQ(again["SaleToPOIRequest"]["PaymentRequest"]["SaleData"]["SaleToAcquirerData"],
              "tenderOption=ReceiptHandler");
}

TEST(AdyenTerminalMessages, FixedBodiesByteForByte)
{
    // These bodies are fixed texts, so their spacing and member order are part of what is
    // compared.
    EXPECT_EQ(AdyenAbortBody("Kassa 1", "14711", "V400m-1"),
              QByteArray(R"({"SaleToPOIRequest":{"MessageHeader":{"ProtocolVersion":"3.0","MessageClass":"Service",)"
                         R"("MessageCategory":"Abort","MessageType":"Request","SaleID":"Kassa 1","ServiceID":"14711",)"
                         R"("POIID":"V400m-1"},"AbortRequest":{"AbortReason":"MerchantAbort","MessageReference":)"
                         R"({"MessageCategory":"Payment","SaleID":"Kassa 1","ServiceID":"14711"} } } })"));
    // The server's line fragment goes into OutputText as it stands.
    const QString line = QStringLiteral(R"({"Text": "a"},{"Text": "b"})");
    // value_or("none") makes a refused fragment fail the comparison visibly.
    EXPECT_EQ(AdyenPrintBody("Kassa 1", "abcdefgp0", "V400m-1", line).value_or("none"),
              QByteArray(R"({"SaleToPOIRequest":{"MessageHeader":{"ProtocolVersion":"3.0","MessageClass":"Device",)"
                         R"("MessageCategory":"Print","MessageType":"Request","SaleID":"Kassa 1","ServiceID":"abcdefgp0",)"
                         R"("POIID":"V400m-1"},"PrintRequest": {   "PrintOutput": {     "DocumentQualifier": "Document",)"
                         R"(    "ResponseMode": "PrintEnd",    "OutputContent": {       "OutputFormat": "Text",)"
                         R"(       "OutputText": [{"Text": "a"},{"Text": "b"}]}   }}}})"));
    EXPECT_EQ(AdyenQrCodeBody("Kassa 1", "abcdefgq1", "V400m-1", "T-0001"),
              QByteArray(R"({"SaleToPOIRequest":{"MessageHeader":{"ProtocolVersion":"3.0","MessageClass":"Device",)"
                         R"("MessageCategory":"Print","MessageType":"Request","SaleID":"Kassa 1","ServiceID":"abcdefgq1",)"
                         R"("POIID":"V400m-1"},"PrintRequest": {   "PrintOutput": {     "DocumentQualifier": "CustomerReceipt",)"
                         R"(    "ResponseMode": "PrintEnd",    "OutputContent": {       "OutputFormat": "BarCode",)"
                         R"(        "OutputBarcode": {            "BarcodeType": "QRCode",            "BarcodeValue": "T-0001")"
                         R"(              }      }   }}}})"));
}

TEST(AdyenTerminalMessages, TransactionStatusRequestAndItsAnswers)
{
    // The status request has its own ServiceID and names the payment's ServiceID in
    // MessageReference.
    EXPECT_EQ(AdyenTransactionStatusBody("Kassa 1", "14711S1", "V400m-1", "14711"),
              QByteArray(R"({"SaleToPOIRequest":{"MessageHeader":{"ProtocolVersion":"3.0","MessageClass":"Service",)"
                         R"("MessageCategory":"TransactionStatus","MessageType":"Request","SaleID":"Kassa 1",)"
                         R"("ServiceID":"14711S1","POIID":"V400m-1"},"TransactionStatusRequest":)"
                         R"({"ReceiptReprintFlag":false,"DocumentQualifier":["CashierReceipt","CustomerReceipt"],)"
                         R"("MessageReference":{"MessageCategory":"Payment","SaleID":"Kassa 1","ServiceID":"14711"}}}})"));

    // Wraps an outer Response and the repeated PaymentResponse in one TransactionStatusResponse.
    auto answer = [](const char *response, const char *repeated) {
        return QByteArray(R"({"SaleToPOIResponse":{"TransactionStatusResponse":{"Response":)") + response
            + R"(,"RepeatedMessageResponse":{"RepeatedResponseMessageBody":{"PaymentResponse":{"Response":)"
            + repeated + "}}}}}}";
    };
    const struct {
        QByteArray body;
        TTerminalPaymentFate fate;
        const char *reason;
    } cases[] = {
        {answer(R"({"Result":"Success"})", R"({"Result":"SUCCESS"})"), TTerminalPaymentFate::Paid, ""},
        {answer(R"({"Result":"success"})",
                R"({"Result":"Failure","AdditionalResponse":"refusalReason=Not%20enough%20balance"})"),
         TTerminalPaymentFate::NotPaid, "Not enough balance"},
        // NotFound is no verdict on the payment: the lookup may no longer reach a charged one.
        {answer(R"({"Result":"Failure","ErrorCondition":"NotFound"})", "{}"), TTerminalPaymentFate::Unknown, ""},
        {answer(R"({"Result":"Failure","ErrorCondition":"InProgress"})", "{}"), TTerminalPaymentFate::Unknown, ""},
        {answer(R"({"Result":"Success"})", "{}"), TTerminalPaymentFate::Unknown, ""},
        {"<html>busy</html>", TTerminalPaymentFate::Unknown, ""},
        {"", TTerminalPaymentFate::Unknown, ""},
    };
    for (const auto &c : cases) {
        const TTerminalPaymentCheck check = EvaluateAdyenTransactionStatusAnswer(c.body);
        EXPECT_EQ(check.Fate, c.fate) << c.body.toStdString();
        EXPECT_EQ(check.Payment.Reason, QString::fromUtf8(c.reason)) << c.body.toStdString();
        // Only the Paid fate carries torSuccess.
        EXPECT_EQ(check.Payment.Status == TTerminalOrderResultStatus::torSuccess, c.fate == TTerminalPaymentFate::Paid);
    }
}

// Names and values from the settings and the server are JSON string contents, and the
// server's print fragment must be a list of objects, so no body the till sends is broken.
TEST(AdyenTerminalMessages, TextsAreEscapedAndFragmentsChecked)
{
    // The till name holds quotes, a backslash and a euro sign, and the terminal id a newline, so
    // every body must escape them.
    const QString till = QStringLiteral("Bar \"boven\"\\ \u20ac");
    const QString terminal = QStringLiteral("V400m\n1");
    struct Case {
        const char *what;
        QByteArray body;
        const char *path;
    };
    const Case cases[] = {
        {"abort", AdyenAbortBody(till, "1\"2", terminal), "AbortRequest"},
        {"print", AdyenPrintBody(till, "1\"2", terminal, R"({"Text":"x"})").value_or(""), "PrintRequest"},
        {"qr", AdyenQrCodeBody(till, "1\"2", terminal, "a\"b"), "PrintRequest"},
    };
    for (const Case &c : cases) {
        QJsonParseError error;
        // Parsing each body back shows the escaping held: a broken body fails to parse, and the
        // read names must equal the originals.
        const QJsonObject message =
            QJsonDocument::fromJson(c.body, &error).object().value("SaleToPOIRequest").toObject();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << c.what << ": " << c.body.toStdString();
        const QJsonObject header = message.value("MessageHeader").toObject();
        EXPECT_EQ(header.value("SaleID").toString(), till) << c.what;
        EXPECT_EQ(header.value("ServiceID").toString(), "1\"2") << c.what;
        EXPECT_EQ(header.value("POIID").toString(), terminal) << c.what;
        EXPECT_TRUE(message.contains(c.path)) << c.what;
    }

    // A raw control character in a text is not JSON, though QJsonDocument reads it.
    for (const char *broken : {R"({"Text":"x"}]},{"Text":"y")", R"("just text")", R"({"Text":)", "1,2",
                               "{\"Text\":\"a\ab\"}", "{\"Text\":\"a\tb\"}"})
        EXPECT_FALSE(AdyenPrintBody("K", "s", "t", broken).has_value()) << broken;
    // An empty fragment is still accepted.
    EXPECT_TRUE(AdyenPrintBody("K", "s", "t", "").has_value());
}

TEST(AdyenTerminalMessages, PaymentAnswers)
{
    auto response = [](const char *result, const char *additional) {
        return QByteArray(R"({"SaleToPOIResponse":{"PaymentResponse":{"Response":{"Result":")") + result
            + R"(","AdditionalResponse":")" + additional + R"("}}}})";
    };
    struct Case {
        const char *what;
        QByteArray body;
        bool success;
        const char *reason;
    } const cases[] = {
        {"success", response("Success", "tid=1"), true, ""},
        {"upper case", response("SUCCESS", ""), true, ""},
        {"lower case", response("success", ""), true, ""},
        {"refused among other pairs",
         response("Failure", "tid=1%26refusalReason%3DNot%20enough%20balance%26posEntryMode=CLESS"), false,
         "Not enough balance"},
        {"plus is a blank", response("Failure", "refusalReason=Not+enough+balance"), false, "Not enough balance"},
        {"encoded ampersand cuts the reason", response("Failure", "refusalReason=Card%20A%26B%20blocked"), false,
         "Card A"},
        {"no reason at all", response("Failure", "tid=1"), false, ""},
        {"event notification",
         R"({"SaleToPOIRequest":{"EventNotification":{"EventToNotify":"Reject","EventDetails":"message=Terminal%20busy"}}})",
         false, "message=Terminal busy"},
        // The member names of event messages and refusals come in any letter case.
        {"event notification in lower case",
         R"({"saleToPOIRequest":{"eventNotification":{"eventToNotify":"Reject","eventDetails":"message=Terminal%20busy"}}})",
         false, "message=Terminal busy"},
        {"event notification in upper case",
         R"({"SALETOPOIREQUEST":{"EVENTNOTIFICATION":{"EVENTDETAILS":"message=Kaart%20geweigerd"}}})", false,
         "message=Kaart geweigerd"},
        {"refusal in lower case",
         R"({"saleToPOIResponse":{"paymentResponse":{"response":{"result":"Failure","additionalResponse":"refusalReason=Not%20enough%20balance"}}}})",
         false, "Not enough balance"},
        {"success in lower case", R"({"saletopoiresponse":{"paymentresponse":{"response":{"result":"Success"}}}})", true,
         ""},
        {"the exact name wins over another case",
         R"({"SaleToPOIRequest":{"EventNotification":{"eventDetails":"message=oud","EventDetails":"message=juist"}}})",
         false, "message=juist"},
    };
    for (const Case &c : cases) {
        const std::optional<TTerminalOrderStatus> status = EvaluateAdyenPaymentAnswer(c.body);
        ASSERT_TRUE(status.has_value()) << c.what;
        EXPECT_EQ(status->Status == TTerminalOrderResultStatus::torSuccess, c.success) << c.what;
        EXPECT_EQ(status->Reason, QString::fromUtf8(c.reason)) << c.what;
    }
    // Empty, non-JSON, non-object or truncated answers give no status at all.
    for (const char *notJson : {"", "<html>Bad gateway</html>", "[1,2]", R"({"SaleToPOIResponse":)"})
        EXPECT_FALSE(EvaluateAdyenPaymentAnswer(notJson).has_value()) << notJson;
    for (const Case &c : cases)
        EXPECT_FALSE(EvaluateAdyenPaymentAnswer(c.body)->OutcomeUnknown) << c.what << ": the terminal's own verdict";
    // JSON that holds neither a result nor a reason is no verdict on the payment.
    for (const char *noVerdict : {"{}", R"({"SaleToPOIResponse":{"PaymentResponse":{"Response":{}}}})",
                                  R"({"SaleToPOIRequest":{"EventNotification":{"EventToNotify":"Reject"}}})"}) {
        // JSON with neither a result nor a reason leaves the outcome unknown, with the general
        // error reason.
        const std::optional<TTerminalOrderStatus> status = EvaluateAdyenPaymentAnswer(noVerdict);
        ASSERT_TRUE(status.has_value()) << noVerdict;
        EXPECT_TRUE(status->OutcomeUnknown) << noVerdict;
        EXPECT_EQ(status->Reason, AdyenErrorReason()) << noVerdict;
    }

    // The loggable text keeps only the result and refusalReason pairs and drops every other pair,
    // card holder and account included.
    EXPECT_EQ(AdyenLoggableResponse("tid=1&cardHolderName=J Jansen&result=Refused&refusalReason=Blocked&iban=NL01"),
              "result=Refused&refusalReason=Blocked");
}

TEST(AdyenTerminalMessages, NarrowPaperAndBarcodes)
{
    const QString dashes53(53, u'-');
    const QString line = dashes53 + QStringLiteral("a&NBSP;b&nbsp;c");
    // On these models, 53 dashes narrow to 32 and 54 to 33, and both spellings of &nbsp; become
    // blanks. The v400c line is returned untouched, entities included.
    EXPECT_EQ(AdyenTerminalPrintLine("V400m-1", line), QString(32, u'-') + "a b c");
    EXPECT_EQ(AdyenTerminalPrintLine("v400c-7", line), line);
    EXPECT_EQ(AdyenTerminalPrintLine("P400", QString(54, u'-')), QString(32, u'-') + "-");

    struct Case {
        const char *item, *printed, *barcode;
    } const cases[] = {
        {R"({"Text":"{!T-0001!}"})", R"({"Text":"T-0001"})", "T-0001"},
        {R"({"Text":"Zaal {!123!} rij 4"})", R"({"Text":"Zaal 123 rij 4"})", "123"},
        {R"({"Text":"no code"})", R"({"Text":"no code"})", ""},
        {R"({"Text":"{!!}"})", R"({"Text":""})", ""},
        // A closing marker before the opening one, or sharing its "!", closes nothing: no
        // other character of the item is lost.
        {R"({"Text":"a!}b{!c"})", R"({"Text":"a!}b{!c"})", ""},
        {R"({"Text":"a!}b{!c!}d"})", R"({"Text":"a!}bcd"})", "c"},
        {R"({"Text":"x{!}y"})", R"({"Text":"x{!}y"})", ""},
    };
    for (const Case &c : cases) {
        QString item = QString::fromUtf8(c.item);
        // The barcode starts as "stale" to show that ExtractBarcode always overwrites it, with an
        // empty text when no marker is found.
        QString barcode = QStringLiteral("stale");
        ExtractBarcode(item, barcode);
        EXPECT_EQ(item, QString::fromUtf8(c.printed)) << c.item;
        EXPECT_EQ(barcode, QString::fromUtf8(c.barcode)) << c.item;
    }

    // The blank-padded text gives "A", "B" and "C". Two markers in a row keep the empty item
    // between them, and blanks alone give no items.
    EXPECT_EQ(TerminalTicketItems(" A\r\n{||}B{||}\nC \n"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(TerminalTicketItems("A{||}{||}B"), QStringList({"A", "", "B"}));
    EXPECT_TRUE(TerminalTicketItems(" \r\n ").isEmpty());

    // Seven characters drawn from the print service-id alphabet, each checked to come from it.
    const QString prefix = RandomCharacters(7, PrintServiceIdAlphabet());
    EXPECT_EQ(prefix.size(), 7);
    for (QChar c : prefix)
        EXPECT_TRUE(PrintServiceIdAlphabet().contains(c));
}

// Once the payment request was sent, only the terminal's verdict in a 2xx answer decides; a
// refused key or access (401, 403) never got past the service: not paid, with the text that
// names the key. Every other reply leaves the outcome unknown, another 4xx as much as a 5xx
// or no answer at all.
TEST(AdyenTerminalMessages, PaymentRepliesWithoutTheTerminalsVerdictAreUnknown)
{
    const QByteArray refused =
        R"({"SaleToPOIResponse":{"PaymentResponse":{"Response":{"Result":"Failure","AdditionalResponse":"refusalReason=Declined"}}}})";
    const QByteArray paid = R"({"SaleToPOIResponse":{"PaymentResponse":{"Response":{"Result":"Success"}}}})";
    // 202 counts as 2xx like 200. A paid body under 403 is still refused, and under 500 still
    // unknown: the status is read before the body.
    const struct {
        int http;
        QByteArray body;
        bool success;
        bool unknown;
        const char *reason;
    } cases[] = {
        {200, paid, true, false, ""},
        {200, refused, false, false, "Declined"},
        {202, refused, false, false, "Declined"},
        {200, "<html>proxy</html>", false, true, "Excuses. Er heeft een fout plaatsgevonden."},
        {200, "{}", false, true, "Excuses. Er heeft een fout plaatsgevonden."},
        {0, {}, false, true, "Excuses. Er heeft een fout plaatsgevonden."},
        // An error status says nothing of the terminal, even with a refusal in its body.
        {400, refused, false, true, "Excuses. Er heeft een fout plaatsgevonden."},
        {401, {}, false, false,
         "De betaaldienst weigert de sleutel van deze kassa (http 401): de betaling heeft de pinterminal niet bereikt "
         "en er is niet betaald. Laat de Adyen API-sleutel (AdyenApiKey) in de instellingen van de organisatie in "
         "Veltrix controleren."},
        {403, paid, false, false,
         "De betaaldienst weigert de sleutel van deze kassa (http 403): de betaling heeft de pinterminal niet bereikt "
         "en er is niet betaald. Laat de Adyen API-sleutel (AdyenApiKey) in de instellingen van de organisatie in "
         "Veltrix controleren."},
        {404, {}, false, true, "Excuses. Er heeft een fout plaatsgevonden."},
        {408, {}, false, true, "Excuses. Er heeft een fout plaatsgevonden."},
        {500, paid, false, true, "Excuses. Er heeft een fout plaatsgevonden."},
        {503, {}, false, true, "Excuses. Er heeft een fout plaatsgevonden."},
    };
    for (const auto &c : cases) {
        // Success, the unknown flag and the reason are checked together for every status and body.
        const TTerminalOrderStatus status = EvaluateAdyenPaymentReply(c.http, c.body);
        EXPECT_EQ(status.Status == TTerminalOrderResultStatus::torSuccess, c.success) << c.http << " " << c.body.toStdString();
        EXPECT_EQ(status.OutcomeUnknown, c.unknown) << c.http << " " << c.body.toStdString();
        EXPECT_EQ(status.Reason, QString::fromUtf8(c.reason)) << c.http << " " << c.body.toStdString();
    }
}
