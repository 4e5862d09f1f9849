// The Date field read as RFC 5322 date-time, obsolete forms included, as a
// point in time (UTC seconds since 1970). The list's sort and the search's
// before:/after: both compare these values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallow::search {

// Accepts "[day-of-week ,] day month year hour:minute[:second] [zone]" with
// comments and folding anywhere between tokens, two- and three-digit years
// (50-99 and three digits are 19xx, 00-49 are 20xx), numeric zones and the
// named zones UT, GMT, EST/EDT, CST/CDT, MST/MDT, PST/PDT (any other name or
// a missing zone reads as UTC). Nothing when the text holds no such date or
// its numbers are out of range (31 Feb, 25:00, ...).
std::optional<int64_t> ParseMailDate(std::u16string_view text);

// The same for a date given as UTF-8 or ASCII bytes.
std::optional<int64_t> ParseMailDate(std::string_view text);

// Seconds since 1970 of 00:00 UTC on the day (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);

}  // namespace tallow::search
