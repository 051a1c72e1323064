#pragma once

// The client of the payment provider's cloud terminal: card payments, their abort, and prints
// (text and QR codes) on the terminal's receipt printer, each a JSON message posted over HTTPS
// (TLS 1.2 or newer) to the terminal endpoint with the member's API key in "x-api-key".
//
// Everything runs on the main thread's event loop; every completion runs there, once, after
// the call has returned. Prints of all clients go out strictly one after the other, in the
// order they were asked for (the terminal prints one document at a time), and each print's
// completion runs after its answer is in.
//
// A payment's answer is never thrown away: the abort asks the terminal to stop the payment,
// and the payment's own answer (success when the card was charged before the abort arrived)
// still decides its outcome. Keep the client alive until PaymentInFlight() is false.
//
// The API key is sent only in its header: it never reaches a log line, and of a terminal's
// additional response only the result and the refusal reason are logged.

#include "payments/AdyenTerminalMessages.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkReply;
class RestClient;

// The terminal endpoint of this run: the test endpoint when the beta or release-candidate
// marker file is present, the live endpoint otherwise (both from tillora.ini).
QString AdyenTerminalEndpoint();

// The service id of the last payment request of the run (the one an abort refers to).
QString LastServiceId();

class TAdyenTerminalPayment : public QObject {
    Q_OBJECT
public:
    using TOrderFinished = std::function<void(const TTerminalOrderStatus &)>;
    using TCancelFinished = std::function<void(bool)>;
    using TPrintFinished = std::function<void(const TAdyenResult &)>;
    using TCheckFinished = std::function<void(const TTerminalPaymentCheck &)>;

    static constexpr int DefaultTimeoutMs = 130000;

    // The endpoint is AdyenTerminalEndpoint() unless one is given (tests).
    TAdyenTerminalPayment(const QString &ApiKeyValue, const QString &TilloraName, const QString &TerminalId,
                          QObject *parent = nullptr, const QString &endpoint = {});
    ~TAdyenTerminalPayment() override;

    // Starts a payment of `Amount` for the order, service id AdyenServiceId(Attempt, OrderId)
    // (stored as LastServiceId()). A second payment while one is in flight is refused with the
    // error reason, without a request.
    void SendOrder(const QString &OrderId, int Attempt, Currency Amount, bool PosHandleReceipt,
                   TOrderFinished OnFinished);
    // Asks the terminal to abort the payment of LastServiceId(); true when the terminal took the
    // abort. The payment's own completion follows with the terminal's verdict.
    void CancelOrder(TCancelFinished OnFinished);
    // Asks the terminal what became of the payment of LastServiceId() (a transaction status
    // request with a service id of its own). Needed before paying again when a payment's
    // outcome is unknown: the card may have been charged while its answer was lost. Unknown
    // when no readable answer comes back.
    void CheckLastPayment(TCheckFinished OnFinished);
    // Prints the output-text objects of `FormattedPrintLine` as a "Document" (service id
    // ServiceId, or LastServiceId() + ServiceIdSuffix when blank). A line that is not a list of
    // output-text objects is not sent and fails.
    void PrintOrder(const QString &ServiceId, const QString &ServiceIdSuffix, const QString &FormattedPrintLine,
                    TPrintFinished OnFinished);
    // Prints `BarcodeValue` as a QR code (service id ServiceId, or LastServiceId() + "Q").
    void PrintQRCode(const QString &ServiceId, const QString &BarcodeValue, TPrintFinished OnFinished);

    bool PaymentInFlight() const { return !m_payment.isNull() || !m_check.isNull(); }
    QString BaseUrl() const { return m_baseUrl; }
    QString TerminalId() const { return m_terminalId; }
    QString TilloraName() const { return m_tilloraName; }
    // Time-out of every request of this client (130 s unless a test makes it shorter).
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }
    int TimeoutMs() const { return m_timeoutMs; }

private:
    bool BuildRequest(class QNetworkRequest *request, QString *error) const;
    void FinishPayment(QNetworkReply *reply);
    void QueuePrint(const QString &serviceId, const std::optional<QByteArray> &body, TPrintFinished OnFinished);

    std::unique_ptr<RestClient> m_client;
    QString m_baseUrl;
    QString m_secretKeyValue;
    QString m_tilloraName;
    QString m_terminalId;
    int m_timeoutMs = DefaultTimeoutMs;
    QPointer<QNetworkReply> m_payment;
    QString m_paymentServiceId;
    TOrderFinished m_paymentFinished;
    QPointer<QNetworkReply> m_abort;
    QPointer<QNetworkReply> m_check;
    int m_checks = 0;
};
