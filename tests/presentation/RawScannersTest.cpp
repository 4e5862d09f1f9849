#include <gtest/gtest.h>

#include <string>

#include "presentation/RawScanners.h"

using tallow::ScanRawFrom;
using tallow::ScanRawSubject;
using tallow::ScanRawTo;

namespace {

struct RawCase {
    const char* name;
    std::string message;
    std::u16string from, to, subject;
};

class RawScannerCases : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawScannerCases, FindsTheFirstNonEmptyValue) {
    const RawCase& c = GetParam();
    EXPECT_EQ(ScanRawFrom(c.message), c.from);
    EXPECT_EQ(ScanRawTo(c.message), c.to);
    EXPECT_EQ(ScanRawSubject(c.message), c.subject);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RawScannerCases,
    ::testing::Values(
        RawCase{"Empty", "", u"", u"", u""},
        // Value keeps the blank after the colon and the CR before the LF.
        RawCase{"CrLfHeader", "From: a@x\r\nTo: b@y\r\nSubject: Hi\r\n\r\n", u" a@x\r", u" b@y\r", u" Hi\r"},
        // Exact case only: "subject:" is not found by the raw scanner.
        RawCase{"LowerCaseTag", "subject: lower\nX: 1234567890\n", u"", u"", u""},
        // A tag followed directly by LF is passed over; the next one counts.
        RawCase{"EmptyValueSkipped", "From:\nSubject:\nFrom: second\nSubject: later\n", u" second", u"", u" later"},
        // Mid-line occurrences do not count; only the line start does.
        RawCase{"MidLineIgnored", "X-Note: To: nobody\nTo: real\n", u"", u" real", u""},
        // The shortest buffers: "From: x" is 7 bytes, within the early limit;
        // "To: x" is 5 bytes, just long enough.
        RawCase{"FromAtEarlyLimit", "From: x", u"", u"", u""}, RawCase{"ToJustLongEnough", "To: x", u"", u" x", u""},
        // Bytes are read one by one in Windows-1252, so UTF-8 is not reassembled.
        RawCase{"BytesAreCp1252", "Subject: caf\xC3\xA9 \x80\n", u"", u"", u" caf\u00C3\u00A9 \u20AC"},
        // A value runs to the end of the buffer when no LF follows.
        RawCase{"ValueToEnd", "x\nTo: end of buffer", u"", u" end of buffer", u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RawScanners, EarlyLimitsReturnNothing) {
    // At or below each scanner's limit the buffer is not looked at, even when
    // it holds a complete tag and value; one byte more and it is.
    EXPECT_EQ(ScanRawFrom(std::string("From:xy")), u"");
    EXPECT_EQ(ScanRawFrom(std::string("From:xyz")), u"xyz");
    EXPECT_EQ(ScanRawTo(std::string("To:x")), u"");
    EXPECT_EQ(ScanRawTo(std::string("To:xy")), u"xy");
    EXPECT_EQ(ScanRawSubject(std::string("Subject:x")), u"");
    EXPECT_EQ(ScanRawSubject(std::string("Subject:xy")), u"xy");
}

TEST(RawScanners, ZeroBytesDoNotEndTheScan) {
    std::string message("junk\0junk\nFrom: after zero\n", 27);
    EXPECT_EQ(ScanRawFrom(message), u" after zero");
}

}  // namespace
