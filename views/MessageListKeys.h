#pragma once
// What the message list compares when it sorts and filters: header texts
// folded so that case and diacritics make no difference ("Émile" and
// "emile" are the same text), and a collation rank per row computed once
// per listing, so that sorting a column again costs only a sort of integers.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace listkeys {

// Canonical decomposition with every combining mark dropped, then case folded.
QString Fold(QStringView text);

// The same, as UTF-8, for a UTF-8 text (the list's cells are kept as UTF-8).
std::string FoldUtf8(const char* text, size_t len);

// Collation ranks of folded texts: equal texts get equal ranks, and a
// smaller rank sorts first (locale order, digit runs read as numbers).
std::vector<uint32_t> CollationRanks(const std::vector<std::string_view>& folded);

}  // namespace listkeys
