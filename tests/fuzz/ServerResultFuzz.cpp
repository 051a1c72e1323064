// The server's result envelope: any body gives a result or a refusal, never a crash.

#include "FuzzSupport.h"
#include "core/ServerResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    TServerResult result;
    if (TServerResult::FromJson(body, &result)) {
        (void)result.HasError();
        (void)result.HasMessage();
    }
    return 0;
}
