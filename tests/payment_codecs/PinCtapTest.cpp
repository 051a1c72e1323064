/*
 * Tests the PinCtap frame codec in both directions. Request frames come from
 * BuildTransactionRequest: STX, 60 field characters, ETX, then an LRC byte. CalcLrc is checked
 * over index ranges, and ParseTransactionResponse is checked on response frames. Last come the
 * rules ResponseConfirmsPayment and PinAnswerMismatchText use to decide whether an answer marks a
 * payment as paid. Response builds well-formed answers that individual tests truncate or overwrite
 * byte by byte.
 */
#include "payments/PinCtap.h"

#include <gtest/gtest.h>

namespace {

// Builds a 30-byte response: STX at 0, type at 1-4, filler at 5-12, amount at 13-24, issuer at
// 25-26, result digit at 27, ETX at 28 and LRC at 29. Tests that overwrite index 14 or 28 rely on
// these offsets.
QByteArray Response(const QByteArray &cents12, char resultDigit, bool goodLrc = true)
{
    QByteArray frame;
    frame.append(PinCtap::STX);
    frame.append("0110");             // message type
    frame.append("12345678");         // not read
    frame.append(cents12);            // 12 digits
    frame.append("MC");               // issuer
    frame.append(resultDigit);
    frame.append(PinCtap::ETX);
    // The checksum covers indexes 1 through 28, from the message type up to and including ETX, but
    // not STX.
    const quint8 lrc = CalcLrc(frame, 1, 28);
    // XOR with a nonzero mask always changes the byte, so a bad checksum can never equal the real
    // one by chance.
    frame.append(char(goodLrc ? lrc : lrc ^ 0x5A));
    return frame;
}

} // namespace

TEST(PinCtap, RequestFrameOfTheReferenceOrder)
{
    // The expected frame is STX, 13 + 11 + 20 + 6 + 10 = 60 field characters, ETX and LRC: 63
    // bytes. That puts the amount at 14-24, the order at 45-50 and the LRC at 62, computed over
    // indexes 1-61.
    const QByteArray frame = BuildTransactionRequest(1234567, Currency::parse("12.34").value());
    QByteArray expected;
    expected.append(PinCtap::STX);
    expected.append("00C1000000001" "00000001234" "                    " "234567" "0000501EUR");
    expected.append(PinCtap::ETX);
    expected.append(char(0x03));  // this frame's LRC happens to equal ETX
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(frame.size(), PinCtap::RequestLength);
    EXPECT_EQ(quint8(frame.at(62)), CalcLrc(frame, 1, 61));
}

// The 11-digit field holds cents truncated, not rounded: "0.999" gives 99 cents and "0.0099" gives
// 0. "123456789.01" fills all eleven digits.
TEST(PinCtap, AmountFieldIsTruncatedCents)
{
    const struct {
        const char *amount;
        const char *field;
    } cases[] = {
        {"0.29", "00000000029"}, {"1.15", "00000000115"}, {"4.35", "00000000435"},
        {"19.99", "00000001999"}, {"0.999", "00000000099"}, {"0.0099", "00000000000"},
        {"123456789.01", "12345678901"},
    };
    for (const auto &c : cases) {
        const QByteArray frame = BuildTransactionRequest(42, Currency::parse(c.amount).value());
        EXPECT_EQ(frame.mid(14, 11), QByteArray(c.field)) << c.amount;
        EXPECT_EQ(frame.size(), PinCtap::RequestLength) << c.amount;
        EXPECT_EQ(quint8(frame.at(62)), CalcLrc(frame, 1, 61)) << c.amount;
    }
}

// The field is the order number modulo 1,000,000, zero-padded to six digits. So 1234567 gives
// "234567" and 1000000 gives "000000".
TEST(PinCtap, OrderFieldKeepsTheLastSixDigits)
{
    const struct {
        int64_t order;
        const char *field;
    } cases[] = {{1, "000001"}, {999999, "999999"}, {1000000, "000000"}, {1234567, "234567"}, {98765432101, "432101"}};
    for (const auto &c : cases)
        EXPECT_EQ(BuildTransactionRequest(c.order, Currency::fromCents(100)).mid(45, 6), QByteArray(c.field)) << c.order;
}

// The LRC is the XOR of the bytes in the range: 01^02^04^08 = 0x0F, and index 1 count 2 gives
// 02^04 = 0x06. A range past the end (2+3 > 4), a negative index or a zero count gives 0x00, not a
// partial XOR.
TEST(PinCtap, LrcOfRanges)
{
    const QByteArray bytes("\x01\x02\x04\x08", 4);
    const struct {
        QByteArray data;
        int index, count;
        quint8 lrc;
    } cases[] = {
        {bytes, 0, 4, 0x0F}, {bytes, 1, 2, 0x06}, {bytes, 3, 1, 0x08}, {bytes, 2, 0, 0x00},
        {bytes, 2, 3, 0x00}, {QByteArray(), 0, 0, 0x00}, {bytes, -1, 2, 0x00},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CalcLrc(c.data, c.index, c.count), c.lrc) << c.index << "+" << c.count;
}

// Result digit '0' maps to OK, '1' to NotOK, '9' to InvalidMessageVersion and any other character
// to Timeout. A non-digit in the amount gives -1 cents but still reads the result. Cut at 27
// bytes, the frame has no result digit and reads as NotOK. Cut at 28 bytes, it keeps result and
// amount but has no ETX, so it is not framed.
TEST(PinCtap, ResponseFields)
{
    const struct {
        QByteArray frame;
        TTransactionResult result;
        int64_t cents;
        bool framed;
        const char *name;
    } cases[] = {
        {Response("000000001234", '0'), TTransactionResult::OK, 1234, true, "OK"},
        {Response("000000001234", '1'), TTransactionResult::NotOK, 1234, true, "NotOK"},
        {Response("000000000000", '9'), TTransactionResult::InvalidMessageVersion, 0, true, "InvalidMessageVersion"},
        {Response("000000001234", 'X'), TTransactionResult::Timeout, 1234, true, "Timeout"},
        {Response("0000000012a4", '0'), TTransactionResult::OK, -1, true, "OK"},
        {Response("000000001234", '0').left(27), TTransactionResult::NotOK, -1, false, "NotOK"},
        {Response("000000001234", '0').left(28), TTransactionResult::OK, 1234, false, "OK"},
        {QByteArray(), TTransactionResult::NotOK, -1, false, "NotOK"},
    };
    for (const auto &c : cases) {
        const TTransactionResponse r = ParseTransactionResponse(c.frame);
        EXPECT_EQ(r._result, c.result) << c.frame.toHex().constData();
        EXPECT_EQ(r._amountCents, c.cents) << c.frame.toHex().constData();
        EXPECT_EQ(r._framed, c.framed) << c.frame.toHex().constData();
        EXPECT_EQ(TransactionResultName(r._result), QString::fromLatin1(c.name));
    }
    const TTransactionResponse ok = ParseTransactionResponse(Response("000000001234", '0'));
    EXPECT_EQ(ok._messageType, "0110");
    EXPECT_EQ(ok._issuer, "MC");
    EXPECT_EQ(ok._amount, Currency::parse("12.34").value());
}

// Only a framed OK whose amount equals the asked cents exactly confirms. A cent too many, 123
// instead of 1234, NotOK, a replaced STX or ETX, or a space inside the amount each refuse.
TEST(PinCtap, OnlyAWholeOkOfTheRequestedAmountConfirmsPayment)
{
    QByteArray noStx = Response("000000001234", '0');
    noStx[0] = 'x';
    QByteArray noEtx = Response("000000001234", '0');
    noEtx[28] = 'x';
    const struct {
        QByteArray frame;
        bool confirms;
    } cases[] = {
        {Response("000000001234", '0'), true}, {Response("000000001235", '0'), false},
        {Response("000000000123", '0'), false}, {Response("000000001234", '1'), false},
        {noStx, false}, {noEtx, false}, {Response("00000000123 ", '0'), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResponseConfirmsPayment(ParseTransactionResponse(c.frame), 1234), c.confirms) << c.frame.toHex().constData();

    // A garbled amount reads as no amount: it never matches an amount, not even an impossible one.
    QByteArray garbled = Response("000000001234", '0');
    // Puts a non-digit byte inside the amount field, at index 14.
    garbled[14] = char(0xB0);
    const TTransactionResponse unreadable = ParseTransactionResponse(garbled);
    EXPECT_EQ(unreadable._amountCents, -1);
    for (int64_t asked : {int64_t(-1), int64_t(0), int64_t(1234)})
        EXPECT_FALSE(ResponseConfirmsPayment(unreadable, asked)) << asked;
    // Even a readable zero amount does not confirm a zero-cent request.
    EXPECT_FALSE(ResponseConfirmsPayment(ParseTransactionResponse(Response("000000000000", '0')), 0));
}

// An approval that cannot mark the payment tells the cashier what the terminal answered beside
// what was asked.
TEST(PinCtap, AnApprovalThatDoesNotConfirmNamesBothAmounts)
{
    // Overwriting ETX at index 28 leaves the frame unframed, yet IsValid still holds, so it
    // reaches the mismatch text.
    QByteArray unframed = Response("000000001234", '0');
    unframed[28] = 'X';
    const struct {
        QByteArray frame;
        const char *text;
    } cases[] = {
        {Response("000000001200", '0'),
         "De PIN terminal antwoordde \u20ac 12,00, het te betalen bedrag is \u20ac 12,34. "
         "Controleer PIN terminal of er betaald is."},
        {Response("0000000012ab", '0'),
         "Het antwoord van de PIN terminal heeft een onleesbaar bedrag; het te betalen bedrag is \u20ac 12,34. "
         "Controleer PIN terminal of er betaald is."},
        {unframed, "Het antwoord van de PIN terminal (\u20ac 12,34) is onvolledig. Controleer PIN terminal of er betaald is."},
    };
    // The three texts cover a differing amount, an unreadable amount and an incomplete frame.
    // Amounts appear with a euro sign and a decimal comma, so 1200 cents shows as € 12,00.
    for (const auto &c : cases) {
        const TTransactionResponse response = ParseTransactionResponse(c.frame);
        ASSERT_TRUE(response.IsValid()) << c.text;
        EXPECT_FALSE(ResponseConfirmsPayment(response, 1234)) << c.text;
        EXPECT_EQ(PinAnswerMismatchText(response, 1234), QString::fromUtf8(c.text));
    }
}
