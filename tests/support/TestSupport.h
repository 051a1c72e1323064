#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>

namespace testsupport {

// Runs the event loop until the condition holds or the time limit passes; returns whether
// it holds. The limit is a safety net against a hang, never a way of waiting for time.
bool waitUntil(const std::function<bool()> &condition, int limitMs = 10000);

// A time limit a test hands to the till itself (how long it waits for an answer), stretched
// as the waits are in a sanitized build: a limit meant as "later than a healthy answer" must
// not cut off an answer that a slowed build sends on time.
int stretchedLimit(int limitMs);

// Folder with the test certificate authority and the fake server's certificates.
QString certDir();

} // namespace testsupport

namespace testsupport {

// A GoogleTest parameter name made of a case's description: letters and digits kept, the
// rest turned into "_", prefixed with the index so names stay unique.
std::string caseName(std::size_t index, const char *description);

} // namespace testsupport

class QJsonValue;

namespace testsupport {

// An amount as the server writes it in JSON, from its decimal text ("2.50"), so fixtures keep
// money as text and never hold it in a floating-point variable.
QJsonValue jsonAmount(const char *decimalText);

} // namespace testsupport

class Currency;

namespace testsupport {

// An amount from its decimal text ("12.50"), for fixtures and expectations; the text must parse.
Currency euros(const char *decimalText);

} // namespace testsupport

namespace testsupport {

// Sets the process's time zone (TZ) for the lifetime of the object and puts back what was
// there, so a test can read wall clocks as a venue in that zone does.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace testsupport
