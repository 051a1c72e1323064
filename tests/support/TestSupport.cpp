#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <cctype>

namespace testsupport {

bool waitUntil(const std::function<bool()> &condition, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

QString certDir()
{
    const QString fromEnv = qEnvironmentVariable("TILLORA_CERT_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(TILLORA_CERT_DIR_DEFAULT) : fromEnv;
}

} // namespace testsupport

namespace testsupport {

std::string caseName(std::size_t index, const char *description)
{
    std::string name = std::to_string(index) + "_";
    for (const char *p = description; p && *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

} // namespace testsupport

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace testsupport {

QJsonValue jsonAmount(const char *decimalText)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + decimalText + "]");
    return doc.array().at(0);
}

} // namespace testsupport
