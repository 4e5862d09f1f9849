#include "mime/DelimiterIndex.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

#include "mime/ByteSearch.h"
#include "mime/RunFlag.h"

namespace tallow::mime {
namespace {

constexpr std::string_view kDashes = "\r\n--";

// Where the boundary's last one, two or three bytes begin "\r\n--"; npos
// when they do not.
size_t PartialTailAt(std::string_view boundary) {
    for (size_t n = kDashes.size() - 1; n >= 1; --n) {
        if (boundary.size() >= n && boundary.substr(boundary.size() - n) == kDashes.substr(0, n))
            return boundary.size() - n;
    }
    return std::string_view::npos;
}

}  // namespace

std::string_view DelimiterIndex::KeyOf(size_t candidate) const {
    const uint64_t begin = uint64_t{m_candidates[candidate]} + kDashes.size();
    const uint64_t end = candidate + 1 < m_candidates.size() ? m_candidates[candidate + 1] : m_nLength;
    return std::string_view(m_pData + begin, static_cast<size_t>(end - begin));
}

bool DelimiterIndex::CollectCandidates() {
    // A CR at a time rather than a search per candidate: a message built to be
    // indexed has a candidate every few bytes.
    StopCheck stop;
    const char* p = m_pData;
    const char* const end = m_pData + m_nLength;
    while (end - p >= static_cast<std::ptrdiff_t>(kDashes.size())) {
        const char* cr = FindByte(p, end, '\r');
        if (!cr || end - cr < static_cast<std::ptrdiff_t>(kDashes.size())) break;
        if (stop.Stopped(static_cast<uint64_t>(cr - p) + 16)) return false;
        if (cr[1] == '\n' && cr[2] == '-' && cr[3] == '-') {
            m_candidates.push_back(static_cast<uint32_t>(cr - m_pData));
            p = cr + kDashes.size();  // "\r" does not occur in "\n--": occurrences never overlap
        } else {
            p = cr + 1;
        }
    }
    return true;
}

bool DelimiterIndex::SortByKey() {
    StopCheck stop;
    // Group the candidates by key; runs of equal keys (a file of "--" lines)
    // skip the hash table.
    std::vector<uint32_t> groupOf(m_candidates.size());
    std::unordered_map<std::string_view, uint32_t> groups;
    std::vector<std::string_view> keys;
    std::vector<uint32_t> sizes;
    std::string_view previous;
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        const std::string_view key = KeyOf(i);
        if (stop.Stopped(key.size() + 64)) return false;
        uint32_t group;
        if (i > 0 && key == previous) {
            group = groupOf[i - 1];
        } else {
            const auto [it, added] = groups.emplace(key, static_cast<uint32_t>(keys.size()));
            if (added) {
                keys.push_back(key);
                sizes.push_back(0);
            }
            group = it->second;
        }
        groupOf[i] = group;
        ++sizes[group];
        previous = key;
    }
    groups = {};

    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    if (StopRequested()) return false;

    std::vector<uint32_t> rank(keys.size());
    m_groupStart.assign(keys.size() + 1, 0);
    m_groupKey.resize(keys.size());
    for (size_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = static_cast<uint32_t>(r);
        m_groupKey[r] = keys[order[r]];
        m_groupStart[r + 1] = m_groupStart[r] + sizes[order[r]];
    }
    std::vector<uint32_t> next(m_groupStart.begin(), m_groupStart.end() - 1);
    m_byKey.resize(m_candidates.size());
    for (size_t i = 0; i < m_candidates.size(); ++i) m_byKey[next[rank[groupOf[i]]]++] = m_candidates[i];
    return true;
}

void DelimiterIndex::Build() {
    m_bBuilt = true;
    if (m_nLength > UINT32_MAX) return;  // such a message is searched byte-wise
    if (!CollectCandidates() || !SortByKey()) {
        m_bStopped = true;
        return;
    }
    m_bUsable = true;
}

std::pair<size_t, size_t> DelimiterIndex::PrefixRun(std::string_view prefix) const {
    const auto lo = std::lower_bound(m_groupKey.begin(), m_groupKey.end(), prefix);
    const auto hi = std::partition_point(lo, m_groupKey.end(),
                                         [&](std::string_view key) { return key.substr(0, prefix.size()) == prefix; });
    return {m_groupStart[static_cast<size_t>(lo - m_groupKey.begin())],
            m_groupStart[static_cast<size_t>(hi - m_groupKey.begin())]};
}

std::pair<size_t, size_t> DelimiterIndex::ExactRun(std::string_view key) const {
    const auto it = std::lower_bound(m_groupKey.begin(), m_groupKey.end(), key);
    if (it == m_groupKey.end() || *it != key) return {0, 0};
    const auto group = static_cast<size_t>(it - m_groupKey.begin());
    return {m_groupStart[group], m_groupStart[group + 1]};
}

std::vector<uint32_t> DelimiterIndex::MatchesWithinOneKey(std::string_view boundary) const {
    if (boundary.empty()) return m_candidates;
    // The keys that begin with the boundary.
    const auto [begin, end] = PrefixRun(boundary);
    std::vector<uint32_t> matches(m_byKey.begin() + static_cast<std::ptrdiff_t>(begin),
                                  m_byKey.begin() + static_cast<std::ptrdiff_t>(end));
    // A boundary whose last bytes begin "\r\n--" also matches where they are
    // the start of the next candidate: the key is the boundary's head exactly.
    if (const size_t tail = PartialTailAt(boundary); tail != std::string_view::npos) {
        const auto [from, to] = ExactRun(boundary.substr(0, tail));
        for (size_t k = from; k < to; ++k)
            if (m_byKey[k] != m_candidates.back()) matches.push_back(m_byKey[k]);
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

std::vector<uint32_t> DelimiterIndex::Preceding(std::string_view head, const std::vector<uint32_t>& next) const {
    // Candidates whose key is head exactly and whose next candidate is in
    // `next`: walk whichever of the two lists is shorter.
    std::vector<uint32_t> matches;
    const auto [from, to] = ExactRun(head);
    if (to - from <= next.size()) {
        for (size_t k = from; k < to; ++k) {
            const auto i = std::upper_bound(m_candidates.begin(), m_candidates.end(), m_byKey[k]);
            if (i != m_candidates.end() && std::binary_search(next.begin(), next.end(), *i))
                matches.push_back(m_byKey[k]);
        }
    } else {
        for (const uint32_t position : next) {
            const auto i = static_cast<size_t>(std::lower_bound(m_candidates.begin(), m_candidates.end(), position) -
                                               m_candidates.begin());
            if (i > 0 && KeyOf(i - 1) == head) matches.push_back(m_candidates[i - 1]);
        }
    }
    return matches;  // ascending either way
}

const std::vector<uint32_t>& DelimiterIndex::MatchesOf(std::string_view boundary) {
    if (auto found = m_matches.find(std::string(boundary)); found != m_matches.end()) return found->second;
    // A "\r\n--" inside the boundary can only be a candidate of its own: the
    // pieces between them are whole keys, matched from the last piece back.
    std::vector<size_t> cuts;
    for (size_t at = boundary.find(kDashes); at != std::string_view::npos; at = boundary.find(kDashes, at + 4))
        cuts.push_back(at);
    const size_t lastStart = cuts.empty() ? 0 : cuts.back() + kDashes.size();
    std::vector<uint32_t> matches = MatchesWithinOneKey(boundary.substr(lastStart));
    for (size_t i = cuts.size(); i-- > 0;) {
        const size_t start = i == 0 ? 0 : cuts[i - 1] + kDashes.size();
        matches = Preceding(boundary.substr(start, cuts[i] - start), matches);
    }
    return m_matches.emplace(std::string(boundary), std::move(matches)).first->second;
}

const char* DelimiterIndex::Find(const char* from, const char* end, std::string_view boundary) {
    const size_t need = kDashes.size() + boundary.size();
    if (m_bStopped || from >= end || static_cast<size_t>(end - from) < need) return nullptr;
    if (!m_bBuilt && m_nScanned / 2 > m_nLength) Build();
    if (m_bStopped || StopRequested()) {
        m_bStopped = true;
        return nullptr;
    }
    if (!m_bUsable) {
        std::string delimiter(kDashes);
        delimiter += boundary;
        const char* found = FindBytes(from, end, delimiter);
        m_nScanned += static_cast<uint64_t>((found ? found + need : end) - from);
        return found;
    }
    const auto first = static_cast<uint32_t>(from - m_pData);
    const uint64_t last = static_cast<uint64_t>(end - m_pData) - need;  // latest start that fits
    const std::vector<uint32_t>& matches = MatchesOf(boundary);
    const auto it = std::lower_bound(matches.begin(), matches.end(), first);
    return it != matches.end() && *it <= last ? m_pData + *it : nullptr;
}

}  // namespace tallow::mime
