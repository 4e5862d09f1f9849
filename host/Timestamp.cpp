/*
 * Formats times with fixed English month names and AM/PM, whatever the locale, both for display
 * and for the log file name; each time_t overload converts to local time with localtime_r and
 * calls the tm form.
 */
#include "host/Timestamp.h"

#include <cstdio>

#include "text/TextCodec.h"

namespace tallow {

namespace {

// The C locale's names; strftime would follow whatever locale the shell set.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

}  // namespace

std::u16string FormatTimestamp(const std::tm& t) {
    // An out-of-range month falls back to January instead of indexing past the table.
    const int month = (t.tm_mon >= 0 && t.tm_mon < 12) ? t.tm_mon : 0;
    // Hour 0 prints as 12 AM and hour 13 as 01 PM.
    const int hour12 = (t.tm_hour % 12 == 0) ? 12 : t.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%s-%02d-%04d(%02d-%02d-%02d-%s)", kMonths[month], t.tm_mday, t.tm_year + 1900,
                  hour12, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
    return text::AsciiToUtf16(text);
}

std::u16string FormatTimestamp(std::time_t time) { return FormatTimestamp(LocalTime(time)); }

std::u16string LogFileName(const std::tm& t) {
    char text[96];
    // The month is tm_mon + 1, since tm_mon counts from zero.
    std::snprintf(text, sizeof text, "TallowMboxFileViewer_log_%d-%d-%d-%d-%d-%d.txt", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text::AsciiToUtf16(text);
}

std::u16string LogFileName(std::time_t time) { return LogFileName(LocalTime(time)); }

}  // namespace tallow
