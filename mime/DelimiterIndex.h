// Finds boundary delimiters ("\r\n--" + boundary) inside one message. Every
// part of a message searches the same bytes again for its own boundary, so a
// deeply nested message around a large attachment would be scanned once per
// level. Searches are plain byte searches until they have read the message
// twice over; then the positions of "\r\n--" are collected once and later
// searches look only at those. Results are the same either way.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tallow::mime {

class DelimiterIndex {
 public:
  DelimiterIndex(const char* data, uint64_t length) : m_pData(data), m_nLength(length) {}

  // First position p in [from, end) where "\r\n--" + boundary lies wholly
  // before `end`; nullptr when there is none. `from` and `end` lie within the
  // message this index was made for.
  const char* Find(const char* from, const char* end, std::string_view boundary);

 private:
  void Build();

  const char* m_pData;
  uint64_t m_nLength;
  uint64_t m_nScanned = 0;              // bytes read by plain searches so far
  bool m_bBuilt = false;
  bool m_bUsable = false;               // offsets fit in 32 bits
  std::vector<uint32_t> m_candidates;   // offsets of "\r\n--", ascending
};

}  // namespace tallow::mime
