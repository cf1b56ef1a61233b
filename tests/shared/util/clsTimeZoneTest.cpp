/*
 * Checks how zone names pass through the ANSI code page and which name and bias a zone gives. The
 * zone comes from the TZ variable, which belongs to the whole process, so the fixture saves it
 * before a test and restores it afterwards. A zone must be set before tz is asked for its values.
 */
#include "shared/util/clsTimeZone.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Sets the zone for one test and puts the old one back.
class ZoneTest : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = qgetenv("TZ"); }
    void TearDown() override
    {
        if (m_saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }
    static void setZone(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    QByteArray m_saved;
};

}

TEST(TimeZoneName, CodePageConversion)
{
    EXPECT_EQ(clsTimeZone::ToAnsiName("Eastern Standard Time"), "Eastern Standard Time");
    EXPECT_EQ(clsTimeZone::ToAnsiName("UTC+10:00 Zone 0"), "UTC+10:00 Zone 0"); // a 0 is no terminator
    EXPECT_EQ(clsTimeZone::ToAnsiName(QString::fromUtf8("K\u00f6ln \u20ac")), QString::fromUtf8("K\u00f6ln \u20ac"));
    EXPECT_EQ(clsTimeZone::ToAnsiName(QString::fromUtf8("\u6771\u4eac time")), "00 time");
    EXPECT_EQ(clsTimeZone::ToAnsiName(QString("ab") + QChar(0) + "cd"), "ab");
}

TEST_F(ZoneTest, StandardTimeNameAndBias)
{
    setZone("America/New_York");
    clsTimeZone tz;
    EXPECT_EQ(tz.GetTimeZoneName(), "Eastern Standard Time");
    EXPECT_EQ(tz.GetTimeZoneOffset(), 300);

    // The bias of standard time is added even in summer.
    Clock::TestClock clock;
    clock.current = QDateTime(QDate(2025, 7, 1), QTime(12, 0));
    Clock::install(&clock);
    const QDateTime utc = tz.GetUTCTime();
    Clock::install(nullptr);
    EXPECT_EQ(utc.date(), QDate(2025, 7, 1));
    // 12:00 plus 300 minutes is 17:00; with daylight time it would be 16:00.
    EXPECT_EQ(utc.time(), QTime(17, 0));

    setZone("Asia/Kolkata");
    // The same object follows the new zone, so its values are read at the call and not kept from
    // construction.
    EXPECT_EQ(tz.GetTimeZoneOffset(), -330);
    EXPECT_EQ(tz.GetTimeZoneName(), "India Standard Time");
}
