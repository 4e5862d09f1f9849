// The vector search must see a pair at every offset, including pairs that
// straddle its 32- and 64-byte steps and the last position it may test.
#include <gtest/gtest.h>

#include <string>

#include "scan/LineBreakSearch.h"

namespace tallow {
namespace {

TEST(LineBreakSearch, FindsThePairAtEveryOffsetAndNothingBeyondCount) {
    for (size_t length : {1, 2, 31, 32, 33, 63, 64, 65, 130}) {
        for (size_t at = 0; at < length; ++at) {
            for (const char* pair : {"\nF", "\rF"}) {
                std::string bytes(length + 1, 'F');  // 'F' everywhere: only the break is rare
                bytes[at] = pair[0];
                const size_t count = length;  // bytes[count] is the readable byte after the last position
                const bool crCounts = true;
                EXPECT_EQ(FindBreakFollowedBy(bytes.data(), count, 'F', crCounts), at) << length << " " << at;
                if (pair[0] == '\r') {
                    EXPECT_EQ(FindBreakFollowedBy(bytes.data(), count, 'F', false), count) << "CR does not count";
                }
                EXPECT_EQ(FindBreakFollowedBy(bytes.data(), at, 'F', crCounts), at) << "a pair at count is not seen";
            }
        }
    }
}

TEST(LineBreakSearch, BreakWithoutTheNextByteIsNoMatch) {
    std::string bytes(200, '\n');
    bytes.back() = 'M';
    EXPECT_EQ(FindBreakFollowedBy(bytes.data(), bytes.size() - 1, 'M', false), bytes.size() - 2);
    EXPECT_EQ(FindBreakFollowedBy(bytes.data(), bytes.size() - 2, 'M', false), bytes.size() - 2);
}

}  // namespace
}  // namespace tallow
