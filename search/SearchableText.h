// What the search finds in one message: From, To with Cc, Subject as the
// list shows them, the decoded text of its text/plain and text/html parts,
// and its attachment names. Never other header fields or attachment data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "presentation/MessageRow.h"
#include "scan/MailboxFile.h"

namespace tallow::search {

struct SearchableMessage {
    uint64_t item = 0;
    uint64_t offset = 0;
    MessageSummary summary;  // the list row's texts (printed with each hit)
    // The searchable texts as UTF-8, the index's encoding. From and Subject
    // are the summary's.
    std::string recipients;       // To and Cc
    std::string body;             // text parts, HTML as readable text
    std::string attachmentNames;  // one per line
    std::optional<int64_t> date;  // the Date field in UTC seconds
};

// Reads message `index` of `file` as the list does and collects its
// searchable text. `lister` keeps its buffers between calls; `file` must be
// used by one thread at a time (".imm" references pass through it).
SearchableMessage ReadSearchableMessage(MailboxFile& file, uint64_t index, bool bIsImm, MessageLister& lister);

// The searchable text of a message's bytes alone (Unix-mailbox rules).
SearchableMessage SearchableMessageOf(std::string_view bytes);

}  // namespace tallow::search
