#pragma once

// The frames of the PIN terminal on the serial link (C-Tap): a 63-byte payment request and
// the terminal's 30-byte answer, each closed by ETX and a checksum byte (LRC: exclusive-or of
// everything after the STX up to and including the ETX). Pure functions, no port.
//
// The LRC of a request can itself be 0x03, so a reader finds a frame's end by its length,
// never by scanning for ETX.

#include "platform/Currency.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace PinCtap {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr int RequestLength = 63;
constexpr int ResponseLength = 30;
} // namespace PinCtap

// The terminal's result digit; the till also uses Other, AmountNotAllowed and Timeout for its
// own failures.
enum class TTransactionResult {
    OK = 0,
    NotOK = 1,
    ValutaWrong = 2,
    ProductInfoWrong = 3,
    Other = 4,
    TotalAmountNeqSumSubtotals = 5,
    SyntaxError = 6,
    AmountNotAllowed = 7,
    AmountTooHigh = 8,
    InvalidMessageVersion = 9,
    TrxStillBusy = 10,
    Timeout = 11
};

// "OK", "NotOK", ... as they appear in the failure texts.
QString TransactionResultName(TTransactionResult result);

struct TTransactionResponse {
    TTransactionResponse() = default;
    explicit TTransactionResponse(TTransactionResult result) : _result(result) {}
    TTransactionResponse(QString issuer, QString messageType, TTransactionResult result, Currency amount)
        : _amount(amount), _messageType(std::move(messageType)), _issuer(std::move(issuer)), _result(result)
    {
    }

    Currency _amount;
    QString _messageType;
    QString _issuer;
    TTransactionResult _result = TTransactionResult::Other;
    // The answered amount in cents; -1 when its twelve characters are not all digits.
    int64_t _amountCents = -1;
    // STX first and ETX in its place: the frame has the shape of an answer.
    bool _framed = false;

    bool IsValid() const { return _result == TTransactionResult::OK; }
};

// Exclusive-or of `count` bytes from `index` (0-based); 0 when the range does not fit.
quint8 CalcLrc(const QByteArray &data, int index, int count);

// The request's amount field: cents by truncation (0.999 is 99 cents), never rounded.
int64_t RequestCents(Currency amount);

// The 63-byte payment request for `amount` of order `orderId` (its last six digits are sent).
QByteArray BuildTransactionRequest(int64_t orderId, Currency amount);

// The terminal's answer. A frame of 27 bytes or fewer is NotOK; a result character that is
// not a digit (or a digit past the known results) is Timeout.
TTransactionResponse ParseTransactionResponse(const QByteArray &frame);

// True when the answer may mark the payment as paid: result OK, STX and ETX where they
// belong, and exactly `requestedCents` answered (an amount above zero; an unreadable answered
// amount never confirms).
bool ResponseConfirmsPayment(const TTransactionResponse &response, int64_t requestedCents);

// "De PIN terminal antwoordde € 12,00, het te betalen bedrag is € 12,34." (the answered amount
// first).
QString PinReportedAmountText(Currency answered, Currency asked);

// Why an approval does not mark the payment: the amount the terminal answered (or that it is
// unreadable) beside the amount asked, or an answer that is not whole; the cashier is told to
// look at the terminal.
QString PinAnswerMismatchText(const TTransactionResponse &response, int64_t requestedCents);
