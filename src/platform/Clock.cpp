/*
 * now() calls a replaceable provider kept in a function-local static, and falls back to the system
 * time when that provider is empty.
 */
#include "platform/Clock.h"

namespace {
std::function<QDateTime()> &provider()
{
    static std::function<QDateTime()> current;
    return current;
}
} // namespace

QDateTime Clock::now()
{
    return provider() ? provider()() : QDateTime::currentDateTime();
}

void Clock::setNowProvider(std::function<QDateTime()> nowProvider)
{
    provider() = std::move(nowProvider);
}

ScopedFixedClock::ScopedFixedClock(const QDateTime &time)
    : m_time(time)
{
    // The lambda reads m_time through this, so set() changes what later now() calls return.
    Clock::setNowProvider([this] { return m_time; });
}

ScopedFixedClock::~ScopedFixedClock()
{
    // Resets to the system clock, not to any provider that was set before this object.
    Clock::setNowProvider({});
}

void ScopedFixedClock::set(const QDateTime &time)
{
    m_time = time;
}
