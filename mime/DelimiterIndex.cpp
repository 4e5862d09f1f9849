#include "mime/DelimiterIndex.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mime/ByteSearch.h"

namespace tallow::mime {

void DelimiterIndex::Build() {
  m_bBuilt = true;
  if (m_nLength > UINT32_MAX) return;  // such a message is searched byte-wise
  m_bUsable = true;
  const char* p = m_pData;
  const char* const end = m_pData + m_nLength;
  while (const char* at = FindBytes(p, end, "\r\n--")) {
    m_candidates.push_back(static_cast<uint32_t>(at - m_pData));
    p = at + 4;  // "\r" does not occur in "\n--": occurrences never overlap
  }
}

const char* DelimiterIndex::Find(const char* from, const char* end, std::string_view boundary) {
  const size_t need = 4 + boundary.size();
  if (from >= end || static_cast<size_t>(end - from) < need) return nullptr;
  if (!m_bBuilt && m_nScanned / 2 > m_nLength) Build();
  if (!m_bUsable) {
    std::string delimiter = "\r\n--";
    delimiter += boundary;
    const char* found = FindBytes(from, end, delimiter);
    m_nScanned += static_cast<uint64_t>((found ? found + need : end) - from);
    return found;
  }
  const auto first = static_cast<uint32_t>(from - m_pData);
  const uint64_t last = static_cast<uint64_t>(end - m_pData) - need;  // latest start that fits
  for (auto it = std::lower_bound(m_candidates.begin(), m_candidates.end(), first);
       it != m_candidates.end() && *it <= last; ++it) {
    const char* at = m_pData + *it;
    if (std::memcmp(at + 4, boundary.data(), boundary.size()) == 0) return at;
  }
  return nullptr;
}

}  // namespace tallow::mime
