// A query run over parts of the messages' id range at once, each part on a
// thread and a connection of its own, with the hits handed over in id order
// on the calling thread. A phrase of two common words reads long position
// lists; split this way, every core reads its share of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "search/SearchHit.h"
#include "search/SearchQuery.h"
#include "search/Sqlite.h"

namespace tallow::search {

// The parts worth making for `messages` messages (1: search in one go).
unsigned SearchPartsFor(int64_t messages);

// Runs the query on `db` (the first part) and on new connections to the
// index file `filePath` (the others) over ids [0, messages) in `parts`
// parts. False with a reason when a part could not be searched; the hits
// of the parts before it have been handed over. Later parts run ahead by a
// bounded number of hits.
bool SearchInParts(SqliteDatabase& db, const std::string& filePath, const SearchQuery& query, int64_t messages,
                   unsigned parts, const std::function<void(const SearchHitText&)>& visit, std::string& error);

}  // namespace tallow::search
