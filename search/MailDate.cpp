/*
 * Parses a mail Date field into UTC seconds since 1970. Tokenize first splits the text into at
 * most 64 number, word and punctuation tokens. ParseMailDate then walks those tokens in a fixed
 * order: an optional weekday, the day and month in either order, the year, the time and the zone.
 * It returns nothing as soon as a required piece is missing or a number is out of range.
 * DaysFromCivil gives the seconds at midnight of the date, to which the time is added and the zone
 * offset taken away. The byte overload widens each byte and reuses the same parser.
 */
#include "search/MailDate.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace tallow::search {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The date's tokens: numbers, words and the separators ":", ",", "+", "-".
// Comments (nested parentheses) and white space only separate tokens.
struct Token {
    enum Kind { Number, Word, Punct } kind;
    std::string text;
};

bool Tokenize(std::u16string_view in, std::vector<Token>& out) {
    size_t i = 0;
    // The cap of 64 tokens bounds the work on a long field; anything after it is ignored.
    while (i < in.size() && out.size() < 64) {
        const char16_t c = in[i];
        if (c == u'(') {
            int depth = 0;
            for (; i < in.size(); ++i) {
                // A backslash skips the next character, so "\)" does not close the comment. A
                // comment that is never closed runs to the end of the text.
                if (in[i] == u'\\') {
                    ++i;
                    continue;
                }
                if (in[i] == u'(') ++depth;
                if (in[i] == u')' && --depth == 0) break;
            }
            ++i;
        } else if (c >= u'0' && c <= u'9') {
            std::string digits;
            while (i < in.size() && in[i] >= u'0' && in[i] <= u'9') {
                // Keeping at most 12 digits bounds the values that stoull and stol see later. The
                // whole run of digits is still one token.
                if (digits.size() < 12) digits += static_cast<char>(in[i]);
                ++i;
            }
            out.push_back({Token::Number, digits});
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            std::string word;
            while (i < in.size() && ((in[i] >= u'a' && in[i] <= u'z') || (in[i] >= u'A' && in[i] <= u'Z'))) {
                // Letters are stored in lower case, so "JAN", "Jan" and "jan" compare alike.
                if (word.size() < 16) word += static_cast<char>(in[i] | 0x20);
                ++i;
            }
            out.push_back({Token::Word, word});
        } else if (c == u':' || c == u',' || c == u'+' || c == u'-' || c == u'.') {
            // "." is a token only so that a fraction of a second can be skipped.
            out.push_back({Token::Punct, std::string(1, static_cast<char>(c))});
            ++i;
        } else {
            ++i;  // white space, folding and anything else separate tokens
        }
    }
    return !out.empty();
}

int MonthNumber(const std::string& word) {
    static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only the first three letters are compared, so "july" and "september" also match.
    if (word.size() < 3) return 0;
    for (size_t m = 0; m < kMonths.size(); ++m)
        if (word.compare(0, 3, kMonths[m]) == 0) return static_cast<int>(m) + 1;
    return 0;
}

bool IsWeekday(const std::string& word) {
    static constexpr std::array<const char*, 7> kDays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    if (word.size() < 3) return false;
    for (const char* d : kDays)
        if (word.compare(0, 3, d) == 0) return true;
    return false;
}

// Offset east of UTC in minutes of the RFC 822 zone names; other names
// (military letters, unknown abbreviations) mean "no information": UTC.
int NamedZoneMinutes(const std::string& word) {
    struct Zone {
        const char* name;
        int minutes;
    };
    static constexpr std::array<Zone, 10> kZones = {{{"ut", 0},
                                                     {"gmt", 0},
                                                     {"est", -300},
                                                     {"edt", -240},
                                                     {"cst", -360},
                                                     {"cdt", -300},
                                                     {"mst", -420},
                                                     {"mdt", -360},
                                                     {"pst", -480},
                                                     {"pdt", -420}}};
    for (const Zone& z : kZones)
        if (word == z.name) return z.minutes;
    return 0;
}

unsigned DaysInMonth(int64_t year, unsigned month) {
    static constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year and 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12; ParseMailDate only passes a month that MonthNumber accepted.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Howard Hinnant's days_from_civil.
    year -= month <= 2;
    // January and February were counted as months of the previous year, which puts the leap day at
    // the end of that year. The division rounds down for negative years too.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // The day of the year is counted from 1 March: March gives 0 and January gives 306.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    return (era * 146097 + static_cast<int64_t>(doe) - 719468) * kSecondsPerDay;
}

std::optional<int64_t> ParseMailDate(std::u16string_view text) {
    std::vector<Token> t;
    if (!Tokenize(text, t)) return std::nullopt;
    size_t i = 0;
    const auto isPunct = [&](size_t k, char c) {
        return k < t.size() && t[k].kind == Token::Punct && t[k].text[0] == c;
    };
    const auto isNumber = [&](size_t k) { return k < t.size() && t[k].kind == Token::Number; };

    // The weekday is skipped and not checked against the date.
    if (i < t.size() && t[i].kind == Token::Word && IsWeekday(t[i].text)) {
        ++i;
        if (isPunct(i, ',')) ++i;
    }
    // day month year; some senders write "month day year".
    uint64_t day = 0;
    int month = 0;
    // "1 Jul 2003" takes this branch; "Jul 1, 2003" takes the next one.
    if (isNumber(i) && i + 1 < t.size() && t[i + 1].kind == Token::Word && (month = MonthNumber(t[i + 1].text))) {
        day = std::stoull(t[i].text);
        i += 2;
    } else if (i < t.size() && t[i].kind == Token::Word && (month = MonthNumber(t[i].text)) && isNumber(i + 1)) {
        day = std::stoull(t[i + 1].text);
        i += 2;
        if (isPunct(i, ',')) ++i;
    } else {
        return std::nullopt;
    }
    if (day > 31) return std::nullopt;  // also keeps long digit runs from wrapping
    if (isPunct(i, '-')) ++i;           // "01-Jan-98" style
    // A year of five or more digits is rejected here, and a one-digit year just below.
    if (!isNumber(i) || t[i].text.size() > 4) return std::nullopt;
    const size_t yearDigits = t[i].text.size();
    int64_t year = std::stol(t[i].text);
    ++i;
    // "98" becomes 1998, "07" becomes 2007 and "103" becomes 2003.
    if (yearDigits == 2) year += year < 50 ? 2000 : 1900;
    else if (yearDigits == 3) year += 1900;
    else if (yearDigits == 1) return std::nullopt;
    if (isPunct(i, ',')) ++i;

    // Hour and minute are required; seconds are optional.
    if (!isNumber(i) || !isPunct(i + 1, ':') || !isNumber(i + 2)) return std::nullopt;
    if (t[i].text.size() > 2 || t[i + 2].text.size() > 2) return std::nullopt;
    const unsigned hour = static_cast<unsigned>(std::stoul(t[i].text));
    const unsigned minute = static_cast<unsigned>(std::stoul(t[i + 2].text));
    unsigned second = 0;
    i += 3;
    if (isPunct(i, ':') && isNumber(i + 1)) {
        if (t[i + 1].text.size() > 2) return std::nullopt;
        second = static_cast<unsigned>(std::stoul(t[i + 1].text));
        i += 2;
        if (isPunct(i, '.') && isNumber(i + 1)) i += 2;  // fractions of a second
    }

    int zoneMinutes = 0;
    // The zone must have exactly four digits: "-0530" gives -(5 * 60 + 30) = -330 minutes.
    if ((isPunct(i, '+') || isPunct(i, '-')) && isNumber(i + 1) && t[i + 1].text.size() == 4) {
        const int hhmm = std::stoi(t[i + 1].text);
        // The minute part must be below 60; the hour part may be anything from 00 to 99.
        if (hhmm % 100 > 59) return std::nullopt;
        zoneMinutes = (hhmm / 100) * 60 + hhmm % 100;
        if (t[i].text[0] == '-') zoneMinutes = -zoneMinutes;
    } else if (i < t.size() && t[i].kind == Token::Word) {
        zoneMinutes = NamedZoneMinutes(t[i].text);
    }

    // Date ranges are checked only after all tokens are read, so "29 Feb 1900" fails here.
    if (month < 1 || day < 1 || day > DaysInMonth(year, static_cast<unsigned>(month))) return std::nullopt;
    // A second of 60 is accepted for a leap second.
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
    // "1 Jan 1970 01:00 +0100" gives 0 + 3600 - 60 * 60 = 0.
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + hour * 3600 + minute * 60 +
           second - int64_t{zoneMinutes} * 60;
}

std::optional<int64_t> ParseMailDate(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    // Each byte becomes one unit with the same value. The tokenizer knows only ASCII, so the bytes
    // of a UTF-8 sequence act as separators.
    for (const char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return ParseMailDate(std::u16string_view(wide));
}

}  // namespace tallow::search
