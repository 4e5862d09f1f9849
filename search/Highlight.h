// Where a shown message's text holds the words of a query, for marks in the
// preview. Words are runs of letters and digits, compared as the index
// compares them: ignoring case, and the diacritics of Latin letters;
// a phrase's words must follow each other with only non-word characters
// between them, and a prefix term's last word needs only to begin a word.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/SearchQuery.h"

namespace tallow::search {

struct TextRange {
    size_t begin = 0;  // UTF-16 code units
    size_t end = 0;

    bool operator==(const TextRange&) const = default;
};

// The ranges of every match of any term, in text order, overlapping ones
// joined. Linear in the text for a given query.
std::vector<TextRange> FindHighlightRanges(std::u16string_view text, const std::vector<HighlightTerm>& terms);

}  // namespace tallow::search
