/*
 * Checks the snapshot byte format directly through EncodeSnapshot and DecodeSnapshot, with no
 * files involved. The helpers build little-endian fields by hand: a 32-bit record count N, then
 * for each record a 32-bit code-unit count C, the UTF-16LE path, an imm byte, a dir byte, a 64-bit
 * entry count M and M 64-bit offsets. The tests pin the exact encoding, round trips, and
 * zero-filled reads past the end. They also pin where each oversized count is reported as damage,
 * with the records before it kept.
 */
#include "snapshot/SnapshotFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace tallow::snapshot;

namespace {

// Low byte first: U32(1) gives the bytes 01 00 00 00.
std::string U32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

std::string U64(uint64_t v) {
    std::string s;
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// Each code unit becomes two bytes, low byte first; surrogates are written as they are, paired or
// not.
std::string Utf16Le(std::u16string_view text) {
    std::string s;
    for (char16_t c : text) {
        s.push_back(static_cast<char>(c & 0xFF));
        s.push_back(static_cast<char>(c >> 8));
    }
    return s;
}

// One record without the leading N. It takes 4 + 2C + 2 + 8 + 8M bytes, which is 14 when C and M
// are zero.
std::string Record(std::u16string_view path, uint8_t imm, uint8_t dir, std::initializer_list<uint64_t> offsets) {
    std::string s = U32(static_cast<uint32_t>(path.size())) + Utf16Le(path);
    s.push_back(static_cast<char>(imm));
    s.push_back(static_cast<char>(dir));
    s += U64(offsets.size());
    for (uint64_t o : offsets) s += U64(o);
    return s;
}

}  // namespace

TEST(SnapshotFormat, EncodesTheExactBytes) {
    // Three messages, an empty mailbox with an ".imm" path, and a path with a
    // character outside the BMP (a surrogate pair in UTF-16).
    const std::vector<SnapshotRecord> records = {
        {u"/m/a.mbox", false, false, {0, 10, 20, 30}},
        {u"/m/b.imm", true, true, {0}},
        {u"/m/\u00e9\U0001F600", false, false, {0, 5000000000ULL}},
    };
    const std::string expected = std::string("\x03\x00\x00\x00", 4) + std::string("\x09\x00\x00\x00", 4) +
                                 std::string("/\0m\0/\0a\0.\0m\0b\0o\0x\0", 18) + std::string("\x00\x00", 2) +
                                 std::string("\x04\0\0\0\0\0\0\0", 8) + std::string("\0\0\0\0\0\0\0\0", 8) +
                                 std::string("\x0a\0\0\0\0\0\0\0", 8) + std::string("\x14\0\0\0\0\0\0\0", 8) +
                                 std::string("\x1e\0\0\0\0\0\0\0", 8) + std::string("\x08\0\0\0", 4) +
                                 std::string("/\0m\0/\0b\0.\0i\0m\0m\0", 16) + std::string("\x01\x01", 2) +
                                 std::string("\x01\0\0\0\0\0\0\0", 8) + std::string(8, '\0') +
                                 std::string("\x06\0\0\0", 4) + std::string("/\0m\0/\0\xe9\0\x3d\xd8\x00\xde", 12) +
                                 std::string("\0\0", 2) + std::string("\x02\0\0\0\0\0\0\0", 8) + std::string(8, '\0') +
                                 std::string("\x00\xf2\x05\x2a\x01\0\0\0", 8);
    // Pins field order, widths and byte order, so any change to the layout fails here.
    EXPECT_EQ(EncodeSnapshot(records), expected);
}

// Includes records a scan would not produce: no entries, an empty path, an entry lower than the
// one before it, and a lone surrogate. Decoding returns each one unchanged, so only counts are
// checked, not what the values mean.
TEST(SnapshotFormat, RoundTripsEveryKindOfRecord) {
    const std::vector<SnapshotRecord> records = {
        {u"/m/three.mbox", false, false, {0, 100, 250, 400}},
        {u"/m/empty.mbox", false, false, {0}},
        {u"/m/stopped.mbox", false, false, {0, 100, 250}},  // no final entry
        {u"/m/never-opened.mbox", false, false, {}},
        {u"", false, false, {}},
        {u"/m/x.imm", true, false, {0, 90, 40, 700}},  // an entry below the one before it
        {u"/m/lone\xD800surrogate", false, false, {0, UINT64_MAX}},
    };
    const DecodedSnapshot decoded = DecodeSnapshot(EncodeSnapshot(records));
    EXPECT_FALSE(decoded.damage.has_value());
    EXPECT_EQ(decoded.records, records);
    EXPECT_TRUE(DecodeSnapshot(EncodeSnapshot({})).records.empty());
}

TEST(SnapshotFormat, PathEndsAtItsFirstZeroCodeUnit) {
    // C is 9 and covers the zero and "tail". The path stops at the zero, yet all nine units are
    // consumed, since the offsets after them still decode correctly.
    const std::string bytes = U32(1) + Record(std::u16string(u"/m/a\0tail", 9), 0, 0, {0, 7});
    const DecodedSnapshot decoded = DecodeSnapshot(bytes);
    ASSERT_EQ(decoded.records.size(), 1u);
    EXPECT_EQ(decoded.records[0].strPath, u"/m/a");
    EXPECT_EQ(decoded.records[0].offsets, (std::vector<uint64_t>{0, 7}));
}

// Once the counts pass their checks, bytes missing at the end read as zero rather than as damage:
// a missing flag is false, and a missing C or M is zero.
TEST(SnapshotFormat, FieldsPastTheEndReadAsZero) {
    const std::string full = Record(u"/m/a.mbox", 1, 1, {0, 10});
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<SnapshotRecord> expected;
    };
    // In "second record missing entirely", N = 2 needs 28 bytes and full supplies 48, so N passes
    // and the second record decodes from zeros as an empty record.
    const Case cases[] = {
        {"empty file", "", {}},
        {"N only, zero", U32(0), {}},
        {"second record missing entirely",
         U32(2) + full,
         {{u"/m/a.mbox", true, true, {0, 10}}, {u"", false, false, {}}}},
        // The smallest record takes 14 bytes: a path of five code units fills them.
        {"cut right after the path", U32(1) + U32(5) + Utf16Le(u"/abcd"), {{u"/abcd", false, false, {}}}},
        {"cut inside the flags", U32(1) + U32(5) + Utf16Le(u"/abcd") + "\x01", {{u"/abcd", true, false, {}}}},
        {"three records, tail cut after the first",
         U32(3) + full + std::string(20, '\0'),
         {{u"/m/a.mbox", true, true, {0, 10}}, {u"", false, false, {}}, {u"", false, false, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedSnapshot decoded = DecodeSnapshot(c.bytes);
        EXPECT_FALSE(decoded.damage.has_value()) << decoded.damage->reason;
        EXPECT_EQ(decoded.records, c.expected);
    }
}

// Each case gives where damage is reported, namely the file offset of the count that does not fit,
// and how many whole records come before it.
TEST(SnapshotFormat, DamagedCountsStopTheLoadAndKeepEarlierRecords) {
    const std::string good = Record(u"/m/a", 0, 0, {0, 10});  // 4 + 8 + 2 + 8 + 16 = 38 bytes
    struct Case {
        const char* what;
        std::string bytes;
        size_t recordsKept;
        uint64_t position;
    };
    // N needs 14 x N bytes after it, so 41 bytes refuse N = 3. The first C sits at byte 4, the
    // second record's C at 4 + 38 = 42, and its M at 42 + 4 + 2 = 48.
    const Case cases[] = {
        {"N in a file of four bytes", U32(1), 0, 0},
        {"N of 2^32 - 1", U32(UINT32_MAX) + good, 0, 0},
        {"N one more than the bytes after it", U32(39) + good, 0, 0},
        {"N records need 14 x N bytes", U32(3) + std::string(41, '\0'), 0, 0},
        {"N over 65,536 in a file that could hold them", U32(65537) + std::string(14 * 65537, '\0'), 0, 0},
        {"C beyond the file", U32(1) + U32(1000) + Utf16Le(u"/m") + std::string(6, 'x'), 0, 4},
        {"C one code unit too many", U32(1) + U32(6) + Utf16Le(u"/mmmm") + "\x01", 0, 4},
        {"C of the second record", U32(2) + good + U32(0x7FFFFFFF), 1, 42},
        {"M beyond the file", U32(1) + U32(1) + Utf16Le(u"/") + std::string(2, '\0') + U64(3) + U64(0) + U64(1), 0, 12},
        // 8 x M wraps to 8 in 64-bit arithmetic; the check must not.
        {"M whose 8 x M overflows", U32(1) + U32(0) + std::string(2, '\0') + U64((1ULL << 61) + 1) + U64(0), 0, 10},
        {"M of 2^64 - 1", U32(2) + good + U32(0) + std::string(2, '\0') + U64(UINT64_MAX) + std::string(64, 'x'), 1,
         48},
    };
    // In "M beyond the file", M sits at 4 + 4 + 2 + 2 = 12 and claims 24 bytes where 16 remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedSnapshot decoded = DecodeSnapshot(c.bytes);
        ASSERT_TRUE(decoded.damage.has_value());
        EXPECT_EQ(decoded.damage->position, c.position);
        EXPECT_FALSE(decoded.damage->reason.empty());
        EXPECT_EQ(decoded.records.size(), c.recordsKept);
    }
}

// A count whose bytes end exactly at the end of the file is accepted; only a count that needs more
// bytes than remain is damage.
TEST(SnapshotFormat, CountsThatExactlyFitAreNotDamage) {
    // 14 x N equal to the bytes after N; C and M that use up every byte left.
    const std::string bytes = U32(3) + std::string(3 * 14, '\0');
    const DecodedSnapshot decoded = DecodeSnapshot(bytes);
    EXPECT_FALSE(decoded.damage.has_value());
    EXPECT_EQ(decoded.records.size(), 3u);

    // The record after N is 4 + 4 + 2 + 8 + 16 = 34 bytes, so M's two entries end on the last
    // byte.
    const DecodedSnapshot exact = DecodeSnapshot(U32(1) + Record(u"/p", 0, 0, {0, 1}));
    EXPECT_FALSE(exact.damage.has_value());
    ASSERT_EQ(exact.records.size(), 1u);
    EXPECT_EQ(exact.records[0].offsets.size(), 2u);
}

// Decoding the largest allowed number of empty records must finish within five seconds, which
// keeps the work per record small and constant.
TEST(SnapshotFormat, LargeCountsCostTimeAndMemoryOnlyInProportionToTheFile) {
    // The most records a snapshot may hold, every one empty: the work stays
    // linear in the file.
    std::string bytes = U32(kMaxSnapshotRecords) + std::string(14 * kMaxSnapshotRecords, '\0');
    const auto start = std::chrono::steady_clock::now();
    const DecodedSnapshot decoded = DecodeSnapshot(bytes);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(decoded.damage.has_value());
    EXPECT_EQ(decoded.records.size(), size_t{kMaxSnapshotRecords});
    EXPECT_LT(elapsed, std::chrono::seconds(5));

    // 16 MB of zeros after a count of one record per byte is damaged at once.
    bytes = U32(16u << 20) + std::string(16u << 20, '\0');
    const DecodedSnapshot zeros = DecodeSnapshot(bytes);
    ASSERT_TRUE(zeros.damage.has_value());
    EXPECT_EQ(zeros.damage->position, 0u);
    EXPECT_TRUE(zeros.records.empty());
}
