// Finds boundary delimiters ("\r\n--" + boundary) inside one message. Every
// part of a message searches the same bytes again for its own boundary, so a
// deeply nested message around a large attachment would be scanned once per
// level. Searches are plain byte searches until they have read the message
// twice over; then the message is indexed once and every later search costs
// O(log n) plus, once per distinct boundary, the delimiters that match it.
// Results are the same either way.
//
// The index: every "\r\n--" (a candidate) with its key, the bytes after the
// "--" up to the next candidate. A boundary that neither contains "\r\n--"
// nor ends in a beginning of it matches a candidate exactly when it begins
// its key, so the candidates of such a boundary are one run of the candidates
// sorted by key. A boundary that does runs on into the next candidate: its
// head is a whole key, and the rest matches the next candidate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tallow::mime {

class DelimiterIndex {
  public:
    DelimiterIndex(const char* data, uint64_t length) : m_pData(data), m_nLength(length) {}

    // First position p in [from, end) where "\r\n--" + boundary lies wholly
    // before `end`; nullptr when there is none, or once the thread's run flag
    // (mime/RunFlag.h) asked to stop. `from` and `end` lie within the message
    // this index was made for.
    const char* Find(const char* from, const char* end, std::string_view boundary);

  private:
    void Build();
    bool CollectCandidates();
    bool SortByKey();
    std::string_view KeyOf(size_t candidate) const;
    // Ascending positions of the candidates the boundary matches (ignoring
    // where the message ends); made once per boundary.
    const std::vector<uint32_t>& MatchesOf(std::string_view boundary);
    std::vector<uint32_t> MatchesWithinOneKey(std::string_view boundary) const;  // no "\r\n--" inside
    std::vector<uint32_t> Preceding(std::string_view head, const std::vector<uint32_t>& next) const;
    // The run of m_byKey whose keys begin with prefix / are key exactly.
    std::pair<size_t, size_t> PrefixRun(std::string_view prefix) const;
    std::pair<size_t, size_t> ExactRun(std::string_view key) const;

    const char* m_pData;
    uint64_t m_nLength;
    uint64_t m_nScanned = 0;  // bytes read by plain searches so far
    bool m_bBuilt = false;
    bool m_bUsable = false;              // offsets fit in 32 bits and the index is complete
    bool m_bStopped = false;             // the run flag ended the operation
    std::vector<uint32_t> m_candidates;  // offsets of "\r\n--", ascending
    // Candidate offsets grouped by key, the groups in key order, each group in
    // ascending order; group g spans [m_groupStart[g], m_groupStart[g + 1]).
    std::vector<uint32_t> m_byKey;
    std::vector<uint32_t> m_groupStart;
    std::vector<std::string_view> m_groupKey;  // ascending
    std::unordered_map<std::string, std::vector<uint32_t>> m_matches;
};

}  // namespace tallow::mime
