/*
 * Builds and reads the serial PIN terminal's frames. BuildTransactionRequest lays out the fixed
 * request fields and closes them with ETX and the LRC from CalcLrc. ParseTransactionResponse reads
 * fields at fixed offsets into a TTransactionResponse. ResponseConfirmsPayment and
 * PinAnswerMismatchText then judge that response against the cents the request asked, as
 * RequestCents gives them.
 */
#include "payments/PinCtap.h"

namespace {

bool AllDigits(const QByteArray &text)
{
    // An empty field is not a number, so an empty amount stays unreadable.
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

QString TransactionResultName(TTransactionResult result)
{
    switch (result) {
    case TTransactionResult::OK: return QStringLiteral("OK");
    case TTransactionResult::NotOK: return QStringLiteral("NotOK");
    case TTransactionResult::ValutaWrong: return QStringLiteral("ValutaWrong");
    case TTransactionResult::ProductInfoWrong: return QStringLiteral("ProductInfoWrong");
    case TTransactionResult::Other: return QStringLiteral("Other");
    case TTransactionResult::TotalAmountNeqSumSubtotals: return QStringLiteral("TotalAmountNeqSumSubtotals");
    case TTransactionResult::SyntaxError: return QStringLiteral("SyntaxError");
    case TTransactionResult::AmountNotAllowed: return QStringLiteral("AmountNotAllowed");
    case TTransactionResult::AmountTooHigh: return QStringLiteral("AmountTooHigh");
    case TTransactionResult::InvalidMessageVersion: return QStringLiteral("InvalidMessageVersion");
    case TTransactionResult::TrxStillBusy: return QStringLiteral("TrxStillBusy");
    case TTransactionResult::Timeout: return QStringLiteral("Timeout");
    }
    // Reached only for a value outside the named results.
    return QStringLiteral("Other");
}

quint8 CalcLrc(const QByteArray &data, int index, int count)
{
    // A negative start or count, or a range past the end, gives 0; the end is summed in qsizetype.
    if (data.isEmpty() || index < 0 || count < 0 || data.size() < qsizetype(index) + count)
        return 0;
    quint8 lrc = 0;
    for (int i = index; i < index + count; ++i)
        lrc ^= quint8(data.at(i));
    return lrc;
}

int64_t RequestCents(Currency amount)
{
    // Ten-thousandths to cents, dropping the rest: the terminal never charges more than asked.
    return amount.raw() / (Currency::Scale / 100);
}

QByteArray BuildTransactionRequest(int64_t orderId, Currency amount)
{
    // Cents are zero-padded to 11 characters, so 12,34 becomes "00000001234".
    const QByteArray cents = QByteArray::number(qlonglong(RequestCents(amount))).rightJustified(11, '0');
    // Padding to 20 first guarantees six characters: order 42 gives "000042" and order 1234567
    // gives "234567".
    const QByteArray order = QByteArray::number(qlonglong(orderId)).rightJustified(20, '0').right(6);
    QByteArray frame;
    frame.reserve(PinCtap::RequestLength);
    frame.append(PinCtap::STX);
    frame.append("00C1000000001");
    frame.append(cents);
    frame.append(QByteArray(20, ' '));
    frame.append(order);
    frame.append("0000501EUR");
    frame.append(PinCtap::ETX);
    // The LRC covers bytes 1 to 61, from after the STX up to and including the ETX. The lengths
    // are 1 + 13 + 11 + 20 + 6 + 10 + 1 = 62, and the LRC makes 63.
    frame.append(char(CalcLrc(frame, 1, frame.size() - 1)));
    return frame;
}

TTransactionResponse ParseTransactionResponse(const QByteArray &frame)
{
    // Byte 27 holds the result, so a shorter frame has none to read.
    if (frame.size() <= 27)
        return TTransactionResponse(TTransactionResult::NotOK);
    const char digit = frame.at(27);
    TTransactionResponse response(TTransactionResult::Timeout);
    if (digit >= '0' && digit <= '9')
        response._result = TTransactionResult(digit - '0');
    // The answer's offsets are: message type at 1..4, amount at 13..24, issuer at 25..26, result
    // at 27, ETX at 28 and LRC at 29.
    response._messageType = QString::fromLatin1(frame.mid(1, 4));
    response._issuer = QString::fromLatin1(frame.mid(25, 2));
    const QByteArray amount = frame.mid(13, 12);
    if (AllDigits(amount)) {
        response._amountCents = amount.toLongLong();
        response._amount = Currency::fromCents(response._amountCents);
    }
    response._framed = frame.size() >= 29 && frame.at(0) == PinCtap::STX && frame.at(28) == PinCtap::ETX;
    return response;
}

bool ResponseConfirmsPayment(const TTransactionResponse &response, int64_t requestedCents)
{
    // An amount that is not all digits reads as -1: it confirms nothing, whatever is asked.
    return requestedCents > 0 && response._amountCents > 0 && response.IsValid() && response._framed
        && response._amountCents == requestedCents;
}

QString PinAnswerMismatchText(const TTransactionResponse &response, int64_t requestedCents)
{
    const QString asked = Currency::fromCents(requestedCents).toDisplayText();
    const QString check = QStringLiteral("Controleer PIN terminal of er betaald is.");
    // There are three cases, in this order: an amount that did not parse, an amount other than the
    // one asked, and otherwise the asked amount in an answer that is not OK or not framed.
    if (response._amountCents < 0)
        return QStringLiteral("Het antwoord van de PIN terminal heeft een onleesbaar bedrag; het te betalen bedrag is %1. ")
                   .arg(asked)
            + check;
    if (response._amountCents != requestedCents)
        return PinReportedAmountText(Currency::fromCents(response._amountCents), Currency::fromCents(requestedCents))
            + u' ' + check;
    const QString answered = Currency::fromCents(response._amountCents).toDisplayText();
    return QStringLiteral("Het antwoord van de PIN terminal (%1) is onvolledig. ").arg(answered) + check;
}

QString PinReportedAmountText(Currency answered, Currency asked)
{
    return QStringLiteral("De PIN terminal antwoordde %1, het te betalen bedrag is %2.")
        .arg(answered.toDisplayText(), asked.toDisplayText());
}
