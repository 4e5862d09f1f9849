// Times as the viewer prints them, always with English month names and AM/PM
// whatever the process locale is.
#pragma once

#include <ctime>
#include <string>

namespace tallow {

// "%b-%d-%Y(%I-%M-%S-%p)": 26 July 2018 03:49:46 gives "Jul-26-2018(03-49-46-AM)".
std::u16string FormatTimestamp(const std::tm& localTime);
std::u16string FormatTimestamp(std::time_t time);  // in local time

// "TallowMboxFileViewer_log_" + day-month-year-hour-minute-second (no leading
// zeros) + ".txt": "TallowMboxFileViewer_log_26-7-2018-3-49-46.txt".
std::u16string LogFileName(const std::tm& localTime);
std::u16string LogFileName(std::time_t time);  // in local time

}  // namespace tallow
