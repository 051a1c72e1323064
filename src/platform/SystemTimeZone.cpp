#include "platform/SystemTimeZone.h"

#include <QtGlobal>

#include <ctime>

void PinSystemTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // ":" + the path the C library reads when TZ is unset; Qt knows this value as "the
    // system's zone" too.
    qputenv("TZ", ":/etc/localtime");
    tzset();
}
