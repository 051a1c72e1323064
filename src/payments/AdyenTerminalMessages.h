#pragma once

// The messages of the cloud payment terminal (the provider's terminal API, protocol "3.0"):
// what the till posts to the terminal endpoint and how it reads the answer of a payment.
// Pure functions without network or widgets, so every byte can be checked in a table.

#include "platform/Currency.h"
#include "platform/OrderedJson.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

enum class TTerminalOrderResultStatus { torSuccess, torFailure };

// Outcome of one payment on the terminal.
struct TTerminalOrderStatus {
    TTerminalOrderResultStatus Status = TTerminalOrderResultStatus::torFailure;
    QString Reason;              // shown under "Aansturen PIN terminal mislukt."
    QString AdditionalResponse;  // the terminal's additional response, URL-decoded
    // The request may have reached the terminal but no verdict came back (no connection, a
    // time-out, an HTTP error other than a refused key, an answer that cannot be read): the
    // card may have been charged.
    bool OutcomeUnknown = false;
};

// Outcome of one print on the terminal's receipt printer (`msg` is for the log, not the screen).
struct TAdyenResult {
    bool ResultOk = false;
    QString msg;
};

// The fixed texts of a failed payment.
QString AdyenErrorReason();      // "Excuses. Er heeft een fout plaatsgevonden."
QString AdyenCancelledReason();  // "Request cancelled."
// The terminal service refused the till's key (HTTP 401) or its access (403): the request
// went no further than the service, so no terminal saw it. The text names the key's setting,
// the member's cloud terminal key, where it is put right.
bool AdyenReplyRefusedBeforeTerminal(int httpStatus);
QString AdyenKeyRefusedReason(int httpStatus);

// What a payment request carries.
struct TAdyenPaymentRequest {
    QString TerminalId;   // POIID
    QString TilloraName;  // SaleID
    QString ServiceId;    // attempt number followed by the order id
    QString OrderId;      // TransactionID
    Currency Amount;
    bool PosHandleReceipt = false;  // the till prints its receipts on the terminal
    QDateTime TimeStamp;            // local time; written with its UTC offset
};

// "%d%s": attempt 1 of order 4711 is "14711".
QString AdyenServiceId(int attempt, const QString &orderId);

// The payment request, members in the order the terminal service documents them.
OrderedJson AdyenPaymentRequestJson(const TAdyenPaymentRequest &request);
QByteArray AdyenPaymentRequestBody(const TAdyenPaymentRequest &request);

// The abort of the payment with `serviceId`. The texts are inserted as JSON string contents,
// so a till called `Bar "boven"` still gives a valid body.
QByteArray AdyenAbortBody(const QString &tilloraName, const QString &serviceId, const QString &terminalId);

// A text print. `outputText` is the list of output-text objects the server composed (what
// stands between the brackets of "OutputText"); nothing when it is not such a list, so a
// broken fragment never reaches the terminal.
std::optional<QByteArray> AdyenPrintBody(const QString &tilloraName, const QString &serviceId,
                                         const QString &terminalId, const QString &outputText);
QByteArray AdyenQrCodeBody(const QString &tilloraName, const QString &serviceId, const QString &terminalId,
                           const QString &barcodeValue);

// The print line as the terminal gets it: terminals other than the V400C (letter case ignored)
// have a narrower paper, so a line of 53 dashes becomes 32 and "&nbsp;" (any case) a blank.
QString AdyenTerminalPrintLine(const QString &terminalId, const QString &printLine);

// Form-style URL decoding: %XX as UTF-8 bytes, "+" as a blank.
QString AdyenUrlDecode(const QString &text);
// The value of `name` among name=value pairs split strictly on "&" (the first pair wins).
QString AdyenPairValue(const QString &pairs, const QString &name);
// Of an additional response only these pairs may reach the log: "result" and "refusalReason".
QString AdyenLoggableResponse(const QString &decodedAdditionalResponse);

// Reads the answer of a payment that arrived whole with a success status: a result of
// "success" in any letter case succeeds; otherwise the refusal reason of the additional
// response, else the event details of an event notification. A JSON object with neither a
// result nor a reason is no verdict: OutcomeUnknown with AdyenErrorReason(). Nothing when the
// answer is not a JSON object.
std::optional<TTerminalOrderStatus> EvaluateAdyenPaymentAnswer(const QByteArray &body);

// The whole reply to a payment request that was sent: its HTTP status (0: none came: a lost
// connection, a time-out) and body. Only the terminal's verdict read from a 2xx answer
// decides; a refusal of the key or access (AdyenReplyRefusedBeforeTerminal) is not paid, with
// AdyenKeyRefusedReason; every other reply leaves the outcome unknown (PinOutcomeRules).
TTerminalOrderStatus EvaluateAdyenPaymentReply(int httpStatus, const QByteArray &body);

// The transaction status request for the payment `referencedServiceId`, itself sent with the
// new service id `serviceId`.
OrderedJson AdyenTransactionStatusJson(const QString &tilloraName, const QString &serviceId,
                                       const QString &terminalId, const QString &referencedServiceId);
QByteArray AdyenTransactionStatusBody(const QString &tilloraName, const QString &serviceId,
                                      const QString &terminalId, const QString &referencedServiceId);

// What the terminal knows of an earlier payment.
enum class TTerminalPaymentFate {
    Paid,     // the terminal repeats the payment's success: the card was charged
    NotPaid,  // the terminal refused the payment
    Unknown   // no verdict of the terminal (not found, still in progress, no answer, not JSON)
};
struct TTerminalPaymentCheck {
    TTerminalPaymentFate Fate = TTerminalPaymentFate::Unknown;
    TTerminalOrderStatus Payment;  // the repeated payment's verdict when the terminal had one
};

// Reads the answer of a transaction status request: only the repeated payment response's own
// result decides ("success" in any letter case: paid; another result: refused). Anything else
// ("NotFound" included) leaves the fate unknown.
TTerminalPaymentCheck EvaluateAdyenTransactionStatusAnswer(const QByteArray &body);
