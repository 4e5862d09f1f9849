/*
 * Checks FormatTimestamp, which writes month name, day, year and a twelve-hour time with AM or PM,
 * and LogFileName, which puts day, month, year, hour, minute and second into the log file name
 * without leading zeros. Time builds the std::tm that both take.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "host/Timestamp.h"

namespace tallow {
namespace {

// std::tm counts years from 1900 and months from 0, so Time shifts calendar values; the other
// fields stay zero.
std::tm Time(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(Timestamp, FormatsTwelveHourClockWithEnglishNames) {
    struct Case {
        std::tm time;
        std::u16string text;
    };
    // Hour 0 shows as 12 AM, hour 12 as 12 PM and hour 23 as 11 PM; minutes and seconds keep two
    // digits.
    const Case cases[] = {
        {Time(2018, 7, 26, 3, 49, 46), u"Jul-26-2018(03-49-46-AM)"},
        {Time(2018, 7, 26, 0, 0, 0), u"Jul-26-2018(12-00-00-AM)"},
        {Time(2018, 7, 26, 12, 5, 9), u"Jul-26-2018(12-05-09-PM)"},
        {Time(2026, 12, 1, 23, 59, 59), u"Dec-01-2026(11-59-59-PM)"},
    };
    // The environment's locale is set first, so a month name that followed the locale would fail
    // the comparison.
    std::setlocale(LC_ALL, "");  // the shell's locale must not change the names
    for (const Case& c : cases) EXPECT_EQ(FormatTimestamp(c.time), c.text);
}

TEST(Timestamp, LogFileNameHasNoLeadingZeros) {
    EXPECT_EQ(LogFileName(Time(2018, 7, 26, 3, 49, 46)), u"TallowMboxFileViewer_log_26-7-2018-3-49-46.txt");
    EXPECT_EQ(LogFileName(Time(2026, 12, 1, 0, 0, 5)), u"TallowMboxFileViewer_log_1-12-2026-0-0-5.txt");
}

}  // namespace
}  // namespace tallow
