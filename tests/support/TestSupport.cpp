#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <cctype>
#include <ctime>

namespace testsupport {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILLORA_TESTS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TILLORA_TESTS_SANITIZED 1
#endif

// A sanitized build on a busy machine runs many times slower; the limits are safety nets
// against a hang, so they stretch with it instead of failing a test that was only slow.
#ifdef TILLORA_TESTS_SANITIZED
constexpr int kLimitStretch = 5;
#else
constexpr int kLimitStretch = 1;
#endif

} // namespace

int stretchedLimit(int limitMs)
{
    return limitMs * kLimitStretch;
}

bool waitUntil(const std::function<bool()> &condition, int limitMs)
{
    QDeadlineTimer deadline(qint64(stretchedLimit(limitMs)));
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

#include "platform/Currency.h"

namespace testsupport {

Currency euros(const char *decimalText)
{
    return Currency::parse(QString::fromLatin1(decimalText)).value();
}

} // namespace testsupport

namespace testsupport {

ScopedTimeZone::ScopedTimeZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_had)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace testsupport
