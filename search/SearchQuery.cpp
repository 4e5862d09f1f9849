/*
 * Reads a search query into groups of terms and turns them into an SQL condition with bound
 * values. Parse splits the text into raw terms, reads each one with ReadTerm, drops terms that
 * have nothing to look for, and joins the terms around an OR into one group. SqlCondition then
 * ANDs the groups. It folds the all-plain-word groups into one FTS5 MATCH expression, subtracts
 * lone negated words from it, and gives every other group its own condition. It pushes each
 * placeholder value in the same order as its "?" appears in the text. HighlightTerms reads the
 * same groups.
 */
#include "search/SearchQuery.h"

#include "search/MailDate.h"
#include "text/TextCodec.h"

namespace tallow::search {
namespace {

// These six ASCII whitespace characters are the only bytes that split terms outside quotes.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The query's raw terms: runs of non-blank characters, a blank inside
// double quotes included.
std::vector<std::string> SplitTerms(std::string_view query) {
    std::vector<std::string> terms;
    size_t i = 0;
    while (i < query.size()) {
        while (i < query.size() && IsBlank(query[i])) ++i;
        if (i == query.size()) break;
        std::string term;
        bool quoted = false;
        // A quote flips the quoted state but stays in the term, and ReadTerm removes it later. An
        // unmatched quote runs to the end of the query, so `a "b c` gives the terms `a` and `"b
        // c`.
        for (; i < query.size() && (quoted || !IsBlank(query[i])); ++i) {
            if (query[i] == '"') quoted = !quoted;
            term += query[i];
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

// A term has a word when it holds a letter or digit; bytes past ASCII are
// taken as letters (the index's tokenizer decides).
bool HasWordCharacter(std::string_view text) {
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // `u | 0x20` folds ASCII capitals onto lower case, so one range test covers both cases.
        if (u >= 0x80 || (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z')) return true;
    }
    return false;
}

bool ParseDay(std::string_view text, int64_t& time) {
    // Only the exact shape YYYY-MM-DD is accepted; "2024-3-05" already fails on its length.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int64_t number[3] = {};
    const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (size_t p = starts[k]; p < starts[k] + lengths[k]; ++p) {
            if (text[p] < '0' || text[p] > '9') return false;
            number[k] = number[k] * 10 + (text[p] - '0');
        }
    }
    // February allows 29 here, and the leap test below rejects 29 February in other years. For
    // example, 1900 is divisible by 100 but not by 400, so it is not a leap year.
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (number[1] < 1 || number[1] > 12 || number[2] < 1 || number[2] > kDays[number[1] - 1]) return false;
    const bool leap = (number[0] % 4 == 0 && number[0] % 100 != 0) || number[0] % 400 == 0;
    if (number[1] == 2 && number[2] == 29 && !leap) return false;
    time = DaysFromCivil(number[0], static_cast<unsigned>(number[1]), static_cast<unsigned>(number[2]));
    return true;
}

// Only ASCII letters are lowered and other bytes pass unchanged, so field names match without
// regard to case in ASCII only.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// One raw term read into `term`; false with a reason for a bad operand, and
// true with empty text for a term that has nothing to look for.
bool ReadTerm(std::string raw, QueryTerm& term, std::string& error) {
    // A lone "-" is not read as a negation. It stays as text with no word character, so the term
    // ends up empty.
    if (raw.size() > 1 && raw[0] == '-') {
        term.negated = true;
        raw.erase(0, 1);
    }
    const size_t colon = raw.find(':');
    const size_t quote = raw.find('"');
    // The colon separates a field only when something precedes it and no quote comes before it, so
    // `"a:b"` stays a phrase.
    if (colon != std::string::npos && colon > 0 && (quote == std::string::npos || quote > colon)) {
        const std::string field = Lower(std::string_view(raw).substr(0, colon));
        const std::string value = raw.substr(colon + 1);
        if (field == "before" || field == "after") {
            term.kind = field == "before" ? QueryTerm::Kind::Before : QueryTerm::Kind::After;
            if (!ParseDay(value, term.time)) {
                error = field + ": needs a date YYYY-MM-DD: " + value;
                return false;
            }
            return true;
        }
        if (field == "has") {
            if (Lower(value) != "attachment") {
                error = "has: knows only \"attachment\": " + value;
                return false;
            }
            term.kind = QueryTerm::Kind::HasAttachment;
            return true;
        }
        // An unknown field leaves raw as it is, so `foo:bar` is searched as the text "foo:bar". A
        // known field such as `from:alice` sets column "sender" and searches for "alice".
        const std::string column = ColumnOfField(field);
        if (!column.empty()) {
            term.column = column;
            raw = value;
        }
    }
    // A trailing star marks a prefix, except when the term is a lone "*"; `alice*` becomes the
    // prefix "alice".
    if (raw.size() > 1 && raw.back() == '*') {
        term.prefix = true;
        raw.pop_back();
    }
    // Quotes only group; the words inside are what is looked for.
    std::string words;
    for (const char c : raw)
        if (c != '"') words += c;
    // Text with no letter or digit, such as `"--"`, becomes empty, and Parse drops that term.
    term.text = HasWordCharacter(words) ? words : std::string();
    return true;
}

// Wraps the text in double quotes and doubles each quote inside it. FTS5 then reads the whole text
// as one string and keeps its quotes literal.
std::string QuotedFtsString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Only these terms go into the driving full-text expression and into the highlights.
bool IsPlainText(const QueryTerm& term) { return term.kind == QueryTerm::Kind::Text && !term.negated; }

}  // namespace

// ReadTerm passes the field already lowered. The returned names are columns of the fts table.
std::string ColumnOfField(std::string_view field) {
    if (field == "from") return "sender";
    if (field == "to") return "recipients";
    if (field == "subject") return "subject";
    if (field == "attachment") return "attachment";
    return {};
}

// For example, column "sender", text "alice" and prefix set give `sender : "alice" *`.
std::string FtsExpression(const QueryTerm& term) {
    std::string out;
    if (!term.column.empty()) out = term.column + " : ";
    out += QuotedFtsString(term.text);
    if (term.prefix) out += " *";
    return out;
}

bool SearchQuery::Parse(std::string_view query, std::string& error) {
    m_groups.clear();
    const std::vector<std::string> raw = SplitTerms(query);
    bool joinNext = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        // OR joins only when a group precedes it and a term follows it. Otherwise, as in `OR a` or
        // `a OR`, it is searched as the word "OR". For example, `a OR b c` gives the groups [a, b]
        // and [c].
        if (raw[i] == "OR" && !m_groups.empty() && i + 1 < raw.size()) {
            joinNext = true;
            continue;
        }
        QueryTerm term;
        if (!ReadTerm(raw[i], term, error)) return false;
        // Only text terms can be empty, since Before, After and HasAttachment terms always carry a
        // condition.
        const bool empty = term.kind == QueryTerm::Kind::Text && term.text.empty();
        if (empty) {
            // Nothing to look for: the term drops out, and so does an OR on it.
            joinNext = false;
            continue;
        }
        if (joinNext && !m_groups.empty()) m_groups.back().push_back(std::move(term));
        else m_groups.push_back({std::move(term)});
        joinNext = false;
    }
    // A query made only of blanks or word-less terms ends with no group, which counts as an error.
    if (m_groups.empty()) {
        error = "the query has no word to search for";
        return false;
    }
    return true;
}

// Negated terms and date or attachment terms give no mark. Texts are converted from UTF-8 to
// UTF-16.
std::vector<HighlightTerm> SearchQuery::HighlightTerms() const {
    std::vector<HighlightTerm> out;
    for (const auto& group : m_groups)
        for (const QueryTerm& term : group)
            if (IsPlainText(term)) out.push_back({text::Utf8ToUtf16(term.text), term.prefix});
    return out;
}

std::string SearchQuery::SqlCondition(std::vector<SqlValue>& values, const IdRange* range) const {
    // Groups of plain words go into one full-text expression that drives the
    // query; a lone negated word is subtracted from it. The rest are
    // conditions of their own.
    std::string fts;
    std::vector<const QueryTerm*> subtract;
    std::vector<const std::vector<QueryTerm>*> others;
    for (const auto& group : m_groups) {
        bool plain = true;
        // One date term or negated term in an OR makes the whole group not plain, and it goes to
        // `others`.
        for (const QueryTerm& term : group) plain = plain && IsPlainText(term);
        if (plain) {
            if (!fts.empty()) fts += " AND ";
            fts += "(";
            // For example, the groups [a, b] and [c] give `("a" OR "b") AND ("c")`.
            for (size_t k = 0; k < group.size(); ++k) fts += (k ? " OR " : "") + FtsExpression(group[k]);
            fts += ")";
        } else if (group.size() == 1 && group[0].kind == QueryTerm::Kind::Text) {
            subtract.push_back(&group[0]);
        } else {
            others.push_back(&group);
        }
    }

    std::string sql;
    const auto addCondition = [&](const std::string& condition) {
        if (!sql.empty()) sql += " AND ";
        sql += condition;
    };
    // The range's bounds are numbers of ours, written into the text.
    const std::string bounds =
        range ? " AND rowid >= " + std::to_string(range->begin) + " AND rowid < " + std::to_string(range->end) : "";
    // Each use of this subquery brings its own "?", so exactly one value is pushed per use.
    const std::string match = "id IN (SELECT rowid FROM fts WHERE fts MATCH ?" + bounds + ")";
    // The id bounds carry no placeholder, so adding them first leaves the value order unchanged.
    if (range) addCondition("id >= " + std::to_string(range->begin) + " AND id < " + std::to_string(range->end));
    if (!fts.empty()) {
        std::string expression = fts;
        // For example, `apple -pear` gives `(("apple")) NOT ("pear")`, bound as the only value of
        // the match.
        for (const QueryTerm* term : subtract) expression = "(" + expression + ") NOT (" + FtsExpression(*term) + ")";
        values.emplace_back(expression);
        addCondition(match);
    } else if (!subtract.empty()) {
        std::string expression;
        for (const QueryTerm* term : subtract) expression += (expression.empty() ? "" : " OR ") + FtsExpression(*term);
        values.emplace_back(expression);
        addCondition("NOT " + match);
    }
    // Each remaining group becomes one condition, its alternatives ORed and wrapped in parentheses
    // when there are two or more. Each value is pushed as its condition is built, which keeps the
    // values in placeholder order.
    for (const auto* group : others) {
        std::string alternatives;
        for (const QueryTerm& term : *group) {
            std::string condition;
            switch (term.kind) {
            case QueryTerm::Kind::Text:
                values.emplace_back(FtsExpression(term));
                condition = match;
                break;
            case QueryTerm::Kind::Before:
                // A message without a date fails both before: and after:, so their negated forms
                // match it.
                condition = "(date IS NOT NULL AND date < ?)";
                values.emplace_back(term.time);
                break;
            case QueryTerm::Kind::After:
                // after: includes the given day (>=), while before: excludes it (<).
                condition = "(date IS NOT NULL AND date >= ?)";
                values.emplace_back(term.time);
                break;
            case QueryTerm::Kind::HasAttachment: condition = "(flags & 1) != 0"; break;
            }
            if (term.negated) condition = "NOT (" + condition + ")";
            alternatives += (alternatives.empty() ? "" : " OR ") + condition;
        }
        addCondition(group->size() > 1 ? "(" + alternatives + ")" : alternatives);
    }
    return sql;
}

}  // namespace tallow::search
