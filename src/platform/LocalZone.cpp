#include "platform/LocalZone.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

namespace {

// The file the C library reads when TZ is unset.
constexpr char SystemZoneFile[] = "/etc/localtime";

} // namespace

bool PinLocalZoneFile()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QString::fromLatin1(SystemZoneFile)))
        return false;
    // ":file" is the C library's way to name a zone file; Qt reads it as the system zone too.
    qputenv("TZ", QByteArray(":") + SystemZoneFile);
    tzset();
    return true;
}
