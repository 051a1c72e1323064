/*
 * Checks PinSystemTimeZone. With TZ unset, it must set TZ to ":/etc/localtime" and leave every
 * offset Qt reports over a year unchanged. With TZ already set, even to an empty string, it must
 * leave TZ alone. The fixture saves TZ in SetUp and restores it in TearDown, calling tzset after
 * every change so the C library reads the zone again.
 */
#include "platform/SystemTimeZone.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace {

// Puts TZ back as the test found it.
class SystemTimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("TZ"))
            saved = qgetenv("TZ");
    }
    void TearDown() override
    {
        if (saved)
            qputenv("TZ", *saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    static void setTz(const char *value)
    {
        if (value)
            qputenv("TZ", value);
        else
            qunsetenv("TZ");
        tzset();
    }

    std::optional<QByteArray> saved;
};

// Wall-clock times around the year's changes of summer time, and their offsets from UTC.
QList<int> offsetsOfTheYear()
{
    QList<int> offsets;
    // Two times on each of the two summer-time change days, plus a winter and a summer day, so a
    // zone with other rules gives a different list.
    for (const QDateTime &wallClock :
         {QDateTime(QDate(2026, 1, 15), QTime(12, 0)), QDateTime(QDate(2026, 3, 29), QTime(1, 30)),
          QDateTime(QDate(2026, 3, 29), QTime(3, 30)), QDateTime(QDate(2026, 7, 1), QTime(20, 15)),
          QDateTime(QDate(2026, 10, 25), QTime(1, 30)), QDateTime(QDate(2026, 10, 25), QTime(3, 30))})
        offsets.append(wallClock.offsetFromUtc());
    return offsets;
}

TEST_F(SystemTimeZoneTest, UnsetZoneBecomesTheSystemsZoneFileWithTheSameRules)
{
    setTz(nullptr);
    const QList<int> before = offsetsOfTheYear();
    PinSystemTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(offsetsOfTheYear(), before);
}

TEST_F(SystemTimeZoneTest, AZoneAlreadyChosenIsLeftAsItIs)
{
    // An empty TZ is still set, so it counts as a zone already chosen.
    for (const char *chosen : {"Europe/Amsterdam", "", "UTC"}) {
        SCOPED_TRACE(chosen);
        setTz(chosen);
        PinSystemTimeZone();
        EXPECT_EQ(qgetenv("TZ"), QByteArray(chosen));
    }
}

} // namespace
