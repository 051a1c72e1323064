// PIN terminal frames: any bytes parse without harm, only a whole OK of the asked amount
// confirms a payment, and every request is 63 bytes with its checksum in place.

#include "FuzzSupport.h"
#include "payments/PinCtap.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray frame(reinterpret_cast<const char *>(data), qsizetype(size));
    const TTransactionResponse response = ParseTransactionResponse(frame);
    const QString hex = QString::fromLatin1(frame.toHex());
    if (size <= 27)
        FUZZ_CHECK(response._result == TTransactionResult::NotOK, hex);
    if (ResponseConfirmsPayment(response, response._amountCents)) {
        FUZZ_CHECK(size >= 29 && frame.at(0) == PinCtap::STX && frame.at(28) == PinCtap::ETX, hex);
        FUZZ_CHECK(frame.at(27) == '0', hex);
    }
    FUZZ_CHECK(!ResponseConfirmsPayment(response, -1), hex);

    if (size >= 16) {
        int64_t order = 0, raw = 0;
        std::memcpy(&order, data, 8);
        std::memcpy(&raw, data + 8, 8);
        // Within what the frame holds: eleven digits of cents.
        const int64_t cents = raw < 0 ? -(raw % 100000000000LL) : raw % 100000000000LL;
        if (cents >= 0 && order != INT64_MIN) {
            const QByteArray request = BuildTransactionRequest(order < 0 ? -order : order, Currency::fromCents(cents));
            FUZZ_CHECK(request.size() == PinCtap::RequestLength, hex);
            FUZZ_CHECK(quint8(request.at(62)) == CalcLrc(request, 1, 61), hex);
            FUZZ_CHECK(request.mid(14, 11).toLongLong() == cents, hex);
        }
    }
    return 0;
}
