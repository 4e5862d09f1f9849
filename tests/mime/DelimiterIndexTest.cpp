#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mime/DelimiterIndex.h"

namespace tallow::mime {
namespace {

// The index must answer exactly as a plain search of the sub-range does,
// before and after it has switched from plain searches to its table.
TEST(DelimiterIndex, AgreesWithAPlainSearchOnRandomText) {
  std::mt19937 rng(7);
  const std::string alphabet = "\r\n-ab";
  for (int round = 0; round < 2000; ++round) {
    std::string text(rng() % 80, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    std::string boundary(1 + rng() % 3, ' ');
    for (char& c : boundary) c = "ab-"[rng() % 3];
    const std::string delimiter = "\r\n--" + boundary;
    DelimiterIndex index(text.data(), text.size());
    for (int q = 0; q < 20; ++q) {  // the later queries go through the index
      const size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
      const size_t end = from + (text.size() - from == 0 ? 0 : rng() % (text.size() - from + 1));
      const size_t expected = std::string_view(text.data(), end).find(delimiter, from);
      const char* found = index.Find(text.data() + from, text.data() + end, boundary);
      if (expected == std::string_view::npos) {
        EXPECT_EQ(found, nullptr) << round;
      } else {
        EXPECT_EQ(found, text.data() + expected) << round;
      }
    }
  }
}

}  // namespace
}  // namespace tallow::mime
