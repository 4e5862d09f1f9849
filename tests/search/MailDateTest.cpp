// Date fields as the sort and before:/after: read them: RFC 5322 and its
// obsolete forms, compared in UTC.
#include <gtest/gtest.h>

#include "search/MailDate.h"

namespace tallow::search {
namespace {

constexpr int64_t kJan2 = 1672653600;  // 2023-01-02 10:00:00 UTC

TEST(MailDate, ReadsModernAndObsoleteForms) {
    struct Case {
        const char* text;
        int64_t utc;
    };
    const Case cases[] = {
        {"Mon, 2 Jan 2023 10:00:00 +0000", kJan2},
        {"Mon, 02 Jan 2023 11:30:00 +0130", kJan2},
        {"Mon, 2 Jan 2023 08:30:00 +0130", kJan2 - 3 * 3600},
        {"2 Jan 2023 10:00 +0000", kJan2},        // no weekday, no seconds
        {"Mon, 02 Jan 23 10:00:00 GMT", kJan2},   // two-digit year
        {"Mon, 2 Jan 2023 05:00:00 EST", kJan2},  // named zones
        {"Mon, 2 Jan 2023 06:00:00 EDT", kJan2},
        {"Mon, 2 Jan 2023 04:00:00 CST", kJan2},
        {"Mon, 2 Jan 2023 03:00:00 MST", kJan2},
        {"Mon, 2 Jan 2023 02:00:00 PST", kJan2},
        {"Mon, 2 Jan 2023 03:00:00 PDT", kJan2},
        {"2 Jan 2023 10:00:00 UT", kJan2},
        {"Mon, 2 Jan 2023 10:00:00 Z", kJan2},  // military letters: no information
        {"Mon, 2 Jan 2023 10:00:00", kJan2},    // no zone at all
        {"Mon , 2 Jan 2023 10:00:00 (comment (nested)) +0000 (UTC)", kJan2},
        {"Mon, 2 Jan 2023\r\n 10:00:00\r\n +0000", kJan2},  // folded
        {"monday, 2 january 2023 10:00:00 +0000", kJan2},   // full names, any case
        {"Jan 2 2023 10:00:00 +0000", kJan2},               // month first
        {"1 Feb 98 12:00 EST", 886352400},
        {"1 Feb 49 00:00 +0000", 2495750400},   // 00-49: 20xx
        {"1 Feb 050 00:00 +0000", -628473600},  // three digits: 19xx
        {"29 Feb 2024 00:00:00 +0000", 1709164800},
        {"1 Jan 1970 00:00:00 +0100", -3600},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseMailDate(std::string_view(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.utc) << c.text;
    }
}

TEST(MailDate, UnreadableDatesGiveNothing) {
    const char* cases[] = {
        "",
        "yesterday",
        "2 Jan 2023",               // no time
        "31 Feb 2023 10:00 +0000",  // no such day
        "29 Feb 2023 10:00 +0000",
        "2 Jan 2023 25:00 +0000",
        "2 Jan 2023 10:61 +0000",
        "2 Foo 2023 10:00 +0000",
        "2 Jan 2023 10:00 +0099",
        "((((((((((((((((((((",
        "2 Jan 123456 10:00 +0000",
        "4294967298 Jan 2023 10:00 +0000",  // a day that would wrap to 2
    };
    for (const char* text : cases) EXPECT_FALSE(ParseMailDate(std::string_view(text)).has_value()) << text;
}

TEST(MailDate, UnicodeTextReadsTheSame) {
    EXPECT_EQ(ParseMailDate(std::u16string_view(u"Mon, 2 Jan 2023 10:00:00 +0000 (\u00e9t\u00e9)")), kJan2);
}

}  // namespace
}  // namespace tallow::search
