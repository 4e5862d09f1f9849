// The search's query language, read into terms and translated to SQL over
// an index (see MailboxIndex.h):
//   word  "two words"  word*  -term  a OR b
//   from:  to: (To and Cc)  subject:  attachment:  (a word, word* or phrase)
//   before:YYYY-MM-DD  after:YYYY-MM-DD  has:attachment
// Adjacent terms must all match; OR joins the terms on either side of it
// into one alternative, binding tighter than the implied AND.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallow::search {

struct QueryTerm {
    enum class Kind { Text, Before, After, HasAttachment };
    Kind kind = Kind::Text;
    bool negated = false;
    // Text: the words as typed (UTF-8), the index column ("" for any), and
    // whether they must stand next to each other / the last one is a prefix.
    std::string text;
    std::string column;
    bool prefix = false;
    // Before / After: 00:00 UTC of the day, in seconds since 1970.
    int64_t time = 0;
};

// A word or phrase to mark in a shown message.
struct HighlightTerm {
    std::u16string text;
    bool prefix = false;
};

class SearchQuery {
  public:
    // Reads the query; false with the reason for a date that is not
    // YYYY-MM-DD, an unknown has: value, or a query with no term left.
    bool Parse(std::string_view query, std::string& error);

    // Every term must match one of its group's alternatives.
    const std::vector<std::vector<QueryTerm>>& Groups() const { return m_groups; }

    // The words and phrases of the terms that are not negated, for marks.
    std::vector<HighlightTerm> HighlightTerms() const;

    // The condition on table `messages` (id, date, flags) with the full-text
    // table `fts`, and the values of its "?" placeholders in order. With a
    // range, only ids in [begin, end) match, and the full-text table reads
    // only their part of its lists.
    using SqlValue = std::variant<std::string, int64_t>;
    struct IdRange {
        int64_t begin = 0;
        int64_t end = 0;
    };
    std::string SqlCondition(std::vector<SqlValue>& values, const IdRange* range = nullptr) const;

  private:
    std::vector<std::vector<QueryTerm>> m_groups;
};

// The index column of a field prefix ("from" -> "sender"), "" when unknown.
std::string ColumnOfField(std::string_view field);

// The FTS5 expression of one text term: a quoted string, its column filter
// and prefix star.
std::string FtsExpression(const QueryTerm& term);

}  // namespace tallow::search
