/*
 * Checks CTime against fixed moments in Berlin time: building it from calendar fields, formatting
 * it, and adding or comparing seconds. The expected numbers hold only for that zone's offsets, so
 * the process must run with the right TZ.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

// The tests run with TZ=Europe/Berlin: CET in winter, CEST in summer.
TEST(LocalTime, CalendarFieldsRoundTripThroughLocalTime)
{
    struct Case {
        int year, month, day, hour, minute, second;
        time_t expected;
    };
    const Case cases[] = {
        {2024, 1, 15, 8, 5, 9, 1705302309},  // winter: UTC+1
        {2024, 7, 1, 12, 0, 0, 1719828000},  // summer: UTC+2
        {1970, 1, 1, 1, 0, 0, 0},            // the epoch, seen from Berlin
    };
    for (const Case& c : cases) {
        const CTime time(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(time.GetTime(), c.expected) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(time.GetYear(), c.year);
        EXPECT_EQ(time.GetMonth(), c.month);
        EXPECT_EQ(time.GetDay(), c.day);
        EXPECT_EQ(time.GetHour(), c.hour);
        EXPECT_EQ(time.GetMinute(), c.minute);
        EXPECT_EQ(time.GetSecond(), c.second);
    }
}

TEST(LocalTime, FormatsWithStrftimeInLocalTime)
{
    const CTime time(2024, 1, 5, 9, 7, 3);
    EXPECT_EQ(time.Format("%Y%m%d%H%M"), "202401050907");
    EXPECT_EQ(time.Format("%d.%m.%y %H:%M"), "05.01.24 09:07");
    EXPECT_EQ(time.Format(""), "");
    EXPECT_EQ(time.Format("%Y").GetLength(), 4);
    // The result is far longer than a usual date: 1000 literal characters plus the two digits of
    // %H make 1002, so formatting must not cut at a small buffer.
    const CString wide = time.Format(std::string(1000, 'x').append("%H").c_str());
    EXPECT_EQ(wide.GetLength(), 1002);
}

TEST(LocalTime, ArithmeticAndComparison)
{
    const CTime start(2024, 3, 30, 12, 0, 0);
    // Adding counts elapsed seconds, not wall clock time. The night of 31 March skips an hour, so
    // 86400 seconds after 12:00 it is 13:00.
    const CTime later = start + 24 * 3600;  // across the switch to summer time
    EXPECT_EQ(later.GetHour(), 13);
    EXPECT_EQ(later - start, 24 * 3600);
    EXPECT_EQ(later - 24 * 3600, start);
    EXPECT_LT(start, later);
    EXPECT_NE(start, later);
    EXPECT_EQ(CTime().GetTime(), 0);
}
