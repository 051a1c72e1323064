#include "platform/LocalZone.h"
#include "platform/ServerDateTime.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

namespace {

// Puts TZ back as it was, whatever the test did to it.
class LocalZoneTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

    void setZone(const char *zone)
    {
        if (zone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    }

    // What the process makes of a few wall clocks over a year (both sides of both changes
    // of daylight saving time, and the hour that does not exist in spring in Europe).
    static QStringList reading()
    {
        QStringList seen{QString::fromUtf8(QTimeZone::systemTimeZoneId())};
        const QDateTime wallClocks[] = {
            {QDate(2026, 1, 15), QTime(12, 0)},  {QDate(2026, 3, 29), QTime(2, 30)},
            {QDate(2026, 7, 1), QTime(20, 0)},   {QDate(2026, 10, 25), QTime(2, 30)},
            {QDate(2026, 12, 24), QTime(23, 59, 59, 999)},
        };
        for (const QDateTime &dateTime : wallClocks) {
            seen << formatServerDateTime(dateTime) + u' ' + QString::number(dateTime.offsetFromUtc())
                      + u' ' + QString::number(dateTime.toMSecsSinceEpoch());
        }
        return seen;
    }

private:
    QByteArray m_old = qgetenv("TZ");
    bool m_had = qEnvironmentVariableIsSet("TZ");
};

TEST_F(LocalZoneTest, PinnedZoneReadsEveryWallClockAsTheSystemDoes)
{
    setZone(nullptr);
    const QStringList before = reading();
    ASSERT_TRUE(PinLocalZoneFile());
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(reading(), before);
}

TEST_F(LocalZoneTest, AZoneSetAlreadyIsLeftAlone)
{
    setZone("Europe/Amsterdam");
    const QStringList before = reading();
    EXPECT_FALSE(PinLocalZoneFile());
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Europe/Amsterdam"));
    EXPECT_EQ(reading(), before);
    // Amsterdam keeps its own hours, pinned or not: summer is two hours ahead of UTC.
    EXPECT_EQ(QDateTime(QDate(2026, 7, 1), QTime(20, 0)).offsetFromUtc(), 7200);
    // An empty TZ (UTC by the C library's rule) is a choice too.
    setZone("");
    EXPECT_FALSE(PinLocalZoneFile());
    EXPECT_TRUE(qEnvironmentVariableIsSet("TZ"));
    EXPECT_TRUE(qgetenv("TZ").isEmpty());
}

} // namespace
